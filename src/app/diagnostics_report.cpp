/*
 * Builds the plain-text diagnostics report in two steps. GatherDiagnosticsFacts reads the clock,
 * database, session and last health check into one TVTRDiagnosticsFacts at a single moment.
 * FormatDiagnosticsReport then works only from those facts, so it never touches the database.
 * OperatingSystemDescription supplies the system line that gathering stores.
 */
#include "app/diagnostics_report.h"

#include "core/app_info.h"
#include "core/clock.h"
#include "core/log.h"
#include "session/portfolio_session.h"
#include "session/service_diagnostics.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>

namespace vtr {

namespace {

// Spells the two service flags in the SERVER API section as "True" or "False".
QString FlagText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Chosen at compile time; on any other platform the kernel type Qt reports stands in for the name.
QString PlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

QString OperatingSystemDescription()
{
    // Kernel versions such as "6.1.0-18-amd64" read like version texts: the suffix after
    // the first "-" is dropped and each piece counts by its leading digits.
    const QString kernel = QSysInfo::kernelVersion();
    // The first arg fills %1 and %2 with the platform and product name; each later arg fills the
    // next kernel piece. Kernel "6.1.0-18-amd64" therefore ends the text with "6.1.0".
    return QStringLiteral("%1: %2 %3.%4.%5")
        .arg(PlatformName(), QSysInfo::prettyProductName())
        .arg(VersionPart(kernel, 0))
        .arg(VersionPart(kernel, 1))
        .arg(VersionPart(kernel, 2));
}

TVTRDiagnosticsFacts GatherDiagnosticsFacts(const IVTRClock &AClock, const TVTRDatabase &ADatabase,
                                            const TVTRPortfolioSession &ASession,
                                            const TVTRServiceDiagnostics &ADiagnostics)
{
    // Each fact is read once, in this order; an exception from a database read leaves the function
    // before any facts are returned.
    TVTRDiagnosticsFacts facts;
    facts.Generated = AClock.Now();
    facts.OperatingSystem = OperatingSystemDescription();
    facts.ExecutablePath = QCoreApplication::applicationFilePath();
    facts.DatabasePath = ADatabase.DatabasePath();
    facts.SchemaId = ADatabase.CurrentSchemaId();
    facts.IntegrityStatus = ADatabase.IntegrityStatus();
    facts.BackupStatus = ADatabase.BackupStatus();
    facts.LastBackupPath = ADatabase.LastBackupPath();
    facts.BackupDirectory = ADatabase.BackupDirectory();
    facts.ApiHealth = ADiagnostics.Health();
    facts.ApiHealthError = ADiagnostics.HealthError();
    facts.PortfolioName = ADatabase.GetActivePortfolioName();
    facts.BaseCurrency = ASession.BaseCurrencyCode();
    facts.PolicyVersion = ADatabase.GetPolicyVersion();
    facts.LogFilePath = LogFilePath();
    return facts;
}

QString FormatDiagnosticsReport(const TVTRDiagnosticsFacts &AFacts)
{
    const QString unknown = QStringLiteral("Unknown");
    // Defaults that stand when the check has not finished: no error, and ApiHealth.OK false.
    QString status = QStringLiteral("Not checked");
    QString version = unknown;
    QString database = unknown;
    QString dailyHistory = unknown;
    QString hourlyBackfill = unknown;
    // Trimmed, so an error made only of whitespace counts as no error.
    const QString error = AFacts.ApiHealthError.trimmed();
    // An error wins over the health report: version, database and both flags stay "Unknown" even
    // if ApiHealth still holds an earlier successful answer.
    if (!error.isEmpty()) {
        status = QStringLiteral("Unavailable: ") + error;
    } else if (AFacts.ApiHealth.OK) {
        status = QStringLiteral("Healthy");
        version = AFacts.ApiHealth.Version;
        database = AFacts.ApiHealth.DatabaseStatus;
        dailyHistory = FlagText(AFacts.ApiHealth.DailyHistoryEnabled);
        hourlyBackfill = FlagText(AFacts.ApiHealth.DailyBackfillEnabled);
    }

    // Each empty QString becomes a blank line between sections.
    const QStringList lines = {
        AppDisplayName(),
        QLatin1String(ReleaseStageName),
        QString(),
        QStringLiteral("Generated: ")
            + AFacts.Generated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        AFacts.OperatingSystem,
        QStringLiteral("Executable: ") + AFacts.ExecutablePath,
        QString(),
        QStringLiteral("LOCAL DATABASE"),
        QStringLiteral("Path: ") + AFacts.DatabasePath,
        QStringLiteral("Schema ID: ") + AFacts.SchemaId,
        QStringLiteral("Schema version: 1"),
        QStringLiteral("Integrity check: ") + AFacts.IntegrityStatus,
        QStringLiteral("Backup status: ") + AFacts.BackupStatus,
        QStringLiteral("Last/current backup: ") + AFacts.LastBackupPath,
        QStringLiteral("Backup folder: ") + AFacts.BackupDirectory,
        QString(),
        QStringLiteral("SERVER API"),
        QStringLiteral("Status: ") + status,
        QStringLiteral("Version: ") + version,
        QStringLiteral("Minimum supported: ") + QLatin1String(MinimumApiVersion),
        QStringLiteral("Database: ") + database,
        QStringLiteral("Daily history enabled: ") + dailyHistory,
        QStringLiteral("Hourly backfill enabled: ") + hourlyBackfill,
        QString(),
        QStringLiteral("CURRENT PORTFOLIO"),
        QStringLiteral("Name: ") + AFacts.PortfolioName,
        QStringLiteral("Currency: ") + AFacts.BaseCurrency,
        QStringLiteral("Policy version: ") + AFacts.PolicyVersion,
        QString(),
        QStringLiteral("LOGGING"),
        QStringLiteral("Log file: ") + AFacts.LogFilePath,
    };
    // Every line gets CR LF, the last one included; the About dialog turns these into plain line
    // feeds for display but copies the report unchanged.
    QString report;
    for (const QString &line : lines)
        report += line + QStringLiteral("\r\n");
    return report;
}

} // namespace vtr
