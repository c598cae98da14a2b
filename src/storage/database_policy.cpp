/*
 * Reads and writes the active portfolio's base currency, investment policy and allocation bands,
 * plus the global market refresh interval. Every portfolio operation first resolves the id through
 * ActivePortfolioId, so each one acts on whichever portfolio the setting names at call time.
 * Saving runs ValidatePolicy first. It then updates the policy row and the GOLD, SILVER and CASH
 * bands inside one transaction, where UpdateAllocation refuses any band whose row is missing.
 * Loading maps band rows back to the policy fields by asset code.
 */
#include "storage/database.h"

#include "core/errors.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <optional>

namespace vtr {

namespace {

// This default is used when the refresh setting is missing or is not a whole number.
// GetMarketRefreshMinutes clamps any parsed value into 1 to MaximumMarketRefreshMinutes.
constexpr int DefaultMarketRefreshMinutes = 5;
constexpr int MaximumMarketRefreshMinutes = 1440;

// Updates one band, found by asset code through a subquery on assets. An unknown code or a missing
// band row matches nothing, so the update counts 0 rows and throws.
void UpdateAllocation(SQLite::Database &AConnection, qint64 APortfolioId, const char *AAssetCode,
                      double AMinimum, double ATarget, double AMaximum,
                      std::optional<double> AAbsoluteMinimum)
{
    TVTRQuery query(AConnection,
                    "UPDATE portfolio_allocations SET   minimum_percent = :minimum_percent,  "
                    "target_percent = :target_percent,  maximum_percent = :maximum_percent,  "
                    "absolute_minimum_percent =     :absolute_minimum_percent WHERE portfolio_id = "
                    ":portfolio_id AND asset_id = (  SELECT id   FROM assets   WHERE code = "
                    ":asset_code)");
    query.Bind(":minimum_percent", AMinimum)
        .Bind(":target_percent", ATarget)
        .Bind(":maximum_percent", AMaximum)
        .Bind(":absolute_minimum_percent", AAbsoluteMinimum)
        .Bind(":portfolio_id", APortfolioId)
        .Bind(":asset_code", AAssetCode);
    // Exactly one row must change. The throw happens inside the caller's transaction, before its
    // Commit.
    if (query.Execute() != 1)
        throw EVTRError(QStringLiteral("The %1 allocation could not be updated.")
                            .arg(QLatin1String(AAssetCode)));
}

// Optionally signed decimal digits and nothing else.
bool IsWholeNumber(const QString &AText)
{
    // A single leading sign is skipped, so "-12" checks "12", while "+" or "" has no digits left
    // and is refused.
    const qsizetype start
        = AText.startsWith(QLatin1Char('+')) || AText.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (AText.size() == start)
        return false;
    for (qsizetype i = start; i < AText.size(); ++i) {
        // Only ASCII digits pass, so "1.5", "1e3" or a digit from another script makes the setting
        // fall back to the default.
        if (AText.at(i) < QLatin1Char('0') || AText.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

qint64 TVTRDatabase::GetActivePortfolioId() const
{
    return ActivePortfolioId(Connection());
}

QString TVTRDatabase::GetActivePortfolioName() const
{
    TVTRQuery query(Connection(), "SELECT name FROM portfolios WHERE id = :portfolio_id");
    query.Bind(":portfolio_id", GetActivePortfolioId());
    // A missing row and an empty name both end in the same error.
    const QString name = query.Next() ? query.Text("name") : QString();
    if (name.isEmpty())
        throw EVTRError(QStringLiteral("The active portfolio could not be found."));
    return name;
}

QString TVTRDatabase::GetBaseCurrency() const
{
    QString currency = QStringLiteral("CAD");
    TVTRQuery query(Connection(), "SELECT base_currency FROM portfolios WHERE id = :portfolio_id");
    query.Bind(":portfolio_id", GetActivePortfolioId());
    // When there is no row, the CAD default is kept; a stored value is trimmed and upper-cased but
    // not checked against CAD or USD.
    if (query.Next())
        currency = query.Text("base_currency").trimmed().toUpper();
    return currency;
}

void TVTRDatabase::SetBaseCurrency(const QString &ACurrencyCode)
{
    // Normalizing before the check makes " usd " get stored as "USD", so this setter only ever
    // writes one of the two codes.
    const QString currency = ACurrencyCode.trimmed().toUpper();
    if (currency != QLatin1String("CAD") && currency != QLatin1String("USD"))
        throw EVTRError(QStringLiteral("Base currency must be CAD or USD."));

    TVTRQuery query(Connection(),
                    "UPDATE portfolios SET   base_currency = :base_currency,  updated_utc =     "
                    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = :portfolio_id");
    query.Bind(":base_currency", currency).Bind(":portfolio_id", GetActivePortfolioId());
    // updated_utc comes from the engine's own clock, not from FClock; an update count other than 1
    // means the portfolio row is gone.
    if (query.Execute() != 1)
        throw EVTRError(QStringLiteral("The base currency could not be updated."));
}

TVTRPolicySettings TVTRDatabase::LoadPolicy() const
{
    TVTRPolicySettings policy;
    // The id is read once and used by both queries, so the header and the bands come from the same
    // portfolio.
    const qint64 portfolioId = GetActivePortfolioId();

    TVTRQuery header(
        Connection(),
        "SELECT   policy_version,  weekly_contribution_amount,  rebalance_method,  "
        "avoid_routine_sales FROM portfolio_policy WHERE portfolio_id = :portfolio_id");
    header.Bind(":portfolio_id", portfolioId);
    if (!header.Next())
        throw EVTRError(QStringLiteral("The active portfolio does not have an investment policy."));
    policy.PolicyVersion = header.Text("policy_version");
    policy.WeeklyContributionAmount = header.Double("weekly_contribution_amount");
    policy.RebalanceMethod = header.Text("rebalance_method");
    // Any nonzero stored value counts as true.
    policy.AvoidRoutineSales = header.Int64("avoid_routine_sales") != 0;

    TVTRQuery bands(
        Connection(),
        "SELECT   a.code,  pa.minimum_percent,  pa.target_percent,  pa.maximum_percent,  "
        "pa.absolute_minimum_percent FROM portfolio_allocations pa JOIN assets a   ON "
        "a.id = pa.asset_id WHERE pa.portfolio_id = :portfolio_id");
    bands.Bind(":portfolio_id", portfolioId);
    while (bands.Next()) {
        // Codes are matched upper-cased and bands with other codes are ignored; if a code appeared
        // twice, the later row's values would win.
        const QString code = bands.Text("code").toUpper();
        const double minimum = bands.Double("minimum_percent");
        const double target = bands.Double("target_percent");
        const double maximum = bands.Double("maximum_percent");
        if (code == QLatin1String("GOLD")) {
            policy.GoldMinimum = minimum;
            policy.GoldTarget = target;
            policy.GoldMaximum = maximum;
        } else if (code == QLatin1String("SILVER")) {
            policy.SilverMinimum = minimum;
            policy.SilverTarget = target;
            policy.SilverMaximum = maximum;
        } else if (code == QLatin1String("CASH")) {
            policy.CashMinimum = minimum;
            policy.CashTarget = target;
            policy.CashMaximum = maximum;
            if (!bands.IsNull("absolute_minimum_percent"))
                policy.CashAbsoluteMinimum = bands.Double("absolute_minimum_percent");
        }
    }
    return policy;
}

void TVTRDatabase::SavePolicy(const TVTRPolicySettings &APolicy, const TVTRRegionalFormat &AFormat)
{
    // Validation runs before the portfolio id or the connection is touched, so an invalid policy
    // throws without any database work.
    ValidatePolicy(APolicy, AFormat);
    const qint64 portfolioId = GetActivePortfolioId();
    SQLite::Database &connection = Connection();

    TVTRTransactionGuard transaction(connection);
    TVTRQuery query(connection,
                    "UPDATE portfolio_policy SET   policy_version = :policy_version,  "
                    "weekly_contribution_amount =     :weekly_contribution_amount,  "
                    "rebalance_method = :rebalance_method,  avoid_routine_sales = "
                    ":avoid_routine_sales,  updated_utc =     strftime('%Y-%m-%dT%H:%M:%fZ', "
                    "'now') WHERE portfolio_id = :portfolio_id");
    // Only the policy version is trimmed; the rebalance method is stored as given, and the flag
    // becomes 1 or 0, which LoadPolicy reads back as nonzero or zero.
    query.Bind(":policy_version", APolicy.PolicyVersion.trimmed())
        .Bind(":weekly_contribution_amount", APolicy.WeeklyContributionAmount)
        .Bind(":rebalance_method", APolicy.RebalanceMethod)
        .Bind(":avoid_routine_sales", APolicy.AvoidRoutineSales ? 1 : 0)
        .Bind(":portfolio_id", portfolioId);
    if (query.Execute() != 1)
        throw EVTRError(QStringLiteral("The portfolio policy could not be updated."));

    // GOLD and SILVER pass no absolute minimum; only CASH carries its floor.
    UpdateAllocation(connection, portfolioId, "GOLD", APolicy.GoldMinimum, APolicy.GoldTarget,
                     APolicy.GoldMaximum, std::nullopt);
    UpdateAllocation(connection, portfolioId, "SILVER", APolicy.SilverMinimum, APolicy.SilverTarget,
                     APolicy.SilverMaximum, std::nullopt);
    UpdateAllocation(connection, portfolioId, "CASH", APolicy.CashMinimum, APolicy.CashTarget,
                     APolicy.CashMaximum, APolicy.CashAbsoluteMinimum);
    // Commit is reached only when the policy row and all three bands have each updated exactly one
    // row.
    transaction.Commit();
}

QString TVTRDatabase::GetPolicyVersion() const
{
    TVTRQuery query(
        Connection(),
        "SELECT policy_version FROM portfolio_policy WHERE portfolio_id = :portfolio_id");
    query.Bind(":portfolio_id", GetActivePortfolioId());
    return query.Next() ? query.Text("policy_version") : QString();
}

int TVTRDatabase::GetAllocationCount() const
{
    TVTRQuery query(Connection(),
                    "SELECT COUNT(*) AS allocation_count FROM portfolio_allocations WHERE "
                    "portfolio_id = :portfolio_id");
    query.Bind(":portfolio_id", GetActivePortfolioId());
    return query.Next() ? static_cast<int>(query.Int64("allocation_count")) : 0;
}

int TVTRDatabase::GetMarketRefreshMinutes() const
{
    // The refresh interval is a global app setting, so unlike the other methods this one needs no
    // active portfolio.
    qint64 minutes = DefaultMarketRefreshMinutes;
    TVTRQuery query(Connection(),
                    "SELECT setting_value FROM app_settings WHERE setting_key = "
                    "'market_refresh_minutes'");
    if (query.Next()) {
        const QString text = query.Text("setting_value").trimmed();
        if (IsWholeNumber(text)) {
            bool ok = false;
            minutes = text.toLongLong(&ok);
            // Too many digits for any integer is still a whole number, far out of range.
            if (!ok)
                minutes = text.startsWith(QLatin1Char('-')) ? 0 : MaximumMarketRefreshMinutes;
        }
    }
    // For example, "0" or "-3" gives 1, "90" gives 90, "2000" gives 1440, and "abc" keeps the
    // default 5.
    if (minutes <= 0)
        return 1;
    if (minutes > MaximumMarketRefreshMinutes)
        return MaximumMarketRefreshMinutes;
    return static_cast<int>(minutes);
}

} // namespace vtr
