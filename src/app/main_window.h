#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/job_mailbox.h"
#include "core/keyboard_shortcuts.h"
#include "core/regional_format.h"
#include "market/market_records.h"
#include "storage/database.h"
#include "ui/pages/page_services.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QStackedWidget;
class QTimer;

namespace vtr {

class TVTRDashboardPage;
class TVTRDiagnosticsMessage;
class TVTRMarketBar;
class TVTRMarketClient;
class TVTRMarketMessage;
class TVTRNavigationRail;
class TVTRShortcutSet;
class TVTRPolicyPage;
class TVTRSettingsPage;
class TVTRWeeklyPlanFrame;
class TVTRTransactionsFrame;
class TVTRPortfolioHistoryFrame;

// The main window. Construction starts the log, opens and checks the database, builds
// the window, shows the cached quotes and starts the live market refresh and the service
// health check in the background; a failure inside the guarded part is logged, shown
// through the dialog interface and thrown again, so the caller ends the process.
//
// The window is a market bar across the top (TVTRMarketBar), a navigation rail on the left
// (TVTRNavigationRail) and a stack of six pages without tabs; the rail is the only way to
// switch pages. The window is the shell around them: it builds them, runs the market
// refresh and the diagnostics that feed the bar and the rail, and wires the pages to each
// other; the bar and the rail only show what it hands them and report clicks.
//
// Background jobs only call the market client. They hand their results back through a
// TVTRJobMailbox that the window closes first thing in its shutdown, so a job that
// outlives the window destroys its own result. UI thread only.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // Page indexes, in navigation order; also the navigation buttons' tags.
    static constexpr int DashboardPageIndex = 0;
    static constexpr int WeeklyPlanPageIndex = 1;
    static constexpr int TransactionsPageIndex = 2;
    static constexpr int PerformancePageIndex = 3;
    static constexpr int PolicyPageIndex = 4;
    static constexpr int SettingsPageIndex = 5;
    static constexpr int PageCount = 6;

    // AClock and ADialogs must outlive the window. AMarketClient is shared with the
    // background jobs, which may outlive the window; the client's clock must outlive them
    // too.
    TMainForm(const IVTRClock &AClock, std::shared_ptr<const TVTRMarketClient> AMarketClient,
              const TVTRRegionalFormat &AFormat, IVTRDialogs &ADialogs, QWidget *AParent = nullptr);
    ~TMainForm() override;

    TVTRDatabase *Database() const { return FDatabase.get(); }
    // Shared with the running jobs; it tells how many still run.
    std::shared_ptr<TVTRJobMailbox> JobMailbox() const { return FJobMailbox; }

    // Refreshes the page, makes it the visible one and highlights its navigation button.
    // An index outside 0..5 does nothing. Errors of the refresh come out unchanged, and
    // the previous page then stays visible with its highlight.
    void ShowPage(int AIndex);

    // "<AppDisplayName> - <portfolio> - <base currency> - Policy v<version>".
    void UpdateWindowCaption();

    // The live market. After a change of base currency the settings page runs
    // ResetMarketDisplay, UpdateWindowCaption, LoadCachedMarketSnapshot and
    // RefreshMarketData, in that order.

    // Empties the current snapshot for the base currency and puts the market bar back to
    // its texts without data.
    void ResetMarketDisplay();
    // Shows the cached quotes of the base currency, if any. Database errors come out.
    void LoadCachedMarketSnapshot();
    // Starts one background refresh unless one runs or the window is shutting down.
    void RefreshMarketData();
    // The merged quotes on display; QuoteCurrency is the base currency.
    const TVTRMarketSnapshot &CurrentMarketSnapshot() const { return FCurrentMarketSnapshot; }

    // Start-up diagnostics. Starts the background health check unless one runs or the
    // window is shutting down.
    void BeginStartupDiagnostics();
    // The diagnostics report as of now (31 lines ended by CR LF). Database errors come
    // out.
    QString BuildDiagnosticsReport() const;

    // The Policy and Portfolio Settings pages; each does nothing before its page is built.
    // Loading errors of the store come out unchanged; the two saves report their own.

    // Fills the policy controls from the stored policy, discarding unsaved edits.
    void LoadPolicyIntoControls();
    // Selects the stored base currency in the Portfolio Settings page's combo.
    void LoadBaseCurrencyIntoCombo();
    // SAVE POLICY: stores the policy the controls describe.
    void SavePolicyFromControls();
    // SAVE SETTINGS: changes the base currency after the user confirms.
    void SaveBaseCurrency();
    // The Weekly Plan page calculated a plan (its OnPlanCalculated): prices and premiums per
    // troy ounce and amounts in ACurrencyCode. A plan priced by hand (AUseLivePrices false)
    // switches the Dashboard to its prices until the next live plan or market reset; the
    // plan's text goes on the Dashboard, which is then brought up to date.
    void WeeklyPlanCalculated(QObject *Sender, TDateTime APlanDate, const QString &ACurrencyCode,
                              double AGoldPrice, double ASilverPrice, double AGoldPremiumPerOunce,
                              double ASilverPremiumPerOunce, double AContributionAmount,
                              double AGoldBuyAmount, double ASilverBuyAmount,
                              double ACashRetainedAmount, bool AUseLivePrices);

protected:
    void customEvent(QEvent *AEvent) override;
    // The first show places the window on its screen for good (PlaceOnScreen).
    void showEvent(QShowEvent *AEvent) override;

    // Shows the About dialog modally; tests replace it so that nothing blocks.
    virtual void OpenAboutDialog(const QString &ADiagnostics, const QString &ALogDirectory,
                                 const QString &ABackupDirectory);

private:
    // Refuses later job results and stops the timer; the first step of every shutdown.
    void StopBackgroundWork() noexcept;
    // The shutdown sequence; runs once, from the destructor or a failed start.
    void Shutdown() noexcept;
    // The failure path of the guarded start-up: logged, the database closed, the error
    // shown, then the shutdown sequence. AError null stands for a non-standard exception.
    void FailStart(const std::exception *AError) noexcept;
    // Runs a click or timer handler; an error it raises is reported as uncaught, so it
    // never unwinds through Qt.
    void RunAction(const std::function<void()> &AAction);

    void BuildShell();
    // The market bar; its REFRESH runs RefreshMarketData.
    void BuildTopMarketBar(QWidget *AParent);
    // The rail; its buttons run NavButtonClick and its About link AboutLabelClick.
    void BuildNavigationPanel(QWidget *AParent);
    void BuildPages(QWidget *AParent);
    void BuildPolicyPage();
    void BuildSettingsPage();
    // The window's keyboard shortcuts (KeyboardShortcuts) and the hover hints naming them on
    // the rail and the market bar. Those of one page's actions act only while it is shown.
    void BuildShortcuts();
    // F5: the market, and on the Performance page its daily series as its REFRESH does.
    void RefreshKeyPressed();
    // Tab runs through the rail, REFRESH of the market bar, the page shown, and the About
    // link last.
    void ArrangeTabOrder();

    void RefreshPageData(int AIndex);
    // Highlights the navigation button of page AIndex and no other.
    void UpdateNavButtons(int AIndex);
    // A navigation button asked for page AIndex; ShowPage's errors are reported here.
    void NavButtonClick(int AIndex);

    void StartMarketRefreshTimer();
    void HandleMarketMessage(const TVTRMarketMessage &AMessage);
    // Caches live quotes, then shows them. While another program holds the database the
    // save is tried again a little later, ARetriesLeft more times, instead of making the
    // window wait for the lock; quotes of a newer answer (AGeneration behind
    // FLiveQuotesGeneration) end the retries.
    void StoreLiveQuotes(const TVTRMarketSnapshot &ASnapshot, quint64 AGeneration,
                         int ARetriesLeft);
    void ApplyMarketSnapshot(const TVTRMarketSnapshot &ASnapshot, bool AFromCache);
    void RestoreRefreshButton();
    void SetMarketStatus(const QString &AText, const QString &AHint);
    // Values the portfolio at the Dashboard's prices through the Transactions page and shows
    // the result; nothing happens before that page and the Performance page it feeds
    // exist.
    void RefreshDashboard();
    void TransactionsPortfolioChanged();
    void PassMarketSnapshotToWeeklyPlan();
    // After the Weekly Plan page stored or removed a plan or imported a dealer CSV.
    void WeeklyPlanPortfolioChanged();

    void HandleDiagnosticsMessage(const TVTRDiagnosticsMessage &AMessage);
    void SetReleaseStatus(const QString &AText, const QString &AHint);
    void AboutLabelClick();

    const IVTRClock &FClock;
    std::shared_ptr<const TVTRMarketClient> FMarketClient;
    const TVTRRegionalFormat FFormat;
    IVTRDialogs &FDialogs;
    TVTRPageServices FPageServices;
    std::shared_ptr<TVTRJobMailbox> FJobMailbox;
    std::unique_ptr<TVTRDatabase> FDatabase;

    // Widgets belong to the window; these are views of them. BuildShell creates them before
    // anything that uses them can run: no refresh or health check starts without the bar
    // and the rail.
    TVTRMarketBar *FTopMarketPanel = nullptr;
    TVTRNavigationRail *FNavigationPanel = nullptr;
    QStackedWidget *FPageControl = nullptr;
    QWidget *FDashboardPage = nullptr;
    QWidget *FWeeklyPlanPage = nullptr;
    QWidget *FTransactionsPage = nullptr;
    QWidget *FPerformancePage = nullptr;
    QWidget *FPolicyPage = nullptr;
    QWidget *FSettingsPage = nullptr;
    TVTRPolicyPage *FPolicyPageContent = nullptr;
    TVTRSettingsPage *FSettingsPageContent = nullptr;
    TVTRWeeklyPlanFrame *FWeeklyPlanFrame = nullptr;
    // The page objects inside the page widgets.
    TVTRDashboardPage *FDashboard = nullptr;
    TVTRTransactionsFrame *FTransactionsFrame = nullptr;
    TVTRPortfolioHistoryFrame *FPortfolioHistoryFrame = nullptr;
    QTimer *FMarketRefreshTimer = nullptr;
    TVTRShortcutSet *FShortcuts = nullptr;

    bool FMarketRefreshInProgress = false;
    // Counts the live answers received, so a late cache retry never stores older quotes
    // over newer ones.
    quint64 FLiveQuotesGeneration = 0;
    bool FShuttingDown = false;
    bool FShutdownDone = false;
    // The first show has placed the window; later shows keep where the user put it.
    bool FPlacedOnScreen = false;
    TVTRMarketSnapshot FCurrentMarketSnapshot;

    // The Dashboard's valuation source: the live quotes unless the user priced the
    // portfolio by hand (prices in the base currency, date a local date).
    bool FUseManualPortfolioPrices = false;
    double FManualPortfolioGoldPrice = 0;
    double FManualPortfolioSilverPrice = 0;
    TDateTime FManualPortfolioDate = 0;

    TVTRApiHealth FApiHealth;
    QString FApiHealthError;
    bool FDiagnosticsInProgress = false;
    bool FDiagnosticsCompleted = false;
};

} // namespace vtr
