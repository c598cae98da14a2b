#include "core/clock.h"
#include "ledger/ledger_replay.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction_repository.h"
#include "synthetic_ledger.h"

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vtr;

constexpr int FirstYear = 2019;
constexpr int RowsPerDay = 2;

// A ledger of ARows rows, two per day from 1 January 2019.
class TLedgerFile
{
public:
    explicit TLedgerFile(int ARows)
        : FLedger(ARows, [](int ARow) { return QDate(FirstYear, 1, 1).addDays(ARow / RowsPerDay); })
    { }

    SQLite::Database *Connection() { return &FLedger.Connection(); }

private:
    bench::TVTRSyntheticLedger FLedger;
};

// Building 100,000 rows takes longer than the measurement; each size is built once.
TLedgerFile &LedgerOf(int ARows)
{
    static std::map<int, std::unique_ptr<TLedgerFile>> files;
    std::unique_ptr<TLedgerFile> &file = files[ARows];
    if (!file)
        file = std::make_unique<TLedgerFile>(ARows);
    return *file;
}

TVTRFixedClock Today()
{
    return TVTRFixedClock(QDateTime(QDate(2026, 7, 17), QTime(9, 30)));
}

// The Dashboard's summary: the whole ledger at today's prices.
void CalculateSummaryWholeLedger(benchmark::State &AState)
{
    const int rows = static_cast<int>(AState.range(0));
    const TVTRFixedClock clock = Today();
    const TVTRTransactionRepository repository(LedgerOf(rows).Connection(), clock);
    for (auto _ : AState)
        benchmark::DoNotOptimize(
            repository.CalculateSummary(2500, 31, 1.36, QStringLiteral("USD")));
    AState.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * AState.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(CalculateSummaryWholeLedger)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The ledger the session holds, read whole (every column, newest first), and the same rows
// valued in memory, as after a change and at new prices; beside the summary query above.
void ReadLedgerRowsWholeLedger(benchmark::State &AState)
{
    const int rows = static_cast<int>(AState.range(0));
    const TVTRFixedClock clock = Today();
    const TVTRTransactionRepository repository(LedgerOf(rows).Connection(), clock);
    for (auto _ : AState)
        benchmark::DoNotOptimize(repository.LoadLedgerRows());
    AState.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * AState.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(ReadLedgerRowsWholeLedger)->Arg(100000)->Unit(benchmark::kMillisecond);

void SummariseHeldLedger(benchmark::State &AState)
{
    const int rows = static_cast<int>(AState.range(0));
    const TVTRFixedClock clock = Today();
    const TVTRLedgerRows ledger
        = TVTRTransactionRepository(LedgerOf(rows).Connection(), clock).LoadLedgerRows();
    for (auto _ : AState)
        benchmark::DoNotOptimize(
            ledger.Summarise(2500, 31, 1.36, QStringLiteral("USD"), clock.TodayValue()));
}
BENCHMARK(SummariseHeldLedger)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int SeriesRows = 5000;
constexpr int SeriesDays = 2500;

// A daily performance series: one as-of summary per day over 2,500 days of a 5,000-row
// ledger. One iteration is the whole series.
void CalculateSummaryAsOfDailySeries(benchmark::State &AState)
{
    const TVTRFixedClock clock = Today();
    const TVTRTransactionRepository repository(LedgerOf(SeriesRows).Connection(), clock);
    const TDateTime first = DateToDateTime(QDate(FirstYear, 1, 1));
    double rowsRead = 0;
    for (auto _ : AState) {
        for (int day = 0; day < SeriesDays; ++day) {
            benchmark::DoNotOptimize(repository.CalculateSummaryAsOf(
                2500, 31, 1.36, QStringLiteral("CAD"), first + day));
            rowsRead += (day + 1) * RowsPerDay;
        }
    }
    AState.counters["rows/s"] = benchmark::Counter(rowsRead, benchmark::Counter::kIsRate);
    AState.counters["days/s"] = benchmark::Counter(
        static_cast<double>(SeriesDays) * AState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(CalculateSummaryAsOfDailySeries)->Unit(benchmark::kMillisecond);

// The same series from one read of the ledger: the rows are replayed once, in step with the
// days, and each day values a copy. For comparison with the per-day queries above.
void DailySeriesSingleReplay(benchmark::State &AState)
{
    const TVTRFixedClock clock = Today();
    const TVTRTransactionRepository repository(LedgerOf(SeriesRows).Connection(), clock);
    const TDateTime first = DateToDateTime(QDate(FirstYear, 1, 1));
    for (auto _ : AState) {
        std::vector<TVTRLedgerEntry> entries;
        repository.ReadLedgerEntries(
            std::nullopt, [&](const TVTRLedgerEntry &AEntry) { entries.push_back(AEntry); });
        TVTRLedgerReplay replay(std::move(entries));
        for (int day = 0; day < SeriesDays; ++day) {
            TVTRPortfolioSummary valued = replay.AdvanceTo(first + day);
            ValuePortfolioSummary(valued, 2500, 31, 1.36, QStringLiteral("CAD"));
            benchmark::DoNotOptimize(valued);
        }
    }
    AState.counters["days/s"] = benchmark::Counter(
        static_cast<double>(SeriesDays) * AState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(DailySeriesSingleReplay)->Unit(benchmark::kMillisecond);

} // namespace
