/*
 * Carries out the Weekly Plan page's actions against the portfolio session, asking the user
 * through IVTRDialogs wherever a step needs a file or a confirmation. Each method first checks its
 * precondition, then asks, then makes one session call and returns what the page should show. A No
 * or a cancelled file dialog returns nullopt or false before any session call. Calculate and
 * RemoveAwaitingPlan throw EVTRError for input they refuse.
 */
#include "session/weekly_plan_workflow.h"

#include "core/errors.h"
#include "planning/plan_calculation_text.h"
#include "planning/plan_export.h"
#include "planning/plan_history_text.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"

#include <algorithm>

namespace vtr {

namespace {

// Description and pattern pairs separated by bars, shared by the open and save dialogs.
const QString CsvFilter = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
// Every plan: the export is the whole history.
constexpr int ExportPlanCount = 100000;

} // namespace

TVTRWeeklyPlanWorkflow::TVTRWeeklyPlanWorkflow(TVTRPortfolioSession &ASession,
                                               IVTRDialogs &ADialogs)
    : FSession(ASession)
    , FDialogs(ADialogs)
{ }

TVTRCalculatedWeeklyPlan TVTRWeeklyPlanWorkflow::Calculate(const TVTRWeeklyPlanEntries &AEntries)
{
    // The ledger is checked first, so the calculation never runs without one.
    if (!FSession.LedgerReady())
        throw EVTRError(LedgerNotReadyMessage());
    const TVTRCalculatedWeeklyPlan plan = CalculateWeeklyPlanFromEntries(
        FSession.Database(), FSession.BaseCurrency(), *FSession.Ledger(),
        FSession.Clock().TodayValue(), FSession.MarketSnapshot(), AEntries, FSession.Format());
    // This is reached only when the calculation returned, so a throwing calculation leaves the
    // session as it was.
    FSession.RecordCalculatedPlan(plan, AEntries.UseServerPrices);
    return plan;
}

std::optional<TVTRWeeklyPlanWorkflow::TImplemented>
TVTRWeeklyPlanWorkflow::Implement(const TVTRCalculatedWeeklyPlan &APlan)
{
    // The summary names the contribution and the gold and silver buy amounts in the plan's base
    // currency.
    if (!FDialogs.Confirm(TVTRMessageKind::Question,
                          ImplementWeeklyPlanConfirmationText(
                              APlan.Input.PlannedContribution, APlan.Result.GoldBuyAmount,
                              APlan.Result.SilverBuyAmount, APlan.Input.BaseCurrency,
                              FSession.Format())))
        return std::nullopt;
    TImplemented implemented;
    // The stored plan's ID and metal purchase feed the status text.
    implemented.Plan = FSession.ImplementPlan(APlan);
    implemented.StatusText
        = ImplementedWeeklyPlanStatusText(implemented.Plan.PlanID, implemented.Plan.MetalPurchase);
    return implemented;
}

bool TVTRWeeklyPlanWorkflow::StartImportUpdatedCsv(const QString &ARefreshFailureContext,
                                                   QObject *AReceiver,
                                                   TVTRPortfolioSession::TImportFinished AFinished)
{
    // This is tested before the file dialog, so the user is never asked for a file when no plan
    // awaits one.
    if (!FSession.Plans().HasAwaitingCsvPlan()) {
        FDialogs.ShowInformation(
            QStringLiteral("There is no implemented weekly plan awaiting an updated SGB CSV."));
        return false;
    }
    const QString fileName = FDialogs.ChooseOpenFile(
        QStringLiteral("Select the updated Silver Gold Bull trade-history CSV"), CsvFilter);
    if (fileName.isEmpty())
        return false;
    // With no last plan the rate is 0, passed on as is.
    const double rate = FSession.LastPlan() ? FSession.LastPlan()->UsdCadRate : 0;
    FSession.StartSgbImport(fileName, rate, TVTRSgbImportPage::WeeklyPlan, ARefreshFailureContext,
                            AReceiver, std::move(AFinished));
    // True means only that the import started; its outcome arrives later through AFinished.
    return true;
}

std::optional<TVTRWeeklyPlanWorkflow::TRemoved>
TVTRWeeklyPlanWorkflow::RemoveAwaitingPlan(std::optional<qint64> ASelectedPlanID,
                                           const QList<TVTRWeeklyPlanRecord> &AShownPlans)
{
    if (!ASelectedPlanID)
        throw EVTRError(QStringLiteral("Select the awaiting weekly plan to remove."));
    // A linear search by ID; the first record with a matching ID is used.
    const auto plan = std::find_if(
        AShownPlans.cbegin(), AShownPlans.cend(),
        [&](const TVTRWeeklyPlanRecord &ARecord) { return ARecord.ID == *ASelectedPlanID; });
    if (plan == AShownPlans.cend())
        throw EVTRError(QStringLiteral("The selected weekly plan could not be found."));
    // Asked before the question, as the store would refuse it after a Yes.
    if (!IsAwaitingWeeklyPlan(*plan))
        throw EVTRError(QStringLiteral("Only a weekly plan awaiting its SGB CSV can be removed."));
    // No is the default: the contribution's delete cannot be taken back.
    if (!FDialogs.Confirm(TVTRMessageKind::Warning,
                          RemoveWeeklyPlanWarningText(*plan, FSession.Format()),
                          TVTRDefaultAnswer::No))
        return std::nullopt;
    // Taken before the removal: the views it updates may reload the list AShownPlans is.
    const qint64 planId = plan->ID;
    // Taken before the removal: it is true unless HasLostContribution holds, and the status text
    // reports which case applied.
    const bool contributionRemoved = !HasLostContribution(*plan);
    FSession.RemoveAwaitingPlan(planId);
    return TRemoved {planId, RemovedWeeklyPlanStatusText(planId, contributionRemoved)};
}

bool TVTRWeeklyPlanWorkflow::ExportHistory()
{
    const QString fileName = FDialogs.ChooseSaveFile(
        QStringLiteral("Export weekly plan history"), CsvFilter, QStringLiteral("csv"),
        WeeklyPlanHistoryExportFileName(FSession.Clock().TodayValue()));
    if (fileName.isEmpty())
        return false;
    // ExportPlanCount is passed as the limit, so LoadRecentPlans returns the whole history.
    WriteWeeklyPlanHistoryCsv(fileName, FSession.Plans().LoadRecentPlans(ExportPlanCount));
    // This is shown only after the write returns; a write error propagates and skips it.
    FDialogs.ShowInformation(WeeklyPlanHistoryExportedText(fileName));
    return true;
}

} // namespace vtr
