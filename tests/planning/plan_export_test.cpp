/*
 * Checks the weekly plan history CSV export: the bytes built by WeeklyPlanHistoryCsv, how
 * WriteWeeklyPlanHistoryCsv replaces a target file, the error raised when writing fails, the
 * proposed file name and the confirmation message. The writer must produce exactly the bytes of
 * WeeklyPlanHistoryCsv, so the byte test fixes the format and the file tests only compare against
 * it. File tests run in temporary folders. They check that a write leaves no extra files and that
 * a failed write keeps the previous contents.
 */
#include "planning/plan_export.h"

#include "support/file_size_cap.h"
#include "support/qt_printers.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace vtr {
namespace {

using test::Day;

// An awaiting plan with long fractions, so per-column rounding shows: spot prices keep ten
// decimals (4567.891234567891 becomes 4567.8912345679), ounces keep eight, and projected percents
// keep four (40.123456 becomes 40.1235).
TVTRWeeklyPlanRecord WaitingPlan()
{
    TVTRWeeklyPlanRecord plan;
    plan.ID = 12;
    plan.PlanDate = Day(2026, 7, 17);
    plan.BaseCurrency = QStringLiteral("CAD");
    plan.ContributionAmount = 1250;
    plan.GoldSpotPrice = 4567.891234567891;
    plan.GoldPremiumPerOunce = 71.04;
    plan.SilverSpotPrice = 52.5;
    plan.SilverPremiumPerOunce = 1.42;
    plan.RecommendedGoldAmount = 600.12;
    plan.RecommendedSilverAmount = 300;
    plan.RecommendedCashRetained = 349.88;
    plan.EstimatedGoldFineOunces = 0.128;
    plan.EstimatedSilverFineOunces = 5.5636818;
    plan.ProjectedGoldPercent = 40.123456;
    plan.ProjectedSilverPercent = 39.87;
    plan.ProjectedCashPercent = 20.006544;
    plan.Status = QStringLiteral("AWAITING_CSV");
    return plan;
}

// Derived from the waiting plan, so only the actual amounts, date, currency and status differ
// between the two rows.
TVTRWeeklyPlanRecord CompletedPlan()
{
    TVTRWeeklyPlanRecord plan = WaitingPlan();
    plan.ID = 11;
    plan.PlanDate = Day(2026, 7, 10);
    plan.BaseCurrency = QStringLiteral("USD");
    plan.ActualGoldAmount = 590.1;
    // 305.555 is written as 305.56, and its variance 305.555 - 300 is written as 5.56.
    plan.ActualSilverAmount = 305.555;
    plan.ActualGoldFineOunces = 0.125;
    plan.ActualSilverFineOunces = 5.6;
    plan.Status = QStringLiteral("COMPLETED");
    return plan;
}

// The header row ends in CRLF, like every data row.
const QByteArray ExpectedHeader
    = "Plan ID,Plan Date,Status,Currency,Contribution,Gold Spot,Gold Premium,Silver Spot,Silver "
      "Premium,Recommended Gold,Actual Gold,Gold Variance,Recommended Silver,Actual Silver,Silver "
      "Variance,Cash Retained,Estimated Gold Oz,Actual Gold Oz,Estimated Silver Oz,Actual Silver "
      "Oz,Projected Gold %,Projected Silver %,Projected Cash %\r\n";

TEST(WeeklyPlanExport, Bytes)
{
    struct TRow
    {
        const char *Name;
        QList<TVTRWeeklyPlanRecord> Plans;
        QByteArray Lines;
    };
    TVTRWeeklyPlanRecord quoted = CompletedPlan();
    // A status outside the known codes is written as given rather than mapped to a label, which
    // lets the test check quote doubling.
    quoted.Status = QStringLiteral("Odd \"manual\" state");
    // Text columns (date, status label, currency) are quoted and numbers are not; variance is
    // actual minus recommended, so a plan with no actuals gets -600.12 and -300.00.
    const TRow rows[] = {
        {"no plans: the header alone", {}, QByteArray()},
        {"waiting then completed",
         {WaitingPlan(), CompletedPlan()},
         "12,\"2026-07-17\",\"Awaiting SGB CSV\",\"CAD\",1250.00,4567.8912345679,71.04,52.50,1.42,"
         "600.12,0.00,-600.12,300.00,0.00,-300.00,349.88,0.12800000,0.00000000,5.56368180,"
         "0.00000000,40.1235,39.8700,20.0065\r\n"
         "11,\"2026-07-10\",\"Completed\",\"USD\",1250.00,4567.8912345679,71.04,52.50,1.42,600.12,"
         "590.10,-10.02,300.00,305.56,5.56,349.88,0.12800000,0.12500000,5.56368180,5.60000000,"
         "40.1235,39.8700,20.0065\r\n"},
        {"quotes inside a text are doubled",
         {quoted},
         "11,\"2026-07-10\",\"Odd \"\"manual\"\" "
         "state\",\"USD\",1250.00,4567.8912345679,71.04,52.50,"
         "1.42,600.12,590.10,-10.02,300.00,305.56,5.56,349.88,0.12800000,0.12500000,5.56368180,"
         "5.60000000,40.1235,39.8700,20.0065\r\n"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // Every result starts with the UTF-8 byte order mark and the header, even for an empty
        // list.
        EXPECT_EQ(WeeklyPlanHistoryCsv(row.Plans),
                  QByteArray("\xEF\xBB\xBF") + ExpectedHeader + row.Lines);
    }
}

TEST(WeeklyPlanExport, ReplacesTheFileWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plans.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is larger than the new export, so any leftover tail would show in the
    // comparison.
    old.write(QByteArray(5000, 'x'));
    old.close();

    WriteWeeklyPlanHistoryCsv(path, {WaitingPlan()});
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), WeeklyPlanHistoryCsv({WaitingPlan()}));
    // Only the target remains; the write leaves no helper files beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {"plans.csv"});
}

TEST(WeeklyPlanExport, UnwritableTargetFailsWithoutLeavingAFile)
{
    QTemporaryDir folder;
    // The parent folder does not exist, so the write must fail.
    const QString path = folder.filePath(QStringLiteral("missing/plans.csv"));
    EXPECT_THROW(WriteWeeklyPlanHistoryCsv(path, {WaitingPlan()}), EVTRFileError);
    // The message starts with a fixed sentence followed by the path, also when the plan list is
    // empty.
    EXPECT_TRUE(test::ErrorOf([&] {
                    WriteWeeklyPlanHistoryCsv(path, {});
                }).startsWith(QStringLiteral("The weekly plan history could not be written to ")));
    // A failed write must not create the target.
    EXPECT_FALSE(QFile::exists(path));

    // A folder where the file should be: the folder stays as it was.
    const QString taken = folder.filePath(QStringLiteral("taken.csv"));
    // A folder holds the target name; the write must throw, leave that folder in place and create
    // no files.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.csv")));
    EXPECT_THROW(WriteWeeklyPlanHistoryCsv(taken, {WaitingPlan()}), EVTRFileError);
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST(WeeklyPlanExport, AWriteCutShortKeepsTheOldFileAndSaysWhyAndWhatToDo)
{
    struct TRow
    {
        const char *Name;
        qsizetype Plans;
    };
    // A short file is written in one go when it is committed, a long one as it is handed
    // over; both stop after 256 bytes.
    const TRow rows[] = {{"a short history", 1}, {"a long history", 200}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("plans.csv"));
        test::WriteFileBytes(path, "the previous export\r\n");
        // Two hundred copies of one plan make the export far longer than the 256-byte cap.
        const QList<TVTRWeeklyPlanRecord> plans(row.Plans, CompletedPlan());

        QString error;
        {
            // The cap applies only inside this block, so reading the file back afterwards is not
            // limited.
            test::TFileSizeCap cap(256);
            error = test::ErrorOf([&] { WriteWeeklyPlanHistoryCsv(path, plans); });
        }
        // The message names the native path and the system text for EFBIG, then tells the user how
        // to recover.
        EXPECT_EQ(
            error,
            QStringLiteral("The weekly plan history could not be written to %1 (%2); "
                           "free some space on that disk or choose another folder, "
                           "then export again.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))));
        // The earlier contents survive, and Hidden in the listing also catches any leftover hidden
        // files.
        EXPECT_EQ(test::ReadFileBytes(path), QByteArray("the previous export\r\n"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList {"plans.csv"});
    }
}

TEST(WeeklyPlanExport, ProposedFileName)
{
    struct TRow
    {
        const char *Name;
        TDateTime Today;
        QString Expected;
    };
    // The name is a fixed prefix plus the date as yyyy-MM-dd, zero-padded; a fractional day just
    // before midnight still gives that day.
    const TRow rows[] = {
        {"a summer day", Day(2026, 7, 17), "Vantrell_Weekly_Plans_2026-07-17.csv"},
        {"month and day padded", Day(2027, 1, 5), "Vantrell_Weekly_Plans_2027-01-05.csv"},
        {"the time of day is left out", Day(2026, 12, 31) + 0.99,
         "Vantrell_Weekly_Plans_2026-12-31.csv"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WeeklyPlanHistoryExportFileName(row.Today), row.Expected);
    }
}

TEST(WeeklyPlanExport, ExportedMessageNamesTheFullPath)
{
    QTemporaryDir folder;
    const QString inFolder = folder.filePath(QStringLiteral("plans.csv"));
    struct TRow
    {
        const char *Name;
        QString FileName;
        QString Path;
    };
    const TRow rows[] = {
        {"a full path as it is", inFolder, inFolder},
        {"a relative name from the current folder", QStringLiteral("week.csv"),
         QDir::current().absoluteFilePath(QStringLiteral("week.csv"))},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // A relative name is resolved against the current folder, and the path follows a CRLF with
        // native separators.
        EXPECT_EQ(WeeklyPlanHistoryExportedText(row.FileName),
                  QStringLiteral("Weekly plan history exported to:\r\n")
                      + QDir::toNativeSeparators(row.Path));
    }
}

} // namespace
} // namespace vtr
