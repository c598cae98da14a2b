/*
 * Drives the Transactions page of a started main window the way a user does, by mouse clicks, Tab
 * and keys, and checks each result in four places: the rows of the list's model, the totals
 * labels, the dashboard cards and the rows the database really holds. The edit form is modal, so
 * each test hands WhenModalOpens the steps to take inside it before the click that opens it; the
 * expectations after that click see the form already closed. Messages, questions and file choices
 * go through FDialogs, whose queued answers and files must be set before the click that asks for
 * them. Imports and exports run beside the window, so tests wait for that work before checking.
 */
#include "main_window_fixture.h"
#include "page_driving.h"
#include "support/model_texts.h"

#include "ledger/ledger_fixture.h"
#include "ledger/transaction_repository.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"
#include "storage/sql.h"
#include "support/test_values.h"
#include "ui/pages/transaction_edit_form.h"
#include "ui/pages/transactions_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace vtr {
namespace {

using test::Day;
using test::PressKey;
using test::PricesPath;
using test::Row;
using test::TabTo;
using test::TTestMainForm;
using test::TVTRScriptedMarketService;
using test::TypeKeys;
using test::WhenModalOpens;

using TForm = TVTRTransactionEditForm;

// The exact error the import shows for the unknown_format.csv data file. Its lines break on \r\n
// pairs and it ends with the columns that file's header holds; both the import and the
// failed-refresh tests compare against it whole.
const QString NotRecognised
    = QStringLiteral("The Silver Gold Bull CSV format was not recognized.\r\n\r\nDetected "
                     "columns:\r\nWhen, What, Qty");

// Adds page-level helpers to the main-window fixture: reading the list, the totals and the cards,
// counting stored rows behind the session's back, and filling the edit form by keys.
class TransactionsPageTest : public test::MainWindowTest
{
protected:
    // A CAD plan of 17 July 2026 implemented with AContribution, waiting for the dealer CSV
    // to buy AGold and ASilver at 3,500 and 40; returns its id.
    qint64 ImplementAwaitingPlan(double AContribution, double AGold, double ASilver)
    {
        // Only the fields the session needs to store the plan are filled; the rest of the
        // calculated plan keeps its defaults.
        TVTRCalculatedWeeklyPlan plan;
        TVTRWeeklyPlanInput &input = plan.Input;
        input.PlanDate = Day(2026, 7, 17);
        input.BaseCurrency = QStringLiteral("CAD");
        input.PlannedContribution = AContribution;
        input.GoldPrice = 3500;
        input.SilverPrice = 40;
        TVTRWeeklyPlanResult &result = plan.Result;
        result.GoldBuyAmount = AGold;
        result.SilverBuyAmount = ASilver;
        // What is left of the contribution after both buys, e.g. 250 − 150 − 90 = 10 for the
        // import tests; 200 − 150 − 0 = 50 for the delete test.
        result.CashRetainedAmount = AContribution - AGold - ASilver;
        // Implementing through the window's session stores the plan's contribution as a ledger row
        // and leaves the plan awaiting its dealer CSV, as HasAwaitingCsvPlan then confirms.
        return FWindow->Session().ImplementPlan(plan).PlanID;
    }

    TTestMainForm &Start()
    {
        // Keyboard tests need the window active before they press Tab; EXPECT rather than ASSERT
        // is used because an ASSERT cannot return from a method that returns a reference.
        TTestMainForm &window = StartWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    // The window started with ARows stored through its session, oldest first, and the
    // Transactions page open (unless AOpenPage is false).
    void StartWith(std::initializer_list<TVTRTransaction> ARows, bool AOpenPage = true)
    {
        Start();
        // Each row goes through the session, as a user's addition would, so the page and the
        // totals hear of it; rows are stored in the order given.
        for (const TVTRTransaction &row : ARows)
            FWindow->Session().AddTransaction(row);
        if (AOpenPage)
            OpenPage(QStringLiteral("Transactions"));
    }

    void OpenPage(const QString &APage)
    {
        // The point lies inside every 178 × 40 navigation button of the rail.
        QTest::mouseClick(NavButton(APage), Qt::LeftButton, {}, QPoint(60, 20));
    }

    void Click(const QString &AButton)
    {
        // A point well inside any toolbar button, so the click lands on the button itself rather
        // than its edge.
        QTest::mouseClick(Button(AButton), Qt::LeftButton, {}, QPoint(20, 20));
    }

    QTreeView *List() const
    {
        // Found by object name each time, so a test that recreates the window still gets the
        // current list.
        return FWindow->findChild<QTreeView *>(QStringLiteral("TransactionList"));
    }

    // Texts of one model row in the order the view shows them, after any sort and search, not the
    // order they were stored.
    QStringList ListRow(int ARow) const { return test::RowTexts(*List()->model(), ARow); }

    int ListRows() const { return List()->model()->rowCount(); }

    // Always four texts in this order: gold ounces, silver ounces, cash, and the count of rows in
    // the whole ledger.
    QStringList Totals() const
    {
        return {Text(QStringLiteral("GoldOunces")), Text(QStringLiteral("SilverOunces")),
                Text(QStringLiteral("OpportunityCash")), Text(QStringLiteral("TransactionCount"))};
    }

    QStringList DashboardCards() const
    {
        return {Text(QStringLiteral("GoldValue")), Text(QStringLiteral("SilverValue")),
                Text(QStringLiteral("CashValue"))};
    }

    QString Report() const { return Text(QStringLiteral("HoldingsSummary")); }

    // The window's own connection, so reads here see everything its session committed and a direct
    // statement here changes what the session sees.
    SQLite::Database &Connection() const { return FWindow->Database()->Connection(); }

    int StoredRows() const
    {
        // Counts every stored row whatever the list filters or sorts, which is how tests tell a
        // refused save from a hidden row.
        SQLite::Statement query(Connection(), "SELECT COUNT(*) FROM transactions");
        query.executeStep();
        return query.getColumn(0).getInt();
    }

    TVTRTransactionRepository Repository() const
    {
        // A fresh repository on the window's connection, for reading rows back newest first or
        // adding rows without the session knowing.
        return TVTRTransactionRepository(&Connection(), FClock, FFormat);
    }

    // Clicks a row of the list, the way a user selects it.
    void SelectRow(int ARow)
    {
        // The centre of the row's first cell, clicked on the viewport so the selection model
        // changes as it does for a user.
        const QRect cell = List()->visualRect(List()->model()->index(ARow, 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Fills the dialog by mouse and keys and saves it.
    static void Enter(TForm &AForm, int AType, int AAsset, const QString &AOunces,
                      const QString &AAmount)
    {
        // The type is set first because changing it resets the asset box; an AAsset of −1 keeps
        // the asset the type chose, and empty AOunces leaves that box as the form filled it.
        AForm.findChild<QComboBox *>(QStringLiteral("TransactionType"))->setCurrentIndex(AType);
        if (AAsset >= 0)
            AForm.findChild<QComboBox *>(QStringLiteral("Asset"))->setCurrentIndex(AAsset);
        if (!AOunces.isEmpty())
            Retype(AForm, QStringLiteral("FineOunces"), AOunces);
        Retype(AForm, QStringLiteral("Amount"), AAmount);
        // Saving by the button, not by Return, so the test does not depend on which box holds the
        // focus.
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
    }

    static void Retype(TForm &AForm, const QString &ABox, const QString &AText)
    {
        // Select all and Delete, then typed key by key, so the box's own input handling sees the
        // text as a user would type it.
        auto *edit = AForm.findChild<QLineEdit *>(ABox);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
    }

    void AddByDialog(int AType, int AAsset, const QString &AOunces, const QString &AAmount)
    {
        // The steps are registered first because the click does not return until the modal form
        // has closed.
        WhenModalOpens<TForm>([=](TForm &AForm) { Enter(AForm, AType, AAsset, AOunces, AAmount); });
        Click(QStringLiteral("AddTransactionButton"));
    }

    static QString DataFile(const char *AName)
    {
        // The test data folder comes from a compile-time macro pointing at the sources' import
        // samples.
        return QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/") + QLatin1String(AName);
    }

    QString WriteCsv(const QByteArray &AContent) const
    {
        // Always the same name in the temporary data folder, so a second call overwrites the first
        // file.
        return FAppData.WriteFile(QStringLiteral("trades.csv"), AContent);
    }
};

// Three dealer rows: a deposit of 5,000.00 and two buys; totals with thousands separators are
// quoted so their commas stay inside one field. Cash after import is 5,000 − 2,662.50 − 301.00 =
// 2,036.50.
const QByteArray SmallHistory
    = "Date,Transaction Type,Metal,Quantity,Unit Price,Fees,Total,Currency,Trade ID,Description\r\n"
      "2026-07-06 09:15:00,Deposit,,,,,\"5,000.00\",CAD,T-1,E-transfer\r\n"
      "2026-07-07 10:02:11,Buy,Gold,1,\"2,650.00\",12.50,\"2,662.50\",CAD,T-2,Gold Maple Leaf\r\n"
      "2026-07-07 10:05:42,Buy,Silver,10,30.10,0,301.00,CAD,T-3,Silver Maple Leaf\r\n";

// A first contribution and a buy, both entered without the mouse, must appear in the list, the
// page totals and the dashboard cards at once.
TEST_F(TransactionsPageTest, AContributionAndABuyEnteredByKeyboardReachTheListTotalsAndDashboard)
{
    Start();
    // With an empty ledger every card reads zero in Canadian dollars.
    EXPECT_EQ(DashboardCards(), QStringList({"CA$0.00", "CA$0.00", "CA$0.00"}));

    // TabTo walks the focus by Tab until it reaches the widget; Space then presses it.
    ASSERT_TRUE(TabTo(NavButton(QStringLiteral("Transactions"))));
    PressKey(Qt::Key_Space);
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$0.00", "0"}));

    ASSERT_TRUE(TabTo(Button(QStringLiteral("AddTransactionButton"))));
    WhenModalOpens<TForm>([](TForm &AForm) {
        // Contribution in CAD is where the dialog starts.
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))));
        TypeKeys(QStringLiteral("2000"));
        PressKey(Qt::Key_Return);
    });
    // Space on the add button opens the form, which runs the steps registered just before.
    PressKey(Qt::Key_Space);
    ASSERT_EQ(ListRows(), 1);
    // Columns: date, type, asset, ounces (empty for cash), amount, currency, amount in CAD,
    // source, description. Manual entries take the fixed clock's date.
    EXPECT_EQ(ListRow(0),
              QStringList({"2026-07-17", "Contribution", "CASH", "", "2,000.00", "CAD", "2,000.00",
                           "MANUAL", ""}));
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$2,000.00", "1"}));

    WhenModalOpens<TForm>([](TForm &AForm) {
        ASSERT_TRUE(TabTo(AForm.findChild<QComboBox *>(QStringLiteral("TransactionType"))));
        // Down moves the type from Contribution to Buy, and the form then chooses Silver; Up moves
        // the asset one entry back, to Gold.
        PressKey(Qt::Key_Down); // Buy: the asset turns to Silver
        ASSERT_TRUE(TabTo(AForm.findChild<QComboBox *>(QStringLiteral("Asset"))));
        PressKey(Qt::Key_Up); // Gold
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("FineOunces"))));
        TypeKeys(QStringLiteral("0.5"));
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))));
        TypeKeys(QStringLiteral("1250.50"));
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("Fees"))));
        TypeKeys(QStringLiteral("2.5"));
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("Description"))));
        // Typed with spaces around it; the list shows it trimmed.
        TypeKeys(QStringLiteral("  Maple leaf "));
        PressKey(Qt::Key_Return);
    });
    PressKey(Qt::Key_Space);

    // Newest first: on one date the row stored last.
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(ListRow(0),
              QStringList({"2026-07-17", "Buy", "GOLD", "0.50000000", "1,250.50", "CAD", "1,250.50",
                           "MANUAL", "Maple leaf"}));
    // The first column's UserRole carries the stored id; LoadTransactions returns the newest row
    // first, so both name the buy.
    EXPECT_EQ(List()->model()->index(0, 0).data(Qt::UserRole).toLongLong(),
              Repository().LoadTransactions().first().ID);
    // Cash is 2,000.00 − 1,250.50 = 749.50; the 2.5 fee is stored on the row but not taken from
    // the cash again.
    EXPECT_EQ(Totals(), QStringList({"0.50000000", "0.00000000", "CA$749.50", "2"}));
    EXPECT_EQ(Repository().LoadTransactions().first().FeeAmount, 2.5);

    // No quotes: the gold card shows its cost.
    EXPECT_EQ(DashboardCards(),
              QStringList({"CA$1,250.50 cost", "CA$0.00 cost", "CA$749.50  (100.0%)"}));
    // Without prices each line shows cost only, and the portfolio line says why there is no
    // valuation.
    EXPECT_EQ(Report(),
              QStringLiteral("Gold: 0.50000000 fine oz  |  Cost CA$1,250.50\r\n"
                             "Silver: 0.00000000 fine oz  |  Cost CA$0.00\r\n"
                             "Cash: CA$749.50  |  Metal cost: CA$1,250.50\r\n"
                             "Portfolio: live valuation is incomplete because one or "
                             "more market prices are unavailable."));
    EXPECT_EQ(FDialogs.Texts(), QStringList());
}

// With live prices the dashboard values the holdings and the form offers the live rate when USD is
// chosen.
TEST_F(TransactionsPageTest, LiveQuotesValueTheDashboardAndOfferTheirRateForUsdEntries)
{
    // Gold 2,500, silver 40 and 1.35 CAD per USD, in CAD, as the scripted market service answers.
    FService.SetAnswer(
        PricesPath, 200,
        TVTRScriptedMarketService::PricesBody("CAD", "2026-07-17T13:00:00Z", 2500, 40, 1.35));
    Start();
    // The rows are added only after the prices are applied, so the cards are computed from them.
    ASSERT_TRUE(WaitForMarketRefresh());
    OpenPage(QStringLiteral("Transactions"));
    AddByDialog(0, -1, QString(), QStringLiteral("2000"));
    AddByDialog(1, 1, QStringLiteral("0.5"), QStringLiteral("1250.50"));

    // Gold is 0.5 × 2,500 = 1,250.00 of a total 1,250.00 + 749.50 = 1,999.50, i.e. 62.5 %; cash is
    // 749.50 / 1,999.50, shown as 37.5 %.
    EXPECT_EQ(DashboardCards(),
              QStringList({"CA$1,250.00  (62.5%)", "CA$0.00  (0.0%)", "CA$749.50  (37.5%)"}));
    // Unrealized is 1,250.00 − 1,250.50 = −0.50, shown in parentheses; the gain 1,999.50 −
    // 2,000.00 is the same, and −0.025 % rounds to 0.0 %.
    EXPECT_EQ(Report(),
              QStringLiteral("Gold: 0.50000000 fine oz  |  Cost CA$1,250.50  |  Market CA$1,250.00"
                             "  |  Unrealized CA$(0.50)\r\n"
                             "Silver: 0.00000000 fine oz  |  Cost CA$0.00  |  Market CA$0.00  |  "
                             "Unrealized CA$0.00\r\n"
                             "Cash: CA$749.50  |  Metal cost: CA$1,250.50\r\n"
                             "Portfolio: Value CA$1,999.50  |  Net invested CA$2,000.00  |  Gain "
                             "CA$(0.50)  |  Return 0.0%"));

    QString offeredRate;
    WhenModalOpens<TForm>([&](TForm &AForm) {
        // Index 1 of the currency box is USD; the rate box then shows the live 1.35 with six
        // decimals.
        AForm.findChild<QComboBox *>(QStringLiteral("TransactionCurrency"))->setCurrentIndex(1);
        offeredRate = AForm.findChild<QLineEdit *>(QStringLiteral("CadPerUsd"))->text();
        // Escape closes the form without saving, so the ledger keeps its two rows.
        QTest::keyClick(&AForm, Qt::Key_Escape);
    });
    Click(QStringLiteral("AddTransactionButton"));
    EXPECT_EQ(offeredRate, QStringLiteral("1.350000"));
    EXPECT_EQ(StoredRows(), 2);
}

// The form opens as a CAD contribution dated by the fixed clock, changes its boxes to follow the
// type and currency, and refuses bad entries one at a time while staying open.
TEST_F(TransactionsPageTest, DialogStartsAsAContributionAndFollowsTypeAndCurrency)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    QStringList messagesWhileOpen;
    WhenModalOpens<TForm>([&](TForm &AForm) {
        auto *date = AForm.findChild<QDateEdit *>(QStringLiteral("TransactionDate"));
        auto *type = AForm.findChild<QComboBox *>(QStringLiteral("TransactionType"));
        auto *asset = AForm.findChild<QComboBox *>(QStringLiteral("Asset"));
        auto *ounces = AForm.findChild<QLineEdit *>(QStringLiteral("FineOunces"));
        auto *currency = AForm.findChild<QComboBox *>(QStringLiteral("TransactionCurrency"));
        auto *fees = AForm.findChild<QLineEdit *>(QStringLiteral("Fees"));
        auto *rate = AForm.findChild<QLineEdit *>(QStringLiteral("CadPerUsd"));
        auto *save = AForm.findChild<QPushButton *>(QStringLiteral("SaveButton"));
        EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Add Transaction"));
        EXPECT_EQ(date->date(), QDate(2026, 7, 17));
        // The date box shows the regional short date even though the value is 17 July 2026.
        EXPECT_EQ(date->text(), QStringLiteral("7/17/2026")); // the user's short date
        EXPECT_EQ(type->currentText(), QStringLiteral("Contribution"));
        EXPECT_EQ(asset->currentText(), QStringLiteral("Cash"));
        EXPECT_FALSE(asset->isEnabled());
        EXPECT_EQ(ounces->text(), QStringLiteral("0"));
        EXPECT_FALSE(ounces->isEnabled());
        EXPECT_EQ(currency->currentText(), QStringLiteral("CAD"));
        EXPECT_EQ(fees->text(), QStringLiteral("0"));
        EXPECT_EQ(rate->text(), QStringLiteral("0.000000"));
        EXPECT_FALSE(rate->isEnabled());
        EXPECT_TRUE(save->isDefault());

        // Buy (index 1) picks Silver and enables the asset and ounces boxes.
        type->setCurrentIndex(1);
        EXPECT_EQ(asset->currentText(), QStringLiteral("Silver"));
        EXPECT_TRUE(asset->isEnabled());
        EXPECT_TRUE(ounces->isEnabled());
        asset->setCurrentIndex(1);
        Retype(AForm, QStringLiteral("FineOunces"), QStringLiteral("2"));
        // Index 2 keeps Gold; index 3 returns to Cash and clears and disables the ounces, as a
        // contribution does.
        type->setCurrentIndex(2); // a sale keeps the metal chosen
        EXPECT_EQ(asset->currentText(), QStringLiteral("Gold"));
        type->setCurrentIndex(3);
        EXPECT_EQ(asset->currentText(), QStringLiteral("Cash"));
        EXPECT_FALSE(asset->isEnabled());
        EXPECT_EQ(ounces->text(), QStringLiteral("0"));
        EXPECT_FALSE(ounces->isEnabled());
        type->setCurrentIndex(0);

        // USD with no known rate offers 0, which saving refuses; each refusal keeps the
        // form open.
        rate->clear();
        currency->setCurrentIndex(1);
        EXPECT_TRUE(rate->isEnabled());
        EXPECT_EQ(rate->text(), QStringLiteral("0.000000"));
        // Records after each save whether the form stayed up, so the test can tell a refusal from
        // a save.
        const auto save_ = [&] {
            QTest::mouseClick(save, Qt::LeftButton);
            messagesWhileOpen << (AForm.isVisible() ? QStringLiteral("open")
                                                    : QStringLiteral("closed"));
        };
        // A non-number amount is refused before the fee or rate is looked at.
        Retype(AForm, QStringLiteral("Amount"), QStringLiteral("abc"));
        save_();
        Retype(AForm, QStringLiteral("Amount"), QStringLiteral("10"));
        // With the amount fixed, a negative fee is the next refusal; with the fee fixed, the zero
        // rate is the last.
        Retype(AForm, QStringLiteral("Fees"), QStringLiteral("-1"));
        save_();
        Retype(AForm, QStringLiteral("Fees"), QStringLiteral("0"));
        save_();
        Retype(AForm, QStringLiteral("CadPerUsd"), QStringLiteral("1.25"));
        // Leaving USD disables the rate, and coming back keeps the typed 1.25 as typed, not
        // reformatted to six decimals.
        currency->setCurrentIndex(0);
        EXPECT_FALSE(rate->isEnabled());
        currency->setCurrentIndex(1);
        EXPECT_EQ(rate->text(), QStringLiteral("1.25"));
        save_();
    });
    Click(QStringLiteral("AddTransactionButton"));

    // One message per refused save, in the order the errors were met.
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Actual cash amount must contain a valid number.",
                           "Fees cannot be negative.", "CAD per USD must be greater than zero."}));
    // Three refusals left the form open; the fourth save, with every box valid, closed it.
    EXPECT_EQ(messagesWhileOpen, QStringList({"open", "open", "open", "closed"}));
    ASSERT_EQ(ListRows(), 1);
    // 10.00 USD at 1.25 is 12.50 in the CAD column.
    EXPECT_EQ(ListRow(0),
              QStringList({"2026-07-17", "Contribution", "CASH", "", "10.00", "USD", "12.50",
                           "MANUAL", ""}));
}

// Cancel after typing an amount must leave the ledger and the dialog log empty.
TEST_F(TransactionsPageTest, CancellingTheDialogStoresNothing)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    WhenModalOpens<TForm>([](TForm &AForm) {
        Retype(AForm, QStringLiteral("Amount"), QStringLiteral("100"));
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("CancelButton")),
                          Qt::LeftButton);
    });
    Click(QStringLiteral("AddTransactionButton"));
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(FDialogs.Texts(), QStringList());
}

// Each case fills all four boxes with good values and then spoils one, so each refusal comes from
// that box alone; the form must stay open and store nothing.
TEST_F(TransactionsPageTest, ImplausibleNumbersKeepTheDialogOpenAndStoreNothing)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    const QString cardsBefore = DashboardCards().join(QLatin1Char('|'));
    const QString ounces = QStringLiteral("Fine ounces must be between 0.00000001 and 1,000,000.");
    const QString amount
        = QStringLiteral("Actual cash amount must be between 0.01 and 1,000,000,000.");
    // One box, the text put in it, and the message the refusal must show.
    struct TCase
    {
        const char *Box;
        const char *Text;
        QString Message;
    };
    // Each box is tried with a value far above its range; the ounces and amount boxes also with a
    // long digit string and with 1e-320, a value too small to be a normal double.
    const TCase cases[] = {
        {"FineOunces", "1e308", ounces},
        {"FineOunces", "12345678901234567890", ounces},
        {"FineOunces", "1e-320", ounces},
        {"Amount", "1e308", amount},
        {"Amount", "12345678901234567890", amount},
        {"Amount", "1e-320", amount},
        {"Fees", "1e308", QStringLiteral("Fees must be 0 or between 0.01 and 1,000,000,000.")},
        {"CadPerUsd", "1e308", QStringLiteral("CAD per USD must be between 0.1 and 10.")},
    };
    QStringList expected;
    QStringList stillOpen;
    WhenModalOpens<TForm>([&](TForm &AForm) {
        // Buy and USD enable the ounces and rate boxes, so all four are checked on save.
        AForm.findChild<QComboBox *>(QStringLiteral("TransactionType"))->setCurrentIndex(1);
        AForm.findChild<QComboBox *>(QStringLiteral("TransactionCurrency"))->setCurrentIndex(1);
        for (const TCase &row : cases) {
            Retype(AForm, QStringLiteral("FineOunces"), QStringLiteral("1"));
            Retype(AForm, QStringLiteral("Amount"), QStringLiteral("100"));
            Retype(AForm, QStringLiteral("Fees"), QStringLiteral("0"));
            Retype(AForm, QStringLiteral("CadPerUsd"), QStringLiteral("1.35"));
            Retype(AForm, QLatin1String(row.Box), QLatin1String(row.Text));
            QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("SaveButton")),
                              Qt::LeftButton);
            expected << row.Message;
            // Only texts whose refusal left the form visible are counted; all eight must be.
            if (AForm.isVisible())
                stillOpen << QLatin1String(row.Text);
        }
        // Cancel closes the form so the Click below can return.
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("CancelButton")),
                          Qt::LeftButton);
    });
    Click(QStringLiteral("AddTransactionButton"));

    EXPECT_EQ(FDialogs.Texts(), expected);
    EXPECT_EQ(stillOpen.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$0.00", "0"}));
    EXPECT_EQ(DashboardCards().join(QLatin1Char('|')), cardsBefore);
}

// A buy with Cash as its asset gets past the form but the ledger refuses it, and nothing changes
// anywhere.
TEST_F(TransactionsPageTest, ABuyOfCashPassesTheDialogAndIsRefusedByTheLedger)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    const QString cardsBefore = DashboardCards().join(QLatin1Char('|'));
    // Type 1 (Buy) with asset 0 (Cash) and no ounces.
    AddByDialog(1, 0, QString(), QStringLiteral("100"));
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Buy and sell transactions must use Gold or Silver."}));
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$0.00", "0"}));
    EXPECT_EQ(DashboardCards().join(QLatin1Char('|')), cardsBefore);
}

// A save that fails because the database is busy must show its error over the still-open form,
// keep what was typed, log the error, and succeed on a second save once the lock is gone.
TEST_F(TransactionsPageTest, AnEntryTheDatabaseCannotStoreStaysInTheOpenDialogAndIsLogged)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    // Another program holds the database's write lock.
    SQLite::Database other(FWindow->Database()->DatabasePath().toStdString(),
                           SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes SQLite's write lock, so the session's insert cannot write until this
    // connection rolls back.
    other.exec("BEGIN IMMEDIATE");

    QStringList formWhenShown;
    // Called as each message is shown: it records whether the edit form was the active modal and
    // visible at that moment.
    FDialogs.OnMessage([&](const test::TVTRScriptedDialogs::TShown &) {
        const auto *form = qobject_cast<TForm *>(QApplication::activeModalWidget());
        formWhenShown << (form && form->isVisible() ? QStringLiteral("open")
                                                    : QStringLiteral("closed"));
    });
    QString amountAfterFailure;
    WhenModalOpens<TForm>([&](TForm &AForm) {
        // The first save fails while the other connection holds the lock; the amount box is read
        // after it.
        Enter(AForm, 0, -1, QString(), QStringLiteral("2000"));
        amountAfterFailure = AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))->text();
        // Once the other program lets go, saving the same entry again stores it.
        other.exec("ROLLBACK");
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
    });
    Click(QStringLiteral("AddTransactionButton"));

    const QString busy = QStringLiteral("Another program is using the Vantrell Planner database, "
                                        "so nothing was changed. Try again in a moment.");
    EXPECT_EQ(FDialogs.Texts(), QStringList({busy}));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    // The error appeared while the form was still open over the window.
    EXPECT_EQ(formWhenShown, QStringList({"open"}));
    EXPECT_EQ(amountAfterFailure, QStringLiteral("2000"));
    EXPECT_TRUE(LogMessages().contains(
        QStringLiteral("[ERROR] Adding transaction: EVTRDatabaseBusyError - ") + busy))
        << LogMessages().join(QLatin1Char('\n')).toStdString();
    // Only the second save stored a row.
    EXPECT_EQ(StoredRows(), 1);
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(ListRow(0)[4], QStringLiteral("2,000.00"));
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$2,000.00", "1"}));
}

// Delete needs a selection, asks a warning question defaulting to No, and only a Yes removes the
// row and recalculates totals.
TEST_F(TransactionsPageTest, DeletingAsksFirstAndNoChangesNothing)
{
    // The list shows newest first, so row 0 is the 2 July silver buy.
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400)});
    ASSERT_EQ(ListRows(), 2);

    Click(QStringLiteral("DeleteSelectedButton"));
    // With no row selected the button only says so.
    EXPECT_EQ(FDialogs.Texts(), QStringList({"Select a transaction to delete."}));
    FDialogs.Clear();

    SelectRow(0);
    FDialogs.QueueAnswer(false);
    Click(QStringLiteral("DeleteSelectedButton"));
    // The documented question, then the row it is about; Enter answers No.
    const QString question = QStringLiteral(
        "Delete the selected transaction?\r\n\r\nPortfolio holdings and cost base will be "
        "recalculated.\r\n\r\n2026-07-02 Buy SILVER 400.00 CAD");
    EXPECT_EQ(FDialogs.Texts(), QStringList({question}));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Warning);
    EXPECT_TRUE(FDialogs.Shown()[0].Question);
    EXPECT_EQ(FDialogs.Shown()[0].Default, TVTRDefaultAnswer::No);
    EXPECT_EQ(StoredRows(), 2);
    // After No both rows remain: cash 3,000 − 400 = 2,600.
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "10.00000000", "CA$2,600.00", "2"}));

    FDialogs.Clear();
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("DeleteSelectedButton"));
    EXPECT_EQ(FDialogs.Texts(), QStringList({question}));
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(ListRow(0)[1], QStringLiteral("Contribution"));
    // After Yes only the contribution is left, and cash returns to 3,000.
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$3,000.00", "1"}));
    EXPECT_EQ(DashboardCards(),
              QStringList({"CA$0.00 cost", "CA$0.00 cost", "CA$3,000.00  (100.0%)"}));
}

// The contribution of a plan awaiting its CSV may not be deleted alone; once the plan is
// completed, it deletes like any row and the plan stays completed.
TEST_F(TransactionsPageTest, TheContributionOfAPlanAwaitingItsCsvIsNotDeletedOnItsOwn)
{
    Start();
    TVTRWeeklyPlanRepository plans(&Connection());
    TVTRTransactionRepository transactions = Repository();
    // Implements a plan of 200 with a gold buy of 150; its contribution is the page's only row.
    const qint64 planId = ImplementAwaitingPlan(200, 150, 0);
    OpenPage(QStringLiteral("Transactions"));
    ASSERT_EQ(ListRows(), 1);

    SelectRow(0);
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("DeleteSelectedButton"));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    // Refused with an error, not a question, even though a Yes was queued.
    EXPECT_FALSE(FDialogs.Shown()[0].Question);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_EQ(FDialogs.Shown()[0].Text,
              QStringLiteral("This transaction is the contribution of weekly plan #%1, which is "
                             "awaiting its updated Silver Gold Bull CSV, so it cannot be deleted "
                             "on its own.\r\n\r\nTo undo that plan, select it in the history of "
                             "the Weekly Plan page and click REMOVE AWAITING PLAN; its "
                             "contribution is removed with it.")
                  .arg(planId));
    EXPECT_EQ(StoredRows(), 1);
    // The plan still points at the one stored row.
    EXPECT_EQ(plans.LoadRecentPlans(1).value(0).ContributionTransactionID,
              transactions.LoadTransactions().value(0).ID);

    // Once the plan is completed its contribution is an ordinary row again.
    plans.CompleteOldestAwaitingPlan(150, 0, 0.04, 0);
    FDialogs.Clear();
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("DeleteSelectedButton"));
    // The Yes queued above is now used by a real question.
    EXPECT_TRUE(FDialogs.Shown().at(0).Question);
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(plans.LoadRecentPlans(1).value(0).Status, QStringLiteral("COMPLETED"));
}

// A row picked with the arrow keys and deleted with Space on the Delete button goes the same way a
// clicked one does.
TEST_F(TransactionsPageTest, ARowChosenWithTheArrowKeysIsDeletedByKeyboard)
{
    // false: the page is opened below by keyboard, not by the helper.
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400)},
              false);
    ASSERT_TRUE(TabTo(NavButton(QStringLiteral("Transactions"))));
    PressKey(Qt::Key_Space);
    ASSERT_EQ(ListRows(), 2);

    ASSERT_TRUE(TabTo(List()));
    // Down then Up ends on row 0 with a selection made by keys.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Up);
    const QModelIndexList selected = List()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);

    ASSERT_TRUE(TabTo(Button(QStringLiteral("DeleteSelectedButton"))));
    FDialogs.QueueAnswer(true);
    PressKey(Qt::Key_Space);
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Delete the selected transaction?\r\n\r\nPortfolio holdings and cost "
                           "base will be recalculated.\r\n\r\n2026-07-02 Buy SILVER 400.00 CAD"}));
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(ListRow(0)[1], QStringLiteral("Contribution"));
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "0.00000000", "CA$3,000.00", "1"}));
}

// Double-clicking a row opens the form on its stored values; saving changes that row under the
// same id, and the totals, cards and undo button follow.
TEST_F(TransactionsPageTest, ADoubleClickedBuyIsEditedInPlaceAndEveryPageFollows)
{
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400)});
    ASSERT_EQ(ListRows(), 2);
    // The id of the newest row, the silver buy.
    const qint64 id = List()->model()->index(0, 0).data(Qt::UserRole).toLongLong();

    QStringList shown;
    WhenModalOpens<TForm>([&](TForm &AForm) {
        shown = {AForm.windowTitle(),
                 AForm.findChild<QComboBox *>(QStringLiteral("TransactionType"))->currentText(),
                 AForm.findChild<QComboBox *>(QStringLiteral("Asset"))->currentText(),
                 AForm.findChild<QLineEdit *>(QStringLiteral("FineOunces"))->text(),
                 AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))->text(),
                 AForm.findChild<QDateEdit *>(QStringLiteral("TransactionDate"))
                     ->date()
                     .toString(Qt::ISODate)};
        Retype(AForm, QStringLiteral("Amount"), QStringLiteral("450"));
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
    });
    // Column 1 is clicked first so the row is selected before the double-click opens it.
    const QPoint cell = List()->visualRect(List()->model()->index(0, 1)).center();
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell);

    // The form shows the row's own values, with ounces to eight decimals and the amount to two.
    EXPECT_EQ(
        shown,
        QStringList({"Edit Transaction", "Buy", "Silver", "10.00000000", "400.00", "2026-07-02"}));
    EXPECT_EQ(FDialogs.Texts(), QStringList());
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(ListRow(0),
              QStringList({"2026-07-02", "Buy", "SILVER", "10.00000000", "450.00", "CAD", "450.00",
                           "MANUAL", ""}));
    // Edited in place: same id, still two rows stored.
    EXPECT_EQ(List()->model()->index(0, 0).data(Qt::UserRole).toLongLong(), id);
    EXPECT_EQ(StoredRows(), 2);
    // Cash is 3,000 − 450 = 2,550; silver is still 10 ounces.
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "10.00000000", "CA$2,550.00", "2"}));
    EXPECT_EQ(DashboardCards(),
              QStringList({"CA$0.00 cost", "CA$450.00 cost", "CA$2,550.00  (100.0%)"}));
    // The undo button names the edit and the row's values from before it.
    EXPECT_EQ(Button(QStringLiteral("UndoButton"))->text(),
              QStringLiteral("UNDO EDIT 2026-07-02 Buy SILVER 400.00"));
}

// Cutting a buy so a later sale would sell more than is held is refused with the ledger's own
// message, and nothing changes, undo included.
TEST_F(TransactionsPageTest, AnEditThatWouldOversellIsRefusedWithTheLedgersMessage)
{
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400),
               Row(Day(2026, 7, 9), "SELL", "SILVER", 4, 180)});
    // Newest first: the sale, the buy, the contribution.
    ASSERT_EQ(ListRows(), 3);
    const QStringList before = {ListRow(0).join('|'), ListRow(1).join('|'), ListRow(2).join('|')};

    // The buy, chosen with the keys and opened with Enter.
    ASSERT_TRUE(TabTo(List()));
    // Down, Up, Down ends with row 1, the buy, selected.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Up);
    PressKey(Qt::Key_Down);
    ASSERT_EQ(List()->selectionModel()->selectedRows().value(0).row(), 1);
    WhenModalOpens<TForm>([](TForm &AForm) {
        // 3 ounces bought leaves too few for the 4-ounce sale of 9 July.
        Retype(AForm, QStringLiteral("FineOunces"), QStringLiteral("3"));
        QTest::mouseClick(AForm.findChild<QPushButton *>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
    });
    // Return on the list opens the form on the selected row.
    PressKey(Qt::Key_Return);

    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_EQ(FDialogs.Shown()[0].Text,
              QStringLiteral("The sale exceeds the available silver holding of 3.00000000 fine "
                             "oz.\r\n\r\nIt is the sale of 4.00000000 fine oz on 2026-07-09."));
    EXPECT_EQ(QStringList({ListRow(0).join('|'), ListRow(1).join('|'), ListRow(2).join('|')}),
              before);
    // Index 1 of the newest-first rows is the buy, still 10 ounces.
    EXPECT_EQ(Repository().LoadTransactions().at(1).FineOunces, 10);
    // 10 − 4 = 6 ounces of silver; cash is 3,000 − 400 + 180 = 2,780.
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "6.00000000", "CA$2,780.00", "3"}));
    // A refused edit leaves nothing to undo.
    EXPECT_EQ(Button(QStringLiteral("UndoButton"))->text(), QStringLiteral("UNDO"));
    EXPECT_FALSE(Button(QStringLiteral("UndoButton"))->isEnabled());
}

// Ctrl+Z on the list restores a deleted row with its old id and values, while in the search box it
// only undoes typing.
TEST_F(TransactionsPageTest, CtrlZBringsADeletedRowBackAsItWas)
{
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 1500)});
    const QStringList buy = ListRow(0);
    const qint64 id = List()->model()->index(0, 0).data(Qt::UserRole).toLongLong();

    SelectRow(0);
    FDialogs.QueueAnswer(true);
    Click(QStringLiteral("DeleteSelectedButton"));
    ASSERT_EQ(ListRows(), 1);
    TVTRFlatButton *undo = Button(QStringLiteral("UndoButton"));
    // After a delete the undo button names the row it would restore.
    EXPECT_EQ(undo->text(), QStringLiteral("UNDO DELETE 2026-07-02 Buy SILVER 1,500.00"));
    EXPECT_TRUE(undo->isEnabled());

    // In the search box, Ctrl+Z takes back the typing, not the delete.
    FDialogs.Clear();
    auto *search = FWindow->findChild<QLineEdit *>(QStringLiteral("TransactionSearch"));
    search->setFocus();
    TypeKeys(QStringLiteral("x"));
    // The search box takes Ctrl+Z for its own text, so the deleted row stays deleted.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(StoredRows(), 1);

    List()->setFocus();
    // With the list focused, Ctrl+Z reaches the page's undo.
    PressKey(Qt::Key_Z, Qt::ControlModifier);

    EXPECT_EQ(FDialogs.Texts(), QStringList());
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(ListRow(0), buy);
    EXPECT_EQ(List()->model()->index(0, 0).data(Qt::UserRole).toLongLong(), id);
    // Cash 3,000 − 1,500 = 1,500 again, and the undo is used up.
    EXPECT_EQ(Totals(), QStringList({"0.00000000", "10.00000000", "CA$1,500.00", "2"}));
    EXPECT_EQ(undo->text(), QStringLiteral("UNDO"));
    EXPECT_FALSE(undo->isEnabled());
}

// A thousand and one rows sort by the numeric amount, not its text, in both directions when the
// Amount header is clicked, and the totals ignore the order.
TEST_F(TransactionsPageTest, ClickingAmountSortsAThousandRowsByValueBothWays)
{
    Start();
    {
        // Stored behind the session's back in one go; the next change shows them.
        TVTRTransactionRepository transactions = Repository();
        // All thousand rows go into one transaction committed at the end, so the session sees none
        // of them until its next change.
        TVTRTransactionGuard guard(Connection());
        for (int amount = 1; amount <= 1000; ++amount)
            transactions.AddTransaction(
                Row(Day(2026, 1, 1) + amount % 300, "CONTRIBUTION", "CASH", 0, amount));
        guard.Commit();
    }
    // This change makes the page reload, now with 1,001 rows; its date, 1 December, is the newest.
    FWindow->Session().AddTransaction(Row(Day(2026, 12, 1), "CONTRIBUTION", "CASH", 0, 20000));
    OpenPage(QStringLiteral("Transactions"));
    ASSERT_EQ(ListRows(), 1001);
    // Newest first until a header is clicked.
    EXPECT_EQ(ListRow(0)[4], QStringLiteral("20,000.00"));

    // Clicks the middle of a header section, in the header viewport's coordinates.
    const auto clickHeader = [this](int AColumn) {
        QHeaderView *header = List()->header();
        const int x = header->sectionViewportPosition(AColumn) + header->sectionSize(AColumn) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // A negative row counts from the end, so −1 is the last row.
    const auto amounts = [this](std::initializer_list<int> ARows) {
        QStringList texts;
        for (const int row : ARows)
            texts << ListRow(row < 0 ? ListRows() + row : row)[4];
        return texts;
    };
    clickHeader(4);
    // Row 9 holds 10.00 and row 99 holds 100.00: a text sort would put "10.00" before "2.00".
    EXPECT_EQ(amounts({0, 1, 9, 99, -2, -1}),
              QStringList({"1.00", "2.00", "10.00", "100.00", "1,000.00", "20,000.00"}));
    clickHeader(4);
    EXPECT_EQ(amounts({0, 1, 2, -1}), QStringList({"20,000.00", "1,000.00", "999.00", "1.00"}));
    EXPECT_EQ(List()->header()->sortIndicatorSection(), 4);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Totals describe the whole ledger whatever the order.
    EXPECT_EQ(Totals()[3], QStringLiteral("1001"));
}

// Ctrl+F focuses the search box; typed text filters the list on type, asset, amount and
// description without case, the page says how many rows it shows, and the totals keep describing
// the whole ledger.
TEST_F(TransactionsPageTest, TypingInTheSearchBoxFiltersTheListAndSaysHowManyItShows)
{
    TVTRTransaction gold = Row(Day(2026, 7, 3), "BUY", "GOLD", 1, 3000);
    gold.Description = QStringLiteral("Swapped for the Silver fund");
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 9000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400), gold,
               Row(Day(2026, 7, 4), "BUY", "SILVER", 5, 210.5),
               Row(Day(2026, 7, 5), "CONTRIBUTION", "CASH", 0, 250)});
    const QStringList totals = Totals();
    QLabel *showing = FWindow->findChild<QLabel *>(QStringLiteral("ShowingLabel"));
    ASSERT_NE(showing, nullptr);
    EXPECT_FALSE(showing->isVisible());

    PressKey(Qt::Key_F, Qt::ControlModifier);
    auto *search = FWindow->findChild<QLineEdit *>(QStringLiteral("TransactionSearch"));
    ASSERT_EQ(QApplication::focusWidget(), search);
    TypeKeys(QStringLiteral("silver"));

    // Three rows match "silver": two silver buys and the gold buy whose description names Silver.
    ASSERT_EQ(ListRows(), 3);
    EXPECT_EQ(QStringList({ListRow(0)[0], ListRow(1)[0], ListRow(2)[0]}),
              QStringList({"2026-07-04", "2026-07-03", "2026-07-02"}));
    EXPECT_TRUE(showing->isVisible());
    EXPECT_EQ(showing->text(), QStringLiteral("Showing 3 of 5 transactions"));
    EXPECT_EQ(Totals(), totals);

    // Del and Ctrl+Z edit the search text there, not the ledger.
    PressKey(Qt::Key_Home);
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(search->text(), QStringLiteral("ilver"));
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(search->text(), QStringLiteral("silver"));
    EXPECT_EQ(FDialogs.Texts(), QStringList());

    // An amount as the list shows it.
    search->clear();
    // The amount as the list formats it, with its thousands separator.
    TypeKeys(QStringLiteral("9,000"));
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(ListRow(0)[1], QStringLiteral("Contribution"));
    EXPECT_EQ(showing->text(), QStringLiteral("Showing 1 of 5 transactions"));

    // A row added while the filter holds is filtered like the others.
    FWindow->Session().AddTransaction(Row(Day(2026, 7, 6), "SELL", "SILVER", 1, 45));
    search->clear();
    TypeKeys(QStringLiteral("SILVER"));
    EXPECT_EQ(ListRows(), 4);
    EXPECT_EQ(showing->text(), QStringLiteral("Showing 4 of 6 transactions"));

    search->clear();
    EXPECT_EQ(ListRows(), 6);
    // An empty search shows every row and hides the count.
    EXPECT_FALSE(showing->isVisible());
}

// After any sort or search, Edit and Delete act on the row the list shows first, found by its
// stored id, and Undo restores it for the next case.
TEST_F(TransactionsPageTest, DeleteAndEditActOnTheRowShownWhateverTheSortAndSearch)
{
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 9000),
               Row(Day(2026, 7, 2), "BUY", "SILVER", 5, 210.5),
               Row(Day(2026, 7, 3), "BUY", "GOLD", 1, 3000),
               Row(Day(2026, 7, 4), "BUY", "SILVER", 10, 400)});
    auto *search = FWindow->findChild<QLineEdit *>(QStringLiteral("TransactionSearch"));

    struct TCase
    {
        const char *Name;
        int SortColumn;
        Qt::SortOrder Order;
        const char *Search;
        // The row the list then shows first: none of them is the newest.
        const char *Shown;
        // Its amount as the dialog offers it.
        const char *Amount;
    };
    // Each case shows a different row first, none of them the newest, so acting on the wrong model
    // row would be caught.
    const TCase cases[] = {
        {"amount, smallest first", 4, Qt::AscendingOrder, "", "2026-07-02 Buy SILVER 210.50 CAD",
         "210.50"},
        {"amount, largest first", 4, Qt::DescendingOrder, "",
         "2026-07-01 Contribution CASH 9,000.00 CAD", "9000.00"},
        {"searched", -1, Qt::AscendingOrder, "gold", "2026-07-03 Buy GOLD 3,000.00 CAD", "3000.00"},
    };
    for (const TCase &item : cases) {
        SCOPED_TRACE(item.Name);
        // Column −1 removes the sort, leaving the search alone to choose what is shown.
        List()->header()->setSortIndicator(item.SortColumn, item.Order);
        search->setText(QString::fromUtf8(item.Search));
        // The stored id of the row shown first, read through the view's model.
        const qint64 shownId = List()->model()->index(0, 0).data(Qt::UserRole).toLongLong();

        // The dialog opens on that row.
        QString amount;
        WhenModalOpens<TForm>([&](TForm &AForm) {
            amount = AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))->text();
            // Closes the form without saving, so the edit step changes nothing.
            AForm.reject();
        });
        SelectRow(0);
        Click(QStringLiteral("EditSelectedButton"));
        EXPECT_EQ(amount, QLatin1String(item.Amount));

        FDialogs.Clear();
        FDialogs.QueueAnswer(true);
        Click(QStringLiteral("DeleteSelectedButton"));
        ASSERT_EQ(FDialogs.Texts().size(), 1);
        EXPECT_TRUE(FDialogs.Texts()[0].endsWith(QString::fromUtf8(item.Shown)))
            << FDialogs.Texts()[0].toStdString();
        const QList<TVTRTransaction> left = Repository().LoadTransactions();
        EXPECT_EQ(left.size(), 3);
        EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                                 [&](const TVTRTransaction &ARow) { return ARow.ID == shownId; }));

        // Brings the deleted row back so every case starts from four rows.
        Click(QStringLiteral("UndoButton"));
        EXPECT_EQ(StoredRows(), 4);
        FDialogs.Clear();
    }
}

// The ledger exports newest first to a CSV that reads back field for field, written beside the
// window; a path in a missing folder gives an error and no file.
TEST_F(TransactionsPageTest, TheLedgerExportReadsBackRowForRow)
{
    // A USD buy at 1.37: the CAD column holds 1,250.25 × 1.37 = 1,712.8425, written as 1712.84.
    TVTRTransaction usd = Row(Day(2026, 7, 2), "BUY", "GOLD", 0.5, 1250.25);
    usd.TransactionCurrency = QStringLiteral("USD");
    usd.CadPerUsdRate = 1.37;
    // A comma and double quotes in the description must come back as one quoted field with its
    // quotes doubled.
    usd.Description = QStringLiteral("Maple, \"1/2 oz\"");
    StartWith({Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 12345.5), usd,
               Row(Day(2026, 7, 3), "SELL", "GOLD", 0.25, 900)});
    const QList<TVTRTransaction> stored = Repository().LoadTransactions();
    ASSERT_EQ(stored.size(), 3);

    const QString path = QDir(FAppData.Path()).filePath(QStringLiteral("ledger.csv"));
    FDialogs.QueueFile(path);
    Click(QStringLiteral("ExportCsvButton"));
    // Written beside the window, which says so meanwhile.
    EXPECT_FALSE(Button(QStringLiteral("ExportCsvButton"))->isEnabled());
    EXPECT_EQ(Label(QStringLiteral("LedgerWorkLabel"))->text(),
              QStringLiteral("Exporting the ledger…"));
    // The export finishes on its own; the test waits for its message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Texts().isEmpty(); }, 10000));
    EXPECT_EQ(
        FDialogs.Texts(),
        QStringList({QStringLiteral("Ledger exported to:\r\n") + QDir::toNativeSeparators(path)}));
    EXPECT_TRUE(Button(QStringLiteral("ExportCsvButton"))->isEnabled());
    EXPECT_FALSE(Label(QStringLiteral("LedgerWorkLabel"))->isVisible());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte-order mark, if written, is dropped before comparing.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The file ends with a line break, so splitting leaves one empty piece at the end.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 4);
    // The header may be quoted or not; only the rows are compared exactly.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"ID\",")) || lines[0].startsWith("ID,"));
    const QStringList expected = {
        QStringLiteral("%1,\"2026-07-03\",\"Sell\",\"GOLD\",0.25000000,900.00,\"CAD\",900.00,"
                       "\"MANUAL\",\"\"")
            .arg(stored[0].ID),
        QStringLiteral("%1,\"2026-07-02\",\"Buy\",\"GOLD\",0.50000000,1250.25,\"USD\","
                       "1712.84,\"MANUAL\",\"Maple, \"\"1/2 oz\"\"\"")
            .arg(stored[1].ID),
        QStringLiteral("%1,\"2026-07-01\",\"Contribution\",\"CASH\",,12345.50,\"CAD\","
                       "12345.50,\"MANUAL\",\"\"")
            .arg(stored[2].ID),
    };
    EXPECT_EQ(lines.mid(1), expected);

    // A folder that is not there: the error, and no file.
    FDialogs.Clear();
    const QString unwritable = QDir(FAppData.Path()).filePath(QStringLiteral("missing/ledger.csv"));
    FDialogs.QueueFile(unwritable);
    Click(QStringLiteral("ExportCsvButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 10000));
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_TRUE(
        FDialogs.Shown()[0].Text.startsWith(QStringLiteral("The ledger could not be written to")));
    EXPECT_FALSE(QFile::exists(unwritable));
}

// A dealer CSV imports its three rows once; the same file again skips them all as duplicates, a
// cancelled file dialog says nothing, and an unknown format is refused without storing.
TEST_F(TransactionsPageTest, ImportingTheSameFileTwiceSkipsEveryRowTheSecondTime)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    const QString file = WriteCsv(SmallHistory);

    FDialogs.QueueFile(file);
    Click(QStringLiteral("ImportSgbCsvButton"));
    // WaitForLedgerWork returns once the background import has finished and its message is shown.
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.FileDialogTitles(),
              QStringList({"Select Silver Gold Bull trade-history CSV"}));
    // The deposit is read as a row but is not a buy, so two new buys are reported.
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Rows read: 3\r\nImported: 3\r\nSkipped as duplicates: 0\r\nRejected: "
                           "0\r\n\r\nNew buys imported: 2\r\nGold: CA$2662.50 / 1.00000000 fine "
                           "oz\r\nSilver: CA$301.00 / 10.00000000 fine oz"}));
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    ASSERT_EQ(ListRows(), 3);
    EXPECT_EQ(ListRow(0),
              QStringList({"2026-07-07", "Buy", "SILVER", "10.00000000", "301.00", "CAD", "301.00",
                           "SGB_CSV", "Silver Maple Leaf"}));
    // One gold ounce and ten silver ounces; cash 5,000 − 2,662.50 − 301.00 = 2,036.50.
    EXPECT_EQ(Totals(), QStringList({"1.00000000", "10.00000000", "CA$2,036.50", "3"}));
    EXPECT_EQ(DashboardCards(),
              QStringList({"CA$2,662.50 cost", "CA$301.00 cost", "CA$2,036.50  (100.0%)"}));

    FDialogs.Clear();
    FDialogs.QueueFile(file);
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Rows read: 3\r\nImported: 0\r\nSkipped as "
                           "duplicates: 3\r\nRejected: 0"}));
    EXPECT_EQ(StoredRows(), 3);

    // Cancelling the file dialog ends the action without a word.
    FDialogs.Clear();
    // No file is queued, so the dialog returns as if cancelled.
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.Texts(), QStringList());

    FDialogs.QueueFile(DataFile("unknown_format.csv"));
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.Texts(), QStringList({NotRecognised}));
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_EQ(StoredRows(), 3);
}

// Importing new buys completes the weekly plan waiting for them, and the import message ends by
// saying which plan.
TEST_F(TransactionsPageTest, AnImportWithNewBuysCompletesTheAwaitingWeeklyPlan)
{
    Start();
    TVTRWeeklyPlanRepository plans(&Connection());
    const qint64 planId = ImplementAwaitingPlan(250, 150, 90);
    ASSERT_TRUE(plans.HasAwaitingCsvPlan());

    OpenPage(QStringLiteral("Transactions"));
    ASSERT_EQ(ListRows(), 1); // the plan's contribution
    FDialogs.QueueFile(WriteCsv(SmallHistory));
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    ASSERT_EQ(FDialogs.Texts().size(), 1);
    EXPECT_TRUE(FDialogs.Texts()[0].endsWith(
        QStringLiteral("\r\n\r\nWeekly plan #%1 was completed from the newly imported SGB buys.")
            .arg(planId)))
        << FDialogs.Texts()[0].toStdString();
    EXPECT_FALSE(plans.HasAwaitingCsvPlan());
    EXPECT_EQ(ListRows(), 4);
}

// When completing the plan fails after the rows are stored, the rows stay and are listed, the
// message says how to finish the plan, and the plan is still awaiting.
TEST_F(TransactionsPageTest, AFailedPlanCompletionStillListsTheImportedRows)
{
    Start();
    ImplementAwaitingPlan(250, 150, 90);
    OpenPage(QStringLiteral("Transactions"));
    // The rows are committed one by one before the plan is completed, which the database
    // then refuses.
    // Not a temporary trigger: the import stores through a connection of its own.
    Connection().exec("CREATE TRIGGER refuse_completion BEFORE UPDATE ON weekly_plans "
                      "BEGIN SELECT RAISE(ABORT, 'The weekly plan is locked.'); END");
    FDialogs.QueueFile(WriteCsv(SmallHistory));
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.endsWith(QStringLiteral(
        "\r\n\r\nThe awaiting weekly plan could not be completed: The weekly plan is locked. "
        "Import the CSV again to complete it; the rows already imported are skipped.")))
        << FDialogs.Shown()[0].Text.toStdString();
    // The plan's contribution and the three dealer rows.
    EXPECT_EQ(StoredRows(), 4);
    EXPECT_EQ(ListRows(), 4);
    EXPECT_TRUE(TVTRWeeklyPlanRepository(&Connection()).HasAwaitingCsvPlan());
}

// The dealer's whole history as a first import: a deposit, then ADays buys of one ounce of
// silver, one a day.
QByteArray LongHistory(int ADays)
{
    // The deposit's 900,000 pays for any number of 30.00 buys; each buy gets its own date and
    // trade id S-0, S-1, … so none is taken as a duplicate.
    QByteArray csv = "Date,Transaction Type,Metal,Quantity,Unit Price,Fees,Total,Currency,"
                     "Trade ID,Description\r\n"
                     "2020-01-01 09:00:00,Deposit,,,,,\"900,000.00\",CAD,D-1,E-transfer\r\n";
    for (int day = 0; day < ADays; ++day)
        csv += QStringLiteral("%1 10:00:00,Buy,Silver,1,30.00,0,30.00,CAD,S-%2,Silver round\r\n")
                   .arg(QDate(2020, 1, 2).addDays(day).toString(Qt::ISODate))
                   .arg(day)
                   .toUtf8();
    return csv;
}

// A long import returns control at once: the toolbar is disabled, the work label says so, and the
// session refuses other ledger changes until it ends.
TEST_F(TransactionsPageTest, AnImportRunsBesideTheWindowWhichShowsItAndWaitsForIt)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    // 1,500 days of buys plus the deposit: 1,501 rows.
    FDialogs.QueueFile(WriteCsv(LongHistory(1500)));
    Click(QStringLiteral("ImportSgbCsvButton"));

    // The click returned with the import still running: the toolbar waits and says why.
    ASSERT_TRUE(FWindow->Session().ImportRunning());
    for (const char *name : {"AddTransactionButton", "ImportSgbCsvButton", "DeleteSelectedButton",
                             "EditSelectedButton", "ExportCsvButton", "UndoButton"})
        EXPECT_FALSE(Button(QLatin1String(name))->isEnabled()) << name;
    QLabel *work = Label(QStringLiteral("LedgerWorkLabel"));
    EXPECT_TRUE(work->isVisible());
    EXPECT_TRUE(work->text().startsWith(QStringLiteral("Importing…")))
        << work->text().toStdString();
    EXPECT_TRUE(FDialogs.Texts().isEmpty());
    // ErrorOf returns the message of what the call throws; all three calls must be refused while
    // the import runs.
    EXPECT_EQ(test::ErrorOf([&] {
                  FWindow->Session().StartSgbImport(QStringLiteral("second.csv"), 0,
                                                    TVTRSgbImportPage::Transactions, QString(),
                                                    nullptr, nullptr);
              }),
              QStringLiteral("An import is running. Try again once it has finished."));
    EXPECT_EQ(test::ErrorOf([&] {
                  FWindow->Session().AddTransaction(
                      Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 100));
              }),
              QStringLiteral("An import is running. Try again once it has finished."));
    EXPECT_EQ(test::ErrorOf([&] { FWindow->Session().EditTransaction(TVTRTransaction()); }),
              QStringLiteral("An import is running. Try again once it has finished."));

    WaitForLedgerWork();
    // 1,500 buys of one ounce at 30.00: 45,000.00 for 1,500 ounces.
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Rows read: 1501\r\nImported: 1501\r\nSkipped as "
                           "duplicates: 0\r\nRejected: 0\r\n\r\nNew buys "
                           "imported: 1500\r\nGold: CA$0.00 / 0.00000000 fine "
                           "oz\r\nSilver: CA$45000.00 / 1500.00000000 fine oz"}));
    EXPECT_EQ(ListRows(), 1501);
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), QStringLiteral("1501"));
    EXPECT_FALSE(work->isVisible());
    for (const char *name : {"AddTransactionButton", "ImportSgbCsvButton", "DeleteSelectedButton",
                             "EditSelectedButton", "ExportCsvButton"})
        EXPECT_TRUE(Button(QLatin1String(name))->isEnabled()) << name;
}

// Closing the window mid-import keeps the rows already committed; the next import of the same file
// skips them and stores only the rest.
TEST_F(TransactionsPageTest, ClosingTheWindowDuringAnImportKeepsWhatItStoredAndTheNextImportHeals)
{
    Start();
    const QString file = WriteCsv(LongHistory(3000));
    FDialogs.QueueFile(file);
    Click(QStringLiteral("ImportSgbCsvButton"));
    // Waits until more than ten rows are done, so some rows are stored but not all.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto progress = FWindow->Session().ImportProgress();
        return progress && progress->Done() > 10;
    }));
    // The mailbox is taken before the window is destroyed so the test can wait on its background
    // work afterwards.
    const std::shared_ptr<TVTRJobMailbox> mailbox = FWindow->JobMailbox();
    FWindow.reset();
    // The background import must stop within a minute once its window has gone.
    ASSERT_TRUE(mailbox->WaitUntilIdle(std::chrono::seconds(60)));

    // Each row was committed on its own, and the import stopped with its window.
    Start();
    // More than none and fewer than all 3,001 rows were kept.
    const int kept = StoredRows();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 3001);
    FDialogs.QueueFile(file);
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    ASSERT_EQ(FDialogs.Texts().size(), 1);
    // Kept rows are skipped as duplicates and the rest imported, together 3,001.
    EXPECT_TRUE(FDialogs.Texts().first().startsWith(
        QStringLiteral("Rows read: 3001\r\nImported: %1\r\nSkipped as duplicates: %2\r\n")
            .arg(3001 - kept)
            .arg(kept)))
        << FDialogs.Texts().first().toStdString();
    EXPECT_EQ(StoredRows(), 3001);
}

// When the import fails and reloading the list afterwards fails too, only the import's error is
// shown and the reload's failure is logged.
TEST_F(TransactionsPageTest, AFailedImportShowsOnlyItsOwnErrorWhenTheRefreshFailsToo)
{
    Start();
    OpenPage(QStringLiteral("Transactions"));
    // The list cannot be reloaded any more.
    Connection().exec("DROP TABLE transactions");
    FDialogs.QueueFile(DataFile("unknown_format.csv"));
    Click(QStringLiteral("ImportSgbCsvButton"));
    WaitForLedgerWork();
    EXPECT_EQ(FDialogs.Texts(), QStringList({NotRecognised}));
    const QString logged
        = QStringLiteral("[ERROR] Refreshing transactions after a failed import: ");
    const QStringList log = LogMessages();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [&](const QString &ALine) {
        return ALine.startsWith(logged);
    })) << log.join(QLatin1Char('\n')).toStdString();
}

// The cash total follows the session's base currency and the USD rate, and new quotes revalue it
// without resetting or reloading the list.
TEST_F(TransactionsPageTest, TheTotalsFollowTheSessionsCurrencyAndRateWithoutReloadingTheList)
{
    Start();
    FWindow->Session().AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 2500));
    OpenPage(QStringLiteral("Transactions"));
    TVTRPortfolioSession &session = FWindow->Session();
    // Replaces the market with a snapshot in the session's currency that carries only a USD/CAD
    // rate; a rate of 0 means no rate.
    const auto quote = [&](double ARate) {
        TVTRMarketSnapshot quotes;
        quotes.QuoteCurrency = session.BaseCurrencyCode();
        quotes.HasUSDCADRate = ARate > 0;
        quotes.USDCADRate = ARate;
        session.ResetMarket();
        session.ApplyMarketSnapshot(quotes);
    };
    struct TCase
    {
        const char *Name;
        TVTRBaseCurrency Currency;
        double Rate;
        const char *Cash;
    };
    // 2,500 CAD at 1.25 is 2,000 USD; without a rate, USD cash shows as 0.00; in CAD it stays
    // 2,500.
    const TCase cases[] = {
        {"US dollars at the rate", TVTRBaseCurrency::USD, 1.25, "US$2,000.00"},
        {"US dollars without a rate", TVTRBaseCurrency::USD, 0, "US$0.00"},
        {"Canadian dollars", TVTRBaseCurrency::CAD, 1.25, "CA$2,500.00"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        session.ChangeBaseCurrency(row.Currency);
        quote(row.Rate);
        EXPECT_EQ(Text(QStringLiteral("OpportunityCash")), QLatin1String(row.Cash));
        // Only the display changes; the stored cash in CAD stays 2,500 in each case.
        EXPECT_EQ(session.Summary().CashBalanceCAD, 2500);
    }
    // New quotes value the ledger held again; the list is neither read nor rebuilt for them,
    // nor for showing the page again.
    session.AddTransaction(Row(Day(2026, 7, 2), "CONTRIBUTION", "CASH", 0, 100));
    ASSERT_EQ(ListRows(), 2);
    // Counts model resets from here on; new quotes and switching pages away and back must cause
    // none.
    QSignalSpy resets(List()->model(), &QAbstractItemModel::modelReset);
    quote(1.3);
    FWindow->ShowPage(TMainForm::DashboardPageIndex);
    FWindow->ShowPage(TMainForm::TransactionsPageIndex);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), QStringLiteral("2"));
    // 2,500 + 100 = 2,600 CAD, shown without reloading the list.
    EXPECT_EQ(Text(QStringLiteral("OpportunityCash")), QStringLiteral("CA$2,600.00"));
}

} // namespace
} // namespace vtr
