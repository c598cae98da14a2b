#include "storage/database.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "core/log.h"
#include "storage/schema.h"
#include "storage/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Exception.h>

namespace vtr {

namespace {

const QString BackupPrefix = QStringLiteral("VantrellPlanner_");

void EnsureDirectory(const QString &APath)
{
    if (!QDir().mkpath(APath))
        throw EVTRFileError(QStringLiteral("The folder %1 could not be created.").arg(APath));
}

} // namespace

TVTRDatabase::TVTRDatabase(const IVTRClock &AClock)
    : FClock(AClock)
    , FDatabasePath(AppDatabasePath())
    , FBackupDirectory(AppBackupDirectory())
    , FIntegrityStatus(QStringLiteral("Not checked"))
    , FBackupStatus(QStringLiteral("Not attempted"))
{
    EnsureDirectory(AppDataDirectory());
}

TVTRDatabase::~TVTRDatabase() = default;

SQLite::Database &TVTRDatabase::Connection() const
{
    if (!FConnection)
        throw EVTRDatabaseError(QStringLiteral("The database connection is not open."));
    return *FConnection;
}

void TVTRDatabase::ConfigureConnection()
{
    try {
        FConnection = std::make_unique<SQLite::Database>(
            FDatabasePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
    } catch (const SQLite::Exception &error) {
        throw EVTRDatabaseError(QString::fromUtf8(error.what()));
    }
    // A new file takes UTF-8 text; the pragma is ignored once the file has content.
    ExecSql(*FConnection, "PRAGMA encoding = 'UTF-8'");
    ExecSql(*FConnection, "PRAGMA locking_mode = NORMAL");
    ExecSql(*FConnection, "PRAGMA synchronous = NORMAL");
}

void TVTRDatabase::Initialize()
{
    const bool existed = QFileInfo::exists(FDatabasePath);

    ConfigureConnection();
    ExecSql(*FConnection, "PRAGMA foreign_keys = ON");

    if (CountUserTables(*FConnection) == 0)
        CreateSchema(*FConnection);
    else
        VerifySchemaId(*FConnection, FDatabasePath);

    FIntegrityStatus = RunIntegrityCheck();
    if (FIntegrityStatus.trimmed().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        throw EVTRDatabaseError(
            QStringLiteral("The SQLite integrity check did not return OK.\r\n\r\n")
            + FIntegrityStatus);
    LogInfo(QStringLiteral("SQLite integrity check passed for ") + FDatabasePath);
    // Write-ahead logging rewrites the file header, so it waits until the file is known
    // to be ours and sound: a refused database is left byte for byte as it was.
    ExecSql(*FConnection, "PRAGMA journal_mode = WAL");

    // A backup problem, including a backup folder that cannot be made, is reported and
    // logged but never keeps the user from their data.
    try {
        EnsureDirectory(FBackupDirectory);
        if (!existed) {
            FBackupStatus = QStringLiteral("New database; backup begins on the next startup.");
            return;
        }
        FLastBackupPath = CreateDailyBackup();
        LogInfo(FBackupStatus + QLatin1Char(' ') + FLastBackupPath);
    } catch (const std::exception &error) {
        FBackupStatus
            = QStringLiteral("Automatic backup failed: ") + QString::fromUtf8(error.what());
        LogException(QStringLiteral("Automatic SQLite backup"), error);
    }
}

QString TVTRDatabase::RunIntegrityCheck()
{
    TVTRQuery query(*FConnection, "PRAGMA integrity_check");
    QStringList lines;
    while (query.Next())
        lines << QString::fromUtf8(query.Statement().getColumn(0).getText(""));
    const QString result = lines.join(QStringLiteral("\r\n")).trimmed();
    return result.isEmpty() ? QStringLiteral("No result") : result;
}

QString TVTRDatabase::CreateDailyBackup()
{
    EnsureDirectory(FBackupDirectory);
    const QDir folder(FBackupDirectory);
    const QDateTime now = FClock.Now();

    const QStringList today = folder.entryList(
        {BackupPrefix + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_*.db")},
        QDir::Files, QDir::Name);
    if (!today.isEmpty()) {
        FBackupStatus = QStringLiteral("A current-day backup already exists.");
        return JoinPath(FBackupDirectory, today.first());
    }

    const QString target = JoinPath(FBackupDirectory,
                                    BackupPrefix + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                        + QStringLiteral(".db"));
    if (QFile::exists(target))
        QFile::remove(target);

    QString quoted = target;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    try {
        ExecSql(
            *FConnection,
            (QStringLiteral("VACUUM INTO '") + quoted + QLatin1Char('\'')).toUtf8().constData());
    } catch (const EVTRError &error) {
        LogWarn(QStringLiteral("VACUUM INTO backup failed; using checkpointed file copy. ")
                + error.Message());
        if (QFile::exists(target))
            QFile::remove(target);
        ExecSql(*FConnection, "PRAGMA wal_checkpoint(FULL)");
        QFile source(FDatabasePath);
        if (!source.copy(target))
            throw EVTRFileError(QStringLiteral("The database could not be copied to %1: %2")
                                    .arg(target, source.errorString()));
    }

    PruneBackups(BackupRetentionCount);
    FBackupStatus = QStringLiteral("Backup created successfully.");
    return target;
}

void TVTRDatabase::PruneBackups(int AKeep)
{
    const int keep = AKeep <= 0 ? 1 : AKeep;
    const QDir folder(FBackupDirectory);
    for (;;) {
        const QFileInfoList files = folder.entryInfoList({BackupPrefix + QStringLiteral("*.db")},
                                                         QDir::Files, QDir::Name);
        if (files.size() <= keep)
            return;
        const QFileInfo *oldest = &files.first();
        for (const QFileInfo &file : files) {
            if (file.lastModified() < oldest->lastModified())
                oldest = &file;
        }
        // Without this check a file that cannot be deleted would be picked again forever.
        if (!QFile::remove(oldest->absoluteFilePath()))
            throw EVTRFileError(QStringLiteral("The old backup %1 could not be deleted.")
                                    .arg(oldest->absoluteFilePath()));
    }
}

QString TVTRDatabase::CurrentSchemaId() const
{
    return ReadSchemaId(Connection());
}

} // namespace vtr
