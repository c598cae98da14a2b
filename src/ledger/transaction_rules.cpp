/*
 * Holds the checks and statements shared by every path that stores a ledger row, and none of them
 * keeps state. ValidateTransactionRules normalises the codes, checks date, type, currency,
 * amounts, rate and asset in a fixed order, and asks the holding callback only for a sale that
 * passed everything else. The codes it returns are then given to AmountCadOf, HoldingChangeOf and
 * BindTransactionInsert, so every stored column uses the same upper-case codes. Callers run the
 * SQL texts on their own statements: BindTransactionInsert fills every parameter of
 * InsertTransactionSql.
 */
#include "ledger/transaction_rules.h"

#include "core/errors.h"
#include "core/plausible_values.h"
#include "storage/sql.h"

#include <QDate>

#include <string>

namespace vtr {

namespace {

// A value whose calendar day is 0 (a time on 30 December 1899) would be stored as a date
// that reads back as "no date", so it counts as missing just like 0 itself.
bool IsStorableDate(TDateTime AValue)
{
    // The half-open range lets any time of day on the last storable day pass. A value of 0.5 (day
    // 0 at noon) fails, as does anything from the day after the last one.
    return AValue >= 1 && AValue < LastStorableDate() + 1;
}

} // namespace

TVTRTransactionCodes NormalisedCodes(const TVTRTransaction &ATransaction)
{
    // Trims first and then upper-cases, so " buy " becomes "BUY" and matches every later
    // comparison.
    return {ATransaction.TransactionType.trimmed().toUpper(),
            ATransaction.AssetCode.trimmed().toUpper(),
            ATransaction.TransactionCurrency.trimmed().toUpper()};
}

double AmountCadOf(const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes)
{
    // Example: 100 USD at 1.35 CAD per USD gives 135. A CAD row returns its amount unchanged,
    // whatever rate it carries.
    return ACodes.Currency == QLatin1String("USD")
        ? ATransaction.OriginalAmount * ATransaction.CadPerUsdRate
        : ATransaction.OriginalAmount;
}

// COALESCE turns "no matching rows" into 0 rather than NULL. Types other than BUY and SELL add 0,
// and dates are not filtered.
const char HoldingFineOuncesSql[]
    = "SELECT COALESCE(SUM(  CASE     WHEN t.transaction_type = 'BUY' THEN t.fine_ounces     "
      "WHEN t.transaction_type = 'SELL' THEN -t.fine_ounces     ELSE 0   END), 0) AS "
      "fine_ounces FROM transactions t JOIN assets a ON a.id = t.asset_id WHERE t.portfolio_id "
      "= :portfolio_id AND a.code = :asset_code";

// In SQL a NULL external_id never equals the bound value, so rows stored without an external id
// are never counted as duplicates.
const char DuplicateCountSql[]
    = "SELECT COUNT(*) AS duplicate_count FROM transactions WHERE portfolio_id = :portfolio_id "
      "AND source = :source AND external_id = :external_id";

// The asset id is selected from assets by code. An unknown code yields zero inserted rows rather
// than an error.
const char InsertTransactionSql[]
    = "INSERT INTO transactions (  portfolio_id,  transaction_date,  transaction_type,  "
      "asset_id,  fine_ounces,  transaction_currency,  original_amount,  fee_amount,  "
      "cad_per_usd_rate,  amount_cad,  cash_effect_cad,  source,  external_id,  description) "
      "SELECT   :portfolio_id,  :transaction_date,  :transaction_type,  id,  :fine_ounces,  "
      ":transaction_currency,  :original_amount,  :fee_amount,  :cad_per_usd_rate,  "
      ":amount_cad,  :cash_effect_cad,  :source,  :external_id,  :description FROM assets "
      "WHERE code = :asset_code";

TDateTime LastStorableDate()
{
    return DateToDateTime(QDate(9999, 12, 31));
}

TVTRTransactionCodes ValidateTransactionRules(const TVTRTransaction &ATransaction,
                                              const TVTRRegionalFormat &AFormat,
                                              const TVTRHoldingForSale &AHoldingForSale)
{
    // The date is tested before the codes, so a row with no date and a bad type is refused for its
    // date.
    if (!IsStorableDate(ATransaction.TransactionDate))
        throw EVTRError(QStringLiteral("A transaction date is required."));

    TVTRTransactionCodes codes = NormalisedCodes(ATransaction);
    const bool buy = codes.Type == QLatin1String("BUY");
    const bool sell = codes.Type == QLatin1String("SELL");
    const bool cashMovement
        = codes.Type == QLatin1String("CONTRIBUTION") || codes.Type == QLatin1String("WITHDRAWAL");
    if (!buy && !sell && !cashMovement)
        throw EVTRError(QStringLiteral("The transaction type is invalid."));
    const bool usd = codes.Currency == QLatin1String("USD");
    if (!usd && codes.Currency != QLatin1String("CAD"))
        throw EVTRError(QStringLiteral("Transaction currency must be CAD or USD."));
    // The comparisons ask whether a value is acceptable, so a NaN is refused too. Each value
    // that passes its own rule must still be plausible: a row of 1e308 would turn every
    // total built on it into infinity.
    if (!(ATransaction.OriginalAmount > 0))
        throw EVTRError(QStringLiteral("The transaction amount must be greater than zero."));
    RequirePlausible(ATransaction.OriginalAmount, QStringLiteral("The transaction amount"),
                     PlausibleAmount, AFormat);
    if (!(ATransaction.FeeAmount >= 0))
        throw EVTRError(QStringLiteral("Fees cannot be negative."));
    RequireZeroOrPlausible(ATransaction.FeeAmount, QStringLiteral("Fees"), PlausibleAmount,
                           AFormat);
    // The rate is tested only for USD. A CAD row's rate is never checked and is later stored as
    // NULL.
    if (usd && !(ATransaction.CadPerUsdRate > 0))
        throw EVTRError(
            QStringLiteral("A CAD per USD exchange rate is required for USD transactions."));
    if (usd)
        RequirePlausible(ATransaction.CadPerUsdRate,
                         QStringLiteral("The CAD per USD exchange rate"), PlausibleUsdCadRate,
                         AFormat);

    // Cash rows return here, so they never reach the metal checks or the holding callback.
    if (cashMovement) {
        if (codes.Asset != QLatin1String("CASH"))
            throw EVTRError(
                QStringLiteral("Contributions and withdrawals must use the Cash asset."));
        // A cash row carries no metal, but whatever it holds is stored.
        RequireZeroOrPlausible(ATransaction.FineOunces, QStringLiteral("Fine ounces"),
                               PlausibleFineOunces, AFormat);
        return codes;
    }
    if (!IsMetalAsset(codes.Asset))
        throw EVTRError(QStringLiteral("Buy and sell transactions must use Gold or Silver."));
    if (!(ATransaction.FineOunces > 0))
        throw EVTRError(
            QStringLiteral("Fine ounces must be greater than zero for a metal transaction."));
    RequirePlausible(ATransaction.FineOunces, QStringLiteral("Fine ounces"), PlausibleFineOunces,
                     AFormat);
    if (!sell)
        return codes;

    // The callback also receives the sale's own ounces. Example: with a holding of 1.0, a sale of
    // 1.000000005 passes (1.0 + 1e-8 covers it), but 1.00000002 is refused.
    const double holding = AHoldingForSale(codes.Asset, ATransaction.FineOunces);
    if (ATransaction.FineOunces > holding + SaleTolerance)
        throw EVTRError(SaleExceedsMessage(codes.Asset, holding, AFormat));
    return codes;
}

QString SaleExceedsMessage(const QString &AAsset, double AHolding,
                           const TVTRRegionalFormat &AFormat)
{
    // The holding is printed with eight decimals in the user's format, and the asset is printed in
    // lower case, e.g. "gold".
    return QStringLiteral("The sale exceeds the available %1 holding of %2 fine oz.")
        .arg(AAsset.toLower(), AFormat.FormatFloat(QStringLiteral("0.00000000"), AHolding));
}

QString StoredSource(const TVTRTransaction &ATransaction)
{
    const QString source = ATransaction.Source.trimmed();
    // A source made only of whitespace is also stored as "MANUAL".
    return source.isEmpty() ? QStringLiteral("MANUAL") : source;
}

double HoldingChangeOf(const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes)
{
    // Example: a SELL of 2.5 oz returns -2.5, and a CONTRIBUTION returns 0.
    if (ACodes.Type == QLatin1String("BUY"))
        return ATransaction.FineOunces;
    if (ACodes.Type == QLatin1String("SELL"))
        return -ATransaction.FineOunces;
    return 0;
}

void BindTransactionInsert(SQLite::Statement &AInsert, qint64 APortfolioId,
                           const TVTRTransaction &ATransaction, const TVTRTransactionCodes &ACodes)
{
    const bool usd = ACodes.Currency == QLatin1String("USD");
    const double amountCad = AmountCadOf(ATransaction, ACodes);
    // Purchases and withdrawals take cash out, so their cash effect is negative. Example: a buy of
    // 135 CAD is stored as -135, and a sale of 135 CAD as +135. The fee is bound on its own and is
    // not part of either figure.
    const bool cashOut
        = ACodes.Type == QLatin1String("BUY") || ACodes.Type == QLatin1String("WITHDRAWAL");
    const QString externalId = ATransaction.ExternalID.trimmed();
    GuardedSql([&] {
        AInsert.bind(":portfolio_id", static_cast<int64_t>(APortfolioId));
        AInsert.bind(":transaction_date",
                     FormatIsoDate(ATransaction.TransactionDate).toStdString());
        AInsert.bind(":transaction_type", ACodes.Type.toStdString());
        AInsert.bind(":fine_ounces", ATransaction.FineOunces);
        AInsert.bind(":transaction_currency", ACodes.Currency.toStdString());
        AInsert.bind(":original_amount", ATransaction.OriginalAmount);
        AInsert.bind(":fee_amount", ATransaction.FeeAmount);
        // bind with only a name binds NULL, so CAD rows store no rate.
        if (usd)
            AInsert.bind(":cad_per_usd_rate", ATransaction.CadPerUsdRate);
        else
            AInsert.bind(":cad_per_usd_rate");
        AInsert.bind(":amount_cad", amountCad);
        AInsert.bind(":cash_effect_cad", cashOut ? -amountCad : amountCad);
        AInsert.bind(":source", StoredSource(ATransaction).toStdString());
        // An external id made only of whitespace trims to empty and is stored as NULL, like a
        // missing one.
        if (externalId.isEmpty())
            AInsert.bind(":external_id");
        else
            AInsert.bind(":external_id", externalId.toStdString());
        AInsert.bind(":description", ATransaction.Description.trimmed().toStdString());
        // The asset code is bound last; it feeds the SELECT from assets, not a column.
        AInsert.bind(":asset_code", ACodes.Asset.toStdString());
    });
}

} // namespace vtr
