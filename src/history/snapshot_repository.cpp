/*
 * Stores the weekly-close snapshots of the active portfolio in the portfolio_snapshots table
 * through SQLite. Every write goes through one upsert statement keyed on portfolio, snapshot date
 * and base currency; BindSnapshot fills it, and LoadSnapshots maps each column back onto a
 * TVTRPortfolioSnapshot. The repository keeps only the connection reference, and each query looks
 * up the active portfolio id again through ActivePortfolioId. Construction requires a non-null
 * connection and then runs the Thursday correction before any other call can be made. Currency and
 * price source are trimmed and upper-cased both on write and on lookup, so "cad " and "CAD" select
 * the same rows.
 */
#include "history/snapshot_repository.h"

#include "core/errors.h"
#include "market/json_reading.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace vtr {

namespace {

// Called from the member initializer, so a null pointer throws before FConnection is bound and
// before FixThursdaySnapshots can touch the database.
SQLite::Database &RequireConnection(SQLite::Database *AConnection)
{
    if (!AConnection)
        throw EVTRError(QStringLiteral("A database connection is required."));
    return *AConnection;
}

// Compares without trimming, so " CAD" matches neither word even though Normalised would store it
// as "CAD".
bool IsOneOf(const QString &AText, const char *AFirst, const char *ASecond)
{
    return AText.compare(QLatin1String(AFirst), Qt::CaseInsensitive) == 0
        || AText.compare(QLatin1String(ASecond), Qt::CaseInsensitive) == 0;
}

// Used for both the stored value and every lookup, so the currency and source columns always
// receive trimmed upper-case text from this file.
QString Normalised(const QString &ACode)
{
    return ACode.trimmed().toUpper();
}

// A manual snapshot may carry no source dates at all; they are stored as the date the zero
// of the date-time value names (1899-12-30), because the columns allow no NULL.
QString StoredDate(TDateTime AValue)
{
    if (AValue > 0)
        return FormatIsoDate(AValue);
    // Zero, negative and non-finite values land here. A NaN or infinity becomes day 0. Values
    // below -1e6 are clamped, which keeps addDays inside QDate's range. floor moves a fractional
    // day to the earlier date. For example, 0 gives 1899-12-30, and -1.5 floors to -2, which gives
    // 1899-12-28.
    const double days = std::isfinite(AValue) ? std::floor(std::max(AValue, -1.0e6)) : 0;
    return QDate(1899, 12, 30)
        .addDays(static_cast<qint64>(days))
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// Reads the stored fetch time back. Empty or all-space text gives 0, the value for which
// BindSnapshot writes NULL. Any other text must parse as ISO 8601 UTC or EVTRConvertError is
// thrown with the trimmed text in its message.
TDateTime ReadFetchedUtc(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return 0;
    TDateTime utc = 0;
    if (!TryParseIsoUtc(text, utc))
        throw EVTRConvertError(
            QStringLiteral("\"%1\" is not a valid ISO 8601 date and time.").arg(text));
    return utc;
}

// Inserts a snapshot or, when its portfolio, Friday and currency already have one, replaces
// every stored value of that row, which keeps its id and creation time.
const char *const SaveSnapshotSql
    = "INSERT INTO portfolio_snapshots (  portfolio_id,  snapshot_date,  "
      "base_currency,  price_source,  gold_spot_price,  silver_spot_price, "
      " usd_cad_rate,  gold_source_date,  silver_source_date,  fx_source_date, "
      " market_fetched_utc,  market_cache_hit,  gold_fine_ounces,  silver_fine_ounces, "
      " gold_cost_base,  silver_cost_base,  cash_balance,  realized_gain, "
      " gold_market_value,  silver_market_value,  total_market_value,  gold_unrealized_gain, "
      " silver_unrealized_gain,  gold_allocation_percent,  silver_allocation_percent, "
      " cash_allocation_percent) VALUES (  :portfolio_id,  :snapshot_date, "
      " :base_currency,  :price_source,  :gold_spot_price,  :silver_spot_price, "
      " :usd_cad_rate,  :gold_source_date,  :silver_source_date,  :fx_source_date, "
      " :market_fetched_utc,  :market_cache_hit,  :gold_fine_ounces,  :silver_fine_ounces, "
      " :gold_cost_base,  :silver_cost_base,  :cash_balance,  :realized_gain, "
      " :gold_market_value,  :silver_market_value,  :total_market_value, "
      " :gold_unrealized_gain,  :silver_unrealized_gain,  :gold_allocation_percent, "
      " :silver_allocation_percent,  :cash_allocation_percent) ON CONFLICT "
      "(  portfolio_id,  snapshot_date,  base_currency) DO UPDATE SET   price_source "
      "= excluded.price_source,  gold_spot_price = excluded.gold_spot_price, "
      " silver_spot_price = excluded.silver_spot_price,  usd_cad_rate = excluded.usd_cad_rate, "
      " gold_source_date = excluded.gold_source_date,  silver_source_date "
      "= excluded.silver_source_date,  fx_source_date = excluded.fx_source_date, "
      " market_fetched_utc = excluded.market_fetched_utc,  market_cache_hit "
      "= excluded.market_cache_hit,  gold_fine_ounces = excluded.gold_fine_ounces, "
      " silver_fine_ounces = excluded.silver_fine_ounces,  gold_cost_base "
      "= excluded.gold_cost_base,  silver_cost_base = excluded.silver_cost_base, "
      " cash_balance = excluded.cash_balance,  realized_gain = excluded.realized_gain, "
      " gold_market_value = excluded.gold_market_value,  silver_market_value "
      "= excluded.silver_market_value,  total_market_value = excluded.total_market_value, "
      " gold_unrealized_gain = excluded.gold_unrealized_gain,  silver_unrealized_gain "
      "= excluded.silver_unrealized_gain,  gold_allocation_percent = "
      "excluded.gold_allocation_percent, "
      " silver_allocation_percent = excluded.silver_allocation_percent,  "
      "cash_allocation_percent = excluded.cash_allocation_percent,  updated_utc "
      "=     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))";

// Binds every named parameter of SaveSnapshotSql on each call. When SaveSnapshots reuses one
// prepared statement, no row therefore depends on a value left over from the row before it.
void BindSnapshot(TVTRQuery &AQuery, qint64 APortfolioId, const TVTRPortfolioSnapshot &ASnapshot)
{
    const TVTRPortfolioSnapshot &s = ASnapshot;
    AQuery.Bind(":portfolio_id", APortfolioId);
    // Together with the portfolio id and normalised currency, this ISO date text is the upsert's
    // conflict key; SnapshotExists and StoredSnapshotDates compare against the same text.
    AQuery.Bind(":snapshot_date", FormatIsoDate(s.SnapshotDate));
    AQuery.Bind(":base_currency", Normalised(s.BaseCurrency));
    AQuery.Bind(":price_source", Normalised(s.PriceSource));
    AQuery.Bind(":gold_spot_price", s.GoldSpotPrice);
    AQuery.Bind(":silver_spot_price", s.SilverSpotPrice);
    // A rate that is not positive is written as NULL rather than as 0.
    if (s.UsdCadRate > 0)
        AQuery.Bind(":usd_cad_rate", s.UsdCadRate);
    else
        AQuery.BindNull(":usd_cad_rate");
    // Source dates never go in as NULL. A manual snapshot without them stores the base date that
    // StoredDate produces.
    AQuery.Bind(":gold_source_date", StoredDate(s.GoldSourceDate));
    AQuery.Bind(":silver_source_date", StoredDate(s.SilverSourceDate));
    AQuery.Bind(":fx_source_date", StoredDate(s.FxSourceDate));
    // A missing fetch time (0 or below) becomes NULL, which ReadFetchedUtc later reads back as 0.
    if (s.MarketFetchedUTC > 0)
        AQuery.Bind(":market_fetched_utc", FormatIsoUtc(s.MarketFetchedUTC));
    else
        AQuery.BindNull(":market_fetched_utc");
    // Stored as the integer 0 or 1; LoadSnapshots treats any non-zero value as true.
    AQuery.Bind(":market_cache_hit", s.MarketCacheHit ? 1 : 0);
    AQuery.Bind(":gold_fine_ounces", s.GoldFineOunces);
    AQuery.Bind(":silver_fine_ounces", s.SilverFineOunces);
    AQuery.Bind(":gold_cost_base", s.GoldCostBase);
    AQuery.Bind(":silver_cost_base", s.SilverCostBase);
    AQuery.Bind(":cash_balance", s.CashBalance);
    AQuery.Bind(":realized_gain", s.RealizedGain);
    AQuery.Bind(":gold_market_value", s.GoldMarketValue);
    AQuery.Bind(":silver_market_value", s.SilverMarketValue);
    AQuery.Bind(":total_market_value", s.TotalMarketValue);
    AQuery.Bind(":gold_unrealized_gain", s.GoldUnrealizedGain);
    AQuery.Bind(":silver_unrealized_gain", s.SilverUnrealizedGain);
    AQuery.Bind(":gold_allocation_percent", s.GoldAllocationPercent);
    AQuery.Bind(":silver_allocation_percent", s.SilverAllocationPercent);
    AQuery.Bind(":cash_allocation_percent", s.CashAllocationPercent);
}

} // namespace

// The initializer binds FConnection before the body runs, so the correction below already has a
// connection. A throw from either statement leaves no repository.
TVTRPortfolioSnapshotRepository::TVTRPortfolioSnapshotRepository(SQLite::Database *AConnection)
    : FConnection(RequireConnection(AConnection))
{
    FixThursdaySnapshots();
}

void TVTRPortfolioSnapshotRepository::ValidateSnapshot(const TVTRPortfolioSnapshot &ASnapshot)
{
    const auto fail = [](const char *AMessage) { throw EVTRError(QString::fromUtf8(AMessage)); };
    // Written as !(x > 0) rather than x <= 0 so that NaN, for which every comparison is false, is
    // rejected as well.
    if (!(ASnapshot.SnapshotDate > 0))
        fail("A weekly close date is required.");
    if (!IsOneOf(ASnapshot.BaseCurrency, "CAD", "USD"))
        fail("Snapshot currency must be CAD or USD.");
    if (!IsOneOf(ASnapshot.PriceSource, "SERVER", "MANUAL"))
        fail("Snapshot price source must be server or manual.");
    if (!(ASnapshot.GoldSpotPrice > 0))
        fail("A gold weekly-close price is required.");
    if (!(ASnapshot.SilverSpotPrice > 0))
        fail("A silver weekly-close price is required.");
    if (!(ASnapshot.UsdCadRate > 0))
        fail("A USD/CAD rate is required for a portfolio snapshot.");
    // Source dates are required only for SERVER snapshots. MANUAL ones may leave all three at
    // zero, and BindSnapshot then stores the base date for each.
    if (ASnapshot.PriceSource.compare(QLatin1String("SERVER"), Qt::CaseInsensitive) == 0
        && (!(ASnapshot.GoldSourceDate > 0) || !(ASnapshot.SilverSourceDate > 0)
            || !(ASnapshot.FxSourceDate > 0)))
        fail("Server weekly-close source dates are required.");
    if (ASnapshot.GoldFineOunces < 0)
        fail("Gold fine ounces cannot be negative.");
    if (ASnapshot.SilverFineOunces < 0)
        fail("Silver fine ounces cannot be negative.");
}

// COUNT(*) returns one row even when nothing matches. A failed Next also reads as "no snapshot".
// The date is compared as text, so only rows whose text equals the FormatIsoDate form are found.
bool TVTRPortfolioSnapshotRepository::SnapshotExists(TDateTime ASnapshotDate,
                                                     const QString &ABaseCurrency) const
{
    TVTRQuery query(FConnection,
                    "SELECT COUNT(*) AS row_count FROM portfolio_snapshots WHERE portfolio_id "
                    "= :portfolio_id AND snapshot_date = :snapshot_date AND base_currency "
                    "= :base_currency");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    query.Bind(":snapshot_date", FormatIsoDate(ASnapshotDate));
    query.Bind(":base_currency", Normalised(ABaseCurrency));
    return query.Next() && query.Int64("row_count") > 0;
}

QSet<QDate> TVTRPortfolioSnapshotRepository::StoredSnapshotDates(const QString &ABaseCurrency) const
{
    TVTRQuery query(FConnection,
                    "SELECT snapshot_date FROM portfolio_snapshots WHERE portfolio_id "
                    "= :portfolio_id AND base_currency = :base_currency");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    query.Bind(":base_currency", Normalised(ABaseCurrency));
    QSet<QDate> dates;
    // Rows of the active portfolio in this currency only. The set collapses nothing, because each
    // date is unique per portfolio and currency.
    while (query.Next()) {
        // SnapshotExists matches the stored text against "yyyy-mm-dd" exactly; a text in any
        // other form matches no date there, so it is left out here too.
        TDateTime date = 0;
        if (TryParseIsoDate(query.Text("snapshot_date"), date))
            dates.insert(DateTimeToDate(date));
    }
    return dates;
}

// A single statement without a transaction of its own. On conflict, the row's id and creation time
// stay and updated_utc is reset.
void TVTRPortfolioSnapshotRepository::SaveSnapshot(const TVTRPortfolioSnapshot &ASnapshot)
{
    // Validation comes first, so an invalid snapshot never reaches SQLite.
    ValidateSnapshot(ASnapshot);
    TVTRQuery query(FConnection, SaveSnapshotSql);
    // The active portfolio is read at save time, not at construction.
    BindSnapshot(query, ActivePortfolioId(FConnection), ASnapshot);
    query.Execute();
}

void TVTRPortfolioSnapshotRepository::SaveSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots)
{
    if (ASnapshots.isEmpty())
        return;
    // Every rule is checked before the first row is written, so a broken snapshot late in the
    // list costs no rolled-back work.
    for (const TVTRPortfolioSnapshot &snapshot : ASnapshots)
        ValidateSnapshot(snapshot);
    // Read once, before the transaction, so every row of the batch goes to the same portfolio even
    // if the setting changes mid-loop.
    const qint64 portfolioId = ActivePortfolioId(FConnection);
    // Hundreds of Fridays on a first sync: one transaction and one preparation instead of one
    // of each per row keeps the write short, and a failure half-way leaves the history whole.
    TVTRTransactionGuard transaction(FConnection);
    TVTRQuery query(FConnection, SaveSnapshotSql);
    for (const TVTRPortfolioSnapshot &snapshot : ASnapshots) {
        BindSnapshot(query, portfolioId, snapshot);
        query.Execute();
        // Resets the executed statement so it can run again with the next row's bindings.
        query.Reset();
    }
    // Reached only after every row executed. An exception from Execute skips it, and the guard's
    // destruction then leaves nothing of the batch committed.
    transaction.Commit();
}

void TVTRPortfolioSnapshotRepository::LoadSnapshots(QList<TVTRPortfolioSnapshot> *AItems,
                                                    const QString &ABaseCurrency,
                                                    int AMaximumCount) const
{
    if (!AItems)
        throw EVTRError(QStringLiteral("A destination list is required."));
    // Cleared before the query runs, so a throw while reading leaves only the rows appended so
    // far.
    AItems->clear();

    // The inner query takes the newest rows (latest date first, higher id first on ties) up to the
    // limit; the outer query puts them back in ascending order. With five stored Fridays and a
    // maximum of 3, the three latest come back, oldest first.
    TVTRQuery query(
        FConnection,
        "SELECT * FROM (  SELECT     id,    snapshot_date,    base_currency, "
        "   price_source,    gold_spot_price,    silver_spot_price,    usd_cad_rate, "
        "   gold_source_date,    silver_source_date,    fx_source_date,    "
        "market_fetched_utc,    market_cache_hit,    gold_fine_ounces,    silver_fine_ounces, "
        "   gold_cost_base,    silver_cost_base,    cash_balance,    realized_gain, "
        "   gold_market_value,    silver_market_value,    total_market_value, "
        "   gold_unrealized_gain,    silver_unrealized_gain,    gold_allocation_percent, "
        "   silver_allocation_percent,    cash_allocation_percent   FROM portfolio_snapshots "
        "  WHERE portfolio_id = :portfolio_id   AND base_currency = :base_currency "
        "  ORDER BY snapshot_date DESC, id DESC   LIMIT :maximum_count) history "
        "ORDER BY snapshot_date, id");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    query.Bind(":base_currency", Normalised(ABaseCurrency));
    // Clamped to 1, because in SQLite a LIMIT of 0 returns nothing and a negative LIMIT means no
    // limit at all.
    query.Bind(":maximum_count", std::max(AMaximumCount, 1));
    while (query.Next()) {
        TVTRPortfolioSnapshot s;
        s.ID = query.Int64("id");
        s.SnapshotDate = ParseApiDate(query.Text("snapshot_date"));
        s.BaseCurrency = query.Text("base_currency");
        s.PriceSource = query.Text("price_source");
        s.GoldSpotPrice = query.Double("gold_spot_price");
        s.SilverSpotPrice = query.Double("silver_spot_price");
        s.UsdCadRate = query.Double("usd_cad_rate");
        s.GoldSourceDate = ParseApiDate(query.Text("gold_source_date"));
        s.SilverSourceDate = ParseApiDate(query.Text("silver_source_date"));
        s.FxSourceDate = ParseApiDate(query.Text("fx_source_date"));
        // The only read here that throws on bad text. Rows appended before the failing one stay in
        // *AItems.
        s.MarketFetchedUTC = ReadFetchedUtc(query.Text("market_fetched_utc"));
        s.MarketCacheHit = query.Int64("market_cache_hit") != 0;
        s.GoldFineOunces = query.Double("gold_fine_ounces");
        s.SilverFineOunces = query.Double("silver_fine_ounces");
        s.GoldCostBase = query.Double("gold_cost_base");
        s.SilverCostBase = query.Double("silver_cost_base");
        s.CashBalance = query.Double("cash_balance");
        s.RealizedGain = query.Double("realized_gain");
        s.GoldMarketValue = query.Double("gold_market_value");
        s.SilverMarketValue = query.Double("silver_market_value");
        s.TotalMarketValue = query.Double("total_market_value");
        s.GoldUnrealizedGain = query.Double("gold_unrealized_gain");
        s.SilverUnrealizedGain = query.Double("silver_unrealized_gain");
        s.GoldAllocationPercent = query.Double("gold_allocation_percent");
        s.SilverAllocationPercent = query.Double("silver_allocation_percent");
        s.CashAllocationPercent = query.Double("cash_allocation_percent");
        AItems->append(s);
    }
}

// SQLite's strftime('%w') numbers days from 0 for Sunday, so '4' is Thursday. The DELETE runs
// first and removes every server Thursday row whose portfolio and currency already have a row, of
// any source, on the next day. The UPDATE therefore never moves a row onto a date that would
// collide with the unique key.
void TVTRPortfolioSnapshotRepository::FixThursdaySnapshots()
{
    // Two single statements without a transaction of their own: each is atomic, and a run
    // cut short between them leaves only Thursdays that the next run moves.
    TVTRQuery(FConnection,
              "DELETE FROM portfolio_snapshots WHERE UPPER(price_source) = 'SERVER' "
              "AND strftime('%w', snapshot_date) = '4' AND EXISTS (  SELECT 1   FROM "
              "portfolio_snapshots correct_row   WHERE correct_row.portfolio_id = "
              "        portfolio_snapshots.portfolio_id   AND correct_row.base_currency "
              "=       portfolio_snapshots.base_currency   AND correct_row.snapshot_date "
              "=       date(portfolio_snapshots.snapshot_date, '+1 day'))")
        .Execute();
    // Shifts the snapshot date and all three source dates by one day and stamps updated_utc. Only
    // SERVER rows are matched, compared in upper case.
    TVTRQuery(FConnection,
              "UPDATE portfolio_snapshots SET   snapshot_date = date(snapshot_date, "
              "'+1 day'),   gold_source_date = date(gold_source_date, '+1 day'), "
              "  silver_source_date = date(silver_source_date, '+1 day'),   fx_source_date "
              "= date(fx_source_date, '+1 day'),   updated_utc =     "
              "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE UPPER(price_source) = 'SERVER' "
              "AND strftime('%w', snapshot_date) = '4'")
        .Execute();
}

} // namespace vtr
