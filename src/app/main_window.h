#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "storage/database.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QStackedWidget;

namespace vtr {

class TVTRFlatButton;

// The main window. Construction starts the log, opens and checks the database and
// builds the window; a failure inside the guarded part is logged, shown through the
// dialog interface and thrown again, so the caller ends the process.
//
// The window is a market bar across the top, a navigation rail on the left and a stack
// of six pages without tabs; the rail is the only way to switch pages.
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

    TMainForm(const IVTRClock &AClock, IVTRDialogs &ADialogs, QWidget *AParent = nullptr);
    ~TMainForm() override;

    TVTRDatabase *Database() const { return FDatabase.get(); }

    // Refreshes the page, makes it the visible one and highlights its navigation button.
    // An index outside 0..5 does nothing. Errors of the refresh come out unchanged, and
    // the previous page then stays visible with its highlight.
    void ShowPage(int AIndex);

private:
    void Shutdown() noexcept;

    void BuildShell();
    void BuildTopMarketBar(QWidget *AParent);
    void BuildNavigationPanel(QWidget *AParent);
    void BuildPages(QWidget *AParent);
    TVTRFlatButton *CreateNavButton(int AIndex, const QString &APageName);
    void CenterOnScreen();

    void RefreshPageData(int AIndex);
    void UpdateNavButtons(int AIndex);
    void NavButtonClick(const TVTRFlatButton &AButton);
    void UpdateWindowCaption();
    void RefreshMarketData();
    void AboutLabelClick();

    const IVTRClock &FClock;
    IVTRDialogs &FDialogs;
    std::unique_ptr<TVTRDatabase> FDatabase;

    // Widgets belong to the window; these are views of them.
    QWidget *FTopMarketPanel = nullptr;
    QWidget *FNavigationPanel = nullptr;
    QStackedWidget *FPageControl = nullptr;
    QLabel *FReleaseStatusLabel = nullptr;
    TVTRFlatButton *FAboutLabel = nullptr;
    QWidget *FDashboardPage = nullptr;
    QWidget *FWeeklyPlanPage = nullptr;
    QWidget *FTransactionsPage = nullptr;
    QWidget *FPerformancePage = nullptr;
    QWidget *FPolicyPage = nullptr;
    QWidget *FSettingsPage = nullptr;
    std::array<TVTRFlatButton *, PageCount> FNavButtons {};
    QLabel *FGoldTickerLabel = nullptr;
    QLabel *FSilverTickerLabel = nullptr;
    QLabel *FRatioTickerLabel = nullptr;
    QLabel *FExchangeTickerLabel = nullptr;
    QLabel *FMarketStatusLabel = nullptr;
    TVTRFlatButton *FRefreshMarketButton = nullptr;

    bool FShuttingDown = false;
};

} // namespace vtr
