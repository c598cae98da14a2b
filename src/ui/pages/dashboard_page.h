#pragma once

#include "ledger/dashboard_text.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QLabel;

namespace vtr {

class TVTRFlatButton;

// The Dashboard: the page header, the Gold, Silver and Opportunity Cash cards, the
// position report with OPEN PERFORMANCE, and the Weekly Purchase Plan card, in a vertically
// scrolling host. It owns no data: the main window hands it the texts to show.
class TVTRDashboardPage : public QWidget
{
    Q_OBJECT

public:
    // Fills APage (which owns it) and keeps AServices, which must outlive the page.
    TVTRDashboardPage(QWidget *APage, const TVTRPageServices &AServices);

    // The cards and the report of ASummary, valued at APrices in ABaseCurrency; the
    // disposals line names the clock's current year.
    void ShowPortfolio(const TVTRPortfolioSummary &ASummary, const TVTRDashboardPrices &APrices,
                       bool AManualMode, const QString &ABaseCurrency);
    // The three card values read "— <base currency>" until the next ShowPortfolio.
    void ResetValues(const QString &ABaseCurrency);
    // The Weekly Purchase Plan card's text.
    void ShowWeeklyPlan(const QString &APlanText);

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
    void BuildCards(QWidget *AContent);
    void BuildReport(QWidget *AContent);
    // Gives the position report and the plan text the height their wrapped lines need at
    // their current width (never less than their initial height), and grows the two report
    // cards, their section and the scrolled content to hold them, so that every line stays
    // readable above OPEN PERFORMANCE whatever the window's width.
    void FitReport();

    TVTRPageServices FServices;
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
