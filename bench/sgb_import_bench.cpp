#include "core/clock.h"
#include "core/date_time.h"
#include "core/regional_format.h"
#include "import/sgb_importer.h"
#include "ledger/transaction_repository.h"
#include "storage/schema.h"
#include "storage/sql.h"

#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vtr;

constexpr int HistoryRows = 10000;

// A dealer export of ARows rows, one an hour from 1 January 2019: deposits, gold and silver
// purchases in CAD and now and then in USD, and small sales of what was bought. A third of
// the rows have no trade id, so they are known by their fingerprint.
QByteArray TradeHistory(int ARows)
{
    QByteArray text = "Date,Type,Metal,Quantity,Unit Price,Fees,Total,Currency,Trade ID,"
                      "Description\r\n";
    const QDateTime start(QDate(2019, 1, 1), QTime(9, 0));
    for (int i = 0; i < ARows; ++i) {
        const QByteArray date = start.addSecs(qint64(i) * 3600)
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toLatin1();
        const QByteArray id = i % 3 == 0 ? QByteArray() : "SGB-" + QByteArray::number(100000 + i);
        const QByteArray currency = i % 7 == 0 ? "USD" : "CAD";
        QByteArray line;
        if (i % 5 == 0) {
            line = ",Deposit,,,,,\"1,000.00\"," + currency + "," + id + ",E-transfer";
        } else if (i % 11 == 0) {
            line = ",Sell,Silver,0.5,,,(15.25)," + currency + "," + id + ",Sold silver";
        } else if (i % 2 == 0) {
            line = ",Buy,Gold,0.1," + QByteArray::number(2600 + i % 50) + ",4.95,," + currency + ","
                + id + ",\"Gold Maple, 1/10 oz\"";
        } else {
            line = ",Buy,Silver,5,,,\"" + QByteArray::number(150 + i % 13) + ".25\"," + currency
                + "," + id + ",Silver rounds #" + QByteArray::number(i);
        }
        text += date + line + "\r\n";
    }
    return text;
}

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
            file.write(TradeHistory(HistoryRows));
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
    TVTRTransactionRepository &Repository() { return FRepository; }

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

// The rows an import stored, as the engine itself would insert them: every column's value
// worked out beforehand, the asset by its id.
struct TStoredRow
{
    std::string Date;
    std::string Type;
    int64_t AssetId = 0;
    double FineOunces = 0;
    std::string Currency;
    double OriginalAmount = 0;
    double FeeAmount = 0;
    double CadPerUsdRate = 0;
    double AmountCAD = 0;
    double CashEffectCAD = 0;
    std::string Source;
    std::string ExternalID;
    std::string Description;
};

std::vector<TStoredRow> StoredRows(TImportSetting &ASetting)
{
    std::map<QString, int64_t> assetIds;
    SQLite::Statement assets(ASetting.Connection(), "SELECT code, id FROM assets");
    while (assets.executeStep())
        assetIds[QString::fromStdString(assets.getColumn(0).getString())]
            = assets.getColumn(1).getInt64();

    QList<TVTRTransaction> ledger = ASetting.Repository().LoadTransactions();
    std::reverse(ledger.begin(), ledger.end());
    std::vector<TStoredRow> rows;
    for (const TVTRTransaction &row : ledger)
        rows.push_back({FormatIsoDate(row.TransactionDate).toStdString(),
                        row.TransactionType.toStdString(), assetIds[row.AssetCode], row.FineOunces,
                        row.TransactionCurrency.toStdString(), row.OriginalAmount, row.FeeAmount,
                        row.CadPerUsdRate, row.AmountCAD, row.CashEffectCAD,
                        row.Source.toStdString(), row.ExternalID.toStdString(),
                        row.Description.toStdString()});
    return rows;
}

// SQLite's own speed for the same rows: one prepared insert, rebound for every row, each
// row committed on its own like an import commits it.
void InsertWithOneCommitEach(SQLite::Database &AConnection, const std::vector<TStoredRow> &ARows)
{
    SQLite::Statement insert(
        AConnection,
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
        "fine_ounces, transaction_currency, original_amount, fee_amount, cad_per_usd_rate, "
        "amount_cad, cash_effect_cad, source, external_id, description) VALUES (1, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TStoredRow &row : ARows) {
        insert.reset();
        insert.bindNoCopy(1, row.Date);
        insert.bindNoCopy(2, row.Type);
        insert.bind(3, row.AssetId);
        insert.bind(4, row.FineOunces);
        insert.bindNoCopy(5, row.Currency);
        insert.bind(6, row.OriginalAmount);
        insert.bind(7, row.FeeAmount);
        if (row.CadPerUsdRate > 0)
            insert.bind(8, row.CadPerUsdRate);
        else
            insert.bind(8);
        insert.bind(9, row.AmountCAD);
        insert.bind(10, row.CashEffectCAD);
        insert.bindNoCopy(11, row.Source);
        insert.bindNoCopy(12, row.ExternalID);
        insert.bindNoCopy(13, row.Description);
        insert.exec();
    }
}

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
    const std::vector<TStoredRow> rows = StoredRows(setting);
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
            = SecondsOf([&] { InsertWithOneCommitEach(setting.Connection(), rows); });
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
