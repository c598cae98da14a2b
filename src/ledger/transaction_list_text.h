#pragma once

#include "core/regional_format.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction.h"

#include <QString>

// How the Transactions page writes a ledger row and its four totals. Numbers use the
// format's separators.
namespace vtr {

// The columns of the transaction list, left to right.
enum class TVTRTransactionColumn {
    Date,
    Type,
    Asset,
    FineOunces,
    Amount,
    Currency,
    AmountCAD,
    Source,
    Description,
};

// The date as "yyyy-mm-dd", the type's display name, the asset code as stored, fine ounces
// as "0.00000000" for a metal row (empty for cash), both amounts as "#,##0.00", and the
// currency, source and description as stored.
QString TransactionCellText(const TVTRTransaction &ATransaction, TVTRTransactionColumn AColumn,
                            const TVTRRegionalFormat &AFormat);

// One row in a sentence, as the list shows its cells: "2026-12-13 Buy SILVER 1,500.00 CAD".
QString TransactionRowSummary(const TVTRTransaction &ATransaction,
                              const TVTRRegionalFormat &AFormat);

// The question before a row is deleted: the page's warning, then the row it is about.
QString DeleteTransactionQuestion(const TVTRTransaction &ATransaction,
                                  const TVTRRegionalFormat &AFormat);

// The line above a filtered list: "Showing 1,204 of 100,000 transactions", both counts in
// the format's integer notation.
QString TransactionFilterText(int AShown, int ATotal, const TVTRRegionalFormat &AFormat);
// Whether that line is shown for ASearchText, the text typed into the search box: only
// while it narrows the list, that is while it holds more than blanks.
bool TransactionFilterTextShown(const QString &ASearchText);

struct TVTRTransactionTotalsTexts
{
    QString GoldFineOunces;
    QString SilverFineOunces;
    QString OpportunityCash;
    QString TransactionCount;
};

// Ounces as "0.00000000"; the cash balance (in ADisplayCurrency, which ASummary was valued
// in) with the currency's prefix and negative amounts in parentheses; the number of rows
// listed.
TVTRTransactionTotalsTexts TransactionTotalsTexts(const TVTRPortfolioSummary &ASummary,
                                                  int ATransactionCount,
                                                  const QString &ADisplayCurrency,
                                                  const TVTRRegionalFormat &AFormat);

} // namespace vtr
