#pragma once

#include "history/request_progress.h"
#include "planning/plan_calculation_text.h"
#include "planning/weekly_plan_records.h"
#include "session/weekly_plan_workflow.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QList>
#include <QWidget>

#include <exception>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeView;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;
class TVTRWeeklyPlanHistoryModel;

// The Weekly Plan page below its header: this week's inputs, the calculated plan, and the
// history of implemented plans with their details, removal and CSV export. It runs the
// weekly routine: calculate, implement (records the contribution), buy at the dealer, then
// import the dealer's CSV, which completes the plan. Each step runs through the session; the
// page follows the session's market, currency, ledger and policy, and hands it every plan it
// calculates.
//
// Calculations the page runs by itself (refresh, a new snapshot, the live-prices check
// box) show a failure inline; the user's actions show theirs in an error box; a failed
// CSV export goes to the services' ReportUncaught. UI thread only.
class TVTRWeeklyPlanFrame : public QWidget, public IVTRPage
{
    Q_OBJECT

public:
    // A new page owned by AOwner (the page widget it fills, below the page's header), filled from
    // the session (RefreshData). ASession and AServices must outlive it. Database errors
    // come out.
    TVTRWeeklyPlanFrame(QWidget *AOwner, TVTRPortfolioSession &ASession,
                        const TVTRPageServices &AServices);
    ~TVTRWeeklyPlanFrame() override;

    void Activate() override { RefreshData(); }

    // Fills empty boxes (contribution from the policy, default premiums), applies live
    // prices, reloads the history, recalculates and sets the buttons by the plan
    // lifecycle. Does nothing until the page has a parent. Database errors come out.
    void RefreshData();

    // The premium boxes hold amounts in the old base currency, which a plan in the new one
    // would take as its own; emptied, the next refresh fills them in the new currency.
    void BaseCurrencyChanged();

    // Calculates from the boxes as they are, shows the plan and hands it to the session.
    // Throws the calculation's error and then changes nothing.
    void CalculatePlan();
    // The six cards show "—", the notes and projected line are emptied, and the
    // explanation and status line show AMessage.
    void ShowPlanUnavailable(const QString &AMessage);
    // Puts the snapshot's prices ("0.00") into the spot boxes and makes them read-only
    // exactly when live prices are chosen.
    void ApplyMarketPrices();
    // Reloads the 50 newest plans into the list and the summary and selects the first.
    void LoadPlanHistory();
    // Asks for a file and writes every plan to it as CSV; write errors are thrown.
    void ExportPlanHistory();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool IsPlaced() const { return parentWidget() != nullptr; }

    // The session's quotes changed: with live prices chosen they go into the spot boxes and,
    // once placed, the plan is calculated again.
    void FollowMarket();

    void BuildLayout();
    QWidget *BuildInputsCard(QWidget *AContent);
    void BuildMetricRow(QWidget *AContent, int AHeight, const QStringList &ACaptions,
                        const QStringList &ANotes, QList<QLabel *> &AValues,
                        QList<QLabel *> &ANoteLabels);
    void BuildExplanationCard(QWidget *AContent);
    void BuildHistoryCard(QWidget *AContent);
    void PositionHistoryButtons();
    // The three action buttons keep their places while the inputs card is wide enough;
    // otherwise they move into free rows, and the card grows to hold them, so each stays
    // whole and within reach at every window width.
    void PlaceInputButtons();

    // CalculatePlan with a failure shown inline.
    void CalculatePlanInline();
    void SetLifecycleButtons(bool AAwaitingCsv);

    // CALCULATE PLAN, and Enter in an input: a failure is shown in an error box.
    void CalculatePlanClick();
    void UseLivePricesClick();
    void ImplementPlan();
    // Starts the import; FinishImport shows how it ended.
    void ImportUpdatedCsv();
    void FinishImport(const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError,
                      const QString &AFailedReloadContext);
    // While any import runs, implementing and importing wait.
    void FollowImportRunning();
    // Recalculates from the ledger as it is now, inline, and leaves the status line as it was.
    void RecalculateKeepingStatus();
    // Fills an empty premium box with the dealer's default premium in the base currency.
    void FillEmptyPremiums();
    // Whether the dealer's Canadian-dollar premiums can be given in the base currency now: a
    // CAD portfolio, or quotes with a USD/CAD rate.
    bool PremiumsConvertible() const;
    // The session changed the ledger or the policy: unless the page itself is changing it,
    // it refreshes.
    void FollowLedgerOrPolicy();
    void RemoveAwaitingPlan();
    // The plan id of the selected history row; none when no row is selected.
    std::optional<qint64> SelectedPlanID() const;
    // The plan of the loaded history with that id, or null when the list holds none.
    const TVTRWeeklyPlanRecord *FindLoadedPlan(qint64 APlanID) const;
    void ShowSelectedPlanDetail();
    void SetDetailText(const QString &AText);

    TVTRPortfolioSession &FSession;
    TVTRPageServices FServices;
    TVTRWeeklyPlanWorkflow FWorkflow;
    // While the page runs one of its own steps through the session it updates itself, in
    // the step's order.
    bool FChangingLedger = false;
    // Whether a plan awaits its CSV, as the life-cycle buttons were last set for.
    bool FAwaitingCsv = false;
    // The progress of the page's own import on the status line.
    TVTRProgressWatch FImportWatch;
    QList<TVTRWeeklyPlanRecord> FRecentPlans;
    // What the premium boxes were filled with while no rate could convert the dealer's
    // premiums; the first quotes with a rate replace a box still holding it.
    std::optional<TVTRWeeklyPlanPremiumTexts> FUnconvertedPremiums;

    // Widgets belong to the page; these are views of them.
    QDateEdit *FPlanDatePicker = nullptr;
    QLineEdit *FContributionEdit = nullptr;
    QLineEdit *FGoldPriceEdit = nullptr;
    QLineEdit *FSilverPriceEdit = nullptr;
    QLineEdit *FGoldPremiumEdit = nullptr;
    QLineEdit *FSilverPremiumEdit = nullptr;
    QCheckBox *FUseLivePricesCheck = nullptr;
    TVTRFlatButton *FCalculateButton = nullptr;
    TVTRFlatButton *FImplementButton = nullptr;
    TVTRFlatButton *FImportCsvButton = nullptr;
    QLabel *FCurrentGoldLabel = nullptr;
    QLabel *FCurrentSilverLabel = nullptr;
    QLabel *FCurrentCashLabel = nullptr;
    QLabel *FGoldBuyLabel = nullptr;
    QLabel *FGoldBuyDetailLabel = nullptr;
    QLabel *FSilverBuyLabel = nullptr;
    QLabel *FSilverBuyDetailLabel = nullptr;
    QLabel *FCashRetainedLabel = nullptr;
    QLabel *FCashRetainedDetailLabel = nullptr;
    QLabel *FProjectedAllocationLabel = nullptr;
    QPlainTextEdit *FExplanationMemo = nullptr;
    QLabel *FStatusLabel = nullptr;
    QWidget *FHistoryCard = nullptr;
    QWidget *FPageContent = nullptr;
    QWidget *FInputsSection = nullptr;
    QWidget *FInputsCard = nullptr;
    QTreeView *FPlanHistoryList = nullptr;
    TVTRWeeklyPlanHistoryModel *FHistoryModel = nullptr;
    QPlainTextEdit *FPlanDetailMemo = nullptr;
    QLabel *FHistorySummaryLabel = nullptr;
    TVTRFlatButton *FExportHistoryButton = nullptr;
    TVTRFlatButton *FRemoveAwaitingButton = nullptr;
    // The date picker and the five number boxes, where Enter calculates.
    QList<QObject *> FPlanInputs;
};

} // namespace vtr
