#pragma once

#include "market/market_records.h"

#include <QDateTime>
#include <QString>

// The plain-text report a user sends when something goes wrong: the program, the local
// database and its backups, the market data service, the current portfolio and the log.
namespace vtr {

class IVTRClock;
class TVTRDatabase;
class TVTRPortfolioSession;
class TVTRServiceDiagnostics;

// Everything the report shows, gathered on the user-interface thread at one moment.
struct TVTRDiagnosticsFacts
{
    // Local time.
    QDateTime Generated;
    // OperatingSystemDescription().
    QString OperatingSystem;
    QString ExecutablePath;
    QString DatabasePath;
    QString SchemaId;
    QString IntegrityStatus;
    QString BackupStatus;
    QString LastBackupPath;
    QString BackupDirectory;
    // The last health check: its report, or the error it ended with (empty when the
    // check succeeded or has not finished).
    TVTRApiHealth ApiHealth;
    QString ApiHealthError;
    QString PortfolioName;
    QString BaseCurrency;
    QString PolicyVersion;
    QString LogFilePath;
};

// The facts as of now: the database's state as stored (a database in trouble reports what
// fails), the last health check, the session's base currency. Database errors come out.
TVTRDiagnosticsFacts GatherDiagnosticsFacts(const IVTRClock &AClock, const TVTRDatabase &ADatabase,
                                            const TVTRPortfolioSession &ASession,
                                            const TVTRServiceDiagnostics &ADiagnostics);

// The 31 lines of the report, each ended by CR LF; five of them are blank.
QString FormatDiagnosticsReport(const TVTRDiagnosticsFacts &AFacts);

// The platform, its product name and the kernel's version as three numbers, for example
// "Linux: Debian GNU/Linux 12 (bookworm) 6.1.0" or "Windows: Windows 10 Version 22H2 10.0.19045".
QString OperatingSystemDescription();

} // namespace vtr
