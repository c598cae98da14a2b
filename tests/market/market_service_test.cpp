/*
 * Runs the market service and its client against each other. Each test builds a TServedMarket,
 * which constructs the service with the given options and a fixed UTC clock, mounts its routes on
 * an httplib server, runs that server on a thread and points a TVTRMarketClient at the thread's
 * origin. The client's own fixed clock is on the same day, so both sides agree on which Friday has
 * closed. Fault options are switched on one at a time. The client's failure text, as captured by
 * ErrorOf, is compared with the expected message, and an empty expectation means the call must not
 * throw. The last test starts the built executable with QProcess on a free loopback port, waits
 * until health answers, and then reads its log.
 */
#include "market_service.h"

#include "core/app_info.h"
#include "market/market_client.h"
#include "market/market_errors.h"
#include "support/qt_printers.h"
#include "support/test_values.h"
#include "test_server.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtr {
namespace {

using service::TVTRMarketService;
using service::TVTRServiceOptions;

// Turns a calendar date into the TDateTime the client takes, both for the two ends of a bar range
// and for the Friday of a weekly close.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateToDateTime(QDate(AYear, AMonth, ADay));
}

// The service's own answers, served in-process at a fixed "now", read by the client.
class TServedMarket
{
public:
    // The order of these steps is needed: the routes are mounted before the server thread starts
    // serving, and the client is built last because it needs the thread's origin. The service's
    // clock is pinned at 15:00 UTC on 17 July 2026, and that is the time current prices report as
    // retrieved.
    explicit TServedMarket(TVTRServiceOptions AOptions, int AResponseTimeoutMs = 10000)
        : FService(std::move(AOptions),
                   [] { return QDateTime(QDate(2026, 7, 17), QTime(15, 0), Qt::UTC); })
    {
        FService.Mount(FServer);
        FThread = std::make_unique<test::TVTRServerThread>(FServer);
        FClient = std::make_unique<TVTRMarketClient>(FClock, FThread->Origin(), 10000,
                                                     AResponseTimeoutMs);
    }

    // Shutdown runs first because it releases a delayed answer (see DelayMs), so tearing the
    // thread down does not wait out the delay. The thread is reset while the server it runs still
    // exists.
    ~TServedMarket()
    {
        FService.Shutdown();
        FThread.reset();
    }

    const TVTRMarketClient &Client() const { return *FClient; }

private:
    // Friday, 17 July 2026, the same day as the service's clock.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(11, 0))};
    TVTRMarketService FService;
    httplib::Server FServer;
    // Kept behind a pointer so that it is created only after Mount and can be destroyed at a
    // chosen point in the destructor.
    std::unique_ptr<test::TVTRServerThread> FThread;
    std::unique_ptr<TVTRMarketClient> FClient;
};

using test::ErrorOf;
using test::UnusedLoopbackPort;

// Converts the Latin-1 symbol and currency for FetchDailyBars. AStatus is an out-parameter, so a
// status shared between calls reflects only the most recent call.
TVTRDailyBars Bars(const TVTRMarketClient &AClient, const char *ASymbol, TDateTime AFrom,
                   TDateTime ATo, const char *ACurrency, TVTRDailyBarsStatus &AStatus)
{
    return AClient.FetchDailyBars(QString::fromLatin1(ASymbol), AFrom, ATo,
                                  QString::fromLatin1(ACurrency), AStatus);
}

TEST(MarketServiceTest, AnswersEveryRequestInTheClientsLayout)
{
    const TServedMarket market(TVTRServiceOptions {});
    const TVTRMarketClient &client = market.Client();

    const TVTRApiHealth health = client.FetchApiHealth();
    EXPECT_EQ(health.Version, QStringLiteral("1.3.1"));
    EXPECT_TRUE(IsApiVersionSupported(health.Version));
    EXPECT_TRUE(health.DailyHistoryEnabled);

    const TVTRMarketSnapshot usd = client.FetchCurrentPrices(QStringLiteral("USD"));
    const TVTRMarketSnapshot cad = client.FetchCurrentPrices(QStringLiteral("CAD"));
    ASSERT_TRUE(usd.HasGoldPrice && usd.HasSilverPrice && usd.HasUSDCADRate);
    EXPECT_EQ(usd.QuoteCurrency, QStringLiteral("USD"));
    EXPECT_EQ(cad.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_GT(usd.GoldPrice, 1000);
    EXPECT_LT(usd.GoldPrice, 10000);
    EXPECT_GT(usd.SilverPrice, 10);
    EXPECT_LT(usd.SilverPrice, 100);
    EXPECT_GT(usd.USDCADRate, 1.1);
    EXPECT_LT(usd.USDCADRate, 1.6);
    // CAD quotes are the USD quotes times the rate, to within a cent; for example, 2400 × 1.365
    // gives 3276.
    EXPECT_NEAR(cad.GoldPrice, usd.GoldPrice * usd.USDCADRate, 0.01);
    // The time comes from the service's clock (15:00 UTC), not from the client's 11:00 clock.
    EXPECT_EQ(FormatIsoUtc(usd.RetrievedUTC), QStringLiteral("2026-07-17T15:00:00.000Z"));

    // Current quotes stay near the last close.
    TVTRDailyBarsStatus status;
    // 13 to 19 July 2026 runs from Monday to Sunday, so only the five weekdays come back and the
    // last bar is Friday the 17th.
    const TVTRDailyBars lastWeek
        = Bars(client, "XAU", Day(2026, 7, 13), Day(2026, 7, 19), "USD", status);
    ASSERT_EQ(lastWeek.size(), 5);
    EXPECT_NEAR(usd.GoldPrice / lastWeek.last().ClosePrice, 1.0, 0.01);

    // A Friday's close is that Friday's daily close, in both currencies.
    const TVTRWeeklyClose weekly = client.FetchWeeklyClose(Day(2024, 3, 1), QStringLiteral("CAD"));
    EXPECT_TRUE(weekly.Available);
    EXPECT_EQ(FormatIsoDate(weekly.WeekEnding), QStringLiteral("2024-03-01"));
    const TVTRDailyBars gold = Bars(client, "XAU", Day(2024, 3, 1), Day(2024, 3, 1), "CAD", status);
    const TVTRDailyBars silver
        = Bars(client, "XAG", Day(2024, 3, 1), Day(2024, 3, 1), "USD", status);
    ASSERT_EQ(gold.size(), 1);
    ASSERT_EQ(silver.size(), 1);
    EXPECT_DOUBLE_EQ(weekly.GoldPrice, gold.first().ClosePrice);
    EXPECT_DOUBLE_EQ(weekly.GoldUSDPrice, gold.first().CloseUSD);
    EXPECT_DOUBLE_EQ(weekly.GoldCADPrice, gold.first().CloseCAD);
    EXPECT_DOUBLE_EQ(weekly.SilverUSDPrice, silver.first().ClosePrice);
    EXPECT_DOUBLE_EQ(weekly.USDCADRate, gold.first().USDCADRate);
    EXPECT_FALSE(weekly.MetalsProvider.isEmpty());
}

TEST(MarketServiceTest, HistoryIsPlausibleAndWeekdaysOnly)
{
    const TServedMarket market(TVTRServiceOptions {});
    TVTRDailyBarsStatus status;
    for (const char *symbol : {"XAU", "XAG"}) {
        SCOPED_TRACE(symbol);
        const bool gold = QLatin1String(symbol) == QLatin1String("XAU");
        const TVTRDailyBars bars
            = Bars(market.Client(), symbol, Day(2018, 1, 1), Day(2026, 7, 17), "USD", status);
        EXPECT_TRUE(status.Complete);
        // Eight and a half years of weekdays, without a gap.
        ASSERT_EQ(bars.size(), 2230);
        EXPECT_EQ(FormatIsoDate(bars.first().BarDate), QStringLiteral("2018-01-01"));
        EXPECT_EQ(FormatIsoDate(bars.last().BarDate), QStringLiteral("2026-07-17"));
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const TVTRDailyBar &bar = bars.at(i);
            SCOPED_TRACE(FormatIsoDate(bar.BarDate).toStdString());
            ASSERT_LE(IsoWeekday(bar.BarDate), 5);
            if (i > 0) {
                // A Monday follows the previous Friday by three days, and every other weekday
                // follows its predecessor by one, so any missing or extra day fails here.
                ASSERT_EQ(bar.BarDate - bars.at(i - 1).BarDate,
                          IsoWeekday(bar.BarDate) == 1 ? 3 : 1);
            }
            ASSERT_LE(bar.LowPrice, std::min(bar.OpenPrice, bar.ClosePrice));
            ASSERT_GE(bar.HighPrice, std::max(bar.OpenPrice, bar.ClosePrice));
            ASSERT_GT(bar.LowPrice, gold ? 1000 : 10);
            ASSERT_LT(bar.HighPrice, gold ? 10000 : 100);
            ASSERT_GT(bar.USDCADRate, 1.1);
            ASSERT_LT(bar.USDCADRate, 1.6);
            // Each bar's CAD close is its USD close times that bar's own rate, to within a cent.
            ASSERT_NEAR(bar.CloseCAD, bar.CloseUSD * bar.USDCADRate, 0.01);
        }
    }
}

TEST(MarketServiceTest, TheSeedAloneDecidesTheNumbers)
{
    TVTRServiceOptions other;
    other.Seed = 7;
    // Two services share the default seed and a third uses seed 7. Each one is separate, so only
    // the seed can link their numbers.
    const TServedMarket first(TVTRServiceOptions {});
    const TServedMarket again(TVTRServiceOptions {});
    const TServedMarket reseeded(other);
    TVTRDailyBarsStatus status;
    // The later range asked first must not change the numbers of the earlier one.
    const TVTRDailyBars late
        = Bars(again.Client(), "XAG", Day(2025, 1, 1), Day(2025, 1, 31), "CAD", status);
    const TVTRDailyBars early
        = Bars(first.Client(), "XAG", Day(2020, 6, 1), Day(2020, 6, 30), "CAD", status);
    const TVTRDailyBars earlyAgain
        = Bars(again.Client(), "XAG", Day(2020, 6, 1), Day(2020, 6, 30), "CAD", status);
    const TVTRDailyBars earlyOther
        = Bars(reseeded.Client(), "XAG", Day(2020, 6, 1), Day(2020, 6, 30), "CAD", status);
    ASSERT_EQ(early.size(), earlyAgain.size());
    ASSERT_FALSE(late.isEmpty());
    bool differs = false;
    for (qsizetype i = 0; i < early.size(); ++i) {
        EXPECT_EQ(early.at(i).ClosePrice, earlyAgain.at(i).ClosePrice);
        EXPECT_EQ(early.at(i).HighPrice, earlyAgain.at(i).HighPrice);
        // Different seeds only have to differ somewhere in the month, not on every day.
        differs = differs || early.at(i).ClosePrice != earlyOther.at(i).ClosePrice;
    }
    EXPECT_TRUE(differs);
}

TEST(MarketServiceTest, RejectsWhatItCannotAnswer)
{
    const TServedMarket market(TVTRServiceOptions {});
    const TVTRMarketClient &client = market.Client();
    // A Friday before the history, and one that has not closed yet by the service's
    // clock (the planner's local date may already be there).
    const TVTRWeeklyClose old = client.FetchWeeklyClose(Day(2017, 12, 29), QStringLiteral("USD"));
    EXPECT_FALSE(old.Available);
    EXPECT_FALSE(old.StatusMessage.isEmpty());
    EXPECT_EQ(FormatIsoDate(old.WeekEnding), QStringLiteral("2017-12-29"));

    TVTRDailyBarsStatus status;
    // The range from 1 December 2017 to 5 January 2018 yields only the five weekdays of 1 to 5
    // January 2018. The status is marked incomplete and keeps the requested start date.
    const TVTRDailyBars early
        = Bars(client, "XAU", Day(2017, 12, 1), Day(2018, 1, 5), "USD", status);
    EXPECT_EQ(early.size(), 5);
    EXPECT_FALSE(status.Complete);
    EXPECT_EQ(FormatIsoDate(status.FromDate), QStringLiteral("2017-12-01"));

    // ApiGet with a hand-built URL gets past the typed currency argument. The service answers EUR
    // with HTTP 400, and the client quotes the response body word for word.
    const QString raw = ErrorOf([&] {
        client.ApiGet(client.ApiBaseUrl() + QStringLiteral("/current-prices?currency=EUR"));
    });
    EXPECT_EQ(
        raw,
        QStringLiteral(
            R"(Vantrell API returned HTTP 400: {"error":"currency must be CAD or USD.","ok":false})"));
}

TEST(MarketServiceTest, FaultModes)
{
    const auto health = [](const TVTRMarketClient &AClient) { AClient.FetchApiHealth(); };
    const auto prices = [](const TVTRMarketClient &AClient) {
        AClient.FetchCurrentPrices(QStringLiteral("CAD"));
    };
    const auto weekly = [](const TVTRMarketClient &AClient) {
        AClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("CAD"));
    };
    const auto daily = [](const TVTRMarketClient &AClient) {
        TVTRDailyBarsStatus status;
        Bars(AClient, "XAU", Day(2026, 7, 1), Day(2026, 7, 17), "CAD", status);
    };
    // Set switches on one fault, and Call makes the request. Expected is the text ErrorOf
    // captures, or empty for rows whose checks run inside Call and which must not throw.
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRServiceOptions &)> Set;
        std::function<void(const TVTRMarketClient &)> Call;
        QString Expected;
    };
    const TRow rows[] = {
        {"unhealthy", [](TVTRServiceOptions &AOptions) { AOptions.Unhealthy = true; }, health,
         QStringLiteral("The Vantrell API health check reported a failure.")},
        {"version",
         [](TVTRServiceOptions &AOptions) { AOptions.Version = QStringLiteral("1.4.0"); },
         [](const TVTRMarketClient &AClient) {
             // A different service version is returned as-is; the health fetch does not throw on
             // it.
             EXPECT_EQ(AClient.FetchApiHealth().Version, QStringLiteral("1.4.0"));
         },
         QString()},
        {"HTTP 503 without body", [](TVTRServiceOptions &AOptions) { AOptions.HttpStatus = 503; },
         daily, QStringLiteral("Vantrell API returned HTTP 503.")},
        {"HTTP 400 with body",
         [](TVTRServiceOptions &AOptions) {
             AOptions.HttpStatus = 400;
             AOptions.HttpBody = QStringLiteral(R"({"ok":false,"error":"Bad request"})");
         },
         prices,
         QStringLiteral(R"(Vantrell API returned HTTP 400: {"ok":false,"error":"Bad request"})")},
        {"invalid JSON", [](TVTRServiceOptions &AOptions) { AOptions.InvalidJson = true; }, weekly,
         QStringLiteral("The Vantrell API returned invalid weekly-close JSON.")},
        {"invalid JSON for health",
         [](TVTRServiceOptions &AOptions) { AOptions.InvalidJson = true; }, health,
         QStringLiteral("The Vantrell API returned invalid health-check JSON.")},
        {"weekly pending", [](TVTRServiceOptions &AOptions) { AOptions.WeeklyPending = true; },
         [](const TVTRMarketClient &AClient) {
             const TVTRWeeklyClose close
                 = AClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("USD"));
             EXPECT_FALSE(close.Available);
             EXPECT_TRUE(close.BackfillPending);
             EXPECT_EQ(FormatIsoDate(close.WeekEnding), QStringLiteral("2026-07-10"));
             EXPECT_FALSE(close.StatusMessage.isEmpty());
         },
         QString()},
        {"daily incomplete", [](TVTRServiceOptions &AOptions) { AOptions.DailyIncomplete = true; },
         [](const TVTRMarketClient &AClient) {
             TVTRDailyBarsStatus status;
             // Thirteen weekdays, of which the last five are still missing.
             const TVTRDailyBars bars
                 = Bars(AClient, "XAG", Day(2026, 7, 1), Day(2026, 7, 17), "USD", status);
             EXPECT_FALSE(status.Complete);
             // The bars come from the service directly rather than from a cache, and a backfill is
             // reported as still pending.
             EXPECT_FALSE(status.CacheHit);
             EXPECT_TRUE(status.BackfillPending);
             ASSERT_EQ(bars.size(), 8);
             EXPECT_EQ(FormatIsoDate(bars.last().BarDate), QStringLiteral("2026-07-10"));
         },
         QString()},
    };
    // Each row gets its own service, so one row's fault never carries over into the next.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TVTRServiceOptions options;
        row.Set(options);
        const TServedMarket market(options);
        EXPECT_EQ(ErrorOf([&] { row.Call(market.Client()); }), row.Expected);
    }
}

TEST(MarketServiceTest, DelayOutlastsAShortResponseTimeOut)
{
    TVTRServiceOptions options;
    // The 8000 ms delay far exceeds the 300 ms response time-out passed below, so the fetch must
    // fail with a time-out error.
    options.DelayMs = 8000;
    // Stopping the service releases the delayed answer, so the test does not wait for it.
    const TServedMarket market(options, 300);
    try {
        market.Client().FetchApiHealth();
        // Reached only if the fetch returned normally. Any exception other than EVTRHttpError
        // escapes and fails the test as well.
        ADD_FAILURE() << "no time-out";
    } catch (const EVTRHttpError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("timed out"))) << error.what();
    }
}

TEST(MarketServiceProcessTest, TheExecutableServesThePlanner)
{
    const int port = UnusedLoopbackPort();
    QProcess process;
    // The executable's path is a macro defined by the build.
    process.setProgram(QStringLiteral(VANTRELL_MARKET_SERVICE_PATH));
    process.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--seed"),
                          QStringLiteral("42"), QStringLiteral("--service-version"),
                          QStringLiteral("1.4.2")});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();

    const TVTRSystemClock clock;
    // This client uses the real system clock, so the process's own clock decides what "now" is.
    const TVTRMarketClient client(clock, QStringLiteral("http://127.0.0.1:%1").arg(port), 1000,
                                  5000);
    std::optional<TVTRApiHealth> health;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms for up to 20 s, because the process may not be listening yet. It stops
    // early if the process exits, and then the assertion prints its stderr.
    while (!health && std::chrono::steady_clock::now() < deadline
           && process.state() == QProcess::Running) {
        try {
            health = client.FetchApiHealth();
        } catch (const EVTRHttpError &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_TRUE(health) << process.readAllStandardError().toStdString();
    EXPECT_EQ(health->Version, QStringLiteral("1.4.2"));

    // The currency is given in lower case on purpose; the request must still succeed.
    EXPECT_TRUE(client.FetchCurrentPrices(QStringLiteral("usd")).HasGoldPrice);
    const TVTRWeeklyClose weekly = client.FetchWeeklyClose(Day(2024, 3, 1), QStringLiteral("CAD"));
    TVTRDailyBarsStatus status;
    const TVTRDailyBars bars
        = Bars(client, "XAU", Day(2024, 2, 26), Day(2024, 3, 1), "CAD", status);
    // 26 February to 1 March 2024 runs from Monday to Friday. The last bar is the Friday that the
    // weekly close describes.
    ASSERT_EQ(bars.size(), 5);
    EXPECT_DOUBLE_EQ(weekly.GoldPrice, bars.last().ClosePrice);

    // Terminating must lead to a normal exit with code 0, after which the log has to show the
    // start message, the weekly request answered with 200, and the stop message.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString log = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(log.contains(QStringLiteral("listening on http://127.0.0.1:%1").arg(port)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "GET /ISAPI/VantrellApi/VantrellApi.dll/api/v1/weekly-close?weekEnding=2024-03-01 -> 200")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("stopped."))) << log.toStdString();
}

} // namespace
} // namespace vtr
