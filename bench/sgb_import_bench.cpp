#include "trade_history.h"

#include "core/clock.h"
#include "core/regional_format.h"
#include "import/sgb_importer.h"
#include "ledger/transaction_repository.h"
#include "storage/schema.h"
#include "storage/sql.h"

#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace vtr;

constexpr int HistoryRows = 10000;

// A ledger database with the real schema and engine settings, and the history file beside
// it.
class TImportSetting
{
public:
    TImportSetting()
        : FConnection(FFolder.filePath(QStringLiteral("ledger.db")).toStdString(),
                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        , FFileName(FFolder.filePath(QStringLiteral("history.csv")))
        , FRepository(&FConnection, FClock, TVTRRegionalFormat::Fixed())
    {
        ExecSql(FConnection, "PRAGMA synchronous = NORMAL");
        ExecSql(FConnection, "PRAGMA foreign_keys = ON");
        CreateSchema(FConnection);
        ExecSql(FConnection, "PRAGMA journal_mode = WAL");
        QFile file(FFileName);
        if (file.open(QIODevice::WriteOnly))
            file.write(bench::SgbTradeHistory(HistoryRows));
    }

    TVTRImportResult Import() { return Import(FFileName); }

    TVTRImportResult Import(const QString &AFileName)
    {
        return TVTRSilverGoldBullImporter(TVTRRegionalFormat::Fixed())
            .ImportFile(&FRepository, AFileName, 1.36);
    }

    // Writes AContent beside the history file and returns its path.
    QString WriteFile(const QString &AName, const QByteArray &AContent)
    {
        const QString path = FFolder.filePath(AName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(AContent);
        return path;
    }

    // Also folds the write-ahead log back, so every timed run starts from the same file.
    void EmptyLedger()
    {
        ExecSql(FConnection, "DELETE FROM transactions");
        ExecSql(FConnection, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    SQLite::Database &Connection() { return FConnection; }

private:
    QTemporaryDir FFolder;
    SQLite::Database FConnection;
    QString FFileName;
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    TVTRTransactionRepository FRepository;
};

void ReportRows(benchmark::State &AState)
{
    AState.counters["rows/s"] = benchmark::Counter(double(HistoryRows) * AState.iterations(),
                                                   benchmark::Counter::kIsRate);
}

// Every row new: converted, checked for a duplicate and stored, each in its own commit.
void ImportHistoryIntoEmptyLedger(benchmark::State &AState)
{
    TImportSetting setting;
    for (auto _ : AState) {
        AState.PauseTiming();
        setting.EmptyLedger();
        AState.ResumeTiming();
        if (setting.Import().RowsImported != HistoryRows)
            AState.SkipWithError("not every row was imported");
    }
    ReportRows(AState);
}
BENCHMARK(ImportHistoryIntoEmptyLedger)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same export again: every row converted and recognised as stored.
void ReimportHistorySkipsEveryRow(benchmark::State &AState)
{
    TImportSetting setting;
    setting.Import();
    for (auto _ : AState) {
        if (setting.Import().RowsSkipped != HistoryRows)
            AState.SkipWithError("not every row was skipped");
    }
    ReportRows(AState);
}
BENCHMARK(ReimportHistorySkipsEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime();

template<typename F> double SecondsOf(F &&AAction)
{
    const auto start = std::chrono::steady_clock::now();
    AAction();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides of a comparison run in every iteration, one after the other, so a machine
// busy with other work slows both alike. The benchmark's time is the first side's;
// "ratio" is its time over the second side's.
void ReportComparison(benchmark::State &AState, double AFirstSeconds, double ASecondSeconds,
                      const char *AFirstName, const char *ASecondName)
{
    const double iterations = double(AState.iterations());
    AState.counters[AFirstName] = AFirstSeconds * 1000 / iterations;
    AState.counters[ASecondName] = ASecondSeconds * 1000 / iterations;
    AState.counters["ratio"] = AFirstSeconds / ASecondSeconds;
}

// The import of the 10,000-row history next to SQLite inserting the rows it stores, with
// the same engine settings and table. Goal: a ratio of 1.5 or less.
void ImportNextToSqliteInsertingTheSameRows(benchmark::State &AState)
{
    TImportSetting setting;
    setting.Import();
    const std::vector<bench::TVTRStoredRow> rows = bench::ReadStoredRows(setting.Connection());
    double importSeconds = 0;
    double sqliteSeconds = 0;
    for (auto _ : AState) {
        setting.EmptyLedger();
        const double import = SecondsOf([&] {
            if (setting.Import().RowsImported != HistoryRows)
                AState.SkipWithError("not every row was imported");
        });
        setting.EmptyLedger();
        const double sqlite
            = SecondsOf([&] { bench::InsertWithOneCommitEach(setting.Connection(), rows); });
        AState.SetIterationTime(import);
        importSeconds += import;
        sqliteSeconds += sqlite;
    }
    ReportComparison(AState, importSeconds, sqliteSeconds, "import_ms", "sqlite_ms");
    ReportRows(AState);
}
BENCHMARK(ImportNextToSqliteInsertingTheSameRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(5);

// ABuys one-ounce gold purchases, one a day from 2019, then ASells one-ounce sales of them.
QByteArray PurchasesThenSales(int ABuys, int ASells)
{
    QByteArray text = "Date,Type,Metal,Quantity,Total,Trade ID\r\n";
    const QDate start(2019, 1, 1);
    for (int i = 0; i < ABuys + ASells; ++i) {
        const bool buy = i < ABuys;
        text += start.addDays(i).toString(Qt::ISODate).toLatin1() + (buy ? ",Buy" : ",Sell")
            + ",Gold,1," + QByteArray::number(2400 + i % 300) + ".00,T-"
            + QByteArray::number(100000 + i) + "\r\n";
    }
    return text;
}

// 2,000 purchases and 2,000 sales next to 4,000 purchases: with the holding carried
// forward a sale costs what a purchase costs. Goal: a ratio of 1.5 or less.
void SalesNextToPurchases(benchmark::State &AState)
{
    TImportSetting setting;
    const QString mixed
        = setting.WriteFile(QStringLiteral("mixed.csv"), PurchasesThenSales(2000, 2000));
    const QString buys = setting.WriteFile(QStringLiteral("buys.csv"), PurchasesThenSales(4000, 0));
    double mixedSeconds = 0;
    double buySeconds = 0;
    for (auto _ : AState) {
        setting.EmptyLedger();
        const double mixedRun = SecondsOf([&] {
            if (setting.Import(mixed).RowsImported != 4000)
                AState.SkipWithError("not every row of the mixed file was imported");
        });
        setting.EmptyLedger();
        const double buyRun = SecondsOf([&] {
            if (setting.Import(buys).RowsImported != 4000)
                AState.SkipWithError("not every purchase was imported");
        });
        AState.SetIterationTime(mixedRun);
        mixedSeconds += mixedRun;
        buySeconds += buyRun;
    }
    ReportComparison(AState, mixedSeconds, buySeconds, "buys_and_sales_ms", "buys_only_ms");
}
BENCHMARK(SalesNextToPurchases)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

} // namespace
