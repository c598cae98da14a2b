/*
 * Builds and runs the Weekly Plan page: an inputs card (plan date, contribution, spot prices, SGB
 * premiums and three plan buttons), two rows of metric cards, an explanation card, and a history
 * card with a list and a detail box. Every calculation passes the boxes' raw texts to
 * FWorkflow.Calculate and shows the texts WeeklyPlanCalculationTexts builds from the result.
 * Session signals keep the page current: market quotes refill prices and premiums, ledger and
 * policy changes refresh everything, and import state gates the buttons. Implementing, importing
 * and removing go through the workflow with FChangingLedger set, so the page's own ledger writes
 * don't trigger RefreshData; afterwards each path reloads the history and recalculates in its own
 * order.
 */
#include "ui/pages/weekly_plan_frame.h"

#include "core/errors.h"
#include "core/keyboard_shortcuts.h"
#include "import/import_result.h"
#include "planning/plan_calculation_text.h"
#include "planning/plan_history_model.h"
#include "planning/plan_history_text.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"
#include "session/weekly_plan_workflow.h"
#include "storage/database.h"
#include "ui/button_flow.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"
#include "ui/page_builders.h"
#include "ui/percent_grid_layout.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTreeView>

#include <algorithm>

namespace vtr {

namespace {

// Placeholder shown in every value card until a plan is calculated, and again by
// ShowPlanUnavailable when no plan can be calculated.
const QString Dash = QStringLiteral("\u2014");
// Detail box text shown before any history row is selected, and whenever the selection is empty
// while plans are loaded.
const QString SelectPlanText
    = QStringLiteral("Select a weekly plan to review its calculation inputs and actual variance.");
// How many plans LoadPlanHistory asks for; the history list, the detail box and RemoveAwaitingPlan
// only see these plans.
constexpr int RecentPlanCount = 50;

// Inputs, two metric rows, explanation and history, stacked.
constexpr int InputsHeight = 250;
constexpr int PositionRowHeight = 142;
constexpr int RecommendationRowHeight = 170;
constexpr int ExplanationHeight = 250;
constexpr int HistoryHeight = 430;
// 250 + 142 + 170 + 250 + 430 = 1242, the scroll host's height while the input buttons fit in one
// row; PlaceInputButtons adds the inputs card's overflow to it.
constexpr int ContentHeight = InputsHeight + PositionRowHeight + RecommendationRowHeight
    + ExplanationHeight + HistoryHeight;
// The inputs card inside its section's margins (6 above, 12 below).
constexpr int InputsCardHeight = InputsHeight - 6 - 12;

// A muted 9-point caption, 22 pixels high, placed above each number box of the inputs card.
QLabel *CreateCaption(QWidget *AParent, const QString &ACaption, int ALeft, int ATop, int AWidth)
{
    return CreateShellLabel(AParent, ACaption, ALeft, ATop, AWidth, 22, 9, TVTRFontStyle::Regular,
                            ThemeMutedTextColor());
}

// Number entries are right-aligned; the object name identifies the box.
QLineEdit *CreateNumberBox(QWidget *AParent, const QString &AName, int ALeft, int ATop, int AWidth)
{
    QLineEdit *box = CreateEditBox(AParent, ALeft, ATop, AWidth);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setObjectName(AName);
    return box;
}

// The height is forced to 32 whatever CreateActionButton chose, because the rects
// PlaceInputButtons hands to FlowButtons are all 32 high.
TVTRFlatButton *CreateButton(QWidget *AParent, const QString &ACaption, const QString &AName,
                             int ALeft, int ATop, int AWidth)
{
    TVTRFlatButton *button = CreateActionButton(AParent, ACaption, ALeft, ATop, AWidth);
    button->resize(AWidth, 32);
    button->setObjectName(AName);
    return button;
}

// A read-only, borderless text area on the card colour, framed while it has the keyboard
// focus: without a border or a text cursor it shows none of its own.
QPlainTextEdit *CreateMemo(QWidget *AParent, const QString &AName, const QFont &AFont)
{
    auto *memo = new QPlainTextEdit(AParent);
    memo->setObjectName(AName);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setFont(AFont);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, ThemeCardColor());
    palette.setColor(QPalette::Text, ThemeTextColor());
    memo->setPalette(palette);
    StyleFocusFrame(memo);
    return memo;
}

} // namespace

// The workflow is built from the session and the dialogs, so each of its calculations, implements,
// imports and exports uses the same session the page follows.
TVTRWeeklyPlanFrame::TVTRWeeklyPlanFrame(QWidget *AOwner, TVTRPortfolioSession &ASession,
                                         const TVTRPageServices &AServices)
    // Placed in AOwner below the header only once built, so the header comes first there.
    : QWidget(nullptr)
    , FSession(ASession)
    , FServices(AServices)
    , FWorkflow(ASession, AServices.Dialogs)
{
    setObjectName(QStringLiteral("WeeklyPlanFrame"));
    // Without an owner, no header is made and the frame is not placed; RefreshData then shows
    // nothing until IsPlaced holds.
    if (AOwner)
        CreatePageHeader(
            AOwner, QStringLiteral("Weekly Plan"),
            QStringLiteral("Use the current portfolio, policy bands, contribution, and "
                           "reference prices to calculate this week's purchase plan."));
    BuildLayout();
    if (AOwner)
        FillRemaining(AOwner, this);
    // Each handler below reads or writes the widgets, so the connections are made only after
    // BuildLayout has created them. Ledger and policy changes share one handler.
    FollowSessionSignal(FSession, &TVTRPortfolioSession::MarketChanged, this,
                        &TVTRWeeklyPlanFrame::FollowMarket);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::BaseCurrencyChanged, this,
                        &TVTRWeeklyPlanFrame::BaseCurrencyChanged);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::LedgerChanged, this,
                        &TVTRWeeklyPlanFrame::FollowLedgerOrPolicy);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::PolicyChanged, this,
                        &TVTRWeeklyPlanFrame::FollowLedgerOrPolicy);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::ImportRunningChanged, this,
                        &TVTRWeeklyPlanFrame::FollowImportRunning);
    // Fills the boxes, history and cards once at start; it returns at once unless IsPlaced holds.
    RefreshData();
}

TVTRWeeklyPlanFrame::~TVTRWeeklyPlanFrame() = default;

// Sets the page's background and font, then creates the sections in the order the height constants
// list them, on a scroll host of ContentHeight.
void TVTRWeeklyPlanFrame::BuildLayout()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeBackgroundColor());
    setPalette(palette);
    setFont(ThemeFont(10, TVTRFontStyle::Regular));

    QWidget *content = CreatePageScrollHost(this, ContentHeight);
    // Kept so PlaceInputButtons can raise the scroll host's fixed height when the buttons spill
    // onto another row.
    FPageContent = content;
    BuildInputsCard(content);

    // BuildMetricRow appends one value label and one note label per column, in column order: index
    // 0 is gold, 1 silver and 2 cash.
    QList<QLabel *> values;
    QList<QLabel *> notes;
    const QString positionNote = QStringLiteral("Current market value and allocation");
    BuildMetricRow(
        content, PositionRowHeight,
        {QStringLiteral("Current Gold"), QStringLiteral("Current Silver"),
         QStringLiteral("Current Cash")},
        {positionNote, positionNote, QStringLiteral("Cash before the planned contribution")},
        values, notes);
    FCurrentGoldLabel = values[0];
    FCurrentSilverLabel = values[1];
    FCurrentCashLabel = values[2];
    // BuildMetricRow only appends; without clearing, the second row's labels would land at indices
    // 3 to 5, and values[0] would still be Current Gold.
    values.clear();
    notes.clear();
    // The recommendation notes start empty; CalculatePlan fills them with the detail texts of each
    // buy and of the cash retained.
    BuildMetricRow(
        content, RecommendationRowHeight,
        {QStringLiteral("Buy Gold"), QStringLiteral("Buy Silver"), QStringLiteral("Retain Cash")},
        {QString(), QString(), QString()}, values, notes);
    FGoldBuyLabel = values[0];
    FSilverBuyLabel = values[1];
    FCashRetainedLabel = values[2];
    FGoldBuyDetailLabel = notes[0];
    FSilverBuyDetailLabel = notes[1];
    FCashRetainedDetailLabel = notes[2];
    // Value labels get names such as CurrentGoldValue; the position row's note labels keep no
    // name.
    const QStringList names {"CurrentGold", "CurrentSilver", "CurrentCash",
                             "BuyGold",     "BuySilver",     "RetainCash"};
    const QList<QLabel *> cards {FCurrentGoldLabel, FCurrentSilverLabel, FCurrentCashLabel,
                                 FGoldBuyLabel,     FSilverBuyLabel,     FCashRetainedLabel};
    for (int index = 0; index < cards.size(); ++index)
        cards[index]->setObjectName(names[index] + QStringLiteral("Value"));
    FGoldBuyDetailLabel->setObjectName(QStringLiteral("BuyGoldNote"));
    FSilverBuyDetailLabel->setObjectName(QStringLiteral("BuySilverNote"));
    FCashRetainedDetailLabel->setObjectName(QStringLiteral("RetainCashNote"));

    BuildExplanationCard(content);
    BuildHistoryCard(content);
}

// The section has margins of 28 left and right, 6 above and 12 below, which InputsCardHeight
// assumes. The card is also kept in FInputsCard so eventFilter can tell its resizes apart.
QWidget *TVTRWeeklyPlanFrame::BuildInputsCard(QWidget *AContent)
{
    FInputsSection = CreateSectionPanel(AContent, InputsHeight, 28, 6, 28, 12);
    QWidget *card = CreateFilledCard(FInputsSection);
    FInputsCard = card;
    CreateShellLabel(card, QStringLiteral("Weekly Inputs"), 20, 14, 180, 26, 13,
                     TVTRFontStyle::Bold, ThemeTextColor());

    CreateShellLabel(card, QStringLiteral("Plan date"), 20, 54, 100, 22, 9, TVTRFontStyle::Regular,
                     ThemeMutedTextColor());
    // The date starts at the service clock's today; RefreshData resets it only when DateToDateTime
    // gives zero or less.
    FPlanDatePicker = new QDateEdit(FServices.Clock.Today(), card);
    FPlanDatePicker->setObjectName(QStringLiteral("PlanDatePicker"));
    FPlanDatePicker->setCalendarPopup(true);
    FPlanDatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FPlanDatePicker->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    FPlanDatePicker->setGeometry(20, 78, 150, 28);

    CreateCaption(card, QStringLiteral("Weekly contribution"), 190, 54, 130);
    FContributionEdit = CreateNumberBox(card, QStringLiteral("ContributionEdit"), 190, 78, 130);

    // Checked from the start, so the first RefreshData copies server prices into the price boxes
    // and makes them read-only. setChecked emits no clicked signal, so UseLivePricesClick doesn't
    // run here.
    FUseLivePricesCheck = new QCheckBox(QStringLiteral("Use server market prices"), card);
    FUseLivePricesCheck->setObjectName(QStringLiteral("UseLivePricesCheck"));
    FUseLivePricesCheck->setFont(ThemeFont(9, TVTRFontStyle::Regular));
    FUseLivePricesCheck->setGeometry(340, 56, 180, 22);
    FUseLivePricesCheck->setChecked(true);

    // These geometries match flow.Places in PlaceInputButtons; the call at the end of this method
    // moves the buttons wherever the card's width puts them.
    FCalculateButton = CreateButton(card, QStringLiteral("CALCULATE PLAN"),
                                    QStringLiteral("CalculatePlanButton"), 540, 78, 170);
    FImplementButton = CreateButton(card, QStringLiteral("IMPLEMENT PLAN"),
                                    QStringLiteral("ImplementPlanButton"), 724, 78, 180);
    FImportCsvButton = CreateButton(card, QStringLiteral("IMPORT UPDATED SGB CSV"),
                                    QStringLiteral("ImportCsvButton"), 918, 78, 230);

    CreateCaption(card, QStringLiteral("Gold spot / oz"), 20, 120, 120);
    FGoldPriceEdit = CreateNumberBox(card, QStringLiteral("GoldPriceEdit"), 20, 144, 140);
    CreateCaption(card, QStringLiteral("Gold SGB premium / oz"), 180, 120, 150);
    FGoldPremiumEdit = CreateNumberBox(card, QStringLiteral("GoldPremiumEdit"), 180, 144, 140);
    CreateCaption(card, QStringLiteral("Silver spot / oz"), 340, 120, 120);
    FSilverPriceEdit = CreateNumberBox(card, QStringLiteral("SilverPriceEdit"), 340, 144, 140);
    CreateCaption(card, QStringLiteral("Silver SGB premium / oz"), 500, 120, 160);
    FSilverPremiumEdit = CreateNumberBox(card, QStringLiteral("SilverPremiumEdit"), 500, 144, 140);

    // Holds the calculation status, the awaiting-CSV notice, import progress or an error message,
    // depending on which step wrote it last.
    FStatusLabel = CreateWrappedLabel(card, QString(), 20, 184, 1120, 44, 8, ThemeMutedTextColor());
    FStatusLabel->setObjectName(QStringLiteral("PlanStatus"));
    StretchWithParent(FStatusLabel, 20);
    // The filter catches the card's resizes, which trigger PlaceInputButtons again.
    card->installEventFilter(this);
    PlaceInputButtons();

    FCalculateButton->setToolTip(
        ShortcutHint(QStringLiteral("Calculate the plan"), TVTRShortcut::CalculatePlan));
    // The button and Enter in an input both go through CalculatePlanClick, so they handle errors
    // the same way.
    connect(FCalculateButton, &TVTRFlatButton::clicked, this, [this] { CalculatePlanClick(); });
    // Enter in any input calculates as the button does, without a trip to the button.
    FPlanInputs = {FPlanDatePicker,  FContributionEdit, FGoldPriceEdit,
                   FGoldPremiumEdit, FSilverPriceEdit,  FSilverPremiumEdit};
    // Every plan input gets the filter; eventFilter intercepts only Return and Enter on them.
    for (QObject *input : FPlanInputs)
        input->installEventFilter(this);
    // Implementing and importing run inside RunUserAction; the live-price checkbox, history export
    // and history selection use RunUnguarded.
    connect(FImplementButton, &TVTRFlatButton::clicked, this,
            [this] { RunUserAction(FServices, [this] { ImplementPlan(); }); });
    connect(FImportCsvButton, &TVTRFlatButton::clicked, this,
            [this] { RunUserAction(FServices, [this] { ImportUpdatedCsv(); }); });
    connect(FUseLivePricesCheck, &QCheckBox::clicked, this,
            [this] { RunUnguarded(FServices, [this] { UseLivePricesClick(); }); });
    return card;
}

// Lays out three cards side by side at a third of the row's width each (33.3333 + 33.3333 +
// 33.3334 = 100), in one full-height row. ACaptions and ANotes must hold at least three entries.
// Each card has a caption, a value label starting at Dash and a wrapped note, both stretched with
// the card. The value and note labels are appended to AValues and ANoteLabels in column order, as
// BuildLayout's indices expect.
void TVTRWeeklyPlanFrame::BuildMetricRow(QWidget *AContent, int AHeight,
                                         const QStringList &ACaptions, const QStringList &ANotes,
                                         QList<QLabel *> &AValues, QList<QLabel *> &ANoteLabels)
{
    QWidget *row = CreateSectionPanel(AContent, AHeight, 22, 0, 22, 10);
    auto *grid = new TVTRPercentGridLayout({33.3333, 33.3333, 33.3334}, {100});
    for (int column = 0; column < 3; ++column) {
        QWidget *card = CreateCardPanel(row);
        grid->AddWidget(card, 0, column, QMargins(6, 6, 6, 6));
        CreateShellLabel(card, ACaptions[column], 18, 14, 250, 24, 10, TVTRFontStyle::Bold,
                         ThemeTextColor());
        QLabel *value = CreateShellLabel(card, Dash, 18, 43, 260, 36, 18, TVTRFontStyle::Bold,
                                         ThemeTextColor());
        QLabel *note
            = CreateWrappedLabel(card, ANotes[column], 18, 86, 270, 46, 9, ThemeMutedTextColor());
        StretchWithParent(value, 18);
        StretchWithParent(note, 18);
        AValues << value;
        ANoteLabels << note;
    }
    row->setLayout(grid);
}

// The projected allocation line and the explanation box are filled by CalculatePlan and cleared or
// overwritten by ShowPlanUnavailable. The box stretches to the card's bottom-right corner as the
// page resizes.
void TVTRWeeklyPlanFrame::BuildExplanationCard(QWidget *AContent)
{
    QWidget *card
        = CreateFilledCard(CreateSectionPanel(AContent, ExplanationHeight, 28, 0, 28, 12));
    CreateShellLabel(card, QStringLiteral("Plan Explanation"), 20, 14, 300, 28, 13,
                     TVTRFontStyle::Bold, ThemeTextColor());
    FProjectedAllocationLabel = CreateShellLabel(card, QString(), 20, 46, 820, 24, 10,
                                                 TVTRFontStyle::Bold, ThemeTealColor());
    FProjectedAllocationLabel->setObjectName(QStringLiteral("ProjectedAllocation"));
    StretchWithParent(FProjectedAllocationLabel, 20);
    FExplanationMemo = CreateMemo(card, QStringLiteral("PlanExplanation"),
                                  ThemeFont(10, TVTRFontStyle::Regular));
    FExplanationMemo->setGeometry(16, 76, 840, 140);
    StretchToParentCorner(FExplanationMemo, 16, 22);
}

// Both buttons are created at x 0 and moved by PositionHistoryButtons. The remove button stays
// disabled until ShowSelectedPlanDetail finds the selected plan awaiting its CSV.
void TVTRWeeklyPlanFrame::BuildHistoryCard(QWidget *AContent)
{
    FHistoryCard = CreateFilledCard(CreateSectionPanel(AContent, HistoryHeight, 28, 6, 28, 12));
    FHistoryCard->setObjectName(QStringLiteral("PlanHistoryCard"));
    CreateShellLabel(FHistoryCard, QStringLiteral("Weekly Plan History"), 20, 14, 320, 28, 13,
                     TVTRFontStyle::Bold, ThemeTextColor());
    FHistorySummaryLabel = CreateShellLabel(FHistoryCard, QString(), 20, 42, 760, 22, 9,
                                            TVTRFontStyle::Regular, ThemeMutedTextColor());
    FHistorySummaryLabel->setObjectName(QStringLiteral("PlanHistorySummary"));

    FExportHistoryButton = CreateButton(FHistoryCard, QStringLiteral("EXPORT CSV"),
                                        QStringLiteral("ExportHistoryButton"), 0, 18, 130);
    FRemoveAwaitingButton = CreateButton(FHistoryCard, QStringLiteral("REMOVE AWAITING PLAN"),
                                         QStringLiteral("RemoveAwaitingButton"), 0, 18, 190);
    FRemoveAwaitingButton->setEnabled(false);

    // The model is parented to the frame, which therefore owns it; it is given the regional format
    // to format its rows.
    FHistoryModel = new TVTRWeeklyPlanHistoryModel(FServices.Format, this);
    FPlanHistoryList = new QTreeView(FHistoryCard);
    FPlanHistoryList->setObjectName(QStringLiteral("PlanHistoryList"));
    ShowRecordList(FPlanHistoryList, FHistoryModel);
    FPlanHistoryList->setFont(ThemeFont(9, TVTRFontStyle::Regular));
    FPlanHistoryList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QPalette palette = FPlanHistoryList->palette();
    // The grid style takes its selection colours from the list's own active palette, so selected
    // rows keep the platform's highlight.
    StyleGridList(FPlanHistoryList, palette.color(QPalette::Active, QPalette::Highlight).name(),
                  palette.color(QPalette::Active, QPalette::HighlightedText).name());
    FPlanHistoryList->setGeometry(20, 72, 1174, 205);
    StretchWithParent(FPlanHistoryList, 20);

    FPlanDetailMemo = CreateMemo(FHistoryCard, QStringLiteral("PlanDetail"), ThemeMonospaceFont(9));
    FPlanDetailMemo->setGeometry(20, 292, 1174, 104);
    FPlanDetailMemo->setPlainText(SelectPlanText);
    StretchWithParent(FPlanDetailMemo, 20);

    FHistoryCard->installEventFilter(this);
    PositionHistoryButtons();

    connect(FExportHistoryButton, &TVTRFlatButton::clicked, this,
            [this] { RunUnguarded(FServices, [this] { ExportPlanHistory(); }); });
    connect(FRemoveAwaitingButton, &TVTRFlatButton::clicked, this,
            [this] { RunUserAction(FServices, [this] { RemoveAwaitingPlan(); }); });
    connect(FPlanHistoryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunUnguarded(FServices, [this] { ShowSelectedPlanDetail(); }); });
}

// Return or Enter in a plan input calculates the plan and is consumed, so the input never sees it;
// all other keys pass on. Resizes of the history and inputs cards re-place their buttons and are
// still passed to QWidget::eventFilter, so the cards handle them as usual.
bool TVTRWeeklyPlanFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress && FPlanInputs.contains(AWatched)) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CalculatePlanClick();
            return true;
        }
    }
    if (AWatched == FHistoryCard && AEvent->type() == QEvent::Resize)
        PositionHistoryButtons();
    else if (AWatched == FInputsCard && AEvent->type() == QEvent::Resize)
        PlaceInputButtons();
    return QWidget::eventFilter(AWatched, AEvent);
}

// Right-aligns the remove button 20 pixels inside the card, with export 12 to its left. On a card
// 1234 wide: remove at 1234 - 190 - 20 = 1024, export at 1024 - 130 - 12 = 882. On a card 300
// wide, export would be at -52, so it is pinned at 20 and remove follows at 20 + 130 + 12 = 162.
// Only x changes; both keep the y they were created with.
void TVTRWeeklyPlanFrame::PositionHistoryButtons()
{
    int removeLeft = FHistoryCard->width() - FRemoveAwaitingButton->width() - 20;
    int exportLeft = removeLeft - FExportHistoryButton->width() - 12;
    if (exportLeft < 20) {
        exportLeft = 20;
        removeLeft = exportLeft + FExportHistoryButton->width() + 12;
    }
    FExportHistoryButton->move(exportLeft, FExportHistoryButton->y());
    FRemoveAwaitingButton->move(removeLeft, FRemoveAwaitingButton->y());
}

// The three buttons' preferred rects, a right limit 20 pixels inside the card and the rows to
// spill onto go to FlowButtons; the rects it returns are applied in button order. The lowest
// button's bottom edge decides how far the section must grow.
void TVTRWeeklyPlanFrame::PlaceInputButtons()
{
    TVTRButtonFlow flow;
    flow.Places = {QRect(540, 78, 170, 32), QRect(724, 78, 180, 32), QRect(918, 78, 230, 32)};
    flow.RightLimit = FInputsCard->width() - 20;
    // Beside the premium boxes, then below the status line.
    flow.SpillRows = {QPoint(660, 142), QPoint(20, 236)};
    flow.RowStep = 44;
    flow.Gap = 14;
    const QList<QRect> places = FlowButtons(flow);
    TVTRFlatButton *const buttons[] = {FCalculateButton, FImplementButton, FImportCsvButton};
    int bottom = 0;
    for (qsizetype index = 0; index < places.size(); ++index) {
        buttons[index]->setGeometry(places.at(index));
        bottom = std::max(bottom, places.at(index).y() + places.at(index).height());
    }
    // Growth is how far the lowest button plus a 12-pixel margin reaches past the card's base
    // height of 250 - 6 - 12 = 232. All in the first row: 78 + 32 + 12 = 122, so no growth.
    // Spilled to the row at y 236: 236 + 32 + 12 - 232 = 48, so the section becomes 298 and the
    // content 1290.
    const int extra = std::max(0, bottom + 12 - InputsCardHeight);
    // Comparing first means that the resize caused by the new height finds nothing to change, so
    // no further layout request is posted.
    if (FInputsSection->height() != InputsHeight + extra) {
        FInputsSection->setFixedHeight(InputsHeight + extra);
        FPageContent->setFixedHeight(ContentHeight + extra);
        // This runs inside the page's own layout pass (the card is being resized), which
        // would otherwise keep the sections below at their old places; a fresh pass moves
        // them.
        FPageContent->layout()->invalidate();
        QCoreApplication::postEvent(FPageContent, new QEvent(QEvent::LayoutRequest));
    }
}

// Premiums are handled first, then prices, then the calculation. When server prices are off,
// nothing more happens, so prices the user typed are kept and the plan isn't recalculated.
// Example: FillEmptyPremiums filled a box while no USD/CAD rate existed and remembered that text;
// when quotes with a rate arrive, a box still holding that text is cleared and refilled, while a
// box the user has edited is kept.
void TVTRWeeklyPlanFrame::FollowMarket()
{
    // After a currency change the premium boxes wait for quotes that can convert the
    // dealer's Canadian-dollar premiums: empty, or holding the 0.00 filled in for want of a
    // rate. The first such quotes fill them.
    // The base currency is only read when a box waits for quotes like these.
    const bool waiting = FUnconvertedPremiums || FGoldPremiumEdit->text().isEmpty()
        || FSilverPremiumEdit->text().isEmpty();
    if (IsPlaced() && waiting && PremiumsConvertible()) {
        if (FUnconvertedPremiums) {
            if (FGoldPremiumEdit->text() == FUnconvertedPremiums->Gold)
                FGoldPremiumEdit->clear();
            if (FSilverPremiumEdit->text() == FUnconvertedPremiums->Silver)
                FSilverPremiumEdit->clear();
            FUnconvertedPremiums.reset();
        }
        if (FGoldPremiumEdit->text().isEmpty() || FSilverPremiumEdit->text().isEmpty())
            FillEmptyPremiums();
    }
    if (!FUseLivePricesCheck->isChecked())
        return;
    ApplyMarketPrices();
    if (IsPlaced())
        CalculatePlanInline();
}

// Reads the policy from the database on each call. The contribution is filled in only when it is
// blank after trimming, so a typed amount survives ledger and policy refreshes. The awaiting
// notice is written after CalculatePlanInline, so it replaces the calculation's status line.
void TVTRWeeklyPlanFrame::RefreshData()
{
    if (!IsPlaced())
        return;
    const TVTRRegionalFormat &format = FServices.Format;
    const TVTRPolicySettings policy = FSession.Database().LoadPolicy();
    if (FContributionEdit->text().trimmed().isEmpty())
        FContributionEdit->setText(
            format.FormatFloat(QStringLiteral("0.00"), policy.WeeklyContributionAmount));
    if (DateToDateTime(FPlanDatePicker->date()) <= 0)
        FPlanDatePicker->setDate(FServices.Clock.Today());
    FillEmptyPremiums();
    if (FUseLivePricesCheck->isChecked())
        ApplyMarketPrices();
    LoadPlanHistory();
    CalculatePlanInline();
    const bool awaiting = FSession.Plans().HasAwaitingCsvPlan();
    SetLifecycleButtons(awaiting);
    if (awaiting)
        FStatusLabel->setText(QStringLiteral(
            "An implemented weekly plan is awaiting its updated Silver Gold Bull CSV."));
}

// Fills only the empty boxes, with default texts built from the base currency, the current quotes
// and the format. When any box was filled while the premiums cannot be converted, both default
// texts are remembered, so FollowMarket can later recognise and replace boxes the user left
// untouched. When no box was empty, the remembered texts stay as they were.
void TVTRWeeklyPlanFrame::FillEmptyPremiums()
{
    const QString currency = FSession.BaseCurrencyCode();
    const TVTRWeeklyPlanPremiumTexts premiums
        = DefaultWeeklyPlanPremiumTexts(currency, FSession.MarketSnapshot(), FServices.Format);
    // Unlike the contribution, a premium box holding only blanks counts as filled in.
    bool filled = false;
    if (FGoldPremiumEdit->text().isEmpty()) {
        FGoldPremiumEdit->setText(premiums.Gold);
        filled = true;
    }
    if (FSilverPremiumEdit->text().isEmpty()) {
        FSilverPremiumEdit->setText(premiums.Silver);
        filled = true;
    }
    if (filled && !PremiumsConvertible())
        FUnconvertedPremiums = premiums;
}

// A CAD base currency always converts. Any other currency needs a quoted USD/CAD rate above zero;
// a rate of 0 counts as missing.
bool TVTRWeeklyPlanFrame::PremiumsConvertible() const
{
    const TVTRMarketSnapshot &quotes = FSession.MarketSnapshot();
    return FSession.BaseCurrency() == TVTRBaseCurrency::CAD
        || (quotes.HasUSDCADRate && quotes.USDCADRate > 0);
}

// Clears both boxes and forgets the remembered defaults, so the next FollowMarket sees empty boxes
// as waiting and RefreshData refills them.
void TVTRWeeklyPlanFrame::BaseCurrencyChanged()
{
    FGoldPremiumEdit->clear();
    FSilverPremiumEdit->clear();
    FUnconvertedPremiums.reset();
}

// The workflow parses the raw texts. If it or WeeklyPlanCalculationTexts throws, no label has
// changed yet, so the cards keep the last plan shown. Callers pick the error handling:
// CalculatePlanInline for automatic recalculation, RunUserAction for the user's own request.
void TVTRWeeklyPlanFrame::CalculatePlan()
{
    TVTRWeeklyPlanEntries entries;
    entries.PlanDate = FPlanDatePicker->date();
    entries.ContributionText = FContributionEdit->text();
    entries.GoldPriceText = FGoldPriceEdit->text();
    entries.SilverPriceText = FSilverPriceEdit->text();
    entries.GoldPremiumText = FGoldPremiumEdit->text();
    entries.SilverPremiumText = FSilverPremiumEdit->text();
    entries.UseServerPrices = FUseLivePricesCheck->isChecked();
    const TVTRCalculatedWeeklyPlan plan = FWorkflow.Calculate(entries);

    const bool live = FUseLivePricesCheck->isChecked();
    const TVTRWeeklyPlanCalculationTexts texts
        = WeeklyPlanCalculationTexts(plan, live, FServices.Format);
    FCurrentGoldLabel->setText(texts.CurrentGold);
    FCurrentSilverLabel->setText(texts.CurrentSilver);
    FCurrentCashLabel->setText(texts.CurrentCash);
    FGoldBuyLabel->setText(texts.GoldBuy);
    FGoldBuyDetailLabel->setText(texts.GoldBuyDetail);
    FSilverBuyLabel->setText(texts.SilverBuy);
    FSilverBuyDetailLabel->setText(texts.SilverBuyDetail);
    FCashRetainedLabel->setText(texts.CashRetained);
    FCashRetainedDetailLabel->setText(texts.CashRetainedDetail);
    FProjectedAllocationLabel->setText(texts.ProjectedAllocation);
    FExplanationMemo->setPlainText(texts.Explanation);
    FStatusLabel->setText(texts.Status);
}

// For recalculations the user didn't ask for: an EVTRError turns into the unavailable view instead
// of an error box. Other exceptions pass through.
void TVTRWeeklyPlanFrame::CalculatePlanInline()
{
    try {
        CalculatePlan();
    } catch (const EVTRError &error) {
        ShowPlanUnavailable(error.Message());
    }
}

// The message goes both to the explanation box and to the status line, and every value card
// returns to Dash.
void TVTRWeeklyPlanFrame::ShowPlanUnavailable(const QString &AMessage)
{
    for (QLabel *value : {FCurrentGoldLabel, FCurrentSilverLabel, FCurrentCashLabel, FGoldBuyLabel,
                          FSilverBuyLabel, FCashRetainedLabel})
        value->setText(Dash);
    FGoldBuyDetailLabel->clear();
    FSilverBuyDetailLabel->clear();
    FCashRetainedDetailLabel->clear();
    FProjectedAllocationLabel->clear();
    FExplanationMemo->setPlainText(AMessage);
    FStatusLabel->setText(AMessage);
}

// Only prices present in the snapshot overwrite a box; a missing quote leaves the box's current
// text. Read-only follows the checkbox in both directions, so unchecking it makes the price boxes
// editable again.
void TVTRWeeklyPlanFrame::ApplyMarketPrices()
{
    const TVTRRegionalFormat &format = FServices.Format;
    const TVTRMarketSnapshot &quotes = FSession.MarketSnapshot();
    if (quotes.HasGoldPrice)
        FGoldPriceEdit->setText(format.FormatFloat(QStringLiteral("0.00"), quotes.GoldPrice));
    if (quotes.HasSilverPrice)
        FSilverPriceEdit->setText(format.FormatFloat(QStringLiteral("0.00"), quotes.SilverPrice));
    const bool live = FUseLivePricesCheck->isChecked();
    FGoldPriceEdit->setReadOnly(live);
    FSilverPriceEdit->setReadOnly(live);
}

// The flag is stored so that FollowImportRunning can apply it again when an import starts or ends.
// Implement is enabled only with no plan awaiting its CSV and no import running; import is enabled
// only with a plan awaiting and no import running.
void TVTRWeeklyPlanFrame::SetLifecycleButtons(bool AAwaitingCsv)
{
    FAwaitingCsv = AAwaitingCsv;
    // While any import runs, implementing and importing wait for it.
    const bool importing = FSession.ImportRunning();
    FImplementButton->setEnabled(!AAwaitingCsv && !importing);
    FImportCsvButton->setEnabled(AAwaitingCsv && !importing);
}

// Unlike CalculatePlanInline, an error here is left to RunUserAction, and the cards keep their
// previous texts.
void TVTRWeeklyPlanFrame::CalculatePlanClick()
{
    RunUserAction(FServices, [this] { CalculatePlan(); });
}

void TVTRWeeklyPlanFrame::UseLivePricesClick()
{
    ApplyMarketPrices();
    CalculatePlanInline();
}

// Calculating first means that a failed calculation throws before anything is stored.
void TVTRWeeklyPlanFrame::ImplementPlan()
{
    CalculatePlan();
    // A copy: quotes arriving while the question is open recalculate the session's plan,
    // and what is stored must be what the user agreed to.
    const TVTRCalculatedWeeklyPlan plan = *FSession.LastPlan();
    std::optional<TVTRWeeklyPlanWorkflow::TImplemented> implemented;
    {
        // The rollback clears the flag again even when Implement throws, so the ledger change the
        // implement makes doesn't also run RefreshData.
        const QScopedValueRollback changing(FChangingLedger, true);
        implemented = FWorkflow.Implement(plan);
    }
    // An empty result ends here, with the page unchanged.
    if (!implemented)
        return;
    // The contribution is now in the ledger; resetting the box to zero keeps the next calculation
    // from funding the same contribution twice.
    FContributionEdit->setText(FServices.Format.FormatFloat(QStringLiteral("0.00"), 0));
    // The page treats the plan as awaiting its CSV only when it bought metal.
    SetLifecycleButtons(implemented->Plan.MetalPurchase);
    // The plan is stored and the message below says so: a history that cannot be reloaded
    // now only goes to the log.
    RunLoggingFailure(QStringLiteral("Reloading the weekly plan history after implementing a plan"),
                      [this] { LoadPlanHistory(); });
    // The contribution is in the ledger now: the cards show the position it made, and the
    // plan from the boxes as they are (no further contribution) replaces the one implemented.
    CalculatePlanInline();
    FStatusLabel->setText(implemented->StatusText);
    FServices.Dialogs.ShowInformation(implemented->StatusText);
}

// The status line is saved so that the callback can restore it when the import ends.
// FChangingLedger stays set for the whole import, and the callback clears it. If the import never
// starts, including when StartImportUpdatedCsv throws, the scope guard clears it instead, so later
// ledger changes still refresh the page.
void TVTRWeeklyPlanFrame::ImportUpdatedCsv()
{
    const QString failedReload
        = QStringLiteral("Reloading the weekly plan history after a failed import");
    const QString status = FStatusLabel->text();
    // The page updates itself once the import has ended, in its own order.
    FChangingLedger = true;
    bool started = false;
    const auto notStarted = qScopeGuard([&] {
        if (!started)
            FChangingLedger = false;
    });
    started = FWorkflow.StartImportUpdatedCsv(
        failedReload, this,
        [this, failedReload, status](const TVTRSgbImportOutcome *AOutcome,
                                     std::exception_ptr AError) {
            // Cleared before FinishImport so that the page follows ledger changes again, even if
            // finishing throws.
            FChangingLedger = false;
            FImportWatch.Stop();
            FStatusLabel->setText(status);
            RunUserAction(FServices, [&] { FinishImport(AOutcome, AError, failedReload); });
        });
    // An import that ended at once has restored the status line already.
    if (started && FSession.ImportRunning()) {
        FStatusLabel->setText(ImportProgressText(0, 0, FServices.Format));
        // Each progress report rewrites the status line with the rows done and the total, until
        // the callback stops the watch.
        FImportWatch.Start(FSession.ImportProgress(), [this](int ADone, int ATotal) {
            FStatusLabel->setText(ImportProgressText(ADone, ATotal, FServices.Format));
        });
    }
}

// On error, reloads quietly and then rethrows, so RunUserAction shows the error over a current
// history. Without AError, AOutcome is dereferenced, so it must be given. A completed plan
// (CompletedPlanID above zero) clears the awaiting state, and a non-empty StatusText replaces the
// restored status line.
void TVTRWeeklyPlanFrame::FinishImport(const TVTRSgbImportOutcome *AOutcome,
                                       std::exception_ptr AError,
                                       const QString &AFailedReloadContext)
{
    if (AError) {
        // Rows are committed one by one, so a late failure may have kept some: the history
        // shows the ledger as it is now before the error is shown, which is the one the
        // user needs; a reload failing as well only goes to the log.
        FSession.RunQuietly(AFailedReloadContext, [this] {
            LoadPlanHistory();
            RecalculateKeepingStatus();
        });
        std::rethrow_exception(AError);
    }
    // The rows are stored and the report below tells the user so: a history that cannot be
    // reloaded now (the database the plan's completion failed on) only goes to the log.
    RunLoggingFailure(QStringLiteral("Reloading the weekly plan history after an import"),
                      [this] { LoadPlanHistory(); });
    RecalculateKeepingStatus();
    if (AOutcome->CompletedPlanID > 0)
        SetLifecycleButtons(false);
    if (!AOutcome->StatusText.isEmpty())
        FStatusLabel->setText(AOutcome->StatusText);
    FServices.Dialogs.ShowInformation(AOutcome->MessageText);
}

// Reapplies the stored awaiting state, so the buttons follow the session's import state.
void TVTRWeeklyPlanFrame::FollowImportRunning()
{
    SetLifecycleButtons(FAwaitingCsv);
}

// If the calculation fails, the restored status still replaces its error text, which then shows
// only in the explanation box.
void TVTRWeeklyPlanFrame::RecalculateKeepingStatus()
{
    // The imported purchases change the position the plan starts from; the status line
    // still speaks of the plan's life cycle, not of the calculation.
    const QString status = FStatusLabel->text();
    CalculatePlanInline();
    FStatusLabel->setText(status);
}

// While the page itself writes the ledger, its own path reloads the history and recalculates, so
// the session's signal is ignored.
void TVTRWeeklyPlanFrame::FollowLedgerOrPolicy()
{
    if (!FChangingLedger)
        RefreshData();
}

// The selected ID (none when nothing is selected) and the loaded plans go to the workflow, which
// decides whether to remove. The flag keeps the resulting ledger change from running RefreshData.
// The status line is set before RecalculateKeepingStatus so that it survives the recalculation.
void TVTRWeeklyPlanFrame::RemoveAwaitingPlan()
{
    std::optional<TVTRWeeklyPlanWorkflow::TRemoved> removed;
    {
        const QScopedValueRollback changing(FChangingLedger, true);
        removed = FWorkflow.RemoveAwaitingPlan(SelectedPlanID(), FRecentPlans);
    }
    if (!removed)
        return;
    SetLifecycleButtons(false);
    // The plan is removed and the message below says so: a history that cannot be reloaded
    // now only goes to the log.
    RunLoggingFailure(QStringLiteral("Reloading the weekly plan history after removing a plan"),
                      [this] { LoadPlanHistory(); });
    FStatusLabel->setText(removed->StatusText);
    // The removed contribution no longer funds the plan on screen or the Dashboard's.
    RecalculateKeepingStatus();
    FServices.Dialogs.ShowInformation(removed->StatusText);
}

// Replaces the loaded plans, the model's rows and the summary line. When plans exist, the first
// row is selected. The direct call to ShowSelectedPlanDetail covers a row that was already
// selected, for which no selectionChanged arrives.
void TVTRWeeklyPlanFrame::LoadPlanHistory()
{
    FRecentPlans = FSession.Plans().LoadRecentPlans(RecentPlanCount);
    FHistoryModel->SetPlans(FRecentPlans);
    FHistorySummaryLabel->setText(WeeklyPlanHistorySummary(FRecentPlans, FServices.Format));
    if (FRecentPlans.isEmpty()) {
        SetDetailText(QStringLiteral("No weekly plans are available."));
        FRemoveAwaitingButton->setEnabled(false);
        return;
    }
    FPlanHistoryList->selectionModel()->setCurrentIndex(FHistoryModel->index(0, 0),
                                                        QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
    ShowSelectedPlanDetail();
}

// Reads the plan ID stored under PlanIdRole on the first selected row; with no selection, the
// result is empty.
std::optional<qint64> TVTRWeeklyPlanFrame::SelectedPlanID() const
{
    const QModelIndexList rows = FPlanHistoryList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().data(TVTRWeeklyPlanHistoryModel::PlanIdRole).toLongLong();
}

// Returns a pointer into FRecentPlans, valid only until the next LoadPlanHistory replaces the
// list; it is null for an ID the list doesn't hold.
const TVTRWeeklyPlanRecord *TVTRWeeklyPlanFrame::FindLoadedPlan(qint64 APlanID) const
{
    const auto plan
        = std::find_if(FRecentPlans.cbegin(), FRecentPlans.cend(),
                       [&](const TVTRWeeklyPlanRecord &ARecord) { return ARecord.ID == APlanID; });
    return plan == FRecentPlans.cend() ? nullptr : &*plan;
}

// Shows the selected plan's detail lines, one per line, and enables removal only when that plan
// awaits its CSV.
void TVTRWeeklyPlanFrame::ShowSelectedPlanDetail()
{
    const std::optional<qint64> planId = SelectedPlanID();
    if (!planId) {
        SetDetailText(SelectPlanText);
        FRemoveAwaitingButton->setEnabled(false);
        return;
    }
    // A row the loaded list does not know leaves the details as they are.
    if (const TVTRWeeklyPlanRecord *plan = FindLoadedPlan(*planId)) {
        SetDetailText(WeeklyPlanDetailLines(*plan, FServices.Format).join(QLatin1Char('\n')));
        FRemoveAwaitingButton->setEnabled(IsAwaitingWeeklyPlan(*plan));
    }
}

void TVTRWeeklyPlanFrame::SetDetailText(const QString &AText)
{
    FPlanDetailMemo->setPlainText(AText);
}

// The workflow does the whole export, including any file choice and messages.
void TVTRWeeklyPlanFrame::ExportPlanHistory()
{
    FWorkflow.ExportHistory();
}

} // namespace vtr
