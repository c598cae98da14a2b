#include "main_window_fixture.h"

#include "ledger/transaction_repository.h"
#include "support/test_values.h"

#include <QStackedWidget>

namespace vtr {
namespace {

using test::Day;
using test::PricesPath;
using test::TTestMainForm;
using test::TVTRScriptedMarketService;

class DashboardPageTest : public test::MainWindowTest
{
protected:
    QStringList Cards() const
    {
        return {Text(QStringLiteral("GoldValue")), Text(QStringLiteral("SilverValue")),
                Text(QStringLiteral("CashValue"))};
    }

    QString Report() const { return Text(QStringLiteral("HoldingsSummary")); }
    QString PlanText() const { return Text(QStringLiteral("WeeklyPlanDashboard")); }

    // One ounce of gold bought for 2,000 out of a 2,500 contribution.
    void AddGoldLedger()
    {
        TVTRTransactionRepository repository(&FWindow->Database()->Connection(), FClock, FFormat);
        TVTRTransaction contribution;
        contribution.TransactionDate = Day(2026, 7, 1);
        contribution.TransactionType = QStringLiteral("CONTRIBUTION");
        contribution.AssetCode = QStringLiteral("CASH");
        contribution.TransactionCurrency = QStringLiteral("CAD");
        contribution.OriginalAmount = 2500;
        repository.AddTransaction(contribution);
        TVTRTransaction gold = contribution;
        gold.TransactionDate = Day(2026, 7, 2);
        gold.TransactionType = QStringLiteral("BUY");
        gold.AssetCode = QStringLiteral("GOLD");
        gold.FineOunces = 1;
        gold.OriginalAmount = 2000;
        repository.AddTransaction(gold);
    }

    void ShowDashboard() { FWindow->ShowPage(TMainForm::DashboardPageIndex); }

    int CurrentPage() const { return FWindow->findChild<QStackedWidget *>()->currentIndex(); }
};

TEST_F(DashboardPageTest, AFreshLedgerShowsZeroCardsAndNoPlan)
{
    StartWindow();
    EXPECT_EQ(Cards(), QStringList({"CA$0.00", "CA$0.00", "CA$0.00"}));
    EXPECT_EQ(Report(), QStringLiteral("No transactions have been entered."));
    EXPECT_EQ(PlanText(), QStringLiteral("No weekly plan has been calculated."));
}

TEST_F(DashboardPageTest, AppliedQuotesValueTheCardsAndTheReport)
{
    FService.SetAnswer(
        PricesPath, 200,
        TVTRScriptedMarketService::PricesBody("CAD", "2026-07-17T13:00:00Z", 2600, 40, 1.35));
    StartWindow();
    AddGoldLedger();
    ShowDashboard();
    EXPECT_EQ(Cards(), QStringList({"CA$2,000.00 cost", "CA$0.00 cost", "CA$500.00  (100.0%)"}));

    // The quotes arrive after the page was shown: the Dashboard follows them at once.
    ASSERT_TRUE(WaitForMarketRefresh());
    EXPECT_EQ(Cards(),
              QStringList({"CA$2,600.00  (83.9%)", "CA$0.00  (0.0%)", "CA$500.00  (16.1%)"}));
    EXPECT_EQ(Report(),
              QStringLiteral("Gold: 1.00000000 fine oz  |  Cost CA$2,000.00  |  Market CA$2,600.00"
                             "  |  Unrealized CA$600.00\r\n"
                             "Silver: 0.00000000 fine oz  |  Cost CA$0.00  |  Market CA$0.00  |  "
                             "Unrealized CA$0.00\r\n"
                             "Cash: CA$500.00  |  Metal cost: CA$2,000.00\r\n"
                             "Portfolio: Value CA$3,100.00  |  Net invested CA$2,500.00  |  Gain "
                             "CA$600.00  |  Return 24.0%"));
}

TEST_F(DashboardPageTest, AManualPlanRevaluesAtItsPricesUntilALivePlanOrAMarketReset)
{
    StartWindow();
    AddGoldLedger();
    FWindow->WeeklyPlanCalculated(nullptr, Day(2026, 7, 17) + 0.4, QStringLiteral("CAD"), 2400,
                                  38.5, 95, 4.25, 250, 150, 90, 10, false);
    EXPECT_EQ(PlanText(),
              QStringLiteral("Plan date: Jul 17, 2026\r\n"
                             "Weekly contribution: CA$250.00\r\n"
                             "Buy gold: CA$150.00\r\n"
                             "Buy silver: CA$90.00\r\n"
                             "Retain cash: CA$10.00\r\n"
                             "SGB premium / oz: Gold CA$95.00 | Silver CA$4.25\r\n"
                             "Manual weekly-close prices: Gold CA$2,400.00 | Silver "
                             "CA$38.50"));
    EXPECT_EQ(Cards(),
              QStringList({"CA$2,400.00  (82.8%)", "CA$0.00  (0.0%)", "CA$500.00  (17.2%)"}));
    EXPECT_TRUE(Report().endsWith(
        QStringLiteral("Portfolio: Value CA$2,900.00  |  Net invested CA$2,500.00  |  Gain "
                       "CA$400.00  |  Return 16.0%\r\n"
                       "Valuation source: manual Weekly Plan reference prices.")))
        << Report().toStdString();

    // Showing the page again keeps the manual prices.
    ShowDashboard();
    EXPECT_EQ(Cards()[0], QStringLiteral("CA$2,400.00  (82.8%)"));

    // A plan on live prices switches back; without quotes the gold card shows its cost.
    FWindow->WeeklyPlanCalculated(nullptr, Day(2026, 7, 17), QStringLiteral("CAD"), 2600, 40, 95,
                                  4.25, 250, 150, 90, 10, true);
    EXPECT_TRUE(PlanText().endsWith(
        QStringLiteral("\r\nServer market prices: Gold CA$2,600.00 | Silver CA$40.00")));
    EXPECT_EQ(Cards(), QStringList({"CA$2,000.00 cost", "CA$0.00 cost", "CA$500.00  (100.0%)"}));
    EXPECT_FALSE(Report().contains(QStringLiteral("Valuation source")));

    FWindow->WeeklyPlanCalculated(nullptr, Day(2026, 7, 17), QStringLiteral("CAD"), 2400, 38.5, 95,
                                  4.25, 250, 150, 90, 10, false);
    EXPECT_TRUE(Report().contains(QStringLiteral("Valuation source")));
    FWindow->ResetMarketDisplay();
    EXPECT_EQ(Cards(), QStringList({"CA$2,000.00 cost", "CA$0.00 cost", "CA$500.00  (100.0%)"}));
    EXPECT_FALSE(Report().contains(QStringLiteral("Valuation source")));
    // The plan text stays until the next plan.
    EXPECT_TRUE(PlanText().startsWith(QStringLiteral("Plan date: Jul 17, 2026\r\n")));
}

TEST_F(DashboardPageTest, OpenPerformanceShowsThePerformancePage)
{
    StartWindow();
    EXPECT_EQ(CurrentPage(), TMainForm::DashboardPageIndex);
    QTest::mouseClick(Button(QStringLiteral("OpenPerformanceButton")), Qt::LeftButton, {},
                      QPoint(20, 20));
    EXPECT_EQ(CurrentPage(), TMainForm::PerformancePageIndex);
}

} // namespace
} // namespace vtr
