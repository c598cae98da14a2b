/*
 * Tests ImportSgbCsvAndCompletePlan, which imports the dealer's CSV and then decides whether the
 * weekly plan waiting for it is completed, and what status and message text to return. Each test
 * implements a waiting plan, runs the action as the Transactions or the Weekly Plan page would,
 * and checks the outcome together with the plan's stored status and actual amounts. Files are
 * built from sgb_history.csv, optionally followed by NewPurchases, so rows stored by an earlier
 * run come back as skipped duplicates. Rejected rows, a locked database, a failing completion, a
 * run that finds only duplicates and an unrecognised format each get their own test.
 */
#include "import_fixture.h"

#include "core/app_info.h"

#include "import/sgb_import_action.h"
#include "planning/plan_lifecycle.h"

namespace vtr {
namespace {

using test::DataFile;
using test::Day;
using test::EnglishCanada;
using test::ErrorOf;

// Two purchases made after the history of sgb_history.csv: silver in CAD, gold in USD.
const QByteArray NewPurchases
    = "2024-07-20 10:00:00,Buy,Silver,25,41.50,12.50,\"1,050.00\",CAD,T-1007,Silver rounds\r\n"
      "2024-07-20 10:01:00,Buy,Gold,0.1,,,US$350.00,USD,T-1008,Gold 1/10 oz\r\n";

// The fixture's database, repositories and fixed clock of 17 July 2026.
class SgbImportActionTest : public test::ImportTest
{
protected:
    // A plan that recommends metal and therefore waits for the dealer CSV.
    qint64 ImplementAwaitingPlan()
    {
        TVTRWeeklyPlanInput input;
        input.PlanDate = Day(2026, 7, 17);
        input.BaseCurrency = QStringLiteral("CAD");
        input.PlannedContribution = 250;
        input.GoldPrice = 3500;
        input.SilverPrice = 40;
        input.CurrentCashValue = 300;
        // The result balances the inputs: the contribution of 250 plus the 300 of cash makes 550,
        // split as 350 gold + 150 silver + 50 kept as cash.
        TVTRWeeklyPlanResult result;
        result.GoldBuyAmount = 350;
        result.SilverBuyAmount = 150;
        result.CashRetainedAmount = 50;
        const TVTRImplementedWeeklyPlan plan
            = ImplementWeeklyPlan(Connection(), Plans(), Transactions(), input, result, 0);
        // Checked here so that every test relying on a waiting plan fails at its source if the
        // plan does not wait.
        EXPECT_TRUE(plan.MetalPurchase);
        return plan.PlanID;
    }

    TVTRSgbImportOutcome Run(const QString &AFileName, TVTRSgbImportPage APage)
    {
        // Every run uses the rate 1.35, so the USD rows can be converted and stored.
        return ImportSgbCsvAndCompletePlan(Connection(), Transactions(), Plans(), AFileName, 1.35,
                                           APage, EnglishCanada());
    }

    TVTRWeeklyPlanRecord Plan(qint64 APlanID)
    {
        // The plan is looked up by id among those LoadRecentPlans(0) returns. When it is missing,
        // ADD_FAILURE records the failure without stopping the test, and the default record makes
        // the expectations that follow fail as well.
        for (const TVTRWeeklyPlanRecord &plan : Plans().LoadRecentPlans(0)) {
            if (plan.ID == APlanID)
                return plan;
        }
        ADD_FAILURE() << "no plan " << APlanID;
        return {};
    }

    QString UpdatedHistory()
    {
        // Each call rewrites updated.csv with the same content: the full history followed by the
        // two new purchases.
        return WriteFile("updated.csv",
                         test::ReadFileBytes(DataFile("sgb_history.csv")) + NewPurchases);
    }
};

TEST_F(SgbImportActionTest, ImportingAFullHistoryCompletesTheWaitingPlanWithEveryNewPurchase)
{
    const qint64 planId = ImplementAwaitingPlan();
    const TVTRSgbImportOutcome outcome
        = Run(DataFile("sgb_history.csv"), TVTRSgbImportPage::Transactions);
    EXPECT_EQ(outcome.Result.RowsImported, 6);
    EXPECT_EQ(outcome.CompletedPlanID, planId);
    EXPECT_EQ(outcome.StatusText, QString());
    EXPECT_EQ(outcome.MessageText,
              outcome.Result.SummaryText(EnglishCanada())
                  + QStringLiteral("\r\n\r\nWeekly plan #%1 was completed from the newly imported "
                                   "SGB buys.")
                        .arg(planId));

    // Old purchases count as well: every buy this import stored.
    const TVTRWeeklyPlanRecord plan = Plan(planId);
    EXPECT_EQ(plan.Status, QStringLiteral("COMPLETED"));
    // The history's gold buys are 2662.5 in CAD plus 1010 USD at 1.35, which is 1363.5, for 4026
    // in all.
    EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, 2662.5 + 1010 * 1.35);
    EXPECT_DOUBLE_EQ(plan.ActualGoldFineOunces, 1.5);
    EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, 301);
    EXPECT_DOUBLE_EQ(plan.ActualSilverFineOunces, 10);
    EXPECT_FALSE(plan.CompletedUtc.isEmpty());

    // Nothing new: no plan sentence, and nothing else completed.
    const TVTRSgbImportOutcome again
        = Run(DataFile("sgb_history.csv"), TVTRSgbImportPage::Transactions);
    // Every row is now a duplicate and the plan is already completed, so there is nothing to
    // complete and the message is the summary alone.
    EXPECT_EQ(again.CompletedPlanID, 0);
    EXPECT_EQ(again.MessageText, again.Result.SummaryText(EnglishCanada()));
}

TEST_F(SgbImportActionTest, TheWeeklyPlanPageSeesOnlyThePurchasesAfterTheLastImport)
{
    // Imported before any plan waited: the purchases complete nothing.
    const TVTRSgbImportOutcome before
        = Run(DataFile("sgb_history.csv"), TVTRSgbImportPage::WeeklyPlan);
    EXPECT_EQ(before.Result.ImportedBuyCount, 3);
    EXPECT_EQ(before.CompletedPlanID, 0);
    EXPECT_EQ(before.StatusText, QString());
    EXPECT_EQ(before.MessageText, before.Result.SummaryText(EnglishCanada()));
    // That import ran a week before the plan.
    ExecSql(Connection(), "UPDATE transactions SET created_utc = '2026-07-10T09:00:00.000Z'");

    const qint64 planId = ImplementAwaitingPlan();
    const TVTRSgbImportOutcome outcome = Run(UpdatedHistory(), TVTRSgbImportPage::WeeklyPlan);
    EXPECT_EQ(outcome.Result.RowsImported, 2);
    EXPECT_EQ(outcome.Result.RowsSkipped, 6);
    EXPECT_EQ(outcome.CompletedPlanID, planId);
    const QString status
        = QStringLiteral("Weekly plan #%1 completed from the newly imported SGB transactions.")
              .arg(planId);
    EXPECT_EQ(outcome.StatusText, status);
    EXPECT_EQ(outcome.MessageText,
              outcome.Result.SummaryText(EnglishCanada()) + QStringLiteral("\r\n\r\n") + status);
    const TVTRWeeklyPlanRecord plan = Plan(planId);
    // The gold purchase of US$350 at 1.35 is 472.5 CAD; the silver one is 1050 CAD for 25 ounces.
    EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, 350 * 1.35);
    EXPECT_DOUBLE_EQ(plan.ActualGoldFineOunces, 0.1);
    EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, 1050);
    EXPECT_DOUBLE_EQ(plan.ActualSilverFineOunces, 25);

    // The next plan waits on: the same file holds no new purchase.
    const qint64 nextPlanId = ImplementAwaitingPlan();
    // The same file again: all 8 rows are duplicates, so the second plan stays waiting and the
    // status says so.
    const TVTRSgbImportOutcome nothingNew = Run(UpdatedHistory(), TVTRSgbImportPage::WeeklyPlan);
    EXPECT_EQ(nothingNew.CompletedPlanID, 0);
    EXPECT_EQ(nothingNew.StatusText,
              QStringLiteral("No new SGB buys were found. The weekly plan "
                             "is still awaiting CSV completion."));
    EXPECT_EQ(nothingNew.MessageText, nothingNew.Result.SummaryText(EnglishCanada()));
    EXPECT_EQ(Plan(nextPlanId).Status, QStringLiteral("AWAITING_CSV"));
}

TEST_F(SgbImportActionTest, AnImportThatRejectsARowCompletesNothingUntilARunGetsThrough)
{
    const qint64 planId = ImplementAwaitingPlan();
    // The gold purchase is in US dollars and no rate is known yet: it cannot be stored.
    const auto run = [&](double ARate) {
        // With a rate of 0 the two USD gold buys, one in the history and one new, are rejected
        // while the CAD rows are stored. That is why the plan is withheld while some buys are
        // already in.
        return ImportSgbCsvAndCompletePlan(Connection(), Transactions(), Plans(), UpdatedHistory(),
                                           ARate, TVTRSgbImportPage::WeeklyPlan, EnglishCanada());
    };
    const TVTRSgbImportOutcome withoutRate = run(0);
    EXPECT_EQ(withoutRate.Result.RowsRejected, 2);
    EXPECT_GT(withoutRate.Result.ImportedBuyCount, 0);
    EXPECT_EQ(withoutRate.CompletedPlanID, 0);
    const QString withheld
        = QStringLiteral(
              "Weekly plan #%1 was not completed because 2 rows of the CSV could not be imported. "
              "Correct the cause shown with the rejected rows and import the CSV again; the rows "
              "already imported are skipped.")
              .arg(planId);
    EXPECT_EQ(withoutRate.StatusText, withheld);
    EXPECT_EQ(withoutRate.MessageText,
              withoutRate.Result.SummaryText(EnglishCanada()) + QStringLiteral("\r\n\r\n")
                  + withheld);
    EXPECT_EQ(Plan(planId).Status, QStringLiteral("AWAITING_CSV"));

    // With the rate the rest goes in, and the plan counts the buys of both runs.
    const TVTRSgbImportOutcome withRate = run(1.35);
    EXPECT_EQ(withRate.Result.RowsRejected, 0);
    EXPECT_EQ(withRate.CompletedPlanID, planId);
    const TVTRWeeklyPlanRecord plan = Plan(planId);
    // The second run adds the two USD buys. The plan totals both runs: gold 2662.5 + 1363.5 +
    // 472.5 = 4498.5 for 1.5 + 0.1 ounces, and silver 301 + 1050 for 10 + 25 ounces.
    EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, 2662.5 + 1010 * 1.35 + 350 * 1.35);
    EXPECT_DOUBLE_EQ(plan.ActualGoldFineOunces, 1.6);
    EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, 301 + 1050);
    EXPECT_DOUBLE_EQ(plan.ActualSilverFineOunces, 35);
}

// The dealer's export always holds the whole history: rows that can never be stored come
// back with every import, so only a rejected row that could be a gold or silver purchase
// holds the plan.
TEST_F(SgbImportActionTest, RowsThatCannotBePurchasesDoNotHoldThePlanBack)
{
    struct TCase
    {
        const char *Name;
        QByteArray Rows;
        int Rejected;
        bool Completed;
    };
    // A platinum buy or an oversized sale can never be a gold or silver purchase, so the plan
    // completes despite them. A gold buy with an unreadable total might be one, so the plan waits.
    const TCase cases[] = {
        {"a platinum buy", "2024-07-19 09:00:00,Buy,Platinum,1,,,\"1,400.00\",CAD,T-2001,Bar\r\n",
         1, true},
        {"a sale of more gold than is held",
         "2024-07-19 09:30:00,Sell,Gold,50,,,\"175,000.00\",CAD,T-2002,Gold bars\r\n", 1, true},
        {"both",
         "2024-07-19 09:00:00,Buy,Platinum,1,,,\"1,400.00\",CAD,T-2001,Bar\r\n"
         "2024-07-19 09:30:00,Sell,Gold,50,,,\"175,000.00\",CAD,T-2002,Gold bars\r\n",
         2, true},
        {"a gold buy whose total cannot be read",
         "2024-07-19 09:45:00,Buy,Gold,1,,,lots,CAD,T-2003,Gold coin\r\n", 1, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both tables are emptied so that each case starts with only its own plan. Implementing
        // the plan stores its contribution again.
        Connection().exec("DELETE FROM weekly_plans");
        Connection().exec("DELETE FROM transactions");
        const qint64 planId = ImplementAwaitingPlan();
        const QString file
            = WriteFile("history.csv",
                        test::ReadFileBytes(DataFile("sgb_history.csv")) + NewPurchases + c.Rows);
        const TVTRSgbImportOutcome outcome = Run(file, TVTRSgbImportPage::WeeklyPlan);
        EXPECT_EQ(outcome.Result.RowsRejected, c.Rejected);
        EXPECT_EQ(outcome.CompletedPlanID, c.Completed ? planId : 0);
        EXPECT_EQ(Plan(planId).Status,
                  c.Completed ? QStringLiteral("COMPLETED") : QStringLiteral("AWAITING_CSV"));
        // The rejected rows are reported either way.
        EXPECT_TRUE(outcome.MessageText.contains(QStringLiteral("First rejected rows:")));
        if (c.Completed) {
            // Completion still counts every stored silver buy: 301 from the history plus 1050 from
            // NewPurchases.
            EXPECT_DOUBLE_EQ(Plan(planId).ActualSilverAmount, 301 + 1050);
        }
    }
}

TEST_F(SgbImportActionTest, AnImportThatMeetsALockedDatabaseCompletesNothing)
{
    const qint64 planId = ImplementAwaitingPlan();
    TVTRSgbImportOutcome locked;
    {
        // A second connection holding BEGIN IMMEDIATE keeps the write lock for the length of the
        // run. All 8 rows (6 from the history, 2 new) are rejected, with the message that names
        // the locked database. The rollback and the end of the block release the lock before the
        // next run.
        SQLite::Database other(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        locked = Run(UpdatedHistory(), TVTRSgbImportPage::Transactions);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(locked.Result.RowsRejected, 8);
    EXPECT_EQ(locked.CompletedPlanID, 0);
    EXPECT_TRUE(locked.MessageText.contains(
        QStringLiteral("Another program is using the Vantrell Planner database")));
    EXPECT_TRUE(locked.MessageText.endsWith(
        QStringLiteral("Weekly plan #%1 was not completed because 8 rows of the CSV could not be "
                       "imported. Correct the cause shown with the rejected rows and import the "
                       "CSV again; the rows already imported are skipped.")
            .arg(planId)));
    EXPECT_EQ(Plan(planId).Status, QStringLiteral("AWAITING_CSV"));

    const TVTRSgbImportOutcome unlocked = Run(UpdatedHistory(), TVTRSgbImportPage::Transactions);
    EXPECT_EQ(unlocked.CompletedPlanID, planId);
    EXPECT_DOUBLE_EQ(Plan(planId).ActualSilverAmount, 301 + 1050);
}

TEST_F(SgbImportActionTest, ARunThatFindsOnlyDuplicatesCompletesThePlanAnEarlierRunLeftWaiting)
{
    const qint64 planId = ImplementAwaitingPlan();
    // An earlier run stored every row and then stopped before it could complete the plan.
    Import(UpdatedHistory(), 1.35);
    ASSERT_EQ(Plan(planId).Status, QStringLiteral("AWAITING_CSV"));

    // Nothing new is stored, yet the plan completes from the purchases the earlier run left
    // behind.
    const TVTRSgbImportOutcome again = Run(UpdatedHistory(), TVTRSgbImportPage::WeeklyPlan);
    EXPECT_EQ(again.Result.RowsImported, 0);
    EXPECT_EQ(again.CompletedPlanID, planId);
    EXPECT_EQ(again.StatusText,
              QStringLiteral("Weekly plan #%1 completed from the newly imported SGB transactions.")
                  .arg(planId));
    EXPECT_DOUBLE_EQ(Plan(planId).ActualSilverAmount, 301 + 1050);
}

// The plan's completion fails after every row was stored: the summary of the stored rows
// still goes out, with why the plan waits, and a later import completes it.
TEST_F(SgbImportActionTest, AFailedCompletionKeepsTheImportedRowsAndSaysWhyThePlanWaits)
{
    const qint64 planId = ImplementAwaitingPlan();
    // The temporary trigger aborts every update of weekly_plans. The rows are therefore stored,
    // but marking the plan completed fails.
    ExecSql(Connection(),
            "CREATE TEMP TRIGGER refuse_completion BEFORE UPDATE ON weekly_plans "
            "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
    TVTRSgbImportOutcome failed;
    // ErrorOf returning an empty string shows that the failure does not escape as an exception; it
    // is reported in StatusText instead.
    EXPECT_EQ(ErrorOf([&] { failed = Run(UpdatedHistory(), TVTRSgbImportPage::WeeklyPlan); }),
              QString());
    EXPECT_EQ(failed.Result.RowsRejected, 0);
    EXPECT_GT(failed.Result.RowsImported, 0);
    EXPECT_EQ(failed.CompletedPlanID, 0);
    EXPECT_TRUE(failed.StatusText.startsWith(
        QStringLiteral("The awaiting weekly plan could not be completed: ")))
        << failed.StatusText.toStdString();
    EXPECT_TRUE(failed.StatusText.endsWith(
        QStringLiteral(" Import the CSV again to complete it; the rows already imported are "
                       "skipped.")));
    EXPECT_EQ(failed.MessageText,
              failed.Result.SummaryText(EnglishCanada()) + QStringLiteral("\r\n\r\n")
                  + failed.StatusText);
    EXPECT_EQ(Plan(planId).Status, QStringLiteral("AWAITING_CSV"));

    ExecSql(Connection(), "DROP TRIGGER refuse_completion");
    // With the trigger gone, every row is a duplicate, and the run still completes the waiting
    // plan.
    const TVTRSgbImportOutcome again = Run(UpdatedHistory(), TVTRSgbImportPage::WeeklyPlan);
    EXPECT_EQ(again.CompletedPlanID, planId);
    EXPECT_DOUBLE_EQ(Plan(planId).ActualSilverAmount, 301 + 1050);
}

TEST_F(SgbImportActionTest, AFileProblemStoresNothingAndCompletesNothing)
{
    const qint64 planId = ImplementAwaitingPlan();
    // An unknown header stops the import with an error listing the columns found. The plan waits,
    // and the only row in the ledger is the one its implementation stored.
    EXPECT_EQ(
        ErrorOf([&] { Run(DataFile("unknown_format.csv"), TVTRSgbImportPage::Transactions); }),
        QStringLiteral("The Silver Gold Bull CSV format was not recognized.\r\n\r\n"
                       "Detected columns:\r\nWhen, What, Qty"));
    EXPECT_EQ(Plan(planId).Status, QStringLiteral("AWAITING_CSV"));
    EXPECT_EQ(RowCount(), 1); // the plan's contribution
}

} // namespace
} // namespace vtr
