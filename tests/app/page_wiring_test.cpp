/*
 * Starts the real main window with CAD and USD quotes scripted and waits for its first refresh,
 * then acts on one page with clicks and keys and reads the result on another. The checks cover
 * plan texts on the Dashboard, the Transactions page's count and cash, the Performance page's save
 * state, and values after a base-currency change. Helpers import a one-line dealer CSV by queueing
 * its path as the file dialog's answer, and read single lines of the Dashboard's plan text.
 */
#include "main_window_fixture.h"

#include "support/test_values.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

// What one page's change does to the others: the wiring of the main window between its
// pages, seen through the real widgets.
namespace vtr {
namespace {

using test::PricesPath;
using test::TVTRScriptedMarketService;

// A dealer trade history holding one CAD deposit.
const QByteArray DealerDeposit
    = "Date,Transaction Type,Metal,Quantity,Unit Price,Fees,Total,Currency,Trade ID,Description\r\n"
      "2026-07-16 10:00:00,Deposit,,,,,500.00,CAD,W-200,E-transfer funding\r\n";

class PageWiringTest : public test::MainWindowTest
{
protected:
    // Both currencies are scripted before the start, so a later switch to USD finds its answer
    // waiting; the wait makes every test begin with quotes shown.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Quote("CAD", 4000, 50);
        Quote("USD", 2920, 36.5);
        StartWindow();
        ASSERT_TRUE(WaitForMarketRefresh());
    }

    // Every answer has the same fetch time and a 1.37 USD/CAD rate, which the currency-change test
    // uses for its conversion.
    void Quote(const std::string &ACurrency, double AGold, double ASilver)
    {
        FService.SetAnswer(PricesPath + "?currency=" + ACurrency, 200,
                           TVTRScriptedMarketService::PricesBody(ACurrency, "2026-07-17T12:00:00Z",
                                                                 AGold, ASilver, 1.37));
    }

    void Click(const QString &AName) { QTest::mouseClick(Button(AName), Qt::LeftButton); }

    // Imports the dealer's deposit through the Transactions page.
    void ImportDeposit()
    {
        // Written into the test's app-data folder; its path is queued as the answer to the next
        // file dialog.
        const QString path = FAppData.WriteFile(QStringLiteral("deposit.csv"), DealerDeposit);
        ClickNav(QStringLiteral("Transactions"));
        FDialogs.QueueFile(path);
        Click(QStringLiteral("ImportSgbCsvButton"));
        // Blocks until the ledger job ends, so the checks that follow see the imported row.
        WaitForLedgerWork();
        // Drops what the import queued or recorded, so later dialog checks start empty.
        FDialogs.Clear();
    }

    // Lines are split on CRLF; QStringList::value gives an empty string past the end, so a missing
    // line fails on its text instead of crashing.
    QString PlanTextLine(int AIndex) const
    {
        return Text(QStringLiteral("WeeklyPlanDashboard"))
            .split(QStringLiteral("\r\n"))
            .value(AIndex);
    }
};

TEST_F(PageWiringTest, APlanCalculatedOnTheWeeklyPlanPageShowsOnTheDashboard)
{
    // The live quotes recalculated the plan in the background of the start.
    EXPECT_EQ(PlanTextLine(0), QStringLiteral("Plan date: Jul 17, 2026"));
    EXPECT_EQ(PlanTextLine(1), QStringLiteral("Weekly contribution: CA$200.00"));
    EXPECT_EQ(PlanTextLine(6),
              QStringLiteral("Server market prices: Gold CA$4,000.00 | Silver "
                             "CA$50.00"));

    // A plan priced by hand switches the Dashboard to those prices.
    ClickNav(QStringLiteral("Weekly Plan"));
    // Clicking the check turns the plan to prices typed by hand, as the last line below shows.
    QTest::mouseClick(FWindow->findChild<QWidget *>(QStringLiteral("UseLivePricesCheck")),
                      Qt::LeftButton);
    auto *goldBox = FWindow->findChild<QLineEdit *>(QStringLiteral("GoldPriceEdit"));
    // Ctrl+A selects the old price, so 4100 replaces it instead of being appended.
    QTest::keyClick(goldBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(goldBox, QStringLiteral("4100"));
    Click(QStringLiteral("CalculatePlanButton"));
    EXPECT_EQ(PlanTextLine(6),
              QStringLiteral("Manual weekly-close prices: Gold CA$4,100.00 | "
                             "Silver CA$50.00"));
}

// The queued yes confirms the plan; its 200 contribution becomes the one transaction, which both
// other pages show at once.
TEST_F(PageWiringTest, AnImplementedPlanReachesTheTransactionsPageAndTheDashboard)
{
    ClickNav(QStringLiteral("Weekly Plan"));
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("ImplementPlanButton"));
    ASSERT_EQ(
        FWindow->Database()->Connection().execAndGet("SELECT COUNT(*) FROM transactions").getInt(),
        1);

    // The Transactions page was reloaded without being shown.
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), QStringLiteral("1"));
    EXPECT_EQ(Text(QStringLiteral("OpportunityCash")), QStringLiteral("CA$200.00"));
    // Cash is all the portfolio holds, hence 100.0%.
    EXPECT_EQ(Text(QStringLiteral("CashValue")), QStringLiteral("CA$200.00  (100.0%)"));
}

TEST_F(PageWiringTest, ALedgerChangeOnTheTransactionsPageRecalculatesTheWeeklyPlan)
{
    ClickNav(QStringLiteral("Weekly Plan"));
    EXPECT_EQ(Text(QStringLiteral("CurrentCashValue")), QStringLiteral("CA$0.00  (0.0%)"));
    // The 500 deposit reaches the Weekly Plan page and the Dashboard without either being shown
    // again.
    ImportDeposit();
    EXPECT_EQ(Text(QStringLiteral("CurrentCashValue")), QStringLiteral("CA$500.00  (100.0%)"));
    EXPECT_EQ(Text(QStringLiteral("CashValue")), QStringLiteral("CA$500.00  (100.0%)"));
}

TEST_F(PageWiringTest, ThePerformancePageValuesWhatTheDashboardValues)
{
    Click(QStringLiteral("OpenPerformanceButton"));
    ASSERT_TRUE(
        FWindow->findChild<QWidget *>(QStringLiteral("PortfolioHistoryFrame"))->isVisible());
    EXPECT_FALSE(Button(QStringLiteral("SaveButton"))->isEnabled());
    EXPECT_EQ(Text(QStringLiteral("SourceLabel")),
              QStringLiteral("Enter transactions before saving a weekly close."));

    ImportDeposit();
    Click(QStringLiteral("OpenPerformanceButton"));
    EXPECT_EQ(Text(QStringLiteral("SourceLabel")),
              QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                             "performance uses historical closes."));
}

TEST_F(PageWiringTest, ANewBaseCurrencyReachesTheDashboardAndTheNextPlan)
{
    ImportDeposit();
    ClickNav(QStringLiteral("Portfolio Settings"));
    auto *combo = FWindow->findChild<QComboBox *>(QStringLiteral("ComboBaseCurrency"));
    // End picks the combo's last entry, which the US$ texts below show to be USD.
    QTest::keyClick(combo, Qt::Key_End);
    // Confirms the currency change the save asks about.
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("SaveSettingsButton"));
    // The change starts a market refresh, which loads the USD answer set up in SetUp.
    ASSERT_TRUE(WaitForMarketRefresh());
    ASSERT_EQ(Text(QStringLiteral("GoldTicker")), QStringLiteral("GOLD US$2,920.00"));

    // 500 CAD at 1.37 CAD per USD.
    EXPECT_EQ(Text(QStringLiteral("CashValue")), QStringLiteral("US$364.96  (100.0%)"));
    // The contribution keeps its number, 200, and only changes currency.
    EXPECT_EQ(PlanTextLine(1), QStringLiteral("Weekly contribution: US$200.00"));
    EXPECT_EQ(PlanTextLine(6),
              QStringLiteral("Server market prices: Gold US$2,920.00 | Silver "
                             "US$36.50"));
}

} // namespace
} // namespace vtr
