/*
 * Exercises the database's market cache. SaveMarketSnapshot writes a snapshot's gold and silver
 * prices into market_price_cache and its USD/CAD rate into exchange_rates, and
 * TryLoadMarketSnapshot rebuilds a snapshot for one quote currency. Each test starts from a
 * freshly initialized database whose clock is fixed, writes snapshots, then checks both the raw
 * rows (read back as pipe-joined text) and what the loader returns. Together the tests pin down
 * which parts get written, how later writes replace earlier ones per key, how future-dated rows
 * are skipped, how the fetch time is chosen and that a failing save rolls back both tables.
 */
#include "storage/database.h"

#include "core/errors.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Parses an ISO UTC timestamp for test data; a parse failure is recorded against the running test
// with the offending text rather than aborting it.
TDateTime Utc(const char *AIso)
{
    TDateTime value = 0;
    EXPECT_TRUE(TryParseIsoUtc(QString::fromLatin1(AIso), value)) << AIso;
    return value;
}

// Every part is present and distinct, and the quote times carry milliseconds so a loss of
// sub-second precision in storage would show; WarningMessage is set only so RoundTrip can prove it
// is not persisted.
TVTRMarketSnapshot FullSnapshot()
{
    TVTRMarketSnapshot snapshot;
    snapshot.QuoteCurrency = QStringLiteral("CAD");
    snapshot.HasGoldPrice = true;
    snapshot.GoldPrice = 4512.34;
    snapshot.GoldQuoteUTC = Utc("2026-07-17T14:02:00.000Z");
    snapshot.HasSilverPrice = true;
    snapshot.SilverPrice = 51.275;
    snapshot.SilverQuoteUTC = Utc("2026-07-17T14:01:30.500Z");
    snapshot.HasUSDCADRate = true;
    snapshot.USDCADRate = 1.3725;
    snapshot.USDCADRateDate = Utc("2026-07-17T13:55:00.000Z");
    snapshot.RetrievedUTC = Utc("2026-07-17T14:03:22.045Z");
    snapshot.WarningMessage = QStringLiteral("not stored");
    return snapshot;
}

class MarketCacheTest : public test::AppDataTest
{
protected:
    // Initialize runs before every test, so each test begins with the tables it creates and an
    // empty cache, which EmptyCache relies on.
    void SetUp() override { FDatabase.Initialize(); }

    // Every cached row of a table as text, in key order, NULL shown as "NULL".
    QStringList Rows(const char *ASql) const
    {
        TVTRQuery query(FDatabase.Connection(), ASql);
        QStringList rows;
        // The column count is taken once from the prepared statement, so every row yields the same
        // number of fields.
        const int columns = query.Statement().getColumnCount();
        while (query.Next()) {
            QStringList fields;
            for (int i = 0; i < columns; ++i) {
                const SQLite::Column column = query.Statement().getColumn(i);
                // The NULL marker tells an absent value (the change columns, a zero quote time)
                // apart from empty text.
                fields << (column.isNull() ? QStringLiteral("NULL")
                                           : QString::fromUtf8(column.getText()));
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    QStringList PriceRows() const
    {
        return Rows(
            "SELECT symbol, quote_currency, source, price, change_amount, change_percent, "
            "quote_utc, retrieved_utc FROM market_price_cache ORDER BY symbol, quote_currency");
    }

    QStringList RateRows() const
    {
        return Rows("SELECT rate_date, from_currency, to_currency, rate, source, retrieved_utc, "
                    "is_manual FROM exchange_rates ORDER BY rate_date");
    }

    // The hit or miss result is checked against AExpectHit, so most callers just write
    // Load(currency) and still fail if nothing came back.
    TVTRMarketSnapshot Load(const QString &ACurrency, bool AExpectHit = true) const
    {
        TVTRMarketSnapshot snapshot;
        EXPECT_EQ(FDatabase.TryLoadMarketSnapshot(ACurrency, snapshot), AExpectHit);
        return snapshot;
    }

    // The loader's cut-off for future-dated rows is measured from this fixed time, so
    // RowsDatedInTheFutureArePassedOver depends on it.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(10, 3, 22))};
    // Declared after FClock because members are built in declaration order and the database takes
    // the clock when it is constructed.
    TVTRDatabase FDatabase {FClock};
};

// One save gives one row per metal keyed by symbol and currency, with both change columns NULL,
// and one rate row keyed by the rate's calendar date with is_manual 0; sorting by symbol puts XAG
// before XAU.
TEST_F(MarketCacheTest, StoresPricesAndRateRows)
{
    FDatabase.SaveMarketSnapshot(FullSnapshot());
    EXPECT_EQ(PriceRows(),
              QStringList({
                  "XAG|CAD|VANTRELL_API|51.275|NULL|NULL|2026-07-17T14:01:30.500Z|2026-07-17T14:03:"
                  "22.045Z",
                  "XAU|CAD|VANTRELL_API|4512.34|NULL|NULL|2026-07-17T14:02:00.000Z|2026-07-17T14:"
                  "03:22.045Z",
              }));
    EXPECT_EQ(RateRows(),
              QStringList({"2026-07-17|USD|CAD|1.3725|VANTRELL_API|2026-07-17T14:03:22.045Z|0"}));
}

// Parts whose flag is false write no row, and a zero quote time is stored as NULL.
TEST_F(MarketCacheTest, OnlyThePartsPresentAreWritten)
{
    TVTRMarketSnapshot snapshot = FullSnapshot();
    snapshot.HasSilverPrice = false;
    snapshot.HasUSDCADRate = false;
    snapshot.GoldQuoteUTC = 0;
    FDatabase.SaveMarketSnapshot(snapshot);
    EXPECT_EQ(
        PriceRows(),
        QStringList({"XAU|CAD|VANTRELL_API|4512.34|NULL|NULL|NULL|2026-07-17T14:03:22.045Z"}));
    EXPECT_TRUE(RateRows().isEmpty());

    // A gold quote without its own time comes back as a usable price without a time.
    const TVTRMarketSnapshot loaded = Load(QStringLiteral("CAD"));
    EXPECT_TRUE(loaded.HasGoldPrice);
    EXPECT_DOUBLE_EQ(loaded.GoldPrice, 4512.34);
    EXPECT_EQ(loaded.GoldQuoteUTC, 0.0);
    EXPECT_FALSE(loaded.HasSilverPrice);
    EXPECT_FALSE(loaded.HasUSDCADRate);

    // With HasGoldPrice false the changed price never reaches the table, so the earlier gold row
    // and its 4512.34 survive.
    snapshot.HasGoldPrice = false;
    snapshot.GoldPrice = 9999;
    FDatabase.SaveMarketSnapshot(snapshot);
    EXPECT_EQ(PriceRows().size(), 1);
    EXPECT_TRUE(PriceRows().first().contains(QStringLiteral("|4512.34|")));
}

TEST_F(MarketCacheTest, RoundTrip)
{
    const TVTRMarketSnapshot saved = FullSnapshot();
    FDatabase.SaveMarketSnapshot(saved);
    const TVTRMarketSnapshot loaded = Load(QStringLiteral("CAD"));
    EXPECT_EQ(loaded.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_TRUE(loaded.HasGoldPrice);
    EXPECT_DOUBLE_EQ(loaded.GoldPrice, saved.GoldPrice);
    EXPECT_EQ(FormatIsoUtc(loaded.GoldQuoteUTC), FormatIsoUtc(saved.GoldQuoteUTC));
    EXPECT_TRUE(loaded.HasSilverPrice);
    EXPECT_DOUBLE_EQ(loaded.SilverPrice, saved.SilverPrice);
    EXPECT_EQ(FormatIsoUtc(loaded.SilverQuoteUTC), FormatIsoUtc(saved.SilverQuoteUTC));
    EXPECT_TRUE(loaded.HasUSDCADRate);
    EXPECT_DOUBLE_EQ(loaded.USDCADRate, saved.USDCADRate);
    // The rate is kept per calendar date.
    EXPECT_EQ(FormatIsoUtc(loaded.USDCADRateDate), QStringLiteral("2026-07-17T00:00:00.000Z"));
    EXPECT_EQ(FormatIsoUtc(loaded.RetrievedUTC), FormatIsoUtc(saved.RetrievedUTC));
    // WarningMessage is not stored, so it loads back empty.
    EXPECT_EQ(loaded.WarningMessage, QString());
}

// Saving the same symbol and currency again replaces the row instead of adding one, so CAD keeps
// two rows; prices come back as SQLite real text, which is why 4520 reads "4520.0".
TEST_F(MarketCacheTest, LatestPricesWinPerMetalAndCurrency)
{
    TVTRMarketSnapshot snapshot = FullSnapshot();
    FDatabase.SaveMarketSnapshot(snapshot);
    snapshot.GoldPrice = 4520;
    snapshot.SilverPrice = 51.5;
    snapshot.RetrievedUTC = Utc("2026-07-17T14:08:22.000Z");
    FDatabase.SaveMarketSnapshot(snapshot);
    // Written in lower case, stored as the code.
    TVTRMarketSnapshot usd = FullSnapshot();
    // The lower-case currency is normalized on save, so the third save adds a single XAU row under
    // USD (silver is off).
    usd.QuoteCurrency = QStringLiteral("usd");
    usd.GoldPrice = 3290.1;
    usd.HasSilverPrice = false;
    FDatabase.SaveMarketSnapshot(usd);

    const QStringList prices = PriceRows();
    ASSERT_EQ(prices.size(), 3);
    EXPECT_TRUE(prices.at(0).startsWith(QStringLiteral("XAG|CAD|VANTRELL_API|51.5|")))
        << prices.at(0).toStdString();
    EXPECT_TRUE(prices.at(1).startsWith(QStringLiteral("XAU|CAD|VANTRELL_API|4520.0|")))
        << prices.at(1).toStdString();
    EXPECT_TRUE(prices.at(2).startsWith(QStringLiteral("XAU|USD|VANTRELL_API|3290.1|")))
        << prices.at(2).toStdString();

    // Each metal and currency pair loads its latest stored price.
    EXPECT_DOUBLE_EQ(Load(QStringLiteral("CAD")).GoldPrice, 4520);
    const TVTRMarketSnapshot loadedUsd = Load(QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(loadedUsd.GoldPrice, 3290.1);
    EXPECT_FALSE(loadedUsd.HasSilverPrice);
}

TEST_F(MarketCacheTest, RatesAccumulatePerDateAndTheNewestDateWins)
{
    TVTRMarketSnapshot snapshot = FullSnapshot();
    snapshot.HasGoldPrice = false;
    snapshot.HasSilverPrice = false;
    // The later date is saved first: the newest by date wins, not the last written.
    snapshot.USDCADRateDate = Utc("2026-07-17T13:55:00Z");
    snapshot.USDCADRate = 1.3725;
    FDatabase.SaveMarketSnapshot(snapshot);
    snapshot.USDCADRateDate = Utc("2026-07-16T21:00:00Z");
    // This rate's date is earlier than the first one although it is saved later, and its fetch
    // time differs so the test can tell which row was used.
    snapshot.USDCADRate = 1.3611;
    snapshot.RetrievedUTC = Utc("2026-07-17T15:00:00Z");
    FDatabase.SaveMarketSnapshot(snapshot);
    // The same date again replaces its rate.
    snapshot.USDCADRate = 1.3650;
    FDatabase.SaveMarketSnapshot(snapshot);

    // The repeated date kept only its last rate, 1.3650, which SQLite prints as "1.365".
    EXPECT_EQ(RateRows(),
              QStringList({
                  "2026-07-16|USD|CAD|1.365|VANTRELL_API|2026-07-17T15:00:00.000Z|0",
                  "2026-07-17|USD|CAD|1.3725|VANTRELL_API|2026-07-17T14:03:22.045Z|0",
              }));
    // The rate is loaded for USD although every save was for CAD: rate rows are not kept per quote
    // currency.
    const TVTRMarketSnapshot loaded = Load(QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(loaded.USDCADRate, 1.3725);
    EXPECT_EQ(FormatIsoDate(loaded.USDCADRateDate), QStringLiteral("2026-07-17"));
    // Only the rows used count for the fetch time: the newest rate was fetched earlier.
    EXPECT_EQ(FormatIsoUtc(loaded.RetrievedUTC), QStringLiteral("2026-07-17T14:03:22.045Z"));
}

TEST_F(MarketCacheTest, RowsDatedInTheFutureArePassedOver)
{
    // What a broken answer once left in the cache: a rate and a gold price dated far ahead.
    TVTRMarketSnapshot poisoned = FullSnapshot();
    poisoned.HasSilverPrice = false;
    poisoned.GoldPrice = 1;
    poisoned.USDCADRate = 1.37;
    poisoned.GoldQuoteUTC = Utc("9999-12-31T23:59:59Z");
    poisoned.USDCADRateDate = Utc("9999-12-31T23:59:59Z");
    poisoned.RetrievedUTC = Utc("9999-12-31T23:59:59Z");
    FDatabase.SaveMarketSnapshot(poisoned);
    // The clock reads 17 July: a rate dated the 18th is within a day, one of the 19th not.
    TVTRMarketSnapshot rate = FullSnapshot();
    rate.HasGoldPrice = false;
    rate.HasSilverPrice = false;
    rate.USDCADRate = 1.3699;
    rate.USDCADRateDate = Utc("2026-07-19T01:00:00Z");
    // Saved before the day-ahead rate so that a loader picking the last row written would choose
    // wrongly.
    FDatabase.SaveMarketSnapshot(rate);
    rate.USDCADRate = 1.37131;
    rate.USDCADRateDate = Utc("2026-07-18T01:00:00Z");
    FDatabase.SaveMarketSnapshot(rate);
    // A normal snapshot for CAD replaces the poisoned gold row because the price key is symbol and
    // currency; the far-future rate row stays in the table but is skipped.
    FDatabase.SaveMarketSnapshot(FullSnapshot());

    const TVTRMarketSnapshot loaded = Load(QStringLiteral("CAD"));
    // The day-ahead rate beats both the rate dated two days ahead and the earlier-dated one from
    // FullSnapshot.
    EXPECT_DOUBLE_EQ(loaded.USDCADRate, 1.37131);
    EXPECT_EQ(FormatIsoDate(loaded.USDCADRateDate), QStringLiteral("2026-07-18"));
    // The genuine gold row replaced the poisoned one; a poisoned row on its own is ignored.
    EXPECT_DOUBLE_EQ(loaded.GoldPrice, 4512.34);
    EXPECT_EQ(FormatIsoUtc(loaded.RetrievedUTC), QStringLiteral("2026-07-17T14:03:22.045Z"));
    // Saved under USD with no genuine USD gold row, the poisoned price is the only candidate and
    // is skipped, so the load reports no gold while still returning the shared rate and that
    // rate's fetch time.
    poisoned.QuoteCurrency = QStringLiteral("USD");
    FDatabase.SaveMarketSnapshot(poisoned);
    const TVTRMarketSnapshot usd = Load(QStringLiteral("USD"));
    EXPECT_FALSE(usd.HasGoldPrice);
    EXPECT_DOUBLE_EQ(usd.USDCADRate, 1.37131);
    EXPECT_EQ(FormatIsoUtc(usd.RetrievedUTC), QStringLiteral("2026-07-17T14:03:22.045Z"));
}

TEST_F(MarketCacheTest, FetchTimeIsTheLatestAmongTheRowsUsed)
{
    TVTRMarketSnapshot snapshot = FullSnapshot();
    snapshot.HasUSDCADRate = false;
    // First save writes gold and silver at the base fetch time; the second rewrites only silver at
    // a later fetch time, so the loaded fetch time is the larger of the two rows, the silver one.
    FDatabase.SaveMarketSnapshot(snapshot);
    snapshot.HasGoldPrice = false;
    snapshot.RetrievedUTC = Utc("2026-07-17T16:00:00Z");
    FDatabase.SaveMarketSnapshot(snapshot);
    EXPECT_EQ(FormatIsoUtc(Load(QStringLiteral("CAD")).RetrievedUTC),
              QStringLiteral("2026-07-17T16:00:00.000Z"));

    snapshot.HasSilverPrice = false;
    snapshot.HasUSDCADRate = true;
    snapshot.RetrievedUTC = Utc("2026-07-17T17:30:00Z");
    // Adding a rate with a still later fetch time moves the loaded fetch time to the rate's, as
    // the maximum over gold, silver and rate rows.
    FDatabase.SaveMarketSnapshot(snapshot);
    EXPECT_EQ(FormatIsoUtc(Load(QStringLiteral("CAD")).RetrievedUTC),
              QStringLiteral("2026-07-17T17:30:00.000Z"));
}

// A rate alone is enough for a hit: USD has no prices, yet Load expects TryLoadMarketSnapshot to
// return true.
TEST_F(MarketCacheTest, RateComesBackForEitherCurrency)
{
    FDatabase.SaveMarketSnapshot(FullSnapshot());
    const TVTRMarketSnapshot usd = Load(QStringLiteral("USD"));
    EXPECT_EQ(usd.QuoteCurrency, QStringLiteral("USD"));
    EXPECT_FALSE(usd.HasGoldPrice);
    EXPECT_FALSE(usd.HasSilverPrice);
    EXPECT_TRUE(usd.HasUSDCADRate);
    EXPECT_DOUBLE_EQ(usd.USDCADRate, 1.3725);
}

TEST_F(MarketCacheTest, EmptyCache)
{
    TVTRMarketSnapshot snapshot = FullSnapshot();
    // A miss returns false and resets every field of the passed-in snapshot, keeping only the
    // requested currency.
    EXPECT_FALSE(FDatabase.TryLoadMarketSnapshot(QStringLiteral("CAD"), snapshot));
    EXPECT_EQ(snapshot.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_FALSE(snapshot.HasGoldPrice || snapshot.HasSilverPrice || snapshot.HasUSDCADRate);
    EXPECT_EQ(snapshot.GoldPrice, 0.0);
    EXPECT_EQ(snapshot.SilverQuoteUTC, 0.0);
    EXPECT_EQ(snapshot.USDCADRate, 0.0);
    EXPECT_EQ(snapshot.RetrievedUTC, 0.0);
    EXPECT_EQ(snapshot.WarningMessage, QString());

    // A default snapshot and one with every flag cleared both save without error and write
    // nothing.
    FDatabase.SaveMarketSnapshot(TVTRMarketSnapshot());
    TVTRMarketSnapshot noData = FullSnapshot();
    noData.HasGoldPrice = noData.HasSilverPrice = noData.HasUSDCADRate = false;
    FDatabase.SaveMarketSnapshot(noData);
    EXPECT_TRUE(PriceRows().isEmpty());
    EXPECT_TRUE(RateRows().isEmpty());
}

TEST_F(MarketCacheTest, CurrencyIsTrimmedAndUpperCasedOrRefused)
{
    FDatabase.SaveMarketSnapshot(FullSnapshot());
    for (const QString &currency :
         {QStringLiteral(" cad "), QStringLiteral("Cad"), QStringLiteral("\tusd ")}) {
        SCOPED_TRACE(currency.toStdString());
        // Leading and trailing blanks are trimmed and the code upper-cased before lookup, so " cad
        // " and "Cad" both load as CAD.
        EXPECT_EQ(Load(currency).QuoteCurrency, currency.trimmed().toUpper());
    }
    // EUR, an empty string and "CA D" (whose inner blank is not trimmed) are all refused with the
    // same message.
    for (const QString &currency : {QStringLiteral("EUR"), QString(), QStringLiteral("CA D")}) {
        SCOPED_TRACE(currency.toStdString());
        TVTRMarketSnapshot snapshot = FullSnapshot();
        try {
            FDatabase.TryLoadMarketSnapshot(currency, snapshot);
            ADD_FAILURE() << "no error";
        } catch (const EVTRError &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Market quote currency must be CAD or USD."));
        }
        // The snapshot is reset before the currency is checked, so even a refused call leaves no
        // stale gold flag.
        EXPECT_FALSE(snapshot.HasGoldPrice) << "reset before the check";
    }
}

TEST_F(MarketCacheTest, FailedSaveLeavesBothTablesAsTheyWere)
{
    FDatabase.SaveMarketSnapshot(FullSnapshot());
    const QStringList prices = PriceRows();
    const QStringList rates = RateRows();

    // The prices are written first; the rate then breaks a rule of the table.
    TVTRMarketSnapshot broken = FullSnapshot();
    broken.GoldPrice = 4600;
    broken.SilverPrice = 52;
    broken.USDCADRateDate = Utc("2026-07-18T10:00:00Z");
    broken.USDCADRate = -1;
    // The rate -1 is refused by a table rule after both prices were already written, yet neither
    // table changes, so the whole save is one transaction.
    EXPECT_THROW(FDatabase.SaveMarketSnapshot(broken), EVTRDatabaseError);
    EXPECT_EQ(PriceRows(), prices);
    EXPECT_EQ(RateRows(), rates);

    // Gold is written, then silver breaks a rule.
    broken = FullSnapshot();
    broken.GoldPrice = 4600;
    broken.SilverPrice = 0;
    // A silver price of 0 is likewise refused after gold was written, and the gold write is undone
    // with it.
    EXPECT_THROW(FDatabase.SaveMarketSnapshot(broken), EVTRDatabaseError);
    EXPECT_EQ(PriceRows(), prices);
    EXPECT_EQ(RateRows(), rates);

    // A currency the table refuses.
    broken = FullSnapshot();
    broken.QuoteCurrency = QStringLiteral("EUR");
    EXPECT_THROW(FDatabase.SaveMarketSnapshot(broken), EVTRDatabaseError);
    EXPECT_EQ(PriceRows(), prices);

    // The connection is still usable afterwards.
    TVTRMarketSnapshot next = FullSnapshot();
    next.GoldPrice = 4700;
    // A later save succeeds, so each failed save ended its transaction instead of leaving it open.
    FDatabase.SaveMarketSnapshot(next);
    EXPECT_DOUBLE_EQ(Load(QStringLiteral("CAD")).GoldPrice, 4700);
}

} // namespace
} // namespace vtr
