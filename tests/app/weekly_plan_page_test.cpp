/*
 * Drives the weekly plan page of the main window through its widgets, checking both what it shows
 * and what it stores in the database. A fixture starts the window against a scripted market
 * service, opens the page from its navigation entry, and reads widgets by object name and stored
 * plans and ledger rows through the repositories. Most tests follow one order: script the price
 * answer, start the window and wait for its first market refresh, open the page, then queue dialog
 * answers or files before the click that asks for them. The lifecycle covered runs from
 * calculating a plan, through implementing it and importing the dealer's trade history, to
 * completing, removing or exporting it.
 */
#include "main_window_fixture.h"

#include "ledger/transaction_repository.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"
#include "support/model_texts.h"
#include "support/test_values.h"
#include "ui/pages/weekly_plan_frame.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::PricesPath;
using test::TVTRScriptedMarketService;

// The text shown by a value label or card when there is no plan value; several tests compare cards
// against it.
const QString Dash = QStringLiteral("\u2014");
// The order that Cards() reads the cards in: three current holdings first, then the plan's buy and
// retain amounts, so mid(0, 3) and mid(3) split the two groups.
const QString CardNames[] = {"CurrentGoldValue", "CurrentSilverValue", "CurrentCashValue",
                             "BuyGoldValue",     "BuySilverValue",     "RetainCashValue"};

// What the dealer's fresh trade history adds after the plan: one gold and one silver buy.
const QByteArray DealerBuys
    = "\xEF\xBB\xBF"
      "Date,Transaction Type,Metal,Quantity,Unit Price,Fees,Total,Currency,Trade ID,Description\r\n"
      "2026-07-17 10:00:00,Deposit,,,,,200.00,CAD,W-100,E-transfer funding\r\n"
      "2026-07-17 10:05:00,Buy,Gold,0.02,,,85.00,CAD,W-101,Gold 1/50 oz\r\n"
      "2026-07-17 10:06:00,Buy,Silver,2,,,104.00,CAD,W-102,Silver rounds\r\n";

// Takes a started main window, scripted service, dialog stub, clock and format from the base
// fixture, and adds helpers that find the page's widgets by object name and read the plans and
// transactions stored in the window's database.
class WeeklyPlanPageTest : public test::MainWindowTest
{
protected:
    // The window with the service quoting these prices (and rate, when above 0) in
    // ACurrency, after its first refresh.
    void Start(double AGold = 4000, double ASilver = 50, double AUsdCad = 1.37,
               const std::string &ACurrency = "CAD")
    {
        // The answer is keyed by the currency in the query string, so a later switch of base
        // currency asks for a path that needs its own scripted answer, as the currency tests set
        // up.
        FService.SetAnswer(PricesPath + "?currency=" + ACurrency, 200,
                           TVTRScriptedMarketService::PricesBody(ACurrency, "2026-07-17T12:00:00Z",
                                                                 AGold, ASilver, AUsdCad));
        StartWindow();
        // A fatal assertion inside a helper ends only the helper; the calling test body keeps
        // running, and its later checks then fail on the missing state.
        ASSERT_TRUE(WaitForMarketRefresh());
    }

    void OpenPage()
    {
        ClickNav(QStringLiteral("Weekly Plan"));
        // Confirms that the navigation really switched to the weekly plan frame before the test
        // reads any of its widgets.
        ASSERT_TRUE(Frame()->isVisible());
    }

    TVTRWeeklyPlanFrame *Frame() const
    {
        // Looks the frame up by object name among the window's descendants; the other finders work
        // the same way, so a renamed widget yields null.
        return FWindow->findChild<TVTRWeeklyPlanFrame *>(QStringLiteral("WeeklyPlanFrame"));
    }
    QLineEdit *Edit(const QString &AName) const { return FWindow->findChild<QLineEdit *>(AName); }
    // Returns the box's text exactly as it stands, including blanks the user typed, which is what
    // the refill tests compare.
    QString EditText(const QString &AName) const { return Edit(AName)->text(); }
    QPlainTextEdit *Memo(const QString &AName) const
    {
        return FWindow->findChild<QPlainTextEdit *>(AName);
    }
    QTreeView *History() const
    {
        return FWindow->findChild<QTreeView *>(QStringLiteral("PlanHistoryList"));
    }
    // Sends a real left click through the event system, so a disabled button ignores it; tests
    // that need the handler to refuse enable the button by hand first.
    void Click(const QString &AName) { QTest::mouseClick(Button(AName), Qt::LeftButton); }

    QStringList Cards() const
    {
        // Collects the six card texts in CardNames order.
        QStringList texts;
        for (const QString &name : CardNames)
            texts << Text(name);
        return texts;
    }

    // Returns the display texts of one history row, column by column; row 0 is the newest plan and
    // column 8 holds the status text.
    QStringList HistoryRow(int ARow) const { return test::RowTexts(*History()->model(), ARow); }

    // "IMPLEMENT PLAN", "IMPORT UPDATED SGB CSV", "REMOVE AWAITING PLAN": enabled or not.
    std::vector<bool> ButtonStates() const
    {
        // Order matters for the comparisons: implement, import, remove. {true, false, false} means
        // no plan waits; {false, true, true} means one waits for its CSV.
        return {Button(QStringLiteral("ImplementPlanButton"))->isEnabled(),
                Button(QStringLiteral("ImportCsvButton"))->isEnabled(),
                Button(QStringLiteral("RemoveAwaitingButton"))->isEnabled()};
    }

    QList<TVTRWeeklyPlanRecord> StoredPlans() const
    {
        // Reads straight from the database through a fresh repository on the window's connection,
        // so checks see what was committed rather than what the page shows; the tests take first()
        // as the newest of up to 100 plans.
        return TVTRWeeklyPlanRepository(&FWindow->Database()->Connection()).LoadRecentPlans(100);
    }

    QList<TVTRTransaction> StoredTransactions() const
    {
        // A fresh repository over the same connection, using the fixture's clock and format, loads
        // the ledger rows, so counts include rows the page does not display.
        return TVTRTransactionRepository(&FWindow->Database()->Connection(), FClock, FFormat)
            .LoadTransactions();
    }

    QString Money(double AAmount) const
    {
        // Formats an amount as the page does, so a value computed here, such as 85 minus the
        // recommended gold amount, compares equal to a label's text.
        return FormatQuotePrice(AAmount, QStringLiteral("CAD"), FFormat);
    }

    QString WriteCsv(const QString &AName, const QByteArray &ABytes) const
    {
        // Writes the bytes into the fixture's app data folder and returns the full path, which is
        // then queued as the file dialog's answer.
        return FAppData.WriteFile(AName, ABytes);
    }

    // Stores one ledger row of the given type, asset, ounces and CAD amount.
    void Record(const char *AType, const char *AAsset, double AOunces, double AAmount) const
    {
        TVTRTransaction row;
        // Dated 1 July, before the 17 July plan date the tests use.
        row.TransactionDate = test::Day(2026, 7, 1);
        row.TransactionType = QLatin1String(AType);
        row.AssetCode = QLatin1String(AAsset);
        row.FineOunces = AOunces;
        row.TransactionCurrency = QStringLiteral("CAD");
        row.OriginalAmount = AAmount;
        // Adds the row through the window's session, the path the pages use, rather than writing
        // the table directly.
        FWindow->Session().AddTransaction(row);
    }

    // The Dashboard's three value cards, its position report and its plan card.
    QStringList Dashboard() const
    {
        // Returns texts in a fixed order: indexes 0 to 2 are the value cards, 3 is the multi-line
        // holdings report and 4 is the plan card, whose lines are split on CR LF.
        return {Text(QStringLiteral("GoldValue")), Text(QStringLiteral("SilverValue")),
                Text(QStringLiteral("CashValue")), Text(QStringLiteral("HoldingsSummary")),
                Text(QStringLiteral("WeeklyPlanDashboard"))};
    }

    // Implements the plan on the page as it stands, answering Yes.
    void ImplementWithYes()
    {
        // The answer is queued before the click because the confirmation is raised during the
        // click itself and takes it from the stub.
        FDialogs.QueueAnswer(true);
        Click(QStringLiteral("ImplementPlanButton"));
    }
};

// With no ledger rows and unchanged settings, the page starts from the service's prices and its
// own default contribution and premiums.
TEST_F(WeeklyPlanPageTest, FreshDatabaseCalculatesWithThePolicyContributionAndDefaultPremiums)
{
    Start(4000, 50);
    OpenPage();

    EXPECT_EQ(qobject_cast<QDateEdit *>(Widget(QStringLiteral("PlanDatePicker")))->date(),
              QDate(2026, 7, 17));
    // 200.00 is the contribution filled in on a fresh database; 71.04 and 1.42 are the CAD
    // premiums, which other tests see converted to USD.
    EXPECT_EQ(EditText(QStringLiteral("ContributionEdit")), "200.00");
    EXPECT_EQ(EditText(QStringLiteral("GoldPriceEdit")), "4000.00");
    EXPECT_EQ(EditText(QStringLiteral("SilverPriceEdit")), "50.00");
    EXPECT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "71.04");
    EXPECT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "1.42");
    // Spot boxes are read-only while live prices are in use; the premium boxes stay editable.
    EXPECT_TRUE(Edit(QStringLiteral("GoldPriceEdit"))->isReadOnly());
    EXPECT_TRUE(Edit(QStringLiteral("SilverPriceEdit"))->isReadOnly());
    EXPECT_FALSE(Edit(QStringLiteral("GoldPremiumEdit"))->isReadOnly());

    // Nothing held yet: the whole contribution is there to spend above the cash floor.
    const QStringList cards = Cards();
    // Each current card shows an amount and its share of the total; with nothing held every share
    // is 0.0%.
    EXPECT_EQ(cards.mid(0, 3),
              QStringList({"CA$0.00  (0.0%)", "CA$0.00  (0.0%)", "CA$0.00  (0.0%)"}));
    double planned = 0;
    for (const QString &card : cards.mid(3)) {
        ASSERT_TRUE(card.startsWith(QStringLiteral("CA$"))) << card.toStdString();
        // Strips the "CA$" prefix and the thousands separators before parsing, so "CA$1,000.00"
        // would add 1000.00.
        planned += card.mid(3).remove(QLatin1Char(',')).toDouble();
    }
    // The three outputs split the whole contribution between them, so their sum must be 200 within
    // half a cent of rounding.
    EXPECT_NEAR(planned, 200, 0.005);
    EXPECT_TRUE(Text(QStringLiteral("BuyGoldNote")).startsWith(QStringLiteral("Approximately ")));
    EXPECT_TRUE(
        Text(QStringLiteral("ProjectedAllocation")).startsWith(QStringLiteral("Projected: Gold ")));
    EXPECT_FALSE(Memo(QStringLiteral("PlanExplanation"))->toPlainText().isEmpty());
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")),
              "Using live spot prices in CAD with editable SGB premium assumptions included in "
              "all-in purchase prices.");
    EXPECT_EQ(Text(QStringLiteral("PlanHistorySummary")), "No implemented weekly plans yet.");
    EXPECT_EQ(Memo(QStringLiteral("PlanDetail"))->toPlainText(), "No weekly plans are available.");
    // No plan waits yet, so only implement is enabled.
    EXPECT_EQ(ButtonStates(), std::vector<bool>({true, false, false}));

    // The button recalculates and tells the Dashboard, in the documented order.
    QSignalSpy calculated(&FWindow->Session(), &TVTRPortfolioSession::PlanCalculated);
    // Only the gold premium changes; the vector below shows the silver premium still at its filled
    // 1.42.
    Edit(QStringLiteral("GoldPremiumEdit"))->setText(QStringLiteral("80"));
    Click(QStringLiteral("CalculatePlanButton"));
    // One click gives exactly one calculation handed to the session.
    ASSERT_EQ(calculated.count(), 1);
    ASSERT_TRUE(FWindow->Session().LastPlan());
    const TVTRCalculatedWeeklyPlan &plan = *FWindow->Session().LastPlan();
    EXPECT_TRUE(FWindow->Session().LastPlanUsedLivePrices());
    EXPECT_EQ(plan.Input.PlanDate, test::Day(2026, 7, 17));
    EXPECT_EQ(plan.Input.BaseCurrency, "CAD");
    const std::vector<double> numbers {
        plan.Input.GoldPrice, plan.Input.SilverPrice, plan.Input.GoldPremiumPerOunce,
        plan.Input.SilverPremiumPerOunce, plan.Input.PlannedContribution};
    EXPECT_EQ(numbers, std::vector<double>({4000, 50, 80, 1.42, 200}));
    // Each output card equals the session's stored result formatted as money, so the page and the
    // session hold the same plan.
    EXPECT_EQ(Money(plan.Result.GoldBuyAmount), Text(QStringLiteral("BuyGoldValue")));
    EXPECT_EQ(Money(plan.Result.SilverBuyAmount), Text(QStringLiteral("BuySilverValue")));
    EXPECT_EQ(Money(plan.Result.CashRetainedAmount), Text(QStringLiteral("RetainCashValue")));
    // A successful calculation raises no dialog.
    EXPECT_TRUE(FDialogs.Shown().empty());
}

// Switching the base currency to USD on the settings page makes the weekly plan page refill its
// premiums, converting the CAD defaults at the new rate.
TEST_F(WeeklyPlanPageTest, ACurrencyChangeRefillsThePremiumsInTheNewCurrency)
{
    Start(4000, 50, 1.36);
    // The USD answer is scripted before the switch because saving the settings makes the window
    // ask for prices in the new currency.
    FService.SetAnswer(
        PricesPath + "?currency=USD", 200,
        TVTRScriptedMarketService::PricesBody("USD", "2026-07-17T12:05:00Z", 2940, 36.75, 1.36));
    OpenPage();
    ASSERT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "71.04");
    ASSERT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "1.42");

    ClickNav(QStringLiteral("Portfolio Settings"));
    auto *combo = FWindow->findChild<QComboBox *>(QStringLiteral("ComboBaseCurrency"));
    // End moves the combo to its last entry, which the next line confirms is USD.
    QTest::keyClick(combo, Qt::Key_End);
    ASSERT_EQ(combo->currentText(), QStringLiteral("USD"));
    // Saving asks for confirmation; the queued Yes lets the change go through.
    FDialogs.QueueAnswer(true);
    QTest::mouseClick(Button(QStringLiteral("SaveSettingsButton")), Qt::LeftButton);
    // Waits up to 30 seconds for the USD snapshot, recognised by its 1.36 rate, to replace the CAD
    // one before the page is opened again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->CurrentMarketSnapshot().USDCADRate == 1.36; },
                                30000));

    // 71.04 and 1.42 Canadian dollars at 1.36 CAD per US dollar.
    OpenPage();
    // 71.04 / 1.36 = 52.235, shown as 52.24; 1.42 / 1.36 = 1.044, shown as 1.04.
    EXPECT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "52.24");
    EXPECT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "1.04");
    EXPECT_TRUE(Text(QStringLiteral("PlanStatus")).startsWith("Using live spot prices in USD"));
}

// Premiums that could not be converted for lack of a rate are converted later, once a manual
// refresh brings the rate, without the page being reopened.
TEST_F(WeeklyPlanPageTest, PremiumsFilledBeforeAnyRateAreConvertedOnceTheRateComes)
{
    // The service has no quotes at first, so no USD/CAD rate is known anywhere.
    FService.SetAnswer(PricesPath, 503, "");
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    ClickNav(QStringLiteral("Portfolio Settings"));
    auto *combo = FWindow->findChild<QComboBox *>(QStringLiteral("ComboBaseCurrency"));
    QTest::keyClick(combo, Qt::Key_End);
    ASSERT_EQ(combo->currentText(), QStringLiteral("USD"));
    // The request count before saving lets the wait below detect the refresh that the save starts.
    const int asked = FService.RequestCount(PricesPath);
    FDialogs.QueueAnswer(true);
    QTest::mouseClick(Button(QStringLiteral("SaveSettingsButton")), Qt::LeftButton);
    // Waits for that one extra prices request, which the service still answers with 503, and then
    // for the refresh to finish.
    ASSERT_TRUE(WaitForRequests(PricesPath, asked + 1));
    ASSERT_TRUE(WaitForMarketRefresh());

    // No rate yet: the boxes hold what the dealer's premiums are without one.
    OpenPage();
    // 0.00 is what the page fills when the CAD premium cannot be converted to USD.
    ASSERT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "0.00");
    ASSERT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "0.00");

    FService.SetAnswer(
        PricesPath + "?currency=USD", 200,
        TVTRScriptedMarketService::PricesBody("USD", "2026-07-17T12:05:00Z", 2940, 36.75, 1.36));
    // The manual refresh fetches the USD answer just scripted, with its 1.36 rate.
    QTest::mouseClick(Button(QStringLiteral("RefreshMarketButton")), Qt::LeftButton);
    // 71.04 and 1.42 Canadian dollars at 1.36 CAD per US dollar.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return EditText(QStringLiteral("GoldPremiumEdit")) == QLatin1String("52.24"); },
        30000));
    // The silver box is converted in the same pass: 1.42 / 1.36 = 1.044, shown as 1.04.
    EXPECT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "1.04");
}

// With the service failing, the gold box is empty, so the page reports the parse failure and adds
// how to go on; the same text fills both the status label and the explanation memo.
TEST_F(WeeklyPlanPageTest, WithoutServerPricesThePageSaysHowToTypeThem)
{
    FService.SetAnswer(PricesPath, 503, "");
    StartWindow();
    ASSERT_TRUE(WaitForMarketRefresh());
    OpenPage();
    const QString noPrices = QStringLiteral(
        "Gold price must contain a valid number. No server market prices are available yet. "
        "Untick \"Use server market prices\" to type the gold and silver spot prices "
        "yourself, or wait for the next market refresh.");
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), noPrices);
    EXPECT_EQ(Memo(QStringLiteral("PlanExplanation"))->toPlainText(), noPrices);
    EXPECT_TRUE(Edit(QStringLiteral("GoldPriceEdit"))->isReadOnly());

    // Unticked, the boxes take typed prices and the plan follows them.
    QTest::mouseClick(Widget(QStringLiteral("UseLivePricesCheck")), Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, 11));
    // Unticking makes the spot boxes writable at once, and the status then keeps only the parse
    // failure, without the advice about server prices.
    ASSERT_FALSE(Edit(QStringLiteral("GoldPriceEdit"))->isReadOnly());
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), "Gold price must contain a valid number.");
    Edit(QStringLiteral("GoldPriceEdit"))->setText(QStringLiteral("4000"));
    Edit(QStringLiteral("SilverPriceEdit"))->setText(QStringLiteral("50"));
    // Typed prices give a plan without any dialog, and the status names them as manually entered.
    Click(QStringLiteral("CalculatePlanButton"));
    EXPECT_TRUE(FDialogs.Shown().empty());
    EXPECT_TRUE(Text(QStringLiteral("PlanStatus"))
                    .startsWith(QStringLiteral("Using manually entered spot prices in CAD")));
}

// A USD plan needs the USD/CAD rate even when spot prices in USD have arrived; without the rate
// the page shows the failure inline and leaves the cards on the dash.
TEST_F(WeeklyPlanPageTest, UsdWithoutARateShowsTheFailureInline)
{
    // A rate of 0 makes the scripted answer carry no rate, as the comment on Start allows.
    Start(4000, 50, 0, "USD");
    // Switches the session's currency directly; the wait below is for the refresh that follows.
    FWindow->Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    ASSERT_TRUE(WaitForMarketRefresh());
    ASSERT_TRUE(FWindow->CurrentMarketSnapshot().HasGoldPrice);
    ASSERT_FALSE(FWindow->CurrentMarketSnapshot().HasUSDCADRate);
    // The change emptied the premiums filled in CAD at the start; without a rate the page
    // can only fill them with 0.00.
    EXPECT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "");
    OpenPage();

    // Spot prices arrived in USD, so the gold box fills; only the premiums lack a rate to convert
    // them.
    EXPECT_EQ(EditText(QStringLiteral("GoldPriceEdit")), "4000.00");
    EXPECT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "0.00");
    EXPECT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "0.00");
    const QString message
        = QStringLiteral("A USD/CAD rate is required to calculate a USD weekly plan.");
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), message);
    EXPECT_EQ(Memo(QStringLiteral("PlanExplanation"))->toPlainText(), message);
    // All six cards fall back to the dash, and the note and projection labels are cleared.
    EXPECT_EQ(Cards(), QStringList(6, Dash));
    EXPECT_EQ(Text(QStringLiteral("BuyGoldNote")), QString());
    EXPECT_EQ(Text(QStringLiteral("ProjectedAllocation")), QString());
    EXPECT_TRUE(FDialogs.Shown().empty());

    // The button shows the same failure in an error box.
    Click(QStringLiteral("CalculatePlanButton"));
    // Unlike the calculation that runs on opening, the button reports the failure as a dialog with
    // the same text.
    EXPECT_EQ(FDialogs.Texts(), QStringList({message}));
}

// Unticking live prices refills the spot boxes from the current quotes and makes them writable.
TEST_F(WeeklyPlanPageTest, UncheckingLivePricesMakesTheSpotBoxesEditable)
{
    Start(4000, 50);
    OpenPage();
    // setText writes even into a read-only box; the refill on unticking then replaces this stray 1
    // with the quote.
    Edit(QStringLiteral("GoldPriceEdit"))->setText(QStringLiteral("1"));
    QTest::mouseClick(Widget(QStringLiteral("UseLivePricesCheck")), Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, 11));
    ASSERT_FALSE(
        FWindow->findChild<QCheckBox *>(QStringLiteral("UseLivePricesCheck"))->isChecked());
    // 4000.00 rather than 1, because the box was refilled from the live quote when unticked.
    EXPECT_EQ(EditText(QStringLiteral("GoldPriceEdit")), "4000.00");
    EXPECT_FALSE(Edit(QStringLiteral("GoldPriceEdit"))->isReadOnly());
    EXPECT_TRUE(Text(QStringLiteral("PlanStatus"))
                    .startsWith(QStringLiteral("Using manually entered spot prices in CAD")));
}

// Implements a plan, then imports three dealer files in turn: one unreadable, one holding only a
// deposit, and one with both buys; only the last completes the plan.
TEST_F(WeeklyPlanPageTest, TheWholeRoutineCompletesThePlanFromTheDealerCsv)
{
    Start(4000, 50);
    OpenPage();
    // The buy texts are kept to check the confirmation, the history row and the summary later.
    const QString goldBuy = Text(QStringLiteral("BuyGoldValue"));
    const QString silverBuy = Text(QStringLiteral("BuySilverValue"));
    // Counts ledger change notices from here: 1 after implementing, 2 after the failed import, 3
    // after the deposit-only one, 4 after the full import.
    QSignalSpy changed(&FWindow->Session(), &TVTRPortfolioSession::LedgerChanged);

    ImplementWithYes();
    // Two dialogs: the Yes/No question, then the message that the plan was implemented.
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Question);
    EXPECT_EQ(FDialogs.Shown()[0].Text,
              QStringLiteral("Implement this weekly plan?\r\n\r\nContribution to record: "
                             "CA$200.00\r\nBuy gold at SGB: ")
                  + goldBuy + QStringLiteral("\r\nBuy silver at SGB: ") + silverBuy
                  + QStringLiteral("\r\n\r\nThe contribution will be recorded now. After "
                                   "completing the recommended buys at Silver Gold Bull, download "
                                   "a new trade-history CSV and import it into the planner."));
    const QString implemented = QStringLiteral(
        "Plan #1 implemented. Complete the buys at Silver Gold Bull, download a fresh "
        "trade-history CSV, then click IMPORT UPDATED SGB CSV.");
    EXPECT_EQ(FDialogs.Shown()[1].Text, implemented);
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), implemented);
    // The contribution box drops to 0.00, so the next plan does not record the same contribution
    // again.
    EXPECT_EQ(EditText(QStringLiteral("ContributionEdit")), "0.00");
    EXPECT_EQ(changed.count(), 1);
    // The cards start from the ledger that now holds the contribution, and the plan shown
    // here and on the Dashboard is the next one, without a new contribution.
    EXPECT_EQ(Text(QStringLiteral("CurrentCashValue")), "CA$200.00  (100.0%)");
    EXPECT_EQ(Dashboard()[4].split(QStringLiteral("\r\n")).value(1),
              "Weekly contribution: CA$0.00");
    // The buttons swap, and the waiting plan is selected and may be removed.
    EXPECT_EQ(ButtonStates(), std::vector<bool>({false, true, true}));
    EXPECT_EQ(HistoryRow(0),
              QStringList({"2026-07-17", "CA$200.00", goldBuy, "-", "-", silverBuy, "-", "-",
                           "Awaiting SGB CSV"}));
    // Implementing stores exactly one ledger row, the contribution, whose external ID carries the
    // plan number.
    ASSERT_EQ(StoredTransactions().size(), 1);
    EXPECT_EQ(StoredTransactions()[0].ExternalID, "WEEKLY_PLAN_1_CONTRIBUTION");

    // Coming back to the page keeps the lifecycle.
    FWindow->ShowPage(TMainForm::DashboardPageIndex);
    OpenPage();
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")),
              "An implemented weekly plan is awaiting its updated Silver Gold Bull CSV.");
    EXPECT_EQ(ButtonStates(), std::vector<bool>({false, true, true}));

    // The Dashboard holds the contribution as cash, before any metal is bought.
    const QStringList waiting = Dashboard();
    EXPECT_EQ(waiting.mid(0, 3),
              QStringList({"CA$0.00  (0.0%)", "CA$0.00  (0.0%)", "CA$200.00  (100.0%)"}));

    // A file the importer cannot read is an error box (the pages are reloaded all the
    // same, as a failed import may have kept rows); a file without buys keeps waiting.
    FDialogs.Clear();
    // This file ends in an error dialog, as the checks below expect.
    FDialogs.QueueFile(QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/unknown_format.csv"));
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    // The failed import still counts as a ledger change, so the other pages are told to reload.
    EXPECT_EQ(changed.count(), 2);
    FDialogs.Clear();
    // left(indexOf(...)) cuts the CSV just before the first buy row, leaving only the header and
    // the deposit row.
    FDialogs.QueueFile(WriteCsv(QStringLiteral("deposit.csv"),
                                DealerBuys.left(DealerBuys.indexOf("2026-07-17 10:05"))));
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")),
              "No new SGB buys were found. The weekly plan is still awaiting CSV completion.");
    EXPECT_EQ(ButtonStates(), std::vector<bool>({false, true, true}));
    // The deposit alone leaves the stored plan awaiting its CSV.
    EXPECT_EQ(StoredPlans().first().Status, "AWAITING_CSV");

    FDialogs.Clear();
    FDialogs.QueueFile(WriteCsv(QStringLiteral("dealer.csv"), DealerBuys));
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();
    // The stub records each title it was asked with; the last one names the file to choose.
    EXPECT_EQ(FDialogs.FileDialogTitles().last(),
              "Select the updated Silver Gold Bull trade-history CSV");
    const QString completed
        = QStringLiteral("Weekly plan #1 completed from the newly imported SGB transactions.");
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), completed);
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.endsWith(QStringLiteral("\r\n\r\n") + completed));
    // This import adds the fourth change notice since the spy started.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(ButtonStates(), std::vector<bool>({true, false, false}));
    // The cards hold the metal just imported.
    EXPECT_EQ(Cards().mid(0, 3),
              QStringList({"CA$80.00  (20.5%)", "CA$100.00  (25.6%)", "CA$211.00  (54.0%)"}));

    // Re-reads the stored plan so the variance columns can be computed from its recommended
    // amounts.
    const TVTRWeeklyPlanRecord plan = StoredPlans().first();
    EXPECT_EQ(plan.Status, "COMPLETED");
    // Variance is the actual amount minus the recommended one, for example 85 minus the
    // recommended gold amount.
    EXPECT_EQ(HistoryRow(0),
              QStringList({"2026-07-17", "CA$200.00", goldBuy, "CA$85.00",
                           Money(85 - plan.RecommendedGoldAmount), silverBuy, "CA$104.00",
                           Money(104 - plan.RecommendedSilverAmount), "Completed"}));
    const QStringList detail = Memo(QStringLiteral("PlanDetail"))->toPlainText().split('\n');
    ASSERT_EQ(detail.size(), 5);
    EXPECT_TRUE(detail[3].startsWith(QStringLiteral("Actual: Gold CA$85.00 (0.02000000 oz), "
                                                    "variance ")
                                     + Money(85 - plan.RecommendedGoldAmount)))
        << detail[3].toStdString();
    // The summary totals the contributions and the planned and actual buys over all plans, here
    // only plan #1.
    EXPECT_EQ(Text(QStringLiteral("PlanHistorySummary")),
              QStringLiteral("1 plans  |  Contributions CA$200.00  |  Planned G/S %1 / %2  |  "
                             "Actual G/S CA$85.00 / CA$104.00")
                  .arg(goldBuy, silverBuy));

    // The Dashboard values the bought metal at the live prices (0.02 oz at 4,000 and 2 oz
    // at 50) beside the two deposits less the buys; its plan card follows the next plan.
    const QStringList bought = Dashboard();
    // Gold 0.02 oz × 4000 = 80 and silver 2 oz × 50 = 100; cash is 200 contributed + 200 deposited
    // − 85 − 104 = 211; the total of 391 gives 80/391 = 20.5%, 100/391 = 25.6% and 211/391 =
    // 54.0%.
    EXPECT_EQ(bought.mid(0, 3),
              QStringList({"CA$80.00  (20.5%)", "CA$100.00  (25.6%)", "CA$211.00  (54.0%)"}));
    // Cost comes from the dealer totals and market value from the live prices, so unrealized is 80
    // − 85 = −5.00 and 100 − 104 = −4.00, shown in parentheses.
    EXPECT_EQ(bought[3].split(QStringLiteral("\r\n")).mid(0, 3),
              QStringList({"Gold: 0.02000000 fine oz  |  Cost CA$85.00  |  Market CA$80.00  |  "
                           "Unrealized CA$(5.00)",
                           "Silver: 2.00000000 fine oz  |  Cost CA$104.00  |  Market CA$100.00  "
                           "|  Unrealized CA$(4.00)",
                           "Cash: CA$211.00  |  Metal cost: CA$189.00"}));
    // Recalculating with a new contribution updates the Dashboard's plan card to the same values
    // as the page's cards.
    Edit(QStringLiteral("ContributionEdit"))->setText(QStringLiteral("150"));
    Click(QStringLiteral("CalculatePlanButton"));
    const QStringList planCard = Dashboard()[4].split(QStringLiteral("\r\n"));
    ASSERT_EQ(planCard.size(), 7);
    EXPECT_EQ(
        planCard.mid(1, 4),
        QStringList({QStringLiteral("Weekly contribution: CA$150.00"),
                     QStringLiteral("Buy gold: ") + Text(QStringLiteral("BuyGoldValue")),
                     QStringLiteral("Buy silver: ") + Text(QStringLiteral("BuySilverValue")),
                     QStringLiteral("Retain cash: ") + Text(QStringLiteral("RetainCashValue"))}));
}

// A database trigger makes the plan's completion fail after the dealer rows were committed; the
// rows stay, the plan keeps waiting, and the pages still reload.
TEST_F(WeeklyPlanPageTest, AFailedPlanCompletionStillShowsTheImportedRows)
{
    Start(4000, 50);
    OpenPage();
    ImplementWithYes();
    // The spy starts after implementing, so the single notice it counts comes from the import.
    QSignalSpy changed(&FWindow->Session(), &TVTRPortfolioSession::LedgerChanged);
    FDialogs.Clear();
    // The dealer's rows are committed one by one before the plan is completed, which the
    // database then refuses.
    FWindow->Database()->Connection().exec(
        "CREATE TRIGGER refuse_completion BEFORE UPDATE ON weekly_plans BEGIN SELECT "
        "RAISE(ABORT, 'The weekly plan is locked.'); END");
    FDialogs.QueueFile(WriteCsv(QStringLiteral("dealer.csv"), DealerBuys));
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();

    // The import's report, with why the plan still waits.
    const QString waits = QStringLiteral(
        "The awaiting weekly plan could not be completed: The weekly plan is locked. Import the "
        "CSV again to complete it; the rows already imported are skipped.");
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.startsWith(QStringLiteral("Rows read: 3")))
        << FDialogs.Shown()[0].Text.toStdString();
    EXPECT_TRUE(FDialogs.Shown()[0].Text.endsWith(QStringLiteral("\r\n\r\n") + waits));
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), waits);
    // Four rows: the plan's contribution plus the three CSV rows, kept despite the failed
    // completion.
    EXPECT_EQ(StoredTransactions().size(), 4);
    EXPECT_EQ(StoredPlans().first().Status, "AWAITING_CSV");
    // The history was reloaded and the other pages were told: they show the kept rows.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(HistoryRow(0)[8], "Awaiting SGB CSV");
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), "4");
    // The same 20.5 / 25.6 / 54.0 split as after a full completion, because the ledger holds the
    // same rows.
    EXPECT_EQ(Dashboard().mid(0, 3),
              QStringList({"CA$80.00  (20.5%)", "CA$100.00  (25.6%)", "CA$211.00  (54.0%)"}));
    EXPECT_EQ(ButtonStates(), std::vector<bool>({false, true, true}));
}

// Makes both the completion and the history reload fail; the completion's error goes into the
// import's single dialog, while the reload's error is only logged.
TEST_F(WeeklyPlanPageTest, AReloadFailingAfterAFailedCompletionIsLoggedNotShownTwice)
{
    Start(4000, 50);
    OpenPage();
    ImplementWithYes();
    QSignalSpy changed(&FWindow->Session(), &TVTRPortfolioSession::LedgerChanged);
    FDialogs.Clear();
    // The plans can be read until the ledger holds more than the plan's contribution;
    // then every read of them fails, both the plan's completion and the history reload.
    SQLite::Database &connection = FWindow->Database()->Connection();
    // Renames the table and puts a view under its old name, so every read of weekly_plans goes
    // through the view.
    connection.exec("ALTER TABLE weekly_plans RENAME TO weekly_plans_kept");
    // With more than one ledger row the CASE yields the smallest 64-bit integer, whose absolute
    // value SQLite cannot represent, so reads fail with the integer overflow error; with one row
    // it yields 0 and the plan can still be read.
    connection.exec(
        "CREATE VIEW weekly_plans AS SELECT * FROM weekly_plans_kept WHERE abs(CASE WHEN "
        "(SELECT COUNT(*) FROM transactions) > 1 THEN -9223372036854775807 - 1 ELSE 0 END) >= 0");
    FDialogs.QueueFile(WriteCsv(QStringLiteral("dealer.csv"), DealerBuys));
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();

    // One box: the import's report, with the completion's failure; the reload's goes to the
    // log.
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.endsWith(QStringLiteral(
        "The awaiting weekly plan could not be completed: integer overflow. Import the CSV "
        "again to complete it; the rows already imported are skipped.")))
        << FDialogs.Shown()[0].Text.toStdString();
    // The CSV rows are kept: the contribution plus three imported rows.
    EXPECT_EQ(StoredTransactions().size(), 4);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), "4");
    // Scans the captured log for the reload's error line; on failure the whole log is printed to
    // show what was logged instead.
    bool logged = false;
    for (const QString &line : LogMessages())
        logged = logged
            || line.startsWith(
                QStringLiteral("[ERROR] Reloading the weekly plan history after an import: "));
    EXPECT_TRUE(logged) << LogMessages().join('\n').toStdString();
}

// A contribution of spaces only is refilled to its default, a premium of spaces is kept as typed
// and refused, and an empty premium is refilled.
TEST_F(WeeklyPlanPageTest, APremiumBoxOfBlanksIsKeptWhereABlankContributionIsRefilled)
{
    Start(4000, 50);
    OpenPage();
    Edit(QStringLiteral("ContributionEdit"))->setText(QStringLiteral("  "));
    Edit(QStringLiteral("GoldPremiumEdit"))->setText(QStringLiteral("  "));
    Edit(QStringLiteral("SilverPremiumEdit"))->clear();
    // Calls the page's refresh directly, so the refill rules run on the boxes just edited.
    Frame()->RefreshData();
    EXPECT_EQ(EditText(QStringLiteral("ContributionEdit")), "200.00");
    EXPECT_EQ(EditText(QStringLiteral("GoldPremiumEdit")), "  ");
    EXPECT_EQ(EditText(QStringLiteral("SilverPremiumEdit")), "1.42");
    // The blanks are read as the user's entry, and refused inline.
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), "Gold SGB premium must contain a valid number.");
    // The refused premium leaves no plan, so all six cards show the dash and no dialog appears.
    EXPECT_EQ(Cards(), QStringList(6, Dash));
    EXPECT_TRUE(FDialogs.Shown().empty());
}

// Resizes the history card across the width below which the two buttons no longer fit at the right
// and move to the left margin.
TEST_F(WeeklyPlanPageTest, HistoryButtonsKeepToTheRightEdgeUntilTheCardIsTooNarrow)
{
    Start(4000, 50);
    OpenPage();
    QWidget *card = Widget(QStringLiteral("PlanHistoryCard"));
    const TVTRFlatButton *exportButton = Button(QStringLiteral("ExportHistoryButton"));
    const TVTRFlatButton *removeButton = Button(QStringLiteral("RemoveAwaitingButton"));
    // Both buttons side by side with their margins need 20 + 130 + 12 + 190 + 20 pixels.
    const int needed = 20 + exportButton->width() + 12 + removeButton->width() + 20;
    // One width to try: its label for the trace, the card width, and whether the buttons should
    // keep to the right edge.
    struct TRow
    {
        const char *Name;
        int Width;
        bool AtTheRight;
    };
    const TRow rows[] = {
        {"wide", 1200, true},
        {"just wide enough", needed, true},
        {"one pixel too narrow", needed - 1, false},
        {"narrow", 200, false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // No events are processed after the resize, so the buttons must be placed during the
        // resize itself.
        card->resize(row.Width, card->height());
        // The export button always sits 12 pixels left of the remove button.
        EXPECT_EQ(exportButton->geometry().right() + 1 + 12, removeButton->x());
        // At or above the needed width the remove button ends 20 pixels from the right edge; below
        // it the export button starts at the left margin of 20.
        if (row.AtTheRight)
            EXPECT_EQ(card->width() - (removeButton->geometry().right() + 1), 20);
        else
            EXPECT_EQ(exportButton->x(), 20);
    }
}

// Tries four window sizes and checks that the three action buttons keep their sizes, show their
// whole captions, stay inside their card uncovered, and can be scrolled to.
TEST_F(WeeklyPlanPageTest, TheActionButtonsAreWholeAndWithinReachAtEveryWindowSize)
{
    Start(4000, 50);
    OpenPage();
    struct TRow
    {
        const char *Name;
        QSize Window;
        // Whether this size is one where the exact button positions are checked.
        bool DocumentedPlaces;
    };
    // Logical sizes: the default window, its minimum, and a 1920 x 1080 screen at 200 %.
    const TRow rows[] = {
        {"default window", QSize(1280, 820), false},
        {"minimum window", QSize(1050, 680), false},
        {"1080p at 200 %", QSize(960, 520), false},
        {"wide window", QSize(1600, 900), true},
    };
    const QStringList names {"CalculatePlanButton", "ImplementPlanButton", "ImportCsvButton"};
    // Expected widths, in the same order as names; each button is 32 pixels high.
    const int widths[] = {170, 180, 230};
    // Clears the window's minimum so the 960 × 520 row can shrink it below the minimum window
    // size.
    FWindow->setMinimumSize(0, 0);
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FWindow->resize(row.Window);
        // Lets the layouts run after the resize before any geometry is read.
        QApplication::processEvents();
        // The buttons sit directly in their card; the card's grandparent is the scrolled content
        // that holds the page's sections.
        QWidget *card = Button(names[0])->parentWidget();
        QWidget *content = card->parentWidget()->parentWidget();
        // The sections of the page follow one another: a card that grew pushes the next down.
        int sectionTop = 0;
        for (const QWidget *section :
             content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            EXPECT_EQ(section->y(), sectionTop);
            // Heights accumulate, so any gap or overlap between sections shifts every later
            // expected top.
            sectionTop += section->height();
        }
        for (int index = 0; index < names.size(); ++index) {
            SCOPED_TRACE(names[index].toStdString());
            TVTRFlatButton *button = Button(names[index]);
            const QRect place = button->geometry();
            EXPECT_EQ(place.size(), QSize(widths[index], 32));
            // The caption fits between the button's 4-pixel paddings: not cut to "IMPORT U".
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), place.width() - 8)
                << button->text().toStdString();
            // The whole button must lie inside the card's own rectangle, not merely overlap it.
            EXPECT_TRUE(card->rect().contains(place)) << place.x() << "," << place.y() << " in "
                                                      << card->width() << "x" << card->height();
            // Nothing else of the card covers it, and the page scrolls far enough to show it.
            for (const QWidget *other : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // Only visible siblings count; hidden ones take no room on screen.
                if (other != button && other->isVisible()) {
                    EXPECT_FALSE(other->geometry().intersects(place))
                        << other->objectName().toStdString();
                }
            }
            // The button's bottom edge, mapped into the scrolled content, must lie within the
            // content's height, or scrolling could not reach it.
            EXPECT_LE(button->mapTo(content, QPoint(0, place.height())).y(), content->height());
        }
        if (row.DocumentedPlaces) {
            // The gaps follow from the widths: 540 + 170 + 14 = 724 and 724 + 180 + 14 = 918, all
            // on one row at y 78.
            EXPECT_EQ(Button(names[0])->pos(), QPoint(540, 78));
            EXPECT_EQ(Button(names[1])->pos(), QPoint(724, 78));
            EXPECT_EQ(Button(names[2])->pos(), QPoint(918, 78));
        }
    }
}

// Forces the import button on while no plan waits, to check that the handler itself refuses before
// any file dialog opens.
TEST_F(WeeklyPlanPageTest, AWaitingPlanCannotBeImportedWithoutOne)
{
    Start(4000, 50);
    OpenPage();
    // A real click on a disabled button does nothing, so the button is enabled by hand.
    Button(QStringLiteral("ImportCsvButton"))->setEnabled(true);
    Click(QStringLiteral("ImportCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"There is no implemented weekly plan awaiting an updated SGB CSV."}));
    EXPECT_TRUE(FDialogs.FileDialogTitles().isEmpty());
}

// Holdings already past their targets leave the whole contribution in cash, and a plan with
// nothing to buy completes as soon as it is implemented, with no CSV to wait for.
TEST_F(WeeklyPlanPageTest, ImplementingWithNoMetalToBuyCompletesAtOnce)
{
    // Both metals above their targets: the contribution stays in cash.
    Start(4000, 50);
    // At 4000 and 50, the 1 oz of gold and the 80 oz of silver are worth 4000 each, and all 8000
    // contributed is spent, leaving 0 cash.
    Record("CONTRIBUTION", "CASH", 0, 8000);
    Record("BUY", "GOLD", 1, 4000);
    Record("BUY", "SILVER", 80, 4000);
    OpenPage();
    ASSERT_EQ(Text(QStringLiteral("BuyGoldValue")), "CA$0.00");
    ASSERT_EQ(Text(QStringLiteral("BuySilverValue")), "CA$0.00");

    ImplementWithYes();
    const QString status = QStringLiteral("Plan #1 completed. No metal purchase was recommended.");
    EXPECT_EQ(FDialogs.Texts().last(), status);
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), status);
    EXPECT_EQ(ButtonStates(), std::vector<bool>({true, false, false}));
    ASSERT_EQ(StoredPlans().size(), 1);
    EXPECT_EQ(StoredPlans()[0].Status, "COMPLETED");
    // Four rows: the three recorded above plus the plan's contribution.
    EXPECT_EQ(StoredTransactions().size(), 4);
    EXPECT_EQ(HistoryRow(0)[8], "Completed");
}

// Removing a waiting plan asks through a warning whose default is No, then deletes the plan
// together with its contribution row.
TEST_F(WeeklyPlanPageTest, RemovingAWaitingPlanRemovesItsContributionToo)
{
    Start(4000, 50);
    OpenPage();
    ImplementWithYes();
    // The contribution, now in the ledger, is the plan's cash.
    const QString fundedCash = Text(QStringLiteral("CurrentCashValue"));
    ASSERT_EQ(fundedCash, QStringLiteral("CA$200.00  (100.0%)"));
    ASSERT_EQ(StoredTransactions().size(), 1);
    FDialogs.Clear();

    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("RemoveAwaitingButton"));
    const QString removed
        = QStringLiteral("Awaiting weekly plan #1 and its contribution transaction were removed.");
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Warning);
    EXPECT_EQ(FDialogs.Shown()[0].Text,
              "Remove weekly plan #1?\r\n\r\nThe contribution transaction of CA$200.00 will also "
              "be deleted.\r\n\r\nUse this only when the plan was implemented by mistake and the "
              "Silver Gold Bull purchases have not been completed.");
    // No is the default answer, so pressing Enter in the warning keeps the plan.
    EXPECT_EQ(FDialogs.Shown()[0].Default, TVTRDefaultAnswer::No);
    EXPECT_EQ(FDialogs.Shown()[1].Text, removed);
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), removed);
    // The cards no longer count the removed contribution.
    EXPECT_NE(Text(QStringLiteral("CurrentCashValue")), fundedCash);
    EXPECT_TRUE(StoredPlans().isEmpty());
    EXPECT_TRUE(StoredTransactions().isEmpty());
    EXPECT_EQ(ButtonStates(), std::vector<bool>({true, false, false}));
    EXPECT_EQ(Text(QStringLiteral("PlanHistorySummary")), "No implemented weekly plans yet.");
}

// A database from before such deletes were refused may hold a plan whose contribution is
// gone: removing it does not claim to delete the contribution again.
TEST_F(WeeklyPlanPageTest, RemovingAPlanWhoseContributionWasDeletedBeforeSaysSo)
{
    Start(4000, 50);
    OpenPage();
    ImplementWithYes();
    ASSERT_EQ(StoredTransactions().size(), 1);
    // Deletes the contribution directly in the table, outside the page, to build a plan whose
    // contribution is already gone.
    FWindow->Database()->Connection().exec("DELETE FROM transactions");
    // Leaving and reopening the page reloads it, so it sees the deleted row.
    ClickNav(QStringLiteral("Dashboard"));
    OpenPage();
    FDialogs.Clear();

    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("RemoveAwaitingButton"));
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.contains(
        QStringLiteral("The contribution transaction of CA$200.00 was already deleted from the "
                       "ledger.")))
        << FDialogs.Shown()[0].Text.toStdString();
    const QString removed = QStringLiteral("Awaiting weekly plan #1 was removed. Its contribution "
                                           "transaction had already been deleted from the ledger.");
    EXPECT_EQ(FDialogs.Shown()[1].Text, removed);
    EXPECT_EQ(Text(QStringLiteral("PlanStatus")), removed);
    EXPECT_TRUE(StoredPlans().isEmpty());
}

// No at the implement question, then No at the remove warning: each leaves the database and the
// buttons as they were.
TEST_F(WeeklyPlanPageTest, NoAtAnyConfirmationStoresNothing)
{
    Start(4000, 50);
    OpenPage();
    // A No answer ends the click right after the question, so only that one dialog is shown.
    FDialogs.QueueAnswer(false);
    Click(QStringLiteral("ImplementPlanButton"));
    EXPECT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_TRUE(StoredPlans().isEmpty());
    EXPECT_TRUE(StoredTransactions().isEmpty());
    EXPECT_EQ(EditText(QStringLiteral("ContributionEdit")), "200.00");
    EXPECT_EQ(ButtonStates(), std::vector<bool>({true, false, false}));

    ImplementWithYes();
    ASSERT_EQ(StoredPlans().size(), 1);
    FDialogs.Clear();
    FDialogs.QueueAnswer(false);
    Click(QStringLiteral("RemoveAwaitingButton"));
    EXPECT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(StoredPlans().size(), 1);
    EXPECT_EQ(StoredTransactions().size(), 1);
    EXPECT_EQ(ButtonStates(), std::vector<bool>({false, true, true}));
}

// Each case puts one implausible value into an otherwise valid page and clicks implement; the
// error dialog must name the limit, and nothing may reach the database or the Dashboard.
TEST_F(WeeklyPlanPageTest, ImplausibleEntriesAreRefusedAndNoPlanIsStored)
{
    Start(4000, 50);
    OpenPage();
    // The Dashboard texts before any attempt, compared again after each refused one.
    const QStringList dashboard = Dashboard();
    // 1e308 and the twenty-digit number exceed the upper limit; 1e-320 is above 0 yet below 0.01,
    // so it is refused too.
    const QString contribution
        = QStringLiteral("The planned contribution must be 0 or between 0.01 and 1,000,000,000.");
    struct TCase
    {
        const char *Name;
        const char *Box;
        const char *Text;
        QString Message;
    };
    const TCase cases[] = {
        {"a contribution of 1e308", "ContributionEdit", "1e308", contribution},
        {"a contribution of twenty digits", "ContributionEdit", "12345678901234567890",
         contribution},
        {"a contribution of 1e-320", "ContributionEdit", "1e-320", contribution},
        {"a gold premium of 1e308", "GoldPremiumEdit", "1e308",
         QStringLiteral("The gold premium per ounce must be between 0 and the gold reference "
                        "price (4,000).")},
        {"a silver premium of twenty digits", "SilverPremiumEdit", "12345678901234567890",
         QStringLiteral("The silver premium per ounce must be between 0 and the silver reference "
                        "price (50).")},
        // The date picker reaches 1753 with the arrow keys.
        {"a plan date of 1753", nullptr, nullptr,
         QStringLiteral("The weekly plan date must be between 2000-01-01 and 2099-12-31.")},
    };
    auto *date = FWindow->findChild<QDateEdit *>(QStringLiteral("PlanDatePicker"));
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Resets every input to a valid value first, so each case sees only its own bad value and
        // not the previous case's.
        Edit(QStringLiteral("ContributionEdit"))->setText(QStringLiteral("200.00"));
        Edit(QStringLiteral("GoldPremiumEdit"))->setText(QStringLiteral("71.04"));
        Edit(QStringLiteral("SilverPremiumEdit"))->setText(QStringLiteral("1.42"));
        date->setDate(QDate(2026, 7, 17));
        // A null box marks the date case; the other cases write their text into the named box.
        if (row.Box)
            Edit(QLatin1String(row.Box))->setText(QLatin1String(row.Text));
        else
            date->setDate(QDate(1753, 1, 1));
        FDialogs.Clear();

        Click(QStringLiteral("ImplementPlanButton"));
        ASSERT_EQ(FDialogs.Shown().size(), 1u);
        EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
        EXPECT_EQ(FDialogs.Shown()[0].Text, row.Message);
        EXPECT_TRUE(StoredPlans().isEmpty());
        EXPECT_TRUE(StoredTransactions().isEmpty());
        // A refused implement must leave the Dashboard unchanged.
        EXPECT_EQ(Dashboard(), dashboard);
    }
}

// When typed key by key, a grouped contribution is accepted only with separators where the page
// itself would place them.
TEST_F(WeeklyPlanPageTest, AContributionTypedAsThePageShowsAmountsIsImplemented)
{
    Start(4000, 50);
    OpenPage();
    QLineEdit *contribution = Edit(QStringLiteral("ContributionEdit"));
    // Clears the box with Delete over a full selection, then types each character, as a user
    // would.
    const auto retype = [contribution](const QString &AText) {
        contribution->setFocus();
        contribution->selectAll();
        QTest::keyClick(contribution, Qt::Key_Delete);
        QTest::keyClicks(contribution, AText);
    };

    // A separator the page would never place is a typo, not a thousand.
    retype(QStringLiteral("1,00.00"));
    Click(QStringLiteral("ImplementPlanButton"));
    // The bad grouping makes the contribution unreadable, so it is refused before any question is
    // asked.
    EXPECT_EQ(FDialogs.Texts(), QStringList({"Contribution must contain a valid number."}));
    EXPECT_TRUE(StoredPlans().isEmpty());
    EXPECT_TRUE(StoredTransactions().isEmpty());

    FDialogs.Clear();
    retype(QStringLiteral("1,000.00"));
    ImplementWithYes();
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Question);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.contains(
        QStringLiteral("Contribution to record: CA$1,000.00\r\n")))
        << FDialogs.Shown()[0].Text.toStdString();
    ASSERT_EQ(StoredPlans().size(), 1);
    // 1,000.00 is stored as 1000, both in the plan and in its contribution row.
    EXPECT_EQ(StoredPlans()[0].ContributionAmount, 1000);
    ASSERT_EQ(StoredTransactions().size(), 1);
    EXPECT_EQ(StoredTransactions()[0].TransactionType, "CONTRIBUTION");
    EXPECT_EQ(StoredTransactions()[0].OriginalAmount, 1000);
}

// Builds three plans directly through the repositories (one completed by hand, one with nothing to
// buy, one waiting) and checks the exported CSV byte for byte.
TEST_F(WeeklyPlanPageTest, ExportWritesEveryPlanAsCsv)
{
    Start(4000, 50);
    SQLite::Database &connection = FWindow->Database()->Connection();
    TVTRWeeklyPlanRepository plans(&connection);
    TVTRTransactionRepository transactions(&connection, FClock, FFormat);
    // Implements a plan with fixed prices and premiums and the given amounts; estimated ounces
    // divide each buy by spot plus premium, 4000.125 + 71.04 = 4071.165 and 50 + 1.42 = 51.42.
    const auto implement = [&](int ADay, double AContribution, double AGold, double ASilver) {
        TVTRWeeklyPlanInput input;
        input.PlanDate = test::Day(2026, 7, ADay);
        input.BaseCurrency = QStringLiteral("CAD");
        input.PlannedContribution = AContribution;
        input.GoldPrice = 4000.125;
        input.SilverPrice = 50;
        input.GoldPremiumPerOunce = 71.04;
        input.SilverPremiumPerOunce = 1.42;
        TVTRWeeklyPlanResult result;
        result.GoldBuyAmount = AGold;
        result.SilverBuyAmount = ASilver;
        result.CashRetainedAmount = AContribution - AGold - ASilver;
        result.EstimatedGoldFineOunces = AGold / 4071.165;
        result.EstimatedSilverFineOunces = ASilver / 51.42;
        result.ProjectedGoldPercent = 40;
        result.ProjectedSilverPercent = 40;
        result.ProjectedCashPercent = 20;
        ImplementWeeklyPlan(connection, plans, transactions, input, result, 1.37);
    };
    implement(3, 200, 100, 80);
    // Completes plan #1 with 95.50 of gold and 82.00 of silver actually bought, 0.0234 and 1.6
    // ounces, as its export row shows.
    plans.CompleteOldestAwaitingPlan(95.5, 82, 0.0234, 1.6);
    // A plan with no contribution and no buys; in the export it is already Completed.
    implement(10, 0, 0, 0);
    implement(17, 250, 120, 0);
    OpenPage();

    // The export target, queued next as the file dialog's answer.
    const QString path = QDir(FAppData.Path()).filePath(QStringLiteral("plans.csv"));
    FDialogs.QueueFile(path);
    Click(QStringLiteral("ExportHistoryButton"));
    EXPECT_EQ(FDialogs.FileDialogTitles(), QStringList({"Export weekly plan history"}));
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({QStringLiteral("Weekly plan history exported to:\r\n")
                           + QDir::toNativeSeparators(path)}));
    // Rows run newest first. For plan 3: 120 / 4071.165 = 0.02947559 oz, and 250 − 120 = 130
    // retained. For plan 1: 100 / 4071.165 = 0.02456299 oz, 80 / 51.42 = 1.55581486 oz, and a
    // variance of 95.50 − 100 = −4.50. The gold spot keeps its third decimal.
    EXPECT_EQ(
        test::ReadFileBytes(path),
        QByteArray("\xEF\xBB\xBF"
                   "Plan ID,Plan Date,Status,Currency,Contribution,Gold Spot,Gold Premium,Silver "
                   "Spot,Silver Premium,Recommended Gold,Actual Gold,Gold Variance,Recommended "
                   "Silver,Actual Silver,Silver Variance,Cash Retained,Estimated Gold Oz,Actual "
                   "Gold Oz,Estimated Silver Oz,Actual Silver Oz,Projected Gold %,Projected Silver "
                   "%,Projected Cash %\r\n"
                   "3,\"2026-07-17\",\"Awaiting SGB CSV\",\"CAD\",250.00,4000.125,71.04,50.00,1.42,"
                   "120.00,0.00,-120.00,0.00,0.00,0.00,130.00,0.02947559,0.00000000,0.00000000,"
                   "0.00000000,40.0000,40.0000,20.0000\r\n"
                   "2,\"2026-07-10\",\"Completed\",\"CAD\",0.00,4000.125,71.04,50.00,1.42,0.00,"
                   "0.00,0.00,0.00,0.00,0.00,0.00,0.00000000,0.00000000,0.00000000,0.00000000,"
                   "40.0000,40.0000,20.0000\r\n"
                   "1,\"2026-07-03\",\"Completed\",\"CAD\",200.00,4000.125,71.04,50.00,1.42,"
                   "100.00,95.50,-4.50,80.00,82.00,2.00,20.00,0.02456299,0.02340000,1.55581486,"
                   "1.60000000,40.0000,40.0000,20.0000\r\n"));

    // A file that cannot be written is reported as unexpected, and nothing is left behind.
    FDialogs.Clear();
    // A folder that does not exist makes the write fail.
    const QString unwritable = QDir(FAppData.Path()).filePath(QStringLiteral("missing/plans.csv"));
    FDialogs.QueueFile(unwritable);
    Click(QStringLiteral("ExportHistoryButton"));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.contains(
        QStringLiteral("The weekly plan history could not be written to")));
    // No file is left under that path after the failure.
    EXPECT_FALSE(QFile::exists(unwritable));
}

// Builds one completed plan and one waiting plan, checks that the newest is selected, then selects
// the completed one and finally nothing, watching the detail memo and the remove button.
TEST_F(WeeklyPlanPageTest, SelectingAPlanShowsItsDetailsAndAllowsRemovingOnlyAWaitingOne)
{
    Start(4000, 50);
    SQLite::Database &connection = FWindow->Database()->Connection();
    TVTRWeeklyPlanRepository plans(&connection);
    TVTRTransactionRepository transactions(&connection, FClock, FFormat);
    TVTRWeeklyPlanInput input;
    input.PlanDate = test::Day(2026, 7, 10);
    input.BaseCurrency = QStringLiteral("CAD");
    input.PlannedContribution = 200;
    input.GoldPrice = 4000;
    input.SilverPrice = 50;
    TVTRWeeklyPlanResult result;
    result.GoldBuyAmount = 200;
    // Gold takes the whole 200 here; the other result fields keep their defaults.
    ImplementWeeklyPlan(connection, plans, transactions, input, result, 0);
    // Plan 1 is completed with 190 of gold, 0.05 oz, and no silver.
    plans.CompleteOldestAwaitingPlan(190, 0, 0.05, 0);
    input.PlanDate = test::Day(2026, 7, 17);
    ImplementWeeklyPlan(connection, plans, transactions, input, result, 0);
    OpenPage();

    // The newest, waiting plan comes first and is selected.
    EXPECT_EQ(History()->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_TRUE(Button(QStringLiteral("RemoveAwaitingButton"))->isEnabled());
    EXPECT_EQ(Memo(QStringLiteral("PlanDetail"))->toPlainText().split('\n').value(3),
              "Actual purchases are pending the updated Silver Gold Bull CSV.");

    const QRect second = History()->visualRect(History()->model()->index(1, 0));
    // Clicks the centre of row 1's first cell, which selects the older, completed plan.
    QTest::mouseClick(History()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    // 190 − 200 = −10.00, and −10 / 200 = −5.0%; silver's recommendation was 0, so its percentage
    // is n/a.
    EXPECT_EQ(Memo(QStringLiteral("PlanDetail"))->toPlainText().split('\n').value(3),
              "Actual: Gold CA$190.00 (0.05000000 oz), variance CA$-10.00 / -5.0%  |  Silver "
              "CA$0.00 (0.00000000 oz), variance CA$0.00 / n/a");
    EXPECT_FALSE(Button(QStringLiteral("RemoveAwaitingButton"))->isEnabled());

    // With no selection, the memo falls back to its prompt.
    History()->selectionModel()->clearSelection();
    EXPECT_EQ(Memo(QStringLiteral("PlanDetail"))->toPlainText(),
              "Select a weekly plan to review its calculation inputs and actual variance.");
    // Forced on anyway, the button still refuses without a selection.
    Button(QStringLiteral("RemoveAwaitingButton"))->setEnabled(true);
    Click(QStringLiteral("RemoveAwaitingButton"));
    EXPECT_EQ(FDialogs.Texts(), QStringList({"Select the awaiting weekly plan to remove."}));
    EXPECT_EQ(StoredPlans().size(), 2);
}

// A frame built without a parent fills its price boxes from the quotes it is given, but fills no
// defaults and calculates no plan until it is placed in the window.
TEST_F(WeeklyPlanPageTest, APageWaitsToBePlaced)
{
    Start(4000, 50);
    // The services the frame needs, taken from the fixture, with null as the last one.
    const TVTRPageServices services {FClock, FFormat, FDialogs, nullptr};
    auto loose = std::make_unique<TVTRWeeklyPlanFrame>(nullptr, FWindow->Session(), services);
    // The quotes it follows reach it, but it calculates nothing before it is placed.
    FWindow->Session().ApplyMarketSnapshot(FWindow->CurrentMarketSnapshot());
    loose->RefreshData();
    const auto box = [&](const char *AName) {
        return loose->findChild<QLineEdit *>(QLatin1String(AName))->text();
    };
    EXPECT_EQ(box("GoldPriceEdit"), "4000.00");
    // Contribution and premium stay empty, because the defaults are not filled before placement.
    EXPECT_EQ(box("ContributionEdit"), QString());
    EXPECT_EQ(box("GoldPremiumEdit"), QString());
    EXPECT_EQ(loose->findChild<QLabel *>(QStringLiteral("BuyGoldValue"))->text(), Dash);
}

// Tabs through the page, toggles the live-price box with Space, and fires calculate, implement,
// remove, import and export from the keyboard alone.
TEST_F(WeeklyPlanPageTest, ThePageRunsByKeyboardAlone)
{
    Start(4000, 50);
    OpenPage();
    FWindow->activateWindow();
    // Key events need an active window before focus moves can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    QCheckBox *live = FWindow->findChild<QCheckBox *>(QStringLiteral("UseLivePricesCheck"));

    // Tab walks the inputs in reading order (the date picker's three parts first), then
    // the history.
    Widget(QStringLiteral("PlanDatePicker"))->setFocus();
    QStringList reached {QApplication::focusWidget()->objectName()};
    // Presses Tab up to 20 times and records each widget once, so repeated focus on the same
    // widget, as inside the date picker, collapses to one entry.
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget()->objectName() != reached.last())
            reached << QApplication::focusWidget()->objectName();
    }
    const QStringList expected {"PlanDatePicker",      "ContributionEdit",    "UseLivePricesCheck",
                                "CalculatePlanButton", "ImplementPlanButton", "GoldPriceEdit",
                                "GoldPremiumEdit",     "SilverPriceEdit",     "SilverPremiumEdit"};
    // Only the first nine stops must come in this order; the history's widgets just have to be
    // reachable.
    EXPECT_EQ(reached.mid(0, expected.size()), expected);
    EXPECT_TRUE(reached.contains(QStringLiteral("ExportHistoryButton")));
    EXPECT_TRUE(reached.contains(QStringLiteral("PlanHistoryList")));

    // Space toggles the check box and fires a button; Return and Enter fire the others.
    live->setFocus();
    QTest::keyClick(live, Qt::Key_Space);
    EXPECT_FALSE(live->isChecked());
    EXPECT_FALSE(Edit(QStringLiteral("GoldPriceEdit"))->isReadOnly());
    QLineEdit *contribution = Edit(QStringLiteral("ContributionEdit"));
    contribution->setFocus();
    contribution->selectAll();
    QTest::keyClicks(contribution, QStringLiteral("300"));
    QSignalSpy calculated(&FWindow->Session(), &TVTRPortfolioSession::PlanCalculated);
    Button(QStringLiteral("CalculatePlanButton"))->setFocus();
    // Space on the focused calculate button runs one calculation, with 300 as the contribution and
    // the spot boxes in manual mode.
    QTest::keyClick(Button(QStringLiteral("CalculatePlanButton")), Qt::Key_Space);
    ASSERT_EQ(calculated.count(), 1);
    EXPECT_EQ(FWindow->Session().LastPlan()->Input.PlannedContribution, 300);
    // The box was unticked before calculating, so the plan counts as using manual prices.
    EXPECT_FALSE(FWindow->Session().LastPlanUsedLivePrices());

    FDialogs.QueueAnswer(true);
    Button(QStringLiteral("ImplementPlanButton"))->setFocus();
    // Return fires the focused implement button, and the queued Yes answers its question.
    QTest::keyClick(Button(QStringLiteral("ImplementPlanButton")), Qt::Key_Return);
    ASSERT_EQ(StoredPlans().size(), 1);
    EXPECT_EQ(StoredPlans()[0].ContributionAmount, 300);

    // With a plan waiting, Tab reaches the import button in the implement button's place,
    // and the remove button in the history.
    Widget(QStringLiteral("PlanDatePicker"))->setFocus();
    reached = QStringList {QApplication::focusWidget()->objectName()};
    // Thirty Tabs this time, enough to reach the remove button in the history.
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget()->objectName() != reached.last())
            reached << QApplication::focusWidget()->objectName();
    }
    // Stops 3 to 5: with a plan waiting, import follows calculate where implement used to stand.
    EXPECT_EQ(reached.mid(3, 3),
              QStringList({"CalculatePlanButton", "ImportCsvButton", "GoldPriceEdit"}));
    EXPECT_TRUE(reached.contains(QStringLiteral("RemoveAwaitingButton")));

    // Space asks before removing (No keeps the plan); Enter imports the dealer's file.
    FDialogs.Clear();
    // No keeps the plan, and only the warning is shown.
    FDialogs.QueueAnswer(false);
    Button(QStringLiteral("RemoveAwaitingButton"))->setFocus();
    QTest::keyClick(Button(QStringLiteral("RemoveAwaitingButton")), Qt::Key_Space);
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Warning);
    EXPECT_EQ(StoredPlans().size(), 1);
    FDialogs.QueueFile(WriteCsv(QStringLiteral("dealer.csv"), DealerBuys));
    Button(QStringLiteral("ImportCsvButton"))->setFocus();
    // Enter fires import; the queued file is the full dealer CSV, which completes the plan.
    QTest::keyClick(Button(QStringLiteral("ImportCsvButton")), Qt::Key_Enter);
    WaitForLedgerWork();
    EXPECT_EQ(StoredPlans()[0].Status, "COMPLETED");

    const QString path = QDir(FAppData.Path()).filePath(QStringLiteral("keys.csv"));
    FDialogs.QueueFile(path);
    Button(QStringLiteral("ExportHistoryButton"))->setFocus();
    // Enter on the export button writes the file to the queued path.
    QTest::keyClick(Button(QStringLiteral("ExportHistoryButton")), Qt::Key_Enter);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
} // namespace vtr
