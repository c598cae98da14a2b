/*
 * Tests the weekly plan engine in two ways: CalculateWeeklyPlan as a whole against hand-worked
 * portfolios, and its helpers RoundDownToCents, AllocateProportionally, TrySolveExactTargets,
 * SpotValueRatio and ProjectAfterPurchase one at a time. Every input starts from DealerInput,
 * which Holding fills with current values and a contribution, and the named builders then adjust.
 * Results are compared as text formatted through an English regional format, so the checks match
 * what a user sees to the cent. The eight-line explanation is split on CRLF to check its wording,
 * its regime sentence and its locale-dependent separators.
 */
#include "planning/engine.h"

#include "support/qt_printers.h"

#include "core/errors.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace vtr {
namespace {

// Built once for the whole file. English uses comma thousands and point decimals, and German the
// reverse, as the explanation test expects.
const TVTRRegionalFormat English(QLocale(QStringLiteral("en_CA")));
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// Gold 3,500.00 + 71.04, silver 40.00 + 1.42 in CAD; targets 40 / 40 / 20, minimums
// 30 / 30 / 10, floor 5. Each case changes what it is about.
TVTRWeeklyPlanInput DealerInput()
{
    TVTRWeeklyPlanInput input;
    input.PlanDate = DateToDateTime(QDate(2026, 7, 17));
    input.BaseCurrency = QStringLiteral("CAD");
    input.GoldPrice = 3500;
    input.SilverPrice = 40;
    input.GoldPremiumPerOunce = 71.04;
    input.SilverPremiumPerOunce = 1.42;
    input.GoldMinimumPercent = 30;
    input.GoldTargetPercent = 40;
    input.GoldMaximumPercent = 50;
    input.SilverMinimumPercent = 30;
    input.SilverTargetPercent = 40;
    input.SilverMaximumPercent = 50;
    input.CashMinimumPercent = 10;
    input.CashTargetPercent = 20;
    input.CashMaximumPercent = 30;
    input.CashAbsoluteMinimumPercent = 5;
    return input;
}

// The contribution is added to cash before planning, so Holding(0, 0, 0, 500) plans with 500 of
// cash.
TVTRWeeklyPlanInput Holding(double AGold, double ASilver, double ACash, double AContribution)
{
    TVTRWeeklyPlanInput input = DealerInput();
    input.CurrentGoldValue = AGold;
    input.CurrentSilverValue = ASilver;
    input.CurrentCashValue = ACash;
    input.PlannedContribution = AContribution;
    return input;
}

void SetTargets(TVTRWeeklyPlanInput &AInput, double AGold, double ASilver, double ACash)
{
    AInput.GoldTargetPercent = AGold;
    AInput.SilverTargetPercent = ASilver;
    AInput.CashTargetPercent = ACash;
}

// 1,000 of cash, no premiums, targets of 45 / 45 / 10 and a floor of 10%. Buying 450 of each metal
// leaves exactly the 100 floor, so the exact regime still holds.
TVTRWeeklyPlanInput ZeroPremiumExact()
{
    TVTRWeeklyPlanInput input = Holding(0, 0, 0, 1000);
    input.GoldPremiumPerOunce = 0;
    input.SilverPremiumPerOunce = 0;
    SetTargets(input, 45, 45, 10);
    input.CashAbsoluteMinimumPercent = 10;
    return input;
}

// The same portfolio, but with the dealer premiums. Each dollar spent is worth less at spot, so
// 10% of the smaller projected total is about 97.56. That is below the 100 floor, so the plan
// falls back.
TVTRWeeklyPlanInput FallbackWithPremiums()
{
    TVTRWeeklyPlanInput input = Holding(0, 0, 0, 1000);
    SetTargets(input, 45, 45, 10);
    input.CashAbsoluteMinimumPercent = 10;
    return input;
}

// Gold a hair above its target share: the exact solution would sell 0.0024 of it, which is
// within half a cent and so counts as buying none.
TVTRWeeklyPlanInput GoldAHairAboveTarget()
{
    TVTRWeeklyPlanInput input = Holding(400.004, 0, 0, 600);
    input.GoldPremiumPerOunce = 0;
    input.SilverPremiumPerOunce = 0;
    return input;
}

// 100 of gold, no cash, no contribution and no floor. There is nothing to spend, so every buy and
// premium is zero and the allocation is all gold.
TVTRWeeklyPlanInput NothingToSpendInUsd()
{
    TVTRWeeklyPlanInput input = Holding(100, 0, 0, 0);
    input.BaseCurrency = QStringLiteral("USD");
    input.GoldPrice = 2500;
    input.GoldPremiumPerOunce = 50;
    input.SilverPrice = 30;
    input.SilverPremiumPerOunce = 1;
    input.CashAbsoluteMinimumPercent = 0;
    return input;
}

// Two decimals with thousands separators, the way the worked examples are written.
QString Cents(double AValue)
{
    return English.FormatFloat(QStringLiteral("#,##0.00"), AValue);
}

QString Tenths(double AValue)
{
    return English.FormatFloat(QStringLiteral("0.0"), AValue);
}

QString Ounces(double AValue)
{
    // Eight decimals, the way fine ounces are shown.
    return English.FormatFloat(QStringLiteral("0.00000000"), AValue);
}

// The figures a user sees, worked out by hand for these portfolios. Empty texts are not
// part of the example.
struct TWorkedExample
{
    const char *Name;
    TVTRWeeklyPlanInput Input;
    // True when the explanation should announce the premium-adjusted exact solution, false for the
    // fallback wording.
    bool Exact;
    const char *Gold;
    const char *Silver;
    // Cash left after buying; Floor and CashTarget are compared with AbsoluteCashFloorAmount and
    // CashTargetAmount.
    const char *Retained;
    const char *Floor;
    const char *CashTarget;
    const char *Premium;
    const char *ProjectedTotal;
    const char *Allocation;
    const char *GoldOunces;
    const char *SilverOunces;
};

TEST(WeeklyPlanEngine, ReproducesTheWorkedExamplesToTheCent)
{
    // First row traced: 500 after contribution gives a floor of 5% = 25. The all-in prices of
    // 3,571.04 and 41.42 value each dollar at 0.98011 and 0.96572 of spot, so 199.60 and 202.57
    // buy about 195.63 of each metal. With 97.83 retained, the projected total is 489.08 with
    // shares of 40 / 40 / 20, and the 10.92 premium is 500 − 489.08. In the fourth row, 10,000
    // after contribution allows spending 1,500 − 500; gold at 70% is not sold, so all 1,000 goes
    // to silver.
    const TWorkedExample examples[] = {
        {"exact regime from an empty portfolio", Holding(0, 0, 0, 500), true, "199.60", "202.57",
         "97.83", "25.00", "97.82", "10.92", "489.08", "40.0 / 40.0 / 20.0", "0.05589408",
         "4.89063254"},
        {"exact regime without premiums ends on the floor", ZeroPremiumExact(), true, "450.00",
         "450.00", "100.00", "100.00", "", "0.00", "1,000.00", "45.0 / 45.0 / 10.0", "", ""},
        {"premiums push the exact solution below the floor", FallbackWithPremiums(), false,
         "446.67", "453.32", "100.01", "100.00", "97.56", "", "", "44.9 / 44.9 / 10.3", "", ""},
        {"a metal above its target is not sold", Holding(7000, 1500, 1000, 500), false, "0.00",
         "1,000.00", "500.00", "500.00", "", "34.28", "9,965.72", "70.2 / 24.7 / 5.0", "", ""},
        {"stage two stops at the cash target", Holding(1000, 500, 300, 200), false, "0.00",
         "103.55", "396.45", "100.00", "", "", "", "50.1 / 30.1 / 19.9", "0.00000000",
         "2.50000000"},
        {"a sale of less than half a cent counts as none", GoldAHairAboveTarget(), true, "0.00",
         "400.00", "200.00", "", "", "0.00", "", "", "", ""},
        {"nothing to spend in USD", NothingToSpendInUsd(), false, "0.00", "0.00", "0.00", "0.00",
         "", "0.00", "100.00", "100.0 / 0.0 / 0.0", "0.00000000", "0.00000000"},
    };
    for (const TWorkedExample &example : examples) {
        SCOPED_TRACE(example.Name);
        const TVTRWeeklyPlanResult result = CalculateWeeklyPlan(example.Input, English);
        const auto expect = [](const char *AField, const char *AExpected, const QString &AActual) {
            // An empty expectation skips the field, so each row checks only the figures worked out
            // for it.
            if (*AExpected) {
                EXPECT_EQ(AActual, QString::fromLatin1(AExpected)) << AField;
            }
        };
        expect("gold buy", example.Gold, Cents(result.GoldBuyAmount));
        expect("silver buy", example.Silver, Cents(result.SilverBuyAmount));
        expect("cash retained", example.Retained, Cents(result.CashRetainedAmount));
        expect("floor", example.Floor, Cents(result.AbsoluteCashFloorAmount));
        expect("cash target", example.CashTarget, Cents(result.CashTargetAmount));
        expect("premium", example.Premium, Cents(result.EstimatedTotalPremiumCost));
        expect("projected total", example.ProjectedTotal, Cents(result.ProjectedTotalValue));
        expect("allocation", example.Allocation,
               Tenths(result.ProjectedGoldPercent) + QStringLiteral(" / ")
                   + Tenths(result.ProjectedSilverPercent) + QStringLiteral(" / ")
                   + Tenths(result.ProjectedCashPercent));
        expect("gold ounces", example.GoldOunces, Ounces(result.EstimatedGoldFineOunces));
        expect("silver ounces", example.SilverOunces, Ounces(result.EstimatedSilverFineOunces));

        // Buys are whole cents, so they must survive a round trip through their cent count.
        EXPECT_EQ(result.GoldBuyAmount, Cents(result.GoldBuyAmount).remove(u',').toDouble());
        EXPECT_EQ(result.SilverBuyAmount, Cents(result.SilverBuyAmount).remove(u',').toDouble());

        const QStringList lines = result.Explanation.split(QStringLiteral("\r\n"));
        // Every example must give eight lines. The fifth names the regime, and exactly one of the
        // two openings must match it.
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines[4].startsWith(QStringLiteral("A premium-adjusted solution")),
                  example.Exact);
        EXPECT_EQ(lines[4].startsWith(QStringLiteral("An exact target solution is not available")),
                  !example.Exact);
    }
}

TEST(WeeklyPlanEngine, ExplainsTheExactPlanInEightLines)
{
    // This is the first worked example, compared word for word. CA$ comes from the CAD base
    // currency in the English format.
    const TVTRWeeklyPlanResult result = CalculateWeeklyPlan(Holding(0, 0, 0, 500), English);
    EXPECT_EQ(result.Explanation.split(QStringLiteral("\r\n")),
              QStringList({
                  "After the planned contribution, the portfolio value before purchase premiums "
                  "is CA$500.00.",
                  "Before purchases: Gold 0.0%, Silver 0.0%, Cash 100.0%.",
                  "Reference pricing: Gold spot CA$3,500.00 + premium CA$71.04 = all-in "
                  "CA$3,571.04 per oz; Silver spot CA$40.00 + premium CA$1.42 = all-in CA$41.42 "
                  "per oz.",
                  "The absolute cash floor is CA$25.00 and the projected policy cash target is "
                  "CA$97.82.",
                  "A premium-adjusted solution can reach the policy targets without selling and "
                  "without breaching the absolute cash floor.",
                  "Recommendation: spend CA$199.60 on gold and CA$202.57 on silver, while "
                  "retaining CA$97.83 in opportunity cash.",
                  "Estimated SGB premium cost is CA$10.92. Projected portfolio value after "
                  "recognizing that premium is CA$489.08.",
                  "Projected allocation at spot market value: Gold 40.0%, Silver 40.0%, Cash "
                  "20.0%.",
              }));
    // No trailing CRLF or space: the lines are joined, not terminated.
    EXPECT_EQ(result.Explanation, result.Explanation.trimmed());
}

TEST(WeeklyPlanEngine, FillsEveryFigureOfTheResult)
{
    // Gold above its target, so all of the spend goes to silver's minimum shortfall.
    const TVTRWeeklyPlanResult result
        = CalculateWeeklyPlan(Holding(7000, 1500, 1000, 500), English);
    // 7,000 + 1,500 + 1,000 before the contribution, plus 500 after it. The floor is 5% of 10,000,
    // and the spend limit is cash after contribution less the floor, 1,500 − 500.
    EXPECT_DOUBLE_EQ(result.TotalBeforeContribution, 9500);
    EXPECT_DOUBLE_EQ(result.TotalAfterContribution, 10000);
    EXPECT_DOUBLE_EQ(result.CashAfterContribution, 1500);
    EXPECT_DOUBLE_EQ(result.AbsoluteCashFloorAmount, 500);
    EXPECT_DOUBLE_EQ(result.MaximumSpendAmount, 1000);
    EXPECT_DOUBLE_EQ(result.GoldAllInPrice, 3571.04);
    EXPECT_DOUBLE_EQ(result.SilverAllInPrice, 41.42);
    EXPECT_EQ(result.GoldBuyAmount, 0);
    EXPECT_EQ(result.SilverBuyAmount, 1000);
    // Purchases are counted in fine ounces at the all-in price. The premium cost is those ounces
    // times the per-ounce premium, about 34.28 here.
    EXPECT_DOUBLE_EQ(result.EstimatedSilverFineOunces, 1000 / 41.42);
    EXPECT_EQ(result.EstimatedGoldPremiumCost, 0);
    EXPECT_DOUBLE_EQ(result.EstimatedSilverPremiumCost, 1000 / 41.42 * 1.42);
    EXPECT_DOUBLE_EQ(result.EstimatedTotalPremiumCost, result.EstimatedSilverPremiumCost);
    EXPECT_DOUBLE_EQ(result.ProjectedGoldValue, 7000);
    // The silver bought is valued at spot, 1,000 × 40 / 41.42 ≈ 965.72, so the projected total is
    // 9,965.72 rather than 10,000.
    EXPECT_DOUBLE_EQ(result.ProjectedSilverValue, 1500 + 1000 * (40 / 41.42));
    EXPECT_DOUBLE_EQ(result.ProjectedCashValue, 500);
    EXPECT_DOUBLE_EQ(result.ProjectedTotalValue,
                     result.ProjectedGoldValue + result.ProjectedSilverValue + 500);

    // In the fallback regime the explanation names the final cash target, not the one
    // stage two worked with.
    const QStringList lines = CalculateWeeklyPlan(FallbackWithPremiums(), English)
                                  .Explanation.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[3],
              QStringLiteral("The absolute cash floor is CA$100.00 and the projected "
                             "policy cash target is CA$97.56."));
}

TEST(WeeklyPlanEngine, ExplainsWithTheUsersSeparatorsAndCurrency)
{
    TVTRWeeklyPlanInput input = Holding(7000, 1500, 1000, 500);
    // A lower-case code still yields the US$ symbol.
    input.BaseCurrency = QStringLiteral("usd");
    // German formatting swaps the separators, giving 10.000,00 and 70,0%.
    const QStringList lines
        = CalculateWeeklyPlan(input, German).Explanation.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0],
              QStringLiteral("After the planned contribution, the portfolio value before "
                             "purchase premiums is US$10.000,00."));
    EXPECT_EQ(lines[1], QStringLiteral("Before purchases: Gold 70,0%, Silver 15,0%, Cash 15,0%."));
    EXPECT_EQ(lines[4],
              QStringLiteral("An exact target solution is not available without selling "
                             "or breaching the cash floor, so purchases are directed "
                             "first to minimum-band deficits and then toward target "
                             "allocations."));
    EXPECT_EQ(lines[5],
              QStringLiteral("Recommendation: spend US$0,00 on gold and US$1.000,00 on "
                             "silver, while retaining US$500,00 in opportunity cash."));
    EXPECT_EQ(lines[7],
              QStringLiteral("Projected allocation at spot market value: Gold 70,2%, "
                             "Silver 24,7%, Cash 5,0%."));
}

TEST(WeeklyPlanEngine, RefusesWhatItCannotPlan)
{
    // Returns the EVTRError message, or an empty string when the call returns normally.
    const auto messageOf = [](const TVTRWeeklyPlanInput &AInput) {
        try {
            CalculateWeeklyPlan(AInput, English);
        } catch (const EVTRError &error) {
            return error.Message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf(Holding(0, 0, 0, 0)),
              QStringLiteral("The portfolio has no value to allocate."));

    // The portfolio is still empty, yet the missing gold price is what gets reported, because the
    // price check comes before the value check.
    TVTRWeeklyPlanInput invalid = Holding(0, 0, 0, 0);
    invalid.GoldPrice = 0;
    EXPECT_EQ(messageOf(invalid),
              QStringLiteral("A gold reference price greater than zero is required."));
}

TEST(WeeklyPlanEngine, RoundsDownToWholeCents)
{
    struct TCase
    {
        double Amount;
        double Cents;
    };
    // Amounts are truncated to whole cents, so 12.349999 gives 12.34, and negatives give zero. The
    // rows around 2147483647 and 2147483648 cents, and one of about 1.2 × 10^13 cents, show the
    // result is not limited to a 32-bit cent count. The smallest positive double gives zero.
    const TCase cases[] = {
        {0.29, 0.29},
        {12.349999, 12.34},
        {-5, 0},
        {0, 0},
        {0.004, 0},
        {21474836.47, 21474836.47},
        {21474836.48, 21474836.48},
        {21474836.489, 21474836.48},
        {123456789012.34, 123456789012.34},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Amount);
        EXPECT_EQ(RoundDownToCents(row.Amount), row.Cents);
    }
}

TEST(WeeklyPlanEngine, SharesABudgetInProportionToTheNeeds)
{
    struct TCase
    {
        const char *Name;
        double GoldNeed;
        double SilverNeed;
        double Budget;
        double Gold;
        double Silver;
    };
    // Needs are added to the starting 10 and 20. When the budget covers both needs they are added
    // in full; otherwise the budget is split in the ratio of the needs, so 45 against needs of 30
    // and 60 adds 15 and 30. A zero or negative budget, or zero needs, leaves both values as they
    // were.
    const TCase cases[] = {
        {"both needs zero", 0, 0, 100, 10, 20},
        {"zero budget", 30, 60, 0, 10, 20},
        {"negative budget", 30, 60, -5, 10, 20},
        {"budget covers both", 30, 60, 500, 40, 80},
        {"budget exactly both", 30, 60, 90, 40, 80},
        {"budget shared 1:2", 30, 60, 45, 25, 50},
        {"a negative need counts as none", -30, 60, 45, 10, 65},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        double gold = 10;
        double silver = 20;
        AllocateProportionally(row.GoldNeed, row.SilverNeed, row.Budget, gold, silver);
        EXPECT_DOUBLE_EQ(gold, row.Gold);
        EXPECT_DOUBLE_EQ(silver, row.Silver);
    }
}

TEST(WeeklyPlanEngine, ExactTargetsKeepTheFloorAndRefuseToSell)
{
    // Starting at −1 shows the outputs are written both on success and on failure.
    double gold = -1;
    double silver = -1;
    const TVTRWeeklyPlanInput empty = Holding(0, 0, 0, 500);
    // A floor of 25 is 5% of 500, as in the first worked example.
    ASSERT_TRUE(TrySolveExactTargets(empty, 25, gold, silver));
    EXPECT_NEAR(gold, 199.6045, 0.0001);
    EXPECT_NEAR(silver, 202.5787, 0.0001);
    // The cash left may fall short of the floor by less than half a cent, not by more.
    const double remaining = (500 - gold) - silver;
    EXPECT_TRUE(TrySolveExactTargets(empty, remaining + 0.0049, gold, silver));
    // A failed solve sets both amounts to zero instead of leaving the previous answer.
    EXPECT_FALSE(TrySolveExactTargets(empty, remaining + 0.0051, gold, silver));
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(silver, 0);

    // Gold at 70% of the total is above its 40% target, so reaching the targets would require
    // selling.
    EXPECT_FALSE(TrySolveExactTargets(Holding(7000, 1500, 1000, 500), 0, gold, silver));

    TVTRWeeklyPlanInput noTargets = empty;
    SetTargets(noTargets, 0, 0, 0);
    // With every target at zero there is nothing to solve toward.
    EXPECT_FALSE(TrySolveExactTargets(noTargets, 0, gold, silver));
}

TEST(WeeklyPlanEngine, ValuesPurchasesAtSpot)
{
    // The ratio is price over price plus premium, here 40 / 50. With no premium it is exactly 1.
    EXPECT_DOUBLE_EQ(SpotValueRatio(40, 10), 0.8);
    EXPECT_EQ(SpotValueRatio(40, 0), 1.0);

    TVTRWeeklyPlanInput input = Holding(1000, 500, 300, 200);
    input.GoldPremiumPerOunce = 500; // ratio 3500 / 4000
    input.SilverPremiumPerOunce = 10; // ratio 0.8
    // Traced: gold 1,000 + 400 × 0.875 = 1,350, silver 500 + 100 × 0.8 = 580, and cash 300 + 200 −
    // 500 = 0, for a total of 1,930.
    const TVTRProjectedValues projected = ProjectAfterPurchase(input, 400, 100);
    EXPECT_DOUBLE_EQ(projected.Gold, 1350);
    EXPECT_DOUBLE_EQ(projected.Silver, 580);
    EXPECT_DOUBLE_EQ(projected.Cash, 0);
    EXPECT_DOUBLE_EQ(projected.Total, 1930);

    // Overspending is not clamped: 500 − 600 leaves cash at −100.
    EXPECT_DOUBLE_EQ(ProjectAfterPurchase(input, 600, 0).Cash, -100);
}

} // namespace
} // namespace vtr
