#pragma once

#include "planning/weekly_plan_records.h"

#include <QList>

#include <SQLiteCpp/Database.h>

namespace vtr {

// Every statement on the stored weekly plans of the active portfolio. Holds nothing but the
// connection: the active portfolio is read afresh for every statement, and rows of other
// portfolios are never read or changed. A portfolio has at most one plan awaiting its
// dealer CSV; AddImplementedPlan keeps it so.
//
// Amounts are stored in the plan's base currency, except the actual amounts, which are
// stored in CAD and converted on reading. No operation opens a database transaction of its
// own, so the life-cycle actions can combine several in one.
//
// Every operation that touches rows throws EVTRError "No active portfolio is configured."
// when the setting is missing or 0; refusals are EVTRError with one user-readable sentence
// and engine failures (a violated check, a locked file) EVTRDatabaseError. UI thread only.
class TVTRWeeklyPlanRepository
{
public:
    // AConnection: the application's open connection, not owned; it must outlive this
    // object. Null throws "A database connection is required for weekly plans.".
    explicit TVTRWeeklyPlanRepository(SQLite::Database *AConnection);

    // True when the active portfolio has a plan awaiting its dealer CSV.
    bool HasAwaitingCsvPlan() const;

    // Stores a calculated plan and returns its id. It waits for the dealer CSV when either
    // buy is above 0.004, and is completed at once otherwise. AUsdCadRate (CAD per 1 USD) is
    // stored only when above 0. Refuses with a three-line message while a plan waits. The
    // input is stored as given; it is expected to have passed the engine's validation.
    qint64 AddImplementedPlan(const TVTRWeeklyPlanInput &AInput,
                              const TVTRWeeklyPlanResult &AResult, double AUsdCadRate);

    // Points the plan at the ledger transaction that recorded its contribution; does nothing
    // unless both ids are above 0.
    void LinkContributionTransaction(qint64 APlanID, qint64 ATransactionID);

    // Completes the oldest awaiting plan (first implemented, then lowest id) with what a
    // dealer import bought; amounts in CAD, ounces fine. Returns the plan's id, or 0 when no
    // plan waits or neither amount is above 0 (then the database is not touched).
    qint64 CompleteOldestAwaitingPlan(double AActualGoldAmountCAD, double AActualSilverAmountCAD,
                                      double AActualGoldFineOunces, double AActualSilverFineOunces);

    // The oldest awaiting plan (as CompleteOldestAwaitingPlan picks it) and what the ledger
    // holds for it: the "SGB_CSV" buys stored on or after the plan was implemented and after
    // every completed plan's completion, which claimed the buys stored before it. Derived
    // from the ledger rather than from one import's counters, so an import that was
    // interrupted and run again still finds every purchase made for the plan.
    TVTRAwaitingPlanPurchases FindOldestAwaitingPlanPurchases() const;

    // The awaiting plan whose contribution is the ledger transaction ATransactionID; 0 when
    // that transaction is no awaiting plan's contribution.
    qint64 FindAwaitingPlanOfContribution(qint64 ATransactionID) const;

    // Every plan, whatever its status, whose contribution is the ledger transaction
    // ATransactionID, lowest id first.
    QList<qint64> PlansOfContribution(qint64 ATransactionID) const;
    // Points the plans APlanIDs that have lost their contribution back at the ledger
    // transaction ATransactionID; a plan linked to another row since is left alone.
    void RelinkContribution(const QList<qint64> &APlanIDs, qint64 ATransactionID);
    // The completed plan that a dealer purchase stored at ACreatedUtc completed: the first
    // completion at or after it, when that plan was implemented before it; 0 when none is.
    // The rule FindOldestAwaitingPlanPurchases counts a plan's purchases by.
    qint64 FindCompletedPlanOfPurchase(const QString &ACreatedUtc) const;

    // Deletes one awaiting plan and returns the id of its contribution transaction (0 when it
    // has none), which the caller must delete too. Throws "Select an awaiting weekly plan to
    // remove." for an id of 0 or less, "Only a weekly plan awaiting its SGB CSV can be
    // removed." when the active portfolio has no such awaiting plan, and "The awaiting
    // weekly plan could not be removed." when the delete changes no row.
    qint64 DeleteAwaitingPlan(qint64 APlanID);

    // The newest plans, latest plan date first and, on one date, highest id first; at most
    // AMaximumCount, or 20 when that is not above 0. A stored plan date that is not a real
    // date reads as 0.
    QList<TVTRWeeklyPlanRecord> LoadRecentPlans(int AMaximumCount) const;

private:
    qint64 GetActivePortfolioId() const;

    SQLite::Database &FConnection;
};

} // namespace vtr
