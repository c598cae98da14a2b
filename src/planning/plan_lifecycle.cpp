/*
 * Carries out the writes of a weekly plan's life, each under its own TVTRTransactionGuard on
 * AConnection that is committed only as the last step. Implementing stores the plan first, then
 * its cash contribution ledger row, then links the row back to the plan. Completing reads the
 * oldest awaiting plan's imported buys and records them on that plan. Removing deletes the
 * awaiting plan and then the ledger row the plan pointed to.
 */
#include "planning/plan_lifecycle.h"

#include "core/base_currency.h"
#include "core/errors.h"
#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "storage/sql.h"

namespace vtr {

namespace {

// Builds the contribution's ledger row from the stored plan id; for plan 42 the external id is
// "WEEKLY_PLAN_42_CONTRIBUTION" and the description is "Weekly contribution for plan #42".
TVTRTransaction ContributionTransaction(qint64 APlanID, const TVTRWeeklyPlanInput &AInput,
                                        double AUsdCadRate)
{
    const QString id = QString::number(APlanID);
    TVTRTransaction transaction;
    transaction.TransactionDate = AInput.PlanDate;
    transaction.TransactionType = QStringLiteral("CONTRIBUTION");
    transaction.AssetCode = QStringLiteral("CASH");
    transaction.TransactionCurrency = AInput.BaseCurrency;
    transaction.OriginalAmount = AInput.PlannedContribution;
    // Only a USD plan carries the CAD per USD rate on its row; a CAD row gets 0.
    transaction.CadPerUsdRate
        = ParseBaseCurrency(AInput.BaseCurrency) == TVTRBaseCurrency::USD ? AUsdCadRate : 0;
    transaction.Source = QStringLiteral("WEEKLY_PLAN");
    transaction.ExternalID = QStringLiteral("WEEKLY_PLAN_") + id + QStringLiteral("_CONTRIBUTION");
    transaction.Description = QStringLiteral("Weekly contribution for plan #") + id;
    return transaction;
}

} // namespace

TVTRImplementedWeeklyPlan
ImplementWeeklyPlan(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                    TVTRTransactionRepository &ATransactions, const TVTRWeeklyPlanInput &AInput,
                    const TVTRWeeklyPlanResult &AResult, double AUsdCadRate)
{
    TVTRImplementedWeeklyPlan implemented;
    // This is decided from the result alone, before any database work.
    implemented.MetalPurchase = RecommendsMetalPurchase(AResult);

    TVTRTransactionGuard transaction(AConnection);
    // The plan is stored first because its new id is part of the contribution's external id and
    // description.
    implemented.PlanID = APlans.AddImplementedPlan(AInput, AResult, AUsdCadRate);
    // With the strict test, a contribution of 0.004 writes no ledger row and leaves
    // ContributionTransactionID at 0, while 0.005 is recorded.
    if (AInput.PlannedContribution > NegligibleAmount) {
        const qint64 transactionId = ATransactions.AddTransaction(
            ContributionTransaction(implemented.PlanID, AInput, AUsdCadRate));
        // The ledger skips a row whose external id it already holds; the plan would then
        // claim a contribution the cash balance never received.
        if (transactionId <= 0)
            throw EVTRError(QStringLiteral("The weekly plan contribution could not be recorded."));
        // Linking can only happen once the ledger row exists and its id is known.
        APlans.LinkContributionTransaction(implemented.PlanID, transactionId);
        implemented.ContributionTransactionID = transactionId;
    }
    // Every write above happens before this line, so any throw leaves the guard uncommitted.
    transaction.Commit();
    return implemented;
}

qint64 CompleteWeeklyPlanAfterImport(SQLite::Database &AConnection,
                                     TVTRWeeklyPlanRepository &APlans)
{
    TVTRTransactionGuard transaction(AConnection);
    const TVTRAwaitingPlanPurchases purchases = APlans.FindOldestAwaitingPlanPurchases();
    // When no plan waits (PlanID 0) or it has no buys, the function returns 0 before Commit.
    if (purchases.PlanID <= 0 || purchases.BuyCount <= 0)
        return 0;
    // The id returned is the one CompleteOldestAwaitingPlan reports, not purchases.PlanID.
    const qint64 planId
        = APlans.CompleteOldestAwaitingPlan(purchases.GoldAmountCAD, purchases.SilverAmountCAD,
                                            purchases.GoldFineOunces, purchases.SilverFineOunces);
    transaction.Commit();
    return planId;
}

qint64 RemoveAwaitingWeeklyPlan(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                                TVTRTransactionRepository &ATransactions, qint64 APlanID)
{
    TVTRTransactionGuard transaction(AConnection);
    // DeleteAwaitingPlan returns the plan's linked contribution id, or 0. The ledger row is
    // deleted only after the plan, inside the same transaction.
    const qint64 transactionId = APlans.DeleteAwaitingPlan(APlanID);
    if (transactionId > 0)
        ATransactions.DeleteTransaction(transactionId);
    transaction.Commit();
    return transactionId;
}

// %1 becomes the plan id; the blank line between the two paragraphs is CR LF twice.
QString AwaitingPlanContributionMessage(qint64 APlanID)
{
    return QStringLiteral("This transaction is the contribution of weekly plan #%1, which is "
                          "awaiting its updated Silver Gold Bull CSV, so it cannot be deleted on "
                          "its own.\r\n\r\nTo undo that plan, select it in the history of the "
                          "Weekly Plan page and click REMOVE AWAITING PLAN; its contribution is "
                          "removed with it.")
        .arg(APlanID);
}

} // namespace vtr
