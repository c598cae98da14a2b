#include "core/clock.h"
#include "core/dialogs.h"
#include "history/history_view.h"
#include "history/performance_series.h"
#include "history/snapshot_repository.h"
#include "history/weekly_close.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "market_service.h"
#include "synthetic_ledger.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace vtr;

// Ten years of history, from the first day of the local service's synthetic market; "today"
// is the day after, so "all history" ends on the last of the ten years.
const QDate FirstDay(2018, 1, 1);
const QDate LastDay(2027, 12, 31);
constexpr int LedgerRows = 5000;

// A 5,000-row ledger spread evenly over the ten years.
class TTenYearLedger
{
public:
    TTenYearLedger()
        : FLedger(LedgerRows, [](int ARow) {
            return FirstDay.addDays(ARow * (FirstDay.daysTo(LastDay) + 1) / LedgerRows);
        })
    { }

    SQLite::Database &Connection() { return FLedger.Connection(); }

private:
    bench::TVTRSyntheticLedger FLedger;
};

// The local market data service on loopback, counting the requests it answers. When it
// could not be started, Failure() says why and a benchmark skips with that message.
class TLocalService
{
public:
    TLocalService()
        : FService(service::TVTRServiceOptions {},
                   [] { return QDateTime(LastDay.addDays(1), QTime(15, 0), Qt::UTC); })
    {
        FService.Mount(FServer);
        FServer.set_logger([this](const httplib::Request &, const httplib::Response &) {
            FRequests.fetch_add(1);
        });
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
            FFailure = FEnded ? "The local market data service stopped as soon as it started."
                              : "The local market data service did not start within 10 seconds.";
    }

    ~TLocalService()
    {
        if (!FThread.joinable())
            return;
        // stop() only reaches a loop that runs, so one that starts late is waited for.
        while (!FServer.is_running() && !FEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FServer.stop();
        FThread.join();
    }

    // Empty while the service is serving.
    const std::string &Failure() const { return FFailure; }
    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    int Requests() const { return FRequests.load(); }

private:
    service::TVTRMarketService FService;
    httplib::Server FServer;
    std::atomic<int> FRequests {0};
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

class TSilentView final : public IVTRPortfolioHistoryView
{
public:
    void SetBusyCursor(bool) override { }
    QString SaveButtonCaption() const override { return {}; }
    void SetSaveButtonCaption(const QString &) override { }
    void SetSaveButtonEnabled(bool) override { }
    void UpdateSourceText() override { }
    void RefreshHistory() override { }
    void SetWeeklyTitle(const QString &) override { }
    QString RefreshButtonCaption() const override { return {}; }
    void SetRefreshButtonCaption(const QString &, bool) override { }
    void SetPerformanceStatus(const QString &AText) override { Status = AText; }
    void ShowPerformanceSeries() override { }
    QString Status;
};

// "ALL" on the Performance page: every daily bar of ten years, fetched in 31-day blocks from
// the local service, paired by day and valued against the whole ledger. One iteration is
// one load, requests and valuation included.
void LoadAllHistoryTenYears(benchmark::State &AState)
{
    TTenYearLedger ledger;
    TLocalService local;
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    const TVTRFixedClock clock(QDateTime(LastDay.addDays(1), QTime(9, 0)));
    const TVTRMarketClient client(clock, local.Origin());
    TVTRTransactionRepository transactions(&ledger.Connection(), clock);
    TVTRPortfolioSnapshotRepository snapshots(&ledger.Connection());
    const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    TSilentDialogs dialogs;
    TSilentView view;
    TVTRPerformanceSeries series({snapshots, transactions, client, clock, format, dialogs, view},
                                 QStringLiteral("CAD"));
    series.SetSelectedRange(TVTRPerformanceRange::prAll);

    int requestsBefore = 0;
    for (auto _ : AState) {
        requestsBefore = local.Requests();
        series.LoadDailyPerformance(false);
        if (!series.PerformanceLoaded()) {
            AState.SkipWithError(view.Status.toStdString().c_str());
            return;
        }
    }
    AState.counters["requests"] = local.Requests() - requestsBefore;
    AState.counters["valuations"] = series.LastValuationCount();
    AState.counters["points"] = static_cast<double>(series.Points().size());
    AState.counters["ledger rows"] = LedgerRows;
}
BENCHMARK(LoadAllHistoryTenYears)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series build alone (pairing and valuation) of the same ten years, with the bars
// already fetched, against one as-of summary per day as the valuation could also be made.
void BuildTenYearSeries(benchmark::State &AState)
{
    const bool perDay = AState.range(0) != 0;
    TTenYearLedger ledger;
    TLocalService local;
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    const TVTRFixedClock clock(QDateTime(LastDay.addDays(1), QTime(9, 0)));
    const TVTRMarketClient client(clock, local.Origin());
    const TVTRTransactionRepository transactions(&ledger.Connection(), clock);
    const TDateTime first = DateToDateTime(FirstDay);
    const TDateTime last = DateToDateTime(LastDay);
    const TVTRDailyBars gold
        = FetchDailyBarsChunked(client, QStringLiteral("XAU"), first, last, QStringLiteral("CAD"))
              .Bars;
    const TVTRDailyBars silver
        = FetchDailyBarsChunked(client, QStringLiteral("XAG"), first, last, QStringLiteral("CAD"))
              .Bars;

    int valuations = 0;
    for (auto _ : AState) {
        if (!perDay) {
            const TVTRPerformanceSeriesBuild build
                = BuildPerformancePoints(transactions, gold, silver, QStringLiteral("CAD"));
            valuations = build.Valuations;
            benchmark::DoNotOptimize(build);
            continue;
        }
        valuations = 0;
        for (qsizetype i = 0; i < gold.size(); ++i) {
            benchmark::DoNotOptimize(transactions.CalculateSummaryAsOf(
                gold[i].ClosePrice, silver[i].ClosePrice, gold[i].USDCADRate, QStringLiteral("CAD"),
                gold[i].BarDate));
            ++valuations;
        }
    }
    AState.SetLabel(perDay ? "one as-of summary per day" : "one ledger replay");
    AState.counters["valuations"] = valuations;
}
BENCHMARK(BuildTenYearSeries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
