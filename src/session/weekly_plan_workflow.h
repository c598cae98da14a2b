#pragma once

#include "core/dialogs.h"
#include "import/sgb_import_action.h"
#include "planning/plan_input.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_records.h"
#include "session/portfolio_session.h"

#include <QList>
#include <QString>

#include <optional>

namespace vtr {

// The weekly routine of the Weekly Plan page without its widgets: calculate the plan of
// the boxes, implement it (the contribution is recorded), import the dealer's CSV that
// completes it, or remove a plan implemented by mistake, and export the history. Each step
// asks and tells through the dialog interface and changes state through the session; the
// page reads its boxes, calls one step and shows what it returns. Errors of the steps come
// out, for the page's error box. The session and the dialogs must outlive the workflow.
class TVTRWeeklyPlanWorkflow
{
public:
    TVTRWeeklyPlanWorkflow(TVTRPortfolioSession &ASession, IVTRDialogs &ADialogs);

    // The plan of AEntries on the session's quotes, in its base currency, handed to the
    // session. Throws the calculation's error and then changes nothing.
    TVTRCalculatedWeeklyPlan Calculate(const TVTRWeeklyPlanEntries &AEntries);

    struct TImplemented
    {
        TVTRImplementedWeeklyPlan Plan;
        // ImplementedWeeklyPlanStatusText, for the page to show once it has updated itself.
        QString StatusText;
    };
    // IMPLEMENT PLAN: APlan (just calculated) is stored after a Yes to its summary; none
    // after a No.
    std::optional<TImplemented> Implement(const TVTRCalculatedWeeklyPlan &APlan);

    // IMPORT UPDATED SGB CSV: tells that no plan waits, or asks for the file, and starts the
    // import (TVTRPortfolioSession::StartSgbImport) at the last plan's USD/CAD rate; false
    // when nothing was started. The views' failures after a failed import are logged under
    // ARefreshFailureContext. AFinished gets the outcome, whose message is for the page to
    // show once it has updated itself.
    bool StartImportUpdatedCsv(const QString &ARefreshFailureContext, QObject *AReceiver,
                               TVTRPortfolioSession::TImportFinished AFinished);

    struct TRemoved
    {
        qint64 PlanID = 0;
        // RemovedWeeklyPlanStatusText, for the page to show once it has updated itself.
        QString StatusText;
    };
    // REMOVE AWAITING PLAN of the plan ASelectedPlanID among the plans AShownPlans the page
    // lists, after a Yes to the warning, whose default is No; none after a No. Refuses no
    // selection, a plan the list does not hold and one that does not wait for its CSV.
    std::optional<TRemoved> RemoveAwaitingPlan(std::optional<qint64> ASelectedPlanID,
                                               const QList<TVTRWeeklyPlanRecord> &AShownPlans);

    // EXPORT CSV: every plan to the file the user chooses; false when none was chosen. Write
    // errors come out.
    bool ExportHistory();

private:
    TVTRPortfolioSession &FSession;
    IVTRDialogs &FDialogs;
};

} // namespace vtr
