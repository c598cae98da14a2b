/*
 * Checks CalculateSummary and CalculateSummaryAsOf against hand-worked numbers. The cases cover
 * average-cost disposals, cash balance, contributions and withdrawals, and conversion into the
 * display currency. They also cover percentages whose base is zero or negative, and year-to-date
 * windows set by the fixture clock or the as-of day. Finally, a missing as-of day and stored text
 * that is not a date are refused. Summary passes market prices per fine ounce, a CAD per USD rate
 * and a display currency. SummaryAsOf passes zero prices and CAD, so there only the ledger-derived
 * fields matter.
 */
#include "ledger_fixture.h"

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::ExpectSummary;
using test::Row;

class PortfolioSummaryTest : public test::LedgerTest
{
protected:
    // Contribution 5,000; buys of 1 oz gold at 2,000 and 2,200; a sale of 0.5 oz for 1,500.
    void AddWorkedExample()
    {
        // Traced: 2 oz are bought for 4,200, an average of 2,100. Selling 0.5 oz removes 1,050 of
        // cost for a 450 gain and leaves 1.5 oz at 3,150. Cash is 5,000 − 2,000 − 2,200 + 1,500 =
        // 2,300.
        Add(Row(Day(2026, 1, 5), "CONTRIBUTION", "CASH", 0, 5000));
        Add(Row(Day(2026, 1, 6), "BUY", "GOLD", 1, 2000));
        Add(Row(Day(2026, 2, 6), "BUY", "GOLD", 1, 2200));
        Add(Row(Day(2026, 3, 6), "SELL", "GOLD", 0.5, 1500));
    }

    TVTRPortfolioSummary Summary(double AGold, double ASilver, double ARate = 0,
                                 const char *ACurrency = "CAD")
    {
        return Repository().CalculateSummary(AGold, ASilver, ARate, QString::fromLatin1(ACurrency));
    }

    TVTRPortfolioSummary SummaryAsOf(TDateTime AAsOf)
    {
        return Repository().CalculateSummaryAsOf(0, 0, 0, QStringLiteral("CAD"), AAsOf);
    }
};

TEST_F(PortfolioSummaryTest, EmptyLedgerIsAllZero)
{
    test::LedgerTest::AddOtherPortfolio();
    // Rows of another portfolio must not leak in, whatever prices, rate or currency are passed.
    ExpectSummary(Summary(2500, 30, 1.25, "USD"), TVTRPortfolioSummary());
    ExpectSummary(Summary(2500, 30), TVTRPortfolioSummary());
}

TEST_F(PortfolioSummaryTest, WorkedExampleFigureForFigure)
{
    test::LedgerTest::AddOtherPortfolio();
    AddWorkedExample();

    TVTRPortfolioSummary expected;
    expected.GoldFineOunces = 1.5;
    expected.GoldCostBaseCAD = 3150;
    expected.CashBalanceCAD = 2300;
    expected.RealizedGainCAD = 450;
    expected.RealizedGainYtdCAD = 450;
    expected.RealizedDisposalCountYtd = 1;
    expected.ContributionsCAD = 5000;
    expected.NetContributionsCAD = 5000;
    // At 2,500 an ounce, 1.5 oz is worth 3,750. With 2,300 cash the total is 6,050, the gain over
    // the 5,000 contributed is 1,050 (21%), and the total cost base is 3,150 + 2,300 = 5,450.
    expected.GoldMarketValue = 3750;
    expected.CashBalance = 2300;
    expected.GoldCostBase = 3150;
    expected.RealizedGain = 450;
    expected.RealizedGainYtd = 450;
    expected.Contributions = 5000;
    expected.NetContributions = 5000;
    expected.InvestmentGain = 1050;
    expected.InvestmentReturnPercent = 1050.0 / 5000.0 * 100;
    expected.GoldUnrealizedGain = 600;
    expected.TotalMarketValue = 6050;
    expected.TotalCostBase = 5450;
    expected.GoldAllocationPercent = 3750.0 / 6050.0 * 100;
    expected.CashAllocationPercent = 2300.0 / 6050.0 * 100;

    const TVTRPortfolioSummary summary = Summary(2500, 31.5);
    ExpectSummary(summary, expected);
    EXPECT_NEAR(summary.InvestmentReturnPercent, 21, 1e-12);
    EXPECT_NEAR(summary.GoldAllocationPercent, 61.98, 0.005);
    EXPECT_NEAR(summary.CashAllocationPercent, 38.02, 0.005);
}

TEST_F(PortfolioSummaryTest, UsdDisplayDividesCadAmountsByTheRate)
{
    AddWorkedExample();
    Add(Row(Day(2026, 3, 7), "WITHDRAWAL", "CASH", 0, 1300));

    struct TCase
    {
        const char *Currency;
        double Rate;
        double Divisor; // 0: every converted amount is 0
    };
    // Lower-case usd converts like USD. A zero or negative rate turns every converted amount into
    // 0. Any other currency, EUR here, leaves the CAD amounts unchanged.
    const TCase cases[] = {{"USD", 1.25, 1.25}, {"usd", 1.25, 1.25}, {"USD", 0, 0},
                           {"USD", -1, 0},      {"EUR", 1.25, 1},    {"CAD", 0, 1}};
    for (const TCase &row : cases) {
        SCOPED_TRACE(std::string(row.Currency) + " " + std::to_string(row.Rate));
        // A divisor of 0 yields 0 instead of dividing.
        const auto display = [&](double ACad) { return row.Divisor ? ACad / row.Divisor : 0.0; };
        TVTRPortfolioSummary expected;
        expected.GoldFineOunces = 1.5;
        expected.GoldCostBaseCAD = 3150;
        // The 1,300 withdrawal leaves cash at 2,300 − 1,300 = 1,000 and net contributions at 5,000
        // − 1,300 = 3,700.
        expected.CashBalanceCAD = 1000;
        expected.RealizedGainCAD = 450;
        expected.RealizedGainYtdCAD = 450;
        expected.RealizedDisposalCountYtd = 1;
        expected.ContributionsCAD = 5000;
        expected.WithdrawalsCAD = 1300;
        expected.NetContributionsCAD = 3700;
        // Prices are already in the display currency: never converted.
        expected.GoldMarketValue = 1.5 * 2000;
        expected.CashBalance = display(1000);
        expected.GoldCostBase = display(3150);
        expected.RealizedGain = display(450);
        expected.RealizedGainYtd = display(450);
        expected.Contributions = display(5000);
        expected.Withdrawals = display(1300);
        expected.NetContributions = display(3700);
        expected.GoldUnrealizedGain = expected.GoldMarketValue - expected.GoldCostBase;
        expected.TotalMarketValue = expected.GoldMarketValue + expected.CashBalance;
        expected.TotalCostBase = expected.GoldCostBase + expected.CashBalance;
        expected.InvestmentGain = expected.TotalMarketValue - expected.NetContributions;
        // With the zero divisor, net contributions become 0 and the return is left at its default
        // 0.
        if (expected.NetContributions > 0)
            expected.InvestmentReturnPercent
                = expected.InvestmentGain / expected.NetContributions * 100;
        expected.GoldAllocationPercent = expected.GoldMarketValue / expected.TotalMarketValue * 100;
        expected.CashAllocationPercent = expected.CashBalance / expected.TotalMarketValue * 100;
        ExpectSummary(Summary(2000, 25, row.Rate, row.Currency), expected);
    }
    // Spot check: 1,000 CAD ÷ 1.25 = 800 USD.
    EXPECT_EQ(Summary(2000, 25, 1.25, "USD").CashBalance, 800);
}

TEST_F(PortfolioSummaryTest, SalesWithoutEnoughMetalHeld)
{
    // The IDs of two purchases are kept so they can be deleted after the sales are stored.
    const qint64 firstBuy = Add(Row(Day(2026, 1, 2), "BUY", "SILVER", 10, 300));
    Add(Row(Day(2026, 1, 3), "SELL", "SILVER", 4, 200));
    const qint64 goldA = Add(Row(Day(2026, 1, 4), "BUY", "GOLD", 1, 2000));
    const qint64 goldB = Add(Row(Day(2026, 1, 5), "BUY", "GOLD", 1, 2200));
    Add(Row(Day(2026, 1, 6), "SELL", "GOLD", 1.5, 3300));
    (void)goldA;
    // Deleting purchases leaves sales beyond what the ledger still holds.
    Repository().DeleteTransaction(firstBuy);
    // What is left is a 4 oz silver sale with no silver bought, and 1 oz of gold at 2,000 against
    // a 1.5 oz sale.
    Repository().DeleteTransaction(goldB);

    const TVTRPortfolioSummary summary = Summary(0, 0);
    // The silver sale finds nothing held: only cash moves.
    EXPECT_EQ(summary.SilverFineOunces, 0);
    EXPECT_EQ(summary.SilverCostBaseCAD, 0);
    // 1 oz at 2,000 held; 1.5 oz sold for 3,300: the gain is proceeds minus the average
    // cost of every ounce sold, and ounces and cost base stop at 0.
    EXPECT_EQ(summary.GoldFineOunces, 0);
    EXPECT_EQ(summary.GoldCostBaseCAD, 0);
    // 3,300 − 1.5 × 2,000 = 300: the average cost applies to every ounce sold, even ounces no
    // longer held.
    EXPECT_EQ(summary.RealizedGainCAD, 3300 - 2000 * 1.5);
    EXPECT_EQ(summary.RealizedDisposalCountYtd, 1);
    // 200 from the silver sale, −2,000 for the remaining gold buy and +3,300 from the gold sale
    // give 1,500; the deleted buys no longer count.
    EXPECT_EQ(summary.CashBalanceCAD, 200 - 2000 + 3300);
    // Without contributions the figures are still worked out, never refused.
    EXPECT_EQ(summary.TotalMarketValue, 1500);
    EXPECT_EQ(summary.CashAllocationPercent, 100);
    EXPECT_EQ(summary.InvestmentReturnPercent, 0);
}

TEST_F(PortfolioSummaryTest, PercentagesStayZeroWithoutAPositiveBase)
{
    Add(Row(Day(2026, 1, 2), "CONTRIBUTION", "CASH", 0, 1000));
    Add(Row(Day(2026, 1, 3), "WITHDRAWAL", "CASH", 0, 1000));
    // Net contributions of 0 leave both the return and the allocation percentages at 0 instead of
    // dividing by zero.
    TVTRPortfolioSummary summary = Summary(2500, 30);
    EXPECT_EQ(summary.NetContributions, 0);
    EXPECT_EQ(summary.TotalMarketValue, 0);
    EXPECT_EQ(summary.InvestmentReturnPercent, 0);
    EXPECT_EQ(summary.CashAllocationPercent, 0);

    Add(Row(Day(2026, 1, 4), "WITHDRAWAL", "CASH", 0, 500));
    summary = Summary(2500, 30);
    // The further withdrawal takes cash and net contributions to −500. The gain is −500 − (−500) =
    // 0, and every percentage stays 0 on a negative total.
    EXPECT_EQ(summary.NetContributions, -500);
    EXPECT_EQ(summary.TotalMarketValue, -500);
    EXPECT_EQ(summary.InvestmentGain, 0);
    EXPECT_EQ(summary.InvestmentReturnPercent, 0);
    EXPECT_EQ(summary.GoldAllocationPercent, 0);
    EXPECT_EQ(summary.SilverAllocationPercent, 0);
    EXPECT_EQ(summary.CashAllocationPercent, 0);
}

TEST_F(PortfolioSummaryTest, YearToDateBoundaries)
{
    // 10 oz at an average cost of 1,000; each sale of 1 oz books its price less 1,000.
    Add(Row(Day(2025, 6, 1), "BUY", "GOLD", 10, 10000));
    // Buying 10 oz for 10,000 gives an average cost of 1,000, so each 1 oz sale books its price
    // minus 1,000.
    Add(Row(Day(2025, 12, 31), "SELL", "GOLD", 1, 1100)); // last year: 100
    Add(Row(Day(2026, 1, 1), "SELL", "GOLD", 1, 1200)); // first day of the year: 200
    Add(Row(Day(2026, 7, 17), "SELL", "GOLD", 1, 1400)); // today: 400
    Add(Row(Day(2026, 7, 18), "SELL", "GOLD", 1, 1800)); // after today: 800

    struct TCase
    {
        const char *Name;
        TDateTime AsOf; // 0: CalculateSummary with today 17 July 2026
        double Gain;
        double GainYtd;
        int CountYtd;
    };
    // The whole ledger gains 100 + 200 + 400 + 800 = 1,500, but the 2026 year to date stops at
    // today, giving 200 + 400. As of a given day, only rows up to that day count: 18 July includes
    // the 800 sale, and 1 January 2027 starts a new, empty year.
    const TCase cases[] = {
        {"whole ledger", 0, 1500, 600, 2},
        {"as of today", Day(2026, 7, 17), 700, 600, 2},
        {"as of 1 January", Day(2026, 1, 1) + 0.5, 300, 200, 1},
        {"as of 31 December", Day(2025, 12, 31), 100, 100, 1},
        {"as of the last sale", Day(2026, 7, 18), 1500, 1400, 3},
        {"as of next year", Day(2027, 1, 1), 1500, 0, 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // A zero AsOf selects the clock-based CalculateSummary.
        const TVTRPortfolioSummary summary = row.AsOf ? SummaryAsOf(row.AsOf) : Summary(0, 0);
        EXPECT_EQ(summary.RealizedGainCAD, row.Gain);
        EXPECT_EQ(summary.RealizedGainYtdCAD, row.GainYtd);
        EXPECT_EQ(summary.RealizedDisposalCountYtd, row.CountYtd);
    }

    // Moving the clock moves the year.
    FClock.SetNow(QDateTime(QDate(2027, 3, 1), QTime(8, 0)));
    // In 2027 neither the 2025 nor the 2026 sales fall in the year. On 31 December 2025 only the
    // 100 gain does.
    EXPECT_EQ(Summary(0, 0).RealizedGainYtdCAD, 0);
    FClock.SetNow(QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
    EXPECT_EQ(Summary(0, 0).RealizedGainYtdCAD, 100);
}

TEST_F(PortfolioSummaryTest, AsOfDayIncludesItsOwnRowsAndNotTheNextDays)
{
    test::LedgerTest::AddOtherPortfolio();
    Add(Row(Day(2026, 3, 1), "CONTRIBUTION", "CASH", 0, 1000));
    Add(Row(Day(2026, 3, 2), "CONTRIBUTION", "CASH", 0, 500));
    Add(Row(Day(2026, 3, 2), "BUY", "SILVER", 10, 300));
    Add(Row(Day(2026, 3, 3), "CONTRIBUTION", "CASH", 0, 250));

    struct TCase
    {
        TDateTime AsOf;
        double Contributions;
        double Silver;
    };
    // An as-of anywhere within a day includes that day's rows and excludes the next day's; 1e9
    // lies past every row.
    const TCase cases[] = {
        {Day(2026, 2, 28) + 0.999, 0, 0},   {Day(2026, 3, 1), 1000, 0},
        {Day(2026, 3, 1) + 0.99, 1000, 0},  {Day(2026, 3, 2), 1500, 10},
        {Day(2026, 3, 3) + 0.25, 1750, 10}, {1e9, 1750, 10},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.AsOf);
        const TVTRPortfolioSummary summary = SummaryAsOf(row.AsOf);
        EXPECT_EQ(summary.ContributionsCAD, row.Contributions);
        EXPECT_EQ(summary.SilverFineOunces, row.Silver);
    }

    // Zero and negative as-of values are refused with this message instead of being treated as a
    // date.
    for (const TDateTime missing : {0.0, -1.0}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(ErrorOf([&] { SummaryAsOf(missing); }),
                  QStringLiteral("An as-of date is required for the portfolio summary."));
    }
}

TEST_F(PortfolioSummaryTest, StoredTextThatIsNotADateFails)
{
    Add(Row(Day(2026, 3, 1), "CONTRIBUTION", "CASH", 0, 1000));
    // Inserted directly because 30 February is not a date; the SELECT supplies the CASH asset id.
    // Both summary paths must then fail with a database error.
    Exec("INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
         "asset_id, transaction_currency, original_amount, amount_cad, cash_effect_cad) SELECT "
         "1, '2026-02-30', 'CONTRIBUTION', id, 'CAD', 1, 1, 1 FROM assets WHERE code = 'CASH'");
    EXPECT_THROW(Summary(0, 0), EVTRDatabaseError);
    EXPECT_THROW(SummaryAsOf(Day(2026, 3, 1)), EVTRDatabaseError);
}

} // namespace
} // namespace vtr
