/*
 * Checks the text builders that turn a calculated weekly plan into display strings: summary cards,
 * buy details, premium defaults, confirmation and status messages, and the seven-line dashboard
 * text. Each builder takes a regional format, so the same plan is rendered with en_US and de_DE.
 * This shows that grouping and decimal separators follow the locale, while the currency prefix
 * comes from the plan's base currency. Tests compare whole strings, so any change to wording or
 * spacing in the builders must be mirrored here.
 */
#include "planning/plan_calculation_text.h"

#include "support/qt_printers.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::Day;

// Shared locale formats; German swaps the roles of comma and period, so 7000 becomes 7.000,00.
const TVTRRegionalFormat English(QLocale(QStringLiteral("en_US")));
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// Builds a plan with round holdings (7000/2000/1000 at 70/20/10%) and a zero gold buy, so the gold
// detail line covers the zero case: ounces and premium cost stay at their defaults and print as
// 0.00000000 and CA$0.00.
TVTRCalculatedWeeklyPlan Calculated(const QString &ACurrency)
{
    TVTRCalculatedWeeklyPlan plan;
    plan.Input.BaseCurrency = ACurrency;
    plan.Summary.GoldMarketValue = 7000;
    plan.Summary.GoldAllocationPercent = 70;
    plan.Summary.SilverMarketValue = 2000;
    plan.Summary.SilverAllocationPercent = 20;
    plan.Summary.CashBalance = 1000;
    plan.Summary.CashAllocationPercent = 10;
    plan.Result.GoldBuyAmount = 0;
    plan.Result.SilverBuyAmount = 1234.56;
    plan.Result.CashRetainedAmount = 265.44;
    plan.Result.GoldAllInPrice = 4571.04;
    plan.Result.SilverAllInPrice = 53.67;
    // Ounces print with eight decimals (23.0027 becomes 23.00270000), while premium cost rounds to
    // cents (32.663834 becomes CA$32.66).
    plan.Result.EstimatedSilverFineOunces = 23.0027;
    plan.Result.EstimatedSilverPremiumCost = 32.663834;
    plan.Result.AbsoluteCashFloorAmount = 230;
    // Projected percents print with one decimal: 61.04 shows as 61.0, 29.95 as 30.0 and 9.01 as
    // 9.0.
    plan.Result.ProjectedGoldPercent = 61.04;
    plan.Result.ProjectedSilverPercent = 29.95;
    plan.Result.ProjectedCashPercent = 9.01;
    // CRLF line breaks in the explanation are expected back unchanged.
    plan.Result.Explanation = QStringLiteral("line one\r\nline two");
    return plan;
}

TEST(WeeklyPlanCalculationText, CardsLinesAndStatus)
{
    // The boolean selects live or manual prices and, in these cases, only changes the wording of
    // Status.
    const TVTRWeeklyPlanCalculationTexts texts
        = WeeklyPlanCalculationTexts(Calculated(QStringLiteral("CAD")), true, English);
    EXPECT_EQ(texts.CurrentGold, "CA$7,000.00  (70.0%)");
    EXPECT_EQ(texts.CurrentSilver, "CA$2,000.00  (20.0%)");
    EXPECT_EQ(texts.CurrentCash, "CA$1,000.00  (10.0%)");
    EXPECT_EQ(texts.GoldBuy, "CA$0.00");
    EXPECT_EQ(texts.GoldBuyDetail,
              "Approximately 0.00000000 fine oz @ CA$4,571.04/oz  |  Premium "
              "CA$0.00  |  Projected 61.0%");
    EXPECT_EQ(texts.SilverBuy, "CA$1,234.56");
    EXPECT_EQ(texts.SilverBuyDetail,
              "Approximately 23.00270000 fine oz @ CA$53.67/oz  |  Premium "
              "CA$32.66  |  Projected 30.0%");
    EXPECT_EQ(texts.CashRetained, "CA$265.44");
    EXPECT_EQ(texts.CashRetainedDetail, "Projected 9.0%  |  Absolute floor CA$230.00");
    EXPECT_EQ(texts.ProjectedAllocation, "Projected: Gold 61.0%  |  Silver 30.0%  |  Cash 9.0%");
    EXPECT_EQ(texts.Explanation, "line one\r\nline two");
    EXPECT_EQ(texts.Status,
              "Using live spot prices in CAD with editable SGB premium assumptions "
              "included in all-in purchase prices.");

    // The same figures with USD and German notation: the prefix becomes US$ and the separators
    // flip to 7.000,00 and 70,0%.
    const TVTRWeeklyPlanCalculationTexts usd
        = WeeklyPlanCalculationTexts(Calculated(QStringLiteral("USD")), false, German);
    EXPECT_EQ(usd.CurrentGold, "US$7.000,00  (70,0%)");
    EXPECT_EQ(usd.Status,
              "Using manually entered spot prices in USD with editable SGB premium "
              "assumptions included in all-in purchase prices.");
}

// Default premium texts are given in CAD; for USD they are divided by the USD/CAD rate, so 71.04 /
// 1.36 = 52.235 shows as 52.24 and 1.42 / 1.36 = 1.044 shows as 1.04. Without a rate the USD
// defaults fall back to 0.00, and the currency code is matched regardless of case.
TEST(WeeklyPlanCalculationText, PremiumDefaults)
{
    TVTRMarketSnapshot withRate;
    withRate.HasUSDCADRate = true;
    withRate.USDCADRate = 1.36;
    const TVTRMarketSnapshot withoutRate;
    struct TRow
    {
        const char *Name;
        QString Currency;
        // Reference members let every row share the two snapshots and formats declared above,
        // which outlive the loop.
        const TVTRMarketSnapshot &Snapshot;
        const TVTRRegionalFormat &Format;
        QString Gold;
        QString Silver;
    };
    const TRow rows[] = {
        {"CAD ignores the rate", "CAD", withRate, English, "71.04", "1.42"},
        {"cad without a rate", "cad", withoutRate, English, "71.04", "1.42"},
        {"USD divides by the rate", "USD", withRate, English, "52.24", "1.04"},
        {"USD without a rate", "USD", withoutRate, English, "0.00", "0.00"},
        {"decimal comma", "CAD", withoutRate, German, "71,04", "1,42"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        const TVTRWeeklyPlanPremiumTexts texts
            = DefaultWeeklyPlanPremiumTexts(row.Currency, row.Snapshot, row.Format);
        EXPECT_EQ(texts.Gold, row.Gold);
        EXPECT_EQ(texts.Silver, row.Silver);
    }
}

TEST(WeeklyPlanCalculationText, ImplementAndRemoveTexts)
{
    // The gold amount 1234.5 is shown with grouping and cents as CA$1,234.50, and a zero silver
    // buy is still listed.
    EXPECT_EQ(ImplementWeeklyPlanConfirmationText(200, 1234.5, 0, QStringLiteral("CAD"), English),
              "Implement this weekly plan?\r\n\r\nContribution to record: CA$200.00\r\nBuy gold at "
              "SGB: CA$1,234.50\r\nBuy silver at SGB: CA$0.00\r\n\r\nThe contribution will be "
              "recorded now. After completing the recommended buys at Silver Gold Bull, download "
              "a new trade-history CSV and import it into the planner.");
    // The boolean says whether any metal purchase was recommended; it chooses between the
    // follow-up instructions and the short completion note.
    EXPECT_EQ(ImplementedWeeklyPlanStatusText(4, true),
              "Plan #4 implemented. Complete the buys at Silver Gold Bull, download a fresh "
              "trade-history CSV, then click IMPORT UPDATED SGB CSV.");
    EXPECT_EQ(ImplementedWeeklyPlanStatusText(5, false),
              "Plan #5 completed. No metal purchase was recommended.");
    // With one argument, the text reports the contribution transaction as removed together with
    // the plan; passing false reports it as already deleted from the ledger.
    EXPECT_EQ(RemovedWeeklyPlanStatusText(6),
              "Awaiting weekly plan #6 and its contribution transaction were removed.");
    EXPECT_EQ(RemovedWeeklyPlanStatusText(7, false),
              "Awaiting weekly plan #7 was removed. Its contribution transaction had already "
              "been deleted from the ledger.");
}

// Dashboard text is seven CRLF-joined lines in the plan currency; the last line names the price
// source chosen by UseLivePrices.
TEST(DashboardPlanTextTest, SevenLinesInThePlanCurrencyNamingThePriceSource)
{
    TVTRCalculatedWeeklyPlan cad;
    // Day counts whole days, so adding 0.75 gives a time of day that the date line must drop.
    cad.Input.PlanDate = Day(2025, 3, 7) + 0.75; // the time of day is not shown
    cad.Input.BaseCurrency = QStringLiteral("CAD");
    cad.Input.GoldPrice = 3900.5;
    cad.Input.SilverPrice = 45.25;
    cad.Input.GoldPremiumPerOunce = 120;
    cad.Input.SilverPremiumPerOunce = 4.5;
    cad.Input.PlannedContribution = 1250;
    cad.Result.GoldBuyAmount = 1150;
    cad.Result.SilverBuyAmount = 90;
    cad.Result.CashRetainedAmount = 10;

    // Copying keeps all amounts, so the USD case differs only in date, currency and price source;
    // lowercase usd must still give the US$ prefix.
    TVTRCalculatedWeeklyPlan usd = cad;
    usd.Input.PlanDate = Day(2025, 12, 19);
    usd.Input.BaseCurrency = QStringLiteral("usd");

    struct TCase
    {
        const char *Name;
        TVTRCalculatedWeeklyPlan Plan;
        bool UseLivePrices;
        QStringList Lines;
    };
    const TCase cases[] = {
        {"live prices",
         cad,
         true,
         {"Plan date: Mar 7, 2025", "Weekly contribution: CA$1,250.00", "Buy gold: CA$1,150.00",
          "Buy silver: CA$90.00", "Retain cash: CA$10.00",
          "SGB premium / oz: Gold CA$120.00 | Silver CA$4.50",
          "Server market prices: Gold CA$3,900.50 | Silver CA$45.25"}},
        {"manual prices in US dollars",
         usd,
         false,
         {"Plan date: Dec 19, 2025", "Weekly contribution: US$1,250.00", "Buy gold: US$1,150.00",
          "Buy silver: US$90.00", "Retain cash: US$10.00",
          "SGB premium / oz: Gold US$120.00 | Silver US$4.50",
          "Manual weekly-close prices: Gold US$3,900.50 | Silver US$45.25"}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FormatDashboardPlanText(row.Plan, row.UseLivePrices, English),
                  row.Lines.join(QStringLiteral("\r\n")));
    }
}

} // namespace
} // namespace vtr
