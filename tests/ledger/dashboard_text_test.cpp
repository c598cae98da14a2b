/*
 * Checks the dashboard's texts from ledger to screen. Each case stores its rows through the
 * fixture's repository and picks valuation prices with DashboardPrices. The repository then sums
 * the ledger at those prices in the base currency, and BuildDashboardTexts formats the three cards
 * and the position report. Two further tests cover the reset text of a card and the price choice
 * on its own. All cases of a test share the fixture's one database, so each case clears the
 * transactions table before adding its rows.
 */
#include "ledger_fixture.h"

#include "ledger/dashboard_text.h"

#include <QStringList>

#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;

// The expected texts are written for this format: a "CA$" or "US$" prefix, grouped thousands and
// negative amounts in parentheses.
const TVTRRegionalFormat English(QLocale(QLocale::English, QLocale::UnitedStates));

// As the price tests below show, an argument of 0 gives a price that DashboardPrices treats as
// unknown, not a price of zero.
TVTRMarketSnapshot Snapshot(double AGold, double ASilver, double ARate)
{
    return test::Quotes(QString(), AGold, ASilver, ARate);
}

// Contribution 5,000, one ounce of gold for 2,000 and 50 of silver for 1,500.
std::vector<TVTRTransaction> BothMetals()
{
    // Leaves 1,500 in cash, a metal cost of 3,500 and net invested capital of 5,000, the figures
    // behind the report lines of the cases that use it.
    return {Row(Day(2026, 2, 2), "CONTRIBUTION", "CASH", 0, 5000),
            Row(Day(2026, 2, 3), "BUY", "GOLD", 1, 2000),
            Row(Day(2026, 2, 4), "BUY", "SILVER", 50, 1500)};
}

// The contribution equals the purchase, so cash is 0 and net invested capital is 2,000.
std::vector<TVTRTransaction> GoldOnly()
{
    return {Row(Day(2026, 2, 2), "CONTRIBUTION", "CASH", 0, 2000),
            Row(Day(2026, 2, 3), "BUY", "GOLD", 1, 2000)};
}

// The base fixture gives every test a fresh database and a repository on it.
class DashboardTextTest : public test::LedgerTest
{
};

// Each case runs what the Dashboard runs: the valuation prices, the summary of the ledger
// at those prices, then the texts.
TEST_F(DashboardTextTest, CardsAndReportFollowTheLedgerAndTheValuation)
{
    // Manual, ManualGold and ManualSilver go to DashboardPrices as the plan prices. Cards lists
    // the gold, silver and cash texts in that order. Report lists the report lines that the loop
    // joins with CRLF.
    struct TCase
    {
        const char *Name;
        std::vector<TVTRTransaction> Ledger;
        TVTRMarketSnapshot Quotes;
        bool Manual;
        double ManualGold;
        double ManualSilver;
        const char *Currency;
        QStringList Cards;
        QStringList Report;
    };
    // Worked case "fully valued": gold 1 x 2,500 and silver 50 x 40 = 2,000 plus 1,500 cash make
    // 6,000, so the cards read 41.7%, 33.3% and 25.0%, with gain 6,000 - 5,000 = 1,000, a 20.0%
    // return. With a USD base at 1.25, CAD figures are divided by the rate (cost 2,000 / 1.25 =
    // 1,600, net invested 4,000). With no rate they become 0, and the return then reads 0.0%.
    const TCase cases[] = {
        {"contributions and withdrawals that cancel out",
         {Row(Day(2026, 2, 2), "CONTRIBUTION", "CASH", 0, 500),
          Row(Day(2026, 2, 3), "WITHDRAWAL", "CASH", 0, 500)},
         Snapshot(2500, 40, 1.35),
         false,
         0,
         0,
         "CAD",
         {"CA$0.00", "CA$0.00", "CA$0.00"},
         {"No transactions have been entered."}},
        {"gold before any quote",
         GoldOnly(),
         Snapshot(0, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$2,000.00 cost", "CA$0.00 cost", "CA$0.00  (0.0%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00",
          "Silver: 0.00000000 fine oz  |  Cost CA$0.00",
          "Cash: CA$0.00  |  Metal cost: CA$2,000.00",
          "Portfolio: live valuation is incomplete because one or more market prices are "
          "unavailable."}},
        {"gold valued without a silver price",
         GoldOnly(),
         Snapshot(2500, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$2,500.00  (100.0%)", "CA$0.00 cost", "CA$0.00  (0.0%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00  |  Market CA$2,500.00  |  Unrealized "
          "CA$500.00",
          "Silver: 0.00000000 fine oz  |  Cost CA$0.00",
          "Cash: CA$0.00  |  Metal cost: CA$2,000.00",
          "Portfolio: Value CA$2,500.00  |  Net invested CA$2,000.00  |  Gain CA$500.00  |  "
          "Return 25.0%"}},
        {"silver held without its price",
         BothMetals(),
         Snapshot(2500, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$2,500.00  (62.5%)", "CA$1,500.00 cost", "CA$1,500.00  (37.5%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00  |  Market CA$2,500.00  |  Unrealized "
          "CA$500.00",
          "Silver: 50.00000000 fine oz  |  Cost CA$1,500.00",
          "Cash: CA$1,500.00  |  Metal cost: CA$3,500.00",
          "Portfolio: live valuation is incomplete because one or more market prices are "
          "unavailable."}},
        {"fully valued",
         BothMetals(),
         Snapshot(2500, 40, 1.35),
         false,
         0,
         0,
         "CAD",
         {"CA$2,500.00  (41.7%)", "CA$2,000.00  (33.3%)", "CA$1,500.00  (25.0%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00  |  Market CA$2,500.00  |  Unrealized "
          "CA$500.00",
          "Silver: 50.00000000 fine oz  |  Cost CA$1,500.00  |  Market CA$2,000.00  |  Unrealized "
          "CA$500.00",
          "Cash: CA$1,500.00  |  Metal cost: CA$3,500.00",
          "Portfolio: Value CA$6,000.00  |  Net invested CA$5,000.00  |  Gain CA$1,000.00  |  "
          "Return 20.0%"}},
        {"manual prices win over the live quotes",
         BothMetals(),
         Snapshot(2500, 40, 1.35),
         true,
         2400,
         38,
         "CAD",
         {"CA$2,400.00  (41.4%)", "CA$1,900.00  (32.8%)", "CA$1,500.00  (25.9%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00  |  Market CA$2,400.00  |  Unrealized "
          "CA$400.00",
          "Silver: 50.00000000 fine oz  |  Cost CA$1,500.00  |  Market CA$1,900.00  |  Unrealized "
          "CA$400.00",
          "Cash: CA$1,500.00  |  Metal cost: CA$3,500.00",
          "Portfolio: Value CA$5,800.00  |  Net invested CA$5,000.00  |  Gain CA$800.00  |  "
          "Return 16.0%",
          "Valuation source: manual Weekly Plan reference prices."}},
        {"a manual price of 0 is unknown, whatever the live quote",
         GoldOnly(),
         Snapshot(2500, 40, 0),
         true,
         0,
         38,
         "CAD",
         {"CA$2,000.00 cost", "CA$0.00  (0.0%)", "CA$0.00  (0.0%)"},
         {"Gold: 1.00000000 fine oz  |  Cost CA$2,000.00",
          "Silver: 0.00000000 fine oz  |  Cost CA$0.00  |  Market CA$0.00  |  Unrealized CA$0.00",
          "Cash: CA$0.00  |  Metal cost: CA$2,000.00",
          "Portfolio: live valuation is incomplete because one or more market prices are "
          "unavailable.",
          "Valuation source: manual Weekly Plan reference prices."}},
        {"negative cash",
         {Row(Day(2026, 2, 2), "CONTRIBUTION", "CASH", 0, 100),
          Row(Day(2026, 2, 3), "BUY", "GOLD", 0.1, 225)},
         Snapshot(0, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$225.00 cost", "CA$0.00 cost", "CA$(125.00)  (0.0%)"},
         {"Gold: 0.10000000 fine oz  |  Cost CA$225.00",
          "Silver: 0.00000000 fine oz  |  Cost CA$0.00",
          "Cash: CA$(125.00)  |  Metal cost: CA$225.00",
          "Portfolio: live valuation is incomplete because one or more market prices are "
          "unavailable."}},
        {"two disposals this year",
         {Row(Day(2026, 1, 5), "CONTRIBUTION", "CASH", 0, 5000),
          Row(Day(2026, 1, 10), "BUY", "SILVER", 100, 3000),
          Row(Day(2026, 3, 1), "SELL", "SILVER", 20, 700),
          Row(Day(2026, 5, 1), "SELL", "SILVER", 30, 950)},
         Snapshot(0, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$0.00 cost", "CA$1,500.00 cost", "CA$3,650.00  (100.0%)"},
         {"Gold: 0.00000000 fine oz  |  Cost CA$0.00",
          "Silver: 50.00000000 fine oz  |  Cost CA$1,500.00",
          "Cash: CA$3,650.00  |  Metal cost: CA$1,500.00",
          "Portfolio: live valuation is incomplete because one or more market prices are "
          "unavailable.",
          "2026 disposals: 2  |  Realized gain/loss CA$150.00"}},
        {"nothing held but a realised gain",
         {Row(Day(2026, 1, 5), "CONTRIBUTION", "CASH", 0, 1000),
          Row(Day(2026, 1, 6), "BUY", "GOLD", 1, 1000),
          Row(Day(2026, 1, 7), "SELL", "GOLD", 1, 1100),
          Row(Day(2026, 1, 8), "WITHDRAWAL", "CASH", 0, 1100)},
         Snapshot(0, 0, 0),
         false,
         0,
         0,
         "CAD",
         {"CA$0.00 cost", "CA$0.00 cost", "CA$0.00  (0.0%)"},
         {"Gold: 0.00000000 fine oz  |  Cost CA$0.00",
          "Silver: 0.00000000 fine oz  |  Cost CA$0.00", "Cash: CA$0.00  |  Metal cost: CA$0.00",
          "Portfolio: Value CA$0.00  |  Net invested CA$(100.00)  |  Gain CA$100.00  |  Return "
          "0.0%",
          "2026 disposals: 1  |  Realized gain/loss CA$100.00"}},
        {"USD base with a rate",
         BothMetals(),
         Snapshot(1800, 30, 1.25),
         false,
         0,
         0,
         "USD",
         {"US$1,800.00  (40.0%)", "US$1,500.00  (33.3%)", "US$1,200.00  (26.7%)"},
         {"Gold: 1.00000000 fine oz  |  Cost US$1,600.00  |  Market US$1,800.00  |  Unrealized "
          "US$200.00",
          "Silver: 50.00000000 fine oz  |  Cost US$1,200.00  |  Market US$1,500.00  |  Unrealized "
          "US$300.00",
          "Cash: US$1,200.00  |  Metal cost: US$2,800.00",
          "Portfolio: Value US$4,500.00  |  Net invested US$4,000.00  |  Gain US$500.00  |  Return "
          "12.5%"}},
        {"USD base without a rate",
         BothMetals(),
         Snapshot(1800, 30, 0),
         false,
         0,
         0,
         "USD",
         {"US$1,800.00  (54.5%)", "US$1,500.00  (45.5%)", "US$0.00  (0.0%)"},
         {"Gold: 1.00000000 fine oz  |  Cost US$0.00  |  Market US$1,800.00  |  Unrealized "
          "US$1,800.00",
          "Silver: 50.00000000 fine oz  |  Cost US$0.00  |  Market US$1,500.00  |  Unrealized "
          "US$1,500.00",
          "Cash: US$0.00  |  Metal cost: US$0.00",
          "Portfolio: Value US$3,300.00  |  Net invested US$0.00  |  Gain US$3,300.00  |  Return "
          "0.0%"}},
    };
    // Unpriced metal shows its cost, and allocations are shares of the priced parts only. In
    // "silver held without its price" that is 2,500 / (2,500 + 1,500) = 62.5%. In "two disposals
    // this year" the average cost is 30/oz, so the sales gain 700 - 600 = 100 and 950 - 900 = 50,
    // giving 150.
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Without this the rows of earlier cases would stay in the shared database and change
        // every sum.
        Exec("DELETE FROM transactions");
        for (const TVTRTransaction &transaction : row.Ledger)
            Add(transaction);
        const QString currency = QString::fromLatin1(row.Currency);
        // In manual mode the plan prices replace the live metal quotes, and a manual 0 makes that
        // metal unknown even when a live quote exists.
        const TVTRDashboardPrices prices
            = DashboardPrices(row.Manual, row.ManualGold, row.ManualSilver, row.Quotes);
        // The summary gets the prices and the CAD/USD rate so it can value holdings and convert
        // stored CAD amounts into the base currency.
        const TVTRPortfolioSummary summary = Repository().CalculateSummary(
            prices.GoldPrice, prices.SilverPrice, prices.UsdCadRate, currency);
        const TVTRDashboardTexts texts
            = BuildDashboardTexts(summary, prices, row.Manual, currency, 2026, English);
        EXPECT_EQ(QStringList({texts.GoldValue, texts.SilverValue, texts.CashValue}), row.Cards);
        // The report is one string whose lines are separated by CRLF with no trailing separator.
        EXPECT_EQ(texts.PositionReport, row.Report.join(QStringLiteral("\r\n")));
    }
}

// A card awaiting a value shows an em dash, a space and the base currency code.
TEST(DashboardResetTextTest, ACardNamesTheBaseCurrencyBehindADash)
{
    struct TCase
    {
        const char *Name;
        const char *Currency;
        const char *Text;
    };
    const TCase cases[] = {
        {"Canadian dollars", "CAD", "\u2014 CAD"},
        {"US dollars", "USD", "\u2014 USD"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // The expected text is decoded as UTF-8 so the em dash compares as the single character
        // the function returns.
        EXPECT_EQ(DashboardResetValueText(QLatin1String(row.Currency)),
                  QString::fromUtf8(row.Text));
    }
}

// Manual mode takes the gold and silver plan prices but still takes the USD/CAD rate from the live
// snapshot.
TEST(DashboardPricesTest, ManualModeTakesThePlanPricesAndTheLiveRate)
{
    struct TCase
    {
        const char *Name;
        bool Manual;
        double ManualGold;
        double ManualSilver;
        TVTRMarketSnapshot Quotes;
        double Gold;
        double Silver;
        double Rate;
        bool GoldKnown;
        bool SilverKnown;
    };
    // A snapshot whose values are set directly, after it was built with zeros, keeps its known
    // flags unset.
    TVTRMarketSnapshot unflagged = Snapshot(0, 0, 0);
    // Values without their flags are not usable.
    unflagged.GoldPrice = 2500;
    unflagged.SilverPrice = 40;
    // DashboardPrices ignores these values, giving 0 for every price and false for both flags, as
    // the "values without flags" case expects.
    unflagged.USDCADRate = 1.35;
    const TCase cases[] = {
        {"live quotes", false, 0, 0, Snapshot(2500, 40, 1.35), 2500, 40, 1.35, true, true},
        {"live gold only", false, 0, 0, Snapshot(2500, 0, 0), 2500, 0, 0, true, false},
        {"values without flags", false, 0, 0, unflagged, 0, 0, 0, false, false},
        {"manual prices", true, 2400, 38, Snapshot(2500, 40, 1.35), 2400, 38, 1.35, true, true},
        {"manual silver missing", true, 2400, 0, Snapshot(2500, 40, 0), 2400, 0, 0, true, false},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const TVTRDashboardPrices prices
            = DashboardPrices(row.Manual, row.ManualGold, row.ManualSilver, row.Quotes);
        EXPECT_EQ(prices.GoldPrice, row.Gold);
        EXPECT_EQ(prices.SilverPrice, row.Silver);
        EXPECT_EQ(prices.UsdCadRate, row.Rate);
        EXPECT_EQ(prices.GoldPriceKnown, row.GoldKnown);
        EXPECT_EQ(prices.SilverPriceKnown, row.SilverKnown);
    }
}

} // namespace
} // namespace vtr
