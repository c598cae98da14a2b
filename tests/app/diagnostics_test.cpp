/*
 * Tests the release status line, its hint, the startup log lines and the diagnostics report that
 * the About link hands to the About dialog. Each test starts a window against the scripted market
 * service, whose health answer is set or held first. It then waits until the status line leaves
 * "Checking API..." before reading anything. The report is captured by clicking the About link and
 * reading the entry the test window records in AboutCalls. Helpers split that report into its CR
 * LF lines and cut out the server API section, so tests can compare whole lines.
 */
#include "main_window_fixture.h"

#include "app/diagnostics_report.h"
#include "storage/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::HealthPath;
using test::PricesPath;
using test::TVTRScriptedMarketService;

class DiagnosticsTest : public test::MainWindowTest
{
protected:
    // The report of the About link, as the dialog would receive it.
    QString ReportOfAboutClick()
    {
        // Counting the calls before the click separates a new report from ones recorded earlier in
        // the same test.
        const size_t before = FWindow->AboutCalls.size();
        QTest::mouseClick(AboutLink(), Qt::LeftButton);
        // When the click records no call (for example, when building the report throws), an empty
        // string is returned, so callers can compare against QString().
        if (FWindow->AboutCalls.size() != before + 1)
            return {};
        return FWindow->AboutCalls.back().Diagnostics;
    }

    TVTRFlatButton *AboutLink() const
    {
        // The link is found by its caption rather than by an object name; null is returned when no
        // button carries it.
        for (TVTRFlatButton *link : FWindow->findChildren<TVTRFlatButton *>())
            if (link->text() == QStringLiteral("ABOUT / DIAGNOSTICS"))
                return link;
        return nullptr;
    }

    static QStringList ReportLines(const QString &AReport)
    {
        // Because the report ends with CR LF, splitting leaves one empty string after the last
        // real line; it is checked and dropped here.
        QStringList lines = AReport.split(QStringLiteral("\r\n"));
        // Every line ends with CR LF, the last one too.
        EXPECT_EQ(lines.last(), QString());
        lines.removeLast();
        return lines;
    }

    static QStringList ServicePart(const QString &AReport)
    {
        return ReportLines(AReport).mid(17, 6);
    }
};

TEST_F(DiagnosticsTest, StatusLineTellsWhatTheHealthCheckFound)
{
    struct TRow
    {
        const char *Name;
        int Status;
        std::string Body;
        QString Line;
        QString Hint;
        QString Log;
    };
    // The "newer" row shows that version 1.4 passes against the 1.3.1 minimum. The "no version"
    // row shows that a missing version leaves the Server text empty in both the hint and the log
    // rather than failing the check as unhealthy.
    const TRow rows[] = {
        {"current", 200, TVTRScriptedMarketService::HealthBody("1.3.1"),
         QStringLiteral("RC1  |  System ready"),
         QStringLiteral("SQLite integrity: ok | API 1.3.1 | Backfill True"),
         QStringLiteral("[INFO] Startup checks passed. API=1.3.1 Database=ok Backfill=True")},
        {"newer", 200, TVTRScriptedMarketService::HealthBody("1.4", false),
         QStringLiteral("RC1  |  System ready"),
         QStringLiteral("SQLite integrity: ok | API 1.4 | Backfill False"),
         QStringLiteral("[INFO] Startup checks passed. API=1.4 Database=ok Backfill=False")},
        {"old", 200, TVTRScriptedMarketService::HealthBody("1.3.0"),
         QStringLiteral("RC1  |  API update required"),
         QStringLiteral("Server API 1.3.0; minimum supported version is 1.3.1."),
         QStringLiteral("[WARN] API compatibility warning. Server=1.3.0 Minimum=1.3.1")},
        {"no version", 200, R"({"ok":true,"database":"ok"})",
         QStringLiteral("RC1  |  API update required"),
         QStringLiteral("Server API ; minimum supported version is 1.3.1."),
         QStringLiteral("[WARN] API compatibility warning. Server= Minimum=1.3.1")},
        {"unhealthy", 200, R"({"ok":false,"version":"1.3.1"})",
         QStringLiteral("RC1  |  API unavailable"),
         QStringLiteral("The Vantrell API health check reported a failure."),
         QStringLiteral("[WARN] Startup API health check failed: The Vantrell API health check "
                        "reported a failure.")},
    };
    // Each row builds a fresh window, because the health check runs at startup; the reset at the
    // end of the loop makes room for the next row's window.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FService.SetAnswer(HealthPath, row.Status, row.Body);
        StartWindow();
        ASSERT_TRUE(WaitForDiagnostics());
        EXPECT_EQ(Text(QStringLiteral("ReleaseStatus")), row.Line);
        EXPECT_EQ(Hint(QStringLiteral("ReleaseStatus")), row.Hint);
        EXPECT_TRUE(LogMessages().contains(row.Log));
        FWindow.reset();
    }
}

TEST_F(DiagnosticsTest, UnreachableServiceShowsItsErrorInTheStatusHintAndTheReport)
{
    // The scripted service is bypassed entirely: the market client is pointed at an origin that
    // refuses every connection.
    StartWindow(test::UnreachableOrigin);
    ASSERT_TRUE(WaitForDiagnostics());

    EXPECT_EQ(Text(QStringLiteral("ReleaseStatus")), QStringLiteral("RC1  |  API unavailable"));
    // The error text comes from the network layer, so it is read back from the hint rather than
    // fixed. It must then appear unchanged in the log line and in the report's Status line.
    const QString error = Hint(QStringLiteral("ReleaseStatus"));
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(
        LogMessages().contains(QStringLiteral("[WARN] Startup API health check failed: ") + error));
    EXPECT_EQ(
        ServicePart(ReportOfAboutClick()),
        QStringList({QStringLiteral("Status: Unavailable: ") + error,
                     QStringLiteral("Version: Unknown"), QStringLiteral("Minimum supported: 1.3.1"),
                     QStringLiteral("Database: Unknown"),
                     QStringLiteral("Daily history enabled: Unknown"),
                     QStringLiteral("Hourly backfill enabled: Unknown")}));
}

TEST_F(DiagnosticsTest, TheStatusLineRecoversWhenTheServiceAnswersAgain)
{
    // Both the health and price paths fail, so the startup check and the first market refresh each
    // end in failure.
    FService.SetAnswer(HealthPath, 503, "");
    FService.SetAnswer(PricesPath, 503, "");
    StartWindow();
    ASSERT_TRUE(WaitForDiagnostics());
    ASSERT_TRUE(WaitForMarketRefresh());
    ASSERT_EQ(Text(QStringLiteral("ReleaseStatus")), QStringLiteral("RC1  |  API unavailable"));

    // Back again: the next refresh brings quotes, and the service is checked once more.
    FService.SetAnswer(HealthPath, 200, TVTRScriptedMarketService::HealthBody("1.3.1"));
    FService.SetAnswer(
        PricesPath + "?currency=CAD", 200,
        TVTRScriptedMarketService::PricesBody("CAD", "2026-07-17T13:05:00Z", 3300, 40, 1.37));
    QTest::mouseClick(Button(QStringLiteral("RefreshMarketButton")), Qt::LeftButton);
    // The clicked refresh must re-run the health check: only a second, successful health answer
    // can turn the line back to "System ready".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Text(QStringLiteral("ReleaseStatus")) == QStringLiteral("RC1  |  System ready");
        },
        30000))
        << Text(QStringLiteral("ReleaseStatus")).toStdString();
    // Exactly two health requests were made: one at startup and one started by the manual refresh.
    EXPECT_EQ(FService.RequestCount(HealthPath), 2);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(DiagnosticsTest, ReportHasItsThirtyOneLines)
{
    StartWindow();
    ASSERT_TRUE(WaitForDiagnostics());
    const TVTRDatabase &database = *FWindow->Database();

    // The report uses the fixture's fixed clock, so the Generated line is stable, while the paths
    // come from the temporary application data folder.
    const QStringList lines = ReportLines(ReportOfAboutClick());

    const QStringList expected = {
        QStringLiteral("Vantrell Planner 1.0.0-rc.1"),
        QStringLiteral("Release Candidate 1"),
        QString(),
        QStringLiteral("Generated: 2026-07-17 09:00:00"),
        OperatingSystemDescription(),
        QStringLiteral("Executable: ") + QCoreApplication::applicationFilePath(),
        QString(),
        QStringLiteral("LOCAL DATABASE"),
        QStringLiteral("Path: ") + AppDatabasePath(),
        QStringLiteral("Schema ID: ") + QLatin1String(ExpectedSchemaId),
        QStringLiteral("Schema version: 1"),
        QStringLiteral("Integrity check: ok"),
        QStringLiteral("Backup status: New database; backup begins on the next startup."),
        QStringLiteral("Last/current backup: "),
        QStringLiteral("Backup folder: ") + database.BackupDirectory(),
        QString(),
        QStringLiteral("SERVER API"),
        QStringLiteral("Status: Healthy"),
        QStringLiteral("Version: 1.3.1"),
        QStringLiteral("Minimum supported: 1.3.1"),
        QStringLiteral("Database: ok"),
        QStringLiteral("Daily history enabled: True"),
        QStringLiteral("Hourly backfill enabled: True"),
        QString(),
        QStringLiteral("CURRENT PORTFOLIO"),
        QStringLiteral("Name: Main Portfolio"),
        QStringLiteral("Currency: CAD"),
        QStringLiteral("Policy version: 1.0"),
        QString(),
        QStringLiteral("LOGGING"),
        QStringLiteral("Log file: ") + AppLogFilePath(),
    };
    EXPECT_EQ(lines, expected);
    // Five blank lines separate the six blocks: the title, the LOCAL DATABASE, SERVER API, CURRENT
    // PORTFOLIO and LOGGING sections, with the generated, system and executable lines in between.
    EXPECT_EQ(lines.count(QString()), 5);
}

TEST_F(DiagnosticsTest, OperatingSystemLineNamesThePlatformAndThreeVersionNumbers)
{
    const QString line = OperatingSystemDescription();
#if defined(Q_OS_LINUX)
    EXPECT_TRUE(line.startsWith(QStringLiteral("Linux: "))) << line.toStdString();
#endif
    // The last space-separated word must split on dots into exactly three integers; for example, a
    // last word of "6.8.0" passes, while "6.8" fails the size check.
    const QStringList numbers = line.section(QLatin1Char(' '), -1).split(QLatin1Char('.'));
    ASSERT_EQ(numbers.size(), 3) << line.toStdString();
    for (const QString &number : numbers) {
        bool ok = false;
        number.toInt(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
    }
}

TEST_F(DiagnosticsTest, AboutWhileTheCheckRunsShowsNotCheckedAndStartsNoSecondCheck)
{
    // Holding the health path keeps the startup check open: its request reaches the service, but
    // no answer returns until Release.
    FService.Hold(HealthPath);
    StartWindow();
    ASSERT_TRUE(WaitForRequests(HealthPath, 1));
    EXPECT_EQ(Text(QStringLiteral("ReleaseStatus")), QStringLiteral("RC1  |  Checking API..."));

    // While the check is still pending, the report shows "Not checked" and Unknown values, yet it
    // still states the minimum supported version.
    EXPECT_EQ(ServicePart(ReportOfAboutClick()),
              QStringList(
                  {QStringLiteral("Status: Not checked"), QStringLiteral("Version: Unknown"),
                   QStringLiteral("Minimum supported: 1.3.1"), QStringLiteral("Database: Unknown"),
                   QStringLiteral("Daily history enabled: Unknown"),
                   QStringLiteral("Hourly backfill enabled: Unknown")}));

    FService.Release(HealthPath);
    ASSERT_TRUE(WaitForDiagnostics());
    EXPECT_EQ(ServicePart(ReportOfAboutClick()).first(), QStringLiteral("Status: Healthy"));
    // After the release, the count is still one, so the About click made while the check was
    // pending did not start a second request.
    EXPECT_EQ(FService.RequestCount(HealthPath), 1);
}

TEST_F(DiagnosticsTest, AboutCreatesTheBackupFolderAndPassesBothFolders)
{
    StartWindow();
    ASSERT_TRUE(WaitForDiagnostics());
    // The backup folder is deleted after startup so the test can tell whether opening About
    // creates it again.
    ASSERT_TRUE(QDir(AppBackupDirectory()).removeRecursively());

    ASSERT_FALSE(ReportOfAboutClick().isEmpty());

    EXPECT_TRUE(QFileInfo(AppBackupDirectory()).isDir());
    EXPECT_EQ(FWindow->AboutCalls.back().LogDirectory, AppLogDirectory());
    EXPECT_EQ(FWindow->AboutCalls.back().BackupDirectory, AppBackupDirectory());
}

TEST_F(DiagnosticsTest, ReportErrorReachesTheTopLevelHandlerAndNoDialogOpens)
{
    StartWindow();
    ASSERT_TRUE(WaitForDiagnostics());
    // Removing the active portfolio setting makes building the report fail on its portfolio
    // section.
    FWindow->Database()->Connection().exec(
        "DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");

    EXPECT_EQ(ReportOfAboutClick(), QString());

    // No About call is recorded: the error leaves the click handler before the dialog would open.
    // It is then shown as a single message and logged by the top-level handler.
    EXPECT_TRUE(FWindow->AboutCalls.empty());
    EXPECT_EQ(FDialogs.Texts(), QStringList {QStringLiteral("No active portfolio is configured.")});
    EXPECT_TRUE(LogMessages().contains(
        QStringLiteral("[ERROR] Unhandled error: EVTRError - No active portfolio is configured.")));
}

} // namespace
} // namespace vtr
