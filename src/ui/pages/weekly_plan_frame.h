#pragma once

#include "core/date_time.h"
#include "ledger/transaction_repository.h"
#include "market/market_records.h"
#include "planning/plan_calculation_text.h"
#include "planning/plan_input.h"
#include "planning/weekly_plan_records.h"
#include "planning/weekly_plan_repository.h"
#include "ui/pages/page_services.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeView;

namespace vtr {

class TVTRDatabase;
class TVTRFlatButton;
class TVTRWeeklyPlanHistoryModel;

// The Weekly Plan page below its header: this week's inputs, the calculated plan, and the
// history of implemented plans with their details, removal and CSV export. It runs the
// weekly routine: calculate, implement (records the contribution), buy at the dealer, then
// import the dealer's CSV, which completes the plan.
//
// Calculations the page runs by itself (refresh, a new snapshot, the live-prices check
// box) show a failure inline; the user's actions show theirs in an error box; a failed
// CSV export goes to the services' ReportUncaught. UI thread only.
class TVTRWeeklyPlanFrame : public QWidget
{
    Q_OBJECT

public:
    // A new page owned by AOwner (the page widget it fills below the header), working on
    // ADatabase, which is not owned and must outlive it. Throws EVTRError "A database is
    // required for the weekly plan." when ADatabase is null.
    static TVTRWeeklyPlanFrame *CreateForDatabase(QWidget *AOwner, TVTRDatabase *ADatabase,
                                                  const TVTRPageServices &AServices);
    ~TVTRWeeklyPlanFrame() override;

    // Keeps a copy of the market (quotes in the base currency); with live prices chosen it
    // puts them into the spot boxes and, once placed, recalculates.
    void SetMarketSnapshot(const TVTRMarketSnapshot &ASnapshot);

    // Fills empty boxes (contribution from the policy, default premiums), applies live
    // prices, reloads the history, recalculates and sets the buttons by the plan
    // lifecycle. Does nothing until the page has a parent. Database errors come out.
    void RefreshData();

    // The premium boxes hold amounts in the old base currency, which a plan in the new one
    // would take as its own; emptied, the next refresh fills them in the new currency.
    void BaseCurrencyChanged();

    // Calculates from the boxes as they are, keeps the plan and shows it, then raises
    // OnPlanCalculated. Throws the calculation's error and then changes nothing.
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

signals:
    // After every successful calculation: the plan's date and base currency, the prices
    // and premiums as read from the boxes, the contribution and the plan's amounts.
    void OnPlanCalculated(QObject *Sender, vtr::TDateTime APlanDate, const QString &ACurrencyCode,
                          double AGoldPrice, double ASilverPrice, double AGoldPremiumPerOunce,
                          double ASilverPremiumPerOunce, double AContributionAmount,
                          double AGoldBuyAmount, double ASilverBuyAmount,
                          double ACashRetainedAmount, bool AUseLivePrices);
    // After a plan was implemented or removed and after an import, also one that failed
    // (it may have kept some rows).
    void OnPortfolioChanged();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TVTRWeeklyPlanFrame(QWidget *AOwner, TVTRDatabase &ADatabase,
                        const TVTRPageServices &AServices);

    bool IsPlaced() const { return parentWidget() != nullptr; }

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
    void ImportUpdatedCsv();
    // Recalculates from the ledger as it is now, inline, and leaves the status line as it was.
    void RecalculateKeepingStatus();
    // Fills an empty premium box with the dealer's default premium in the base currency.
    void FillEmptyPremiums();
    // Whether the dealer's Canadian-dollar premiums can be given in ABaseCurrency now: a CAD
    // portfolio, or quotes with a USD/CAD rate.
    bool PremiumsConvertible(const QString &ABaseCurrency) const;
    // After an import that failed, perhaps with rows kept: reloads the history (a failure
    // of that is logged, not thrown) and raises OnPortfolioChanged.
    void ReloadAfterFailedImport();
    void RemoveAwaitingPlan();
    // The plan id of the selected history row; none when no row is selected.
    std::optional<qint64> SelectedPlanID() const;
    // The plan of the loaded history with that id, or null when the list holds none.
    const TVTRWeeklyPlanRecord *FindLoadedPlan(qint64 APlanID) const;
    void ShowSelectedPlanDetail();
    void SetDetailText(const QString &AText);

    TVTRDatabase &FDatabase;
    TVTRPageServices FServices;
    std::unique_ptr<TVTRTransactionRepository> FRepository;
    std::unique_ptr<TVTRWeeklyPlanRepository> FPlanRepository;
    QList<TVTRWeeklyPlanRecord> FRecentPlans;
    TVTRMarketSnapshot FMarketSnapshot;
    // What the premium boxes were filled with while no rate could convert the dealer's
    // premiums; the first quotes with a rate replace a box still holding it.
    std::optional<TVTRWeeklyPlanPremiumTexts> FUnconvertedPremiums;

    // The last successful calculation; what implementing stores after recalculating.
    TVTRWeeklyPlanInput FLastInput;
    TVTRWeeklyPlanResult FLastResult;
    double FLastUsdCadRate = 0;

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
