/*
 * Tests the decision functions behind reloading the performance series. LedgerDiffers compares
 * only ledger-held summary fields, allowing tiny rounding. PerformanceContextSteps chooses the
 * steps for a new portfolio context. PerformanceShowStep decides what showing the page does. Each
 * test is table-driven, and SCOPED_TRACE names the failing row.
 */
#include "history/performance_reload.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Cash also counts as net contributions, modelling a portfolio funded only by deposits.
TVTRPortfolioSummary Holding(double ACash, double AGoldOunces = 0)
{
    TVTRPortfolioSummary summary;
    summary.CashBalanceCAD = ACash;
    summary.NetContributionsCAD = ACash;
    summary.GoldFineOunces = AGoldOunces;
    return summary;
}

TEST(PerformanceReloadTest, OnlyTheLedgerNotItsValuationCountsAsAChange)
{
    const TVTRPortfolioSummary before = Holding(500, 1);
    TVTRPortfolioSummary revalued = before;
    revalued.GoldMarketValue = 3000;
    revalued.TotalMarketValue = 3500;
    // Market and total values come from quotes, not the ledger, so changing them counts as no
    // change.
    EXPECT_FALSE(LedgerDiffers(before, revalued));
    TVTRPortfolioSummary rounding = before;
    // A difference of 1e-9 is not a change, while the 0.01 bump below is.
    rounding.CashBalanceCAD += 0.000000001;
    EXPECT_FALSE(LedgerDiffers(before, rounding));

    struct TCase
    {
        const char *Name;
        // A pointer to member lets one loop bump each ledger field in turn.
        double TVTRPortfolioSummary::*Field;
    };
    const TCase cases[] = {
        {"gold ounces", &TVTRPortfolioSummary::GoldFineOunces},
        {"silver ounces", &TVTRPortfolioSummary::SilverFineOunces},
        {"gold cost", &TVTRPortfolioSummary::GoldCostBaseCAD},
        {"silver cost", &TVTRPortfolioSummary::SilverCostBaseCAD},
        {"cash", &TVTRPortfolioSummary::CashBalanceCAD},
        {"realised gain", &TVTRPortfolioSummary::RealizedGainCAD},
        {"contributions", &TVTRPortfolioSummary::NetContributionsCAD},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRPortfolioSummary changed = before;
        changed.*row.Field += 0.01;
        EXPECT_TRUE(LedgerDiffers(before, changed));
    }
}

TEST(PerformanceReloadTest, ANewContextLoadsWhatIsMissingAndMarksWhatIsStale)
{
    // The summaries are: empty, with no cash or metal; funded, with 500 cash; and bought, with 100
    // cash and 0.1 oz of gold, which is a ledger change from funded.
    const TVTRPortfolioSummary empty;
    const TVTRPortfolioSummary funded = Holding(500);
    const TVTRPortfolioSummary bought = Holding(100, 0.1);
    struct TCase
    {
        const char *Name;
        const char *OldCurrency;
        TVTRPortfolioSummary Old;
        const char *NewCurrency;
        TVTRPortfolioSummary New;
        bool Loaded;
        bool Loading;
        TVTRPerformanceContextSteps Expected;
    };
    // Going by the row names, currencies compare without regard to letter case ("cad" equals
    // "CAD", "usd" differs from "CAD"). An empty new portfolio loads no daily series, and a ledger
    // change over a loaded or loading series marks it stale.
    const TCase cases[] = {
        {"an empty portfolio loads nothing",
         "CAD",
         empty,
         "CAD",
         empty,
         false,
         false,
         {false, false, false, false}},
        {"the first context of a funded portfolio",
         "CAD",
         empty,
         "CAD",
         funded,
         false,
         false,
         {false, false, true, true}},
        {"new quotes over a loaded series",
         "CAD",
         funded,
         "CAD",
         funded,
         true,
         false,
         {false, false, true, false}},
        {"a ledger change over a loaded series",
         "CAD",
         funded,
         "CAD",
         bought,
         true,
         false,
         {false, true, true, false}},
        {"a ledger change while the series loads",
         "CAD",
         funded,
         "CAD",
         bought,
         false,
         true,
         {false, true, true, false}},
        {"a ledger change before any series",
         "CAD",
         empty,
         "CAD",
         funded,
         false,
         false,
         {false, false, true, true}},
        {"a new currency reloads in it",
         "CAD",
         funded,
         "usd",
         funded,
         true,
         false,
         {true, false, true, true}},
        {"a new currency while a load runs waits for it",
         "CAD",
         funded,
         "USD",
         bought,
         false,
         true,
         {true, false, true, false}},
        {"letter case is no new currency",
         "cad",
         funded,
         "CAD",
         funded,
         true,
         false,
         {false, false, true, false}},
        {"a new currency of an emptied portfolio",
         "CAD",
         funded,
         "USD",
         empty,
         true,
         false,
         {true, false, false, false}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const TVTRPerformanceContextSteps steps = PerformanceContextSteps(
            QLatin1String(row.OldCurrency), row.Old, QLatin1String(row.NewCurrency), row.New,
            row.Loaded, row.Loading);
        EXPECT_EQ(steps.SwitchCurrency, row.Expected.SwitchCurrency);
        EXPECT_EQ(steps.MarkStale, row.Expected.MarkStale);
        EXPECT_EQ(steps.SyncWeeklyCloses, row.Expected.SyncWeeklyCloses);
        EXPECT_EQ(steps.LoadDaily, row.Expected.LoadDaily);
    }
}

TEST(PerformanceReloadTest, ShowingThePageReloadsOnlyWhatIsDue)
{
    struct TCase
    {
        const char *Name;
        bool Loading;
        bool Activity;
        bool ReloadDue;
        TVTRPerformanceShowStep Expected;
    };
    // Rows in order of precedence: a running load does nothing. With no activity, nothing is
    // loaded even if a reload is due. Otherwise a due reload loads daily bars, and a recent series
    // only updates the status.
    const TCase cases[] = {
        {"a load runs", true, true, true, TVTRPerformanceShowStep::Nothing},
        {"an empty portfolio", false, false, true, TVTRPerformanceShowStep::Nothing},
        {"a reload is due", false, true, true, TVTRPerformanceShowStep::LoadDaily},
        {"the series is recent", false, true, false, TVTRPerformanceShowStep::UpdateStatus},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(PerformanceShowStep(row.Loading, row.Activity, row.ReloadDue), row.Expected);
    }
}

} // namespace
} // namespace vtr
