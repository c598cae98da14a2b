/*
 * Checks the CSV trade-history importer end to end through the ImportTest fixture, and its
 * row-level pieces directly through ParseTradeRow, ResolveColumns, SplitCsvLine, RowFingerprint,
 * ImportProgressText and SummaryText. Each fixture test imports a data file or a file written on
 * the spot, then compares the returned TVTRImportResult counters and messages with the rows read
 * back from the ledger. The file is read whole before any row is tried. Rows that fail conversion
 * are rejected with their file row number, and the header counts as row 1. The remaining rows go
 * to the ledger in date order, where refusals are described by date and metal. Importing the same
 * rows again counts them as duplicates instead of storing them.
 */
#include "import_fixture.h"

#include "history/request_progress.h"
#include "import/csv_reading.h"
#include "import/import_result.h"
#include "import/sgb_importer.h"

namespace vtr {
namespace {

using test::At;
using test::DataFile;
using test::Day;
using test::EnglishCanada;
using test::ErrorOf;

// Expected values of the four row counters, listed as read, imported, skipped, rejected, so a test
// can write them as a brace list such as {6, 6, 0, 0}; in every expectation here read equals the
// sum of the other three.
struct TCounters
{
    int Read;
    int Imported;
    int Skipped;
    int Rejected;
};

// Uses EXPECT rather than ASSERT, so a run reports every counter that differs instead of stopping
// at the first.
void ExpectCounters(const TVTRImportResult &AResult, const TCounters &AExpected)
{
    EXPECT_EQ(AResult.RowsRead, AExpected.Read);
    EXPECT_EQ(AResult.RowsImported, AExpected.Imported);
    EXPECT_EQ(AResult.RowsSkipped, AExpected.Skipped);
    EXPECT_EQ(AResult.RowsRejected, AExpected.Rejected);
}

// An empty subclass that gives the fixture tests their own suite name while taking every helper
// from test::ImportTest.
class SgbImporterTest : public test::ImportTest
{
};

TEST_F(SgbImporterTest, ImportsAWholeTradeHistory)
{
    // The rate 1.35 only matters for USD rows: the gold total is 2662.50 CAD plus 1010 USD × 1.35
    // = 1363.50, which gives the 4026.00 shown in the summary; the ounces are 1 + 0.5 = 1.5.
    const TVTRImportResult result = Import(DataFile("sgb_history.csv"), 1.35);
    ExpectCounters(result, {6, 6, 0, 0});
    EXPECT_EQ(result.ErrorMessage, QString());
    EXPECT_EQ(result.ImportedBuyCount, 3);
    EXPECT_DOUBLE_EQ(result.ImportedGoldAmountCAD, 2662.50 + 1010 * 1.35);
    EXPECT_DOUBLE_EQ(result.ImportedGoldFineOunces, 1.5);
    // Only buys add to these totals, so the later 5 oz silver sale leaves silver at 10 oz and 301
    // CAD, and the buy count stays 3 out of 6 rows.
    EXPECT_DOUBLE_EQ(result.ImportedSilverAmountCAD, 301);
    EXPECT_DOUBLE_EQ(result.ImportedSilverFineOunces, 10);
    // Summary lines are joined with CRLF, money shows two decimals and ounces show eight, and a
    // blank line separates the counters from the buy totals.
    EXPECT_EQ(result.SummaryText(EnglishCanada()),
              QStringLiteral("Rows read: 6\r\nImported: 6\r\nSkipped as duplicates: 0\r\nRejected: "
                             "0\r\n\r\nNew buys imported: 3\r\nGold: CA$4026.00 / 1.50000000 fine "
                             "oz\r\nSilver: CA$301.00 / 10.00000000 fine oz"));

    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 6);
    // One entry per stored row in ledger order; CAD rows carry a rate of 0, and only the USD row
    // has its rate and a converted amount (1010 × 1.35 = 1363.5).
    const struct
    {
        TDateTime Date;
        const char *Type;
        const char *Asset;
        double Ounces;
        const char *Currency;
        double Amount;
        double Fee;
        double Rate;
        double AmountCAD;
        const char *ExternalID;
        const char *Description;
    } expected[] = {
        {Day(2024, 1, 5), "CONTRIBUTION", "CASH", 0, "CAD", 5000, 0, 0, 5000, "T-1001",
         "E-transfer funding"},
        {Day(2024, 1, 8), "BUY", "GOLD", 1, "CAD", 2662.5, 12.5, 0, 2662.5, "T-1002",
         "Gold Maple Leaf, 1 oz"},
        {Day(2024, 1, 8), "BUY", "SILVER", 10, "CAD", 301, 0, 0, 301, "T-1003",
         "Silver Maple Leaf \"Bullion\", 1 oz"},
        {Day(2024, 2, 12), "BUY", "GOLD", 0.5, "USD", 1010, 0, 1.35, 1363.5, "T-1004",
         "Gold bar 1/2 oz"},
        {Day(2024, 3, 1), "SELL", "SILVER", 5, "CAD", 160.25, 0, 0, 160.25, "T-1005",
         "Sold silver maples"},
        {Day(2024, 3, 15), "WITHDRAWAL", "CASH", 0, "CAD", 250, 0, 0, 250, "T-1006",
         "Cash out to bank"},
    };
    // The loop bound is the ledger size, which was asserted to be 6, so indexing expected stays
    // inside the table; SCOPED_TRACE labels each failure with the row's external id.
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        SCOPED_TRACE(expected[i].ExternalID);
        const TVTRTransaction &row = ledger.at(i);
        EXPECT_EQ(row.TransactionDate, expected[i].Date);
        EXPECT_EQ(row.TransactionType, QString::fromLatin1(expected[i].Type));
        EXPECT_EQ(row.AssetCode, QString::fromLatin1(expected[i].Asset));
        // Amounts read straight from the file are compared exactly, while AmountCAD uses
        // EXPECT_DOUBLE_EQ because 1010 × 1.35 is a product that need not be exact in binary.
        EXPECT_EQ(row.FineOunces, expected[i].Ounces);
        EXPECT_EQ(row.TransactionCurrency, QString::fromLatin1(expected[i].Currency));
        EXPECT_EQ(row.OriginalAmount, expected[i].Amount);
        EXPECT_EQ(row.FeeAmount, expected[i].Fee);
        EXPECT_EQ(row.CadPerUsdRate, expected[i].Rate);
        EXPECT_DOUBLE_EQ(row.AmountCAD, expected[i].AmountCAD);
        EXPECT_EQ(row.Source, QStringLiteral("SGB_CSV"));
        EXPECT_EQ(row.ExternalID, QString::fromLatin1(expected[i].ExternalID));
        EXPECT_EQ(row.Description, QString::fromUtf8(expected[i].Description));
    }
}

TEST_F(SgbImporterTest, ImportingAFileAgainSkipsEveryRowItStored)
{
    // The first file sells its whole holding: measured against today's holding again, the
    // stored sale would be refused instead of recognised.
    for (const char *file : {"sale_before_purchase.csv", "sgb_history.csv", "no_id_column.csv",
                             "computed_totals.csv", "usd_rows.csv"}) {
        SCOPED_TRACE(file);
        // The row count is taken after each first import, because rows stored by earlier files in
        // the loop stay in the ledger.
        const TVTRImportResult first = Import(DataFile(file), 1.35);
        const int stored = RowCount();
        EXPECT_GT(first.RowsImported, 0);

        const TVTRImportResult again = Import(DataFile(file), 1.35);
        // Every row the first pass imported or skipped is now a duplicate, and the rejected count
        // repeats. For example, a first result of {3, 2, 1, 0} must become {3, 0, 3, 0}.
        ExpectCounters(
            again, {first.RowsRead, 0, first.RowsImported + first.RowsSkipped, first.RowsRejected});
        EXPECT_EQ(again.ImportedBuyCount, 0);
        EXPECT_EQ(again.ImportedGoldAmountCAD + again.ImportedSilverAmountCAD, 0);
        // An unchanged row count shows the skipped rows were not written a second time.
        EXPECT_EQ(RowCount(), stored);
    }
    // sgb_history.csv is already stored by the loop. With no new buys, the summary stops after the
    // counters and has no buy-totals block.
    EXPECT_EQ(Import(DataFile("sgb_history.csv"), 1.35).SummaryText(EnglishCanada()),
              QStringLiteral("Rows read: 6\r\nImported: 0\r\nSkipped as duplicates: 6\r\nRejected: "
                             "0"));
}

TEST_F(SgbImporterTest, ProgressCountsTheRowsTriedAndACancelStopsBeforeTheNext)
{
    // The importer reports into the progress object through a pointer; after a full run both the
    // total and the done count equal the rows read.
    TVTRRequestProgress progress;
    const TVTRImportResult all
        = TVTRSilverGoldBullImporter(EnglishCanada())
              .ImportFile(FTransactions.get(), DataFile("sgb_history.csv"), 1.35, &progress);
    EXPECT_EQ(progress.Total(), all.RowsRead);
    EXPECT_EQ(progress.Done(), all.RowsRead);

    // Cancelled before it starts: the file is read, no row is tried, nothing more stored.
    const int stored = RowCount();
    TVTRRequestProgress cancelled;
    // Cancel is called before ImportFile, so the importer has to check the flag before trying the
    // first row.
    cancelled.Cancel();
    const TVTRImportResult none
        = TVTRSilverGoldBullImporter(EnglishCanada())
              .ImportFile(FTransactions.get(), DataFile("computed_totals.csv"), 1.35, &cancelled);
    EXPECT_EQ(cancelled.Done(), 0);
    EXPECT_EQ(none.RowsImported + none.RowsSkipped, 0);
    EXPECT_EQ(RowCount(), stored);
}

// With a total of 0 the text has no counts, and the grouping separator follows the locale: a comma
// for en_CA, a period for de_DE.
TEST(ImportProgressTextTest, CountsInTheUsersNotation)
{
    struct TCase
    {
        int Done;
        int Total;
        const char *Locale;
        const char *Text;
    };
    for (const TCase &c : {TCase {0, 0, "en_CA", "Importing…"},
                           TCase {0, 10000, "en_CA", "Importing… 0 of 10,000 rows"},
                           TCase {4000, 10000, "en_CA", "Importing… 4,000 of 10,000 rows"},
                           TCase {4000, 10000, "de_DE", "Importing… 4.000 of 10.000 rows"}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ImportProgressText(c.Done, c.Total,
                                     TVTRRegionalFormat(QLocale(QLatin1String(c.Locale)))),
                  QString::fromUtf8(c.Text));
    }
}

TEST_F(SgbImporterTest, TwoIdenticalLinesWithoutAnIdStoreOneRow)
{
    // The file has no ID column, so each row is identified by its line fingerprint, and the
    // repeated identical line is counted as skipped rather than stored twice.
    const TVTRImportResult result = Import(DataFile("no_id_column.csv"));
    ExpectCounters(result, {3, 2, 1, 0});
    EXPECT_EQ(result.ImportedBuyCount, 2);
    EXPECT_EQ(result.ImportedSilverFineOunces, 20);
    EXPECT_EQ(result.ImportedGoldFineOunces, 0.1);

    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    // 64-bit FNV-1a of the line, worked out apart from the code under test.
    EXPECT_EQ(ledger.at(0).ExternalID, QStringLiteral("2989829ED618B700"));
    // The id is the fingerprint of the raw line text as written, including its XAU metal code, not
    // of the converted values.
    EXPECT_EQ(ledger.at(1).ExternalID,
              RowFingerprint(QStringLiteral("2024-04-03 10:00:00,BUY,XAU,0.1,280.00")));
    // A row without a description gets this fixed text.
    EXPECT_EQ(ledger.at(0).Description, QStringLiteral("Silver Gold Bull CSV import"));
}

TEST_F(SgbImporterTest, AUsdRowNeedsARateWhileCadRowsAreStored)
{
    // A rate of 0 counts as no rate: the USD row, file row 3, is rejected, while the two CAD rows
    // are still stored.
    const TVTRImportResult withoutRate = Import(DataFile("usd_rows.csv"), 0);
    ExpectCounters(withoutRate, {3, 2, 0, 1});
    EXPECT_EQ(withoutRate.ErrorMessage,
              QStringLiteral("First rejected rows:\r\nRow 3: A USD/CAD rate is required before "
                             "importing USD transactions.\r\n"));
    // When rows are rejected, the summary ends with a blank line followed by the error message.
    EXPECT_EQ(withoutRate.SummaryText(EnglishCanada()),
              QStringLiteral("Rows read: 3\r\nImported: 2\r\nSkipped as duplicates: 0\r\nRejected: "
                             "1\r\n\r\nNew buys imported: 1\r\nGold: CA$0.00 / 0.00000000 fine "
                             "oz\r\nSilver: CA$160.00 / 5.00000000 fine oz\r\n\r\nFirst rejected "
                             "rows:\r\nRow 3: A USD/CAD rate is required before importing USD "
                             "transactions.\r\n"));

    // With a rate the rejected row is imported, converted at that rate.
    const TVTRImportResult withRate = Import(DataFile("usd_rows.csv"), 1.4);
    ExpectCounters(withRate, {3, 1, 2, 0});
    EXPECT_DOUBLE_EQ(withRate.ImportedSilverAmountCAD, 210);
    // Reads the stored columns straight from the table, so the check covers what was written and
    // not just what the ledger API returns.
    EXPECT_EQ(Single("SELECT amount_cad || ' ' || cad_per_usd_rate || ' ' || "
                     "transaction_currency FROM transactions WHERE external_id = 'R-2'"),
              "210.0 1.4 USD");
}

TEST_F(SgbImporterTest, ASaleListedBeforeItsPurchaseIsStoredAfterIt)
{
    const TVTRImportResult result = Import(DataFile("sale_before_purchase.csv"));
    ExpectCounters(result, {2, 2, 0, 0});
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger.at(0).ExternalID, QStringLiteral("B-1"));
    EXPECT_EQ(ledger.at(1).ExternalID, QStringLiteral("S-2"));
    // Ascending database ids show the purchase was inserted before the sale, even though the file
    // lists the sale first.
    EXPECT_LT(ledger.at(0).ID, ledger.at(1).ID);
}

TEST_F(SgbImporterTest, RowsOfOneInstantAreStoredInIdOrderWithoutRegardToCase)
{
    // On 2024-03-07 Toronto is on standard time (UTC−5), so 15:00+00:00 is 10:00 local, the same
    // instant as Z-2. z-0 is one millisecond earlier and is stored first.
    const test::TScopedTimeZone zone("America/Toronto");
    // The same instant written two ways; "Z-2" sorts before "a-1" only when case counts, and
    // then the sale would come before the purchase it sells.
    const QString file = WriteFile("same_instant.csv",
                                   "Date,Type,Metal,Quantity,Total,ID\n"
                                   "2024-03-07 10:00:00,Sell,Gold,1,2900.00,Z-2\n"
                                   "2024-03-07T15:00+00:00,Buy,Gold,1,2800.00,a-1\n"
                                   "2024-03-07 09:59:59.999,Buy,Silver,1,30.00,z-0\n");
    ExpectCounters(Import(file), {3, 3, 0, 0});
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 3);
    EXPECT_EQ(ledger.at(0).ExternalID, QStringLiteral("z-0"));
    EXPECT_EQ(ledger.at(1).ExternalID, QStringLiteral("a-1"));
    EXPECT_EQ(ledger.at(2).ExternalID, QStringLiteral("Z-2"));
}

TEST_F(SgbImporterTest, TenBadRowsAreCountedAndTheFirstEightDescribed)
{
    const TVTRImportResult result = Import(DataFile("ten_bad_rows.csv"));
    // Eleven data rows: ten are rejected, but the message describes only the first eight (rows 2
    // to 9). The one good row, X-11, is stored.
    ExpectCounters(result, {11, 1, 0, 10});
    EXPECT_EQ(result.ErrorMessage,
              QStringLiteral(
                  "First rejected rows:\r\n"
                  "Row 2: Transaction date is not recognized by timestamp parser v2: 2024-13-45\r\n"
                  "Row 3: Transaction type is not recognized: Transfer\r\n"
                  "Row 4: Metal is not recognized: Platinum Eagle  Buy\r\n"
                  "Row 5: Metal quantity is not a valid number: abc\r\n"
                  "Row 6: Transaction total is not a valid number: n/a\r\n"
                  "Row 7: Price is not a valid number: \r\n"
                  "Row 8: Transaction total is missing and could not be calculated.\r\n"
                  "Row 9: Metal quantity is not a valid number: NaN\r\n"));
    // The summary appends the full error message after a blank line.
    EXPECT_TRUE(result.SummaryText(EnglishCanada())
                    .endsWith(QStringLiteral("\r\n\r\n") + result.ErrorMessage));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Single("SELECT external_id FROM transactions"), "X-11");
}

// Numbering here: the header is row 1 and B-1 is row 2; the empty line is row 3 and the
// whitespace-only line is row 4. That makes the Transfer line row 5, yet only two rows count as
// read.
TEST_F(SgbImporterTest, BlankLinesAreNotReadButKeepTheirRowNumbers)
{
    // Blank lines before the header are not rows at all: the header is row 1.
    const QString file = WriteFile("blank_rows.csv",
                                   "\r\n"
                                   "Date,Type,Metal,Quantity,Total,ID\r\n"
                                   "2024-06-01,Buy,Gold,1,2800.00,B-1\r\n"
                                   "\r\n"
                                   " \t \r\n"
                                   "2024-06-02,Transfer,Gold,1,100.00,X-1\r\n");
    const TVTRImportResult result = Import(file);
    ExpectCounters(result, {2, 1, 0, 1});
    EXPECT_EQ(result.ErrorMessage,
              QStringLiteral("First rejected rows:\r\nRow 5: Transaction type is not recognized: "
                             "Transfer\r\n"));
}

// The two sales produce no conversion errors, and the seven Transfer rows (rows 4 to 10) are
// rejected during conversion. The eighth and last described line then belongs to the ledger pass.
TEST_F(SgbImporterTest, BothPassesShareTheEightLinesConversionFirst)
{
    // The sales stand first in the file, and no holding covers them.
    QByteArray content("Date,Type,Metal,Quantity,Total,ID\n"
                       "2024-06-03,Sell,Gold,1,2900.00,S-2\n"
                       "2024-06-02,Sell,Silver,1,30.00,S-1\n");
    QString expected = QStringLiteral("First rejected rows:\r\n");
    for (int row = 4; row <= 10; ++row) {
        content += "2024-06-01,Transfer,Gold,1,100.00,X-" + QByteArray::number(row) + "\n";
        expected
            += QStringLiteral("Row %1: Transaction type is not recognized: Transfer\r\n").arg(row);
    }
    // In date order the silver sale of 2024-06-02 reaches the ledger before the gold sale of
    // 2024-06-03. Its refusal fills the eighth line, so the gold refusal is counted but not
    // described.
    expected += QStringLiteral("2024-06-02 SILVER: The sale exceeds the available silver holding "
                               "of 0.00000000 fine oz.\r\n");

    const TVTRImportResult result = Import(WriteFile("both_passes.csv", content));
    // All nine rows are rejected: seven in conversion and two by the ledger.
    ExpectCounters(result, {9, 0, 0, 9});
    EXPECT_EQ(result.ErrorMessage, expected);
}

TEST_F(SgbImporterTest, WithoutATypeColumnTheDescriptionNamesTheType)
{
    const QString file = WriteFile("description_only.csv",
                                   "Date,Description,Quantity,Total,ID\n"
                                   "2024-02-01,Bought 1 oz Gold Maple,1,2700.00,D-2\n"
                                   "2024-01-31,E-transfer deposit,,5000.00,D-1\n");
    // The description text alone decides the type and metal. The ledger lists D-1 first because
    // its date, 2024-01-31, is earlier.
    ExpectCounters(Import(file), {2, 2, 0, 0});
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger.at(0).TransactionType, QStringLiteral("CONTRIBUTION"));
    EXPECT_EQ(ledger.at(0).AssetCode, QStringLiteral("CASH"));
    EXPECT_EQ(ledger.at(0).OriginalAmount, 5000);
    EXPECT_EQ(ledger.at(0).Description, QStringLiteral("E-transfer deposit"));
    EXPECT_EQ(ledger.at(1).TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(ledger.at(1).AssetCode, QStringLiteral("GOLD"));
    EXPECT_EQ(ledger.at(1).FineOunces, 1);
    EXPECT_EQ(ledger.at(1).OriginalAmount, 2700);
    EXPECT_EQ(ledger.at(1).Description, QStringLiteral("Bought 1 oz Gold Maple"));
}

// Row 3 is the second data row, and its year 1024 is refused during conversion so the message can
// name the row.
TEST_F(SgbImporterTest, AYearTypedWrongIsRejectedByItsRowNumber)
{
    // A date the ledger cannot hold would otherwise be refused there, described by a date
    // that reads as nothing.
    const QString file = WriteFile("typo_year.csv",
                                   "Date,Type,Metal,Quantity,Total,ID\n"
                                   "2024-03-07,Buy,Gold,1,2800.00,B-1\n"
                                   "1024-03-07,Buy,Gold,1,2800.00,B-2\n");
    const TVTRImportResult result = Import(file);
    ExpectCounters(result, {2, 1, 0, 1});
    EXPECT_EQ(result.ErrorMessage,
              QStringLiteral("First rejected rows:\r\nRow 3: Transaction date is not recognized by "
                             "timestamp parser v2: 1024-03-07\r\n"));
}

TEST_F(SgbImporterTest, RowsTheLedgerRefusesAreDescribedByDateAndMetal)
{
    const QString file = WriteFile("oversold.csv",
                                   "Date,Type,Metal,Quantity,Total,ID\n"
                                   "2024-05-02,Buy,Gold,1,2800.00,B-1\n"
                                   "2024-05-10,Sell,Gold,1.5,4200.00,S-2\n"
                                   "2024-05-11,Sell,Silver,2,0,S-3\n");
    const TVTRImportResult result = Import(file);
    // After B-1 the gold holding is 1 oz, so selling 1.5 oz is refused. The silver sale, with a
    // total of 0, is refused for its amount before any holding check is shown.
    ExpectCounters(result, {3, 1, 0, 2});
    EXPECT_EQ(result.ErrorMessage,
              QStringLiteral("First rejected rows:\r\n"
                             "2024-05-10 GOLD: The sale exceeds the available gold holding of "
                             "1.00000000 fine oz.\r\n"
                             "2024-05-11 SILVER: The transaction amount must be greater than "
                             "zero.\r\n"));

    // The user's short date format names the day.
    const TVTRSilverGoldBullImporter german(test::German());
    EXPECT_TRUE(german.ImportFile(&Transactions(), file, 0)
                    .ErrorMessage.contains(QStringLiteral("\r\n10.05.24 GOLD: ")));
}

TEST_F(SgbImporterTest, WithoutATotalTheAmountIsPriceTimesQuantityWithTheFee)
{
    const TVTRImportResult result = Import(DataFile("computed_totals.csv"));
    // Row 4 has nothing to compute a total from and is rejected; the two other rows compute their
    // amounts from price and quantity and keep the fee in FeeAmount.
    ExpectCounters(result, {3, 2, 0, 1});
    EXPECT_EQ(result.ErrorMessage,
              QStringLiteral("First rejected rows:\r\nRow 4: Transaction total is missing and "
                             "could not be calculated.\r\n"));
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger.at(0).TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(ledger.at(0).OriginalAmount, 65);
    EXPECT_EQ(ledger.at(0).FeeAmount, 5);
    EXPECT_EQ(ledger.at(1).TransactionType, QStringLiteral("SELL"));
    EXPECT_EQ(ledger.at(1).OriginalAmount, 55);
    EXPECT_EQ(ledger.at(1).FeeAmount, 5);
    EXPECT_EQ(ledger.at(1).FineOunces, 2);
}

TEST_F(SgbImporterTest, TheAmountColumnIsCashOnACashRowAndOuncesOnAMetalRow)
{
    // On the cash row the Amount cell is taken as money (500, also its cash effect), while on the
    // metal row it is taken as ounces (1) and the total supplies 2700.
    const TVTRImportResult result = Import(DataFile("amount_column.csv"));
    ExpectCounters(result, {2, 2, 0, 0});
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger.at(0).TransactionType, QStringLiteral("CONTRIBUTION"));
    EXPECT_EQ(ledger.at(0).AssetCode, QStringLiteral("CASH"));
    EXPECT_EQ(ledger.at(0).OriginalAmount, 500);
    EXPECT_EQ(ledger.at(0).CashEffectCAD, 500);
    EXPECT_EQ(ledger.at(0).FineOunces, 0);
    EXPECT_EQ(ledger.at(1).TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(ledger.at(1).AssetCode, QStringLiteral("GOLD"));
    EXPECT_EQ(ledger.at(1).FineOunces, 1);
    EXPECT_EQ(ledger.at(1).OriginalAmount, 2700);
    EXPECT_EQ(ledger.at(1).Description, QStringLiteral("1 oz Gold Maple"));
}

TEST_F(SgbImporterTest, DamagedRowsAreRejectedAndTheGoodOnesStored)
{
    QByteArray content("Date,Type,Metal,Quantity,Total,ID,Description\r\n");
    // The byte 0xC3 followed by a space, and 0xFF, are not valid UTF-8, so the whole file is
    // decoded as Windows-1252, as the check on the stored description below expects.
    content += "2024-09-01,Buy,Gold,1,2700.00,Y-1,Caf\xC3 \xFF bar\r\n";
    // The embedded NUL byte makes the quantity cell unreadable; the message shows it as a
    // replacement character after the 1.
    content += "2024-09-02,Buy,Gold,1" + QByteArray(1, '\0') + ",2700.00,Y-2,\r\n";
    // A one-megabyte quantity cell must still produce a short message, which is checked below
    // against a 400-character bound.
    content += "2024-09-03,Buy,Gold," + QByteArray(1024 * 1024, '9') + ",100.00,Y-3,\r\n";
    // The unclosed quote leaves the quantity cell empty, but it ends at the line break: the
    // following rows are still read and numbered as usual.
    content += "2024-09-04,Buy,\"Gold,1,100.00,Y-4,\r\n";
    content += "2024-09-05,Buy,Gold,1,1e308,Y-5,\r\n";
    content += "2024-09-06,Buy,Gold,1e308,100,Y-6,\r\n";
    content += "2024-09-07,Buy,Gold,1,NaN,Y-7,\r\n";
    content += "2024-13-45,Buy,Gold,1,100.00,Y-8,\r\n";
    content += "2024-09-09,Buy,Silver,3,90.00,Y-9,\r\n";
    const QString file = WriteFile("damaged.csv", content);

    // Rows 3 to 9 are rejected and rows 2 and 10 are stored: nine read, two imported, seven
    // rejected.
    const TVTRImportResult result = Import(file);
    ExpectCounters(result, {9, 2, 0, 7});
    // Splitting on CRLF gives the heading, seven row lines, and an empty string after the final
    // CRLF: nine parts in all.
    const QStringList lines = result.ErrorMessage.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    const QString replacement(QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(lines.at(1),
              QStringLiteral("Row 3: Metal quantity is not a valid number: 1") + replacement);
    EXPECT_TRUE(lines.at(2).startsWith(
        QStringLiteral("Row 4: Metal quantity is not a valid number: 9999")));
    EXPECT_LE(lines.at(2).size(), 400);
    EXPECT_EQ(lines.at(3), QStringLiteral("Row 5: Metal quantity is not a valid number: "));
    // 1e308 is a finite double, yet both the total and the quantity cells holding it are rejected,
    // as is the text NaN.
    EXPECT_EQ(lines.at(4), QStringLiteral("Row 6: Transaction total is not a valid number: 1e308"));
    EXPECT_EQ(lines.at(5), QStringLiteral("Row 7: Metal quantity is not a valid number: 1e308"));
    EXPECT_EQ(lines.at(6), QStringLiteral("Row 8: Transaction total is not a valid number: NaN"));
    EXPECT_EQ(lines.at(7),
              QStringLiteral("Row 9: Transaction date is not recognized by timestamp "
                             "parser v2: 2024-13-45"));

    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    // Not UTF-8, so read as Windows-1252.
    EXPECT_EQ(ledger.at(0).Description, QString::fromUtf8("CafÃ ÿ bar"));
    EXPECT_EQ(ledger.at(1).ExternalID, QStringLiteral("Y-9"));
}

TEST_F(SgbImporterTest, ALongRejectionIsShortenedBetweenCharacters)
{
    // The cut falls inside the two UTF-16 halves of a character beyond the first plane.
    const QString prefix = QStringLiteral("Row 2: Metal quantity is not a valid number: ");
    // Pads the message to exactly 398 UTF-16 units, so the four-byte character that follows
    // occupies units 398 and 399.
    const QString kept = prefix + QString(398 - prefix.size(), QLatin1Char('x'));
    // The quantity cell is the padding, then a character outside the Basic Multilingual Plane,
    // then " oz"; the file has no ID column.
    const QString quantity = kept.mid(prefix.size()) + QString::fromUtf8("\U0001F4B0 oz");
    const QString file = WriteFile("long_rejection.csv",
                                   "Date,Type,Metal,Quantity,Total\n2024-09-01,Buy,Gold,"
                                       + quantity.toUtf8() + ",100.00\n");
    const QStringList lines = Import(file).ErrorMessage.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    // The cut lands before the surrogate pair instead of between its halves, and an ellipsis is
    // appended, giving 399 units.
    EXPECT_EQ(lines.at(1), kept + QChar(0x2026));
    EXPECT_TRUE(lines.at(1).isValidUtf16());
}

// Windows-1252 bytes 0xE9 and 0xE8 decode to é and è, so the two lines differ only in one
// character.
TEST_F(SgbImporterTest, RowsOfAWindows1252FileThatDifferOnlyInAccentsAreBothStored)
{
    const QString file = WriteFile("accents.csv",
                                   "Date,Type,Metal,Quantity,Total,Description\r\n"
                                   "2024-09-01,Buy,Gold,1,2700.00,Caf\xE9 bar\r\n"
                                   "2024-09-01,Buy,Gold,1,2700.00,Caf\xE8 bar\r\n");
    // Neither row has an ID, and the fingerprints are taken over the decoded text, so the two rows
    // get different ids and neither is skipped.
    ExpectCounters(Import(file), {2, 2, 0, 0});
    const QList<TVTRTransaction> ledger = Ledger();
    ASSERT_EQ(ledger.size(), 2);
    QStringList descriptions;
    for (const TVTRTransaction &row : ledger) {
        descriptions.append(row.Description);
        EXPECT_EQ(
            row.ExternalID,
            RowFingerprint(QStringLiteral("2024-09-01,Buy,Gold,1,2700.00,") + row.Description));
    }
    // Sorted before comparing, because the test does not fix the order of two rows with the same
    // date.
    descriptions.sort();
    EXPECT_EQ(descriptions,
              QStringList({QString::fromUtf8("Cafè bar"), QString::fromUtf8("Café bar")}));
}

TEST_F(SgbImporterTest, ImportsAFileSavedAsUnicodeText)
{
    const QString text = QString::fromUtf8("Date,Type,Metal,Quantity,Total,ID,Description\r\n"
                                           "2024-09-01,Buy,Gold,1,2700.00,U-1,Médaille d'or\r\n"
                                           "2024-09-02,Sell,Gold,0.5,1400.00,U-2,\r\n");
    for (const test::TUnicodeEncoding &row : test::MarkedUnicodeEncodings) {
        SCOPED_TRACE(row.Name);
        // Clears the table on each pass; otherwise U-1 and U-2 from the first encoding would be
        // skipped as duplicates on every later one.
        ExecSql(Connection(), "DELETE FROM transactions");
        const QByteArray content = test::Encoded(text, row.Encoding);
        const TVTRImportResult result = Import(WriteFile("unicode.csv", content));
        ExpectCounters(result, {2, 2, 0, 0});
        EXPECT_EQ(result.ErrorMessage, QString());
        const QList<TVTRTransaction> ledger = Ledger();
        ASSERT_EQ(ledger.size(), 2);
        EXPECT_EQ(ledger.at(0).ExternalID, QStringLiteral("U-1"));
        EXPECT_EQ(ledger.at(0).Description, QString::fromUtf8("Médaille d'or"));
        EXPECT_EQ(ledger.at(1).Description, QStringLiteral("Silver Gold Bull CSV import"));
        EXPECT_EQ(ledger.at(1).FineOunces, 0.5);
    }
}

// Each case fails before any row is stored, which the row count of 0 at the end confirms across
// all of them.
TEST_F(SgbImporterTest, FileProblemsAreRefusedBeforeAnythingIsStored)
{
    const QString unrecognised = QStringLiteral(
        "The Silver Gold Bull CSV format was not recognized.\r\n\r\nDetected columns:\r\n");
    const QString tooShort
        = QStringLiteral("The CSV file does not contain a header and transaction rows.");
    const struct
    {
        const char *Name;
        QString File;
        QString Message;
    } cases[] = {
        {"missing file", DataFile("no_such_file.csv"),
         QStringLiteral("The selected CSV file does not exist.")},
        {"empty name", QString(), QStringLiteral("The selected CSV file does not exist.")},
        {"a folder", QString::fromUtf8(VANTRELL_TEST_DATA_DIR),
         QStringLiteral("The selected CSV file does not exist.")},
        {"empty file", WriteFile("empty.csv", QByteArray()), tooShort},
        {"only blank lines", WriteFile("blank.csv", "\r\n \r\n"), tooShort},
        {"a header alone", DataFile("header_without_rows.csv"), tooShort},
        {"no date column", DataFile("unknown_format.csv"),
         unrecognised + QStringLiteral("When, What, Qty")},
        {"a type column but no date column",
         WriteFile("no_date.csv", "When,Type,Qty\n2024-01-01,Buy,1\n"),
         unrecognised + QStringLiteral("When, Type, Qty")},
        {"neither type nor description",
         WriteFile("no_type.csv",
                   "\xEF\xBB\xBF\xEF\xBB\xBF Trade Date , Metal,Qty,Total\n"
                   "2024-01-01,Gold,1,100\n"),
         unrecognised + QStringLiteral("Trade Date, Metal, Qty, Total")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Name);
        // ErrorOf yields the error text the call ends with, and it is compared with the whole
        // expected message.
        EXPECT_EQ(ErrorOf([&] { Import(row.File, 1.35); }), row.Message);
    }
    // A null repository is refused with its own message, even when the file itself is valid.
    EXPECT_EQ(ErrorOf([] {
                  TVTRSilverGoldBullImporter().ImportFile(nullptr, DataFile("sgb_history.csv"), 1);
              }),
              QStringLiteral("A transaction repository is required."));
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(SgbImporterTest, AHeaderAndABlankLineImportNothing)
{
    // A header followed only by a blank line reads zero rows, and the summary shows just the four
    // counters.
    const TVTRImportResult result = Import(DataFile("header_only.csv"));
    ExpectCounters(result, {0, 0, 0, 0});
    EXPECT_EQ(result.SummaryText(EnglishCanada()),
              QStringLiteral("Rows read: 0\r\nImported: 0\r\nSkipped as duplicates: 0\r\nRejected: "
                             "0"));
}

TEST(SgbImportResult, SummaryUsesTheRegionalDecimalSeparator)
{
    TVTRImportResult result;
    result.RowsRead = 12;
    result.RowsImported = 9;
    result.RowsSkipped = 1;
    result.RowsRejected = 2;
    result.ImportedBuyCount = 2;
    // The test expects 2662.505 to show as 2662,51 and 1.000000005 as 1,00000001, with a comma
    // decimal separator and no grouping separator in the money amounts.
    result.ImportedGoldAmountCAD = 2662.505;
    result.ImportedGoldFineOunces = 1.000000005;
    result.ImportedSilverAmountCAD = 1234.5;
    result.ImportedSilverFineOunces = 40;
    result.ErrorMessage = QStringLiteral("First rejected rows:\r\nRow 3: x\r\n");
    EXPECT_EQ(result.SummaryText(test::German()),
              QStringLiteral("Rows read: 12\r\nImported: 9\r\nSkipped as duplicates: 1\r\n"
                             "Rejected: 2\r\n\r\nNew buys imported: 2\r\nGold: CA$2662,51 / "
                             "1,00000001 fine oz\r\nSilver: CA$1234,50 / 40,00000000 fine oz"
                             "\r\n\r\nFirst rejected rows:\r\nRow 3: x\r\n"));
    // An error message that is only whitespace is not appended, so the summary does not end with a
    // line break.
    result.ErrorMessage = QStringLiteral(" \r\n");
    EXPECT_FALSE(result.SummaryText(EnglishCanada()).endsWith(QStringLiteral("\r\n")));
}

// The cells of a file with every column, in this order.
const TVTRSgbColumnMap AllColumns
    = ResolveColumns(SplitCsvLine(QStringLiteral("Date,Type,Asset,Quantity,Amount,Total,Price,"
                                                 "Fee,Currency,ID,Description")));

// Splits one line and converts it with the given column map. The raw line is passed along so a row
// without an ID can take its fingerprint as the id. The default rate of 0 means no USD rate.
TVTRTransaction Parse(const QString &ALine, double ARate = 0,
                      const TVTRSgbColumnMap &AColumns = AllColumns)
{
    return ParseTradeRow(SplitCsvLine(ALine), AColumns, ALine, ARate, EnglishCanada());
}

// Each case repairs the cell that made the previous case fail, so the next check in order is
// reached. The order is: date, type, metal, the USD rate, quantity, total, price, and finally an
// uncomputable total.
TEST(SgbTradeRow, ChecksARowInOrder)
{
    const struct
    {
        const char *Line;
        const char *Message;
    } cases[] = {
        {"bad date,Transfer,Platinum,x,,x,x,,USD,,",
         "Transaction date is not recognized by "
         "timestamp parser v2: bad date"},
        {"2024-01-02,Transfer,Platinum,x,,x,x,,USD,, Moved ",
         "Transaction type is not recognized: Transfer Moved"},
        {"2024-01-02,Buy,Platinum,x,,x,x,,USD,,Eagle",
         "Metal is not recognized: Platinum Eagle Buy"},
        {"2024-01-02,Buy,Gold,x,,x,x,,USD,,",
         "A USD/CAD rate is required before importing "
         "USD transactions."},
        {"2024-01-02,Buy,Gold,x,,x,x,,CAD,,", "Metal quantity is not a valid number: x"},
        {"2024-01-02,Buy,Gold,1,,x,x,,CAD,,", "Transaction total is not a valid number: x"},
        {"2024-01-02,Buy,Gold,1,,,x,,CAD,,", "Price is not a valid number: x"},
        {"2024-01-02,Deposit,,,,,,,CAD,,",
         "Transaction total is missing and could not be "
         "calculated."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(ErrorOf([&] { Parse(QString::fromLatin1(row.Line)); }),
                  QString::fromLatin1(row.Message));
    }
    // Without a price column a metal row cannot be priced either.
    const TVTRSgbColumnMap noPrice
        = ResolveColumns(SplitCsvLine(QStringLiteral("Date,Type,Metal,Qty")));
    EXPECT_EQ(ErrorOf([&] { Parse(QStringLiteral("2024-01-02,Buy,Gold,1"), 0, noPrice); }),
              QStringLiteral("Transaction total is missing and could not be calculated."));
}

TEST(SgbTradeRow, BuildsTheTransaction)
{
    // The total "(1,010.00)" is read as 1010, with the parentheses and grouping comma accepted and
    // no sign kept; the Amount cell 99 is not used. The fee "(4.5)" becomes 4.5, and the quantity
    // −0.25 is stored as 0.25.
    const TVTRTransaction usd = Parse(
        QStringLiteral(
            "2024-01-02 13:14:15,Trade,Gold,-0.25,99,\"(1,010.00)\",,(4.5),USD, G-7 ,Bought a bar"),
        1.37);
    EXPECT_EQ(usd.ID, 0);
    EXPECT_EQ(usd.TransactionDate, At(2024, 1, 2, 13, 14, 15));
    EXPECT_EQ(usd.TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(usd.AssetCode, QStringLiteral("GOLD"));
    EXPECT_EQ(usd.FineOunces, 0.25);
    EXPECT_EQ(usd.TransactionCurrency, QStringLiteral("USD"));
    EXPECT_EQ(usd.OriginalAmount, 1010);
    EXPECT_EQ(usd.FeeAmount, 4.5);
    EXPECT_EQ(usd.CadPerUsdRate, 1.37);
    // Conversion leaves the CAD amount and cash effect at 0 and stores only the rate; ID 0 marks a
    // row not yet stored.
    EXPECT_EQ(usd.AmountCAD, 0);
    EXPECT_EQ(usd.CashEffectCAD, 0);
    EXPECT_EQ(usd.Source, QStringLiteral("SGB_CSV"));
    EXPECT_EQ(usd.ExternalID, QStringLiteral("G-7"));
    EXPECT_EQ(usd.Description, QStringLiteral("Bought a bar"));

    // A cash row: no ounces, the amount cell as total, a fee that is not a number is none,
    // and the fingerprint of the raw line as its id.
    const QString line = QStringLiteral("2024-01-03,Withdrawal,,,(75.00),,,n/a,CAD,,");
    const TVTRTransaction cash = Parse(line, 1.37);
    EXPECT_EQ(cash.TransactionType, QStringLiteral("WITHDRAWAL"));
    EXPECT_EQ(cash.AssetCode, QStringLiteral("CASH"));
    EXPECT_EQ(cash.FineOunces, 0);
    EXPECT_EQ(cash.OriginalAmount, 75);
    EXPECT_EQ(cash.FeeAmount, 0);
    // The rate 1.37 passed in is not kept on a CAD row.
    EXPECT_EQ(cash.CadPerUsdRate, 0);
    EXPECT_EQ(cash.ExternalID, RowFingerprint(line));
    EXPECT_EQ(cash.Description, QStringLiteral("Silver Gold Bull CSV import"));

    // A sale whose fee is larger than its proceeds keeps a floor of 0.
    EXPECT_EQ(Parse(QStringLiteral("2024-01-04,Sell,Silver,1,,,30,40,CAD,S,")).OriginalAmount, 0);
}

} // namespace
} // namespace vtr
