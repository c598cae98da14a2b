#include "app/main_window.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "core/log.h"
#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/percent_grid_layout.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vtr {

namespace {

// Page captions in index order; the navigation buttons show them.
constexpr std::array<const char *, TMainForm::PageCount> PageNames
    = {"Dashboard", "Weekly Plan", "Transactions", "Performance", "Policy", "Portfolio Settings"};

QWidget *CreateOpaquePanel(QWidget *AParent, const QColor &AColor)
{
    auto *panel = new QWidget(AParent);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, AColor);
    panel->setPalette(palette);
    return panel;
}

QLabel *CreateTickerLabel(QWidget *AGrid, const QString &ACaption)
{
    QLabel *label
        = CreateShellLabel(AGrid, ACaption, 0, 0, 0, 0, 10, TVTRFontStyle::Bold, ThemeTextColor());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

TMainForm::TMainForm(const IVTRClock &AClock, IVTRDialogs &ADialogs, QWidget *AParent)
    : QMainWindow(AParent)
    , FClock(AClock)
    , FDialogs(ADialogs)
{
    setWindowTitle(QLatin1String(ProductName));
    StartLog();

    // Outside the guarded block: a data folder that cannot be created leaves at once.
    FDatabase = std::make_unique<TVTRDatabase>(FClock);
    try {
        FDatabase->Initialize();
        BuildShell();
        UpdateWindowCaption();
        ShowPage(DashboardPageIndex);
        LogInfo(QStringLiteral("Main window initialized successfully."));
    } catch (const std::exception &error) {
        LogException(QStringLiteral("Application initialization"), error);
        FDatabase.reset();
        FDialogs.ShowError(QStringLiteral("The Vantrell Planner could not be initialized.\r\n\r\n")
                           + QString::fromUtf8(error.what()));
        Shutdown();
        throw;
    }
}

TMainForm::~TMainForm()
{
    Shutdown();
}

void TMainForm::Shutdown() noexcept
{
    if (FShuttingDown)
        return;
    FShuttingDown = true;
    FDatabase.reset();
    LogInfo(QStringLiteral("Vantrell Planner closed."));
}

void TMainForm::BuildShell()
{
    setWindowTitle(AppDisplayName());
    resize(1280, 820);
    setMinimumSize(1050, 680);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeBackgroundColor());
    setPalette(palette);
    setFont(ThemeFont(10, TVTRFontStyle::Regular));
    CenterOnScreen();

    auto *shell = new QWidget(this);
    auto *shellLayout = new QVBoxLayout(shell);
    shellLayout->setContentsMargins(0, 0, 0, 0);
    shellLayout->setSpacing(0);
    setCentralWidget(shell);

    BuildTopMarketBar(shell);
    shellLayout->addWidget(FTopMarketPanel);

    // The bar spans the whole width; the rail and the pages share the space below it.
    auto *body = new QWidget(shell);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    shellLayout->addWidget(body, 1);

    BuildNavigationPanel(body);
    bodyLayout->addWidget(FNavigationPanel);
    BuildPages(body);
    bodyLayout->addWidget(FPageControl, 1);
}

void TMainForm::CenterOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(available.center());
    // On a screen smaller than the window the title bar must stay reachable.
    move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

void TMainForm::BuildTopMarketBar(QWidget *AParent)
{
    FTopMarketPanel = CreateOpaquePanel(AParent, ThemeCardColor());
    FTopMarketPanel->setFixedHeight(58);
    auto *barLayout = new QVBoxLayout(FTopMarketPanel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);

    QWidget *grid = CreateOpaquePanel(FTopMarketPanel, ThemeCardColor());
    auto *cells = new TVTRPercentGridLayout({14, 14, 14, 14, 34, 10}, {100}, grid);
    cells->setContentsMargins(10, 0, 10, 0);
    barLayout->addWidget(grid, 1);

    QWidget *line = CreateOpaquePanel(FTopMarketPanel, ThemeBorderColor());
    line->setFixedHeight(1);
    barLayout->addWidget(line);

    const QMargins labelMargins(8, 4, 8, 4);
    FGoldTickerLabel = CreateTickerLabel(grid, QStringLiteral("GOLD \u2014"));
    cells->AddWidget(FGoldTickerLabel, 0, 0, labelMargins);
    FSilverTickerLabel = CreateTickerLabel(grid, QStringLiteral("SILVER \u2014"));
    cells->AddWidget(FSilverTickerLabel, 0, 1, labelMargins);
    FRatioTickerLabel = CreateTickerLabel(grid, QStringLiteral("G/S RATIO \u2014"));
    cells->AddWidget(FRatioTickerLabel, 0, 2, labelMargins);
    FExchangeTickerLabel = CreateTickerLabel(grid, QStringLiteral("USD/CAD \u2014"));
    cells->AddWidget(FExchangeTickerLabel, 0, 3, labelMargins);

    FMarketStatusLabel = CreateTickerLabel(grid, QStringLiteral("Market data not loaded"));
    StyleLabel(FMarketStatusLabel, 9, TVTRFontStyle::Regular, ThemeMutedTextColor());
    FMarketStatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells->AddWidget(FMarketStatusLabel, 0, 4, labelMargins);

    FRefreshMarketButton = CreateActionButton(grid, QStringLiteral("REFRESH"), 0, 0, 0);
    cells->AddWidget(FRefreshMarketButton, 0, 5, QMargins(6, 10, 6, 10));
    connect(FRefreshMarketButton, &TVTRFlatButton::clicked, this, &TMainForm::RefreshMarketData);
}

void TMainForm::BuildNavigationPanel(QWidget *AParent)
{
    FNavigationPanel = CreateOpaquePanel(AParent, ThemeCardColor());
    FNavigationPanel->setFixedWidth(210);
    auto *railLayout = new QVBoxLayout(FNavigationPanel);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->setSpacing(0);

    QWidget *logo = CreateOpaquePanel(FNavigationPanel, ThemeCardColor());
    logo->setFixedHeight(94);
    CreateShellLabel(logo, QStringLiteral("VANTRELL"), 20, 18, 160, 24, 13, TVTRFontStyle::Bold,
                     ThemeTextColor());
    CreateShellLabel(logo, QStringLiteral("PLANNER"), 20, 43, 160, 24, 11, TVTRFontStyle::Bold,
                     ThemeTealColor());
    railLayout->addWidget(logo);
    railLayout->addStretch(1);

    QWidget *bottom = CreateOpaquePanel(FNavigationPanel, ThemeCardColor());
    bottom->setFixedHeight(72);
    FReleaseStatusLabel = CreateShellLabel(
        bottom, QLatin1String(ReleaseStage) + QStringLiteral("  |  Database ready"), 20, 12, 170,
        22, 8, TVTRFontStyle::Regular, ThemeMutedTextColor());
    FAboutLabel = new TVTRFlatButton(QStringLiteral("ABOUT / DIAGNOSTICS"), bottom);
    FAboutLabel->setGeometry(20, 37, 170, 22);
    FAboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StyleLabel(FAboutLabel, 8, TVTRFontStyle::Bold, ThemeTealColor());
    connect(FAboutLabel, &TVTRFlatButton::clicked, this, &TMainForm::AboutLabelClick);
    railLayout->addWidget(bottom);

    for (int index = 0; index < PageCount; ++index)
        FNavButtons[index] = CreateNavButton(index, QLatin1String(PageNames[index]));
}

TVTRFlatButton *TMainForm::CreateNavButton(int AIndex, const QString &APageName)
{
    auto *button = new TVTRFlatButton(QStringLiteral("   ") + APageName, FNavigationPanel);
    button->setGeometry(16, 112 + 50 * AIndex, 178, 40);
    button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->SetTag(AIndex);
    StyleNavButton(button, false);
    // Placed over the rail, outside its layout, which only stacks the logo and the bottom
    // strip.
    button->raise();
    connect(button, &TVTRFlatButton::clicked, this, [this, button] { NavButtonClick(*button); });
    return button;
}

void TMainForm::BuildPages(QWidget *AParent)
{
    FPageControl = new QStackedWidget(AParent);
    std::array<QWidget *, PageCount> pages {};
    for (int index = 0; index < PageCount; ++index) {
        pages[index] = CreateOpaquePanel(FPageControl, ThemeBackgroundColor());
        pages[index]->setAccessibleName(QLatin1String(PageNames[index]));
        FPageControl->addWidget(pages[index]);
    }
    FDashboardPage = pages[DashboardPageIndex];
    FWeeklyPlanPage = pages[WeeklyPlanPageIndex];
    FTransactionsPage = pages[TransactionsPageIndex];
    FPerformancePage = pages[PerformancePageIndex];
    FPolicyPage = pages[PolicyPageIndex];
    FSettingsPage = pages[SettingsPageIndex];

    CreatePageHeader(FWeeklyPlanPage, QStringLiteral("Weekly Plan"),
                     QStringLiteral("Use the current portfolio, policy bands, contribution, and "
                                    "reference prices to calculate this week's purchase plan."));
    CreatePageHeader(FTransactionsPage, QStringLiteral("Transactions"),
                     QStringLiteral("Enter contributions and trades, or import Silver Gold Bull "
                                    "trade history."));
}

void TMainForm::ShowPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount)
        return;
    RefreshPageData(AIndex);
    FPageControl->setCurrentIndex(AIndex);
    UpdateNavButtons(AIndex);
}

void TMainForm::RefreshPageData(int AIndex)
{
    // Each page reloads its data here before it is shown. None of the pages built so far
    // shows anything read from the database, so there is nothing to reload yet.
    Q_UNUSED(AIndex);
}

void TMainForm::UpdateNavButtons(int AIndex)
{
    for (int index = 0; index < PageCount; ++index)
        StyleNavButton(FNavButtons[index], index == AIndex);
}

void TMainForm::NavButtonClick(const TVTRFlatButton &AButton)
{
    // A click is an action boundary: an exception must not travel into Qt's event loop.
    try {
        ShowPage(AButton.Tag());
    } catch (const std::exception &error) {
        LogException(QStringLiteral("Show page"), error);
        FDialogs.ShowError(QString::fromUtf8(error.what()));
    }
}

void TMainForm::UpdateWindowCaption()
{
    // Will read the portfolio name, base currency and policy version once the policy store exists.
    setWindowTitle(AppDisplayName());
}

void TMainForm::RefreshMarketData()
{
    // The live quote refresh is not built yet; the REFRESH button is already wired to it.
}

void TMainForm::AboutLabelClick()
{
    // The About dialog is not built yet; the link is already wired to it.
}

} // namespace vtr
