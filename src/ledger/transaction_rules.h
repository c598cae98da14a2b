#pragma once

#include "core/regional_format.h"
#include "ledger/transaction.h"

#include <QString>

#include <SQLiteCpp/Statement.h>

#include <functional>

// The rules and statements every way of storing a ledger row shares: the repository's
// AddTransaction, one row at a time, and the import session, many rows on prepared
// statements. Keeping them in one place is what keeps their refusals and stored values
// identical.
namespace vtr {

// The largest date that still reads "yyyy-mm-dd"; a later one would be stored as text that
// sorts before every real date and could never be read back.
TDateTime LastStorableDate();

// A sale may exceed the holding by this many fine ounces (rounding of earlier rows).
inline constexpr double SaleTolerance = 0.00000001;

// The fine ounces bought minus sold of one metal of one portfolio, over every stored row
// whatever its date. Parameters :portfolio_id and :asset_code (normalised code).
extern const char HoldingFineOuncesSql[];
// The number of rows of a portfolio with one source and external id. Parameters
// :portfolio_id, :source and :external_id (both trimmed).
extern const char DuplicateCountSql[];
// Stores one row; the asset id comes from its code, so an unknown code stores nothing.
extern const char InsertTransactionSql[];

// The refusal of a sale of more than AHolding fine ounces of AAsset (a normalised metal
// code): "The sale exceeds the available gold holding of 1.00000000 fine oz.".
QString SaleExceedsMessage(const QString &AAsset, double AHolding,
                           const TVTRRegionalFormat &AFormat);

// The type, asset and currency codes, trimmed and upper case, that every rule and every
// stored column uses.
struct TVTRTransactionCodes
{
    QString Type;
    QString Asset;
    QString Currency;
};

// The row's codes trimmed and upper case.
TVTRTransactionCodes NormalisedCodes(const TVTRTransaction &ATransaction);

// What the row is stored as in CAD: OriginalAmount times CadPerUsdRate for USD, otherwise
// OriginalAmount (codes normalised).
double AmountCadOf(const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes);

// The holding of one metal (normalised code) against which a sale of AFineOunces is
// measured.
using TVTRHoldingForSale = std::function<double(const QString &AAsset, double AFineOunces)>;

// Tests the rules in their fixed order and throws EVTRError with the sentence of the first
// one broken. Right after its own rule, each number must lie in its plausible range: the
// amount 0.01 to 1,000,000,000, fees 0 or that range, a USD rate 0.1 to 10, the fine ounces
// of a metal row 0.00000001 to 1,000,000 and those of a cash row 0 or that range ("<name>
// must be between <low> and <high>." or "... must be 0 or between ..."). AHoldingForSale is
// asked only for a sale that passed every other rule, so a refused row never reads the
// ledger; whatever it throws comes out unchanged. AFormat prints the holding of a refused
// sale and the bounds of a range. Returns the normalised codes.
TVTRTransactionCodes ValidateTransactionRules(const TVTRTransaction &ATransaction,
                                              const TVTRRegionalFormat &AFormat,
                                              const TVTRHoldingForSale &AHoldingForSale);

// The source a row is stored and looked up under: trimmed, "MANUAL" when empty.
QString StoredSource(const TVTRTransaction &ATransaction);

// The signed change of the holding of its metal a stored row makes: its fine ounces for a
// purchase, minus them for a sale, 0 for cash rows (codes normalised).
double HoldingChangeOf(const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes);

// Binds every parameter of InsertTransactionSql on a statement that is reset: the
// normalised codes, the date as "yyyy-mm-dd", the amount converted to CAD (OriginalAmount
// times CadPerUsdRate for USD) and its signed cash effect, the rate (NULL for CAD), the
// stored source, the trimmed external id (NULL when empty) and description. Throws
// EVTRDatabaseError when the engine refuses a value.
void BindTransactionInsert(SQLite::Statement &AInsert, qint64 APortfolioId,
                           const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes);

} // namespace vtr
