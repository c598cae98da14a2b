#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/job_mailbox.h"
#include "core/regional_format.h"
#include "core/view_settings.h"
#include "market/market_records.h"
#include "session/job_inbox.h"
#include "session/market_feed.h"
#include "session/portfolio_session.h"
#include "session/service_diagnostics.h"
#include "storage/database.h"
#include "ui/pages/page_services.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QStackedWidget;

namespace vtr {

class IVTRPage;
class TVTRMarketBar;
class TVTRMarketClient;
class TVTRNavigationRail;
class TVTRPortfolioHistoryFrame;
class TVTRShortcutSet;

// The main window. Construction starts the log, opens and checks the database, builds
// the window around a portfolio session, shows the cached quotes and starts the live market
// refresh and the service health check in the background; a failure inside the guarded part
// is logged, shown through the dialog interface and thrown again, so the caller ends the
// process.
//
// The window is a market bar across the top (TVTRMarketBar), a navigation rail on the left
// (TVTRNavigationRail) and a stack of six pages without tabs; the rail is the only way to
// switch pages. The window builds them and navigates; the pages follow the session, the bar
// follows the session's quotes and its market feed, and the rail the service diagnostics.
//
// The window remembers how the user left it in the view settings beside the database
// (TVTRViewSettings): its place and size and the open page, which the next start restores;
// the pages remember their own choices there.
//
// Background jobs only call the market client. They hand their results back through a job
// inbox that the window closes first thing in its shutdown, so a job that outlives the
// window destroys its own result. UI thread only.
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
    // Everything the pages show and change; gone once the window has shut down.
    TVTRPortfolioSession &Session() const { return *FSession; }
    // Shared with the running jobs; it tells how many still run.
    std::shared_ptr<TVTRJobMailbox> JobMailbox() const { return FJobInbox->Mailbox(); }

    // Brings the page up to date, makes it the visible one and highlights its navigation
    // button; the page open when the window closes opens at the next start. An index
    // outside 0..5 does nothing. Errors of the page's own refresh come out unchanged, and the
    // previous page then stays visible with its highlight; those of the pages that follow a change
    // it announces are reported by the session.
    void ShowPage(int AIndex);

    // "<AppDisplayName> - <portfolio> - <base currency> - Policy v<version>".
    void UpdateWindowCaption();

    // The live market (TVTRMarketFeed); a new base currency runs them by itself.

    // Empties the quotes for the base currency and puts the market bar back to its texts
    // without data.
    void ResetMarketDisplay();
    // Shows the cached quotes of the base currency, if any. Database errors come out.
    void LoadCachedMarketSnapshot();
    // Starts one background refresh unless one runs or the window is shutting down.
    void RefreshMarketData();
    // The merged quotes on display; QuoteCurrency is the base currency.
    const TVTRMarketSnapshot &CurrentMarketSnapshot() const;

    // Start-up diagnostics. Starts the background health check unless one runs or the
    // window is shutting down.
    void BeginStartupDiagnostics();
    // The diagnostics report as of now (31 lines ended by CR LF). Database errors come
    // out.
    QString BuildDiagnosticsReport() const;

protected:
    // The first show places the window on its screen for good: where the user left it, as
    // far as the screens allow (PlaceRememberedOnScreen), maximized again if it was;
    // otherwise at its documented size (PlaceOnScreen).
    void showEvent(QShowEvent *AEvent) override;
    // Remembers the window's place and size and the open page for the next start.
    void closeEvent(QCloseEvent *AEvent) override;

    // Shows the About dialog modally; tests replace it so that nothing blocks.
    virtual void OpenAboutDialog(const QString &ADiagnostics, const QString &ALogDirectory,
                                 const QString &ABackupDirectory);

private:
    // Refuses later job results; the first step of every shutdown.
    void StopBackgroundWork() noexcept;
    // The shutdown sequence; runs once, from the destructor or a failed start.
    void Shutdown() noexcept;
    // The widgets, the session and its market feed and diagnostics, then the database.
    void CloseDatabase() noexcept;
    // The failure path of the guarded start-up: logged, the database closed, the error
    // shown, then the shutdown sequence. AError null stands for a non-standard exception.
    void FailStart(const std::exception *AError) noexcept;
    // Runs a click or timer handler; an error it raises is reported as uncaught, so it
    // never unwinds through Qt.
    void RunAction(const std::function<void()> &AAction);

    // The session, the job inbox, the market feed and the diagnostics, and what the bar
    // and the rail show of them.
    void BuildSession();
    void BuildShell();
    void BuildPages(QWidget *AParent);
    // The window's keyboard shortcuts (KeyboardShortcuts) and the hover hints naming them on
    // the rail and the market bar. Those of one page's actions act only while it is shown.
    void BuildShortcuts();
    // Shows the page the user left open at the last close, or the dashboard.
    void ShowFirstPage();
    void AboutLabelClick();

    const IVTRClock &FClock;
    std::shared_ptr<const TVTRMarketClient> FMarketClient;
    const TVTRRegionalFormat FFormat;
    IVTRDialogs &FDialogs;
    // Opened once the data folder exists; the pages share it through FPageServices.
    std::unique_ptr<TVTRViewSettings> FViewSettings;
    TVTRPageServices FPageServices;
    std::unique_ptr<TVTRDatabase> FDatabase;
    // Results of background jobs land here, from construction to shutdown.
    TVTRJobInbox *FJobInbox = nullptr;
    // Children built once the database is open; deleted before it closes.
    TVTRPortfolioSession *FSession = nullptr;
    TVTRMarketFeed *FMarketFeed = nullptr;
    TVTRServiceDiagnostics *FDiagnostics = nullptr;

    // Widgets belong to the window; these are views of them.
    TVTRMarketBar *FTopMarketPanel = nullptr;
    TVTRNavigationRail *FNavigationPanel = nullptr;
    QStackedWidget *FPageControl = nullptr;
    std::array<IVTRPage *, PageCount> FPages {};
    // F5 refreshes its daily series too.
    TVTRPortfolioHistoryFrame *FPortfolioHistoryFrame = nullptr;
    TVTRShortcutSet *FShortcuts = nullptr;

    bool FShutdownDone = false;
    // The first show has placed the window; later shows keep where the user put it.
    bool FPlacedOnScreen = false;
};

} // namespace vtr
