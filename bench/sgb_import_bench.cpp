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

    TVTRImportResult Import()
    {
        return TVTRSilverGoldBullImporter(TVTRRegionalFormat::Fixed())
            .ImportFile(&FRepository, FFileName, 1.36);
    }

    void EmptyLedger() { ExecSql(FConnection, "DELETE FROM transactions"); }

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

} // namespace
