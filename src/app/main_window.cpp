#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/application.h"
#include "app/diagnostics_report.h"
#include "core/app_info.h"
#include "core/keyboard_shortcuts.h"
#include "core/log.h"
#include "session/job_inbox.h"
#include "session/market_feed.h"
#include "session/portfolio_session.h"
#include "session/service_diagnostics.h"
#include "ui/flat_button.h"
#include "ui/market_bar.h"
#include "ui/navigation_rail.h"
#include "ui/page_builders.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/policy_page.h"
#include "ui/pages/portfolio_history_frame.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/transactions_frame.h"
#include "ui/pages/weekly_plan_frame.h"
#include "ui/shortcut_set.h"
#include "ui/theme.h"
#include "ui/window_placement.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace vtr {

namespace {

// The window's size and the least it may be narrowed to, where the screen holds them.
constexpr QSize WindowSize(1280, 820);
constexpr QSize WindowMinimumSize(1050, 680);

// Page captions in index order; the navigation buttons show them.
constexpr std::array<const char *, TMainForm::PageCount> PageNames
    = {"Dashboard", "Weekly Plan", "Transactions", "Performance", "Policy", "Portfolio Settings"};

} // namespace

TMainForm::TMainForm(const IVTRClock &AClock, std::shared_ptr<const TVTRMarketClient> AMarketClient,
                     const TVTRRegionalFormat &AFormat, IVTRDialogs &ADialogs, QWidget *AParent)
    : QMainWindow(AParent)
    , FClock(AClock)
    , FMarketClient(std::move(AMarketClient))
    , FFormat(AFormat)
    , FDialogs(ADialogs)
    , FPageServices {FClock, FFormat, FDialogs, [this](const std::exception *AError) {
                         ReportUncaughtError(&FDialogs, AError);
                     }}
{
    setWindowTitle(QLatin1String(ProductName));
    StartLog();
    FJobInbox = new TVTRJobInbox(FPageServices.ReportUncaught, this);
    try {
        // Outside the guarded block: a data folder that cannot be created leaves at once,
        // reported as any error no handler caught.
        FDatabase = std::make_unique<TVTRDatabase>(FClock);
    } catch (const std::exception &error) {
        ReportUncaughtError(&FDialogs, &error);
        Shutdown();
        throw;
    } catch (...) {
        ReportUncaughtError(&FDialogs, nullptr);
        Shutdown();
        throw;
    }
    try {
        FViewSettings = std::make_unique<TVTRViewSettings>(TVTRViewSettings::DefaultPath());
        FPageServices.ViewSettings = FViewSettings.get();
        FDatabase->Initialize();
        BuildSession();
        BuildShell();
        ResetMarketDisplay();
        UpdateWindowCaption();
        LoadCachedMarketSnapshot();
        // Read once per start; the setting is kept within one minute and one day.
        FMarketFeed->StartTimer(FDatabase->GetMarketRefreshMinutes());
        ShowFirstPage();
        RefreshMarketData();
        BeginStartupDiagnostics();
        LogInfo(QStringLiteral("Main window initialized successfully."));
    } catch (const std::exception &error) {
        FailStart(&error);
        throw;
    } catch (...) {
        FailStart(nullptr);
        throw;
    }
}

void TMainForm::FailStart(const std::exception *AError) noexcept
{
    // The error box runs an event loop: no timer tick and no job's result may reach a
    // window that has lost its database meanwhile.
    StopBackgroundWork();
    LogException(QStringLiteral("Application initialization"), AError);
    CloseDatabase();
    try {
        QString text = QStringLiteral("The Vantrell Planner could not be initialized.");
        if (AError)
            text += QStringLiteral("\r\n\r\n") + QString::fromUtf8(AError->what());
        FDialogs.ShowError(text);
    } catch (...) {
        // The log holds the error; the start fails all the same.
    }
    Shutdown();
}

TMainForm::~TMainForm()
{
    Shutdown();
}

void TMainForm::StopBackgroundWork() noexcept
{
    // From here on a job's result cannot reach this window; the job destroys it. The timer
    // goes with the market feed, which closing the database deletes before any event loop.
    FJobInbox->Close();
}

void TMainForm::Shutdown() noexcept
{
    if (FShutdownDone)
        return;
    FShutdownDone = true;
    StopBackgroundWork();
    CloseDatabase();
    LogInfo(QStringLiteral("Vantrell Planner closed."));
}

void TMainForm::CloseDatabase() noexcept
{
    // Everything that works on the database goes first: the pages with the shortcuts that
    // act on them, then the session they follow; the job inbox is closed already and stays
    // to refuse late results.
    delete centralWidget();
    delete std::exchange(FMarketFeed, nullptr);
    delete std::exchange(FDiagnostics, nullptr);
    delete std::exchange(FSession, nullptr);
    FDatabase.reset();
}

void TMainForm::RunAction(const std::function<void()> &AAction)
{
    RunUnguarded(FPageServices, AAction);
}

void TMainForm::showEvent(QShowEvent *AEvent)
{
    // Only now are the screen the window opens on and the frame around it known.
    if (!FPlacedOnScreen && !AEvent->spontaneous()) {
        FPlacedOnScreen = true;
        PlaceMainWindow(this, FViewSettings ? FViewSettings->ReadWindow() : std::nullopt,
                        WindowSize, WindowMinimumSize);
    }
    QMainWindow::showEvent(AEvent);
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    // A window never shown has no place of the user's to remember.
    if (FViewSettings && FPlacedOnScreen && !FShutdownDone) {
        // The size to come back to when the window is maximized again and then restored.
        FViewSettings->WriteWindow({normalGeometry(), isMaximized()});
        FViewSettings->WriteOpenPage(RememberedPageName(FPageControl->currentIndex()));
    }
    QMainWindow::closeEvent(AEvent);
}

void TMainForm::BuildSession()
{
    FSession
        = new TVTRPortfolioSession(*FDatabase, FClock, FFormat, FPageServices.ReportUncaught,
                                   FJobInbox, TVTRPortfolioSession::DefaultInlineReadRows, this);
    FMarketFeed = new TVTRMarketFeed(*FSession, FMarketClient, *FJobInbox, FFormat, this);
    FDiagnostics
        = new TVTRServiceDiagnostics(FMarketClient, *FJobInbox, FDatabase->IntegrityStatus(), this);
    // The service answers again: a health check that failed earlier is run once more, so
    // the rail's status does not keep saying the service is unavailable.
    connect(FMarketFeed, &TVTRMarketFeed::ServiceAnswered, this,
            [this] { RunAction([this] { FDiagnostics->RecheckIfFailed(); }); });
    for (auto change :
         {&TVTRPortfolioSession::BaseCurrencyChanged, &TVTRPortfolioSession::PolicyChanged})
        connect(FSession, change, this, [this] { RunAction([this] { UpdateWindowCaption(); }); });
}

void TMainForm::BuildShell()
{
    setWindowTitle(AppDisplayName());
    PlaceOnScreen(this, WindowSize, WindowMinimumSize);
    FillBackground(this, ThemeBackgroundColor());
    setFont(ThemeFont(10, TVTRFontStyle::Regular));

    auto *shell = new QWidget(this);
    auto *shellLayout = new QVBoxLayout(shell);
    shellLayout->setContentsMargins(0, 0, 0, 0);
    shellLayout->setSpacing(0);
    setCentralWidget(shell);

    FTopMarketPanel = new TVTRMarketBar(shell);
    shellLayout->addWidget(FTopMarketPanel);
    connect(FTopMarketPanel, &TVTRMarketBar::RefreshRequested, this,
            [this] { RunAction([this] { RefreshMarketData(); }); });
    FTopMarketPanel->Follow(*FSession, *FMarketFeed, FFormat);

    // The bar spans the whole width; the rail and the pages share the space below it.
    auto *body = new QWidget(shell);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    shellLayout->addWidget(body, 1);

    QStringList names;
    for (const char *name : PageNames)
        names << QLatin1String(name);
    FNavigationPanel
        = new TVTRNavigationRail(names, ReleaseStatusText(QStringLiteral("Database ready")), body);
    bodyLayout->addWidget(FNavigationPanel);
    connect(FNavigationPanel, &TVTRNavigationRail::PageRequested, this,
            [this](int AIndex) { RunAction([&] { ShowPage(AIndex); }); });
    connect(FNavigationPanel, &TVTRNavigationRail::AboutRequested, this,
            [this] { RunAction([this] { AboutLabelClick(); }); });
    FNavigationPanel->Follow(*FDiagnostics);

    BuildPages(body);
    bodyLayout->addWidget(FPageControl, 1);

    BuildShortcuts();
    // Built in the order bar, rail, pages, and the rail with its About link above its
    // buttons; Tab is to read like the window instead: the rail, REFRESH in the bar above
    // the page, the page's controls in the order each page builds them (top to bottom,
    // left to right), and the About link at the foot of the rail last.
    ArrangeRailTabOrder(this, FNavigationPanel->NavButton(PageCount - 1),
                        FTopMarketPanel->RefreshButton(), FNavigationPanel->AboutLink());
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

    // In the rail's order: a page built later may already follow what an earlier one does.
    auto *dashboard = new TVTRDashboardPage(pages[DashboardPageIndex], *FSession, FPageServices);
    connect(dashboard, &TVTRDashboardPage::OpenPerformanceRequested, this,
            [this] { RunAction([this] { ShowPage(PerformancePageIndex); }); });
    auto *weeklyPlan
        = new TVTRWeeklyPlanFrame(pages[WeeklyPlanPageIndex], *FSession, FPageServices);
    auto *transactions
        = new TVTRTransactionsFrame(pages[TransactionsPageIndex], *FSession, FPageServices);
    FPortfolioHistoryFrame = TVTRPortfolioHistoryFrame::Create(
        pages[PerformancePageIndex], *FSession, FPageServices, FJobInbox->Mailbox(), FMarketClient);
    FPages = {dashboard,
              weeklyPlan,
              transactions,
              FPortfolioHistoryFrame,
              new TVTRPolicyPage(pages[PolicyPageIndex], *FSession, FPageServices),
              new TVTRSettingsPage(pages[SettingsPageIndex], *FSession, FPageServices)};
}

void TMainForm::BuildShortcuts()
{
    // On the shell, so that they go with the pages they act on.
    FShortcuts = new TVTRShortcutSet(
        centralWidget(), [this](const TVTRShortcutSet::TAction &AAction) { RunAction(AAction); });
    for (int index = 0; index < PageCount; ++index) {
        FShortcuts->Add(PageShortcut(index), [this, index] { ShowPage(index); });
        FNavigationPanel->NavButton(index)->setToolTip(
            ShortcutHint(QLatin1String(PageNames[index]), PageShortcut(index)));
        FPages[index]->BindShortcuts(*FShortcuts, index);
    }
    // F5: the market, and on the Performance page its daily series as its REFRESH does; one
    // failing does not stop the other.
    FShortcuts->Add(TVTRShortcut::Refresh, [this] {
        RunAction([this] { RefreshMarketData(); });
        if (FPageControl->currentIndex() == PerformancePageIndex)
            FPortfolioHistoryFrame->RefreshButtonClick();
    });
    FTopMarketPanel->RefreshButton()->setToolTip(
        ShortcutHint(QStringLiteral("Refresh the market data"), TVTRShortcut::Refresh));
}

void TMainForm::ShowFirstPage()
{
    const int remembered = RememberedPageIndex(FViewSettings->ReadOpenPage());
    if (remembered > DashboardPageIndex) {
        bool shown = false;
        // A page that cannot open now is no reason to refuse the start: the dashboard opens
        // instead, and its errors end the start as they always have.
        RunLoggingFailure(QStringLiteral("Opening the page open at the last close"), [&] {
            ShowPage(remembered);
            shown = true;
        });
        if (shown)
            return;
    }
    ShowPage(DashboardPageIndex);
}

void TMainForm::ShowPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount)
        return;
    FPages[AIndex]->Activate();
    FPageControl->setCurrentIndex(AIndex);
    FNavigationPanel->UpdateNavButtons(AIndex);
    FShortcuts->ShowPage(AIndex);
    FPages[AIndex]->Shown();
}

void TMainForm::UpdateWindowCaption()
{
    setWindowTitle(QStringLiteral("%1 - %2 - %3 - Policy v%4")
                       .arg(AppDisplayName(), FSession->PortfolioName(),
                            FSession->BaseCurrencyCode(), FSession->PolicyVersion()));
}

void TMainForm::ResetMarketDisplay()
{
    FSession->ResetMarket();
}

void TMainForm::LoadCachedMarketSnapshot()
{
    FMarketFeed->LoadCachedQuotes();
}

void TMainForm::RefreshMarketData()
{
    FMarketFeed->Refresh();
}

const TVTRMarketSnapshot &TMainForm::CurrentMarketSnapshot() const
{
    return FSession->MarketSnapshot();
}

void TMainForm::BeginStartupDiagnostics()
{
    FDiagnostics->Begin();
}

QString TMainForm::BuildDiagnosticsReport() const
{
    return FormatDiagnosticsReport(
        GatherDiagnosticsFacts(FClock, *FDatabase, *FSession, *FDiagnostics));
}

void TMainForm::AboutLabelClick()
{
    // A check that never finished is tried again, so the report may say "Not checked"
    // while it runs.
    FDiagnostics->BeginIfNeverFinished();
    QDir().mkpath(FDatabase->BackupDirectory());
    const QString report = BuildDiagnosticsReport();
    OpenAboutDialog(report, LogDirectory(), FDatabase->BackupDirectory());
}

void TMainForm::OpenAboutDialog(const QString &ADiagnostics, const QString &ALogDirectory,
                                const QString &ABackupDirectory)
{
    ShowAboutDialog(this, ADiagnostics, ALogDirectory, ABackupDirectory);
}

} // namespace vtr
