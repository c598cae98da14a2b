/*
 * Deletes, edits and undoes ledger transactions, refusing any change that would break the weekly
 * plans' recorded contributions or completed purchases, the ledger's transaction rules, or the
 * cover of sales. Each public call opens a TVTRTransactionGuard and commits only after all its
 * checks and writes have passed. Delete and edit return a TVTRLedgerUndo holding the row as it was
 * and its plan links; UndoLedgerChange runs the same checks again before writing that row back and
 * relinking its contributions. LedgerUndoCaption describes a held undo as a short text.
 */
#include "planning/ledger_changes.h"

#include "ledger/sale_cover.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_rules.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"
#include "storage/sql.h"

#include <algorithm>
#include <cmath>

namespace vtr {

namespace {

// Relative tolerance with a floor of 1: 1000 and 1000.0000005 differ by 5e-7, within 1e-9 × 1000 =
// 1e-6, so they count as equal.
bool SameNumber(double ALeft, double ARight)
{
    return std::fabs(ALeft - ARight) <= 1e-9 * std::max({1.0, std::fabs(ALeft), std::fabs(ARight)});
}

// Everything but the description is what the plan recorded as its contribution.
bool SameContribution(const TVTRTransaction &AStored, const TVTRTransaction &AReplacement)
{
    // Codes are compared normalised, so a difference in spelling alone does not count as a change.
    const TVTRTransactionCodes stored = NormalisedCodes(AStored);
    const TVTRTransactionCodes replacement = NormalisedCodes(AReplacement);
    // The exchange rate matters only when the replacement is in USD.
    const bool usd = replacement.Currency == QLatin1String("USD");
    return DateOf(AStored.TransactionDate) == DateOf(AReplacement.TransactionDate)
        && stored.Type == replacement.Type && stored.Asset == replacement.Asset
        && stored.Currency == replacement.Currency
        && SameNumber(AStored.FineOunces, AReplacement.FineOunces)
        && SameNumber(AStored.OriginalAmount, AReplacement.OriginalAmount)
        && SameNumber(AStored.FeeAmount, AReplacement.FeeAmount)
        && (!usd || SameNumber(AStored.CadPerUsdRate, AReplacement.CadPerUsdRate));
}

// What a plan's actual purchases were summed from.
bool SamePurchase(const TVTRTransaction &AStored, const TVTRTransaction &AReplacement)
{
    const TVTRTransactionCodes stored = NormalisedCodes(AStored);
    const TVTRTransactionCodes replacement = NormalisedCodes(AReplacement);
    // The amount is compared in CAD, so the date, fees and description may change while the CAD
    // value stays the same.
    return stored.Type == replacement.Type && stored.Asset == replacement.Asset
        && SameNumber(AStored.FineOunces, AReplacement.FineOunces)
        && SameNumber(AmountCadOf(AStored, stored), AmountCadOf(AReplacement, replacement));
}

// The completed plan a dealer purchase's time stamp places it in; 0 for any other row.
qint64 PlanOfPurchase(const TVTRWeeklyPlanRepository &APlans, const TVTRStoredTransaction &ARow)
{
    // Only dealer CSV buys are tied to plans by time stamp; every other row gives 0.
    if (StoredSource(ARow.Transaction) != QLatin1String("SGB_CSV")
        || NormalisedCodes(ARow.Transaction).Type != QLatin1String("BUY"))
        return 0;
    // The plan is found from the row's creation time, not its transaction date.
    return APlans.FindCompletedPlanOfPurchase(ARow.CreatedUtc);
}

void RequirePlansStayConsistent(const TVTRWeeklyPlanRepository &APlans,
                                const TVTRStoredTransaction &AStored,
                                const TVTRTransaction &AReplacement)
{
    const TVTRTransaction &stored = AStored.Transaction;
    // Any plan using this row as its contribution blocks every change but the description; the
    // message names the first such plan.
    const QList<qint64> contributionOf = APlans.PlansOfContribution(stored.ID);
    if (!contributionOf.isEmpty() && !SameContribution(stored, AReplacement))
        throw EVTRError(QStringLiteral("This transaction is the contribution of weekly plan #%1, "
                                       "so only its description can be changed.")
                            .arg(contributionOf.first()));
    const qint64 planId = PlanOfPurchase(APlans, AStored);
    if (planId > 0 && !SamePurchase(stored, AReplacement))
        throw EVTRError(QStringLiteral("This purchase completed weekly plan #%1, so its type, "
                                       "asset, fine ounces and CAD value cannot be changed: the "
                                       "plan's actual purchases were taken from them. Its date, "
                                       "fees and description can be changed.")
                            .arg(planId));
}

// The ledger's rules for AReplacement taking the place of AStored (none: a row put back).
TVTRTransactionCodes RequireLedgerRules(const TVTRTransactionRepository &ATransactions,
                                        const TVTRLedgerRows &ALedger,
                                        const TVTRStoredTransaction *AStored,
                                        const TVTRTransaction &AReplacement)
{
    const TVTRTransactionCodes codes = ValidateTransactionRules(
        AReplacement, ATransactions.Format(), [&](const QString &AAsset, double) {
            double holding = ATransactions.GetHoldingFineOunces(AAsset);
            // The row's old values leave the holding with it.
            if (AStored) {
                const TVTRTransactionCodes storedCodes = NormalisedCodes(AStored->Transaction);
                if (storedCodes.Asset == AAsset)
                    holding -= HoldingChangeOf(AStored->Transaction, storedCodes);
            }
            return holding;
        });
    // Sales must stay covered after the replacement's metal movement; an ID of 0 means no existing
    // row leaves.
    RequireSalesStayCovered(ALedger, AStored ? AStored->Transaction.ID : 0,
                            MetalMovementOf(AReplacement), ATransactions.Format());
    return codes;
}

TVTRStoredTransaction RequireStored(const TVTRTransactionRepository &ATransactions,
                                    qint64 ATransactionID)
{
    std::optional<TVTRStoredTransaction> stored
        = ATransactions.FindStoredTransaction(ATransactionID);
    // A missing row, such as one already deleted elsewhere, ends the edit before anything is
    // written.
    if (!stored)
        throw EVTRError(QStringLiteral("The selected transaction could not be changed."));
    return std::move(*stored);
}

} // namespace

TVTRLedgerUndo DeleteLedgerTransaction(SQLite::Database &AConnection,
                                       TVTRWeeklyPlanRepository &APlans,
                                       TVTRTransactionRepository &ATransactions,
                                       qint64 ATransactionID)
{
    TVTRTransactionGuard transaction(AConnection);
    // A plan still awaiting this contribution blocks the delete outright.
    if (const qint64 planId = APlans.FindAwaitingPlanOfContribution(ATransactionID); planId > 0)
        throw EVTRError(AwaitingPlanContributionMessage(planId));
    TVTRLedgerUndo undo;
    undo.Kind = TVTRLedgerUndo::TKind::Delete;
    // Without a positive ID nothing is looked up and the undo holds an empty row.
    if (ATransactionID > 0) {
        if (std::optional<TVTRStoredTransaction> stored
            = ATransactions.FindStoredTransaction(ATransactionID))
            undo.Row = std::move(*stored);
        // Kept so that an undo can point these plans at the restored row's new ID.
        undo.ContributionOfPlans = APlans.PlansOfContribution(ATransactionID);
        // Kept so that an undo can tell whether a plan has claimed this time stamp since the
        // delete.
        undo.PurchaseOfPlan = PlanOfPurchase(APlans, undo.Row);
    }
    ATransactions.DeleteTransaction(ATransactionID);
    transaction.Commit();
    return undo;
}

std::optional<TVTRLedgerUndo> EditLedgerTransaction(SQLite::Database &AConnection,
                                                    TVTRWeeklyPlanRepository &APlans,
                                                    TVTRTransactionRepository &ATransactions,
                                                    const TVTRLedgerRows &ALedger,
                                                    const TVTRTransaction &AEdited)
{
    TVTRTransactionGuard transaction(AConnection);
    TVTRLedgerUndo undo;
    undo.Kind = TVTRLedgerUndo::TKind::Edit;
    undo.Row = RequireStored(ATransactions, AEdited.ID);

    // Source and external ID always come from the stored row, so an edit can never change them.
    TVTRTransaction edited = AEdited;
    edited.Source = undo.Row.Transaction.Source;
    edited.ExternalID = undo.Row.Transaction.ExternalID;
    // Plan checks run before the ledger rules, so a plan conflict is the error reported first.
    RequirePlansStayConsistent(APlans, undo.Row, edited);
    const TVTRTransactionCodes codes
        = RequireLedgerRules(ATransactions, ALedger, &undo.Row, edited);
    ATransactions.ReplaceTransaction(edited, codes);
    // Saved as it was: nothing to undo.
    const bool changed
        = ATransactions.FindStoredTransaction(edited.ID)->Columns != undo.Row.Columns;
    transaction.Commit();
    if (!changed)
        return std::nullopt;
    return undo;
}

qint64 UndoLedgerChange(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                        TVTRTransactionRepository &ATransactions, const TVTRLedgerRows &ALedger,
                        const TVTRLedgerUndo &AUndo)
{
    TVTRTransactionGuard transaction(AConnection);
    const TVTRTransaction &row = AUndo.Row.Transaction;
    qint64 id = row.ID;
    // The current row is the one leaving and the saved row the one arriving, so the edit's checks
    // are run in reverse.
    if (AUndo.Kind == TVTRLedgerUndo::TKind::Edit) {
        const std::optional<TVTRStoredTransaction> current
            = ATransactions.FindStoredTransaction(row.ID);
        if (!current)
            throw EVTRUndoGoneError(QStringLiteral(
                "The edited transaction is no longer in the ledger, so its edit cannot be "
                "undone."));
        RequirePlansStayConsistent(APlans, *current, row);
        RequireLedgerRules(ATransactions, ALedger, &*current, row);
        // Writes back the saved columns on the same row ID.
        ATransactions.RestoreTransactionValues(AUndo.Row);
    } else {
        // An undo of a delete is refused once a row with the same ID exists again.
        if (ATransactions.FindStoredTransaction(row.ID))
            throw EVTRUndoGoneError(
                QStringLiteral("The deleted transaction is in the ledger again."));
        // A blank external ID skips the duplicate check.
        const QString externalId = row.ExternalID.trimmed();
        if (!externalId.isEmpty()
            && ATransactions.ExternalTransactionExists(StoredSource(row), externalId))
            throw EVTRError(QStringLiteral("The ledger holds the %1 transaction %2 again, so the "
                                           "deleted one cannot be restored.")
                                .arg(StoredSource(row), externalId));
        // A plan completed since, without it, would claim it by its time stamp.
        if (const qint64 planId = PlanOfPurchase(APlans, AUndo.Row); planId != AUndo.PurchaseOfPlan)
            throw EVTRError(QStringLiteral("Weekly plan #%1 was completed without this purchase "
                                           "after it was deleted, so it cannot be restored: the "
                                           "plan's actual purchases would no longer match the "
                                           "ledger.")
                                .arg(planId));
        // A null row: nothing leaves the ledger, the saved row only arrives.
        RequireLedgerRules(ATransactions, ALedger, nullptr, row);
        // The restored row may get a new ID, so the contributions are relinked to the ID returned
        // here and that ID is returned.
        id = ATransactions.RestoreTransaction(AUndo.Row);
        APlans.RelinkContribution(AUndo.ContributionOfPlans, id);
    }
    transaction.Commit();
    return id;
}

QString LedgerUndoCaption(const TVTRLedgerUndo *AUndo, const TVTRRegionalFormat &AFormat)
{
    // Without a held undo the caption is just the plain word.
    if (!AUndo)
        return QStringLiteral("UNDO");
    const TVTRTransaction &row = AUndo->Row.Transaction;
    QStringList parts {AUndo->Kind == TVTRLedgerUndo::TKind::Delete ? QStringLiteral("UNDO DELETE")
                                                                    : QStringLiteral("UNDO EDIT")};
    // The date, type, asset and amount cells identify the row in the caption, in the order the
    // ledger list would show them.
    for (const TVTRTransactionColumn column :
         {TVTRTransactionColumn::Date, TVTRTransactionColumn::Type, TVTRTransactionColumn::Asset,
          TVTRTransactionColumn::Amount})
        parts << TransactionCellText(row, column, AFormat);
    return parts.join(QLatin1Char(' '));
}

} // namespace vtr
