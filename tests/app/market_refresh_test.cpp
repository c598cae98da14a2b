/*
 * Drives the main window's market bar against a scripted price service and checks what it shows,
 * logs and caches for live answers, service errors, held requests, a base-currency change and
 * database trouble. Tests script answers on FService, start the window, wait through the fixture's
 * WaitForMarketRefresh or WaitForRequests, and then read ticker texts, the status hint, the log
 * and the market_price_cache table. The fixture adds helpers that script a prices answer for one
 * currency, click the refresh button like a user, and read the cache back. It also pins the time
 * zone, so UTC fetch times print as fixed local clock times.
 */
#include "main_window_fixture.h"

#include "session/portfolio_session.h"

#include "support/scoped_time_zone.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <memory>

namespace vtr {
namespace {

using test::PricesPath;
using test::TVTRScriptedMarketService;

// The placeholder each ticker shows in place of a value it does not have, as the reset texts below
// expect.
const QString Dash = QStringLiteral("\u2014");

class MarketRefreshTest : public test::MainWindowTest
{
protected:
    // Scripts a 200 answer only for the path with ?currency=ACurrency appended; an answer set on
    // the bare PricesPath stays as it was, which is why the 503 test sets both paths.
    void SetPrices(const std::string &AFetchedUtc, double AGold, double ASilver, double AUsdCad,
                   const std::string &ACurrency = "CAD")
    {
        FService.SetAnswer(
            PricesPath + "?currency=" + ACurrency, 200,
            TVTRScriptedMarketService::PricesBody(ACurrency, AFetchedUtc, AGold, ASilver, AUsdCad));
    }

    // A real mouse click, so the window's disabled-while-busy state applies: Qt delivers no click
    // to a disabled button.
    void ClickRefresh()
    {
        QTest::mouseClick(Button(QStringLiteral("RefreshMarketButton")), Qt::LeftButton);
    }

    // The TryLoad result is ignored, so a missing cache row yields a default-constructed snapshot
    // rather than a failure.
    TVTRMarketSnapshot Cached(const QString &ACurrency) const
    {
        TVTRMarketSnapshot snapshot;
        FWindow->Database()->TryLoadMarketSnapshot(ACurrency, snapshot);
        return snapshot;
    }

    // Raw SQL rather than the loader, so a test can prove that nothing at all was written for a
    // currency.
    int CachedPriceRows(const char *ACurrency) const
    {
        SQLite::Statement count(FWindow->Database()->Connection(),
                                "SELECT COUNT(*) FROM market_price_cache WHERE quote_currency = "
                                ":currency");
        count.bind(":currency", ACurrency);
        count.executeStep();
        return count.getColumn(0).getInt();
    }

    // Held for the fixture's lifetime, so every expected clock time is Eastern:
    // 2026-07-17T13:05:00Z prints as Jul 17, 9:05 am (UTC-4 in July).
    const test::TVTRScopedTimeZone FZone {test::EasternTimeZone};
};

// With no cache and no reachable service, every ticker keeps its dash and the status says nothing
// is cached; the reason goes to the hint and a warning log line, no dialog opens, and the button
// is ready again.
TEST_F(MarketRefreshTest, EmptyCacheAndUnreachableServiceKeepTheResetTexts)
{
    StartWindow(test::UnreachableOrigin);
    ASSERT_TRUE(WaitForMarketRefresh());

    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD ") + Dash + QStringLiteral(" CAD"),
                           QStringLiteral("SILVER ") + Dash + QStringLiteral(" CAD"),
                           QStringLiteral("G/S RATIO ") + Dash, QStringLiteral("USD/CAD ") + Dash,
                           QStringLiteral("Refresh failed - no cached data yet")}));
    // The hint's exact words depend on the network error, so only its presence and its echo in the
    // log are checked.
    const QString hint = Hint(QStringLiteral("MarketStatus"));
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_TRUE(
        LogMessages().contains(QStringLiteral("[WARN] Live market refresh failed: ") + hint));
    TVTRFlatButton *button = Button(QStringLiteral("RefreshMarketButton"));
    EXPECT_TRUE(button->isEnabled());
    // The pointing-hand cursor marks the button as clickable again once the failed refresh has
    // ended.
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(MarketRefreshTest, ServiceErrorIsTheStatusHint)
{
    // Set before StartWindow, so the very first refresh meets the error.
    FService.SetAnswer(PricesPath, 503, "");
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    // Nothing was ever cached, so nothing is used.
    EXPECT_EQ(Text(QStringLiteral("MarketStatus")),
              QStringLiteral("Refresh failed - no cached data yet"));
    EXPECT_EQ(Hint(QStringLiteral("MarketStatus")),
              QStringLiteral("Vantrell API returned HTTP 503."));

    // Once quotes were shown, a failed refresh keeps them.
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37);
    ClickRefresh();
    // Waits for a formatted quote, so the next failure has shown data to fall back on; 3300 CAD
    // prints as CA$3,300.00.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text(QStringLiteral("GoldTicker")) == QStringLiteral("GOLD CA$3,300.00"); },
        10000));
    FService.SetAnswer(PricesPath, 503, "");
    // The CAD query is reset too, since the answer SetPrices put there would otherwise still be
    // served.
    FService.SetAnswer(PricesPath + "?currency=CAD", 503, "");
    ClickRefresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Text(QStringLiteral("MarketStatus"))
                == QStringLiteral("Refresh failed - using cached data");
        },
        10000));
    // The failed refresh leaves the last good quote on the ticker.
    EXPECT_EQ(Text(QStringLiteral("GoldTicker")), QStringLiteral("GOLD CA$3,300.00"));
}

// A live answer fills every ticker and the cache; on the next start, the cached quotes show while
// that start's own request is held, and the released answer then replaces them.
TEST_F(MarketRefreshTest, LiveQuotesAreShownAndCachedAndTheNextStartBeginsFromTheCache)
{
    SetPrices("2026-07-17T13:05:00Z", 3312.45, 41.2, 1.3654);
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    // The ratio is gold over silver rounded to two places: 3312.45 / 41.2 = 80.399, printed as
    // 80.40; the rate prints with four decimals.
    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD CA$3,312.45"), QStringLiteral("SILVER CA$41.20"),
                           QStringLiteral("G/S RATIO 80.40"), QStringLiteral("USD/CAD 1.3654"),
                           QStringLiteral("Updated live spot Jul 17, 9:05 am")}));
    EXPECT_EQ(Hint(QStringLiteral("MarketStatus")), QString());
    // The cache keeps the answered numbers exactly; they are compared as doubles with no
    // tolerance.
    EXPECT_EQ(Cached(QStringLiteral("CAD")).GoldPrice, 3312.45);
    EXPECT_EQ(Cached(QStringLiteral("CAD")).SilverPrice, 41.2);
    EXPECT_EQ(Cached(QStringLiteral("CAD")).USDCADRate, 1.3654);
    // Ends the first window; its mailbox may still run a job, hence the wait below.
    FWindow.reset();
    // The first window's health check may still read the clock.
    ASSERT_TRUE(FMailboxes.back()->WaitUntilIdle(std::chrono::seconds(30)));

    // The next day's start: the cached quotes show while the live request is held.
    FClock.SetNow(QDateTime(QDate(2026, 7, 18), QTime(10, 0)));
    // Held so the new start's request stays open and the cached quotes can be read meanwhile.
    FService.Hold(PricesPath);
    StartWindow();
    // Two requests in all: the first window's and this start's.
    ASSERT_TRUE(WaitForRequests(PricesPath, 2));
    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD CA$3,312.45"), QStringLiteral("SILVER CA$41.20"),
                           QStringLiteral("G/S RATIO 80.40"), QStringLiteral("USD/CAD 1.3654"),
                           QStringLiteral("Refreshing market data...")}));
    // The window's current snapshot was loaded from the cache before any answer came.
    EXPECT_EQ(FWindow->CurrentMarketSnapshot().GoldPrice, 3312.45);
    // The refresh started at once replaces the cache's status text; shown on its own, the
    // cache names its fetch time.
    FWindow->LoadCachedMarketSnapshot();
    EXPECT_EQ(Text(QStringLiteral("MarketStatus")),
              QStringLiteral("Cached live spot Jul 17, 9:05 am"));

    // Scripted before the release, so the held request gets it: 14:10Z prints as 10:10 am, and
    // 3320 / 41.5 = 80.00.
    SetPrices("2026-07-18T14:10:00Z", 3320, 41.5, 1.366);
    FService.Release(PricesPath);
    ASSERT_TRUE(WaitForMarketRefresh());
    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD CA$3,320.00"), QStringLiteral("SILVER CA$41.50"),
                           QStringLiteral("G/S RATIO 80.00"), QStringLiteral("USD/CAD 1.3660"),
                           QStringLiteral("Updated live spot Jul 18, 10:10 am")}));
}

// Zero silver and zero rate in an answer count as missing: silver 40 and rate 1.37 stay, and the
// ratio is recomputed from the new gold, 3400 / 40 = 85.00.
TEST_F(MarketRefreshTest, PartialAnswerKeepsTheSilverPriceAndRecomputesTheRatio)
{
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37);
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    // 3300 / 40 = 82.50 before the partial answer arrives.
    ASSERT_EQ(Text(QStringLiteral("RatioTicker")), QStringLiteral("G/S RATIO 82.50"));

    SetPrices("2026-07-17T13:20:00Z", 3400, 0, 0);
    ClickRefresh();
    ASSERT_TRUE(WaitForMarketRefresh());

    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD CA$3,400.00"), QStringLiteral("SILVER CA$40.00"),
                           QStringLiteral("G/S RATIO 85.00"), QStringLiteral("USD/CAD 1.3700"),
                           QStringLiteral("Updated live spot Jul 17, 9:20 am")}));
    // The kept silver price, not the zero, is what the snapshot and the cache hold.
    EXPECT_EQ(FWindow->CurrentMarketSnapshot().SilverPrice, 40);
    EXPECT_EQ(Cached(QStringLiteral("CAD")).GoldPrice, 3400);
    EXPECT_EQ(Cached(QStringLiteral("CAD")).SilverPrice, 40);
}

TEST_F(MarketRefreshTest, OnlyOneRequestRunsAtATime)
{
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37);
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    ASSERT_EQ(FService.RequestCount(PricesPath), 1);

    // Held so the first click's request stays open while the second click and the direct call
    // arrive.
    FService.Hold(PricesPath);
    ClickRefresh();
    // The button is already disabled, so this click never reaches the window.
    ClickRefresh();
    TVTRFlatButton *button = Button(QStringLiteral("RefreshMarketButton"));
    // While busy, the button reads WAIT, is disabled and drops the hand cursor.
    EXPECT_EQ(button->text(), QStringLiteral("WAIT"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Text(QStringLiteral("MarketStatus")), QStringLiteral("Refreshing market data..."));
    // A timer tick while the request runs is turned away the same way.
    FWindow->RefreshMarketData();
    // Only the start's request and the first click's; the count after the release proves that no
    // third one followed.
    ASSERT_TRUE(WaitForRequests(PricesPath, 2));

    FService.Release(PricesPath);
    ASSERT_TRUE(WaitForMarketRefresh());
    EXPECT_EQ(FService.RequestCount(PricesPath), 2);
    // The hand cursor comes back once the request ends.
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

// The start's CAD answer arrives after the base currency became USD; it is dropped and one USD
// request follows, so the bar shows USD dashes until that answer comes.
TEST_F(MarketRefreshTest, CurrencyChangeDuringARequestDiscardsTheOldAnswerAndAsksAgain)
{
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37, "CAD");
    SetPrices("2026-07-17T13:06:00Z", 2400, 29.5, 1.37, "USD");
    // Holding the path keeps the start's CAD request open across the currency change.
    FService.Hold(PricesPath);
    StartWindow();
    ASSERT_TRUE(WaitForRequests(PricesPath, 1));

    // What the Portfolio Settings page does after the user confirmed.
    FWindow->Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);

    // Lets the held CAD request answer; the path stays held, so the follow-up USD request waits
    // for Release.
    FService.ReleaseOne(PricesPath);
    ASSERT_TRUE(WaitForRequests(PricesPath, 2));
    EXPECT_TRUE(FService.Requests(PricesPath)[0].endsWith(QStringLiteral("currency=CAD")));
    EXPECT_TRUE(FService.Requests(PricesPath)[1].endsWith(QStringLiteral("currency=USD")));
    // The CAD answer was neither stored nor shown.
    EXPECT_EQ(CachedPriceRows("CAD"), 0);
    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD ") + Dash + QStringLiteral(" USD"),
                           QStringLiteral("SILVER ") + Dash + QStringLiteral(" USD"),
                           QStringLiteral("G/S RATIO ") + Dash, QStringLiteral("USD/CAD ") + Dash,
                           QStringLiteral("Refreshing market data...")}));

    FService.Release(PricesPath);
    ASSERT_TRUE(WaitForMarketRefresh());
    // 2400 / 29.5 = 81.355, printed as 81.36, with the US$ prefix now.
    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD US$2,400.00"), QStringLiteral("SILVER US$29.50"),
                           QStringLiteral("G/S RATIO 81.36"), QStringLiteral("USD/CAD 1.3700"),
                           QStringLiteral("Updated live spot Jul 17, 9:06 am")}));
    EXPECT_EQ(CachedPriceRows("CAD"), 0);
    EXPECT_EQ(CachedPriceRows("USD"), 2);
    // Still two requests: the dropped answer led to exactly one new request.
    EXPECT_EQ(FService.RequestCount(PricesPath), 2);
}

// An answer labelled with another currency than the one asked is a failed refresh naming that
// currency in the hint and the log; it leads to no second request and no cache row.
TEST_F(MarketRefreshTest, AnswerInAnotherCurrencyIsAFailedRefreshNotANewRequest)
{
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    struct TRow
    {
        const char *Name;
        std::string Currency;
        QString Message;
    };
    // In the second row the C++ text holds a backslash escape, not a NUL character, and the
    // expected hint shows the same escape; the third row's 100,000 letters are cut in the message
    // to eight and an ellipsis.
    const TRow rows[] = {
        {"the other base currency", "USD",
         QStringLiteral("The Vantrell API answered in USD instead of CAD.")},
        {"a hidden NUL", "CAD\\u0000",
         QStringLiteral("The Vantrell API answered in CAD\\u0000 instead of CAD.")},
        {"a page of text", std::string(100000, 'E'),
         QStringLiteral("The Vantrell API answered in EEEEEEEE\u2026 instead of CAD.")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FService.SetAnswer(PricesPath + "?currency=CAD", 200,
                           TVTRScriptedMarketService::PricesBody(
                               row.Currency, "2026-07-17T13:05:00Z", 2400, 29.5, 1.37));
        // Counted per row, so each row proves exactly one request.
        const int before = FService.RequestCount(PricesPath);
        ClickRefresh();
        // A request that is asked again at once never gets here.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both the failed status and the button's REFRESH text, so the refresh has ended
                // and not just failed part way.
                return Text(QStringLiteral("MarketStatus"))
                    == QStringLiteral("Refresh failed - no cached data yet")
                    && Text(QStringLiteral("RefreshMarketButton")) == QStringLiteral("REFRESH");
            },
            10000));
        EXPECT_EQ(Hint(QStringLiteral("MarketStatus")), row.Message);
        EXPECT_EQ(FService.RequestCount(PricesPath), before + 1);
        EXPECT_TRUE(LogMessages().contains(QStringLiteral("[WARN] Live market refresh failed: ")
                                           + row.Message));
        EXPECT_TRUE(Button(QStringLiteral("RefreshMarketButton"))->isEnabled());
        EXPECT_EQ(Text(QStringLiteral("GoldTicker")),
                  QStringLiteral("GOLD ") + Dash + QStringLiteral(" CAD"));
        // Neither currency gains a row, whichever currency the answer claimed.
        EXPECT_EQ(CachedPriceRows("CAD") + CachedPriceRows("USD"), 0);
    }
}

// Dropping the cache table while the start's request is held makes the save fail: the quotes are
// not shown, the status says so, and the database error is logged as an error, with no dialog.
TEST_F(MarketRefreshTest, FailedCacheWriteIsLoggedAndTheAnswerIsNotShown)
{
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37);
    FService.Hold(PricesPath);
    StartWindow();
    ASSERT_TRUE(WaitForRequests(PricesPath, 1));
    {
        // A second connection on the same file drops the table and is closed at the brace, before
        // the answer is released.
        SQLite::Database other(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("DROP TABLE market_price_cache");
    }

    FService.Release(PricesPath);
    ASSERT_TRUE(WaitForMarketRefresh());

    EXPECT_EQ(MarketBar(),
              QStringList({QStringLiteral("GOLD ") + Dash + QStringLiteral(" CAD"),
                           QStringLiteral("SILVER ") + Dash + QStringLiteral(" CAD"),
                           QStringLiteral("G/S RATIO ") + Dash, QStringLiteral("USD/CAD ") + Dash,
                           QStringLiteral("Market data received but cache failed")}));
    // Scans every line for the prefix, since the text after it comes from the database.
    bool logged = false;
    for (const QString &line : LogMessages())
        logged = logged
            || line.startsWith(
                QStringLiteral("[ERROR] Saving live market cache: EVTRDatabaseError - "));
    EXPECT_TRUE(logged);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

// While another connection holds a write transaction, the answer cannot be stored and is not
// shown; after the rollback it is stored and shown with no further click.
TEST_F(MarketRefreshTest, QuotesThatArriveWhileAnotherProgramHoldsTheDatabaseAreCachedLater)
{
    SetPrices("2026-07-17T13:05:00Z", 3300, 40, 1.37);
    FService.Hold(PricesPath);
    StartWindow();
    ASSERT_TRUE(WaitForRequests(PricesPath, 1));
    auto other = std::make_unique<SQLite::Database>(AppDatabasePath().toStdString(),
                                                    SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the window's cache write cannot go
    // through until the rollback.
    other->exec("BEGIN IMMEDIATE");

    FService.Release(PricesPath);
    // The refresh counts as ended although its cache write still waits.
    ASSERT_TRUE(WaitForMarketRefresh());
    // The window goes on; the quotes wait for their cache row.
    EXPECT_EQ(Text(QStringLiteral("GoldTicker")),
              QStringLiteral("GOLD ") + Dash + QStringLiteral(" CAD"));

    other->exec("ROLLBACK");
    // Closes the connection too, so nothing of it is left on the file.
    other.reset();
    // Up to 10 s for the retried write to land and the ticker to follow.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Text(QStringLiteral("GoldTicker")) == QStringLiteral("GOLD CA$3,300.00"); },
        10000));
    EXPECT_EQ(Cached(QStringLiteral("CAD")).GoldPrice, 3300);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

} // namespace
} // namespace vtr
