/*
 * Checks that an import of a whole file stores, skips and refuses exactly what feeding its rows
 * one at a time through AddTransaction would. For each case the ledger is set up twice from the
 * same rows: once for Import and once for StoreOneByOne. The full text of both resulting ledgers
 * is compared, along with the import's counts and its error message, which is rebuilt from the
 * rejection lines. StartLedger must run before each path, because LedgerText includes row ids and
 * the second path would otherwise get higher ones.
 */
#include "import_fixture.h"

#include "import/csv_reading.h"
#include "import/sgb_importer.h"
#include "ledger/ledger_fixture.h"

#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::EnglishCanada;

// A row stored before the file is imported.
TVTRTransaction Stored(TDateTime ADate, const char *AType, const char *AAsset, double AOunces,
                       double AAmount, const char *AExternalID = "")
{
    // Only a row given an external ID gets the SGB_CSV source. The duplicate check then finds a
    // file row with the same ID and skips it, as in the last case.
    TVTRTransaction row = test::Row(ADate, AType, AAsset, AOunces, AAmount);
    if (*AExternalID) {
        row.Source = QStringLiteral("SGB_CSV");
        row.ExternalID = QString::fromLatin1(AExternalID);
    }
    return row;
}

// In every case Imported + Skipped + Rejected equals the number of data rows. For example, the
// last case has 5 rows and expects 2 + 2 + 1.
struct TStoringCase
{
    const char *Name;
    std::vector<TVTRTransaction> Ledger;
    // Data rows after the header "Date,Type,Metal,Quantity,Total,Currency,ID", one date
    // each and in date order, so the import stores them in file order.
    QByteArray Rows;
    struct
    {
        int Imported;
        int Skipped;
        int Rejected;
    } Expected;
};

class ImportStoringTest : public test::ImportTest
{
protected:
    // Every stored row with every value the user can see, all digits of each number.
    QStringList LedgerText()
    {
        // Numbers are written with 17 significant digits, enough to tell any two doubles apart. A
        // holding that differs in its last bit between the two paths therefore fails the
        // comparison.
        QStringList rows;
        for (const TVTRTransaction &row : Ledger()) {
            QStringList values = {QString::number(row.ID), FormatIsoDate(row.TransactionDate),
                                  row.TransactionType,     row.AssetCode,
                                  row.TransactionCurrency, row.Source,
                                  row.ExternalID,          row.Description};
            for (const double value : {row.FineOunces, row.OriginalAmount, row.FeeAmount,
                                       row.CadPerUsdRate, row.AmountCAD, row.CashEffectCAD})
                values.append(QString::number(value, 'g', 17));
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }

    // The ledger as it was before the case, with row ids starting at 1 again.
    void StartLedger(const std::vector<TVTRTransaction> &ARows)
    {
        // Clearing the transactions' entry in sqlite_sequence restarts the AUTOINCREMENT ids at 1.
        // Without it, the second path's rows would get ids after the first path's, and the ledgers
        // would never match.
        ExecSql(Connection(),
                "DELETE FROM transactions; DELETE FROM sqlite_sequence WHERE name "
                "= 'transactions'");
        for (const TVTRTransaction &row : ARows)
            Transactions().AddTransaction(row);
    }

    // The file's rows stored one at a time through AddTransaction after the duplicate
    // check, as an import stores them; returns the rejection lines an import writes.
    QStringList StoreOneByOne(const QString &AFileName)
    {
        // The first line is the header, whose column names ResolveColumns maps. The rate 1.35
        // matches the one the test passes to Import, so USD rows convert the same way on both
        // paths.
        const QStringList lines = ReadCsvFileLines(AFileName);
        const TVTRSgbColumnMap columns = ResolveColumns(SplitCsvLine(lines.first()));
        const QString shortDate = EnglishCanada().Locale().dateFormat(QLocale::ShortFormat);
        QStringList rejections;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const TVTRTransaction row = ParseTradeRow(SplitCsvLine(lines.at(i)), columns,
                                                      lines.at(i), 1.35, EnglishCanada());
            // A row already stored is passed over silently: it adds no rejection line, just as the
            // import counts it as skipped rather than rejected.
            if (Transactions().ExternalTransactionExists(row.Source, row.ExternalID))
                continue;
            try {
                Transactions().AddTransaction(row);
            } catch (const EVTRError &error) {
                rejections.append(
                    EnglishCanada().FormatDate(DateTimeToDate(row.TransactionDate), shortDate)
                    + QLatin1Char(' ') + row.AssetCode + QStringLiteral(": ") + error.Message());
            }
        }
        return rejections;
    }
};

TEST_F(ImportStoringTest, StoresAndRefusesWhatAddTransactionDoesRowByRow)
{
    // The first case traces as follows. Buying 1 and selling 0.4 leaves 0.6 ounces, so the 0.7
    // sale is refused. The USD purchase of 2 brings the holding to 2.6, which the next sale
    // empties, so the final 0.00000002 is refused: 4 imported, 2 rejected. In the last case B-1
    // and S-2 are skipped; S-3 finds nothing held and is refused, then B-4 and S-5 go in.
    const TStoringCase cases[] = {
        {"a sale beyond the holding in the middle of the file",
         {},
         "2024-01-02,Buy,Gold,1,2800.00,CAD,B-1\n"
         "2024-01-03,Sell,Gold,0.4,1200.00,CAD,S-2\n"
         "2024-01-04,Sell,Gold,0.7,2000.00,CAD,S-3\n"
         "2024-01-05,Buy,Gold,2,5600.00,USD,B-4\n"
         "2024-01-06,Sell,Gold,2.6,7300.00,CAD,S-5\n"
         "2024-01-07,Sell,Gold,0.00000002,1.00,CAD,S-6\n",
         {4, 0, 2}},
        {"a sale after a refused purchase",
         {},
         "2024-02-01,Buy,Silver,5,160.00,CAD,B-1\n"
         "2024-02-02,Buy,Silver,10,0,CAD,B-2\n"
         "2024-02-03,Sell,Silver,12,400.00,CAD,S-3\n"
         "2024-02-04,Sell,Silver,5,170.00,CAD,S-4\n"
         "2024-02-05,Sell,Silver,0.00000001,1.00,CAD,S-5\n",
         {3, 0, 2}},
        // Ten lots of 0.1 sum to a hair below one ounce: the whole ounce is within the
        // tolerance, a further hundred-millionth is not.
        {"small lots sold to the last ounce and beyond",
         {},
         "2024-03-01,Buy,Gold,0.1,280.00,CAD,\n"
         "2024-03-02,Buy,Gold,0.1,281.00,CAD,\n"
         "2024-03-03,Buy,Gold,0.1,282.00,CAD,\n"
         "2024-03-04,Buy,Gold,0.1,283.00,CAD,\n"
         "2024-03-05,Buy,Gold,0.1,284.00,CAD,\n"
         "2024-03-06,Buy,Gold,0.1,285.00,CAD,\n"
         "2024-03-07,Buy,Gold,0.1,286.00,CAD,\n"
         "2024-03-08,Buy,Gold,0.1,287.00,CAD,\n"
         "2024-03-09,Buy,Gold,0.1,288.00,CAD,\n"
         "2024-03-10,Buy,Gold,0.1,289.00,CAD,\n"
         "2024-03-11,Sell,Gold,1,2900.00,CAD,\n"
         "2024-03-12,Sell,Gold,0.00000001,1.00,CAD,\n",
         {11, 0, 1}},
        {"sales of both metals against a ledger that holds both",
         {Stored(Day(2023, 5, 1), "BUY", "GOLD", 3, 7000),
          Stored(Day(2023, 5, 2), "BUY", "SILVER", 100, 3000),
          Stored(Day(2024, 6, 1), "SELL", "SILVER", 30, 1000)},
         "2024-04-01,Sell,Gold,2,5000.00,CAD,S-1\n"
         "2024-04-02,Sell,Silver,70.00000001,2500.00,CAD,S-2\n"
         "2024-04-03,Sell,Gold,1.5,3800.00,CAD,S-3\n"
         "2024-04-04,Deposit,,,1000.00,CAD,D-4\n"
         "2024-04-05,Sell,Silver,0.5,20.00,CAD,S-5\n"
         "2024-04-06,Buy,Gold,0.5,1300.00,CAD,B-6\n"
         "2024-04-07,Sell,Gold,1.5,3900.00,CAD,S-7\n",
         {5, 0, 2}},
        {"implausible amounts and quantities",
         {},
         "2024-06-01,Deposit,,,5000000000.00,CAD,D-1\n"
         "2024-06-02,Buy,Gold,2000000,2800.00,CAD,B-2\n"
         "2024-06-03,Buy,Gold,1,2800.00,CAD,B-3\n",
         {1, 0, 2}},
        {"an export imported before, its sale already stored",
         {Stored(Day(2024, 5, 1), "BUY", "GOLD", 1, 2800, "B-1"),
          Stored(Day(2024, 5, 2), "SELL", "GOLD", 1, 2900, "S-2")},
         "2024-05-01,Buy,Gold,1,2800.00,CAD,B-1\n"
         "2024-05-02,Sell,Gold,1,2900.00,CAD,S-2\n"
         "2024-05-03,Sell,Gold,0.5,1500.00,CAD,S-3\n"
         "2024-05-04,Buy,Gold,2,5700.00,CAD,B-4\n"
         "2024-05-05,Sell,Gold,0.5,1500.00,CAD,S-5\n",
         {2, 2, 1}},
    };
    // Every case writes to storing.csv, replacing the previous case's file.
    for (const TStoringCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString file
            = WriteFile("storing.csv", "Date,Type,Metal,Quantity,Total,Currency,ID\n" + row.Rows);

        StartLedger(row.Ledger);
        const TVTRImportResult result = Import(file, 1.35);
        const QStringList imported = LedgerText();

        StartLedger(row.Ledger);
        const QStringList rejections = StoreOneByOne(file);
        const QStringList oneByOne = LedgerText();

        EXPECT_EQ(imported, oneByOne);
        EXPECT_EQ(result.RowsImported, row.Expected.Imported);
        EXPECT_EQ(result.RowsSkipped, row.Expected.Skipped);
        EXPECT_EQ(result.RowsRejected, row.Expected.Rejected);
        EXPECT_EQ(rejections.size(), row.Expected.Rejected);
        // With no rejections the message is empty. Otherwise it is "First rejected rows:" followed
        // by each line, every line ending in CR LF.
        EXPECT_EQ(result.ErrorMessage,
                  rejections.isEmpty() ? QString()
                                       : QStringLiteral("First rejected rows:\r\n")
                          + rejections.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

} // namespace
} // namespace vtr
