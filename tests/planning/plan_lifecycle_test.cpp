/*
 * Exercises the weekly plan lifecycle against a fresh database: implementing a calculated plan,
 * completing it from purchases the dealer import stores later, and removing a plan that still
 * awaits its CSV. Implementing writes the plan row and, when the contribution is worth recording,
 * a WEEKLY_PLAN contribution transaction linked to it; a plan that buys metal then stays
 * AWAITING_CSV until CompleteWeeklyPlanAfterImport finds SGB_CSV buys stored since its
 * implementation. The helpers backdate stored timestamps with direct SQL so a case controls which
 * purchases fall after which plan, and read columns back as text through the fixture.
 */
#include "planning_fixture.h"

#include "planning/plan_lifecycle.h"

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::PlanInput;
using test::PlanResult;

class WeeklyPlanLifecycleTest : public test::PlanningTest
{
protected:
    TVTRImplementedWeeklyPlan Implement(const TVTRWeeklyPlanInput &AInput,
                                        const TVTRWeeklyPlanResult &AResult, double ARate = 0)
    {
        // The rate defaults to 0; the USD tests pass the rate their plan was calculated at.
        return ImplementWeeklyPlan(Connection(), Plans(), Transactions(), AInput, AResult, ARate);
    }

    // A purchase as the dealer import stores it, in CAD; AStoredUtc backdates its storing
    // time when given.
    qint64 ImportedBuy(const char *AAsset, double AAmountCAD, double AFineOunces,
                       const char *ASource = "SGB_CSV", const char *AStoredUtc = nullptr)
    {
        // Static, so each call in the test process gets its own ExternalID and no two imported
        // rows share one.
        static int nextExternalId = 1;
        TVTRTransaction row;
        row.TransactionDate = Day(2026, 7, 16);
        row.TransactionType = QStringLiteral("BUY");
        row.AssetCode = QString::fromUtf8(AAsset);
        row.FineOunces = AFineOunces;
        row.TransactionCurrency = QStringLiteral("CAD");
        row.OriginalAmount = AAmountCAD;
        row.Source = QString::fromUtf8(ASource);
        row.ExternalID = QStringLiteral("T-%1").arg(nextExternalId++);
        const qint64 id = Transactions().AddTransaction(row);
        // Runs after AddTransaction and overwrites the stored created_utc with the given
        // timestamp.
        if (AStoredUtc)
            Exec(QStringLiteral("UPDATE transactions SET created_utc = '%1' WHERE id = %2")
                     .arg(QString::fromUtf8(AStoredUtc))
                     .arg(id)
                     .toUtf8()
                     .constData());
        return id;
    }

    // Returns the id of the plan it completed, or 0 when none was completed.
    qint64 CompleteAfterImport() { return CompleteWeeklyPlanAfterImport(Connection(), Plans()); }

    // Moves a plan's implementation (and completion, when it has one) to AUtc.
    void Backdate(qint64 APlanID, const char *AUtc)
    {
        // The CASE keeps an uncompleted plan's completed_utc NULL and otherwise moves it to the
        // same time as the implementation.
        Exec(QStringLiteral("UPDATE weekly_plans SET implemented_utc = '%1', completed_utc = "
                            "CASE WHEN completed_utc IS NULL THEN NULL ELSE '%1' END WHERE id = %2")
                 .arg(QString::fromUtf8(AUtc))
                 .arg(APlanID)
                 .toUtf8()
                 .constData());
    }

    // Returns the id of the contribution transaction deleted with the plan, or 0 when the plan had
    // none.
    qint64 Remove(qint64 APlanID)
    {
        return RemoveAwaitingWeeklyPlan(Connection(), Plans(), Transactions(), APlanID);
    }

    std::string TransactionColumn(qint64 ATransactionID, const char *AColumn)
    {
        // Reads one column as text, so REAL amounts compare as strings such as "50.0".
        return Single(std::string("SELECT ") + AColumn
                      + " FROM transactions WHERE id = " + std::to_string(ATransactionID));
    }
};

TEST_F(WeeklyPlanLifecycleTest, ImplementingAPlanThatBuysMetalRecordsTheContribution)
{
    // Gold and silver buys make this a metal purchase, so the plan waits for the dealer CSV.
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(250), PlanResult(199.6, 202.57));
    EXPECT_TRUE(plan.MetalPurchase);
    ASSERT_GT(plan.PlanID, 0);
    ASSERT_GT(plan.ContributionTransactionID, 0);
    EXPECT_EQ(PlanColumn(plan.PlanID, "status"), "AWAITING_CSV");
    EXPECT_EQ(PlanColumn(plan.PlanID, "contribution_transaction_id"),
              std::to_string(plan.ContributionTransactionID));

    // The ledger starts empty, so the contribution is its only row.
    const QList<TVTRTransaction> ledger = Transactions().LoadTransactions();
    ASSERT_EQ(ledger.size(), 1);
    const TVTRTransaction &row = ledger.first();
    EXPECT_EQ(row.ID, plan.ContributionTransactionID);
    // The contribution is dated on the plan date and, being CAD, its AmountCAD and CashEffectCAD
    // equal the typed 250 with no fee or rate.
    EXPECT_EQ(row.TransactionDate, Day(2026, 7, 17));
    EXPECT_EQ(row.TransactionType, QStringLiteral("CONTRIBUTION"));
    EXPECT_EQ(row.AssetCode, QStringLiteral("CASH"));
    EXPECT_EQ(row.FineOunces, 0);
    EXPECT_EQ(row.TransactionCurrency, QStringLiteral("CAD"));
    EXPECT_EQ(row.OriginalAmount, 250);
    EXPECT_EQ(row.FeeAmount, 0);
    EXPECT_EQ(row.CadPerUsdRate, 0);
    EXPECT_EQ(row.AmountCAD, 250);
    EXPECT_EQ(row.CashEffectCAD, 250);
    EXPECT_EQ(row.Source, QStringLiteral("WEEKLY_PLAN"));
    // The ExternalID embeds the plan id; AContributionTheLedgerWouldSkipFailsTheImplement builds a
    // clash from this pattern.
    EXPECT_EQ(row.ExternalID, QStringLiteral("WEEKLY_PLAN_%1_CONTRIBUTION").arg(plan.PlanID));
    EXPECT_EQ(row.Description, QStringLiteral("Weekly contribution for plan #%1").arg(plan.PlanID));
}

TEST_F(WeeklyPlanLifecycleTest, APlanWithoutMetalIsCompletedAtOnce)
{
    // A gold buy of 0.004 counts as no metal purchase, so the plan completes in the same call that
    // implements it.
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(50), PlanResult(0.004, 0));
    EXPECT_FALSE(plan.MetalPurchase);
    EXPECT_EQ(PlanColumn(plan.PlanID, "status"), "COMPLETED");
    EXPECT_EQ(PlanColumn(plan.PlanID, "completed_utc"), PlanColumn(plan.PlanID, "implemented_utc"));
    EXPECT_EQ(TransactionColumn(plan.ContributionTransactionID, "original_amount"), "50.0");
    EXPECT_EQ(TransactionColumn(plan.ContributionTransactionID, "source"), "WEEKLY_PLAN");
    EXPECT_EQ(PlanColumn(plan.PlanID, "contribution_transaction_id"),
              std::to_string(plan.ContributionTransactionID));
    // Completion clears the waiting state.
    EXPECT_FALSE(Plans().HasAwaitingCsvPlan());

    // Nothing waits, so the next week can be implemented.
    EXPECT_GT(Implement(PlanInput(50), PlanResult(10, 0)).PlanID, plan.PlanID);
}

TEST_F(WeeklyPlanLifecycleTest, AContributionOfNothingRecordsNoTransaction)
{
    // A contribution of 0 and one of 0.004 are both too small to record.
    for (const double contribution : {0.0, 0.004}) {
        SCOPED_TRACE(contribution);
        // Each PlanResult(100, 0) leaves a plan awaiting its CSV, which would refuse the next
        // iteration's implement; emptying the table resets that.
        Exec("DELETE FROM weekly_plans");
        const TVTRImplementedWeeklyPlan plan
            = Implement(PlanInput(contribution), PlanResult(100, 0));
        EXPECT_EQ(plan.ContributionTransactionID, 0);
        EXPECT_EQ(PlanColumn(plan.PlanID, "contribution_transaction_id"), "<null>");
        EXPECT_EQ(Count("transactions"), 0);
        // The loaded record reports the NULL link as 0.
        EXPECT_EQ(Plans().LoadRecentPlans(0).first().ContributionTransactionID, 0);
    }
}

TEST_F(WeeklyPlanLifecycleTest, AUsdContributionCarriesTheRateOfTheCalculation)
{
    TVTRWeeklyPlanInput input = PlanInput(100);
    input.BaseCurrency = QStringLiteral("USD");
    // 100 USD at 1.35 CAD per USD is stored as 135 CAD, and the plan row keeps the same rate.
    const TVTRImplementedWeeklyPlan plan = Implement(input, PlanResult(50, 0), 1.35);
    EXPECT_EQ(TransactionColumn(plan.ContributionTransactionID, "transaction_currency"), "USD");
    EXPECT_EQ(TransactionColumn(plan.ContributionTransactionID, "cad_per_usd_rate"), "1.35");
    EXPECT_EQ(TransactionColumn(plan.ContributionTransactionID, "amount_cad"), "135.0");
    EXPECT_EQ(PlanColumn(plan.PlanID, "usd_cad_rate"), "1.35");
}

TEST_F(WeeklyPlanLifecycleTest, RefusesWhileAPlanWaitsAndWritesNothing)
{
    // A gold buy of 100 leaves this plan AWAITING_CSV.
    Implement(PlanInput(250), PlanResult(100, 0));
    // Even a plan with no buys is refused while another waits.
    EXPECT_EQ(ErrorOf([&] { Implement(PlanInput(250), PlanResult(0, 0)); }),
              QStringLiteral("A weekly plan is already awaiting an updated Silver Gold Bull CSV."
                             "\r\n\r\nImport the updated CSV before implementing another plan."));
    // One plan and its one contribution remain: the refused call wrote nothing.
    EXPECT_EQ(Count("weekly_plans"), 1);
    EXPECT_EQ(Count("transactions"), 1);
}

TEST_F(WeeklyPlanLifecycleTest, AFailedImplementLeavesNeitherPlanNorTransaction)
{
    // A USD plan without a rate is stored, then its contribution is refused by the ledger.
    TVTRWeeklyPlanInput input = PlanInput(100);
    input.BaseCurrency = QStringLiteral("USD");
    EXPECT_EQ(ErrorOf([&] { Implement(input, PlanResult(50, 0), 0); }),
              QStringLiteral("A CAD per USD exchange rate is required for USD transactions."));
    // Neither row survives, so the plan insert was undone together with the refused contribution.
    EXPECT_EQ(Count("weekly_plans"), 0);
    EXPECT_EQ(Count("transactions"), 0);

    // The connection is usable again: the transaction was closed.
    EXPECT_GT(Implement(PlanInput(100), PlanResult(50, 0)).PlanID, 0);
}

TEST_F(WeeklyPlanLifecycleTest, AContributionTheLedgerWouldSkipFailsTheImplement)
{
    // The next plan will be number 1; a ledger row already claims its contribution id.
    TVTRTransaction stray;
    stray.TransactionDate = Day(2026, 7, 1);
    stray.TransactionType = QStringLiteral("CONTRIBUTION");
    stray.AssetCode = QStringLiteral("CASH");
    stray.TransactionCurrency = QStringLiteral("CAD");
    stray.OriginalAmount = 75;
    stray.Source = QStringLiteral("WEEKLY_PLAN");
    stray.ExternalID = QStringLiteral("WEEKLY_PLAN_1_CONTRIBUTION");
    Transactions().AddTransaction(stray);

    // The clashing ExternalID makes the ledger skip the contribution, which the implement reports
    // as a failure and undoes, plan row included.
    EXPECT_EQ(ErrorOf([&] { Implement(PlanInput(250), PlanResult(100, 0)); }),
              QStringLiteral("The weekly plan contribution could not be recorded."));
    EXPECT_EQ(Count("weekly_plans"), 0);
    // Only the stray row remains.
    EXPECT_EQ(Count("transactions"), 1);
}

TEST_F(WeeklyPlanLifecycleTest, APlanIsCompletedWithTheImportedBuysStoredSinceItsImplementation)
{
    AddContribution(5000);
    // Stored before the plan: an earlier week's purchases, never this plan's.
    ImportedBuy("GOLD", 999, 0.25, "SGB_CSV", "2026-07-01T10:00:00.000Z");
    // Backdated to 2026-07-10 so the 07-01 buy falls before it and the buys stored below without a
    // timestamp fall after it.
    const qint64 waiting = Implement(PlanInput(250), PlanResult(199.6, 202.57)).PlanID;
    Backdate(waiting, "2026-07-10T10:00:00.000Z");
    // A second plan cannot arise through the planner; the table may still hold one.
    Exec("INSERT INTO weekly_plans (portfolio_id, plan_date, base_currency, gold_spot_price, "
         "silver_spot_price, current_gold_value, current_silver_value, current_cash_value, "
         "recommended_gold_amount, recommended_silver_amount, recommended_cash_retained, "
         "projected_gold_percent, projected_silver_percent, projected_cash_percent, status, "
         "implemented_utc) VALUES (1, '2026-07-24', 'CAD', 3500, 40, 0, 0, 0, 10, 0, 0, 0, 0, 0, "
         "'AWAITING_CSV', '9999-01-01T00:00:00.000Z')");

    // Nothing imported yet, or only rows the dealer import did not store.
    EXPECT_EQ(CompleteAfterImport(), 0);
    // A MANUAL buy is stored after the plan but is not a dealer-import row, so it completes
    // nothing.
    ImportedBuy("GOLD", 500, 0.1, "MANUAL");
    EXPECT_EQ(CompleteAfterImport(), 0);
    EXPECT_EQ(PlanColumn(waiting, "status"), "AWAITING_CSV");

    // Purchases of two imports, the first of which never got to complete the plan.
    ImportedBuy("GOLD", 120, 0.03);
    ImportedBuy("SILVER", 95.5, 2.25);
    ImportedBuy("GOLD", 70, 0.02);
    // The backdated plan is the one completed; the inserted plan's 9999 implementation time lies
    // after every buy.
    EXPECT_EQ(CompleteAfterImport(), waiting);
    EXPECT_EQ(PlanColumn(waiting, "status"), "COMPLETED");
    const TVTRWeeklyPlanRecord completed = Plans().LoadRecentPlans(0).last();
    ASSERT_EQ(completed.ID, waiting);
    // 190 = 120 + 70 from the two imports; the 999 buy stored before the implementation and the
    // MANUAL 500 are not counted.
    EXPECT_DOUBLE_EQ(completed.ActualGoldAmount, 190);
    EXPECT_DOUBLE_EQ(completed.ActualSilverAmount, 95.5);
    // Ounces sum the same way: 0.03 + 0.02 = 0.05.
    EXPECT_DOUBLE_EQ(completed.ActualGoldFineOunces, 0.05);
    EXPECT_DOUBLE_EQ(completed.ActualSilverFineOunces, 2.25);
    EXPECT_FALSE(completed.CompletedUtc.isEmpty());
    // The inserted plan still awaits its CSV.
    EXPECT_TRUE(Plans().HasAwaitingCsvPlan());
}

TEST_F(WeeklyPlanLifecycleTest, ThePurchasesACompletedPlanClaimedNeverCompleteTheNext)
{
    AddContribution(5000);
    const qint64 first = Implement(PlanInput(250), PlanResult(100, 0)).PlanID;
    // Backdated so the buy stored on 07-04 falls after it.
    Backdate(first, "2026-07-03T10:00:00.000Z");
    ImportedBuy("GOLD", 100, 0.03, "SGB_CSV", "2026-07-04T10:00:00.000Z");
    ASSERT_EQ(CompleteAfterImport(), first);
    EXPECT_EQ(PlanColumn(first, "actual_gold_amount_cad"), "100.0");
    // Pins the first plan's completion to a known time after the purchase it claimed; only one
    // plan exists yet, so the unfiltered UPDATE touches only it.
    Exec("UPDATE weekly_plans SET completed_utc = '2026-07-05T10:00:00.000Z'");

    // The next plan waits until an import stores purchases of its own.
    const qint64 second = Implement(PlanInput(250), PlanResult(0, 80)).PlanID;
    // The 07-04 buy already belongs to the first plan, so the second has no purchases of its own
    // yet.
    EXPECT_EQ(CompleteAfterImport(), 0);
    EXPECT_EQ(PlanColumn(second, "status"), "AWAITING_CSV");
    ImportedBuy("SILVER", 80, 2);
    // Only the new 80 of silver counts toward the second plan, and the first plan's actuals stay
    // as they were.
    EXPECT_EQ(CompleteAfterImport(), second);
    EXPECT_EQ(PlanColumn(second, "actual_gold_amount_cad"), "0.0");
    EXPECT_EQ(PlanColumn(second, "actual_silver_amount_cad"), "80.0");
    EXPECT_EQ(PlanColumn(first, "actual_silver_amount_cad"), "0.0");
}

TEST_F(WeeklyPlanLifecycleTest, AUsdPlanShowsItsCadActualsInUsDollars)
{
    AddContribution(1000);
    TVTRWeeklyPlanInput input = PlanInput(100);
    input.BaseCurrency = QStringLiteral("USD");
    // Plans a gold buy of 200 USD at 1.35 CAD per USD.
    const qint64 plan = Implement(input, PlanResult(200, 0), 1.35).PlanID;
    ImportedBuy("GOLD", 270, 0.07);
    EXPECT_EQ(CompleteAfterImport(), plan);
    const TVTRWeeklyPlanRecord record = Plans().LoadRecentPlans(0).first();
    // The 270 CAD import reads back as 270 / 1.35 = 200 USD, while the stored column keeps CAD.
    EXPECT_DOUBLE_EQ(record.ActualGoldAmount, 200);
    EXPECT_EQ(PlanColumn(plan, "actual_gold_amount_cad"), "270.0");
}

TEST_F(WeeklyPlanLifecycleTest, RemovingAnAwaitingPlanDeletesItsContribution)
{
    // A contribution tied to no plan, which removal must keep.
    const qint64 kept = AddContribution(1000);
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(250), PlanResult(100, 0));
    // Removal deletes the plan and its contribution and returns that contribution's id.
    EXPECT_EQ(Remove(plan.PlanID), plan.ContributionTransactionID);
    EXPECT_EQ(Count("weekly_plans"), 0);
    ASSERT_EQ(Count("transactions"), 1);
    EXPECT_EQ(Transactions().LoadTransactions().first().ID, kept);
    EXPECT_FALSE(Plans().HasAwaitingCsvPlan());

    const TVTRImplementedWeeklyPlan withoutContribution
        = Implement(PlanInput(0), PlanResult(100, 0));
    // A plan without a contribution is removed with 0 returned, and the kept row is untouched.
    EXPECT_EQ(Remove(withoutContribution.PlanID), 0);
    EXPECT_EQ(Count("weekly_plans"), 0);
    EXPECT_EQ(Count("transactions"), 1);
}

TEST_F(WeeklyPlanLifecycleTest, APlanCompletedMeanwhileCannotBeRemoved)
{
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(250), PlanResult(100, 0));
    ImportedBuy("GOLD", 100, 0.03);
    ASSERT_EQ(CompleteAfterImport(), plan.PlanID);
    EXPECT_EQ(ErrorOf([&] { Remove(plan.PlanID); }),
              QStringLiteral("Only a weekly plan awaiting its SGB CSV can be removed."));
    // The plan, its contribution and the buy all remain.
    EXPECT_EQ(Count("weekly_plans"), 1);
    EXPECT_EQ(Count("transactions"), 2);
}

TEST_F(WeeklyPlanLifecycleTest, AFailedRemovalKeepsThePlan)
{
    // A plan pointing at a ledger row the active portfolio does not own: the plan row is
    // deleted first, then the ledger refuses, and the plan must come back.
    const qint64 foreignTransaction = AddOtherPortfolio();
    // With no contribution of its own, the plan is linked by hand to portfolio 7's transaction.
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(0), PlanResult(100, 0));
    Plans().LinkContributionTransaction(plan.PlanID, foreignTransaction);

    EXPECT_EQ(ErrorOf([&] { Remove(plan.PlanID); }),
              QStringLiteral("The selected transaction could not be deleted."));
    EXPECT_EQ(PlanColumn(plan.PlanID, "status"), "AWAITING_CSV");
    // The one transaction left is portfolio 7's, so nothing was deleted.
    EXPECT_EQ(Count("transactions"), 1);
}

TEST_F(WeeklyPlanLifecycleTest, DeletingTheContributionElsewhereUnlinksThePlan)
{
    const TVTRImplementedWeeklyPlan plan = Implement(PlanInput(250), PlanResult(100, 0));
    Transactions().DeleteTransaction(plan.ContributionTransactionID);
    // Deleting the ledger row clears the plan's link, so removal then has no contribution to
    // delete.
    EXPECT_EQ(Plans().LoadRecentPlans(0).first().ContributionTransactionID, 0);
    EXPECT_EQ(Remove(plan.PlanID), 0);
}

} // namespace
} // namespace vtr
