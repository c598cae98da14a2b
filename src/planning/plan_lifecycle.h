#pragma once

#include "planning/weekly_plan_records.h"

#include <SQLiteCpp/Database.h>

// The data side of a plan's life: implementing it with its contribution, completing it from
// a dealer import, and removing one implemented by mistake. Each action runs in one
// database transaction on AConnection, rolled back before the error is thrown again, so a
// failed action leaves neither plan nor ledger row behind. The two repositories must work
// on AConnection, and no transaction may be open on it when an action starts. Errors are
// those of the repositories (EVTRError, EVTRDatabaseError). UI thread only.
namespace vtr {

class TVTRTransactionRepository;
class TVTRWeeklyPlanRepository;

struct TVTRImplementedWeeklyPlan
{
    qint64 PlanID = 0;
    // True when the plan recommends buying metal and therefore waits for the dealer CSV.
    bool MetalPurchase = false;
    // The ledger row that recorded the contribution; 0 when the contribution was none.
    qint64 ContributionTransactionID = 0;
};

// Stores the plan of the last calculation (its input, result and CAD per 1 USD rate) and,
// for a contribution above 0.004, a "CONTRIBUTION" of cash in the plan's currency with
// source "WEEKLY_PLAN" and external id "WEEKLY_PLAN_<id>_CONTRIBUTION", linked to the plan.
// Refuses while a plan waits. Throws "The weekly plan contribution could not be recorded."
// when the ledger already holds that external id, instead of leaving the plan without its
// contribution.
TVTRImplementedWeeklyPlan
ImplementWeeklyPlan(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                    TVTRTransactionRepository &ATransactions, const TVTRWeeklyPlanInput &AInput,
                    const TVTRWeeklyPlanResult &AResult, double AUsdCadRate);

// After a dealer import: completes the oldest awaiting plan with the CAD amounts and fine
// ounces of the dealer-imported buys the ledger holds for it (FindOldestAwaitingPlanPurchases),
// whichever import stored them. Returns that plan's id, or 0 when nothing was completed (no
// plan waits, or no purchase with an amount above 0 belongs to it). The import itself is
// never undone here.
qint64 CompleteWeeklyPlanAfterImport(SQLite::Database &AConnection,
                                     TVTRWeeklyPlanRepository &APlans);

// Deletes an awaiting plan together with its contribution transaction. Refuses a plan that
// is not awaiting (DeleteAwaitingPlan's messages). Returns the id of the deleted ledger row,
// 0 when the plan had none.
qint64 RemoveAwaitingWeeklyPlan(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                                TVTRTransactionRepository &ATransactions, qint64 APlanID);

// Why the contribution of awaiting plan APlanID cannot be deleted on its own.
QString AwaitingPlanContributionMessage(qint64 APlanID);

} // namespace vtr
