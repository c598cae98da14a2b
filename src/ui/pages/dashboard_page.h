#pragma once

#include "ledger/dashboard_text.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QLabel;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;

// The Dashboard: the page header, the Gold, Silver and Opportunity Cash cards, the
// position report with OPEN PERFORMANCE, and the Weekly Purchase Plan card, in a vertically
// scrolling host. It owns no data: it shows the session's summary at the session's prices and
// the session's last plan, and follows them as they change.
class TVTRDashboardPage : public QWidget, public IVTRPage
{
    Q_OBJECT

public:
    // Fills APage (which owns it); AServices and ASession must outlive the page.
    TVTRDashboardPage(QWidget *APage, TVTRPortfolioSession &ASession,
                      const TVTRPageServices &AServices);

    // Values the ledger again before the page shows. Database errors come out.
    void Activate() override;

    QLabel *GoldValueLabel() const { return FGoldValueLabel; }
    QLabel *SilverValueLabel() const { return FSilverValueLabel; }
    QLabel *CashValueLabel() const { return FCashValueLabel; }

signals:
    // OPEN PERFORMANCE was pressed.
    void OpenPerformanceRequested();

protected:
    // Refits the report section when a word-wrapped text label changes its width.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // The cards and the report of the session's summary; the disposals line names the
    // clock's current year.
    void ShowPortfolio();
    // The three card values read "— <base currency>" until the next ShowPortfolio.
    void ResetValues();
    // The Weekly Purchase Plan card: the session's last plan.
    void ShowWeeklyPlan();
    void BuildCards(QWidget *AContent);
    void BuildReport(QWidget *AContent);
    // Gives the position report and the plan text the height their wrapped lines need at
    // their current width (never less than their initial height), and grows the two report
    // cards, their section and the scrolled content to hold them, so that every line stays
    // readable above OPEN PERFORMANCE whatever the window's width.
    void FitReport();

    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;
    QWidget *FContent = nullptr;
    QWidget *FReportSection = nullptr;
    bool FFitting = false;
    QLabel *FGoldValueLabel = nullptr;
    QLabel *FSilverValueLabel = nullptr;
    QLabel *FCashValueLabel = nullptr;
    QLabel *FHoldingsSummaryLabel = nullptr;
    QLabel *FWeeklyPlanDashboardLabel = nullptr;
    TVTRFlatButton *FOpenPerformanceButton = nullptr;
};

} // namespace vtr
