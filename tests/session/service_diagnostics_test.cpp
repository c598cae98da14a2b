#include "support/qt_printers.h"

#include "session/service_diagnostics.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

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
    struct TCase
    {
        const char *Name;
        TVTRApiHealth Health;
        QString Error;
        QString Integrity;
        TVTRServiceCheckReport Report;
    };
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
        SCOPED_TRACE(row.Name);
        const TVTRServiceCheckReport report
            = ServiceCheckReport(row.Health, row.Error, row.Integrity);
        EXPECT_EQ(report.StatusText, row.Report.StatusText);
        EXPECT_EQ(report.StatusHint, row.Report.StatusHint);
        EXPECT_EQ(report.LogLevel, row.Report.LogLevel);
        EXPECT_EQ(report.LogLine, row.Report.LogLine);
    }
}

} // namespace
} // namespace vtr
