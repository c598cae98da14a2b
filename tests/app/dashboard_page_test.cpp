/*
 * Drives the Dashboard page of the main window through the session. Ledgers are added as
 * transactions, plans are recorded as the Weekly Plan page would record them, and quotes come from
 * the scripted market service. The tests compare the cards, the holdings report and the plan text,
 * all read by object name. They cover an empty ledger, live quotes arriving after the page is
 * shown, a manual plan's valuation until a live plan or a market reset, opening the Performance
 * page, and wrapped text that must fit at two window sizes.
 */
#include "main_window_fixture.h"
#include "page_driving.h"

#include "ledger/transaction_repository.h"
#include "session/portfolio_session.h"
#include "support/test_values.h"
#include "ui/pages/dashboard_page.h"

#include <QScrollArea>
#include <QStackedWidget>

namespace vtr {
namespace {

using test::Day;
using test::PressKey;
using test::PricesPath;
using test::TabTo;
using test::TTestMainForm;
using test::TVTRScriptedMarketService;

class DashboardPageTest : public test::MainWindowTest
{
protected:
    // What the Weekly Plan page hands the session after calculating a plan in CAD.
    void PlanCalculated(TDateTime APlanDate, double AGoldPrice, double ASilverPrice,
                        double AGoldPremium, double ASilverPremium, double AContribution,
                        double AGoldBuy, double ASilverBuy, double ACashRetained,
                        bool AUseLivePrices)
    {
        // Only the fields the Dashboard shows are filled. With AUseLivePrices false, the plan's
        // own gold and silver prices value the holdings, as the tests below show.
        TVTRCalculatedWeeklyPlan plan;
        plan.Input.PlanDate = APlanDate;
        plan.Input.BaseCurrency = QStringLiteral("CAD");
        plan.Input.GoldPrice = AGoldPrice;
        plan.Input.SilverPrice = ASilverPrice;
        plan.Input.GoldPremiumPerOunce = AGoldPremium;
        plan.Input.SilverPremiumPerOunce = ASilverPremium;
        plan.Input.PlannedContribution = AContribution;
        plan.Result.GoldBuyAmount = AGoldBuy;
        plan.Result.SilverBuyAmount = ASilverBuy;
        plan.Result.CashRetainedAmount = ACashRetained;
        FWindow->Session().RecordCalculatedPlan(plan, AUseLivePrices);
    }

    QStringList Cards() const
    {
        // Returns the cards in the order gold, silver, cash, which the expected lists follow.
        return {Text(QStringLiteral("GoldValue")), Text(QStringLiteral("SilverValue")),
                Text(QStringLiteral("CashValue"))};
    }

    QString Report() const { return Text(QStringLiteral("HoldingsSummary")); }
    QString PlanText() const { return Text(QStringLiteral("WeeklyPlanDashboard")); }

    // One ounce of gold bought for 2,000 out of a 2,500 contribution.
    void AddGoldLedger()
    {
        TVTRPortfolioSession &session = FWindow->Session();
        TVTRTransaction contribution;
        contribution.TransactionDate = Day(2026, 7, 1);
        contribution.TransactionType = QStringLiteral("CONTRIBUTION");
        contribution.AssetCode = QStringLiteral("CASH");
        contribution.TransactionCurrency = QStringLiteral("CAD");
        contribution.OriginalAmount = 2500;
        session.AddTransaction(contribution);
        TVTRTransaction gold = contribution;
        gold.TransactionDate = Day(2026, 7, 2);
        gold.TransactionType = QStringLiteral("BUY");
        gold.AssetCode = QStringLiteral("GOLD");
        gold.FineOunces = 1;
        // The cash left is 2,500 - 2,000 = 500, which is what every cash card below shows.
        gold.OriginalAmount = 2000;
        session.AddTransaction(gold);
    }

    // Gold and silver bought and partly sold this year: valued, every report line is there
    // and the longest ones wrap.
    void AddTradedLedger()
    {
        TVTRPortfolioSession &session = FWindow->Session();
        TVTRTransaction row;
        row.TransactionCurrency = QStringLiteral("CAD");
        const auto add
            = [&](int ADay, const char *AType, const char *AAsset, double AOunces, double AAmount) {
                  row.TransactionDate = Day(2026, 7, ADay);
                  row.TransactionType = QLatin1String(AType);
                  row.AssetCode = QLatin1String(AAsset);
                  row.FineOunces = AOunces;
                  row.OriginalAmount = AAmount;
                  session.AddTransaction(row);
              };
        add(1, "CONTRIBUTION", "CASH", 0, 250000);
        add(2, "BUY", "GOLD", 40, 123456.78);
        add(3, "BUY", "SILVER", 1500, 61234.56);
        // The realized gain follows from average cost. Gold costs 123,456.78 / 40 per ounce, so
        // the 2.5 ounces sold cost 7,716.05 and gain 1,049.38. Silver costs 61,234.56 / 1,500 per
        // ounce, so the 100 ounces sold cost 4,082.30 and gain 238.79. Together that gives
        // CA$1,288.17 over 2 disposals.
        add(6, "SELL", "GOLD", 2.5, 8765.43);
        add(7, "SELL", "SILVER", 100, 4321.09);
    }

    // What keeps ALabel from showing every wrapped line inside its card, and the card inside
    // the page's scrolled content; empty when nothing does. ABelow, when given, is the
    // button that must stay below the label inside the card.
    QString Overflow(const QLabel *ALabel, const QWidget *ABelow = nullptr) const
    {
        QStringList problems;
        const QWidget *card = ALabel->parentWidget();
        // heightForWidth at the label's current width is the height it needs to show every wrapped
        // line.
        const int needed = ALabel->heightForWidth(ALabel->width());
        if (needed > ALabel->height())
            problems << QStringLiteral("%1 needs %2 px and has %3")
                            .arg(ALabel->objectName())
                            .arg(needed)
                            .arg(ALabel->height());
        // The label's geometry is in card coordinates and rect() starts at the origin, so
        // containment means the label lies inside the card.
        if (!card->rect().contains(ALabel->geometry()))
            problems << QStringLiteral("%1 leaves its card").arg(ALabel->objectName());
        if (ABelow) {
            if (!card->rect().contains(ABelow->geometry()))
                problems << QStringLiteral("the button leaves its card");
            // A button whose top is at or above the label's last row overlaps the label.
            if (ABelow->y() <= ALabel->geometry().bottom())
                problems << QStringLiteral("the button covers %1").arg(ALabel->objectName());
        }
        const QWidget *content
            = FWindow->findChild<TVTRDashboardPage *>()->findChild<QScrollArea *>()->widget();
        // The card's bottom edge is mapped into the scrolled content. If it lies past the
        // content's height, part of the card cannot be scrolled into view.
        if (card->mapTo(content, QPoint(0, card->height())).y() > content->height())
            problems << QStringLiteral("the card of %1 leaves the page").arg(ALabel->objectName());
        return problems.join(QStringLiteral("; "));
    }

    void ShowDashboard() { FWindow->ShowPage(TMainForm::DashboardPageIndex); }

    // The stacked widget's current index is the page the window shows.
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
    // Before any quotes, the metals show their cost and cash is 100% of the valued total. After
    // the quotes, gold is worth 2,600 and the total is 3,100, so gold is 83.9% and cash 16.1%. The
    // gain is 3,100 - 2,500 = 600, a 24.0% return.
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
    // The + 0.4 adds part of a day. The plan text still shows only the date. Valued at the manual
    // 2,400, the total is 2,900: gold 82.8%, cash 17.2%, gain 400, return 16.0%.
    PlanCalculated(Day(2026, 7, 17) + 0.4, 2400, 38.5, 95, 4.25, 250, 150, 90, 10, false);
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
    PlanCalculated(Day(2026, 7, 17), 2600, 40, 95, 4.25, 250, 150, 90, 10, true);
    EXPECT_TRUE(PlanText().endsWith(
        QStringLiteral("\r\nServer market prices: Gold CA$2,600.00 | Silver CA$40.00")));
    // Without quotes, a live-price plan leaves nothing to value the metals with, so the cards fall
    // back to cost.
    EXPECT_EQ(Cards(), QStringList({"CA$2,000.00 cost", "CA$0.00 cost", "CA$500.00  (100.0%)"}));
    EXPECT_FALSE(Report().contains(QStringLiteral("Valuation source")));

    PlanCalculated(Day(2026, 7, 17), 2400, 38.5, 95, 4.25, 250, 150, 90, 10, false);
    EXPECT_TRUE(Report().contains(QStringLiteral("Valuation source")));
    // The market reset also drops the manual plan valuation, returning the cards to cost.
    FWindow->ResetMarketDisplay();
    EXPECT_EQ(Cards(), QStringList({"CA$2,000.00 cost", "CA$0.00 cost", "CA$500.00  (100.0%)"}));
    EXPECT_FALSE(Report().contains(QStringLiteral("Valuation source")));
    // The plan text stays until the next plan.
    EXPECT_TRUE(PlanText().startsWith(QStringLiteral("Plan date: Jul 17, 2026\r\n")));
}

TEST_F(DashboardPageTest, OpenPerformanceShowsThePerformancePageByMouseAndByKeyboard)
{
    StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    EXPECT_EQ(CurrentPage(), TMainForm::DashboardPageIndex);
    // The click lands at (20, 20), inside the button, rather than at its centre.
    QTest::mouseClick(Button(QStringLiteral("OpenPerformanceButton")), Qt::LeftButton, {},
                      QPoint(20, 20));
    EXPECT_EQ(CurrentPage(), TMainForm::PerformancePageIndex);

    ShowDashboard();
    // The button is reached by Tab and activated with Return, to cover the keyboard path as well
    // as the mouse.
    ASSERT_TRUE(TabTo(Button(QStringLiteral("OpenPerformanceButton"))));
    PressKey(Qt::Key_Return);
    EXPECT_EQ(CurrentPage(), TMainForm::PerformancePageIndex);
}

TEST_F(DashboardPageTest, ALongReportAndThePlanTextStayReadableAtTheDefaultAndTheSmallestWidth)
{
    StartWindow();
    AddTradedLedger();
    // A plan on manual prices values both metals and adds the manual-valuation line.
    PlanCalculated(Day(2026, 7, 17), 4321.5, 48.75, 123.45, 6.78, 12345.67, 6789.01, 4567.89,
                   988.77, false);
    const QStringList lines = Report().split(QStringLiteral("\r\n"));
    // Six report lines: gold, silver, cash, portfolio, this year's disposals and the manual
    // valuation source.
    ASSERT_EQ(lines.size(), 6) << Report().toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("2026 disposals: 2  |  Realized gain/loss CA$1,288.17"));
    EXPECT_EQ(lines[5], QStringLiteral("Valuation source: manual Weekly Plan reference prices."));

    QLabel *report = Label(QStringLiteral("HoldingsSummary"));
    QLabel *plan = Label(QStringLiteral("WeeklyPlanDashboard"));
    QWidget *button = Button(QStringLiteral("OpenPerformanceButton"));
    // The report is expected to end up taller than this height at every window size.
    const int initialReportHeight = 116;
    struct TCase
    {
        const char *Name;
        QSize Window;
    };
    const TCase cases[] = {
        {"default size", QSize(1280, 820)},
        {"smallest size", QSize(1050, 680)},
        {"back to the default size", QSize(1280, 820)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        FWindow->resize(row.Window);
        // The layouts settle through posted events.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Overflow(report, button).isEmpty() && Overflow(plan).isEmpty(); }, 5000));
        // The window takes the requested size exactly, so the fit checks below apply to these
        // dimensions.
        EXPECT_EQ(FWindow->size(), row.Window);
        EXPECT_EQ(Overflow(report, button), QString());
        EXPECT_EQ(Overflow(plan), QString());
        // The report wraps beyond the room it starts with, so the card had to grow.
        EXPECT_GT(report->height(), initialReportHeight);
    }
}

} // namespace
} // namespace vtr
