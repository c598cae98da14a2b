/*
 * Tests the main window's startup and shutdown. It checks the caption, the page shown first, the
 * log written at start and close, and the refresh timer built from the stored setting. Other tests
 * cover refused starts, where a database of another application or an uncreatable data folder ends
 * the start with one error message and a failure status while leaving the file byte for byte
 * unchanged. The shutdown tests hold or let finish the window's two startup jobs, destroy the
 * window, and then check through the job mailbox that their results were discarded and nothing was
 * written to the price cache.
 */
#include "main_window_fixture.h"

#include "session/portfolio_session.h"

#include "app/application.h"
#include "core/errors.h"
#include "storage/schema.h"
#include "ui/theme.h"

#include "support/widget_pixels.h"

#include <QDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::HealthPath;
using test::PricesPath;
using test::TVTRScriptedMarketService;

class MainWindowStartTest : public test::MainWindowTest
{
protected:
    // A database of another application: it must survive a refused start byte for byte.
    QByteArray CreateForeignDatabase()
    {
        QDir().mkpath(AppDataDirectory());
        {
            // The inner scope closes this connection before the file is read, so the bytes
            // returned are the ones on disk.
            SQLite::Database foreign(AppDatabasePath().toStdString(),
                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            foreign.exec("CREATE TABLE notes (body TEXT)");
        }
        return test::ReadFileBytes(AppDatabasePath());
    }

    void ExpectInitializationFailureReported()
    {
        ASSERT_EQ(FDialogs.Shown().size(), 1u);
        EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
        EXPECT_EQ(FDialogs.Shown()[0].Text,
                  QStringLiteral("The Vantrell Planner could not be initialized.\r\n\r\n")
                      + SchemaMismatchMessage(AppDatabasePath()));
        const QStringList log = LogMessages();
        // Exactly three log lines (start, error, close) show that nothing else ran between the
        // refused start and the close.
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log[0], QStringLiteral("[INFO] Vantrell Planner 1.0.0-rc.1 starting."));
        EXPECT_TRUE(log[1].startsWith(
            QStringLiteral("[ERROR] Application initialization: EVTRDatabaseError - This "
                           "development database")))
            << log[1].toStdString();
        EXPECT_EQ(log[2], QStringLiteral("[INFO] Vantrell Planner closed."));
    }
};

TEST_F(MainWindowStartTest, StartsOnTheDashboardWithTheCaptionAndLogsTheClose)
{
    StartWindow();
    EXPECT_EQ(FWindow->windowTitle(),
              QStringLiteral("Vantrell Planner 1.0.0-rc.1 - Main Portfolio - CAD - Policy v1.0"));
    ASSERT_NE(FWindow->Database(), nullptr);
    EXPECT_EQ(FWindow->Database()->IntegrityStatus(), QStringLiteral("ok"));
    QStringList visiblePages;
    // Any visible widget with an accessible name counts, so the Dashboard must be the only named
    // widget showing.
    for (QWidget *widget : FWindow->findChildren<QWidget *>())
        if (!widget->accessibleName().isEmpty() && widget->isVisible())
            visiblePages << widget->accessibleName();
    EXPECT_EQ(visiblePages, QStringList {QStringLiteral("Dashboard")});
    // Both background jobs are waited for before the window is destroyed; only then is the close
    // line expected to be the last log line.
    ASSERT_TRUE(WaitForMarketRefresh());
    ASSERT_TRUE(WaitForDiagnostics());
    FWindow.reset();

    EXPECT_TRUE(FDialogs.Shown().empty());
    const QStringList log = LogMessages();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("[INFO] Vantrell Planner 1.0.0-rc.1 starting."));
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Main window initialized successfully.")));
    EXPECT_EQ(log.last(), QStringLiteral("[INFO] Vantrell Planner closed."));
}

TEST_F(MainWindowStartTest, CaptionFollowsTheStoredPolicyVersionAndCurrency)
{
    StartWindow();
    FWindow->Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    TVTRPolicySettings policy = FWindow->Database()->LoadPolicy();
    policy.PolicyVersion = QStringLiteral("2.1");
    FWindow->Session().SavePolicy(policy);
    EXPECT_EQ(FWindow->windowTitle(),
              QStringLiteral("Vantrell Planner 1.0.0-rc.1 - Main Portfolio - USD - Policy v2.1"));
}

TEST_F(MainWindowStartTest, ForeignSchemaStopsTheStartAndLeavesTheFileAlone)
{
    const QByteArray before = CreateForeignDatabase();

    EXPECT_THROW(StartWindow(), EVTRDatabaseError);

    ExpectInitializationFailureReported();
    EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), before);
    // Neither request was made, which shows the refused start stopped before any network work
    // began.
    EXPECT_EQ(FService.RequestCount(PricesPath) + FService.RequestCount(HealthPath), 0);
}

TEST_F(MainWindowStartTest, NoTimerOrJobReachesTheWindowWhileTheFailureIsShown)
{
    CreateForeignDatabase();
    bool checked = false;
    // The callback runs while the error message is shown. At that moment, every main window must
    // already have a closed job mailbox and no database.
    FDialogs.OnMessage([&](const test::TVTRScriptedDialogs::TShown &) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<TMainForm *>(widget)) {
                EXPECT_FALSE(window->JobMailbox()->IsOpen());
                EXPECT_EQ(window->Database(), nullptr);
                checked = true;
            }
        }
    });
    EXPECT_THROW(StartWindow(), EVTRDatabaseError);
    EXPECT_TRUE(checked);
}

TEST_F(MainWindowStartTest, ADataFolderThatCannotBeMadeIsReportedAndEndsTheProgram)
{
    // A plain file occupies the application root path, so the data folder beneath it cannot be
    // created.
    test::WriteFileBytes(AppRootDirectory(), "a file where the folder belongs");

    const int status
        = RunPlanner(FClock, std::make_shared<const TVTRMarketClient>(FClock, FService.Origin()),
                     FFormat, FDialogs);

    EXPECT_NE(status, 0);
    const QString message
        = QStringLiteral("The folder %1 could not be created.").arg(AppDataDirectory());
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_EQ(FDialogs.Shown()[0].Text, message);
}

TEST_F(MainWindowStartTest, ForeignSchemaEndsTheProgramWithAFailureStatus)
{
    const QByteArray before = CreateForeignDatabase();

    const int status
        = RunPlanner(FClock, std::make_shared<const TVTRMarketClient>(FClock, FService.Origin()),
                     FFormat, FDialogs);

    EXPECT_NE(status, 0);
    ExpectInitializationFailureReported();
    EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), before);
}

TEST_F(MainWindowStartTest, RefreshTimerIntervalFollowsTheSettingWithinItsBounds)
{
    struct TRow
    {
        const char *Setting;
        int IntervalMs;
    };
    // The setting is in minutes and is multiplied by 60000; values outside the accepted range are
    // clamped. For example, 0 becomes one minute (60000 ms) and 5000 becomes 1440 minutes
    // (86400000 ms).
    const TRow rows[] = {{"0", 60000}, {"5", 300000}, {"1440", 86400000}, {"5000", 86400000}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Setting);
        {
            // The setting is written through a separate database object, which is closed at the
            // end of this scope before the window opens the same file.
            TVTRDatabase database(FClock);
            database.Initialize();
            SQLite::Statement update(database.Connection(),
                                     "UPDATE app_settings SET setting_value = :value WHERE "
                                     "setting_key = 'market_refresh_minutes'");
            update.bind(":value", row.Setting);
            ASSERT_EQ(update.exec(), 1);
        }
        StartWindow();
        const auto *timer = FWindow->findChild<QTimer *>(QStringLiteral("MarketRefreshTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), row.IntervalMs);
        EXPECT_TRUE(timer->isActive());
        FWindow.reset();
    }
}

// The hand-off of background results when the window goes away first. Under
// AddressSanitizer a job touching the destroyed window, or a result nobody destroys,
// fails the test run.
class MainWindowShutdownTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FService.SetAnswer(
            PricesPath, 200,
            TVTRScriptedMarketService::PricesBody("CAD", "2026-07-17T13:05:00Z", 3300, 40, 1.37));
    }

    int CachedPriceRows() const
    {
        // A separate connection reads the cache after the window is gone, so it sees only rows
        // that were actually stored.
        TVTRDatabase database(FClock);
        database.Initialize();
        return database.Connection().execAndGet("SELECT COUNT(*) FROM market_price_cache").getInt();
    }
};

TEST_F(MainWindowShutdownTest, ResultArrivingAfterTheWindowClosedIsDestroyedByItsJob)
{
    FService.Hold(PricesPath);
    FService.Hold(HealthPath);
    StartWindow();
    ASSERT_TRUE(WaitForRequests(PricesPath, 1));
    ASSERT_TRUE(WaitForRequests(HealthPath, 1));
    const std::shared_ptr<TVTRJobMailbox> mailbox = FWindow->JobMailbox();
    // Both startup jobs, the price refresh and the health check, are blocked on held answers.
    EXPECT_EQ(mailbox->RunningJobs(), 2);

    FWindow.reset();
    FService.ReleaseAll();
    ASSERT_TRUE(mailbox->WaitUntilIdle(std::chrono::seconds(30)));

    // Both results arrive after the window is destroyed, so the jobs discard them. The empty cache
    // shows that the price result was not stored either.
    EXPECT_EQ(mailbox->DiscardedResults(), 2);
    EXPECT_EQ(LogMessages().last(), QStringLiteral("[INFO] Vantrell Planner closed."));
    EXPECT_EQ(CachedPriceRows(), 0);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(MainWindowShutdownTest, ResultPostedButNotYetHandledDiesWithTheWindow)
{
    StartWindow();
    const std::shared_ptr<TVTRJobMailbox> mailbox = FWindow->JobMailbox();
    // No event is processed: both results wait in the queue when the window goes.
    ASSERT_TRUE(mailbox->WaitUntilIdle(std::chrono::seconds(30)));
    // The jobs finished while the window still existed, so none of them discarded anything; their
    // results are waiting as posted events.
    EXPECT_EQ(mailbox->DiscardedResults(), 0);

    FWindow.reset();
    // Processing events after the reset delivers nothing: the posted results die with the window,
    // and the cache stays empty.
    QCoreApplication::processEvents();

    EXPECT_EQ(LogMessages().last(), QStringLiteral("[INFO] Vantrell Planner closed."));
    EXPECT_EQ(CachedPriceRows(), 0);
}

} // namespace
} // namespace vtr
