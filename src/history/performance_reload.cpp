/*
 * Turns the page's loaded and loading flags and the old and new summaries into the steps to take.
 * LedgerDiffers compares only fields that come from the ledger, PerformanceContextSteps combines
 * it with the currency check, and PerformanceShowStep chooses between a load and a status rewrite.
 */
#include "history/performance_reload.h"

#include "history/weekly_close.h"

#include <cmath>

namespace vtr {

bool LedgerDiffers(const TVTRPortfolioSummary &AOld, const TVTRPortfolioSummary &ANew)
{
    // The 1e-8 tolerance keeps rounding noise from repeated sums from counting as a ledger change.
    const auto differs
        = [](double ALeft, double ARight) { return std::fabs(ALeft - ARight) > 0.00000001; };
    return differs(ANew.GoldFineOunces, AOld.GoldFineOunces)
        || differs(ANew.SilverFineOunces, AOld.SilverFineOunces)
        || differs(ANew.GoldCostBaseCAD, AOld.GoldCostBaseCAD)
        || differs(ANew.SilverCostBaseCAD, AOld.SilverCostBaseCAD)
        || differs(ANew.CashBalanceCAD, AOld.CashBalanceCAD)
        || differs(ANew.RealizedGainCAD, AOld.RealizedGainCAD)
        || differs(ANew.NetContributionsCAD, AOld.NetContributionsCAD);
}

TVTRPerformanceContextSteps PerformanceContextSteps(const QString &AOldCurrency,
                                                    const TVTRPortfolioSummary &AOldSummary,
                                                    const QString &ANewCurrency,
                                                    const TVTRPortfolioSummary &ANewSummary,
                                                    bool ASeriesLoaded, bool ASeriesLoading)
{
    TVTRPerformanceContextSteps steps;
    steps.SwitchCurrency = AOldCurrency.compare(ANewCurrency, Qt::CaseInsensitive) != 0;
    // A load still waiting for its bars worked out its range before the change.
    steps.MarkStale = !steps.SwitchCurrency && (ASeriesLoaded || ASeriesLoading)
        && LedgerDiffers(AOldSummary, ANewSummary);
    const bool activity = HasPortfolioActivity(ANewSummary);
    steps.SyncWeeklyCloses = activity;
    // After a switch the old series counts as not loaded. So loaded, not loading, a new currency
    // and some activity give LoadDaily true.
    const bool loaded = ASeriesLoaded && !steps.SwitchCurrency;
    steps.LoadDaily = activity && !loaded && !ASeriesLoading;
    return steps;
}

TVTRPerformanceShowStep PerformanceShowStep(bool ASeriesLoading, bool APortfolioActivity,
                                            bool AReloadDue)
{
    // A running load is never started twice, and a portfolio with nothing in it needs no series.
    if (ASeriesLoading || !APortfolioActivity)
        return TVTRPerformanceShowStep::Nothing;
    return AReloadDue ? TVTRPerformanceShowStep::LoadDaily : TVTRPerformanceShowStep::UpdateStatus;
}

} // namespace vtr
