#pragma once

#include "core/job_mailbox.h"
#include "history/charts.h"
#include "history/history_list_models.h"
#include "history/history_view.h"
#include "history/performance_reload.h"
#include "history/performance_series.h"
#include "history/portfolio_snapshot.h"
#include "history/request_runner.h"
#include "history/snapshot_repository.h"
#include "history/weekly_close.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QDateEdit;
class QLabel;
class QTreeView;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;

// The Performance page: a header to save the weekly close of a chosen Friday, the daily
// performance toolbar (ranges, status line, refresh), three chart modes over one chart, the
// list of daily points and the saved weekly closes of the session's base currency.
//
// It is the view of the weekly-close and daily-series controllers, valuing what the session
// values. Their requests run as background jobs posted back through a job mailbox (whose
// receiver hands TVTRRequestStepEvent to RunRequestStepEvent), so the window keeps working
// while they wait; their answers are stored and shown on the UI thread. A step that arrives
// after the page is gone is dropped. The range and the chart mode the user chooses are
// remembered in the view settings of its services, when it has them, and chosen again when
// the page is next built. UI thread only.
class TVTRPortfolioHistoryFrame final : public QWidget,
                                        public IVTRPage,
                                        private IVTRPortfolioHistoryView
{
    Q_OBJECT

public:
    // ASession and everything in AServices must outlive the page; AMailbox and AClient are
    // shared with the page's background jobs, which may outlive it. The page follows the
    // session's summary (SetPortfolioContext).
    TVTRPortfolioHistoryFrame(QWidget *AParent, TVTRPortfolioSession &ASession,
                              const TVTRPageServices &AServices,
                              std::shared_ptr<TVTRJobMailbox> AMailbox,
                              std::shared_ptr<const TVTRMarketClient> AClient);
    ~TVTRPortfolioHistoryFrame() override;

    // A new page filling AOwner with a 6-pixel margin, owned by AOwner, its saved weekly
    // closes loaded. Database errors of the start come out.
    static TVTRPortfolioHistoryFrame *Create(QWidget *AOwner, TVTRPortfolioSession &ASession,
                                             const TVTRPageServices &AServices,
                                             std::shared_ptr<TVTRJobMailbox> AMailbox,
                                             std::shared_ptr<const TVTRMarketClient> AClient);

    // The session values the ledger again before the page shows; once shown, the page loads
    // what it lacks (ActivatePage).
    void Activate() override;
    void Shown() override { ActivatePage(); }

    // The dashboard's valuation: the summary at current prices in ABaseCurrency, the gold and
    // silver prices behind it, the USD/CAD rate (CAD per 1 USD, 0 when unknown), "SERVER" or
    // "MANUAL" and the date of manual prices. A new base currency empties the series and
    // reloads it in that currency; a changed ledger marks a loaded series stale. Database
    // errors come out.
    void SetPortfolioContext(const TVTRPortfolioSummary &ASummary, double AGoldPrice,
                             double ASilverPrice, double AUsdCadRate, const QString &ABaseCurrency,
                             const QString &APriceSource, TDateTime ASnapshotDate);
    // Reloads the newest 52 saved weekly closes of the session's base currency.
    void RefreshHistory() override;
    // The navigation showed the page: a throttled weekly sync, the saved closes, and a daily
    // load unless the loaded series is recent enough. Database errors come out.
    void ActivatePage();
    // REFRESH of the daily performance toolbar: the weekly closes and the daily series
    // again, unless a daily load runs. The window's F5 runs it as well.
    void RefreshButtonClick();

    // What the page shows and holds, for the window's wiring and for tests.
    const TVTRWeeklyCloseController &WeeklyCloses() const { return *FWeeklyCloses; }
    const TVTRPerformanceSeries &Series() const { return *FSeries; }
    TVTRPerformanceChartMode ChartMode() const { return FChartMode; }
    const QList<TVTRPortfolioSnapshot> &Snapshots() const { return FSnapshots; }
    // The whole status line; the label shows it cut to its width.
    const QString &PerformanceStatusText() const { return FPerformanceStatusText; }
    // The whole title line of the saved weekly closes; the label shows it cut to its width.
    const QString &WeeklyTitleText() const { return FWeeklyTitleText; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    // The range and chart mode of the view settings, where they remember them.
    void RestoreRememberedChoices();
    // The session valued the portfolio anew: SetPortfolioContext with what it holds.
    void FollowSummary();
    // The view the controllers change.
    void SetBusyCursor(bool ABusy) override;
    QString SaveButtonCaption() const override;
    void SetSaveButtonCaption(const QString &ACaption) override;
    void SetSaveButtonEnabled(bool AEnabled) override;
    void UpdateSourceText() override;
    void SetWeeklyTitle(const QString &ATitle) override;
    QString RefreshButtonCaption() const override;
    void SetRefreshButtonCaption(const QString &ACaption, bool ABusy) override;
    void SetPerformanceStatus(const QString &AText) override;
    void ShowPerformanceSeries() override;
    void ShowBusyCursor();
    void RestoreOwnCursors();
    // Gives AControl the cursor of its own state; while the page is busy it shows only once
    // the page is idle again.
    void SetControlCursor(QWidget *AControl, Qt::CursorShape AShape);

    void BuildLayout();
    void BuildHeader();
    void BuildPerformanceToolbar();
    void BuildChartModeToolbar();
    void BuildWeeklyPanel();
    void BuildPerformanceHost();

    void FrameResize();
    // Stacks the header, the two toolbars and the chart from the top, the weekly panel at the
    // bottom and the daily list between them, across the page's width.
    void DockPanels();
    void LayoutHeader();
    void LayoutPerformanceToolbar();
    void UpdateRangeButtons();
    void UpdateChartModeButtons();
    void UpdatePerformanceEmptyState();
    // ABaseCurrency: the currency FSnapshots were loaded for.
    void PopulateWeeklyHistory(const QString &ABaseCurrency);
    void PopulatePerformanceList();

    void RangeButtonClick(TVTRPerformanceRange ARange);
    void ChartModeButtonClick(TVTRPerformanceChartMode AMode);
    void PerformanceListSelectItem();
    void PaintChart(QPainter &APainter, const QRect &AArea) const;
    // The date and amounts under the mouse at AMouse in the chart area AArea; empty where
    // nothing is drawn there.
    QString ChartReadout(const QRect &AArea, QPoint AMouse) const;
    // The chart's data changed under the mouse: its readout goes until the mouse moves.
    void HideChartReadout();
    void ShowWeeklyTitle();

    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;
    std::unique_ptr<TVTRPortfolioSnapshotRepository> FRepository;
    // Declared before the controllers so that it goes after them: no step of theirs runs
    // once the page is being destroyed.
    std::unique_ptr<TVTRBackgroundRequestRunner> FRequests;
    std::unique_ptr<TVTRWeeklyCloseController> FWeeklyCloses;
    std::unique_ptr<TVTRPerformanceSeries> FSeries;
    QList<TVTRPortfolioSnapshot> FSnapshots;
    TVTRPerformanceChartMode FChartMode = TVTRPerformanceChartMode::pcmPortfolio;
    // Saves and loads running; the page and all its controls show the busy cursor meanwhile.
    int FBusyCount = 0;
    // The cursor each control had of its own when the page turned busy.
    struct TOwnCursor
    {
        QPointer<QWidget> Control;
        bool Set = false;
        QCursor Cursor;
    };
    std::vector<TOwnCursor> FOwnCursors;

    TVTRWeeklyHistoryModel *FWeeklyModel = nullptr;
    TVTRPerformanceListModel *FPerformanceModel = nullptr;

    QWidget *FHeaderPanel = nullptr;
    QLabel *FTitleLabel = nullptr;
    QLabel *FSourceLabel = nullptr;
    QDateEdit *FDatePicker = nullptr;
    TVTRFlatButton *FSaveButton = nullptr;

    QWidget *FPerformanceToolbar = nullptr;
    QLabel *FPerformanceTitleLabel = nullptr;
    std::array<TVTRFlatButton *, 5> FRangeButtons {};
    TVTRFlatButton *FPerformanceRefreshButton = nullptr;
    QLabel *FPerformanceStatusLabel = nullptr;
    QString FPerformanceStatusText;

    QWidget *FChartModeToolbar = nullptr;
    QLabel *FChartModeLabel = nullptr;
    std::array<TVTRFlatButton *, 3> FChartModeButtons {};
    QWidget *FChart = nullptr;

    QWidget *FPerformanceHost = nullptr;
    QTreeView *FPerformanceList = nullptr;
    QLabel *FEmptyLabel = nullptr;

    QWidget *FWeeklyPanel = nullptr;
    QLabel *FWeeklyTitleLabel = nullptr;
    QString FWeeklyTitleText;
    QTreeView *FWeeklyHistoryList = nullptr;
};

} // namespace vtr
