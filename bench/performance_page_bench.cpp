#include "bench_support.h"
#include "core/clock.h"
#include "core/job_mailbox.h"
#include "history/request_runner.h"
#include "history/snapshot_repository.h"
#include "history/weekly_close.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "session/portfolio_session.h"
#include "storage/database.h"
#include "synthetic_ledger.h"
#include "ui/flat_button.h"
#include "ui/pages/portfolio_history_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace vtr;

using bench::TenYearsFirstDay;
using bench::TenYearsLastDay;

constexpr int ServiceDelayMs = 300;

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
    const TDateTime last = DateToDateTime(TenYearsLastDay);
    for (TDateTime friday = FirstFridayOnOrAfter(DateToDateTime(TenYearsFirstDay)); friday <= last;
         friday += 7) {
        TVTRPortfolioSnapshot snapshot;
        snapshot.SnapshotDate = friday;
        snapshot.BaseCurrency = QStringLiteral("CAD");
        snapshot.PriceSource = QStringLiteral("SERVER");
        snapshot.GoldSpotPrice = 2500;
        snapshot.SilverSpotPrice = 30;
        snapshot.UsdCadRate = 1.35;
        snapshot.GoldSourceDate = snapshot.SilverSourceDate = snapshot.FxSourceDate = friday;
        snapshots.SaveSnapshot(snapshot);
    }
}

// The Performance page on a ten-year ledger (plus, when AEveryFriday, every Friday's close
// stored) in a shown 1240 x 800 host, its requests answered by the local service ADelayMs
// late and run in the background. When the service could not be started, Failure() says why
// and the page is not created.
class TPerformancePageRig
{
public:
    TPerformancePageRig(int ADelayMs, bool AEveryFriday)
    {
        qputenv("LOCALAPPDATA", FAppData.path().toUtf8());
        FDatabase = std::make_unique<TVTRDatabase>(FClock);
        FDatabase->Initialize();
        bench::FillSyntheticLedger(FDatabase->Connection(), bench::TenYearsLedgerRows,
                                   bench::TenYearsLedgerDay);
        if (AEveryFriday)
            StoreEveryFriday(FDatabase->Connection());
        FLocal = std::make_unique<bench::TVTRLocalMarketService>(ADelayMs);
        if (!FLocal->Failure().empty())
            return;
        FMailbox = std::make_shared<TVTRJobMailbox>(&FReceiver);
        FClient = std::make_shared<const TVTRMarketClient>(FClock, FLocal->Origin());
        FHost.resize(1240, 800);
        FSession = std::make_unique<TVTRPortfolioSession>(*FDatabase, FClock, FFormat);
        FPage = TVTRPortfolioHistoryFrame::Create(&FHost, *FSession, FServices, FMailbox, FClient);
        FHost.show();
        FTransactions
            = std::make_unique<const TVTRTransactionRepository>(&FDatabase->Connection(), FClock);
    }

    ~TPerformancePageRig()
    {
        if (!FMailbox)
            return;
        FMailbox->Close();
        FMailbox->WaitUntilIdle(std::chrono::seconds(60));
    }

    const std::string &Failure() const { return FLocal->Failure(); }
    // The first request step that failed; empty while none did.
    const std::string &StepFailure() const { return FReceiver.Failure(); }
    TVTRPortfolioHistoryFrame &Page() { return *FPage; }

    // The Dashboard's context for the whole ledger at fixed prices, in CAD.
    void SetContext()
    {
        FPage->SetPortfolioContext(
            FTransactions->CalculateSummary(2500, 30, 1.35, QStringLiteral("CAD")), 2500, 30, 1.35,
            QStringLiteral("CAD"), QStringLiteral("SERVER"), FClock.TodayValue());
    }

    // No performance load and no weekly sync under way.
    bool Idle() const
    {
        return !FPage->Series().PerformanceLoading() && !FPage->WeeklyCloses().WeeklySyncLoading();
    }

private:
    QTemporaryDir FAppData;
    const TVTRFixedClock FClock {QDateTime(TenYearsLastDay.addDays(1), QTime(9, 0))};
    std::unique_ptr<TVTRDatabase> FDatabase;
    std::unique_ptr<TVTRPortfolioSession> FSession;
    std::unique_ptr<bench::TVTRLocalMarketService> FLocal;
    const TVTRRegionalFormat FFormat {QLocale(QStringLiteral("en_CA"))};
    bench::TVTRSilentDialogs FDialogs;
    const TVTRPageServices FServices {FClock, FFormat, FDialogs, [](const std::exception *) {}};
    TStepReceiver FReceiver;
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    std::shared_ptr<const TVTRMarketClient> FClient;
    QWidget FHost;
    TVTRPortfolioHistoryFrame *FPage = nullptr;
    std::unique_ptr<const TVTRTransactionRepository> FTransactions;
};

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
    TPerformancePageRig rig(ServiceDelayMs, true);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return;
    }
    TVTRPortfolioHistoryFrame *page = &rig.Page();
    rig.SetContext();
    const auto idle = [&] { return rig.Idle(); };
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
    if (!rig.StepFailure().empty())
        AState.SkipWithError(rig.StepFailure().c_str());
    AState.counters["blocked ms"] = static_cast<double>(blocked);
    AState.counters["points"] = static_cast<double>(page->Series().Points().size());
    AState.counters["requests"] = page->Series().LastRequestCount();
}

// The first context on a ten-year ledger with no saved weekly close: the weekly sync fetches
// every Friday and stores them, and the one-month load runs beside it. Answers come at once;
// what is measured is how long the UI event loop is kept waiting while they are stored.
void PerformancePageFirstWeeklySync(benchmark::State &AState)
{
    TPerformancePageRig rig(0, false);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return;
    }
    const auto idle = [&] { return rig.Idle(); };

    qint64 blocked = 0;
    for (auto _ : AState) {
        QElapsedTimer pass;
        pass.start();
        rig.SetContext();
        blocked = LongestBlockedMs(idle);
        AState.SetIterationTime(pass.elapsed() / 1000.0);
    }
    if (!rig.StepFailure().empty())
        AState.SkipWithError(rig.StepFailure().c_str());
    AState.counters["blocked ms"] = static_cast<double>(blocked);
    AState.counters["saved closes"] = static_cast<double>(rig.Page().Snapshots().size());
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
