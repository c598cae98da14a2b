/*
 * Writes the latest metal quotes and USD/CAD rate into the cache tables, and reads them back for
 * one quote currency. SaveMarketSnapshot writes every present part inside one transaction, with
 * metal prices going through SaveMarketPrice. TryLoadMarketSnapshot rebuilds a snapshot from those
 * rows and skips any row dated beyond the clock's now plus one day. Both directions filter on the
 * same source tag, so rows carrying any other source are never read back here.
 */
#include "storage/database.h"

#include "core/errors.h"
#include "storage/sql.h"

#include <algorithm>

namespace vtr {

namespace {

// This tag is written into the source column of each cached row and is required by both reads, so
// only rows saved by this code are loaded back.
const char *const CacheSource = "VANTRELL_API";

// Inserts or replaces one metal's row; change_amount and change_percent are always written as
// NULL.
void SaveMarketPrice(SQLite::Database &AConnection, const TVTRMarketSnapshot &ASnapshot,
                     const char *ASymbol, double APrice, TDateTime AQuoteUtc)
{
    TVTRQuery query(AConnection,
                    "INSERT OR REPLACE INTO market_price_cache (  symbol,  quote_currency,  "
                    "source,  price,  change_amount,  change_percent,  quote_utc,  "
                    "retrieved_utc) VALUES (  :symbol,  :quote_currency,  :source,  :price,  "
                    "NULL,  NULL,  :quote_utc,  :retrieved_utc)");
    // The quote currency is normalized the same way the loader normalizes its argument, so a
    // snapshot saved with " cad " is found by "CAD".
    query.Bind(":symbol", ASymbol)
        .Bind(":quote_currency", ASnapshot.QuoteCurrency.trimmed().toUpper())
        .Bind(":source", CacheSource)
        .Bind(":price", APrice)
        .Bind(":retrieved_utc", FormatIsoUtc(ASnapshot.RetrievedUTC));
    // A quote time of 0 or less means none was given, and it is stored as NULL instead of a
    // formatted instant.
    if (AQuoteUtc > 0)
        query.Bind(":quote_utc", FormatIsoUtc(AQuoteUtc));
    else
        query.BindNull(":quote_utc");
    query.Execute();
}

// The stored instant when the column holds one; 0 when it is blank.
TDateTime StoredUtc(const QString &AText)
{
    TDateTime value = 0;
    // A text that fails to parse leaves value at 0, the same as a blank column, so a garbled time
    // never causes a row to be skipped by the future-date check.
    if (!AText.trimmed().isEmpty())
        TryParseIsoUtc(AText, value);
    return value;
}

} // namespace

void TVTRDatabase::SaveMarketSnapshot(const TVTRMarketSnapshot &ASnapshot)
{
    // Returning before Connection() is called means an empty snapshot writes nothing, even while
    // the connection is not open.
    if (!ASnapshot.HasAnyData())
        return;
    SQLite::Database &connection = Connection();
    TVTRTransactionGuard transaction(connection);
    if (ASnapshot.HasGoldPrice)
        SaveMarketPrice(connection, ASnapshot, "XAU", ASnapshot.GoldPrice, ASnapshot.GoldQuoteUTC);
    if (ASnapshot.HasSilverPrice)
        SaveMarketPrice(connection, ASnapshot, "XAG", ASnapshot.SilverPrice,
                        ASnapshot.SilverQuoteUTC);
    if (ASnapshot.HasUSDCADRate) {
        // The currency pair is fixed to USD to CAD and is_manual is written as 0; the rate date
        // comes from the snapshot.
        TVTRQuery query(connection,
                        "INSERT OR REPLACE INTO exchange_rates (  rate_date,  from_currency,  "
                        "to_currency,  rate,  source,  retrieved_utc,  is_manual) VALUES (  "
                        ":rate_date,  'USD',  'CAD',  :rate,  :source,  :retrieved_utc,  0)");
        query.Bind(":rate_date", FormatIsoDate(ASnapshot.USDCADRateDate))
            .Bind(":rate", ASnapshot.USDCADRate)
            .Bind(":source", CacheSource)
            .Bind(":retrieved_utc", FormatIsoUtc(ASnapshot.RetrievedUTC))
            .Execute();
    }
    // Commit comes last, so a throw from any earlier insert leaves the transaction uncommitted.
    transaction.Commit();
}

bool TVTRDatabase::TryLoadMarketSnapshot(const QString &AQuoteCurrency,
                                         TVTRMarketSnapshot &ASnapshot) const
{
    // The snapshot is reset first, so none of the caller's old values leak into the result; the
    // quote currency is set only after it passes the check.
    ASnapshot = TVTRMarketSnapshot();
    const QString currency = AQuoteCurrency.trimmed().toUpper();
    if (currency != QLatin1String("CAD") && currency != QLatin1String("USD"))
        throw EVTRError(QStringLiteral("Market quote currency must be CAD or USD."));
    ASnapshot.QuoteCurrency = currency;

    // Nothing the service answers may lie more than a day ahead of the clock; a row dated
    // beyond that came from a broken answer and would otherwise outrank every genuine
    // later one for good.
    const TDateTime latestUtc = FClock.NowUtc() + 1;

    SQLite::Database &connection = Connection();
    TVTRQuery prices(connection,
                     "SELECT   symbol,  price,  quote_utc,  retrieved_utc FROM market_price_cache "
                     "WHERE quote_currency = :quote_currency AND source = :source ORDER BY symbol");
    prices.Bind(":quote_currency", currency).Bind(":source", CacheSource);
    while (prices.Next()) {
        const QString symbol = prices.Text("symbol").toUpper();
        const double price = prices.Double("price");
        const TDateTime quoteUtc = StoredUtc(prices.Text("quote_utc"));
        const TDateTime retrievedUtc = StoredUtc(prices.Text("retrieved_utc"));
        // For example, with the clock at noon UTC on one day, a row quoted or fetched up to noon
        // of the next day is still accepted.
        if (quoteUtc > latestUtc || retrievedUtc > latestUtc)
            continue;
        if (symbol == QLatin1String("XAU")) {
            ASnapshot.HasGoldPrice = true;
            ASnapshot.GoldPrice = price;
            // A row without a quote time still counts as a price; its quote time simply stays at
            // the fresh snapshot's default.
            if (quoteUtc > 0)
                ASnapshot.GoldQuoteUTC = quoteUtc;
        } else if (symbol == QLatin1String("XAG")) {
            ASnapshot.HasSilverPrice = true;
            ASnapshot.SilverPrice = price;
            if (quoteUtc > 0)
                ASnapshot.SilverQuoteUTC = quoteUtc;
        }
        // Every accepted row moves RetrievedUTC forward, even one whose symbol is neither XAU nor
        // XAG.
        ASnapshot.RetrievedUTC = std::max(ASnapshot.RetrievedUTC, retrievedUtc);
    }

    // The rate is not filtered by quote currency. rate_date and retrieved_utc are compared as text
    // against limits formatted the same way, and the newest rate date that is not past the limit
    // wins.
    TVTRQuery rate(
        connection,
        "SELECT   rate_date,  rate,  retrieved_utc FROM exchange_rates WHERE "
        "from_currency = 'USD' AND to_currency = 'CAD' AND source = :source AND rate_date "
        "<= :latest_rate_date AND retrieved_utc <= :latest_utc ORDER BY rate_date DESC "
        "LIMIT 1");
    rate.Bind(":source", CacheSource)
        .Bind(":latest_rate_date", FormatIsoDate(latestUtc))
        .Bind(":latest_utc", FormatIsoUtc(latestUtc));
    if (rate.Next()) {
        ASnapshot.HasUSDCADRate = true;
        ASnapshot.USDCADRate = rate.Double("rate");
        TDateTime rateDate = 0;
        // An unparsable rate date keeps the rate but leaves USDCADRateDate at its default.
        if (TryParseIsoDate(rate.Text("rate_date").trimmed(), rateDate))
            ASnapshot.USDCADRateDate = rateDate;
        ASnapshot.RetrievedUTC
            = std::max(ASnapshot.RetrievedUTC, StoredUtc(rate.Text("retrieved_utc")));
    }
    return ASnapshot.HasAnyData();
}

} // namespace vtr
