/*
 * Checks how weekly plan input is assembled from the page's typed entries, the stored ledger and
 * policy, and a market snapshot, and how a plan is calculated from those entries. Each test seeds
 * the ledger through the fixture, then calls AssembleWeeklyPlanInput through Assemble, which reads
 * the base currency and ledger rows from the fixture's database and today's date from its fixed
 * clock. Entries() gives a valid set of boxes that a test changes one or two fields at a time, and
 * SnapshotWithRate decides whether a USD/CAD rate is present. Refusals are caught as messages by
 * ErrorOf and compared in full.
 */
#include "planning_fixture.h"

#include "planning/plan_input.h"

#include <functional>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;

// Two regional formats: en_CA reads a dot as the decimal separator and de_DE a comma, which
// ReadsNumbersWithTheUsersDecimalSeparator relies on.
const TVTRRegionalFormat English(QLocale(QStringLiteral("en_CA")));
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// Valid text for every box; the spaces around the contribution show that surrounding blanks are
// accepted, since the first test expects exactly 250.
TVTRWeeklyPlanEntries Entries()
{
    TVTRWeeklyPlanEntries entries;
    entries.PlanDate = QDate(2026, 7, 17);
    entries.ContributionText = QStringLiteral(" 250 ");
    entries.GoldPriceText = QStringLiteral("3500");
    entries.SilverPriceText = QStringLiteral("40.00");
    entries.GoldPremiumText = QStringLiteral("71.04");
    entries.SilverPremiumText = QStringLiteral("1.42");
    return entries;
}

// Only a positive rate sets HasUSDCADRate, so SnapshotWithRate(0) is a snapshot with no rate at
// all, which every case of StopsAtTheFirstProblemInOrder uses.
TVTRMarketSnapshot SnapshotWithRate(double ARate)
{
    TVTRMarketSnapshot snapshot;
    snapshot.QuoteCurrency = QStringLiteral("CAD");
    snapshot.HasUSDCADRate = ARate > 0;
    snapshot.USDCADRate = ARate;
    return snapshot;
}

class WeeklyPlanInputTest : public test::PlanningTest
{
protected:
    // 10,000 CAD contributed, 1 oz of gold bought for 3,000 and 10 oz of silver for 400.
    void AddHoldings()
    {
        // Cash left over is 10,000 - 3,000 - 400 = 6,600, the CurrentCashValue the first test
        // expects.
        AddContribution(10000);
        TVTRTransaction buy;
        buy.TransactionDate = Day(2026, 7, 2);
        buy.TransactionType = QStringLiteral("BUY");
        buy.TransactionCurrency = QStringLiteral("CAD");
        buy.AssetCode = QStringLiteral("GOLD");
        buy.FineOunces = 1;
        buy.OriginalAmount = 3000;
        Transactions().AddTransaction(buy);
        // The same row is reused, so the silver buy keeps the gold buy's date, type and currency
        // and only its asset, ounces and amount change.
        buy.AssetCode = QStringLiteral("SILVER");
        buy.FineOunces = 10;
        buy.OriginalAmount = 400;
        Transactions().AddTransaction(buy);
    }

    TVTRAssembledWeeklyPlanInput Assemble(const TVTRWeeklyPlanEntries &AEntries,
                                          const TVTRMarketSnapshot &ASnapshot,
                                          const TVTRRegionalFormat &AFormat = English)
    {
        // The base currency and ledger rows are read fresh on each call, so a SetBaseCurrency or
        // AddTransaction made before Assemble is seen by it.
        return AssembleWeeklyPlanInput(FDatabase, ParseBaseCurrency(FDatabase.GetBaseCurrency()),
                                       Transactions().LoadLedgerRows(), FClock.TodayValue(),
                                       ASnapshot, AEntries, AFormat);
    }
};

TEST_F(WeeklyPlanInputTest, FillsTheInputFromLedgerPolicyAndBoxes)
{
    AddHoldings();
    const TVTRAssembledWeeklyPlanInput assembled = Assemble(Entries(), SnapshotWithRate(1.37));
    const TVTRWeeklyPlanInput &input = assembled.Input;
    EXPECT_EQ(input.PlanDate, Day(2026, 7, 17));
    EXPECT_EQ(input.BaseCurrency, QStringLiteral("CAD"));
    // Gold is valued at the typed price, not at its cost: 1 oz × 3500 = 3500; silver's 10 oz ×
    // 40.00 = 400 happens to equal its cost.
    EXPECT_EQ(input.CurrentGoldValue, 3500);
    EXPECT_EQ(input.CurrentSilverValue, 400);
    // 10,000 contributed minus the 3,000 and 400 spent.
    EXPECT_EQ(input.CurrentCashValue, 6600);
    EXPECT_EQ(input.PlannedContribution, 250);
    EXPECT_EQ(input.GoldPrice, 3500);
    EXPECT_EQ(input.SilverPrice, 40);
    EXPECT_EQ(input.GoldPremiumPerOunce, 71.04);
    EXPECT_EQ(input.SilverPremiumPerOunce, 1.42);
    // The seeded policy.
    EXPECT_EQ(input.GoldMinimumPercent, 35);
    EXPECT_EQ(input.GoldTargetPercent, 40);
    EXPECT_EQ(input.GoldMaximumPercent, 45);
    EXPECT_EQ(input.SilverMinimumPercent, 35);
    EXPECT_EQ(input.SilverTargetPercent, 40);
    EXPECT_EQ(input.SilverMaximumPercent, 50);
    EXPECT_EQ(input.CashMinimumPercent, 15);
    EXPECT_EQ(input.CashTargetPercent, 20);
    EXPECT_EQ(input.CashMaximumPercent, 25);
    EXPECT_EQ(input.CashAbsoluteMinimumPercent, 10);

    EXPECT_EQ(assembled.UsdCadRate, 1.37);
    EXPECT_EQ(assembled.Summary.GoldMarketValue, 3500);
    // The portfolio totals 3500 + 400 + 6600 = 10,500, so cash is about 62.86 percent.
    EXPECT_DOUBLE_EQ(assembled.Summary.CashAllocationPercent, 6600.0 / 10500 * 100);
}

TEST_F(WeeklyPlanInputTest, ValuesAUsdPortfolioInUsDollars)
{
    AddHoldings();
    // Stored in lower case, yet the assembled input reports USD.
    FDatabase.SetBaseCurrency(QStringLiteral("usd"));
    TVTRWeeklyPlanEntries entries = Entries();
    entries.GoldPriceText = QStringLiteral("2800");
    entries.SilverPriceText = QStringLiteral("32");
    const TVTRAssembledWeeklyPlanInput assembled = Assemble(entries, SnapshotWithRate(1.25));
    EXPECT_EQ(assembled.Input.BaseCurrency, QStringLiteral("USD"));
    // Metal is valued at the typed USD prices, 1 × 2800 and 10 × 32 = 320, while CAD cash is
    // divided by the rate: 6600 / 1.25 = 5280.
    EXPECT_EQ(assembled.Input.CurrentGoldValue, 2800);
    EXPECT_EQ(assembled.Input.CurrentSilverValue, 320);
    EXPECT_EQ(assembled.Input.CurrentCashValue, 6600 / 1.25);
    EXPECT_EQ(assembled.Input.GoldPrice, 2800);
    EXPECT_EQ(assembled.UsdCadRate, 1.25);
}

TEST_F(WeeklyPlanInputTest, ARateWithoutItsFlagIsNoRate)
{
    FDatabase.SetBaseCurrency(QStringLiteral("USD"));
    TVTRMarketSnapshot snapshot = SnapshotWithRate(1.25);
    // A positive rate is ignored once its flag is cleared.
    snapshot.HasUSDCADRate = false;
    EXPECT_EQ(ErrorOf([&] { Assemble(Entries(), snapshot); }),
              QStringLiteral("A USD/CAD rate is required to calculate a USD weekly plan."));
}

TEST_F(WeeklyPlanInputTest, StopsAtTheFirstProblemInOrder)
{
    const QString noRate
        = QStringLiteral("A USD/CAD rate is required to calculate a USD weekly plan.");
    const QString outOfRange
        = QStringLiteral("The weekly plan date must be between 2000-01-01 and 2099-12-31.");
    const QString noServerPrices = QStringLiteral(
        "No server market prices are available yet. Untick \"Use server market prices\" to "
        "type the gold and silver spot prices yourself, or wait for the next market refresh.");
    using TEntries = TVTRWeeklyPlanEntries;
    struct TCase
    {
        const char *Name;
        bool Usd;
        std::function<void(TEntries &)> Change;
        QString Message;
    };
    // Each case breaks one or more boxes and expects only the earliest message; together they fix
    // the order gold price, silver price, gold premium, silver premium, then for USD the missing
    // rate, then the contribution, then the plan date range.
    const TCase cases[] = {
        {"gold before silver", false,
         [](TEntries &e) {
             // Both price boxes are bad; only the gold message comes back.
             e.GoldPriceText = QStringLiteral("abc");
             e.SilverPriceText.clear();
         },
         QStringLiteral("Gold price must contain a valid number.")},
        {"misplaced grouping is not a number", false,
         [](TEntries &e) { e.GoldPriceText = QStringLiteral("1,23.456"); },
         QStringLiteral("Gold price must contain a valid number.")},
        {"silver before the premiums", false,
         [](TEntries &e) {
             e.SilverPriceText = QStringLiteral("forty");
             e.GoldPremiumText = QStringLiteral("x");
         },
         QStringLiteral("Silver price must contain a valid number.")},
        {"gold premium before silver premium", false,
         [](TEntries &e) {
             // Blank text is not read as zero.
             e.GoldPremiumText = QStringLiteral("  ");
             e.SilverPremiumText = QStringLiteral("x");
         },
         QStringLiteral("Gold SGB premium must contain a valid number.")},
        {"silver premium", false, [](TEntries &e) { e.SilverPremiumText = QStringLiteral("1..4"); },
         QStringLiteral("Silver SGB premium must contain a valid number.")},
        {"contribution", false, [](TEntries &e) { e.ContributionText = QStringLiteral("lots"); },
         QStringLiteral("Contribution must contain a valid number.")},
        {"the contribution before a plan date of 1753", false,
         [](TEntries &e) {
             e.ContributionText = QStringLiteral("lots");
             e.PlanDate = QDate(1753, 1, 1);
         },
         QStringLiteral("Contribution must contain a valid number.")},
        // Before 1899-12-31 a day has no positive day count, yet it is a date all the same.
        {"a plan date of 1753", false, [](TEntries &e) { e.PlanDate = QDate(1753, 1, 1); },
         outOfRange},
        {"a plan date of 2100", false, [](TEntries &e) { e.PlanDate = QDate(2100, 1, 1); },
         outOfRange},
        {"a bad box before the missing rate", true,
         [](TEntries &e) { e.SilverPremiumText = QStringLiteral("x"); },
         QStringLiteral("Silver SGB premium must contain a valid number.")},
        {"no server prices yet", false,
         [](TEntries &e) {
             // With server prices in use, an empty price adds the refresh hint to the usual
             // message after one space.
             e.UseServerPrices = true;
             e.GoldPriceText.clear();
             e.SilverPriceText.clear();
         },
         QStringLiteral("Gold price must contain a valid number. ") + noServerPrices},
        {"no server silver price yet, before a bad premium", false,
         [](TEntries &e) {
             e.UseServerPrices = true;
             // A single space counts as an empty server price too, and is reported before the bad
             // gold premium.
             e.SilverPriceText = QStringLiteral(" ");
             e.GoldPremiumText = QStringLiteral("x");
         },
         QStringLiteral("Silver price must contain a valid number. ") + noServerPrices},
        {"the missing rate with valid boxes", true, [](TEntries &) {}, noRate},
        {"the missing rate before the contribution", true,
         [](TEntries &e) { e.ContributionText = QStringLiteral("lots"); }, noRate},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // The base currency is reset on each row because rows differ in Usd and all share one
        // fixture database.
        FDatabase.SetBaseCurrency(row.Usd ? QStringLiteral("USD") : QStringLiteral("CAD"));
        TVTRWeeklyPlanEntries entries = Entries();
        row.Change(entries);
        // A zero rate means no snapshot rate, so USD rows reach the rate check once their boxes
        // pass.
        EXPECT_EQ(ErrorOf([&] { Assemble(entries, SnapshotWithRate(0)); }), row.Message);
    }
}

TEST_F(WeeklyPlanInputTest, ReadsNumbersWithTheUsersDecimalSeparator)
{
    TVTRWeeklyPlanEntries entries = Entries();
    // Under de_DE the comma is the decimal separator: 3500,5 reads as 3500.5.
    entries.GoldPriceText = QStringLiteral("3500,5");
    entries.SilverPremiumText = QStringLiteral("1,42");
    entries.ContributionText = QStringLiteral("250,25");
    entries.SilverPriceText = QStringLiteral("40");
    entries.GoldPremiumText = QStringLiteral("71");
    const TVTRWeeklyPlanInput input = Assemble(entries, SnapshotWithRate(0), German).Input;
    EXPECT_EQ(input.GoldPrice, 3500.5);
    EXPECT_EQ(input.SilverPremiumPerOunce, 1.42);
    EXPECT_EQ(input.PlannedContribution, 250.25);

    // The default entries fail in German at silver: gold 3500 has no separator, but silver 40.00
    // is not a valid German number, and it is checked before the gold premium 71.04.
    EXPECT_EQ(ErrorOf([&] { Assemble(Entries(), SnapshotWithRate(0), German); }),
              QStringLiteral("Silver price must contain a valid number."));
}

TEST_F(WeeklyPlanInputTest, CalculatesThePlanOfThePagesEntries)
{
    TVTRWeeklyPlanEntries entries = Entries();
    entries.ContributionText = QStringLiteral("500");
    // No holdings are added, so the 500 contribution is the whole portfolio, as the explanation's
    // CA$500.00 shows.
    const TVTRCalculatedWeeklyPlan plan = CalculateWeeklyPlanFromEntries(
        FDatabase, TVTRBaseCurrency::CAD, Transactions().LoadLedgerRows(), FClock.TodayValue(),
        SnapshotWithRate(1.37), entries, English);
    EXPECT_EQ(plan.Result.GoldBuyAmount, 199.6);
    EXPECT_EQ(plan.Result.SilverBuyAmount, 202.57);
    EXPECT_EQ(plan.Input.PlannedContribution, 500);
    EXPECT_EQ(plan.UsdCadRate, 1.37);
    EXPECT_TRUE(plan.Result.Explanation.startsWith(
        QStringLiteral("After the planned contribution, the portfolio value before purchase "
                       "premiums is CA$500.00.")));

    // With nothing held and nothing contributed the portfolio has no value, which the calculation
    // refuses.
    entries.ContributionText = QStringLiteral("0");
    EXPECT_EQ(ErrorOf([&] {
                  CalculateWeeklyPlanFromEntries(
                      FDatabase, TVTRBaseCurrency::CAD, Transactions().LoadLedgerRows(),
                      FClock.TodayValue(), SnapshotWithRate(0), entries, English);
              }),
              QStringLiteral("The portfolio has no value to allocate."));
}

} // namespace
} // namespace vtr
