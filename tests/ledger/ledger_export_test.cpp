/*
 * Checks the CSV export of the stored ledger. LedgerCsv turns the rows into bytes: a UTF-8 byte
 * order mark, a header, then one row per transaction, newest first, with text fields quoted and
 * numbers at fixed decimals. WriteLedgerCsv puts those bytes at a path. The tests require it to
 * replace a file whole, to leave no stray file and to keep an old file intact when the write
 * fails. Further tests check that the dealer importer refuses such a file, and cover the proposed
 * file name and the message shown after export.
 */
#include "ledger_fixture.h"
#include "support/file_size_cap.h"
#include "support/qt_printers.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include "core/errors.h"
#include "import/csv_reading.h"
#include "import/sgb_importer.h"
#include "ledger/ledger_export.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace vtr {
namespace {

using test::Day;

// Unlike the data rows, the header names are unquoted, and each line ends in CRLF.
const QByteArray Header = "ID,Date (yyyy-mm-dd),Type,Asset,Fine oz,Amount,Currency,CAD "
                          "Value,Source,Description\r\n";

// A stored ledger of three rows: a cash contribution whose description holds a comma and
// quotes, a gold purchase paid in US dollars and a sale.
class LedgerExportTest : public test::LedgerTest
{
protected:
    // The ids are kept because the database assigns them and they lead each expected row. The USD
    // purchase checks the CAD value column: 1,900 x 1.3512 = 2,567.28.
    void SetUp() override
    {
        LedgerTest::SetUp();
        TVTRTransaction contribution = test::Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 5000);
        contribution.Description = QStringLiteral("Week 26, \"extra\" cash – été");
        FContribution = Add(contribution);
        TVTRTransaction purchase = test::Row(Day(2026, 7, 2), "BUY", "GOLD", 1, 1900);
        purchase.TransactionCurrency = QStringLiteral("USD");
        purchase.CadPerUsdRate = 1.3512;
        FPurchase = Add(purchase);
        FSale = Add(test::Row(Day(2026, 7, 10), "SELL", "GOLD", 0.25, 620.4));
    }

    TVTRLedgerRows Ledger() { return Repository().LoadLedgerRows(); }

    qint64 FContribution = 0;
    qint64 FPurchase = 0;
    qint64 FSale = 0;
};

// Fine ounces have eight decimals and amounts two. The cash row leaves fine ounces empty, and
// quotes inside a description are doubled.
TEST_F(LedgerExportTest, WritesEveryRowAsShownWithFixedNumbers)
{
    const QByteArray bytes = LedgerCsv(Ledger());
    EXPECT_EQ(bytes,
              "\xEF\xBB\xBF" + Header + QByteArray::number(FSale)
                  + ",\"2026-07-10\",\"Sell\",\"GOLD\",0.25000000,620.40,\"CAD\",620.40,"
                    "\"MANUAL\",\"\"\r\n"
                  + QByteArray::number(FPurchase)
                  + ",\"2026-07-02\",\"Buy\",\"GOLD\",1.00000000,1900.00,\"USD\",2567.28,"
                    "\"MANUAL\",\"\"\r\n"
                  + QByteArray::number(FContribution)
                  + ",\"2026-07-01\",\"Contribution\",\"CASH\",,5000.00,\"CAD\",5000.00,"
                    "\"MANUAL\",\"Week 26, \"\"extra\"\" cash – été\"\r\n");

    // Read back as a CSV reader reads it, each field is what the list shows.
    const QStringList lines = CsvTextToLines(bytes);
    // One header line plus the three stored rows.
    ASSERT_EQ(lines.size(), 4);
    const QList<QStringList> expected = {
        {"ID", "Date (yyyy-mm-dd)", "Type", "Asset", "Fine oz", "Amount", "Currency", "CAD Value",
         "Source", "Description"},
        {QString::number(FSale), "2026-07-10", "Sell", "GOLD", "0.25000000", "620.40", "CAD",
         "620.40", "MANUAL", ""},
        {QString::number(FPurchase), "2026-07-02", "Buy", "GOLD", "1.00000000", "1900.00", "USD",
         "2567.28", "MANUAL", ""},
        {QString::number(FContribution), "2026-07-01", "Contribution", "CASH", "", "5000.00", "CAD",
         "5000.00", "MANUAL", QStringLiteral("Week 26, \"extra\" cash – été")},
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SplitCsvLine(lines.at(i)), expected.at(i));
    }

    // An empty ledger still gives the byte order mark and the header.
    EXPECT_EQ(LedgerCsv(TVTRLedgerRows()), "\xEF\xBB\xBF" + Header);
}

// The old file is 5,000 bytes, longer than the export, so exact equality shows no old tail is
// left. The listing shows no helper file stays beside it.
TEST_F(LedgerExportTest, ReplacesTheFileWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ledger.csv"));
    test::WriteFileBytes(path, QByteArray(5000, 'x'));
    WriteLedgerCsv(path, Ledger());
    EXPECT_EQ(test::ReadFileBytes(path), LedgerCsv(Ledger()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {"ledger.csv"});
}

TEST_F(LedgerExportTest, AFailedWriteLeavesNoFileAndKeepsAnOldOneWhole)
{
    const TVTRLedgerRows ledger = Ledger();
    const auto message = [](const QString &APath, const QString &AReason) {
        return QStringLiteral("The ledger could not be written to %1 (%2); free some space on "
                              "that disk or choose another folder, then export again.")
            .arg(QDir::toNativeSeparators(APath), AReason);
    };

    // A folder where the file should be: it stays as it was, and nothing is left beside it.
    QTemporaryDir folder;
    const QString taken = folder.filePath(QStringLiteral("taken.csv"));
    // A folder at the target path makes the write fail before any data reaches the target.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.csv")));
    EXPECT_THROW(WriteLedgerCsv(taken, ledger), EVTRFileError);
    EXPECT_TRUE(test::ErrorOf([&] { WriteLedgerCsv(taken, ledger); })
                    .startsWith(QStringLiteral("The ledger could not be written to %1 (")
                                    .arg(QDir::toNativeSeparators(taken))));
    // The folder is left in place, and no partial or helper file appears in its parent.
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A disk that fills up half-way: the previous export is kept as it was.
    const QString path = folder.filePath(QStringLiteral("ledger.csv"));
    test::WriteFileBytes(path, "the previous export\r\n");
    QString error;
    {
        // The expected reason is the text of EFBIG, the error raised by writing past a file size
        // limit. The cap holds only inside this block, so the checks after it read and list files
        // freely.
        test::TFileSizeCap cap(128);
        error = test::ErrorOf([&] { WriteLedgerCsv(path, ledger); });
    }
    EXPECT_EQ(error, message(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    // The failed write must not truncate or alter the previous export.
    EXPECT_EQ(test::ReadFileBytes(path), QByteArray("the previous export\r\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {"ledger.csv"});
}

TEST_F(LedgerExportTest, TheDealerImportRefusesTheReportAndStoresNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vantrell_Ledger_2026-07-17.csv"));
    WriteLedgerCsv(path, Ledger());

    const TVTRSilverGoldBullImporter importer(TVTRRegionalFormat(QLocale(QStringLiteral("en_CA"))));
    // The importer lists the columns it found, which are the export's header names, and rejects
    // the file.
    EXPECT_EQ(test::ErrorOf([&] { importer.ImportFile(&Repository(), path, 1.35); }),
              QStringLiteral("The Silver Gold Bull CSV format was not recognized.\r\n\r\n"
                             "Detected columns:\r\nID, Date (yyyy-mm-dd), Type, Asset, Fine oz, "
                             "Amount, Currency, CAD Value, Source, Description"));
    // The three rows from SetUp remain, and none was stored as a dealer import.
    EXPECT_EQ(RowCount(), 3);
    EXPECT_EQ(Single("SELECT COUNT(*) FROM transactions WHERE source = 'SGB_CSV'"), "0");
}

TEST(LedgerExportNames, ProposedFileNameAndExportedMessage)
{
    struct TName
    {
        const char *Name;
        TDateTime Today;
        QString Expected;
    };
    const TName names[] = {
        {"a summer day", Day(2026, 7, 17), "Vantrell_Ledger_2026-07-17.csv"},
        {"month and day padded", Day(2027, 1, 5), "Vantrell_Ledger_2027-01-05.csv"},
        {"the time of day is left out", Day(2026, 12, 31) + 0.99, "Vantrell_Ledger_2026-12-31.csv"},
    };
    for (const TName &row : names) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(LedgerExportFileName(row.Today), row.Expected);
    }

    QTemporaryDir folder;
    const QString inFolder = folder.filePath(QStringLiteral("ledger.csv"));
    struct TPath
    {
        const char *Name;
        QString FileName;
        QString Path;
    };
    const TPath paths[] = {
        {"a full path as it is", inFolder, inFolder},
        {"a relative name from the current folder", QStringLiteral("ledger.csv"),
         QDir::current().absoluteFilePath(QStringLiteral("ledger.csv"))},
    };
    for (const TPath &row : paths) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(LedgerExportedText(row.FileName),
                  QStringLiteral("Ledger exported to:\r\n") + QDir::toNativeSeparators(row.Path));
    }
}

} // namespace
} // namespace vtr
