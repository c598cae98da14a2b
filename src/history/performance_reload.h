#pragma once

#include "ledger/portfolio_summary.h"

#include <QString>

// When the Performance page loads its daily series again: the decisions, without the page.
namespace vtr {

// Whether two summaries describe a different ledger: holdings, costs, cash, realised gains or
// contributions apart by more than 1e-8, whatever prices value them. New quotes alone change
// no ledger.
bool LedgerDiffers(const TVTRPortfolioSummary &AOld, const TVTRPortfolioSummary &ANew);

// What the page does, in this order, when the portfolio it values changes.
struct TVTRPerformanceContextSteps
{
    // A new base currency: the series is emptied and set to it, and the saved weekly closes
    // of that currency are listed.
    bool SwitchCurrency = false;
    // The ledger changed under a series loaded or still loading: it is marked stale.
    bool MarkStale = false;
    // The portfolio holds something: a weekly sync (which throttles itself).
    bool SyncWeeklyCloses = false;
    // The portfolio holds something and no series is loaded (none is, after SwitchCurrency)
    // nor loading: a daily load.
    bool LoadDaily = false;
};

// The steps for a context in ANewCurrency valuing ANewSummary, after one in AOldCurrency
// valuing AOldSummary (currencies compared without regard to letter case), with the series
// loaded and loading as given.
TVTRPerformanceContextSteps PerformanceContextSteps(const QString &AOldCurrency,
                                                    const TVTRPortfolioSummary &AOldSummary,
                                                    const QString &ANewCurrency,
                                                    const TVTRPortfolioSummary &ANewSummary,
                                                    bool ASeriesLoaded, bool ASeriesLoading);

// What showing the page does after its weekly sync and its list of closes.
enum class TVTRPerformanceShowStep {
    // A load runs, or the portfolio holds nothing.
    Nothing,
    // The series is due for a reload (TVTRPerformanceSeries::ReloadDue).
    LoadDaily,
    // The series is recent enough: its status line is written again.
    UpdateStatus,
};
TVTRPerformanceShowStep PerformanceShowStep(bool ASeriesLoading, bool APortfolioActivity,
                                            bool AReloadDue);

} // namespace vtr
