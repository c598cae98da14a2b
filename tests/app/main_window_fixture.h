#pragma once

#include "scripted_market_service.h"

#include "app/main_window.h"
#include "core/app_info.h"
#include "core/regional_format.h"
#include "market/market_client.h"
#include "session/portfolio_session.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"
#include "ui/flat_button.h"

#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace vtr::test {

inline const std::string HealthPath = "/health";
inline const std::string PricesPath = "/current-prices";
// Nothing listens there: every request is refused at once.
inline const QString UnreachableOrigin = QStringLiteral("http://127.0.0.1:1");

// The rail's page captions, top to bottom; Ctrl+1 to Ctrl+6 show them in this order.
inline const QStringList PageNames = {
    QStringLiteral("Dashboard"),    QStringLiteral("Weekly Plan"),
    QStringLiteral("Transactions"), QStringLiteral("Performance"),
    QStringLiteral("Policy"),       QStringLiteral("Portfolio Settings"),
};

// A main window whose About dialog is recorded instead of shown.
class TTestMainForm : public TMainForm
{
public:
    using TMainForm::TMainForm;

    struct TAboutCall
    {
        QString Diagnostics;
        QString LogDirectory;
        QString BackupDirectory;
    };
    std::vector<TAboutCall> AboutCalls;

protected:
    void OpenAboutDialog(const QString &ADiagnostics, const QString &ALogDirectory,
                         const QString &ABackupDirectory) override
    {
        AboutCalls.push_back({ADiagnostics, ALogDirectory, ABackupDirectory});
    }
};

// A temporary LOCALAPPDATA, a fixed clock, en-US number and date texts, scripted dialogs
// and an in-process market service that answers health 1.3.1 and no prices until a test
// says otherwise. Every window's background jobs are waited for before the test ends.
class MainWindowTest : public AppDataTest
{
protected:
    void SetUp() override
    {
        FService.SetAnswer(HealthPath, 200, TVTRScriptedMarketService::HealthBody("1.3.1"));
        FService.SetAnswer(PricesPath, 503, "");
    }

    void TearDown() override
    {
        FWindow.reset();
        FService.ReleaseAll();
        for (const auto &mailbox : FMailboxes)
            EXPECT_TRUE(mailbox->WaitUntilIdle(std::chrono::seconds(30)));
    }

    // Opens the window on AScreen, the primary screen when null.
    TTestMainForm &StartWindow(const QString &AOrigin = QString(), QScreen *AScreen = nullptr)
    {
        FWindow = std::make_unique<TTestMainForm>(
            FClock,
            std::make_shared<const TVTRMarketClient>(
                FClock, AOrigin.isEmpty() ? FService.Origin() : AOrigin),
            FFormat, FDialogs);
        FMailboxes.push_back(FWindow->JobMailbox());
        // Where the window system would open it.
        if (AScreen)
            FWindow->move(AScreen->availableGeometry().topLeft());
        FWindow->show();
        return *FWindow;
    }

    // Waits until the session's work beside the UI thread (an import, a ledger read) has
    // ended and the window shows its results.
    void WaitForLedgerWork() const
    {
        const TVTRPortfolioSession &session = FWindow->Session();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !session.ImportRunning() && !session.LedgerLoading(); }, 30000));
    }

    QWidget *Widget(const QString &AName) const { return FWindow->findChild<QWidget *>(AName); }
    QLabel *Label(const QString &AName) const { return FWindow->findChild<QLabel *>(AName); }
    TVTRFlatButton *Button(const QString &AName) const
    {
        return FWindow->findChild<TVTRFlatButton *>(AName);
    }
    // The navigation button users read as APageName (behind three spaces); null when there
    // is none.
    TVTRFlatButton *NavButton(const QString &APageName) const
    {
        for (TVTRFlatButton *button : FWindow->findChildren<TVTRFlatButton *>())
            if (button->text() == QStringLiteral("   ") + APageName)
                return button;
        return nullptr;
    }
    // Clicks the navigation button of APageName; fails the test when there is none.
    void ClickNav(const QString &APageName)
    {
        TVTRFlatButton *button = NavButton(APageName);
        ASSERT_NE(button, nullptr) << "no navigation button " << APageName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Names of the pages a user can see.
    QStringList VisiblePages() const
    {
        QStringList names;
        for (QWidget *widget : FWindow->findChildren<QWidget *>())
            if (PageNames.contains(widget->accessibleName()) && widget->isVisible())
                names << widget->accessibleName();
        return names;
    }
    // The caption of a label or a button.
    QString Text(const QString &AName) const { return WidgetText(Widget(AName)); }
    QString Hint(const QString &AName) const { return Widget(AName)->toolTip(); }

    static QString WidgetText(const QWidget *AWidget)
    {
        if (const auto *label = qobject_cast<const QLabel *>(AWidget))
            return label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(AWidget))
            return button->text();
        return QString();
    }

    // The four quote cells and the status text, left to right.
    QStringList MarketBar() const
    {
        return {Text(QStringLiteral("GoldTicker")), Text(QStringLiteral("SilverTicker")),
                Text(QStringLiteral("RatioTicker")), Text(QStringLiteral("ExchangeTicker")),
                Text(QStringLiteral("MarketStatus"))};
    }

    // Until the REFRESH button is back, which it is whatever the refresh's outcome.
    bool WaitForMarketRefresh() const
    {
        return QTest::qWaitFor(
            [this] { return Text(QStringLiteral("RefreshMarketButton")) == "REFRESH"; }, 30000);
    }

    bool WaitForDiagnostics() const
    {
        return QTest::qWaitFor(
            [this] { return Text(QStringLiteral("ReleaseStatus")) != "RC1  |  Checking API..."; },
            30000);
    }

    bool WaitForRequests(const std::string &APath, int ACount) const
    {
        return QTest::qWaitFor([&] { return FService.RequestCount(APath) >= ACount; }, 30000);
    }

    // Log lines without their time stamps.
    static QStringList LogMessages()
    {
        QStringList messages;
        const QString text = QString::fromUtf8(ReadFileBytes(AppLogFilePath()));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            messages << line.mid(24);
        return messages;
    }

    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 0))};
    TVTRRegionalFormat FFormat {QLocale(QLocale::English, QLocale::UnitedStates)};
    TVTRScriptedDialogs FDialogs;
    TVTRScriptedMarketService FService;
    std::unique_ptr<TTestMainForm> FWindow;
    std::vector<std::shared_ptr<TVTRJobMailbox>> FMailboxes;
};

} // namespace vtr::test
