/*
 * Benchmarks the Performance page's ten-year series without widgets, using a 5,000-row synthetic
 * ledger, the local market data service and a view that ignores all updates. One benchmark times a
 * whole load, with the daily bars fetched in every iteration. The other fetches gold and silver
 * bars once and times only the series build, either by one ledger replay or by one as-of summary
 * per day. When the service cannot start or a load fails, the benchmark is skipped with the
 * reason.
 */
#include "bench_support.h"
#include "core/clock.h"
#include "history/history_view.h"
#include "history/performance_series.h"
#include "history/snapshot_repository.h"
#include "history/weekly_close.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "synthetic_ledger.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vtr;

using bench::TenYearsFirstDay;
using bench::TenYearsLastDay;
using bench::TenYearsLedgerRows;

// Stands in for the page: every update is dropped except the performance status, which is kept so
// a failed load can report it.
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
    bench::TVTRSyntheticLedger ledger(TenYearsLedgerRows, bench::TenYearsLedgerDay);
    // No delay, so each answer comes as soon as it is built.
    bench::TVTRLocalMarketService local;
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    // Local 09:00 on the day after the ten years, while the service's clock reads 15:00 UTC of
    // that day.
    const TVTRFixedClock clock(QDateTime(TenYearsLastDay.addDays(1), QTime(9, 0)));
    const TVTRMarketClient client(clock, local.Origin());
    TVTRTransactionRepository transactions(&ledger.Connection(), clock);
    TVTRPortfolioSnapshotRepository snapshots(&ledger.Connection());
    const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    bench::TVTRSilentDialogs dialogs;
    TSilentView view;
    // The last member gives the series a freshly loaded ledger each time it asks, shared as const.
    TVTRPerformanceSeries series(
        {snapshots, transactions, client, clock, format, dialogs, view, nullptr,
         [&transactions] {
             return std::make_shared<const TVTRLedgerRows>(transactions.LoadLedgerRows());
         }},
        QStringLiteral("CAD"));
    series.SetSelectedRange(TVTRPerformanceRange::prAll);

    int requestsBefore = 0;
    for (auto _ : AState) {
        // Taken before each load, so the requests counter holds the last load's requests alone.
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
    AState.counters["ledger rows"] = TenYearsLedgerRows;
}
// Real time, since the load waits on the service's thread, which CPU time of this thread would not
// count.
BENCHMARK(LoadAllHistoryTenYears)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series build alone (pairing and valuation) of the same ten years, with the bars
// already fetched, against one as-of summary per day as the valuation could also be made.
void BuildTenYearSeries(benchmark::State &AState)
{
    // Arg 0 times one ledger replay, and Arg 1 times one as-of summary query per bar.
    const bool perDay = AState.range(0) != 0;
    bench::TVTRSyntheticLedger ledger(TenYearsLedgerRows, bench::TenYearsLedgerDay);
    bench::TVTRLocalMarketService local;
    if (!local.Failure().empty()) {
        AState.SkipWithError(local.Failure().c_str());
        return;
    }
    const TVTRFixedClock clock(QDateTime(TenYearsLastDay.addDays(1), QTime(9, 0)));
    const TVTRMarketClient client(clock, local.Origin());
    const TVTRTransactionRepository transactions(&ledger.Connection(), clock);
    const TDateTime first = DateToDateTime(TenYearsFirstDay);
    const TDateTime last = DateToDateTime(TenYearsLastDay);
    // Fetched once before the loop, so no request is timed.
    const TVTRDailyBars gold
        = FetchDailyBarsChunked(client, QStringLiteral("XAU"), first, last, QStringLiteral("CAD"))
              .Bars;
    const TVTRDailyBars silver
        = FetchDailyBarsChunked(client, QStringLiteral("XAG"), first, last, QStringLiteral("CAD"))
              .Bars;

    int valuations = 0;
    for (auto _ : AState) {
        if (!perDay) {
            const TVTRPerformanceSeriesBuild build = BuildPerformancePoints(
                transactions.LoadLedgerRows(), gold, silver, QStringLiteral("CAD"));
            valuations = build.Valuations;
            benchmark::DoNotOptimize(build);
            continue;
        }
        // Reset in each iteration so the counter shows one series' count.
        valuations = 0;
        // Silver is read at gold's indexes, so both must hold the same days in the same order, and
        // each bar's date and rate come from gold.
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
