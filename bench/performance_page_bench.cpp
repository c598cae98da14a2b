#include "core/clock.h"
#include "core/dialogs.h"
#include "core/job_mailbox.h"
#include "history/request_runner.h"
#include "history/snapshot_repository.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "market_service.h"
#include "storage/database.h"
#include "synthetic_ledger.h"
#include "ui/flat_button.h"
#include "ui/pages/portfolio_history_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace vtr;

// Ten years of the local service's synthetic market; "today" is the day after.
const QDate FirstDay(2018, 1, 1);
const QDate LastDay(2027, 12, 31);
constexpr int LedgerRows = 5000;
constexpr int ServiceDelayMs = 300;

// The local market data service on loopback, each answer held back ADelayMs. When it could
// not be started, Failure() says why.
class TLocalService
{
public:
    explicit TLocalService(int ADelayMs)
        : FService(
            [ADelayMs] {
                service::TVTRServiceOptions options;
                options.DelayMs = ADelayMs;
                return options;
            }(),
            [] { return QDateTime(LastDay.addDays(1), QTime(15, 0), Qt::UTC); })
    {
        FService.Mount(FServer);
        FPort = FServer.bind_to_any_port("127.0.0.1");
        if (FPort <= 0) {
            FFailure = "The local market data service could not bind to 127.0.0.1.";
            return;
        }
        FThread = std::thread([this] {
            FServer.listen_after_bind();
            FEnded = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!FServer.is_running() && !FEnded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!FServer.is_running())
            FFailure = "The local market data service did not start.";
    }

    ~TLocalService()
    {
        FService.Shutdown();
        if (!FThread.joinable())
            return;
        while (!FServer.is_running() && !FEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FServer.stop();
        FThread.join();
    }

    const std::string &Failure() const { return FFailure; }
    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

private:
    service::TVTRMarketService FService;
    httplib::Server FServer;
    std::atomic<bool> FEnded {false};
    int FPort = 0;
    std::string FFailure;
    std::thread FThread;
};

class TSilentDialogs final : public IVTRDialogs
{
public:
    void ShowMessage(TVTRMessageKind, const QString &AText) override { Shown = AText; }
    bool Confirm(TVTRMessageKind, const QString &) override { return false; }
    QString ChooseOpenFile(const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return {};
    }
    QString Shown;
};

// Hands the steps of background fetches to the UI thread, as the main window does. A step
// that fails is kept as the run's failure instead of unwinding through Qt.
class TStepReceiver final : public QObject
{
public:
    // The message of the first step that failed; empty while none did.
    const std::string &Failure() const { return FFailure; }

protected:
    void customEvent(QEvent *AEvent) override
    {
        try {
            RunRequestStepEvent(AEvent);
        } catch (const std::exception &error) {
            Fail(error.what());
        } catch (...) {
            Fail("A request step failed with an unknown error.");
        }
    }

private:
    void Fail(const char *AMessage)
    {
        if (FFailure.empty())
            FFailure = AMessage;
    }

    std::string FFailure;
};

// Every Friday of the ten years stored, as after the first weekly sync, so that showing
// the page only refreshes the three most recent ones.
void StoreEveryFriday(SQLite::Database &AConnection)
{
    TVTRPortfolioSnapshotRepository snapshots(&AConnection);
    QDate friday = FirstDay;
    while (friday.dayOfWeek() != 5)
        friday = friday.addDays(1);
    for (; friday <= LastDay; friday = friday.addDays(7)) {
        TVTRPortfolioSnapshot s;
        s.SnapshotDate = DateToDateTime(friday);
        s.BaseCurrency = QStringLiteral("CAD");
        s.PriceSource = QStringLiteral("SERVER");
        s.GoldSpotPrice = 2500;
        s.SilverSpotPrice = 30;
        s.UsdCadRate = 1.35;
        s.GoldSourceDate = s.SilverSourceDate = s.FxSourceDate = s.SnapshotDate;
        snapshots.SaveSnapshot(s);
    }
}

// Runs the event loop until ADone, with a timer due every millisecond; returns the longest
// gap between two of its ticks: how long the UI thread was kept from its events.
qint64 LongestBlockedMs(const std::function<bool()> &ADone)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (ADone())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return longest;
}

// "ALL" clicked on the Performance page: ten years of daily bars in 31-day blocks from the
// local service, each answer 300 ms late, with the requests in the background. The figure
// that matters is the counter "blocked ms": the longest time the UI event loop could not
// run meanwhile (storing and showing the ten-year series included).
void PerformancePageLoadAllTenYears(benchmark::State &AState)
{
    QTemporaryDir appData;
    qputenv("LOCALAPPDATA", appData.path().toUtf8());
    const TVTRFixedClock clock(QDateTime(LastDay.addDays(1), QTime(9, 0)));
    TVTRDatabase database(clock);
    database.Initialize();
    bench::FillSyntheticLedger(database.Connection(), LedgerRows, [](int ARow) {
        return FirstDay.addDays(ARow * (FirstDay.daysTo(LastDay) + 1) / LedgerRows);
    });
    StoreEveryFriday(database.Connection());

    TLocalService local(ServiceDelayMs);
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    TSilentDialogs dialogs;
    const TVTRPageServices services {clock, format, dialogs, [](const std::exception *) {}};
    TStepReceiver receiver;
    auto mailbox = std::make_shared<TVTRJobMailbox>(&receiver);
    auto client = std::make_shared<const TVTRMarketClient>(clock, local.Origin());

    QWidget host;
    host.resize(1240, 800);
    TVTRPortfolioHistoryFrame *page
        = TVTRPortfolioHistoryFrame::CreateForDatabase(&host, &database, services, mailbox, client);
    host.show();
    const TVTRTransactionRepository transactions(&database.Connection(), clock);
    page->SetPortfolioContext(transactions.CalculateSummary(2500, 30, 1.35, QStringLiteral("CAD")),
                              2500, 30, 1.35, QStringLiteral("CAD"), QStringLiteral("SERVER"),
                              clock.TodayValue());
    const auto idle = [&] {
        return !page->Series().PerformanceLoading() && !page->WeeklyCloses().WeeklySyncLoading();
    };
    LongestBlockedMs(idle);
    auto *all = page->findChild<TVTRFlatButton *>(QStringLiteral("RangeAllButton"));

    qint64 blocked = 0;
    QElapsedTimer load;
    for (auto _ : AState) {
        load.start();
        all->click();
        blocked = std::max(blocked, LongestBlockedMs(idle));
        AState.SetIterationTime(load.elapsed() / 1000.0);
        if (!page->Series().PerformanceLoaded()) {
            AState.SkipWithError(page->PerformanceStatusText().toStdString().c_str());
            break;
        }
    }
    if (!receiver.Failure().empty())
        AState.SkipWithError(receiver.Failure().c_str());
    AState.counters["blocked ms"] = static_cast<double>(blocked);
    AState.counters["points"] = static_cast<double>(page->Series().Points().size());
    AState.counters["requests"] = page->Series().LastRequestCount();
    mailbox->Close();
    mailbox->WaitUntilIdle(std::chrono::seconds(60));
}
// The first context on a ten-year ledger with no saved weekly close: the weekly sync fetches
// every Friday and stores them, and the one-month load runs beside it. Answers come at once;
// what is measured is how long the UI event loop is kept waiting while they are stored.
void PerformancePageFirstWeeklySync(benchmark::State &AState)
{
    QTemporaryDir appData;
    qputenv("LOCALAPPDATA", appData.path().toUtf8());
    const TVTRFixedClock clock(QDateTime(LastDay.addDays(1), QTime(9, 0)));
    TVTRDatabase database(clock);
    database.Initialize();
    bench::FillSyntheticLedger(database.Connection(), LedgerRows, [](int ARow) {
        return FirstDay.addDays(ARow * (FirstDay.daysTo(LastDay) + 1) / LedgerRows);
    });

    TLocalService local(0);
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    TSilentDialogs dialogs;
    const TVTRPageServices services {clock, format, dialogs, [](const std::exception *) {}};
    TStepReceiver receiver;
    auto mailbox = std::make_shared<TVTRJobMailbox>(&receiver);
    auto client = std::make_shared<const TVTRMarketClient>(clock, local.Origin());
    QWidget host;
    host.resize(1240, 800);
    TVTRPortfolioHistoryFrame *page
        = TVTRPortfolioHistoryFrame::CreateForDatabase(&host, &database, services, mailbox, client);
    host.show();
    const TVTRTransactionRepository transactions(&database.Connection(), clock);
    const auto idle = [&] {
        return !page->Series().PerformanceLoading() && !page->WeeklyCloses().WeeklySyncLoading();
    };

    qint64 blocked = 0;
    for (auto _ : AState) {
        QElapsedTimer pass;
        pass.start();
        page->SetPortfolioContext(
            transactions.CalculateSummary(2500, 30, 1.35, QStringLiteral("CAD")), 2500, 30, 1.35,
            QStringLiteral("CAD"), QStringLiteral("SERVER"), clock.TodayValue());
        blocked = LongestBlockedMs(idle);
        AState.SetIterationTime(pass.elapsed() / 1000.0);
    }
    if (!receiver.Failure().empty())
        AState.SkipWithError(receiver.Failure().c_str());
    AState.counters["blocked ms"] = static_cast<double>(blocked);
    AState.counters["saved closes"] = static_cast<double>(page->Snapshots().size());
    mailbox->Close();
    mailbox->WaitUntilIdle(std::chrono::seconds(60));
}
BENCHMARK(PerformancePageFirstWeeklySync)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK(PerformancePageLoadAllTenYears)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
