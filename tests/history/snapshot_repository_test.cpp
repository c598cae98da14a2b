/*
 * Checks the snapshot repository end to end against the SQLite database the HistoryTest fixture
 * provides. Each test builds a valid snapshot with Snapshot(), changes a few fields, and stores it
 * through FSnapshots with SaveSnapshot or SaveSnapshots. It then checks the portfolio_snapshots
 * table directly through Connection(), Single and Exec, or reads it back with LoadSnapshots,
 * StoredSnapshotDates and SnapshotExists. Rows belong to the portfolio named by the
 * active_portfolio_id setting, so several tests change that setting or add rows for portfolio 7.
 * Cases that share a test clear the table or restart ids first, so stored rows and ids stay
 * comparable from case to case.
 */
#include "history_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;

// A valid server snapshot of Friday 3 May 2024 in CAD.
TVTRPortfolioSnapshot Snapshot(TDateTime AFriday = Day(2024, 5, 3))
{
    // Every derived figure agrees with the holdings and prices: gold 2.5 × 3200.5 = 8001.25,
    // silver 100 × 37.25 = 3725, and total 8001.25 + 3725 − 12.5 cash = 11713.75.
    TVTRPortfolioSnapshot s;
    s.SnapshotDate = AFriday;
    s.BaseCurrency = QStringLiteral("CAD");
    s.PriceSource = QStringLiteral("SERVER");
    s.GoldSpotPrice = 3200.5;
    s.SilverSpotPrice = 37.25;
    s.UsdCadRate = 1.3675;
    s.GoldSourceDate = AFriday;
    // The silver date is one day earlier so the three source dates can be told apart in stored
    // rows; for the default Friday it reads back as 2024-05-02.
    s.SilverSourceDate = AFriday - 1;
    s.FxSourceDate = AFriday;
    // The time of day is a fraction of a day: 21·3600 + 4·60 + 5.123 = 75845.123 seconds, or
    // 75845.123 / 86400. It is stored as 2025-01-17T21:04:05.123Z, millisecond included.
    s.MarketFetchedUTC = Day(2025, 1, 17) + (21 * 3600 + 4 * 60 + 5.123) / 86400.0;
    s.MarketCacheHit = true;
    s.GoldFineOunces = 2.5;
    s.SilverFineOunces = 100;
    s.GoldCostBase = 7000;
    s.SilverCostBase = 3500;
    // A small overdraft checks that a negative cash balance passes validation and survives the
    // round trip.
    s.CashBalance = -12.5;
    s.RealizedGain = 250.75;
    s.GoldMarketValue = 8001.25;
    s.SilverMarketValue = 3725;
    s.TotalMarketValue = 11713.75;
    // Gains are market value minus cost base: 8001.25 − 7000 = 1001.25 and 3725 − 3500 = 225.
    s.GoldUnrealizedGain = 1001.25;
    s.SilverUnrealizedGain = 225;
    // The shares of the 11713.75 total, rounded, are 68.3 + 31.8 − 0.1 = 100; cash is negative
    // because the balance is.
    s.GoldAllocationPercent = 68.3;
    s.SilverAllocationPercent = 31.8;
    s.CashAllocationPercent = -0.1;
    return s;
}

class SnapshotRepositoryTest : public test::HistoryTest
{
protected:
    // Single returns the value as text, so the count is parsed back to an int.
    int RowCount() { return std::stoi(Single("SELECT COUNT(*) FROM portfolio_snapshots")); }

    // Defaults to CAD and 52 rows, and the list starts empty each time.
    QList<TVTRPortfolioSnapshot> Load(const char *ACurrency = "CAD", int AMaximum = 52)
    {
        QList<TVTRPortfolioSnapshot> items;
        FSnapshots->LoadSnapshots(&items, QString::fromLatin1(ACurrency), AMaximum);
        return items;
    }

    // Stored by hand, as an earlier version of the program left them.
    void Insert(const char *ADate, const char *ASource, const char *ACurrency = "CAD")
    {
        // In the VALUES list ?3 comes before ?2, so the bind numbers, not the argument order,
        // decide which column gets the currency and which the source. The silver source date is
        // computed by SQLite as the day before, and every column not named keeps its table
        // default.
        SQLite::Statement insert(
            Connection(),
            "INSERT INTO portfolio_snapshots (portfolio_id, snapshot_date, base_currency, "
            "price_source, gold_spot_price, silver_spot_price, usd_cad_rate, gold_source_date, "
            "silver_source_date, fx_source_date) VALUES (1, ?1, ?3, ?2, 3000, 40, 1.35, ?1, "
            "date(?1, '-1 day'), ?1)");
        insert.bind(1, ADate);
        insert.bind(2, ASource);
        insert.bind(3, ACurrency);
        insert.exec();
    }

    // Every stored column of every row but the two time stamps the engine writes, with the
    // type of each value, so two ways of storing the same snapshots compare equal only when
    // they stored the same values.
    std::vector<std::string> FullRows(bool AWithTimes = false)
    {
        std::vector<std::string> rows;
        SQLite::Statement query(Connection(), "SELECT * FROM portfolio_snapshots ORDER BY id");
        while (query.executeStep()) {
            std::string row;
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                const std::string name = column.getName();
                // The two time stamps hold the moment of writing, so two otherwise identical runs
                // would differ in them.
                if (!AWithTimes && (name == "created_utc" || name == "updated_utc"))
                    continue;
                // The SQLite type code sits beside the text, so a value stored as integer 3000 and
                // one stored as real 3000.0 do not compare equal.
                row += name + '=' + std::to_string(column.getType()) + ':' + column.getString()
                    + ' ';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Forgets the ids handed out so far, so the next row gets the id the first one got.
    void RestartIds()
    {
        // AUTOINCREMENT keeps its highest id in sqlite_sequence. Only deleting that entry as well
        // lets ids start over; without it, two runs give different ids, and the id column is part
        // of FullRows.
        Exec("DELETE FROM portfolio_snapshots;"
             "DELETE FROM sqlite_sequence WHERE name = 'portfolio_snapshots'");
    }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        // The currency is left out of this string, so the same date in two currencies with the
        // same source and dates appears as two equal entries.
        SQLite::Statement query(Connection(),
                                "SELECT snapshot_date || ' ' || price_source || ' ' || "
                                "gold_source_date || ' ' || silver_source_date || ' ' || "
                                "fx_source_date FROM portfolio_snapshots ORDER BY snapshot_date, "
                                "price_source");
        while (query.executeStep())
            rows.push_back(query.getColumn(0).getString());
        return rows;
    }
};

TEST_F(SnapshotRepositoryTest, ValidationStopsAtTheFirstBrokenRuleAndWritesNothing)
{
    // Row k breaks rule k and every later rule at once, so only the order of the checks
    // decides which message comes out.
    const std::vector<std::pair<const char *, std::function<void(TVTRPortfolioSnapshot &)>>> rules
        = {
            {"A weekly close date is required.", [](auto &s) { s.SnapshotDate = 0; }},
            {"Snapshot currency must be CAD or USD.",
             [](auto &s) { s.BaseCurrency = QStringLiteral(" cad"); }},
            {"Snapshot price source must be server or manual.",
             [](auto &s) { s.PriceSource = QStringLiteral("BROKER"); }},
            {"A gold weekly-close price is required.", [](auto &s) { s.GoldSpotPrice = 0; }},
            {"A silver weekly-close price is required.", [](auto &s) { s.SilverSpotPrice = -1; }},
            {"A USD/CAD rate is required for a portfolio snapshot.",
             [](auto &s) { s.UsdCadRate = 0; }},
            {"Server weekly-close source dates are required.", [](auto &s) { s.FxSourceDate = 0; }},
            {"Gold fine ounces cannot be negative.", [](auto &s) { s.GoldFineOunces = -0.1; }},
            {"Silver fine ounces cannot be negative.", [](auto &s) { s.SilverFineOunces = -1; }},
        };
    for (std::size_t k = 0; k < rules.size(); ++k) {
        SCOPED_TRACE(rules[k].first);
        TVTRPortfolioSnapshot snapshot = Snapshot();
        // With every later rule also broken, a check that ran too early would report a later
        // message instead of rule k's.
        for (std::size_t later = k; later < rules.size(); ++later)
            rules[later].second(snapshot);
        EXPECT_EQ(ErrorOf([&] { FSnapshots->SaveSnapshot(snapshot); }),
                  QString::fromLatin1(rules[k].first));
    }
    // No failed save may leave a row behind.
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(SnapshotRepositoryTest, AcceptedSnapshotsAreStoredWithNormalisedCodes)
{
    // Each case gives the change made to the default snapshot and the columns expected after
    // saving it.
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRPortfolioSnapshot &)> Change;
        const char *Stored;
    };
    const TCase cases[] = {
        {"lower-case codes",
         [](auto &s) {
             s.BaseCurrency = QStringLiteral("cad");
             s.PriceSource = QStringLiteral("server");
         },
         "2024-05-03 CAD SERVER 2024-05-03 2024-05-02 2024-05-03"},
        {"manual without source dates",
         [](auto &s) {
             s.PriceSource = QStringLiteral("manual");
             // A manual price needs no source dates, so zero dates are accepted and stored as
             // 1899-12-30.
             s.GoldSourceDate = 0;
             s.SilverSourceDate = 0;
             s.FxSourceDate = 0;
         },
         "2024-05-03 CAD MANUAL 1899-12-30 1899-12-30 1899-12-30"},
        {"no metal, negative cash and gains",
         [](auto &s) {
             s.GoldFineOunces = 0;
             s.SilverFineOunces = 0;
             s.CashBalance = -500;
             s.RealizedGain = -20;
             // A negative cost base is accepted; among these fields only fine ounces are checked
             // for sign.
             s.GoldCostBase = -1;
         },
         "2024-05-03 CAD SERVER 2024-05-03 2024-05-02 2024-05-03"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptying the table keeps Single reading the one row this case stored.
        Exec("DELETE FROM portfolio_snapshots");
        TVTRPortfolioSnapshot snapshot = Snapshot();
        c.Change(snapshot);
        FSnapshots->SaveSnapshot(snapshot);
        EXPECT_EQ(Single("SELECT snapshot_date || ' ' || base_currency || ' ' || price_source || "
                         "' ' || gold_source_date || ' ' || silver_source_date || ' ' || "
                         "fx_source_date FROM portfolio_snapshots"),
                  c.Stored);
    }
}

TEST_F(SnapshotRepositoryTest, StoredFormsReadBackAsTheSameSnapshot)
{
    const TVTRPortfolioSnapshot saved = Snapshot();
    FSnapshots->SaveSnapshot(saved);
    // The fetch time is stored as ISO text ending in Z, the cache flag as integer 1, and ounces as
    // real.
    EXPECT_EQ(Single("SELECT market_fetched_utc || ' ' || market_cache_hit || ' ' || "
                     "typeof(gold_fine_ounces) FROM portfolio_snapshots"),
              "2025-01-17T21:04:05.123Z 1 real");

    const QList<TVTRPortfolioSnapshot> items = Load();
    ASSERT_EQ(items.size(), 1);
    const TVTRPortfolioSnapshot &read = items.first();
    // The id comes from the engine on insert, so only being positive is checked.
    EXPECT_GT(read.ID, 0);
    EXPECT_EQ(read.SnapshotDate, saved.SnapshotDate);
    EXPECT_EQ(read.BaseCurrency, QStringLiteral("CAD"));
    EXPECT_EQ(read.PriceSource, QStringLiteral("SERVER"));
    EXPECT_EQ(read.GoldSpotPrice, saved.GoldSpotPrice);
    EXPECT_EQ(read.SilverSpotPrice, saved.SilverSpotPrice);
    EXPECT_EQ(read.UsdCadRate, saved.UsdCadRate);
    EXPECT_EQ(read.GoldSourceDate, saved.GoldSourceDate);
    EXPECT_EQ(read.SilverSourceDate, saved.SilverSourceDate);
    EXPECT_EQ(read.FxSourceDate, saved.FxSourceDate);
    // Comparing the formatted text checks that the milliseconds survive the round trip.
    EXPECT_EQ(FormatIsoUtc(read.MarketFetchedUTC), QStringLiteral("2025-01-17T21:04:05.123Z"));
    EXPECT_TRUE(read.MarketCacheHit);
    EXPECT_EQ(read.GoldFineOunces, saved.GoldFineOunces);
    EXPECT_EQ(read.SilverFineOunces, saved.SilverFineOunces);
    EXPECT_EQ(read.GoldCostBase, saved.GoldCostBase);
    EXPECT_EQ(read.SilverCostBase, saved.SilverCostBase);
    EXPECT_EQ(read.CashBalance, saved.CashBalance);
    EXPECT_EQ(read.RealizedGain, saved.RealizedGain);
    EXPECT_EQ(read.GoldMarketValue, saved.GoldMarketValue);
    EXPECT_EQ(read.SilverMarketValue, saved.SilverMarketValue);
    EXPECT_EQ(read.TotalMarketValue, saved.TotalMarketValue);
    EXPECT_EQ(read.GoldUnrealizedGain, saved.GoldUnrealizedGain);
    EXPECT_EQ(read.SilverUnrealizedGain, saved.SilverUnrealizedGain);
    EXPECT_EQ(read.GoldAllocationPercent, saved.GoldAllocationPercent);
    EXPECT_EQ(read.SilverAllocationPercent, saved.SilverAllocationPercent);
    EXPECT_EQ(read.CashAllocationPercent, saved.CashAllocationPercent);

    // Unknown fetch time and a rate stored as NULL read back as 0.
    TVTRPortfolioSnapshot unknown = Snapshot(Day(2024, 5, 10));
    // A zero fetch time means unknown and is stored as NULL, as the query below checks.
    unknown.MarketFetchedUTC = 0;
    unknown.MarketCacheHit = false;
    FSnapshots->SaveSnapshot(unknown);
    // A rate of 0 would fail validation, so NULL is written straight into the table after saving.
    Exec("UPDATE portfolio_snapshots SET usd_cad_rate = NULL WHERE snapshot_date = '2024-05-10'");
    EXPECT_EQ(Single("SELECT IFNULL(market_fetched_utc, 'NULL') FROM portfolio_snapshots WHERE "
                     "snapshot_date = '2024-05-10'"),
              "NULL");
    // Load returns oldest first, so the 2024-05-10 row is last.
    const TVTRPortfolioSnapshot second = Load().last();
    EXPECT_EQ(second.MarketFetchedUTC, 0);
    EXPECT_FALSE(second.MarketCacheHit);
    EXPECT_EQ(second.UsdCadRate, 0);
}

TEST_F(SnapshotRepositoryTest, SavingTheSameFridayAgainReplacesTheRowInPlace)
{
    FSnapshots->SaveSnapshot(Snapshot());
    const std::string id = Single("SELECT id FROM portfolio_snapshots");
    // Fixed time stamps make it visible below which stamp the replacing save rewrites.
    Exec("UPDATE portfolio_snapshots SET created_utc = '2024-05-03T21:00:00.000Z', updated_utc = "
         "'2024-05-03T21:00:00.000Z'");

    TVTRPortfolioSnapshot again = Snapshot();
    again.PriceSource = QStringLiteral("MANUAL");
    again.GoldSpotPrice = 3300;
    again.TotalMarketValue = 12000;
    again.MarketFetchedUTC = 0;
    again.MarketCacheHit = false;
    FSnapshots->SaveSnapshot(again);

    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Single("SELECT id FROM portfolio_snapshots"), id);
    // Prices read back in their real form (3300.0), the unknown fetch time as NULL, and the
    // creation stamp unchanged.
    EXPECT_EQ(Single("SELECT price_source || ' ' || gold_spot_price || ' ' || total_market_value "
                     "|| ' ' || IFNULL(market_fetched_utc, 'NULL') || ' ' || market_cache_hit || "
                     "' ' || created_utc FROM portfolio_snapshots"),
              "MANUAL 3300.0 12000.0 NULL 0 2024-05-03T21:00:00.000Z");
    // The update stamp is rewritten in the same ISO millisecond form, 24 characters ending in Z.
    const std::string updated = Single("SELECT updated_utc FROM portfolio_snapshots");
    EXPECT_NE(updated, "2024-05-03T21:00:00.000Z");
    EXPECT_EQ(updated.size(), std::string("2025-01-17T21:04:05.123Z").size());
    EXPECT_EQ(updated.back(), 'Z');

    // Rows are keyed by date and currency together, so the same Friday in USD adds a second row.
    TVTRPortfolioSnapshot inUsd = Snapshot();
    inUsd.BaseCurrency = QStringLiteral("USD");
    FSnapshots->SaveSnapshot(inUsd);
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(SnapshotRepositoryTest, ABatchStoresWhatSavingEachSnapshotInTurnStores)
{
    const auto changed
        = [](TDateTime AFriday, std::function<void(TVTRPortfolioSnapshot &)> AChange) {
              TVTRPortfolioSnapshot s = Snapshot(AFriday);
              AChange(s);
              return s;
          };
    const auto inUsd = [](auto &s) { s.BaseCurrency = QStringLiteral("USD"); };
    // The lower-case source also checks normalisation on replacement; the zero fetch time stores
    // NULL.
    const auto repriced = [](auto &s) {
        s.PriceSource = QStringLiteral("manual");
        s.GoldSpotPrice = 3300;
        s.TotalMarketValue = 12000;
        s.UsdCadRate = 1.4;
        s.MarketFetchedUTC = 0;
        s.MarketCacheHit = false;
    };
    struct TCase
    {
        const char *Name;
        QList<TVTRPortfolioSnapshot> Before;
        QList<TVTRPortfolioSnapshot> Batch;
        // Date, currency, source, gold price, total, fetch time and whether the row is new,
        // the one stored before with its values replaced (creation time kept) or that one
        // untouched, in id order.
        std::vector<std::string> After;
    };
    // Each expected line is compared to the stored row in id order, so the order of the batch
    // decides the order of new rows.
    const TCase cases[] = {
        {"new Fridays in both currencies",
         {},
         {Snapshot(Day(2024, 5, 3)), Snapshot(Day(2024, 5, 10)), changed(Day(2024, 5, 3), inUsd)},
         {"2024-05-03 CAD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z new",
          "2024-05-10 CAD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z new",
          "2024-05-03 USD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z new"}},
        {"a stored Friday is replaced in place, a new one added",
         {Snapshot(Day(2024, 5, 3))},
         {changed(Day(2024, 5, 3), repriced), Snapshot(Day(2024, 5, 10))},
         {"2024-05-03 CAD MANUAL 3300.0 12000.0 NULL replaced",
          "2024-05-10 CAD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z new"}},
        {"the same Friday in the other currency is left alone",
         {changed(Day(2024, 5, 3), inUsd)},
         {changed(Day(2024, 5, 3), repriced)},
         {"2024-05-03 USD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z untouched",
          "2024-05-03 CAD MANUAL 3300.0 12000.0 NULL new"}},
        {"a Friday twice in one batch ends as the later one",
         {},
         {Snapshot(Day(2024, 5, 3)), changed(Day(2024, 5, 3), repriced)},
         {"2024-05-03 CAD MANUAL 3300.0 12000.0 NULL new"}},
        {"codes are stored normalised",
         {},
         {changed(Day(2024, 5, 3),
                  [](auto &s) {
                      s.BaseCurrency = QStringLiteral("usd");
                      s.PriceSource = QStringLiteral("Server");
                  })},
         {"2024-05-03 USD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z new"}},
        {"an empty batch changes nothing",
         {Snapshot(Day(2024, 5, 3))},
         {},
         {"2024-05-03 CAD SERVER 3200.5 11713.75 2025-01-17T21:04:05.123Z untouched"}},
    };
    const char *const before = "2024-05-03T21:00:00.000Z";
    // Stores ACase.Before with fixed time stamps, then its batch through AStore.
    const auto run = [&](const TCase &ACase, const std::function<void()> &AStore) {
        RestartIds();
        for (const TVTRPortfolioSnapshot &s : ACase.Before)
            FSnapshots->SaveSnapshot(s);
        // Rows saved before the batch all get the same fixed stamps, which are compared against
        // `before` to classify rows afterwards.
        Exec("UPDATE portfolio_snapshots SET created_utc = '2024-05-03T21:00:00.000Z', "
             "updated_utc = '2024-05-03T21:00:00.000Z'");
        AStore();
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        run(c, [&] {
            for (const TVTRPortfolioSnapshot &s : c.Batch)
                FSnapshots->SaveSnapshot(s);
        });
        // The one-by-one result is the reference the batch must match exactly, time stamps aside.
        const std::vector<std::string> oneByOne = FullRows();

        run(c, [&] { FSnapshots->SaveSnapshots(c.Batch); });
        EXPECT_EQ(FullRows(), oneByOne);
        std::vector<std::string> after;
        SQLite::Statement query(
            Connection(),
            "SELECT snapshot_date || ' ' || base_currency || ' ' || price_source || ' ' || "
            "gold_spot_price || ' ' || total_market_value || ' ' || IFNULL(market_fetched_utc, "
            "'NULL'), created_utc, updated_utc FROM portfolio_snapshots ORDER BY id");
        // A creation stamp other than the fixed one marks a row the batch inserted. A kept
        // creation stamp with a new update stamp marks one it replaced; both kept means it was not
        // touched.
        while (query.executeStep()) {
            std::string state = " untouched";
            if (query.getColumn(1).getString() != before)
                state = " new";
            else if (query.getColumn(2).getString() != before)
                state = " replaced";
            after.push_back(query.getColumn(0).getString() + state);
        }
        EXPECT_EQ(after, c.After);
    }
}

TEST_F(SnapshotRepositoryTest, ABatchThatFailsPartWayLeavesTheTableAsItWas)
{
    struct TCase
    {
        const char *Name;
        // Makes the third snapshot of the batch fail.
        std::function<void(QList<TVTRPortfolioSnapshot> &)> Break;
        QString Error;
    };
    const TCase cases[] = {
        {"the engine refuses a row",
         [&](auto &) {
             // The trigger aborts only the insert of 2024-05-17, the third snapshot of the batch,
             // after the first two were already written inside the batch.
             Exec("CREATE TRIGGER refuse_one_friday BEFORE INSERT ON portfolio_snapshots WHEN "
                  "NEW.snapshot_date = '2024-05-17' BEGIN SELECT RAISE(ABORT, 'refused by the "
                  "test'); END");
         },
         QStringLiteral("refused by the test")},
        {"a snapshot breaks a rule", [](auto &batch) { batch[2].SilverSpotPrice = 0; },
         QStringLiteral("A silver weekly-close price is required.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        RestartIds();
        // Removes the trigger the previous case left, so the setup saves below succeed.
        Exec("DROP TRIGGER IF EXISTS refuse_one_friday");
        FSnapshots->SaveSnapshot(Snapshot(Day(2024, 4, 26)));
        FSnapshots->SaveSnapshot(Snapshot(Day(2024, 5, 3)));
        // Time stamps are included here, so even a replaced-and-restored row would show up as a
        // difference.
        const std::vector<std::string> stored = FullRows(true);

        TVTRPortfolioSnapshot replacement = Snapshot(Day(2024, 5, 3));
        replacement.GoldSpotPrice = 3300;
        // The first entry replaces the stored 2024-05-03 row and the second is new, so rolling
        // back must undo both an update and an insert.
        QList<TVTRPortfolioSnapshot> batch {replacement, Snapshot(Day(2024, 5, 10)),
                                            Snapshot(Day(2024, 5, 17)), Snapshot(Day(2024, 5, 24))};
        c.Break(batch);
        EXPECT_EQ(ErrorOf([&] { FSnapshots->SaveSnapshots(batch); }), c.Error);
        // Rolling back must restore both the replaced 2024-05-03 row and the absence of
        // 2024-05-10.
        EXPECT_EQ(FullRows(true), stored);

        // No transaction is left open behind the failure: a later save is stored for good.
        Exec("DROP TRIGGER IF EXISTS refuse_one_friday");
        FSnapshots->SaveSnapshots({Snapshot(Day(2024, 5, 31))});
        // sqlite3_get_autocommit returns nonzero only when no transaction is open.
        EXPECT_EQ(sqlite3_get_autocommit(Connection().getHandle()), 1);
        // The two setup rows plus 2024-05-31 make three.
        EXPECT_EQ(RowCount(), 3);
    }
}

TEST_F(SnapshotRepositoryTest, StoredSnapshotDatesAnswerWhatSnapshotExistsAnswers)
{
    const auto save = [&](TDateTime AFriday, const char *ACurrency, const char *ASource) {
        TVTRPortfolioSnapshot s = Snapshot(AFriday);
        s.BaseCurrency = QString::fromLatin1(ACurrency);
        s.PriceSource = QString::fromLatin1(ASource);
        FSnapshots->SaveSnapshot(s);
    };
    save(Day(2024, 4, 26), "CAD", "SERVER");
    save(Day(2024, 5, 3), "CAD", "MANUAL");
    save(Day(2024, 5, 3), "USD", "SERVER");
    save(Day(2024, 5, 10), "USD", "SERVER");
    // Another portfolio's rows are none of the active portfolio's.
    Exec("INSERT INTO portfolios (id, name) VALUES (7, 'Other');"
         "INSERT INTO portfolio_snapshots (portfolio_id, snapshot_date, base_currency, "
         "price_source, gold_spot_price, silver_spot_price, gold_source_date, "
         "silver_source_date, fx_source_date) VALUES (7, '2024-05-17', 'CAD', 'SERVER', 1, 1, "
         "'2024-05-17', '2024-05-17', '2024-05-17')");

    struct TCase
    {
        const char *Name;
        const char *Currency;
        std::vector<QDate> Expected;
    };
    const TCase cases[] = {
        {"CAD", "CAD", {QDate(2024, 4, 26), QDate(2024, 5, 3)}},
        {"USD written loosely", " usd ", {QDate(2024, 5, 3), QDate(2024, 5, 10)}},
        {"a currency with no rows", "EUR", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString currency = QString::fromLatin1(c.Currency);
        const QSet<QDate> stored = FSnapshots->StoredSnapshotDates(currency);
        std::vector<QDate> sorted(stored.begin(), stored.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.Expected);
        // Every day around them, at midnight and at noon, answers the same both ways.
        for (TDateTime day = Day(2024, 4, 19); day <= Day(2024, 5, 24); day += 0.5) {
            SCOPED_TRACE(FormatIsoDate(day).toStdString());
            EXPECT_EQ(stored.contains(DateTimeToDate(day)),
                      FSnapshots->SnapshotExists(day, currency));
        }
    }

    // Switching the active portfolio to 7 must hide every row of portfolio 1 and show only
    // 2024-05-17.
    Exec("UPDATE app_settings SET setting_value = '7' WHERE setting_key = 'active_portfolio_id'");
    EXPECT_EQ(FSnapshots->StoredSnapshotDates(QStringLiteral("CAD")),
              QSet<QDate> {QDate(2024, 5, 17)});
}

TEST_F(SnapshotRepositoryTest, SnapshotExistsLooksAtTheDayAndTheNormalisedCurrency)
{
    FSnapshots->SaveSnapshot(Snapshot());
    // Adding 0.75 puts the time at 18:00; the day alone decides, and " cad " is trimmed and
    // upper-cased.
    EXPECT_TRUE(FSnapshots->SnapshotExists(Day(2024, 5, 3) + 0.75, QStringLiteral(" cad ")));
    EXPECT_FALSE(FSnapshots->SnapshotExists(Day(2024, 5, 3), QStringLiteral("USD")));
    EXPECT_FALSE(FSnapshots->SnapshotExists(Day(2024, 5, 10), QStringLiteral("CAD")));
}

TEST_F(SnapshotRepositoryTest, LoadSnapshotsReturnsTheNewestOldestFirst)
{
    const TDateTime firstFriday = Day(2023, 1, 6);
    // Sixty weekly Fridays, weeks 0 to 59, 2023-01-06 onward.
    for (int week = 0; week < 60; ++week)
        FSnapshots->SaveSnapshot(Snapshot(firstFriday + 7 * week));
    // The USD row at week 70 and portfolio 7's 2030 row are newer than every CAD row, so either
    // would appear if currency or portfolio were not filtered.
    TVTRPortfolioSnapshot inUsd = Snapshot(firstFriday + 7 * 70);
    inUsd.BaseCurrency = QStringLiteral("USD");
    FSnapshots->SaveSnapshot(inUsd);
    Exec("INSERT INTO portfolios (id, name) VALUES (7, 'Other');"
         "INSERT INTO portfolio_snapshots (portfolio_id, snapshot_date, base_currency, "
         "price_source, gold_spot_price, silver_spot_price, gold_source_date, "
         "silver_source_date, fx_source_date) VALUES (7, '2030-01-04', 'CAD', 'SERVER', 1, 1, "
         "'2030-01-04', '2030-01-04', '2030-01-04')");

    const QList<TVTRPortfolioSnapshot> newest = Load("CAD", 52);
    ASSERT_EQ(newest.size(), 52);
    // The newest 52 of 60 weeks are weeks 8 to 59, returned oldest first.
    EXPECT_EQ(newest.first().SnapshotDate, firstFriday + 7 * 8);
    EXPECT_EQ(newest.last().SnapshotDate, firstFriday + 7 * 59);
    for (qsizetype i = 1; i < newest.size(); ++i)
        EXPECT_EQ(newest.at(i).SnapshotDate - newest.at(i - 1).SnapshotDate, 7);

    // A maximum of 0 still returns one row, the newest.
    const QList<TVTRPortfolioSnapshot> one = Load(" cad", 0);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().SnapshotDate, firstFriday + 7 * 59);

    // A list that already holds an item is cleared even when no rows match.
    QList<TVTRPortfolioSnapshot> stale {Snapshot()};
    FSnapshots->LoadSnapshots(&stale, QStringLiteral("EUR"), 52);
    EXPECT_TRUE(stale.isEmpty());
    EXPECT_EQ(ErrorOf([&] { FSnapshots->LoadSnapshots(nullptr, QStringLiteral("CAD"), 52); }),
              QStringLiteral("A destination list is required."));
}

TEST_F(SnapshotRepositoryTest, AnUnreadableFetchTimeStopsTheLoadAfterTheRowsBeforeIt)
{
    FSnapshots->SaveSnapshot(Snapshot(Day(2024, 4, 26)));
    FSnapshots->SaveSnapshot(Snapshot(Day(2024, 5, 3)));
    // Only the 2024-05-03 row gets text that is not an ISO time stamp; the 2024-04-26 row is read
    // first, oldest first.
    Exec("UPDATE portfolio_snapshots SET market_fetched_utc = 'last Friday' WHERE snapshot_date "
         "= '2024-05-03'");
    QList<TVTRPortfolioSnapshot> items;
    try {
        FSnapshots->LoadSnapshots(&items, QStringLiteral("CAD"), 52);
        ADD_FAILURE() << "no error";
    } catch (const EVTRConvertError &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("\"last Friday\" is not a valid ISO 8601 date and time."));
    }
    // The row converted before the failure stays in the list; the failing row is not added.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().SnapshotDate, Day(2024, 4, 26));
}

TEST_F(SnapshotRepositoryTest, EveryOperationNeedsAnActivePortfolioAndAConnection)
{
    // Without the setting no portfolio is active, and each of the five operations below reports
    // it.
    Exec("DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");
    const QString message = QStringLiteral("No active portfolio is configured.");
    QList<TVTRPortfolioSnapshot> items;
    EXPECT_EQ(ErrorOf([&] { FSnapshots->SaveSnapshot(Snapshot()); }), message);
    EXPECT_EQ(ErrorOf([&] { FSnapshots->SnapshotExists(Day(2024, 5, 3), QStringLiteral("CAD")); }),
              message);
    EXPECT_EQ(ErrorOf([&] { FSnapshots->StoredSnapshotDates(QStringLiteral("CAD")); }), message);
    EXPECT_EQ(ErrorOf([&] { FSnapshots->SaveSnapshots({Snapshot()}); }), message);
    EXPECT_EQ(ErrorOf([&] { FSnapshots->LoadSnapshots(&items, QStringLiteral("CAD"), 52); }),
              message);
    // The constructor itself rejects a null connection.
    EXPECT_EQ(ErrorOf([] { TVTRPortfolioSnapshotRepository repository(nullptr); }),
              QStringLiteral("A database connection is required."));
}

TEST_F(SnapshotRepositoryTest, ConstructionMovesServerThursdaysToTheirFriday)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Store;
        std::vector<std::string> After;
    };
    const TCase cases[] = {
        {"a server Thursday alone moves with its source dates",
         [&] { Insert("2024-05-02", "SERVER"); },
         {"2024-05-03 SERVER 2024-05-03 2024-05-02 2024-05-03"}},
        {"a server Thursday beside its Friday is deleted",
         [&] {
             // With a same-currency Friday already stored, the Thursday row is deleted and the
             // Friday row is kept as it was.
             Insert("2024-05-02", "SERVER");
             Insert("2024-05-03", "MANUAL");
         },
         {"2024-05-03 MANUAL 2024-05-03 2024-05-02 2024-05-03"}},
        {"a manual Thursday stays",
         [&] { Insert("2024-05-02", "MANUAL"); },
         {"2024-05-02 MANUAL 2024-05-02 2024-05-01 2024-05-02"}},
        {"the Friday of another currency does not count",
         [&] {
             // Only a Friday in the same currency blocks the move, so the CAD Thursday moves
             // beside the USD Friday; Rows omits currency, so both lines read alike.
             Insert("2024-05-02", "SERVER");
             Insert("2024-05-03", "SERVER", "USD");
         },
         {"2024-05-03 SERVER 2024-05-03 2024-05-02 2024-05-03",
          "2024-05-03 SERVER 2024-05-03 2024-05-02 2024-05-03"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Exec("DELETE FROM portfolio_snapshots");
        c.Store();
        // Constructing a repository is what runs the move, so rows inserted by hand are checked
        // right after construction.
        TVTRPortfolioSnapshotRepository repository(&Connection());
        EXPECT_EQ(Rows(), c.After);
        // Once no server snapshot sits on a Thursday, a further run changes nothing.
        TVTRPortfolioSnapshotRepository again(&Connection());
        EXPECT_EQ(Rows(), c.After);
    }
}

} // namespace
} // namespace vtr
