#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"
#include "ledger/transaction.h"

#include <QString>

namespace vtr {

// What the user entered in the transaction dialog, as the controls hold it: list
// positions (-1 for no selection) and the boxes' texts.
struct TVTRTransactionEntry
{
    TDateTime TransactionDate = 0;
    // 0 "Contribution", 1 "Buy", 2 "Sell", 3 "Withdrawal".
    int TypeIndex = -1;
    // 0 "Cash", 1 "Gold", 2 "Silver".
    int AssetIndex = -1;
    QString FineOuncesText;
    // 1 is "USD"; anything else "CAD".
    int CurrencyIndex = 0;
    QString AmountText;
    QString FeeText;
    QString RateText;
    QString DescriptionText;
};

// The ledger row the entry describes, with source "MANUAL", no external id and the
// description trimmed. Checks the entry alone, in this order, and throws the first failure
// as EVTRError: "Select a transaction type.", "Select an asset.", fine ounces of a metal
// ("Fine ounces"), the amount ("Actual cash amount"), the fee ("Fees", may be 0) and, for
// USD, the rate ("CAD per USD"). A number is read with AFormat (blanks trimmed) and fails
// with "<label> must contain a valid number.", "<label> must be greater than zero." or
// "<label> cannot be negative.", and then, outside its plausible range, with "<label> must
// be between <low> and <high>." (ounces 0.00000001 to 1,000,000, the amount 0.01 to
// 1,000,000,000, the rate 0.1 to 10) or, for the fee, "Fees must be 0 or between 0.01 and
// 1,000,000,000.", the bounds in AFormat's separators. The ledger's own rules (a metal for
// buys and sales, cash for contributions and withdrawals, holdings for sales) are left to
// the repository.
TVTRTransaction BuildTransactionFromEntry(const TVTRTransactionEntry &AEntry,
                                          const TVTRRegionalFormat &AFormat);

// The dialog's entry for a stored row, to edit it: the list positions of its codes (-1 for
// a code the lists do not offer) and its numbers in AFormat without thousands separators,
// fine ounces with at least 8 decimals, amounts with 2 and the rate with 6, and more where
// the stored value needs them, so that saving it unchanged stores the same numbers.
TVTRTransactionEntry EntryOfTransaction(const TVTRTransaction &ATransaction,
                                        const TVTRRegionalFormat &AFormat);

// The rate box's text for ARate (CAD per 1 USD, 0 when unknown): "0.000000" with the
// format's decimal separator and no thousands separator, so that the box reads back as
// the same number.
QString FormatEntryRate(double ARate, const TVTRRegionalFormat &AFormat);

} // namespace vtr
