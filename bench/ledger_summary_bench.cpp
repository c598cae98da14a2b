#include "core/clock.h"
#include "ledger/ledger_replay.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction_repository.h"
#include "storage/schema.h"
#include "storage/sql.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vtr;

constexpr int FirstYear = 2019;
constexpr int RowsPerDay = 2;

// A database file with the real schema and a ledger of ARows rows, two per day from
// 1 January 2019: weekly contributions, gold and silver purchases, now and then a sale or
// a withdrawal.
class TLedgerFile
{
public:
    explicit TLedgerFile(int ARows)
        : FConnection(FFolder.filePath(QStringLiteral("ledger.db")).toStdString(),
                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        ExecSql(FConnection, "PRAGMA journal_mode = WAL");
        ExecSql(FConnection, "PRAGMA synchronous = NORMAL");
        ExecSql(FConnection, "PRAGMA foreign_keys = ON");
        CreateSchema(FConnection);

        TVTRTransactionGuard transaction(FConnection);
        SQLite::Statement insert(
            FConnection,
            "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
            "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
            "cash_effect_cad) SELECT 1, ?, ?, id, ?, 'CAD', ?, ?, ? FROM assets WHERE code = ?");
        for (int i = 0; i < ARows; ++i) {
            const QDate date = QDate(FirstYear, 1, 1).addDays(i / RowsPerDay);
            const char *type = "BUY";
            const char *asset = i % 2 ? "SILVER" : "GOLD";
            double ounces = i % 2 ? 10 : 0.1;
            double amount = i % 2 ? 320 + i % 7 : 250 + i % 11;
            double effect = -amount;
            if (i % 5 == 0) {
                type = "CONTRIBUTION";
                asset = "CASH";
                ounces = 0;
                amount = 700;
                effect = amount;
            } else if (i % 17 == 0) {
                type = "SELL";
                ounces /= 2;
                amount = amount / 2 + 15;
                effect = amount;
            } else if (i % 97 == 0) {
                type = "WITHDRAWAL";
                asset = "CASH";
                ounces = 0;
                amount = 100;
                effect = -amount;
            }
            insert.bind(1, date.toString(Qt::ISODate).toStdString());
            insert.bind(2, type);
            insert.bind(3, ounces);
            insert.bind(4, amount);
            insert.bind(5, amount);
            insert.bind(6, effect);
            insert.bind(7, asset);
            insert.exec();
            insert.reset();
        }
        transaction.Commit();
    }

    SQLite::Database *Connection() { return &FConnection; }

private:
    QTemporaryDir FFolder;
    SQLite::Database FConnection;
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
