/*
 * Builds the Portfolio Performance view: a header with a date picker and SAVE WEEKLY CLOSE, a
 * range toolbar, a chart-mode toolbar, a painted chart, the daily performance list and the saved
 * weekly closes, all docked by hand. The frame owns the snapshot repository and a background
 * request runner. It hands these, with the session's data and itself as the view, to a
 * weekly-close controller and a performance series, which do the loading and saving and call back
 * into its Set and Show methods. The session's SummaryChanged reaches SetPortfolioContext, which
 * compares the old and new context to choose the steps to take. Every button and picker handler
 * runs under RunUnguarded.
 */
#include "ui/pages/portfolio_history_frame.h"

#include "core/base_currency.h"
#include "core/date_time.h"
#include "core/errors.h"
#include "core/keyboard_shortcuts.h"
#include "session/portfolio_session.h"
#include "storage/database.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"
#include "ui/page_builders.h"
#include "ui/theme.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vtr {

namespace {

// The weekly list shows at most this many saved snapshots of the base currency.
constexpr int WeeklyListMaximum = 52;
// The three strips docked from the top. FrameResize subtracts their sum (147) from the page height
// to find the room left for the chart and the weekly panel.
constexpr int HeaderHeight = 66;
constexpr int PerformanceToolbarHeight = 44;
constexpr int ChartModeToolbarHeight = 37;
// The range buttons start right of the 122-pixel title at left 14 (which ends at 136) and are 42
// pixels wide with 4-pixel gaps: 142, 188, 234, 280, 326.
constexpr int RangeButtonLeft = 142;
constexpr int RangeButtonWidth = 42;
constexpr int RefreshButtonWidth = 92;
// The picker never moves left of this point, past the 360-pixel source label at 18 that ends at
// 378. On a narrow page the picker and button run off the right edge instead of covering that
// label.
constexpr int DatePickerLeftMinimum = 390;
// How far the chart and then the saved weekly closes give way on a short page, so that the
// weekly title line with its sync state stays in sight.
constexpr int ChartHeightMinimum = 150;
// 26 is the weekly title's fixed height, so the smallest weekly panel still leaves some list under
// the title.
constexpr int WeeklyPanelHeightMinimum = 26 + 44;

// These follow the same index order as the button captions and names in BuildPerformanceToolbar
// and BuildChartModeToolbar, and as FRangeButtons and FChartModeButtons. All of them must change
// together.
const TVTRPerformanceRange Ranges[]
    = {TVTRPerformanceRange::prOneMonth, TVTRPerformanceRange::prThreeMonths,
       TVTRPerformanceRange::prYearToDate, TVTRPerformanceRange::prOneYear,
       TVTRPerformanceRange::prAll};
const TVTRPerformanceChartMode ChartModes[]
    = {TVTRPerformanceChartMode::pcmPortfolio, TVTRPerformanceChartMode::pcmGoldCandles,
       TVTRPerformanceChartMode::pcmSilverCandles};

// A surface painted from scratch by its owner on every repaint, which tells what lies under
// the mouse as a tooltip that follows it.
class TVTRPaintSurface final : public QWidget
{
public:
    using TPaint = std::function<void(QPainter &, const QRect &)>;
    // The text about the point of the surface under the mouse; empty for none.
    using TReadout = std::function<QString(const QRect &, QPoint)>;

    TVTRPaintSurface(TPaint APaint, TReadout AReadout, QWidget *AParent)
        : QWidget(AParent)
        , FPaint(std::move(APaint))
        , FReadout(std::move(AReadout))
    {
        // Qt does not clear the background first, so the paint callback must fill the whole
        // rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Move events arrive with no button held, so the readout follows a plain hover.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FPaint(painter, rect());
    }

    void mouseMoveEvent(QMouseEvent *AEvent) override
    {
        const QPoint at = AEvent->position().toPoint();
        const QString text = FReadout(rect(), at);
        // An empty readout hides any tooltip left from the point before.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(mapToGlobal(at), text, this);
        QWidget::mouseMoveEvent(AEvent);
    }

    void leaveEvent(QEvent *AEvent) override
    {
        QToolTip::hideText();
        QWidget::leaveEvent(AEvent);
    }

private:
    TPaint FPaint;
    TReadout FReadout;
};

QWidget *CreateStrip(QWidget *AParent, const QString &AName, const QColor &AColor)
{
    QWidget *strip = CreateOpaquePanel(AParent, AColor);
    strip->setObjectName(AName);
    return strip;
}

// A shell label placed by the caller (or by a layout).
QLabel *CreateLabel(QWidget *AParent, const QString &AName, const QString &ACaption, int ASize,
                    TVTRFontStyle AStyle, const QColor &AColor)
{
    // The label is created at zero geometry, so it stays invisible until setGeometry or a layout
    // places it.
    QLabel *label = CreateShellLabel(AParent, ACaption, 0, 0, 0, 0, ASize, AStyle, AColor);
    label->setObjectName(AName);
    return label;
}

// A flat toggle or action in the page's own colours; every colour group gets them, so a
// disabled button keeps its look.
void SetButtonColors(QWidget *AButton, const QColor &ABackground, const QColor &AText)
{
    QPalette palette = AButton->palette();
    palette.setColor(QPalette::Window, ABackground);
    palette.setColor(QPalette::WindowText, AText);
    AButton->setPalette(palette);
}

TVTRFlatButton *CreateFlatButton(QWidget *AParent, const QString &AName, const QString &ACaption,
                                 int ASize)
{
    // Every caller gives only the caption and size; colours for toggles come later from
    // SetButtonColors.
    auto *button = new TVTRFlatButton(ACaption, AParent);
    button->setObjectName(AName);
    StyleActionButton(button);
    button->setFont(ThemeFont(ASize, TVTRFontStyle::Bold));
    return button;
}

QTreeView *CreateReportList(QWidget *AParent, const QString &AName, TVTRRecordTableModel *AModel)
{
    auto *list = new QTreeView(AParent);
    list->setObjectName(AName);
    ShowRecordList(list, AModel);
    list->setFont(ThemeFont(8, TVTRFontStyle::Regular));
    list->setFrameShape(QFrame::NoFrame);
    StyleGridList(list, ThemeSelectedColor().name(), ThemeTextColor().name(),
                  QStringLiteral("QTreeView { background: %1; }").arg(ThemeCardColor().name()));
    // The column order stays fixed, since the model's columns are read by position.
    list->header()->setSectionsMovable(false);
    // Whole amounts wherever the page is wide enough, the documented widths at least.
    KeepColumnsFitted(list);
    return list;
}

} // namespace

TVTRPortfolioHistoryFrame::TVTRPortfolioHistoryFrame(
    QWidget *AParent, TVTRPortfolioSession &ASession, const TVTRPageServices &AServices,
    std::shared_ptr<TVTRJobMailbox> AMailbox, std::shared_ptr<const TVTRMarketClient> AClient)
    : QWidget(AParent)
    , FServices(AServices)
    , FSession(ASession)
{
    // Both are moved into the request runner. Without them the frame refuses to build, so it never
    // has to fail later.
    if (!AMailbox || !AClient)
        throw EVTRError(QStringLiteral("A market connection is required for portfolio history."));
    setObjectName(QStringLiteral("PortfolioHistoryFrame"));
    StyleCardPanel(this);
    // The repository works on the connection of the session's database.
    FRepository
        = std::make_unique<TVTRPortfolioSnapshotRepository>(&FSession.Database().Connection());
    FRequests
        = std::make_unique<TVTRBackgroundRequestRunner>(std::move(AMailbox), std::move(AClient));
    // The bundle the two controllers share, with the frame as their view and the runner as their
    // request channel. The last entry hands out the session's ledger only while it is current and
    // null otherwise, so the controllers never value a stale ledger.
    const TVTRPortfolioHistoryServices history {
        *FRepository,
        FSession.Transactions(),
        FRequests->Client(),
        FServices.Clock,
        FServices.Format,
        FServices.Dialogs,
        *this,
        FRequests.get(),
        [this] { return FSession.LedgerCurrent() ? FSession.Ledger() : nullptr; }};
    // The currency is read once here; later changes of currency arrive through
    // SetPortfolioContext.
    const QString currency = FSession.BaseCurrencyCode();
    FWeeklyCloses = std::make_unique<TVTRWeeklyCloseController>(history, currency);
    FSeries = std::make_unique<TVTRPerformanceSeries>(history, currency);
    // This needs FSeries and must run before BuildLayout, so the first button highlight and the
    // first load both use the remembered range and mode.
    RestoreRememberedChoices();
    // The models are parented to the frame and must exist before BuildLayout, since
    // CreateReportList binds the lists to them.
    FWeeklyModel = new TVTRWeeklyHistoryModel(FServices.Format, this);
    FPerformanceModel = new TVTRPerformanceListModel(FServices.Format, this);
    BuildLayout();
    // Fills the weekly list from the repository before the first paint.
    RefreshHistory();
    FollowSessionSignal(FSession, &TVTRPortfolioSession::SummaryChanged, this,
                        &TVTRPortfolioHistoryFrame::FollowSummary);
}

void TVTRPortfolioHistoryFrame::RestoreRememberedChoices()
{
    if (!FServices.ViewSettings)
        return;
    // Only the choices: nothing has loaded yet, and the first load is then of the remembered
    // range.
    if (const auto range = FServices.ViewSettings->ReadPerformanceRange())
        FSeries->SetSelectedRange(*range);
    if (const auto mode = FServices.ViewSettings->ReadChartMode())
        FChartMode = *mode;
}

void TVTRPortfolioHistoryFrame::FollowSummary()
{
    // Passes the session's summary with its current prices, rate, currency, price source and price
    // date.
    const TVTRDashboardPrices prices = FSession.Prices();
    SetPortfolioContext(FSession.Summary(), prices.GoldPrice, prices.SilverPrice, prices.UsdCadRate,
                        FSession.BaseCurrencyCode(), FSession.PriceSource(), FSession.PriceDate());
}

void TVTRPortfolioHistoryFrame::Activate()
{
    // Only asks the session to recalculate if the day changed; syncing and loading are left to
    // ActivatePage.
    FSession.RecalculateSummaryIfDayChanged();
}

TVTRPortfolioHistoryFrame::~TVTRPortfolioHistoryFrame()
{
    // The lists go after the controllers; a selection change on the way must not reach them.
    FPerformanceList->selectionModel()->disconnect(this);
}

TVTRPortfolioHistoryFrame *TVTRPortfolioHistoryFrame::Create(
    QWidget *AOwner, TVTRPortfolioSession &ASession, const TVTRPageServices &AServices,
    std::shared_ptr<TVTRJobMailbox> AMailbox, std::shared_ptr<const TVTRMarketClient> AClient)
{
    // If the owner has no box layout, a vertical one with 6-pixel margins is made for it, and the
    // frame is added to it.
    auto *frame = new TVTRPortfolioHistoryFrame(AOwner, ASession, AServices, std::move(AMailbox),
                                                std::move(AClient));
    if (AOwner) {
        auto *layout = qobject_cast<QBoxLayout *>(AOwner->layout());
        if (!layout) {
            layout = new QVBoxLayout(AOwner);
            layout->setContentsMargins(6, 6, 6, 6);
        }
        layout->addWidget(frame);
    }
    return frame;
}

// ---- Layout

void TVTRPortfolioHistoryFrame::BuildLayout()
{
    // The panels are docked by FrameResize rather than by a layout, so that the page sets no
    // minimum size of its own and the window can always shrink.
    BuildHeader();
    // The panels are built in docking order. The chart and weekly panel get provisional heights
    // because DockPanels reads FChart->height() and FWeeklyPanel->height().
    BuildPerformanceToolbar();
    BuildChartModeToolbar();
    FChart = new TVTRPaintSurface(
        [this](QPainter &APainter, const QRect &AArea) { PaintChart(APainter, AArea); },
        [this](const QRect &AArea, QPoint AMouse) { return ChartReadout(AArea, AMouse); }, this);
    FChart->setObjectName(QStringLiteral("Chart"));
    FChart->resize(width(), 300);
    BuildPerformanceHost();
    BuildWeeklyPanel();
    FWeeklyPanel->resize(width(), 160);
    DockPanels();

    // The controls are then placed and the buttons, source text and empty state are set from the
    // state restored before.
    LayoutHeader();
    LayoutPerformanceToolbar();
    UpdateRangeButtons();
    UpdateChartModeButtons();
    UpdateSourceText();
    UpdatePerformanceEmptyState();
}

void TVTRPortfolioHistoryFrame::BuildHeader()
{
    FHeaderPanel = CreateStrip(this, QStringLiteral("HeaderPanel"), ThemeCardColor());
    FTitleLabel = CreateLabel(FHeaderPanel, QStringLiteral("TitleLabel"),
                              QStringLiteral("Portfolio Performance"), 13, TVTRFontStyle::Bold,
                              ThemeTextColor());
    FTitleLabel->setGeometry(18, 12, 180, 23);
    FSourceLabel = CreateLabel(FHeaderPanel, QStringLiteral("SourceLabel"),
                               QStringLiteral("No valuation context is available."), 9,
                               TVTRFontStyle::Regular, ThemeMutedTextColor());
    FSourceLabel->setGeometry(18, 39, 360, 18);

    FDatePicker = new QDateEdit(FHeaderPanel);
    FDatePicker->setObjectName(QStringLiteral("DatePicker"));
    FDatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FDatePicker->setCalendarPopup(true);
    FDatePicker->setFont(ThemeFont(9, TVTRFontStyle::Regular));
    // The picker starts at the most recent Friday according to the clock.
    FDatePicker->setDate(DateTimeToDate(MostRecentFriday(FServices.Clock)));
    FDatePicker->setGeometry(0, 20, 118, 25);
    // A new date only refreshes the source text and the save button's state; nothing is saved
    // until the click.
    connect(FDatePicker, &QDateEdit::dateChanged, this,
            [this] { RunUnguarded(FServices, [this] { UpdateSourceText(); }); });

    FSaveButton = CreateFlatButton(FHeaderPanel, QStringLiteral("SaveButton"),
                                   QStringLiteral("SAVE WEEKLY CLOSE"), 10);
    FSaveButton->setGeometry(0, 14, 160, 36);
    connect(FSaveButton, &TVTRFlatButton::clicked, this, [this] {
        RunUnguarded(FServices, [this] {
            // The save is the weekly controller's job and uses the picker's date.
            FWeeklyCloses->SaveWeeklyClose(DateToDateTime(FDatePicker->date()));
        });
    });
}

void TVTRPortfolioHistoryFrame::BuildPerformanceToolbar()
{
    FPerformanceToolbar
        = CreateStrip(this, QStringLiteral("PerformanceToolbar"), ThemeMutedSurfaceColor());
    FPerformanceTitleLabel = CreateLabel(
        FPerformanceToolbar, QStringLiteral("PerformanceTitleLabel"),
        QStringLiteral("DAILY PERFORMANCE"), 8, TVTRFontStyle::Bold, ThemeTextColor());
    FPerformanceTitleLabel->setGeometry(14, 13, 122, 18);

    const char *const captions[] = {"1M", "3M", "YTD", "1Y", "ALL"};
    const char *const names[] = {"RangeOneMonthButton", "RangeThreeMonthButton", "RangeYtdButton",
                                 "RangeOneYearButton", "RangeAllButton"};
    for (std::size_t index = 0; index < FRangeButtons.size(); ++index) {
        TVTRFlatButton *button
            = CreateFlatButton(FPerformanceToolbar, QString::fromLatin1(names[index]),
                               QString::fromLatin1(captions[index]), 8);
        // Only the size is set here; LayoutPerformanceToolbar places the buttons from the current
        // width.
        button->resize(RangeButtonWidth, 28);
        const TVTRPerformanceRange range = Ranges[index];
        connect(button, &TVTRFlatButton::clicked, this, [this, range] {
            RunUnguarded(FServices, [this, range] { RangeButtonClick(range); });
        });
        FRangeButtons[index] = button;
    }

    // The full status text is kept apart from the label so it can be elided again whenever the
    // toolbar width changes.
    FPerformanceStatusText = QStringLiteral("Daily closes have not been loaded.");
    FPerformanceStatusLabel
        = CreateLabel(FPerformanceToolbar, QStringLiteral("PerformanceStatusLabel"),
                      FPerformanceStatusText, 8, TVTRFontStyle::Regular, ThemeMutedTextColor());

    FPerformanceRefreshButton
        = CreateFlatButton(FPerformanceToolbar, QStringLiteral("PerformanceRefreshButton"),
                           QStringLiteral("REFRESH"), 8);
    FPerformanceRefreshButton->resize(RefreshButtonWidth, 28);
    FPerformanceRefreshButton->setToolTip(
        ShortcutHint(QStringLiteral("Refresh the daily series"), TVTRShortcut::Refresh));
    connect(FPerformanceRefreshButton, &TVTRFlatButton::clicked, this,
            [this] { RunUnguarded(FServices, [this] { RefreshButtonClick(); }); });
}

void TVTRPortfolioHistoryFrame::BuildChartModeToolbar()
{
    FChartModeToolbar = CreateStrip(this, QStringLiteral("ChartModeToolbar"), ThemeCardColor());
    FChartModeLabel
        = CreateLabel(FChartModeToolbar, QStringLiteral("ChartModeLabel"), QStringLiteral("CHART"),
                      8, TVTRFontStyle::Bold, ThemeMutedTextColor());
    FChartModeLabel->setGeometry(14, 10, 50, 18);

    struct TModeButton
    {
        const char *Name;
        const char *Caption;
        int Left;
        int Width;
    };
    // The buttons are 6 pixels apart: 70+86+6 gives 162, and 162+104+6 gives 272.
    const TModeButton buttons[] = {{"PortfolioChartButton", "PORTFOLIO", 70, 86},
                                   {"GoldChartButton", "GOLD CANDLES", 162, 104},
                                   {"SilverChartButton", "SILVER CANDLES", 272, 110}};
    for (std::size_t index = 0; index < FChartModeButtons.size(); ++index) {
        TVTRFlatButton *button
            = CreateFlatButton(FChartModeToolbar, QString::fromLatin1(buttons[index].Name),
                               QString::fromLatin1(buttons[index].Caption), 8);
        button->setGeometry(buttons[index].Left, 5, buttons[index].Width, 27);
        const TVTRPerformanceChartMode mode = ChartModes[index];
        connect(button, &TVTRFlatButton::clicked, this, [this, mode] {
            RunUnguarded(FServices, [this, mode] { ChartModeButtonClick(mode); });
        });
        FChartModeButtons[index] = button;
    }
}

void TVTRPortfolioHistoryFrame::BuildPerformanceHost()
{
    FPerformanceHost = CreateStrip(this, QStringLiteral("PerformanceHost"), ThemeCardColor());
    // The list and the empty-state label share grid cell 0,0, so both fill the host.
    auto *layout = new QGridLayout(FPerformanceHost);
    layout->setContentsMargins(0, 0, 0, 0);
    FPerformanceList
        = CreateReportList(FPerformanceHost, QStringLiteral("PerformanceList"), FPerformanceModel);
    connect(FPerformanceList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RunUnguarded(FServices, [this] { PerformanceListSelectItem(); }); });
    FEmptyLabel = CreateLabel(
        FPerformanceHost, QStringLiteral("EmptyLabel"),
        QStringLiteral("Daily performance will load from transaction history and cached market "
                       "closes."),
        10, TVTRFontStyle::Regular, ThemeMutedTextColor());
    FEmptyLabel->setAlignment(Qt::AlignCenter);
    FEmptyLabel->setWordWrap(true);
    // Both fill the host; the empty-state label stands in front while there are no points.
    layout->addWidget(FPerformanceList, 0, 0);
    layout->addWidget(FEmptyLabel, 0, 0);
}

void TVTRPortfolioHistoryFrame::BuildWeeklyPanel()
{
    FWeeklyPanel = CreateStrip(this, QStringLiteral("WeeklyPanel"), ThemeCardColor());
    auto *layout = new QVBoxLayout(FWeeklyPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FWeeklyTitleText = QStringLiteral("  SAVED WEEKLY CLOSES");
    FWeeklyTitleLabel = CreateLabel(FWeeklyPanel, QStringLiteral("WeeklyTitleLabel"),
                                    FWeeklyTitleText, 8, TVTRFontStyle::Bold, ThemeTextColor());
    // A shell label ignores its size hint, and the weekly list (stretched) would then be
    // laid over the title line from the panel's top: the title keeps its own row.
    FWeeklyTitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // This fixed height is the 26 counted in WeeklyPanelHeightMinimum.
    FWeeklyTitleLabel->setFixedHeight(26);
    FWeeklyTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FWeeklyHistoryList
        = CreateReportList(FWeeklyPanel, QStringLiteral("WeeklyHistoryList"), FWeeklyModel);
    layout->addWidget(FWeeklyTitleLabel);
    // The list takes all the height below the title row.
    layout->addWidget(FWeeklyHistoryList, 1);
}

void TVTRPortfolioHistoryFrame::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FrameResize();
}

void TVTRPortfolioHistoryFrame::FrameResize()
{
    const int clientHeight = height();
    // Example at height 700: the chart is lround(294)=294 and the weekly panel lround(147)=147.
    // The room is 700-147=553 and 441 fits. At height 400 both clamp up to 270 and 145, but the
    // room is only 253. The chart drops to max(150, 108)=150, and then the weekly panel drops to
    // max(70, 103)=103.
    int chartHeight = std::clamp(static_cast<int>(std::lround(clientHeight * 0.42)), 270, 360);
    int weeklyHeight = std::clamp(static_cast<int>(std::lround(clientHeight * 0.21)), 145, 185);
    // On a page too short for both, the chart gives way first and then the weekly list, so
    // the weekly panel is never pushed below the page.
    const int room
        = clientHeight - HeaderHeight - PerformanceToolbarHeight - ChartModeToolbarHeight;
    if (chartHeight + weeklyHeight > room)
        chartHeight = std::max(ChartHeightMinimum, room - weeklyHeight);
    if (chartHeight + weeklyHeight > room)
        weeklyHeight = std::max(WeeklyPanelHeightMinimum, room - chartHeight);
    FChart->resize(width(), chartHeight);
    FWeeklyPanel->resize(width(), weeklyHeight);
    DockPanels();
    LayoutHeader();
    LayoutPerformanceToolbar();
    // The weekly title is elided again to the new panel width.
    ShowWeeklyTitle();
    FChart->update();
}

void TVTRPortfolioHistoryFrame::DockPanels()
{
    const int pageWidth = width();
    // The header, the two toolbars and the chart stack from the top in this order, each one across
    // the full width.
    int top = 0;
    for (auto [panel, height] : {std::pair<QWidget *, int> {FHeaderPanel, HeaderHeight},
                                 {FPerformanceToolbar, PerformanceToolbarHeight},
                                 {FChartModeToolbar, ChartModeToolbarHeight},
                                 {FChart, FChart->height()}}) {
        panel->setGeometry(0, top, pageWidth, height);
        top += height;
    }
    const int weeklyHeight = FWeeklyPanel->height();
    // The weekly panel is bottom-aligned but never above the chart's bottom, and the performance
    // host fills the gap. At height 700 with top 441 and a weekly panel of 147, the panel starts
    // at 553 and the host is 112 high. When the page is short the host is 0.
    const int weeklyTop = std::max(top, height() - weeklyHeight);
    FWeeklyPanel->setGeometry(0, weeklyTop, pageWidth, weeklyHeight);
    FPerformanceHost->setGeometry(0, top, pageWidth, std::max(0, weeklyTop - top));
}

void TVTRPortfolioHistoryFrame::LayoutHeader()
{
    // The strip spans the page, which may not have laid it out yet.
    const int headerWidth = width();
    // The button keeps an 18-pixel right margin with the picker 10 pixels left of it. At width 600
    // the picker would land at 600-160-18-118-10=294, so it is held at 390 and the button follows
    // at 518.
    int buttonLeft = headerWidth - FSaveButton->width() - 18;
    int pickerLeft = buttonLeft - FDatePicker->width() - 10;
    if (pickerLeft < DatePickerLeftMinimum) {
        pickerLeft = DatePickerLeftMinimum;
        buttonLeft = pickerLeft + FDatePicker->width() + 10;
    }
    // Only x changes; the y set in BuildHeader stays.
    FDatePicker->move(pickerLeft, FDatePicker->y());
    FSaveButton->move(buttonLeft, FSaveButton->y());
}

void TVTRPortfolioHistoryFrame::LayoutPerformanceToolbar()
{
    int left = RangeButtonLeft;
    for (TVTRFlatButton *button : FRangeButtons) {
        button->move(left, 8);
        left += button->width() + 4;
    }
    const int toolbarWidth = width();
    FPerformanceRefreshButton->move(toolbarWidth - 14 - FPerformanceRefreshButton->width(), 8);
    // The status label starts 10 pixels after the last range button (326+42+10=378) and stops 10
    // pixels before REFRESH. Its width is at least 20 pixels even on a narrow toolbar.
    const int statusLeft = FRangeButtons.back()->x() + FRangeButtons.back()->width() + 10;
    const int statusWidth = std::max(20, FPerformanceRefreshButton->x() - 10 - statusLeft);
    FPerformanceStatusLabel->setGeometry(statusLeft, 13, statusWidth, 18);
    // The stored text is elided again to the label's new width.
    SetPerformanceStatus(FPerformanceStatusText);
}

// ---- Button states

void TVTRPortfolioHistoryFrame::UpdateRangeButtons()
{
    const TVTRPerformanceRange selected = FSeries->SelectedRange();
    for (std::size_t index = 0; index < FRangeButtons.size(); ++index) {
        // Only the selected range gets the accent; the others look muted.
        if (Ranges[index] == selected)
            SetButtonColors(FRangeButtons[index], ThemeAccentColor(), ThemeTextColor());
        else
            SetButtonColors(FRangeButtons[index], ThemeCardColor(), ThemeMutedTextColor());
    }
}

void TVTRPortfolioHistoryFrame::UpdateChartModeButtons()
{
    for (std::size_t index = 0; index < FChartModeButtons.size(); ++index) {
        if (ChartModes[index] == FChartMode)
            SetButtonColors(FChartModeButtons[index], ThemeAccentColor(), ThemeTextColor());
        else
            SetButtonColors(FChartModeButtons[index], ThemeMutedSurfaceColor(),
                            ThemeMutedTextColor());
    }
}

void TVTRPortfolioHistoryFrame::UpdateSourceText()
{
    // A save waiting for its request keeps its button off whatever the context says.
    SetSaveButtonEnabled(FWeeklyCloses->SaveEnabled() && !FWeeklyCloses->SaveRunning());
    FSourceLabel->setText(FWeeklyCloses->SourceText(DateToDateTime(FDatePicker->date())));
}

void TVTRPortfolioHistoryFrame::UpdatePerformanceEmptyState()
{
    // The empty state depends only on whether the series has points, not on whether a load is
    // running.
    const bool empty = FSeries->Points().isEmpty();
    FEmptyLabel->setVisible(empty);
    FPerformanceList->setVisible(!empty);
    // Both widgets share one grid cell, so the label is raised to stand in front.
    if (empty)
        FEmptyLabel->raise();
}

// ---- Lists and chart

void TVTRPortfolioHistoryFrame::RefreshHistory()
{
    const QString currency = FSession.BaseCurrencyCode();
    // Reloads up to WeeklyListMaximum snapshots into FSnapshots for the session's current
    // currency.
    FRepository->LoadSnapshots(&FSnapshots, currency, WeeklyListMaximum);
    PopulateWeeklyHistory(currency);
}

void TVTRPortfolioHistoryFrame::PopulateWeeklyHistory(const QString &ABaseCurrency)
{
    FWeeklyModel->SetSnapshots(FSnapshots, ABaseCurrency);
}

void TVTRPortfolioHistoryFrame::PopulatePerformanceList()
{
    FPerformanceModel->SetPoints(FSeries->Points(), FSeries->BaseCurrency());
}

void TVTRPortfolioHistoryFrame::PaintChart(QPainter &APainter, const QRect &AArea) const
{
    // The chart of the range before would stand under the new range's highlight.
    const QString message = FSeries->ChartMessage();
    if (!message.isEmpty()) {
        PaintChartMessage(APainter, AArea, message);
        return;
    }
    PaintPerformanceChart(APainter, AArea, FChartMode, FSeries->Points(), FSeries->GoldDailyBars(),
                          FSeries->SilverDailyBars(), FSeries->BaseCurrency(), FServices.Format);
}

QString TVTRPortfolioHistoryFrame::ChartReadout(const QRect &AArea, QPoint AMouse) const
{
    // While the chart shows a message, no tooltip describes the hidden series.
    if (!FSeries->ChartMessage().isEmpty())
        return QString();
    return PerformanceChartReadout(AArea, FChartMode, FSeries->Points(), FSeries->GoldDailyBars(),
                                   FSeries->SilverDailyBars(), FSeries->BaseCurrency(),
                                   FServices.Format, AMouse);
}

// ---- Entry points

void TVTRPortfolioHistoryFrame::SetPortfolioContext(const TVTRPortfolioSummary &ASummary,
                                                    double AGoldPrice, double ASilverPrice,
                                                    double AUsdCadRate,
                                                    const QString &ABaseCurrency,
                                                    const QString &APriceSource,
                                                    TDateTime ASnapshotDate)
{
    // The incoming currency is parsed and turned back into a code, so every comparison below uses
    // one spelling.
    const QString currency = CurrencyCode(ParseBaseCurrency(ABaseCurrency));
    // The steps are chosen from the controller's old context, before SetPortfolioContext below
    // overwrites it; swapping the two calls would compare the new context with itself.
    const TVTRPerformanceContextSteps steps = PerformanceContextSteps(
        FWeeklyCloses->CurrentBaseCurrency(), FWeeklyCloses->CurrentSummary(), currency, ASummary,
        FSeries->PerformanceLoaded(), FSeries->PerformanceLoading());

    FWeeklyCloses->SetPortfolioContext(ASummary, AGoldPrice, ASilverPrice, AUsdCadRate, currency,
                                       APriceSource, ASnapshotDate);
    // With a manual price the picker jumps to the snapshot's date. Its signals are blocked so the
    // handler does not run, and the single UpdateSourceText call that follows covers that change.
    if (FWeeklyCloses->CurrentPriceSource() == QLatin1String("MANUAL")) {
        const QSignalBlocker quiet(FDatePicker);
        FDatePicker->setDate(DateTimeToDate(FWeeklyCloses->CurrentSnapshotDate()));
    }
    UpdateSourceText();

    // On a change of currency, the old series is dropped and the list and chart show empty until
    // the daily closes load again. The weekly list is reloaded in the new currency.
    if (steps.SwitchCurrency) {
        FSeries->Clear();
        FSeries->SetBaseCurrency(currency);
        PopulatePerformanceList();
        UpdatePerformanceEmptyState();
        FChart->update();
        RefreshHistory();
    }
    if (steps.MarkStale)
        FSeries->MarkPerformanceStale();
    if (steps.SyncWeeklyCloses)
        FWeeklyCloses->SyncWeeklyCloses(false);
    if (steps.LoadDaily)
        FSeries->LoadDailyPerformance(false);
}

void TVTRPortfolioHistoryFrame::ActivatePage()
{
    // Every activation syncs the weekly closes and reloads the weekly list. The daily series is
    // only loaded when PerformanceShowStep asks for it.
    FWeeklyCloses->SyncWeeklyCloses(false);
    RefreshHistory();
    switch (PerformanceShowStep(FSeries->PerformanceLoading(),
                                HasPortfolioActivity(FWeeklyCloses->CurrentSummary()),
                                FSeries->ReloadDue())) {
    case TVTRPerformanceShowStep::LoadDaily:
        FSeries->LoadDailyPerformance(false);
        break;
    case TVTRPerformanceShowStep::UpdateStatus:
        FSeries->UpdatePerformanceStatus();
        break;
    case TVTRPerformanceShowStep::Nothing:
        break;
    }
}

// ---- Actions

void TVTRPortfolioHistoryFrame::RangeButtonClick(TVTRPerformanceRange ARange)
{
    // A click during a load is ignored, so the range, its highlight and the remembered setting all
    // stay as they were.
    if (FSeries->PerformanceLoading())
        return;
    FSeries->SetSelectedRange(ARange);
    UpdateRangeButtons();
    if (FServices.ViewSettings)
        FServices.ViewSettings->WritePerformanceRange(ARange);
    FSeries->LoadDailyPerformance(true);
}

void TVTRPortfolioHistoryFrame::ChartModeButtonClick(TVTRPerformanceChartMode AMode)
{
    // Only a repaint is needed, because the series already holds the portfolio points and both
    // sets of bars.
    FChartMode = AMode;
    UpdateChartModeButtons();
    if (FServices.ViewSettings)
        FServices.ViewSettings->WriteChartMode(AMode);
    FChart->update();
    HideChartReadout();
}

void TVTRPortfolioHistoryFrame::RefreshButtonClick()
{
    // As with the range buttons, a refresh waits until the running load ends; both the weekly sync
    // and the daily load are then forced.
    if (FSeries->PerformanceLoading())
        return;
    FWeeklyCloses->SyncWeeklyCloses(true);
    FSeries->LoadDailyPerformance(true);
}

void TVTRPortfolioHistoryFrame::PerformanceListSelectItem()
{
    const QModelIndex current = FPerformanceList->currentIndex();
    if (!current.isValid())
        return;
    // The list row is mapped to a series point through the model instead of being used as an index
    // directly.
    FSeries->SelectPerformancePoint(FPerformanceModel->PointIndex(current.row()));
}

// ---- The view of the controllers

void TVTRPortfolioHistoryFrame::SetBusyCursor(bool ABusy)
{
    // The busy state nests. Two loads that begin take the count to 1 and then 2, and the cursors
    // come back only when the second one ends. An extra false is clamped at 0.
    const bool wasBusy = FBusyCount > 0;
    FBusyCount = std::max(0, FBusyCount + (ABusy ? 1 : -1));
    if (!wasBusy && FBusyCount > 0)
        ShowBusyCursor();
    else if (wasBusy && FBusyCount == 0)
        RestoreOwnCursors();
}

void TVTRPortfolioHistoryFrame::ShowBusyCursor()
{
    // A control with a cursor of its own (the hand of a flat button, the text cursor of the
    // date picker) would keep it over the busy page, so every control gets the busy cursor
    // and its own is kept for later. The rest of the window keeps its cursors.
    QList<QWidget *> controls = findChildren<QWidget *>();
    controls.prepend(this);
    // The list is only rebuilt on the change from idle to busy, so each saved cursor dates from
    // before the busy state.
    FOwnCursors.clear();
    FOwnCursors.reserve(static_cast<std::size_t>(controls.size()));
    for (QWidget *control : controls) {
        // Records whether the control had a cursor set on it, so restoring can unset it rather
        // than pin the inherited one.
        FOwnCursors.push_back(
            {control, control->testAttribute(Qt::WA_SetCursor), control->cursor()});
        control->setCursor(Qt::WaitCursor);
    }
}

void TVTRPortfolioHistoryFrame::RestoreOwnCursors()
{
    for (const TOwnCursor &own : FOwnCursors) {
        if (!own.Control)
            continue;
        if (own.Set)
            own.Control->setCursor(own.Cursor);
        else
            own.Control->unsetCursor();
    }
    FOwnCursors.clear();
}

void TVTRPortfolioHistoryFrame::SetControlCursor(QWidget *AControl, Qt::CursorShape AShape)
{
    // While the page is busy, the new cursor is recorded for the restore instead of replacing the
    // wait cursor.
    if (FBusyCount > 0)
        for (TOwnCursor &own : FOwnCursors)
            if (own.Control == AControl) {
                own.Set = true;
                own.Cursor = QCursor(AShape);
                return;
            }
    // When the page is idle, or the control was not recorded, the cursor is applied at once.
    AControl->setCursor(AShape);
}

QString TVTRPortfolioHistoryFrame::SaveButtonCaption() const
{
    return FSaveButton->text();
}

void TVTRPortfolioHistoryFrame::SetSaveButtonCaption(const QString &ACaption)
{
    FSaveButton->setText(ACaption);
}

void TVTRPortfolioHistoryFrame::SetSaveButtonEnabled(bool AEnabled)
{
    FSaveButton->setEnabled(AEnabled);
    // A disabled save button is muted and shows an arrow cursor; an enabled one takes the accent
    // colour and a hand cursor.
    SetButtonColors(FSaveButton, AEnabled ? ThemeAccentColor() : ThemeMutedSurfaceColor(),
                    ThemeTextColor());
    SetControlCursor(FSaveButton, AEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TVTRPortfolioHistoryFrame::SetWeeklyTitle(const QString &ATitle)
{
    FWeeklyTitleText = ATitle;
    ShowWeeklyTitle();
}

void TVTRPortfolioHistoryFrame::ShowWeeklyTitle()
{
    // A long deferral reason is cut to the panel's width; the tooltip holds it whole.
    FWeeklyTitleLabel->setText(FWeeklyTitleLabel->fontMetrics().elidedText(
        FWeeklyTitleText, Qt::ElideRight, FWeeklyPanel->width()));
    FWeeklyTitleLabel->setToolTip(FWeeklyTitleText);
}

void TVTRPortfolioHistoryFrame::HideChartReadout()
{
    // Only a tooltip over the chart is hidden, so tooltips elsewhere in the window stay.
    if (QToolTip::isVisible() && FChart->underMouse())
        QToolTip::hideText();
}

QString TVTRPortfolioHistoryFrame::RefreshButtonCaption() const
{
    return FPerformanceRefreshButton->text();
}

void TVTRPortfolioHistoryFrame::SetRefreshButtonCaption(const QString &ACaption, bool ABusy)
{
    FPerformanceRefreshButton->setText(ACaption);
    // During a load the refresh button shows an arrow, since a click would be ignored.
    SetControlCursor(FPerformanceRefreshButton, ABusy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A load began or ended: the chart shows its loading line or the series again, and a
    // readout of what was under the mouse no longer holds.
    FChart->update();
    HideChartReadout();
}

void TVTRPortfolioHistoryFrame::SetPerformanceStatus(const QString &AText)
{
    FPerformanceStatusText = AText;
    FPerformanceStatusLabel->setText(FPerformanceStatusLabel->fontMetrics().elidedText(
        AText, Qt::ElideRight, FPerformanceStatusLabel->width()));
    FPerformanceStatusLabel->setToolTip(AText);
    // The chart repeats the loading line with its progress.
    if (FSeries->PerformanceLoading())
        FChart->update();
}

void TVTRPortfolioHistoryFrame::ShowPerformanceSeries()
{
    // The series calls this when its points change, refreshing the list, the empty state and the
    // chart together.
    PopulatePerformanceList();
    UpdatePerformanceEmptyState();
    FChart->update();
}

} // namespace vtr
