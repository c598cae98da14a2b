/*
 * Tests how the startup health check of the API service becomes a status line, a hint and a log
 * line, and when a check may start. The pure ServiceCheckReport function is driven by a table of
 * health reports, errors and integrity texts. The live tests run TVTRServiceDiagnostics against a
 * scripted local server through TVTRCheckerRig, which owns the job inbox, market client and
 * checker and records every signal. Each live test calls a start method, lets the server answer or
 * hold, then calls Settle so the result posted to the inbox is delivered before signals,
 * HealthError, Health and the log are compared. The fixture's server can hold an answer until
 * Release, which is how a check is kept running.
 */
#include "session_fixture.h"

#include "market/test_server.h"

#include "core/clock.h"
#include "market/market_client.h"
#include "session/job_inbox.h"
#include "session/service_diagnostics.h"
#include "session/service_messages.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace vtr {
namespace {

using test::LogMessages;
using test::TVTRScriptedServer;

// Builds a successful health report; only the version and backfill flag vary, so each table row
// differs from the others in just what it tests.
TVTRApiHealth Health(const char *AVersion, bool ABackfill = true)
{
    TVTRApiHealth health;
    health.OK = true;
    health.ServiceName = QStringLiteral("Vantrell API");
    health.Version = QString::fromLatin1(AVersion);
    health.DatabaseStatus = QStringLiteral("ok");
    health.DailyBackfillEnabled = ABackfill;
    return health;
}

TEST(ServiceCheckReportTest, TheCheckDecidesTheStatusLineAndTheLogLine)
{
    // One row: the inputs to ServiceCheckReport and the whole report expected from them.
    struct TCase
    {
        const char *Name;
        TVTRApiHealth Health;
        QString Error;
        QString Integrity;
        TVTRServiceCheckReport Report;
    };
    // The error is trimmed before use, so the padded message shows as "Connection refused" and an
    // error of only spaces counts as none. With no error, the version is compared to a minimum of
    // 1.3.1: "1.3" falls below it, and so does an empty version, which still prints as an empty
    // Server= field.
    const TCase cases[] = {
        {"service not reached",
         TVTRApiHealth(),
         QStringLiteral("  Connection refused\r\n"),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  API unavailable"), QStringLiteral("Connection refused"),
          QStringLiteral("WARN"),
          QStringLiteral("Startup API health check failed: Connection refused")}},
        // An error wins over whatever version came with it.
        {"error with a current version",
         Health("1.3.1"),
         QStringLiteral("Vantrell API returned HTTP 503."),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  API unavailable"),
          QStringLiteral("Vantrell API returned HTTP 503."), QStringLiteral("WARN"),
          QStringLiteral("Startup API health check failed: Vantrell API returned HTTP 503.")}},
        {"the minimum version",
         Health("1.3.1"),
         QString(),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  System ready"),
          QStringLiteral("SQLite integrity: ok | API 1.3.1 | Backfill True"),
          QStringLiteral("INFO"),
          QStringLiteral("Startup checks passed. API=1.3.1 Database=ok Backfill=True")}},
        // Versions compare part by part as numbers, not as text.
        {"a newer minor version",
         Health("1.10.0", false),
         QStringLiteral("   "),
         QStringLiteral("not run"),
         {QStringLiteral("RC1  |  System ready"),
          QStringLiteral("SQLite integrity: not run | API 1.10.0 | Backfill False"),
          QStringLiteral("INFO"),
          QStringLiteral("Startup checks passed. API=1.10.0 Database=ok Backfill=False")}},
        {"a newer major version",
         Health("2"),
         QString(),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  System ready"),
          QStringLiteral("SQLite integrity: ok | API 2 | Backfill True"), QStringLiteral("INFO"),
          QStringLiteral("Startup checks passed. API=2 Database=ok Backfill=True")}},
        {"one patch too old",
         Health("1.3.0"),
         QString(),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  API update required"),
          QStringLiteral("Server API 1.3.0; minimum supported version is 1.3.1."),
          QStringLiteral("WARN"),
          QStringLiteral("API compatibility warning. Server=1.3.0 Minimum=1.3.1")}},
        {"a version without its patch",
         Health("1.3"),
         QString(),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  API update required"),
          QStringLiteral("Server API 1.3; minimum supported version is 1.3.1."),
          QStringLiteral("WARN"),
          QStringLiteral("API compatibility warning. Server=1.3 Minimum=1.3.1")}},
        {"no version",
         Health(""),
         QString(),
         QStringLiteral("ok"),
         {QStringLiteral("RC1  |  API update required"),
          QStringLiteral("Server API ; minimum supported version is 1.3.1."),
          QStringLiteral("WARN"),
          QStringLiteral("API compatibility warning. Server= Minimum=1.3.1")}},
    };
    for (const TCase &row : cases) {
        // The loop body is shared, so the trace names the failing row.
        SCOPED_TRACE(row.Name);
        const TVTRServiceCheckReport report
            = ServiceCheckReport(row.Health, row.Error, row.Integrity);
        // Fields are compared one by one, so a mismatch names the field that differs.
        EXPECT_EQ(report.StatusText, row.Report.StatusText);
        EXPECT_EQ(report.StatusHint, row.Report.StatusHint);
        EXPECT_EQ(report.LogLevel, row.Report.LogLevel);
        EXPECT_EQ(report.LogLine, row.Report.LogLine);
    }
}

// The service's answer to GET /health.
std::string HealthBody(const char *AVersion, bool ABackfill = true)
{
    // The service and database fields match those Health builds, so the live tests expect the same
    // hints as the table.
    return std::string(R"({"ok":true,"service":"Vantrell API","version":")") + AVersion
        + R"(","database":"ok","dailyBackfillEnabled":)" + (ABackfill ? "true" : "false") + "}";
}

// The text every check sends first, as the rig records StatusTextChanged.
QString CheckingSignal()
{
    return QStringLiteral("StatusTextChanged: RC1  |  Checking API...");
}

// Formats a StatusChanged signal exactly as the rig records it, so expected lists compare as plain
// strings.
QString StatusSignal(const QString &AText, const QString &AHint)
{
    return QStringLiteral("StatusChanged: %1 / %2").arg(AText, AHint);
}

// A health checker whose results come back through a job inbox of its own, as in the window,
// with every signal it sends recorded in order. The database's integrity status it is given,
// "not run", is one no default would produce, so a hint naming it came from here.
class TVTRCheckerRig
{
public:
    // Members are built in declaration order, so the inbox and client exist before the checker
    // that is given them.
    TVTRCheckerRig(const IVTRClock &AClock, const QString &AOrigin)
        : FInbox([this](const std::exception *AError) {
            // An exception escaping a job lands here; a null pointer means it was not a
            // std::exception. The destructor expects this list to stay empty.
            FUncaught << (AError ? QString::fromUtf8(AError->what()) : QStringLiteral("unknown"));
        })
        , FClient(std::make_shared<TVTRMarketClient>(AClock, AOrigin, 5000, 10000))
        , FChecker(FClient, FInbox, QStringLiteral("not run"))
    {
        // Both connections use the checker as their context object, so they are cut when the
        // checker is destroyed, before the recorded lists go.
        QObject::connect(&FChecker, &TVTRServiceDiagnostics::StatusTextChanged, &FChecker,
                         [this](const QString &AText) {
                             FSignals << QStringLiteral("StatusTextChanged: ") + AText;
                         });
        QObject::connect(&FChecker, &TVTRServiceDiagnostics::StatusChanged, &FChecker,
                         [this](const QString &AText, const QString &AHint) {
                             FSignals << StatusSignal(AText, AHint);
                         });
    }

    ~TVTRCheckerRig()
    {
        // Closing first and then waiting up to 30 seconds means no job still reads the fixture's
        // clock after the test body returns. Both expectations run before any member is destroyed.
        FInbox.Close();
        // A job still running reads the clock through the client.
        EXPECT_TRUE(FInbox.Mailbox()->WaitUntilIdle(std::chrono::seconds(30)));
        // Checked after the wait, so exceptions from jobs that finished during it are counted too.
        EXPECT_EQ(FUncaught, QStringList());
    }

    TVTRServiceDiagnostics &Checker() { return FChecker; }
    // The tests use this count to prove that a start call did or did not start a job.
    int RunningChecks() const { return FInbox.Mailbox()->RunningJobs(); }

    // The signals sent since the last call.
    QStringList TakeSignals() { return std::exchange(FSignals, QStringList()); }

    // Waits until no check runs any more and the last one's result was handed over.
    bool Settle()
    {
        // Runs the event loop while polling, for up to 20 seconds, so queued results and signals
        // keep flowing.
        const bool idle = QTest::qWaitFor([this] { return RunningChecks() == 0; }, 20000);
        // The job posts its result before it counts as finished.
        QCoreApplication::sendPostedEvents(&FInbox, WM_DIAGNOSTICS_DONE);
        // Only the wait's outcome is returned; callers assert on it rather than compare signals
        // from an unfinished check.
        return idle;
    }

private:
    // Declared before FInbox, so it is built before and destroyed after the inbox whose error
    // handler appends to it.
    QStringList FUncaught;
    // Filled by the signal connections and emptied by TakeSignals.
    QStringList FSignals;
    TVTRJobInbox FInbox;
    // Pointer to const, shared with the checker, which reaches the service through it.
    std::shared_ptr<const TVTRMarketClient> FClient;
    // Declared last, so it is destroyed first, before the inbox and client it was given.
    TVTRServiceDiagnostics FChecker;
};

class ServiceDiagnosticsTest : public ::testing::Test
{
protected:
    // A test that fails before calling Release would otherwise leave a request held.
    ~ServiceDiagnosticsTest() override { FServer.Release(); }

    // With AHold the server keeps the request open until Release, which is how the tests keep a
    // check running.
    void Answer(int AStatus, std::string ABody, bool AHold = false)
    {
        FServer.SetAnswer(AStatus, std::move(ABody), AHold);
    }

    bool WaitForRequests(size_t ACount)
    {
        // Uses >= so extra requests also end the wait; callers compare exact counts afterwards.
        return QTest::qWaitFor([&] { return FServer.RequestCount() >= ACount; }, 20000);
    }

    // The log's lines from the ABefore'th on.
    static QStringList LogSince(qsizetype ABefore) { return LogMessages().mid(ABefore); }

    // The log goes to the temporary LOCALAPPDATA.
    const test::TVTRTempAppData FAppData;
    // A fixed clock gives the client the same time on every run.
    const TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    // One server serves every rig in a test, so request counts add up across rows and steps.
    TVTRScriptedServer FServer;
};

TEST_F(ServiceDiagnosticsTest, ACheckTellsTheRailAndTheLogWhatTheServiceAnswered)
{
    struct TRow
    {
        const char *Name;
        int HttpStatus;
        std::string Body;
        // Nothing listens at the service's address.
        bool Refused;
        // Expected StatusChanged text.
        QString Text;
        // Empty: the transport's own message, which names the address.
        QString Hint;
        // Whether HealthError should hold the hint after the check; a version that is too old is
        // not a failure.
        bool Failed;
        // Version expected in Health(); empty after a failure.
        QString Version;
        // The log line starts with this; on failure the hint follows it.
        QString LogPrefix;
    };
    // A failure's log line is this prefix followed by the same text as the hint.
    const QString failedLog = QStringLiteral("[WARN] Startup API health check failed: ");
    const TRow rows[] = {
        {"a supported version", 200, HealthBody("1.4.0", false), false,
         QStringLiteral("RC1  |  System ready"),
         QStringLiteral("SQLite integrity: not run | API 1.4.0 | Backfill False"), false,
         QStringLiteral("1.4.0"),
         QStringLiteral("[INFO] Startup checks passed. API=1.4.0 Database=ok Backfill=False")},
        // The service answered, so its report is kept although the planner cannot use it.
        {"a version too old", 200, HealthBody("1.2.9"), false,
         QStringLiteral("RC1  |  API update required"),
         QStringLiteral("Server API 1.2.9; minimum supported version is 1.3.1."), false,
         QStringLiteral("1.2.9"),
         QStringLiteral("[WARN] API compatibility warning. Server=1.2.9 Minimum=1.3.1")},
        {"an HTTP failure", 503, "", false, QStringLiteral("RC1  |  API unavailable"),
         QStringLiteral("Vantrell API returned HTTP 503."), true, QString(), failedLog},
        {"a refused connection", 200, HealthBody("1.3.1"), true,
         QStringLiteral("RC1  |  API unavailable"), QString(), true, QString(), failedLog},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // The refused row still sets an answer, but its checker points at another port, so the
        // server never sees the request.
        Answer(row.HttpStatus, row.Body);
        // The server and log are shared by all rows, so their counts are taken before this row's
        // check.
        const size_t requestsBefore = FServer.RequestCount();
        const qsizetype logBefore = LogMessages().size();
        // Each row gets a fresh rig, so each check is the checker's first and starts from "Not
        // checked".
        TVTRCheckerRig rig(
            FClock,
            row.Refused ? QStringLiteral("http://127.0.0.1:%1").arg(test::UnusedLoopbackPort())
                        : FServer.Origin());
        TVTRServiceDiagnostics &checker = rig.Checker();
        EXPECT_EQ(checker.HealthError(), QStringLiteral("Not checked"));

        // Begin sends the checking text at once, before the job has an answer.
        checker.Begin();
        // Until the answer is in, no earlier error is shown as the current one.
        EXPECT_EQ(checker.HealthError(), QString());
        // Asserting stops the row here instead of comparing signals of an unsettled check.
        ASSERT_TRUE(rig.Settle());

        QString hint = row.Hint;
        // The transport's message cannot be known in advance, so it is read back and checked only
        // for the address; that text then stands for the expected hint and log tail.
        if (row.Refused) {
            hint = checker.HealthError();
            EXPECT_TRUE(hint.contains(QStringLiteral("127.0.0.1"))) << hint.toStdString();
        }
        // Exactly two signals per check: the checking text, then the result.
        EXPECT_EQ(rig.TakeSignals(), QStringList({CheckingSignal(), StatusSignal(row.Text, hint)}));
        EXPECT_EQ(checker.HealthError(), row.Failed ? hint : QString());
        // OK is false after every failure, even for the refused row whose server had a valid
        // answer ready.
        EXPECT_EQ(checker.Health().OK, !row.Failed);
        EXPECT_EQ(checker.Health().Version, row.Version);
        const QString logLine = row.LogPrefix + (row.Failed ? hint : QString());
        // One log line per check, whatever its outcome.
        EXPECT_EQ(LogSince(logBefore), QStringList {logLine});
        // A refused connection never reaches the server, so its count stays unchanged.
        EXPECT_EQ(FServer.RequestCount() - requestsBefore, row.Refused ? 0U : 1U);
    }
}

// The service answering a refresh checks it again only after a failed check; the About link
// starts one only while none has finished.
TEST_F(ServiceDiagnosticsTest, AnotherCheckStartsOnlyAfterAFailureOrWhenNoneFinished)
{
    using TAction = void (TVTRServiceDiagnostics::*)();
    struct TStep
    {
        const char *Name;
        int HttpStatus;
        std::string Body;
        // The start method this step calls on the one shared checker.
        TAction Action;
        // Total requests the server has seen so far, not per step.
        size_t Requests;
        // Signals sent during this step only; empty when the call started nothing.
        QStringList Signals;
        QString HealthError;
    };
    const QString unavailable = QStringLiteral("RC1  |  API unavailable");
    const QString http503 = QStringLiteral("Vantrell API returned HTTP 503.");
    const QString ready = QStringLiteral("RC1  |  System ready");
    const QString readyHint
        = QStringLiteral("SQLite integrity: not run | API 1.3.1 | Backfill True");
    // Traced in order: a 503 makes the first check finished and failed, so BeginIfNeverFinished
    // then does nothing while RecheckIfFailed asks again. That success blocks both methods, and an
    // outdated 1.3.0 answer counts as a success for RecheckIfFailed.
    const TStep steps[] = {
        {"the About link starts the first check",
         503,
         "",
         &TVTRServiceDiagnostics::BeginIfNeverFinished,
         1,
         {CheckingSignal(), StatusSignal(unavailable, http503)},
         http503},
        {"a failed check finished, so the About link starts none",
         200,
         HealthBody("1.3.1"),
         &TVTRServiceDiagnostics::BeginIfNeverFinished,
         1,
         {},
         http503},
        {"a failed check is checked again",
         200,
         HealthBody("1.3.1"),
         &TVTRServiceDiagnostics::RecheckIfFailed,
         2,
         {CheckingSignal(), StatusSignal(ready, readyHint)},
         QString()},
        {"a successful check is not",
         503,
         "",
         &TVTRServiceDiagnostics::RecheckIfFailed,
         2,
         {},
         QString()},
        {"nor started by the About link",
         503,
         "",
         &TVTRServiceDiagnostics::BeginIfNeverFinished,
         2,
         {},
         QString()},
        {"an outdated service answered",
         200,
         HealthBody("1.3.0"),
         &TVTRServiceDiagnostics::Begin,
         3,
         {CheckingSignal(),
          StatusSignal(QStringLiteral("RC1  |  API update required"),
                       QStringLiteral("Server API 1.3.0; minimum supported version is 1.3.1."))},
         QString()},
        // Asking again would only bring the same answer.
        {"so that check did not fail",
         200,
         HealthBody("1.3.0"),
         &TVTRServiceDiagnostics::RecheckIfFailed,
         3,
         {},
         QString()},
    };
    // One rig for all steps, so each step sees the state the previous ones left.
    TVTRCheckerRig rig(FClock, FServer.Origin());
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        // Every step sets an answer, even one whose call should start nothing; a stray check would
        // then add a request and signals.
        Answer(step.HttpStatus, step.Body);
        (rig.Checker().*step.Action)();
        // Settled even when nothing should have started, so a stray check has time to finish and
        // be counted.
        ASSERT_TRUE(rig.Settle());
        EXPECT_EQ(rig.TakeSignals(), step.Signals);
        EXPECT_EQ(FServer.RequestCount(), step.Requests);
        EXPECT_EQ(rig.Checker().HealthError(), step.HealthError);
    }
}

TEST_F(ServiceDiagnosticsTest, NoSecondCheckStartsWhileOneRuns)
{
    // The answer is held, so the first check stays running while the other start methods are
    // tried.
    Answer(200, HealthBody("1.3.1"), true);
    TVTRCheckerRig rig(FClock, FServer.Origin());
    TVTRServiceDiagnostics &checker = rig.Checker();
    checker.Begin();
    // The request arriving shows the job is running, not just queued.
    ASSERT_TRUE(WaitForRequests(1));

    // None of the three start methods may start a second check while one runs.
    checker.Begin();
    checker.BeginIfNeverFinished();
    checker.RecheckIfFailed();
    EXPECT_EQ(rig.RunningChecks(), 1);
    // Only the first Begin sent the checking text; the refused calls sent nothing.
    EXPECT_EQ(rig.TakeSignals(), QStringList {CheckingSignal()});

    // Letting the held answer go ends the one running check.
    FServer.Release();
    ASSERT_TRUE(rig.Settle());
    // One request in total: the calls made while it ran did not queue a later check either.
    EXPECT_EQ(FServer.RequestCount(), 1U);
    EXPECT_EQ(rig.TakeSignals(),
              QStringList {StatusSignal(
                  QStringLiteral("RC1  |  System ready"),
                  QStringLiteral("SQLite integrity: not run | API 1.3.1 | Backfill True"))});
    EXPECT_EQ(checker.Health().Version, QStringLiteral("1.3.1"));
}

// Stop is the first step of closing the window: what the service answers afterwards must
// reach neither the rail nor the log, and nothing asks the service again.
TEST_F(ServiceDiagnosticsTest, AfterStopAnAnswerIsDroppedAndNoCheckStarts)
{
    // A held 503 keeps the check running until after Stop; delivered, it would be a failure with a
    // log line.
    Answer(503, "", true);
    TVTRCheckerRig rig(FClock, FServer.Origin());
    TVTRServiceDiagnostics &checker = rig.Checker();
    checker.Begin();
    ASSERT_TRUE(WaitForRequests(1));
    // Taken after the request arrived, so only lines from Stop onwards are compared.
    const qsizetype logBefore = LogMessages().size();

    // Stop comes while the check still waits for its answer.
    checker.Stop();
    FServer.Release();
    // The job still finishes and posts its result; Settle delivers it, so the checks below see it
    // dropped rather than not yet arrived.
    ASSERT_TRUE(rig.Settle());

    EXPECT_EQ(rig.TakeSignals(), QStringList {CheckingSignal()});
    // HealthError keeps the empty value Begin set, not the 503 message.
    EXPECT_EQ(checker.HealthError(), QString());
    EXPECT_EQ(LogSince(logBefore), QStringList());

    // After Stop no start method starts a check, even though the last check never reported.
    checker.Begin();
    checker.RecheckIfFailed();
    checker.BeginIfNeverFinished();
    // Zero right after the calls, so none of them queued a job.
    EXPECT_EQ(rig.RunningChecks(), 0);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.TakeSignals(), QStringList());
    // Still the single request from before Stop.
    EXPECT_EQ(FServer.RequestCount(), 1U);
}

TEST_F(ServiceDiagnosticsTest, StoppedBeforeTheFirstCheckNothingStarts)
{
    // A good answer is ready, so only Stop can explain that no request is made.
    Answer(200, HealthBody("1.3.1"));
    TVTRCheckerRig rig(FClock, FServer.Origin());
    TVTRServiceDiagnostics &checker = rig.Checker();

    // Stop comes before any check has begun.
    checker.Stop();
    checker.Begin();

    EXPECT_EQ(rig.RunningChecks(), 0);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.TakeSignals(), QStringList());
    // HealthError keeps its initial value, since the refused Begin did not clear it.
    EXPECT_EQ(checker.HealthError(), QStringLiteral("Not checked"));
    EXPECT_EQ(FServer.RequestCount(), 0U);
}

} // namespace
} // namespace vtr
