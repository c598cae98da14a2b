/*
 * Tests the market feed, which asks a scripted in-process HTTP server for live spot quotes, caches
 * them in the database and applies them to the session. The fixture fixes Eastern time, so a quote
 * stamped 13:05 UTC in July shows as 9:05 am. It builds a client on the server's origin and sends
 * results back through a job inbox that collects uncaught errors. Tests call Refresh, wait on
 * RefreshInProgress or on the server's request count, and read the StatusChanged spy and the
 * cache. A held answer keeps a request open while a test changes the base currency.
 */
#include "session_fixture.h"

#include "ledger/ledger_fixture.h"
#include "market/test_server.h"

#include "market/market_client.h"
#include "session/job_inbox.h"
#include "session/market_feed.h"
#include "support/scoped_time_zone.h"

#include <QSignalSpy>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

namespace vtr {
namespace {

using test::CurrentPricesBody;
using test::Day;
using test::LogMessages;
using test::TVTRScriptedServer;

// A session in Eastern time whose feed asks an in-process service; the feed's results come
// back through a job inbox, as in the window.
class MarketFeedTest : public ::testing::Test
{
protected:
    // Each uncaught job error is recorded by its message, or as "unknown" when no exception object
    // comes with it. The destructor expects the list to be empty.
    MarketFeedTest()
        : FInbox([this](const std::exception *AError) {
            FUncaught << (AError ? QString::fromUtf8(AError->what()) : QStringLiteral("unknown"));
        })
        , FFeed(FWorld.Session(), FClient, FInbox, FFormat)
    { }

    ~MarketFeedTest() override
    {
        // Closing first keeps late answers away from the fixture. Releasing lets a job blocked on
        // a held answer finish, so the idle wait can end before the client and clock are
        // destroyed.
        FInbox.Close();
        FServer.Release();
        // A job still running reads the clock through the client.
        EXPECT_TRUE(FInbox.Mailbox()->WaitUntilIdle(std::chrono::seconds(30)));
        // Checked only after the mailbox is idle, so errors from the last jobs are counted too.
        EXPECT_EQ(FUncaught, QStringList());
    }

    TVTRPortfolioSession &Session() { return FWorld.Session(); }

    // With AHold the server keeps this answer back until Release, which lets a test act while the
    // request is still open.
    void Answer(int AStatus, std::string ABody, bool AHold = false)
    {
        FServer.SetAnswer(AStatus, std::move(ABody), AHold);
    }

    bool RefreshAndWait()
    {
        FFeed.Refresh();
        // qWaitFor processes events while it waits, so the inbox can deliver the feed's answer. It
        // returns false if 20 s pass first.
        return QTest::qWaitFor([this] { return !FFeed.RefreshInProgress(); }, 20000);
    }

    bool WaitForRequests(size_t ACount)
    {
        // Counts requests that reached the server, held ones included. Tests use it to know a
        // request is open before they change the currency.
        return QTest::qWaitFor([&] { return FServer.RequestCount() >= ACount; }, 20000);
    }

    // The market bar's status line and its hint, as last sent.
    QString Status() const
    {
        if (FStatus.isEmpty())
            return QStringLiteral("<none>");
        return FStatus.last().at(0).toString() + QStringLiteral(" | ")
            + FStatus.last().at(1).toString();
    }

    TVTRMarketSnapshot Cached(const char *ACurrency)
    {
        TVTRMarketSnapshot cached;
        // The load's result flag is ignored. Tests read fields such as HasGoldPrice, which stays
        // false for a currency whose quotes were not stored.
        FWorld.Database().TryLoadMarketSnapshot(QString::fromLatin1(ACurrency), cached);
        return cached;
    }

    QStringList RequestedCurrencies() const
    {
        QStringList currencies;
        for (const TVTRScriptedServer::TRequest &request : FServer.Requests()) {
            const QString target = QString::fromStdString(request.Target);
            // Keeps what follows the last '=' of each target, the requested currency, in the order
            // the requests arrived.
            currencies << target.mid(target.lastIndexOf(QLatin1Char('=')) + 1);
        }
        return currencies;
    }

    // Declared first, so the time zone is in force before the session and feed are built, and
    // stays in force until after they are destroyed.
    const test::TVTRScopedTimeZone FZone {test::EasternTimeZone};
    test::TVTRSessionFixture FWorld;
    const TVTRRegionalFormat FFormat {QLocale(QLocale::English, QLocale::UnitedStates)};
    TVTRScriptedServer FServer;
    std::shared_ptr<const TVTRMarketClient> FClient
        = std::make_shared<TVTRMarketClient>(FWorld.Clock(), FServer.Origin(), 5000, 10000);
    QStringList FUncaught;
    TVTRJobInbox FInbox;
    // Constructed after the inbox and client it is given; reordering the members would hand it
    // unbuilt objects.
    TVTRMarketFeed FFeed;
    // Connected at construction, so the spy captures every status the feed sends.
    QSignalSpy FStatus {&FFeed, &TVTRMarketFeed::StatusChanged};
};

TEST_F(MarketFeedTest, LiveQuotesAreCachedThenValueThePortfolio)
{
    Session().AddTransaction(test::Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 9000));
    Session().AddTransaction(test::Row(Day(2026, 7, 2), "BUY", "GOLD", 2, 6000));
    Answer(200, CurrentPricesBody("CAD", "2026-07-17T13:05:00Z", 3312.45, 41.2, 1.3654));
    QSignalSpy answered(&FFeed, &TVTRMarketFeed::ServiceAnswered);

    ASSERT_TRUE(RefreshAndWait());

    // A single request, in the session's CAD, answered once.
    EXPECT_EQ(RequestedCurrencies(), QStringList({QStringLiteral("CAD")}));
    const TVTRMarketSnapshot &shown = Session().MarketSnapshot();
    EXPECT_EQ(shown.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_EQ(shown.GoldPrice, 3312.45);
    EXPECT_EQ(shown.SilverPrice, 41.2);
    EXPECT_EQ(shown.USDCADRate, 1.3654);
    // 2 oz at 3,312.45 each: the summary is valued at the live quote as soon as it arrives.
    EXPECT_EQ(Session().Summary().GoldMarketValue, 2 * 3312.45);
    // 13:05 UTC is 9:05 am under Eastern daylight time in July. The hint is empty on success.
    EXPECT_EQ(Status(), QStringLiteral("Updated live spot Jul 17, 9:05 am | "));
    EXPECT_EQ(answered.count(), 1);
    const TVTRMarketSnapshot cached = Cached("CAD");
    EXPECT_EQ(cached.GoldPrice, 3312.45);
    EXPECT_EQ(cached.SilverPrice, 41.2);
    EXPECT_EQ(cached.USDCADRate, 1.3654);
}

TEST_F(MarketFeedTest, AFailedRefreshKeepsTheQuotesOnDisplay)
{
    struct TStep
    {
        const char *Name;
        int HttpStatus;
        std::string Body;
        QString Status;
        double ShownGold;
    };
    // The steps share one fixture, in order. A 503 before any quote leaves gold at 0 with "no
    // cached data yet". After the 3,300 quote, a 503 keeps 3,300 on display and says "using cached
    // data".
    const TStep steps[] = {
        {"an error before any quote", 503, "",
         QStringLiteral("Refresh failed - no cached data yet | Vantrell API returned HTTP 503."),
         0},
        {"quotes", 200, CurrentPricesBody("CAD", "2026-07-17T13:05:00Z", 3300, 40, 1.37),
         QStringLiteral("Updated live spot Jul 17, 9:05 am | "), 3300},
        {"an error after quotes", 503, "",
         QStringLiteral("Refresh failed - using cached data | Vantrell API returned HTTP 503."),
         3300},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        Answer(step.HttpStatus, step.Body);
        ASSERT_TRUE(RefreshAndWait());
        EXPECT_EQ(Status(), step.Status);
        EXPECT_EQ(Session().MarketSnapshot().GoldPrice, step.ShownGold);
    }
    // The final failure left the cached CAD quote untouched.
    EXPECT_EQ(Cached("CAD").GoldPrice, 3300);
    EXPECT_TRUE(LogMessages().contains(
        QStringLiteral("[WARN] Live market refresh failed: Vantrell API returned HTTP 503.")));
}

TEST_F(MarketFeedTest, AnAnswerForTheOldCurrencyIsDroppedAndAskedAgain)
{
    TVTRMarketSnapshot cachedUsd;
    cachedUsd.QuoteCurrency = QStringLiteral("USD");
    cachedUsd.HasGoldPrice = true;
    cachedUsd.GoldPrice = 2300;
    // 14:00 UTC on July 16, which shows as 10:00 am Eastern in the status below.
    cachedUsd.RetrievedUTC = Day(2026, 7, 16) + 14.0 / 24;
    FWorld.Database().SaveMarketSnapshot(cachedUsd);
    // The CAD answer is held, so the request is still open when the currency changes.
    Answer(200, CurrentPricesBody("CAD", "2026-07-17T13:05:00Z", 3300, 40, 1.37), true);
    FFeed.Refresh();
    ASSERT_TRUE(WaitForRequests(1));

    // The new currency's cached quotes show at once; its live ones wait for the old request.
    Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    // Switching to USD shows the cached USD snapshot at once, before any live answer arrives.
    EXPECT_EQ(Session().MarketSnapshot().QuoteCurrency, QStringLiteral("USD"));
    EXPECT_EQ(Session().MarketSnapshot().GoldPrice, 2300);
    EXPECT_EQ(Status(), QStringLiteral("Cached live spot Jul 16, 10:00 am | "));

    Answer(200, CurrentPricesBody("USD", "2026-07-17T13:06:00Z", 2400, 29.5, 1.37));
    // Releasing lets the CAD request finish. Its answer is dropped and the feed asks again in USD,
    // getting the body set just above.
    FServer.Release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return FServer.RequestCount() == 2 && !FFeed.RefreshInProgress(); }, 20000));

    EXPECT_EQ(RequestedCurrencies(), QStringList({QStringLiteral("CAD"), QStringLiteral("USD")}));
    EXPECT_EQ(Session().MarketSnapshot().QuoteCurrency, QStringLiteral("USD"));
    EXPECT_EQ(Session().MarketSnapshot().GoldPrice, 2400);
    EXPECT_EQ(Status(), QStringLiteral("Updated live spot Jul 17, 9:06 am | "));
    EXPECT_EQ(Cached("USD").GoldPrice, 2400);
    // The CAD answer was not stored either.
    EXPECT_FALSE(Cached("CAD").HasGoldPrice);
}

// The request that failed was for the old currency: the new one was never asked.
TEST_F(MarketFeedTest, AFailedAnswerForTheOldCurrencyStillAsksForTheNewOne)
{
    // A failing answer, held, so the CAD request is still open when the base becomes USD.
    Answer(503, "", true);
    FFeed.Refresh();
    ASSERT_TRUE(WaitForRequests(1));
    Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);

    Answer(200, CurrentPricesBody("USD", "2026-07-17T13:06:00Z", 2400, 29.5, 1.37));
    FServer.Release();

    // The failure of the old request does not end the refresh: the USD request still goes out and
    // its 2,400 quote is shown.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Session().MarketSnapshot().GoldPrice == 2400; }, 10000));
    EXPECT_EQ(RequestedCurrencies(), QStringList({QStringLiteral("CAD"), QStringLiteral("USD")}));
    EXPECT_EQ(Session().MarketSnapshot().QuoteCurrency, QStringLiteral("USD"));
}

// Quotes whose cache save waits for another program's lock are live quotes of the currency
// they were asked in; once the currency changed they must not be shown.
TEST_F(MarketFeedTest, QuotesWaitingForTheCacheAreNotShownAfterACurrencyChange)
{
    QStringList mismatched;
    QObject context;
    // Records every MarketChanged whose snapshot currency differs from the base currency. The test
    // expects none.
    QObject::connect(&Session(), &TVTRPortfolioSession::MarketChanged, &context, [&] {
        const QString quotes = Session().MarketSnapshot().QuoteCurrency;
        if (quotes != Session().BaseCurrencyCode())
            mismatched << QStringLiteral("%1 quotes in a %2 portfolio")
                              .arg(quotes, Session().BaseCurrencyCode());
    });
    Answer(200, CurrentPricesBody("CAD", "2026-07-17T13:05:00Z", 3300, 40, 1.37));
    // A second connection to the same file. BEGIN IMMEDIATE takes the write lock, so the feed
    // cannot save the CAD quotes to the cache.
    auto other = std::make_unique<SQLite::Database>(FWorld.Database().DatabasePath().toStdString(),
                                                    SQLite::OPEN_READWRITE);
    other->exec("BEGIN IMMEDIATE");
    ASSERT_TRUE(RefreshAndWait());
    // The refresh ends without showing anything, because the quotes are shown only once they are
    // saved.
    ASSERT_FALSE(Session().MarketSnapshot().HasAnyData());
    // Freeing the lock lets a later try of the CAD save go through.
    other->exec("ROLLBACK");
    other.reset();

    // The USD answer is held back while the CAD save is tried again.
    Answer(200, CurrentPricesBody("USD", "2026-07-17T13:06:00Z", 2400, 29.5, 1.37), true);
    // The currency changes while the CAD save is still waiting to be tried again.
    Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    ASSERT_TRUE(WaitForRequests(2));
    // Long enough for the next try of the CAD save; what it did is checked below.
    static_cast<void>(
        QTest::qWaitFor([&] { return Cached("CAD").HasGoldPrice || !mismatched.isEmpty(); }, 3000));
    FServer.Release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Session().MarketSnapshot().GoldPrice == 2400; }, 20000));

    // The CAD quotes were never shown in the USD portfolio, whatever the retried save did.
    EXPECT_EQ(mismatched, QStringList());
    EXPECT_EQ(Session().MarketSnapshot().QuoteCurrency, QStringLiteral("USD"));
}

} // namespace
} // namespace vtr
