#include "import_fixture.h"

#include "import/sgb_import_action.h"
#include "planning/plan_lifecycle.h"

#include "history/request_progress.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <cstring>

namespace vtr {
namespace {

using test::DataFile;

class InterruptedImportTest : public test::ImportTest
{
protected:
    // A CAD plan of 17 July 2026 implemented to buy 300 of gold, awaiting the dealer's CSV;
    // returns its id.
    qint64 ImplementGoldPlan()
    {
        TVTRWeeklyPlanInput input;
        input.PlanDate = test::Day(2026, 7, 17);
        input.BaseCurrency = QStringLiteral("CAD");
        input.GoldPrice = 3500;
        input.SilverPrice = 40;
        TVTRWeeklyPlanResult result;
        result.GoldBuyAmount = 300;
        return ImplementWeeklyPlan(Connection(), Plans(), Transactions(), input, result, 0).PlanID;
    }

    // The dealer's history imported from the Weekly Plan page, completing the plan it may.
    TVTRSgbImportOutcome ImportHistoryForPlan(TVTRRequestProgress *AProgress = nullptr)
    {
        return ImportSgbCsvAndCompletePlan(
            Connection(), Transactions(), Plans(), DataFile("sgb_history.csv"), 1.35,
            TVTRSgbImportPage::WeeklyPlan, test::EnglishCanada(), AProgress);
    }
};

// Killed on the application's connection, or as the window's background job on its own.
class AKilledImportTest : public InterruptedImportTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AKilledImportTest, KeepsItsRowsAndTheNextStoresTheRest)
{
    // The child shares this test's LOCALAPPDATA and so its database file.
    QProcess child;
    child.setProgram(QStringLiteral(VANTRELL_INTERRUPTED_IMPORT_CHILD));
    QStringList arguments {DataFile("sgb_history.csv"), QStringLiteral("3")};
    if (GetParam())
        arguments << QStringLiteral("job");
    child.setArguments(arguments);
    child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
        << child.readAllStandardError().toStdString();

    // The deposit and the first two purchases were committed; the fourth row never was.
    EXPECT_EQ(Single("SELECT group_concat(external_id, ' ') FROM (SELECT external_id FROM "
                     "transactions ORDER BY id)"),
              "T-1001 T-1002 T-1003");

    const TVTRImportResult rest = Import(DataFile("sgb_history.csv"), 1.35);
    EXPECT_EQ(rest.RowsRead, 6);
    EXPECT_EQ(rest.RowsImported, 3);
    EXPECT_EQ(rest.RowsSkipped, 3);
    EXPECT_EQ(rest.RowsRejected, 0);
    EXPECT_EQ(rest.ImportedBuyCount, 1);
    EXPECT_DOUBLE_EQ(rest.ImportedGoldAmountCAD, 1010 * 1.35);
    EXPECT_EQ(Single("SELECT group_concat(external_id, ' ') FROM (SELECT external_id FROM "
                     "transactions ORDER BY id)"),
              "T-1001 T-1002 T-1003 T-1004 T-1005 T-1006");
}

INSTANTIATE_TEST_SUITE_P(OnEitherConnection, AKilledImportTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &AInfo) {
                             return AInfo.param ? "AsABackgroundJob" : "OnTheAppConnection";
                         });

TEST_F(InterruptedImportTest, AReimportAfterAKilledImportCompletesThePlanWithEveryPurchase)
{
    struct TCase
    {
        const char *Name;
        const char *RowsToKeep;
        QProcess::ExitStatus Exit;
    };
    const TCase cases[] = {
        {"killed after the first purchases", "3", QProcess::CrashExit},
        {"ended before the plan's completion", "99", QProcess::NormalExit},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        ExecSql(Connection(), "DELETE FROM weekly_plans; DELETE FROM transactions");
        const qint64 planId = ImplementGoldPlan();

        QProcess child;
        child.setProgram(QStringLiteral(VANTRELL_INTERRUPTED_IMPORT_CHILD));
        child.setArguments({DataFile("sgb_history.csv"), QString::fromUtf8(row.RowsToKeep)});
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start();
        ASSERT_TRUE(child.waitForFinished(120000)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitStatus(), row.Exit);

        const TVTRSgbImportOutcome outcome = ImportHistoryForPlan();
        EXPECT_EQ(outcome.CompletedPlanID, planId);
        const TVTRWeeklyPlanRecord plan = Plans().LoadRecentPlans(1).value(0);
        EXPECT_EQ(plan.Status, QStringLiteral("COMPLETED"));
        EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, 2662.5 + 1010 * 1.35);
        EXPECT_DOUBLE_EQ(plan.ActualGoldFineOunces, 1.5);
        EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, 301);
        EXPECT_DOUBLE_EQ(plan.ActualSilverFineOunces, 10);
    }
}

// The window that started an import closed half-way: the import stops, and the purchases it
// never tried may be the plan's, so the plan waits for the next import instead of being
// completed without them.
TEST_F(InterruptedImportTest, ACancelledImportLeavesThePlanWaitingForTheNext)
{
    const qint64 planId = ImplementGoldPlan();

    // Cancelled once the deposit and the first purchase are stored.
    struct TCancel
    {
        TVTRRequestProgress Progress;
        int Stored = 0;
    } cancel;
    sqlite3_update_hook(
        Connection().getHandle(),
        [](void *ACancel, int AOperation, const char *, const char *ATable, sqlite3_int64) {
            auto *state = static_cast<TCancel *>(ACancel);
            if (AOperation == SQLITE_INSERT && std::strcmp(ATable, "transactions") == 0
                && ++state->Stored == 2)
                state->Progress.Cancel();
        },
        &cancel);
    const TVTRSgbImportOutcome stopped = ImportHistoryForPlan(&cancel.Progress);
    sqlite3_update_hook(Connection().getHandle(), nullptr, nullptr);
    EXPECT_TRUE(stopped.Result.Cancelled);
    EXPECT_EQ(stopped.CompletedPlanID, 0);
    EXPECT_TRUE(Plans().HasAwaitingCsvPlan());

    const TVTRSgbImportOutcome rest = ImportHistoryForPlan();
    EXPECT_EQ(rest.CompletedPlanID, planId);
    const TVTRWeeklyPlanRecord plan = Plans().LoadRecentPlans(1).value(0);
    EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, 2662.5 + 1010 * 1.35);
    EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, 301);
}

} // namespace
} // namespace vtr
