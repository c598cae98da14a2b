/*
 * Drives the Portfolio Settings page's base-currency change through a started main window that
 * talks to a scripted market service. SetUp waits until the start's own market refresh is over, so
 * request counts and the market bar are stable before a test acts. The tests check several cases:
 * saving the stored currency only reports it, answering no restores the combo, and answering yes
 * stores and logs the change and updates caption and market bar before the confirmation. They also
 * check that yes starts a USD price refresh, that opening the page reloads the stored currency,
 * and that a failed change is logged and shown.
 */
#include "main_window_fixture.h"

#include "session/portfolio_session.h"

#include "storage/sql.h"
#include "support/test_values.h"
#include "ui/flat_button.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::PricesPath;
using test::TVTRScriptedMarketService;

// The em dash the market bar and tickers show where a value is missing.
const QString Dash = QStringLiteral("\u2014");

class SettingsPageTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartWindow();
        // The start's own refresh (refused by the service) is over before a test acts.
        ASSERT_TRUE(WaitForMarketRefresh());
    }

    QComboBox *CurrencyCombo() const
    {
        return FWindow->findChild<QComboBox *>(QStringLiteral("ComboBaseCurrency"));
    }

    // Picks the item with the keyboard, as a user would without opening the list.
    void Choose(const QString &ACurrency)
    {
        // The combo holds two items with USD last, so End picks USD and Home picks the other; the
        // ASSERT checks the pick landed.
        QTest::keyClick(CurrencyCombo(),
                        ACurrency == QLatin1String("USD") ? Qt::Key_End : Qt::Key_Home);
        ASSERT_EQ(CurrencyCombo()->currentText(), ACurrency);
    }

    void ClickSave()
    {
        QTest::mouseClick(Button(QStringLiteral("SaveSettingsButton")), Qt::LeftButton);
    }

    QString StoredCurrency() const { return FWindow->Database()->GetBaseCurrency(); }

    bool Logged(const QString &ALine) const { return LogMessages().contains(ALine); }

    // The question text separates its paragraphs with "\r\n" pairs.
    const QString ChangeQuestion = QStringLiteral(
        "Change the portfolio base currency from CAD to USD?\r\n\r\nThis changes how portfolio "
        "values, gains, and recommendations are displayed.");
};

TEST_F(SettingsPageTest, TheStoredCurrencyIsOnlyReported)
{
    ClickNav(QStringLiteral("Portfolio Settings"));
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("CAD"));
    EXPECT_EQ(CurrencyCombo()->count(), 2);
    // Counted before the save; the same count afterwards proves the save started no price refresh.
    const int requests = FService.RequestCount(PricesPath);
    ClickSave();

    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_FALSE(FDialogs.Shown()[0].Question);
    EXPECT_EQ(FDialogs.Shown()[0].Text, QStringLiteral("The portfolio is already using CAD."));
    EXPECT_EQ(StoredCurrency(), QStringLiteral("CAD"));
    EXPECT_EQ(FService.RequestCount(PricesPath), requests);
    EXPECT_EQ(Text(QStringLiteral("GoldTicker")), QStringLiteral("GOLD ") + Dash + " CAD");
}

TEST_F(SettingsPageTest, NoPutsTheStoredCurrencyBack)
{
    ClickNav(QStringLiteral("Portfolio Settings"));
    const QString caption = FWindow->windowTitle();
    Choose(QStringLiteral("USD"));
    // The queued false answers the coming question with no.
    FDialogs.QueueAnswer(false);
    ClickSave();

    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_TRUE(FDialogs.Shown()[0].Question);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Warning);
    EXPECT_EQ(FDialogs.Shown()[0].Text, ChangeQuestion);
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("CAD"));
    EXPECT_EQ(StoredCurrency(), QStringLiteral("CAD"));
    EXPECT_EQ(FWindow->windowTitle(), caption);
    EXPECT_FALSE(Logged(QStringLiteral("[INFO] Portfolio currency changed from CAD to USD.")));
}

TEST_F(SettingsPageTest, YesPutsTheMarketBarAndCaptionOnTheNewCurrency)
{
    // Cached USD gold, no cached silver: the bar shows the cache over its reset texts.
    TVTRMarketSnapshot cached;
    // A cached USD snapshot with gold only, so the bar can show a cached gold price beside dashes
    // before any live answer arrives.
    cached.QuoteCurrency = QStringLiteral("USD");
    cached.HasGoldPrice = true;
    cached.GoldPrice = 2300;
    cached.GoldQuoteUTC = test::Day(2026, 7, 16) + 0.5;
    cached.RetrievedUTC = cached.GoldQuoteUTC;
    FWindow->Database()->SaveMarketSnapshot(cached);
    // This answer is keyed with its query, so it wins over any answer for the bare prices path.
    FService.SetAnswer(
        PricesPath + "?currency=USD", 200,
        TVTRScriptedMarketService::PricesBody("USD", "2026-07-17T13:05:00Z", 2400, 30, 1.37));
    // Held, so the refresh that follows the change stays in flight while the confirmation is
    // shown.
    FService.Hold(PricesPath);
    const int requests = FService.RequestCount(PricesPath);

    ClickNav(QStringLiteral("Portfolio Settings"));
    Choose(QStringLiteral("USD"));
    FDialogs.QueueAnswer(true);
    QStringList barWhenConfirmed;
    QString captionWhenConfirmed;
    FDialogs.OnMessage([&](const test::TVTRScriptedDialogs::TShown &) {
        barWhenConfirmed = MarketBar();
        captionWhenConfirmed = FWindow->windowTitle();
    });
    ClickSave();

    EXPECT_EQ(FDialogs.Texts(),
              QStringList({ChangeQuestion,
                           QStringLiteral("The portfolio base currency was updated to USD.")}));
    EXPECT_EQ(FDialogs.Shown()[1].Kind, TVTRMessageKind::Information);
    EXPECT_EQ(StoredCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("USD"));
    EXPECT_TRUE(Logged(QStringLiteral("[INFO] Portfolio currency changed from CAD to USD.")));
    EXPECT_TRUE(
        captionWhenConfirmed.endsWith(QStringLiteral(" - Main Portfolio - USD - Policy v1.0")))
        << captionWhenConfirmed.toStdString();
    // At confirmation the bar shows the cached gold, dashes for silver, ratio and USD/CAD, and the
    // refresh text.
    EXPECT_EQ(
        barWhenConfirmed,
        QStringList({QStringLiteral("GOLD US$2,300.00"), QStringLiteral("SILVER ") + Dash + " USD",
                     QStringLiteral("G/S RATIO ") + Dash, QStringLiteral("USD/CAD ") + Dash,
                     QStringLiteral("Refreshing market data...")}));

    // The live refresh asks for USD quotes and shows them.
    ASSERT_TRUE(WaitForRequests(PricesPath, requests + 1));
    // The newest prices request asks for USD quotes.
    EXPECT_TRUE(FService.Requests(PricesPath).last().endsWith(QStringLiteral("?currency=USD")))
        << FService.Requests(PricesPath).last().toStdString();
    FService.Release(PricesPath);
    ASSERT_TRUE(WaitForMarketRefresh());
    // The ratio is 2400 / 30 = 80.00; mid(0, 4) leaves out the bar's status text.
    EXPECT_EQ(MarketBar().mid(0, 4),
              QStringList({QStringLiteral("GOLD US$2,400.00"), QStringLiteral("SILVER US$30.00"),
                           QStringLiteral("G/S RATIO 80.00"), QStringLiteral("USD/CAD 1.3700")}));
}

TEST_F(SettingsPageTest, OpeningThePageShowsTheStoredCurrency)
{
    ClickNav(QStringLiteral("Portfolio Settings"));
    Choose(QStringLiteral("USD"));
    ClickNav(QStringLiteral("Policy"));
    ClickNav(QStringLiteral("Portfolio Settings"));
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("CAD"));

    // Changed through the session rather than the page, so the next opening must read the new
    // stored currency.
    FWindow->Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    ClickNav(QStringLiteral("Dashboard"));
    ClickNav(QStringLiteral("Portfolio Settings"));
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("USD"));
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(SettingsPageTest, TheStartSelectsTheStoredCurrency)
{
    FWindow->Database()->SetBaseCurrency(QStringLiteral("USD"));
    FWindow.reset();
    ASSERT_TRUE(FMailboxes.back()->WaitUntilIdle(std::chrono::seconds(30)));
    StartWindow();
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("USD"));
}

TEST_F(SettingsPageTest, AFailedChangeIsLoggedAndShown)
{
    ClickNav(QStringLiteral("Portfolio Settings"));
    Choose(QStringLiteral("USD"));
    // Removing the active portfolio setting makes the change fail when saved.
    ExecSql(FWindow->Database()->Connection(),
            "DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");
    ClickSave();

    EXPECT_EQ(FDialogs.Texts(),
              QStringList({QStringLiteral("No active portfolio is configured.")}));
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_TRUE(Logged(QStringLiteral(
        "[ERROR] Changing portfolio currency: EVTRError - No active portfolio is configured.")));
    // After the failure the combo keeps the user's choice and is not reset to the stored currency.
    EXPECT_EQ(CurrencyCombo()->currentText(), QStringLiteral("USD"));
}

} // namespace
} // namespace vtr
