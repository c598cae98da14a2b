/*
 * Tests the window's keyboard shortcuts. Ctrl+1 to Ctrl+6 switch pages; Enter calculates the
 * weekly plan; Ctrl+N, Delete and Ctrl+S act only on their own pages; F5 refreshes the market and,
 * on Performance, the daily series. Setup quotes prices in CAD, starts the window, activates it so
 * shortcuts receive keys, and waits for the first market refresh. Keys go to the focused widget,
 * as a user's keystrokes would. Results are read from the visible page names, the plan cards, the
 * stored transactions, the scripted dialogs and the request counts of the scripted service.
 */
#include "main_window_fixture.h"

#include "page_driving.h"
#include "session/portfolio_session.h"

#include "ledger/ledger_fixture.h"
#include "ledger/transaction_repository.h"
#include "ui/pages/transaction_edit_form.h"
#include "ui/pages/weekly_plan_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

namespace vtr {
namespace {

using test::PricesPath;
using test::TabTo;
using test::TTestMainForm;
using test::TVTRScriptedMarketService;

using test::PageNames;

// The window with the service quoting gold 4000, silver 50 and USD/CAD 1.37 in CAD, active so
// that its shortcuts take keys.
class KeyboardShortcutsTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base setup must run first, because it installs the default health and price answers
        // that this price answer then overrides.
        MainWindowTest::SetUp();
        FService.SetAnswer(
            PricesPath + "?currency=CAD", 200,
            TVTRScriptedMarketService::PricesBody("CAD", "2026-07-17T12:00:00Z", 4000, 50, 1.37));
        StartWindow();
        // Shortcuts only receive keys while the window is active, so the test waits for activation
        // before pressing anything.
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
        ASSERT_TRUE(WaitForMarketRefresh());
    }

    // Keys as the user presses them: to whatever has the focus.
    void Press(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        // When no widget has focus, the key goes to the window itself.
        QTest::keyClick(focused ? focused : FWindow.get(), static_cast<Qt::Key>(AKey), AModifiers);
    }

    QString VisiblePage() const
    {
        // A page counts as shown when a visible widget carries one of the page names as its
        // accessible name. Joining with "+" makes two visible pages fail a comparison against a
        // single name.
        QStringList names;
        for (QWidget *widget : FWindow->findChildren<QWidget *>())
            if (PageNames.contains(widget->accessibleName()) && widget->isVisible())
                names << widget->accessibleName();
        return names.join(QLatin1Char('+'));
    }

    QLineEdit *Edit(const QString &AName) const { return FWindow->findChild<QLineEdit *>(AName); }

    TVTRTransactionRepository Repository() const
    {
        // The repository reads the window's own database connection, so it sees exactly what the
        // session stored.
        return TVTRTransactionRepository(&FWindow->Database()->Connection(), FClock, FFormat);
    }

    // The sum of the Buy Gold, Buy Silver and Retain Cash cards: the contribution planned.
    double PlannedAmount() const
    {
        double planned = 0;
        for (const char *card : {"BuyGoldValue", "BuySilverValue", "RetainCashValue"})
            planned += Text(QLatin1String(card)).mid(3).remove(QLatin1Char(',')).toDouble();
        return planned;
    }
};

TEST_F(KeyboardShortcutsTest, CtrlThreeOpensTransactionsAndEnterInTheContributionRecalculates)
{
    // Qt::Key_1 to Qt::Key_9 are consecutive key codes, so Key_1 plus a page index selects that
    // page's shortcut here and in the loops below.
    Press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(VisiblePage(), QStringLiteral("Transactions"));

    Press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(VisiblePage(), QStringLiteral("Weekly Plan"));
    EXPECT_NEAR(PlannedAmount(), 200, 0.005);
    QLineEdit *contribution = Edit(QStringLiteral("ContributionEdit"));
    ASSERT_TRUE(TabTo(contribution));
    contribution->selectAll();
    // Selecting everything first makes the typed text replace the previous contribution instead of
    // being appended to it.
    test::TypeKeys(QStringLiteral("1000"));
    // Typing alone calculates nothing.
    EXPECT_NEAR(PlannedAmount(), 200, 0.005);
    Press(Qt::Key_Return);
    EXPECT_NEAR(PlannedAmount(), 1000, 0.005);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(KeyboardShortcutsTest, CtrlDigitsShowTheirPagesFromAnywhere)
{
    // Out of order, with the focus in a box of the page shown before.
    for (int index : {3, 1, 5, 2, 4, 0}) {
        SCOPED_TRACE(PageNames[index].toStdString());
        Press(Qt::Key_1 + index, Qt::ControlModifier);
        EXPECT_EQ(VisiblePage(), PageNames[index]);
        if (index == 1)
            Edit(QStringLiteral("ContributionEdit"))->setFocus(Qt::TabFocusReason);
    }
}

TEST_F(KeyboardShortcutsTest, EnterInEveryWeeklyPlanInputCalculatesAsTheButtonDoes)
{
    Press(Qt::Key_2, Qt::ControlModifier);
    auto *frame = FWindow->findChild<TVTRWeeklyPlanFrame *>();
    ASSERT_NE(frame, nullptr);
    for (const char *name : {"PlanDatePicker", "ContributionEdit", "GoldPriceEdit",
                             "GoldPremiumEdit", "SilverPriceEdit", "SilverPremiumEdit"}) {
        SCOPED_TRACE(name);
        QWidget *input = Widget(QLatin1String(name));
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(TabTo(input));
        // The spy is created anew for each input, so its count covers only the two presses that
        // follow.
        QSignalSpy calculated(&FWindow->Session(), &TVTRPortfolioSession::PlanCalculated);
        // Both the keypad Enter and the main Return key must each trigger one calculation, which
        // is why two signals are expected.
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        Press(Qt::Key_Return);
        EXPECT_EQ(calculated.count(), 2);
    }

    // A box that does not read stops the plan with an error box, as the button's does.
    QLineEdit *premium = Edit(QStringLiteral("SilverPremiumEdit"));
    premium->selectAll();
    test::TypeKeys(QStringLiteral("abc"));
    // The Return key goes to the premium box holding "abc", so the calculation fails with one
    // error message.
    Press(Qt::Key_Return);
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.contains(QStringLiteral("must contain a valid number")))
        << FDialogs.Shown()[0].Text.toStdString();
}

TEST_F(KeyboardShortcutsTest, CtrlNAddsATransactionThroughTheDialogOnlyOnTheTransactionsPage)
{
    // Elsewhere the keys do nothing: no dialog opens.
    bool opened = false;
    // A zero-delay timer runs on the next event-loop pass; if Ctrl+N opened a modal dialog, that
    // dialog's own loop runs the timer, which records the dialog and closes it.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    Press(Qt::Key_N, Qt::ControlModifier);
    // When no dialog opened, the timer is run here instead, so the flag is settled before it is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(opened);

    Press(Qt::Key_3, Qt::ControlModifier);
    // The handler is installed before Ctrl+N is pressed, because the dialog blocks inside that key
    // press until the handler closes it.
    test::WhenModalOpens<TVTRTransactionEditForm>([](TVTRTransactionEditForm &AForm) {
        EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Add Transaction"));
        ASSERT_TRUE(TabTo(AForm.findChild<QLineEdit *>(QStringLiteral("Amount"))));
        test::TypeKeys(QStringLiteral("750"));
        test::PressKey(Qt::Key_Return);
    });
    Press(Qt::Key_N, Qt::ControlModifier);
    const QList<TVTRTransaction> stored = Repository().LoadTransactions();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].OriginalAmount, 750);
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), QStringLiteral("1"));
}

TEST_F(KeyboardShortcutsTest, DeleteAsksAboutTheSelectedTransactionOnlyOnTheTransactionsPage)
{
    FWindow->Session().AddTransaction(
        test::Row(test::Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 500));
    Press(Qt::Key_3, Qt::ControlModifier);
    auto *list = FWindow->findChild<QTreeView *>(QStringLiteral("TransactionList"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    // Selecting the row and moving focus into the list puts the selection where Delete acts.
    list->setCurrentIndex(list->model()->index(0, 0));
    ASSERT_TRUE(TabTo(list));

    // No: the question was asked and nothing is deleted.
    Press(Qt::Key_Delete);
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_TRUE(FDialogs.Shown()[0].Question);
    EXPECT_TRUE(FDialogs.Shown()[0].Text.startsWith(QStringLiteral("Delete the selected")))
        << FDialogs.Shown()[0].Text.toStdString();
    EXPECT_EQ(Repository().LoadTransactions().size(), 1);

    // The queued positive answer is used by the next question, so this second Delete removes the
    // row.
    FDialogs.QueueAnswer(true);
    Press(Qt::Key_Delete);
    EXPECT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_TRUE(Repository().LoadTransactions().isEmpty());
    EXPECT_EQ(Text(QStringLiteral("TransactionCount")), QStringLiteral("0"));

    // On another page Delete is not the page's: no question, no message, nothing deleted.
    FWindow->Session().AddTransaction(
        test::Row(test::Day(2026, 7, 2), "CONTRIBUTION", "CASH", 0, 500));
    // On the Dashboard, a second stored transaction is left untouched by Delete, and the dialog
    // count stays at two.
    Press(Qt::Key_1, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    EXPECT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(Repository().LoadTransactions().size(), 1);
}

TEST_F(KeyboardShortcutsTest, CtrlSSavesThePolicyAndTheSettingsOnTheirPagesOnly)
{
    struct TRow
    {
        int Page;
        QStringList Shown;
    };
    // Only Policy and Settings react to Ctrl+S. Settings reports that CAD is already in use
    // because the setup's portfolio currency is CAD and nothing changed.
    const TRow rows[] = {
        {TMainForm::DashboardPageIndex, {}},
        {TMainForm::WeeklyPlanPageIndex, {}},
        {TMainForm::TransactionsPageIndex, {}},
        {TMainForm::PolicyPageIndex, {QStringLiteral("The investment policy was saved.")}},
        {TMainForm::SettingsPageIndex, {QStringLiteral("The portfolio is already using CAD.")}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(PageNames[row.Page].toStdString());
        // Clearing before each row makes the comparison cover only that row's Ctrl+S.
        FDialogs.Clear();
        Press(Qt::Key_1 + row.Page, Qt::ControlModifier);
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(FDialogs.Texts(), row.Shown);
    }
}

TEST_F(KeyboardShortcutsTest, F5RefreshesTheMarketAndOnPerformanceTheDailySeries)
{
    FWindow->Session().AddTransaction(
        test::Row(test::Day(2026, 6, 1), "CONTRIBUTION", "CASH", 0, 5000));
    // Counts are taken before the key press, so the waits below look for exactly one more request.
    const int prices = FService.RequestCount(PricesPath);
    Press(Qt::Key_F5);
    ASSERT_TRUE(WaitForRequests(PricesPath, prices + 1));
    ASSERT_TRUE(WaitForMarketRefresh());

    Press(Qt::Key_4, Qt::ControlModifier);
    ASSERT_EQ(VisiblePage(), QStringLiteral("Performance"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Text(QStringLiteral("PerformanceRefreshButton")) == "REFRESH"; }, 30000));
    const int bars = FService.RequestCount("/daily-bars");
    Press(Qt::Key_F5);
    // On Performance, F5 starts both a market refresh and a daily-series request.
    ASSERT_TRUE(WaitForRequests(PricesPath, prices + 2));
    EXPECT_TRUE(WaitForRequests("/daily-bars", bars + 1));
    ASSERT_TRUE(WaitForMarketRefresh());
}

TEST_F(KeyboardShortcutsTest, ButtonsNameTheirShortcutsInTheirHints)
{
    struct TRow
    {
        QString Name;
        QString Hint;
    };
    const TRow rows[] = {
        {QStringLiteral("RefreshMarketButton"), QStringLiteral("Refresh the market data (F5)")},
        {QStringLiteral("PerformanceRefreshButton"),
         QStringLiteral("Refresh the daily series (F5)")},
        {QStringLiteral("AddTransactionButton"), QStringLiteral("Add a transaction (Ctrl+N)")},
        {QStringLiteral("DeleteSelectedButton"),
         QStringLiteral("Delete the selected transaction (Del)")},
        {QStringLiteral("CalculatePlanButton"), QStringLiteral("Calculate the plan (Enter)")},
        {QStringLiteral("SavePolicyButton"), QStringLiteral("Save the policy (Ctrl+S)")},
        {QStringLiteral("SaveSettingsButton"), QStringLiteral("Save the settings (Ctrl+S)")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        ASSERT_NE(Widget(row.Name), nullptr);
        EXPECT_EQ(Hint(row.Name), row.Hint);
    }
    // Navigation tooltips give the page caption and Ctrl plus the page number counting from one;
    // for example, index 3 gives "Performance (Ctrl+4)".
    for (int index = 0; index < PageNames.size(); ++index) {
        SCOPED_TRACE(PageNames[index].toStdString());
        ASSERT_NE(NavButton(PageNames[index]), nullptr);
        EXPECT_EQ(NavButton(PageNames[index])->toolTip(),
                  PageNames[index] + QStringLiteral(" (Ctrl+%1)").arg(index + 1));
    }
}

} // namespace
} // namespace vtr
