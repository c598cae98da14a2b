/*
 * Builds the dashboard inside a scrolled content panel: the page header, three value cards in a
 * percent grid, then the report section holding the position card and the weekly plan card. The
 * session's MarketReset, SummaryChanged and PlanCalculated signals drive ResetValues,
 * ShowPortfolio and ShowWeeklyPlan, which fill the labels with texts composed by the planning text
 * functions. Because both report labels wrap, FitReport grows each to fit its text and grows the
 * report section and the scrolled content by the same amount. It runs after each text change and
 * on each label resize seen by the event filter, with FFitting blocking re-entry.
 */
#include "ui/pages/dashboard_page.h"

#include "planning/plan_calculation_text.h"
#include "session/portfolio_session.h"
#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/percent_grid_layout.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace vtr {

namespace {

// The scrolled content and the report section at their initial sizes; both grow by what
// the report cards need beyond theirs.
constexpr int ContentHeight = 565;
constexpr int ReportSectionHeight = 270;
// The section's bottom padding and the cards' margins above and below.
constexpr int ReportSectionChrome = 12 + 6 + 6;
// 270 - 24 = 246, the card height the section leaves at its initial size.
constexpr int ReportCardHeight = ReportSectionHeight - ReportSectionChrome;

constexpr int ReportTop = 74;
constexpr int ReportHeight = 116;
constexpr int ButtonTop = 204;
constexpr int ButtonHeight = 40;
// OPEN PERFORMANCE keeps its distances to the report above it and to the card's bottom.
constexpr int ButtonGap = ButtonTop - (ReportTop + ReportHeight);
// 246 - 204 - 40 = 2 pixels between the button and the card's bottom edge.
constexpr int ButtonBottom = ReportCardHeight - ButtonTop - ButtonHeight;

constexpr int PlanTop = 60;
constexpr int PlanHeight = 150;
// The room kept below the plan text when the plan card decides the height.
constexpr int PlanBottom = 20;

// The height a word-wrapped label needs for its text at its current width.
int WrappedHeight(const QLabel *ALabel, int AMinimum)
{
    // The minimum keeps the label from shrinking below its initial height; the report label, whose
    // text needs 90 at its width, stays 116 high.
    return std::max(AMinimum, ALabel->heightForWidth(ALabel->width()));
}

} // namespace

TVTRDashboardPage::TVTRDashboardPage(QWidget *APage, TVTRPortfolioSession &ASession,
                                     const TVTRPageServices &AServices)
    : QWidget(APage)
    , FServices(AServices)
    , FSession(ASession)
{
    setObjectName(QStringLiteral("DashboardPage"));
    // The page fills the space below any top-aligned panels of APage.
    FillRemaining(APage, this);
    FContent = CreatePageScrollHost(this, ContentHeight);
    CreatePageHeader(FContent, QStringLiteral("Portfolio Overview"),
                     QStringLiteral("Current allocation, market position, and weekly purchase "
                                    "plan."));
    BuildCards(FContent);
    BuildReport(FContent);
    // Run once after building, so the section and content heights already fit the initial texts.
    FitReport();
    FollowSessionSignal(FSession, &TVTRPortfolioSession::MarketReset, this,
                        &TVTRDashboardPage::ResetValues);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::SummaryChanged, this,
                        &TVTRDashboardPage::ShowPortfolio);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::PlanCalculated, this,
                        &TVTRDashboardPage::ShowWeeklyPlan);
}

void TVTRDashboardPage::Activate()
{
    FSession.RecalculateSummaryIfDayChanged();
}

void TVTRDashboardPage::BuildCards(QWidget *AContent)
{
    // Section 170 high with 22 pixels of padding left and right and 12 below; each card has a
    // 6-pixel margin inside its grid cell.
    QWidget *section = CreateSectionPanel(AContent, 170, 22, 0, 22, 12);
    auto *grid = new TVTRPercentGridLayout({33.3333, 33.3333, 33.3334}, {100}, section);
    // Returns the value label, the only one later updated; title, value and description keep 20
    // pixels to the card's right edge as it widens.
    const auto card = [&](int AColumn, const QString &ATitle, const QString &ADescription,
                          const QString &AName) {
        QWidget *panel = CreateCardPanel(section);
        grid->AddWidget(panel, 0, AColumn, QMargins(6, 6, 6, 6));
        QLabel *title = CreateShellLabel(panel, ATitle, 20, 18, 240, 24, 10, TVTRFontStyle::Bold,
                                         ThemeTextColor());
        QLabel *value = CreateShellLabel(panel, QStringLiteral("\u2014"), 20, 48, 250, 38, 19,
                                         TVTRFontStyle::Bold, ThemeTextColor());
        // The object name lets the value label be found by name, as with the other named labels.
        value->setObjectName(AName);
        QLabel *description
            = CreateWrappedLabel(panel, ADescription, 20, 98, 250, 36, 9, ThemeMutedTextColor());
        for (QWidget *stretching : {static_cast<QWidget *>(title), static_cast<QWidget *>(value),
                                    static_cast<QWidget *>(description)})
            StretchWithParent(stretching, 20);
        return value;
    };
    const QString metalNote = QStringLiteral("Market value and portfolio allocation");
    FGoldValueLabel = card(0, QStringLiteral("Gold"), metalNote, QStringLiteral("GoldValue"));
    FSilverValueLabel = card(1, QStringLiteral("Silver"), metalNote, QStringLiteral("SilverValue"));
    FCashValueLabel
        = card(2, QStringLiteral("Opportunity Cash"),
               QStringLiteral("Available cash for weekly purchases"), QStringLiteral("CashValue"));
}

void TVTRDashboardPage::BuildReport(QWidget *AContent)
{
    QWidget *section = CreateSectionPanel(AContent, ReportSectionHeight, 22, 0, 22, 12);
    FReportSection = section;
    auto *grid = new TVTRPercentGridLayout({66.6667, 33.3333}, {100}, section);

    QWidget *position = CreateCardPanel(section);
    grid->AddWidget(position, 0, 0, QMargins(6, 6, 6, 6));
    CreateShellLabel(position, QStringLiteral("Portfolio Position and Performance"), 20, 18, 520,
                     28, 13, TVTRFontStyle::Bold, ThemeTextColor());
    CreateShellLabel(position,
                     QStringLiteral("Current holdings, cost, market value, gains, and return."), 20,
                     46, 620, 20, 9, TVTRFontStyle::Regular, ThemeMutedTextColor());
    FHoldingsSummaryLabel
        = CreateWrappedLabel(position, QStringLiteral("No transactions have been entered."), 20,
                             ReportTop, 760, ReportHeight, 10, ThemeMutedTextColor());
    FHoldingsSummaryLabel->setObjectName(QStringLiteral("HoldingsSummary"));
    StretchWithParent(FHoldingsSummaryLabel, 20);
    // Watching the label's resizes catches width changes from StretchWithParent, after which the
    // text rewraps and may need a different height.
    FHoldingsSummaryLabel->installEventFilter(this);
    FOpenPerformanceButton
        = CreateActionButton(position, QStringLiteral("OPEN PERFORMANCE"), 20, ButtonTop, 180);
    FOpenPerformanceButton->setObjectName(QStringLiteral("OpenPerformanceButton"));
    // The button follows the card's bottom edge, 2 pixels above it, so it stays below the report
    // text when the card grows.
    KeepAtParentBottom(FOpenPerformanceButton, ButtonBottom);
    connect(FOpenPerformanceButton, &TVTRFlatButton::clicked, this,
            &TVTRDashboardPage::OpenPerformanceRequested);

    QWidget *plan = CreateCardPanel(section);
    grid->AddWidget(plan, 0, 1, QMargins(6, 6, 6, 6));
    CreateShellLabel(plan, QStringLiteral("Weekly Purchase Plan"), 20, 18, 320, 28, 13,
                     TVTRFontStyle::Bold, ThemeTextColor());
    FWeeklyPlanDashboardLabel
        = CreateWrappedLabel(plan, QStringLiteral("No weekly plan has been calculated."), 20,
                             PlanTop, 330, PlanHeight, 10, ThemeMutedTextColor());
    FWeeklyPlanDashboardLabel->setObjectName(QStringLiteral("WeeklyPlanDashboard"));
    StretchWithParent(FWeeklyPlanDashboardLabel, 20);
    FWeeklyPlanDashboardLabel->installEventFilter(this);
}

bool TVTRDashboardPage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The resize FitReport itself causes also arrives here, where the FFitting check stops it.
    if (AEvent->type() == QEvent::Resize
        && (AWatched == FHoldingsSummaryLabel || AWatched == FWeeklyPlanDashboardLabel))
        FitReport();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TVTRDashboardPage::FitReport()
{
    // Resizing a label below re-enters through its resize event.
    if (FFitting)
        return;
    FFitting = true;
    const int reportHeight = WrappedHeight(FHoldingsSummaryLabel, ReportHeight);
    FHoldingsSummaryLabel->resize(FHoldingsSummaryLabel->width(), reportHeight);
    const int planHeight = WrappedHeight(FWeeklyPlanDashboardLabel, PlanHeight);
    FWeeklyPlanDashboardLabel->resize(FWeeklyPlanDashboardLabel->width(), planHeight);

    // For example, a report needing 200 gives 74 + 200 + 14 + 40 + 2 = 330, the default plan gives
    // 60 + 150 + 20 = 230, so the card is 330 high and grows by 84.
    const int cardHeight = std::max(
        {ReportCardHeight, ReportTop + reportHeight + ButtonGap + ButtonHeight + ButtonBottom,
         PlanTop + planHeight + PlanBottom});
    const int growth = cardHeight - ReportCardHeight;
    // The section's layout sizes the cards and the button follows its card's bottom edge.
    FReportSection->setFixedHeight(ReportSectionHeight + growth);
    FContent->setFixedHeight(ContentHeight + growth);
    // Cleared at the end, so the next resize or text change fits the report again.
    FFitting = false;
}

void TVTRDashboardPage::ShowPortfolio()
{
    const TVTRDashboardTexts texts = BuildDashboardTexts(
        FSession.Summary(), FSession.Prices(), FSession.UsesManualPrices(),
        FSession.BaseCurrencyCode(), FServices.Clock.Today().year(), FServices.Format);
    FGoldValueLabel->setText(texts.GoldValue);
    FSilverValueLabel->setText(texts.SilverValue);
    FCashValueLabel->setText(texts.CashValue);
    FHoldingsSummaryLabel->setText(texts.PositionReport);
    FitReport();
}

void TVTRDashboardPage::ResetValues()
{
    // Only the three value labels are reset; the report and plan texts keep what they show.
    for (QLabel *value : {FGoldValueLabel, FSilverValueLabel, FCashValueLabel})
        value->setText(DashboardResetValueText(FSession.BaseCurrencyCode()));
}

void TVTRDashboardPage::ShowWeeklyPlan()
{
    // Without a plan the label keeps its current text, at first "No weekly plan has been
    // calculated."
    if (!FSession.LastPlan())
        return;
    FWeeklyPlanDashboardLabel->setText(FormatDashboardPlanText(
        *FSession.LastPlan(), FSession.LastPlanUsedLivePrices(), FServices.Format));
    FitReport();
}

} // namespace vtr
