#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/application.h"
#include "app/background_messages.h"
#include "app/diagnostics_report.h"
#include "core/app_info.h"
#include "core/errors.h"
#include "core/log.h"
#include "history/request_runner.h"
#include "ledger/dashboard_text.h"
#include "market/market_client.h"
#include "market/market_text.h"
#include "market/snapshot_merge.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace vtr {

namespace {

// A live cache save that finds the database held by another program is tried again this
// often, for about five seconds in all, each try waiting only the connection's short busy
// timeout.
constexpr int LiveQuotesCacheRetries = 20;
constexpr int LiveQuotesCacheRetryMilliseconds = 250;

// The window's size and the least it may be narrowed to, where the screen holds them.
constexpr QSize WindowSize(1280, 820);
constexpr QSize WindowMinimumSize(1050, 680);

// Page captions in index order; the navigation buttons show them.
constexpr std::array<const char *, TMainForm::PageCount> PageNames
    = {"Dashboard", "Weekly Plan", "Transactions", "Performance", "Policy", "Portfolio Settings"};

QString ReleaseStatusText(const char *AState)
{
    return QLatin1String(ReleaseStage) + QStringLiteral("  |  ") + QLatin1String(AState);
}

QString FlagText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

TMainForm::TMainForm(const IVTRClock &AClock, std::shared_ptr<const TVTRMarketClient> AMarketClient,
                     const TVTRRegionalFormat &AFormat, IVTRDialogs &ADialogs, QWidget *AParent)
    : QMainWindow(AParent)
    , FClock(AClock)
    , FMarketClient(std::move(AMarketClient))
    , FFormat(AFormat)
    , FDialogs(ADialogs)
    , FPageServices {FClock, FFormat, FDialogs,
                     [this](const std::exception *AError) {
                         ReportUncaughtError(&FDialogs, AError);
                     }}
    , FJobMailbox(std::make_shared<TVTRJobMailbox>(this))
{
    setWindowTitle(QLatin1String(ProductName));
    StartLog();

    FApiHealth = TVTRApiHealth();
    FApiHealthError = QStringLiteral("Not checked");
    FDiagnosticsInProgress = false;
    FDiagnosticsCompleted = false;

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
        FDatabase->Initialize();
        BuildShell();
        LoadPolicyIntoControls();
        LoadBaseCurrencyIntoCombo();
        ResetMarketDisplay();
        UpdateWindowCaption();
        LoadCachedMarketSnapshot();
        StartMarketRefreshTimer();
        ShowPage(DashboardPageIndex);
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
    FDatabase.reset();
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
    FShuttingDown = true;
    // From here on a job's result cannot reach this window; the job destroys it.
    FJobMailbox->Close();
    if (FMarketRefreshTimer)
        FMarketRefreshTimer->stop();
}

void TMainForm::Shutdown() noexcept
{
    if (FShutdownDone)
        return;
    FShutdownDone = true;
    StopBackgroundWork();
    FDatabase.reset();
    LogInfo(QStringLiteral("Vantrell Planner closed."));
}

void TMainForm::RunAction(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const std::exception &error) {
        ReportUncaughtError(&FDialogs, &error);
    } catch (...) {
        ReportUncaughtError(&FDialogs, nullptr);
    }
}

void TMainForm::customEvent(QEvent *AEvent)
{
    // Qt deletes the message after this returns, whatever the handler did.
    if (AEvent->type() == WM_MARKET_REFRESH_DONE)
        RunAction([&] { HandleMarketMessage(static_cast<const TVTRMarketMessage &>(*AEvent)); });
    else if (AEvent->type() == WM_DIAGNOSTICS_DONE)
        RunAction([&] {
            HandleDiagnosticsMessage(static_cast<const TVTRDiagnosticsMessage &>(*AEvent));
        });
    else if (AEvent->type() == WM_REQUEST_STEP) {
        // A Performance result queued before a failed start closed the database must not
        // reach it while the failure is shown.
        if (!FShuttingDown)
            RunAction([&] { RunRequestStepEvent(AEvent); });
    } else
        QMainWindow::customEvent(AEvent);
}

void TMainForm::showEvent(QShowEvent *AEvent)
{
    // Only now are the screen the window opens on and the frame around it known.
    if (!FPlacedOnScreen && !AEvent->spontaneous()) {
        FPlacedOnScreen = true;
        PlaceOnScreen(this, WindowSize, WindowMinimumSize);
    }
    QMainWindow::showEvent(AEvent);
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

    BuildShortcuts();
    ArrangeTabOrder();
}

void TMainForm::BuildShortcuts()
{
    auto *shortcuts = new TVTRShortcutSet(
        this, [this](const TVTRShortcutSet::TAction &AAction) { RunAction(AAction); });
    FShortcuts = shortcuts;
    for (int index = 0; index < PageCount; ++index) {
        shortcuts->Add(PageShortcut(index), [this, index] { ShowPage(index); });
        FNavigationPanel->NavButton(index)->setToolTip(
            ShortcutHint(QLatin1String(PageNames[index]), PageShortcut(index)));
    }
    shortcuts->Add(TVTRShortcut::Refresh, [this] { RefreshKeyPressed(); });
    FTopMarketPanel->RefreshButton()->setToolTip(
        ShortcutHint(QStringLiteral("Refresh the market data"), TVTRShortcut::Refresh));
    // The pages' own actions show their errors themselves.
    shortcuts->Add(TVTRShortcut::AddTransaction,
                   [this] { FTransactionsFrame->AddTransactionClick(); }, {TransactionsPageIndex});
    shortcuts->Add(TVTRShortcut::DeleteTransaction,
                   [this] { FTransactionsFrame->DeleteSelectedClick(); }, {TransactionsPageIndex});
    shortcuts->Add(TVTRShortcut::Save,
                   [this] {
                       if (FPageControl->currentIndex() == PolicyPageIndex)
                           SavePolicyFromControls();
                       else
                           SaveBaseCurrency();
                   },
                   {PolicyPageIndex, SettingsPageIndex});
}

void TMainForm::RefreshKeyPressed()
{
    // Each refresh reports its own failure; one failing does not stop the other.
    RunAction([this] { RefreshMarketData(); });
    if (FPageControl->currentIndex() == PerformancePageIndex)
        RunAction([this] { FPortfolioHistoryFrame->RefreshButtonClick(); });
}

void TMainForm::ArrangeTabOrder()
{
    // Built in the order bar, rail, pages, and the rail with its About link above its
    // buttons; Tab is to read like the window instead: the rail, REFRESH in the bar above
    // the page, the page's controls in the order each page builds them (top to bottom,
    // left to right), and the About link at the foot of the rail last.
    ArrangeRailTabOrder(this, FNavigationPanel->NavButton(PageCount - 1),
                        FTopMarketPanel->RefreshButton(), FNavigationPanel->AboutLink());
}

void TMainForm::BuildTopMarketBar(QWidget *AParent)
{
    FTopMarketPanel = new TVTRMarketBar(AParent);
    connect(FTopMarketPanel, &TVTRMarketBar::RefreshRequested, this,
            [this] { RunAction([this] { RefreshMarketData(); }); });
}

void TMainForm::BuildNavigationPanel(QWidget *AParent)
{
    QStringList names;
    for (const char *name : PageNames)
        names << QLatin1String(name);
    FNavigationPanel = new TVTRNavigationRail(names, ReleaseStatusText("Database ready"), AParent);
    connect(FNavigationPanel, &TVTRNavigationRail::PageRequested, this, &TMainForm::NavButtonClick);
    connect(FNavigationPanel, &TVTRNavigationRail::AboutRequested, this,
            [this] { RunAction([this] { AboutLabelClick(); }); });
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

    FDashboard = new TVTRDashboardPage(FDashboardPage, FPageServices);
    connect(FDashboard, &TVTRDashboardPage::OpenPerformanceRequested, this,
            [this] { RunAction([this] { ShowPage(PerformancePageIndex); }); });
    CreatePageHeader(FWeeklyPlanPage, QStringLiteral("Weekly Plan"),
                     QStringLiteral("Use the current portfolio, policy bands, contribution, and "
                                    "reference prices to calculate this week's purchase plan."));
    FWeeklyPlanFrame
        = TVTRWeeklyPlanFrame::CreateForDatabase(FWeeklyPlanPage, FDatabase.get(), FPageServices);
    FillRemaining(FWeeklyPlanPage, FWeeklyPlanFrame);
    connect(FWeeklyPlanFrame, &TVTRWeeklyPlanFrame::OnPortfolioChanged, this,
            [this] { RunAction([this] { WeeklyPlanPortfolioChanged(); }); });
    connect(
        FWeeklyPlanFrame, &TVTRWeeklyPlanFrame::OnPlanCalculated, this,
        [this](auto... AArguments) { RunAction([&] { WeeklyPlanCalculated(AArguments...); }); });
    PassMarketSnapshotToWeeklyPlan();
    FWeeklyPlanFrame->RefreshData();
    CreatePageHeader(FTransactionsPage, QStringLiteral("Transactions"),
                     QStringLiteral("Enter contributions and trades, or import Silver Gold Bull "
                                    "trade history."));
    FTransactionsFrame = TVTRTransactionsFrame::CreateForDatabase(
        FTransactionsPage, &FDatabase->Connection(), FPageServices);
    FillRemaining(FTransactionsPage, FTransactionsFrame);
    connect(FTransactionsFrame, &TVTRTransactionsFrame::OnPortfolioChanged, this,
            [this] { RunAction([this] { TransactionsPortfolioChanged(); }); });
    FTransactionsFrame->RefreshData();
    FPortfolioHistoryFrame = TVTRPortfolioHistoryFrame::CreateForDatabase(
        FPerformancePage, FDatabase.get(), FPageServices, FJobMailbox, FMarketClient);
    BuildPolicyPage();
    BuildSettingsPage();
}

void TMainForm::BuildPolicyPage()
{
    // A saved policy changes the caption and the plan the Weekly Plan page calculates.
    FPolicyPageContent = new TVTRPolicyPage(
        FPageServices, *FDatabase,
        [this] {
            UpdateWindowCaption();
            FWeeklyPlanFrame->RefreshData();
        },
        FPolicyPage);
    FillRemaining(FPolicyPage, FPolicyPageContent);
}

void TMainForm::BuildSettingsPage()
{
    FSettingsPageContent = new TVTRSettingsPage(
        FPageServices, *FDatabase,
        [this] {
            FWeeklyPlanFrame->BaseCurrencyChanged();
            ResetMarketDisplay();
            UpdateWindowCaption();
            LoadCachedMarketSnapshot();
            RefreshMarketData();
        },
        FSettingsPage);
    FillRemaining(FSettingsPage, FSettingsPageContent);
}

void TMainForm::ShowPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount)
        return;
    RefreshPageData(AIndex);
    FPageControl->setCurrentIndex(AIndex);
    UpdateNavButtons(AIndex);
    FShortcuts->ShowPage(AIndex);
    if (AIndex == PerformancePageIndex)
        FPortfolioHistoryFrame->ActivatePage();
}

void TMainForm::RefreshPageData(int AIndex)
{
    // Each page reloads its data here before it is shown, so it never shows stale data.
    switch (AIndex) {
    case DashboardPageIndex:
    case PerformancePageIndex:
        RefreshDashboard();
        break;
    case WeeklyPlanPageIndex:
        PassMarketSnapshotToWeeklyPlan();
        FWeeklyPlanFrame->RefreshData();
        break;
    case PolicyPageIndex:
        LoadPolicyIntoControls();
        break;
    case SettingsPageIndex:
        LoadBaseCurrencyIntoCombo();
        break;
    case TransactionsPageIndex:
        FTransactionsFrame->RefreshData();
        break;
    default:
        break;
    }
}

void TMainForm::UpdateNavButtons(int AIndex)
{
    FNavigationPanel->UpdateNavButtons(AIndex);
}

void TMainForm::NavButtonClick(int AIndex)
{
    RunAction([&] { ShowPage(AIndex); });
}

void TMainForm::LoadPolicyIntoControls()
{
    if (FPolicyPageContent)
        FPolicyPageContent->LoadPolicyIntoControls();
}

void TMainForm::LoadBaseCurrencyIntoCombo()
{
    if (FSettingsPageContent)
        FSettingsPageContent->LoadBaseCurrencyIntoCombo();
}

void TMainForm::SavePolicyFromControls()
{
    if (FPolicyPageContent)
        FPolicyPageContent->SavePolicyFromControls();
}

void TMainForm::SaveBaseCurrency()
{
    if (FSettingsPageContent)
        FSettingsPageContent->SaveBaseCurrency();
}

void TMainForm::UpdateWindowCaption()
{
    setWindowTitle(QStringLiteral("%1 - %2 - %3 - Policy v%4")
                       .arg(AppDisplayName(), FDatabase->GetActivePortfolioName(),
                            FDatabase->GetBaseCurrency(), FDatabase->GetPolicyVersion()));
}

void TMainForm::ResetMarketDisplay()
{
    FUseManualPortfolioPrices = false;
    FManualPortfolioGoldPrice = 0;
    FManualPortfolioSilverPrice = 0;
    FManualPortfolioDate = 0;

    const QString currency = FDatabase->GetBaseCurrency();
    FCurrentMarketSnapshot = TVTRMarketSnapshot();
    FCurrentMarketSnapshot.QuoteCurrency = currency;

    FTopMarketPanel->ResetQuotes(currency);

    if (FDashboard)
        FDashboard->ResetValues(currency);
    RefreshDashboard();
}

void TMainForm::LoadCachedMarketSnapshot()
{
    TVTRMarketSnapshot cached;
    if (FDatabase->TryLoadMarketSnapshot(FDatabase->GetBaseCurrency(), cached))
        ApplyMarketSnapshot(cached, true);
}

void TMainForm::StartMarketRefreshTimer()
{
    FMarketRefreshTimer = new QTimer(this);
    FMarketRefreshTimer->setObjectName(QStringLiteral("MarketRefreshTimer"));
    // Read once per start; the setting is kept within one minute and one day.
    FMarketRefreshTimer->setInterval(FDatabase->GetMarketRefreshMinutes() * 60000);
    connect(FMarketRefreshTimer, &QTimer::timeout, this,
            [this] { RunAction([this] { RefreshMarketData(); }); });
    FMarketRefreshTimer->start();
}

void TMainForm::RefreshMarketData()
{
    if (FShuttingDown || FMarketRefreshInProgress)
        return;
    FMarketRefreshInProgress = true;
    FTopMarketPanel->ShowRefreshInProgress();
    try {
        const QString currency = FDatabase->GetBaseCurrency();
        StartBackgroundJob(FJobMailbox, [client = FMarketClient, currency] {
            return FetchMarketMessage(*client, currency);
        });
    } catch (const std::exception &error) {
        // No job runs: a refresh stuck "in progress" would block every later one.
        FMarketRefreshInProgress = false;
        RestoreRefreshButton();
        SetMarketStatus(RefreshFailedStatus(FCurrentMarketSnapshot.HasAnyData()),
                        QString::fromUtf8(error.what()));
        throw;
    }
}

void TMainForm::HandleMarketMessage(const TVTRMarketMessage &AMessage)
{
    FMarketRefreshInProgress = false;
    RestoreRefreshButton();
    if (FShuttingDown)
        return;

    const QString error = AMessage.ErrorMessage.trimmed();
    if (!error.isEmpty()) {
        LogWarn(QStringLiteral("Live market refresh failed: ") + error);
        SetMarketStatus(RefreshFailedStatus(FCurrentMarketSnapshot.HasAnyData()), error);
        return;
    }
    if (AMessage.Snapshot.QuoteCurrency.compare(FDatabase->GetBaseCurrency(), Qt::CaseInsensitive)
        != 0) {
        // The base currency changed while the request ran: these quotes are for the old
        // one, so they are neither stored nor shown.
        RefreshMarketData();
        return;
    }
    StoreLiveQuotes(AMessage.Snapshot, ++FLiveQuotesGeneration, LiveQuotesCacheRetries);
    // The service answers again: a health check that failed earlier is run once more, so
    // the rail's status does not keep saying the service is unavailable.
    if (!FApiHealthError.isEmpty() && !FDiagnosticsInProgress)
        BeginStartupDiagnostics();
}

void TMainForm::StoreLiveQuotes(const TVTRMarketSnapshot &ASnapshot, quint64 AGeneration,
                                int ARetriesLeft)
{
    if (FShuttingDown || AGeneration != FLiveQuotesGeneration)
        return;
    try {
        FDatabase->SaveMarketSnapshot(ASnapshot);
        ApplyMarketSnapshot(ASnapshot, false);
        return;
    } catch (const EVTRDatabaseBusyError &busy) {
        if (ARetriesLeft > 0) {
            QTimer::singleShot(LiveQuotesCacheRetryMilliseconds, this,
                               [this, ASnapshot, AGeneration, ARetriesLeft] {
                                   StoreLiveQuotes(ASnapshot, AGeneration, ARetriesLeft - 1);
                               });
            return;
        }
        LogException(QStringLiteral("Saving live market cache"), busy);
    } catch (const std::exception &saveError) {
        LogException(QStringLiteral("Saving live market cache"), saveError);
    }
    FTopMarketPanel->SetStatusText(QStringLiteral("Market data received but cache failed"));
}

void TMainForm::ApplyMarketSnapshot(const TVTRMarketSnapshot &ASnapshot, bool AFromCache)
{
    MergeMarketSnapshot(FCurrentMarketSnapshot, ASnapshot);
    FTopMarketPanel->ShowQuotes(FormatMarketBarQuotes(FCurrentMarketSnapshot, FFormat));
    const QString warning = ASnapshot.WarningMessage.trimmed();
    SetMarketStatus(
        FormatMarketStatus(FCurrentMarketSnapshot.RetrievedUTC, AFromCache, warning, FFormat),
        warning);

    RefreshDashboard();
    PassMarketSnapshotToWeeklyPlan();
}

void TMainForm::RestoreRefreshButton()
{
    FTopMarketPanel->RestoreRefreshButton();
}

void TMainForm::SetMarketStatus(const QString &AText, const QString &AHint)
{
    FTopMarketPanel->SetMarketStatus(AText, AHint);
}

void TMainForm::RefreshDashboard()
{
    if (!FTransactionsFrame || !FPortfolioHistoryFrame)
        return;
    const TVTRDashboardPrices prices
        = DashboardPrices(FUseManualPortfolioPrices, FManualPortfolioGoldPrice,
                          FManualPortfolioSilverPrice, FCurrentMarketSnapshot);
    const QString currency = FDatabase->GetBaseCurrency();
    FTransactionsFrame->SetMarketContext(prices.GoldPrice, prices.SilverPrice, prices.UsdCadRate,
                                         currency);
    const TVTRPortfolioSummary &summary = FTransactionsFrame->CurrentSummary();
    FPortfolioHistoryFrame->SetPortfolioContext(
        summary, prices.GoldPrice, prices.SilverPrice, prices.UsdCadRate, currency,
        FUseManualPortfolioPrices ? QStringLiteral("MANUAL") : QStringLiteral("SERVER"),
        FUseManualPortfolioPrices ? FManualPortfolioDate : FClock.TodayValue());
    FDashboard->ShowPortfolio(summary, prices, FUseManualPortfolioPrices, currency);
}

void TMainForm::WeeklyPlanCalculated(QObject *, TDateTime APlanDate, const QString &ACurrencyCode,
                                     double AGoldPrice, double ASilverPrice,
                                     double AGoldPremiumPerOunce, double ASilverPremiumPerOunce,
                                     double AContributionAmount, double AGoldBuyAmount,
                                     double ASilverBuyAmount, double ACashRetainedAmount,
                                     bool AUseLivePrices)
{
    FUseManualPortfolioPrices = !AUseLivePrices;
    FManualPortfolioGoldPrice = AUseLivePrices ? 0 : AGoldPrice;
    FManualPortfolioSilverPrice = AUseLivePrices ? 0 : ASilverPrice;
    FManualPortfolioDate = AUseLivePrices ? 0 : DateOf(APlanDate);
    FDashboard->ShowWeeklyPlan(FormatDashboardPlanText(
        {APlanDate, ACurrencyCode, AGoldPrice, ASilverPrice, AGoldPremiumPerOunce,
         ASilverPremiumPerOunce, AContributionAmount, AGoldBuyAmount, ASilverBuyAmount,
         ACashRetainedAmount, AUseLivePrices},
        FFormat));
    RefreshDashboard();
}

void TMainForm::TransactionsPortfolioChanged()
{
    // The Dashboard first: a plan that no longer refreshes must not keep it stale.
    RefreshDashboard();
    FWeeklyPlanFrame->RefreshData();
}

void TMainForm::PassMarketSnapshotToWeeklyPlan()
{
    if (FWeeklyPlanFrame)
        FWeeklyPlanFrame->SetMarketSnapshot(FCurrentMarketSnapshot);
}

void TMainForm::WeeklyPlanPortfolioChanged()
{
    FTransactionsFrame->RefreshData();
    RefreshDashboard();
}

void TMainForm::BeginStartupDiagnostics()
{
    if (FShuttingDown || FDiagnosticsInProgress)
        return;
    FDiagnosticsInProgress = true;
    FDiagnosticsCompleted = false;
    FApiHealthError.clear();
    FNavigationPanel->SetReleaseStatusText(ReleaseStatusText("Checking API..."));
    try {
        StartBackgroundJob(FJobMailbox,
                           [client = FMarketClient] { return FetchDiagnosticsMessage(*client); });
    } catch (const std::exception &error) {
        // No job runs; the About link may try again. Until then the line tells why.
        FDiagnosticsInProgress = false;
        FApiHealthError = QString::fromUtf8(error.what());
        SetReleaseStatus(ReleaseStatusText("API unavailable"), FApiHealthError);
        throw;
    }
}

void TMainForm::HandleDiagnosticsMessage(const TVTRDiagnosticsMessage &AMessage)
{
    FDiagnosticsInProgress = false;
    FDiagnosticsCompleted = true;
    if (FShuttingDown)
        return;

    FApiHealth = AMessage.Health;
    FApiHealthError = AMessage.ErrorMessage.trimmed();
    const QString minimum = QLatin1String(MinimumApiVersion);
    if (!FApiHealthError.isEmpty()) {
        SetReleaseStatus(ReleaseStatusText("API unavailable"), FApiHealthError);
        LogWarn(QStringLiteral("Startup API health check failed: ") + FApiHealthError);
    } else if (IsApiVersionSupported(FApiHealth.Version)) {
        SetReleaseStatus(ReleaseStatusText("System ready"),
                         QStringLiteral("SQLite integrity: %1 | API %2 | Backfill %3")
                             .arg(FDatabase->IntegrityStatus(), FApiHealth.Version,
                                  FlagText(FApiHealth.DailyBackfillEnabled)));
        LogInfo(QStringLiteral("Startup checks passed. API=%1 Database=%2 Backfill=%3")
                    .arg(FApiHealth.Version, FApiHealth.DatabaseStatus,
                         FlagText(FApiHealth.DailyBackfillEnabled)));
    } else {
        SetReleaseStatus(ReleaseStatusText("API update required"),
                         QStringLiteral("Server API %1; minimum supported version is %2.")
                             .arg(FApiHealth.Version, minimum));
        LogWarn(QStringLiteral("API compatibility warning. Server=%1 Minimum=%2")
                    .arg(FApiHealth.Version, minimum));
    }
}

void TMainForm::SetReleaseStatus(const QString &AText, const QString &AHint)
{
    FNavigationPanel->SetReleaseStatus(AText, AHint);
}

QString TMainForm::BuildDiagnosticsReport() const
{
    TVTRDiagnosticsFacts facts;
    facts.Generated = FClock.Now();
    facts.OperatingSystem = OperatingSystemDescription();
    facts.ExecutablePath = QCoreApplication::applicationFilePath();
    facts.DatabasePath = FDatabase->DatabasePath();
    facts.SchemaId = FDatabase->CurrentSchemaId();
    facts.IntegrityStatus = FDatabase->IntegrityStatus();
    facts.BackupStatus = FDatabase->BackupStatus();
    facts.LastBackupPath = FDatabase->LastBackupPath();
    facts.BackupDirectory = FDatabase->BackupDirectory();
    facts.ApiHealth = FApiHealth;
    facts.ApiHealthError = FApiHealthError;
    facts.PortfolioName = FDatabase->GetActivePortfolioName();
    facts.BaseCurrency = FDatabase->GetBaseCurrency();
    facts.PolicyVersion = FDatabase->GetPolicyVersion();
    facts.LogFilePath = LogFilePath();
    return FormatDiagnosticsReport(facts);
}

void TMainForm::AboutLabelClick()
{
    // A check that never finished is tried again, so the report may say "Not checked"
    // while it runs.
    if (!FDiagnosticsCompleted && !FDiagnosticsInProgress)
        BeginStartupDiagnostics();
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
