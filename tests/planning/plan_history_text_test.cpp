/*
 * Checks the plan history text helpers: the nine table cells of a plan, the summary line over a
 * list, the five detail lines of one plan, the variance percent and the remove warning. Completed
 * builds a finished plan with chosen recommended and actual amounts. Awaiting derives a waiting
 * plan from it with zero actuals and a contribution transaction ID, so each case differs only in
 * what its test varies. Status codes are matched regardless of case, which Awaiting's lowercase
 * status exercises.
 */
#include "planning/plan_history_text.h"

#include "support/qt_printers.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::Day;

const TVTRRegionalFormat English(QLocale(QStringLiteral("en_US")));
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// Fixed inputs carry fractions that show rounding: estimated silver 3.8123456789 prints as
// 3.81234568 oz, and projected 40.04 and 39.96 both print as 40.0%.
TVTRWeeklyPlanRecord Completed(qint64 AID, double ARecommendedGold, double AActualGold,
                               double ARecommendedSilver, double AActualSilver)
{
    TVTRWeeklyPlanRecord plan;
    plan.ID = AID;
    plan.PlanDate = Day(2026, 7, 10);
    plan.BaseCurrency = QStringLiteral("CAD");
    plan.ContributionAmount = 500;
    plan.GoldSpotPrice = 4500.5;
    plan.GoldPremiumPerOunce = 71.04;
    plan.SilverSpotPrice = 52.25;
    plan.SilverPremiumPerOunce = 1.42;
    plan.RecommendedGoldAmount = ARecommendedGold;
    plan.RecommendedSilverAmount = ARecommendedSilver;
    plan.RecommendedCashRetained = 1234.5;
    plan.EstimatedGoldFineOunces = 0.04375;
    plan.EstimatedSilverFineOunces = 3.8123456789;
    plan.ActualGoldAmount = AActualGold;
    plan.ActualSilverAmount = AActualSilver;
    plan.ActualGoldFineOunces = 0.04;
    plan.ActualSilverFineOunces = 3.5;
    plan.ProjectedGoldPercent = 40.04;
    plan.ProjectedSilverPercent = 39.96;
    plan.ProjectedCashPercent = 20;
    plan.Status = QStringLiteral("COMPLETED");
    return plan;
}

TVTRWeeklyPlanRecord Awaiting(qint64 AID, const QString &ACurrency = QStringLiteral("CAD"))
{
    TVTRWeeklyPlanRecord plan = Completed(AID, 200, 0, 210, 0);
    plan.PlanDate = Day(2026, 7, 17);
    plan.BaseCurrency = ACurrency;
    plan.Status = QStringLiteral("awaiting_csv");
    // A nonzero transaction ID marks the contribution as still present; the remove warning test
    // sets it to 0.
    plan.ContributionTransactionID = 40 + AID;
    return plan;
}

TEST(WeeklyPlanHistoryText, RowCells)
{
    struct TRow
    {
        const char *Name;
        TVTRWeeklyPlanRecord Plan;
        const TVTRRegionalFormat &Format;
        QStringList Cells;
    };
    // Variance is actual minus recommended, so 190 - 200 gives -10.00 and 215.1 - 210 gives 5.10;
    // waiting plans show a dash in all four actual and variance columns.
    const TRow rows[] = {
        {"completed plan shows actuals and variance",
         Completed(3, 200, 190, 210, 215.1),
         English,
         {"2026-07-10", "CA$500.00", "CA$200.00", "CA$190.00", "CA$-10.00", "CA$210.00",
          "CA$215.10", "CA$5.10", "Completed"}},
        {"waiting plan shows dashes, status in any case",
         Awaiting(4),
         English,
         {"2026-07-17", "CA$500.00", "CA$200.00", "-", "-", "CA$210.00", "-", "-",
          "Awaiting SGB CSV"}},
        {"decimal-comma notation",
         Completed(5, 1234.5, 1000, 0, 0),
         German,
         {"2026-07-10", "CA$500,00", "CA$1.234,50", "CA$1.000,00", "CA$-234,50", "CA$0,00",
          "CA$0,00", "CA$0,00", "Completed"}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WeeklyPlanHistoryCells(row.Plan, row.Format), row.Cells);
    }
    TVTRWeeklyPlanRecord usd = Awaiting(6, QStringLiteral("usd"));
    // A lowercase currency code still yields the US$ prefix.
    EXPECT_EQ(WeeklyPlanHistoryCells(usd, English)[1], "US$500.00");
}

TEST(WeeklyPlanHistoryText, SummaryLine)
{
    struct TRow
    {
        const char *Name;
        QList<TVTRWeeklyPlanRecord> Plans;
        QString Summary;
    };
    // Plan count, contributions and planned amounts cover every plan (3 × 500 = 1,500; gold 3 ×
    // 200 = 600; silver 210 + 200 + 200 = 610), but actuals add only completed plans: 198.5 + 200
    // = 398.50.
    const TRow rows[] = {
        {"no plans", {}, "No implemented weekly plans yet."},
        {"three plans, actuals from the completed ones only",
         {Awaiting(3), Completed(2, 200, 198.5, 200, 205.1), Completed(1, 200, 200, 200, 200)},
         "3 plans  |  Contributions CA$1,500.00  |  Planned G/S CA$600.00 / CA$610.00  |  "
         "Actual G/S CA$398.50 / CA$405.10"},
        {"totals in the newest plan's currency",
         {Awaiting(9, QStringLiteral("USD")), Completed(8, 100, 100, 0, 0)},
         "2 plans  |  Contributions US$1,000.00  |  Planned G/S US$300.00 / US$210.00  |  "
         "Actual G/S US$100.00 / US$0.00"},
    };
    // Totals use the currency of the first plan in the list, taken as the newest, so the USD plan
    // listed first gives US$ for the mixed list.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WeeklyPlanHistorySummary(row.Plans, English), row.Summary);
    }
}

TEST(WeeklyPlanHistoryText, DetailLines)
{
    struct TRow
    {
        const char *Name;
        TVTRWeeklyPlanRecord Plan;
        QStringList Lines;
    };
    // The actual line gives variance as an amount and a percent (-10 / 200 = -5.0%), with n/a when
    // nothing was recommended; a waiting plan replaces that line with a pending note.
    const TRow rows[] = {
        {"completed, silver recommended nothing",
         Completed(7, 200, 190, 0, 0),
         {"Plan #7  |  2026-07-10  |  Completed  |  Contribution CA$500.00",
          "Inputs: Gold spot CA$4,500.50 + premium CA$71.04/oz  |  Silver spot CA$52.25 + premium "
          "CA$1.42/oz",
          "Recommended: Gold CA$200.00 (0.04375000 oz)  |  Silver CA$0.00 (3.81234568 oz)  |  "
          "Retain cash CA$1,234.50",
          "Actual: Gold CA$190.00 (0.04000000 oz), variance CA$-10.00 / -5.0%  |  Silver CA$0.00 "
          "(3.50000000 oz), variance CA$0.00 / n/a",
          "Projected allocation: Gold 40.0%  |  Silver 40.0%  |  Cash 20.0%"}},
        {"waiting",
         Awaiting(8),
         {"Plan #8  |  2026-07-17  |  Awaiting SGB CSV  |  Contribution CA$500.00",
          "Inputs: Gold spot CA$4,500.50 + premium CA$71.04/oz  |  Silver spot CA$52.25 + premium "
          "CA$1.42/oz",
          "Recommended: Gold CA$200.00 (0.04375000 oz)  |  Silver CA$210.00 (3.81234568 oz)  |  "
          "Retain cash CA$1,234.50",
          "Actual purchases are pending the updated Silver Gold Bull CSV.",
          "Projected allocation: Gold 40.0%  |  Silver 40.0%  |  Cash 20.0%"}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WeeklyPlanDetailLines(row.Plan, English), row.Lines);
    }
}

TEST(WeeklyPlanHistoryText, VariancePercentNeedsARecommendationAboveHalfACent)
{
    struct TRow
    {
        const char *Name;
        double Variance;
        double Recommended;
        QString Text;
    };
    // The percent is variance over recommended and is shown only for a recommendation of at least
    // 0.005: 0.001 / 0.005 gives 20.0% and 15.1 / 210 gives 7.2%, while 0.004 or 0 gives n/a.
    const TRow rows[] = {
        {"shortfall", -10, 200, "-5.0%"},      {"overspend", 15.1, 210, "7.2%"},
        {"at the threshold", 1, 0.004, "n/a"}, {"just above", 0.001, 0.005, "20.0%"},
        {"nothing recommended", 5, 0, "n/a"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WeeklyPlanVariancePercentText(row.Variance, row.Recommended, English), row.Text);
    }
    EXPECT_EQ(WeeklyPlanVariancePercentText(-10, 200, German), "-5,0%");
}

TEST(WeeklyPlanHistoryText, RemoveWarning)
{
    // The warning states the amount of the contribution transaction that removal will delete, in
    // the plan's currency.
    EXPECT_EQ(RemoveWeeklyPlanWarningText(Awaiting(12, QStringLiteral("USD")), English),
              "Remove weekly plan #12?\r\n\r\nThe contribution transaction of US$500.00 will also "
              "be deleted.\r\n\r\nUse this only when the plan was implemented by mistake and the "
              "Silver Gold Bull purchases have not been completed.");

    // A contribution deleted before such deletes were refused is not announced again.
    TVTRWeeklyPlanRecord orphaned = Awaiting(13);
    // A zero transaction ID with a nonzero contribution counts as a lost contribution, and the
    // warning then says it was already deleted.
    orphaned.ContributionTransactionID = 0;
    EXPECT_TRUE(HasLostContribution(orphaned));
    EXPECT_EQ(RemoveWeeklyPlanWarningText(orphaned, English),
              "Remove weekly plan #13?\r\n\r\nThe contribution transaction of CA$500.00 was "
              "already deleted from the ledger.\r\n\r\nUse this only when the plan was "
              "implemented by mistake and the Silver Gold Bull purchases have not been completed.");
    // A plan without a contribution never had one to lose.
    orphaned.ContributionAmount = 0;
    EXPECT_FALSE(HasLostContribution(orphaned));
}

} // namespace
} // namespace vtr
