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

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

namespace vtr {

namespace {

const QString BackupPrefix = QStringLiteral("VantrellPlanner_");
// A backup is written under its final name with this appended and renamed only once it is
// complete, so an interrupted one never passes for a backup ("VantrellPlanner_*.db").
const QString UnfinishedSuffix = QStringLiteral(".partial");

void EnsureDirectory(const QString &APath)
{
    if (!QDir().mkpath(APath))
        throw EVTRFileError(QStringLiteral("The folder %1 could not be created.").arg(APath));
}

// One file opened through the engine's file layer; closed on destruction.
class TVTREngineFile
{
public:
    explicit TVTREngineFile(sqlite3_vfs *AVfs)
        : FMemory(new std::max_align_t[(AVfs->szOsFile + sizeof(std::max_align_t) - 1)
                                       / sizeof(std::max_align_t)]())
        , FFile(reinterpret_cast<sqlite3_file *>(FMemory.get()))
    { }
    ~TVTREngineFile()
    {
        // The layer may need closing even after a failed open.
        if (FFile->pMethods)
            FFile->pMethods->xClose(FFile);
    }
    TVTREngineFile(const TVTREngineFile &) = delete;
    TVTREngineFile &operator=(const TVTREngineFile &) = delete;

    sqlite3_file *Get() const { return FFile; }

private:
    std::unique_ptr<std::max_align_t[]> FMemory;
    sqlite3_file *FFile;
};

// Why a copy step failed, for the backup status: a full disk says so; otherwise the
// system's reason when there is one, else the engine's.
QString CopyFailureReason(int AResult, int AErrno)
{
    if (AResult == SQLITE_FULL || AErrno == ENOSPC)
        return QStringLiteral("the disk is full.");
    if (AErrno != 0)
        return QString::fromStdString(std::generic_category().message(AErrno));
    return QString::fromUtf8(sqlite3_errstr(AResult));
}

// Copies the database file AFrom to the new file ATo (which must not exist) through the
// connection's own file layer: the copy is synced to the disk before it counts, a full
// disk is recognised on every platform, and opening the live file this way does not
// drop the locks the connection holds on it. Throws EVTRFileError "The database could not
// be copied to ATarget: <reason>".
void CopyDatabaseFile(SQLite::Database &AConnection, const QString &AFrom, const QString &ATo,
                      const QString &ATarget)
{
    sqlite3_vfs *vfs = nullptr;
    sqlite3_file_control(AConnection.getHandle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
    if (!vfs)
        vfs = sqlite3_vfs_find(nullptr);
    const auto fail = [&](int AResult, int AErrno) {
        throw EVTRFileError(QStringLiteral("The database could not be copied to %1: %2")
                                .arg(ATarget, CopyFailureReason(AResult, AErrno)));
    };
    const auto name = [](const QString &APath) {
        // The layer expects names laid out as the engine itself passes them.
        return std::unique_ptr<const char, void (*)(const char *)>(
            sqlite3_create_filename(APath.toUtf8().constData(), "", "", 0, nullptr),
            [](const char *AName) { sqlite3_free_filename(AName); });
    };
    const auto sourceName = name(AFrom);
    const auto targetName = name(ATo);
    // Without a name the layer would open a temporary file instead.
    if (!sourceName || !targetName)
        fail(SQLITE_NOMEM, 0);

    TVTREngineFile source(vfs);
    TVTREngineFile target(vfs);
    int flags = 0;
    errno = 0;
    int result = vfs->xOpen(vfs, sourceName.get(), source.Get(),
                            SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags);
    if (result != SQLITE_OK)
        fail(result, errno);
    errno = 0;
    result = vfs->xOpen(vfs, targetName.get(), target.Get(),
                        SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                            | SQLITE_OPEN_EXCLUSIVE,
                        &flags);
    if (result != SQLITE_OK)
        fail(result, errno);

    sqlite3_int64 size = 0;
    errno = 0;
    result = source.Get()->pMethods->xFileSize(source.Get(), &size);
    if (result != SQLITE_OK)
        fail(result, errno);
    constexpr sqlite3_int64 BlockSize = 1 << 20;
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size; offset += BlockSize) {
        const int bytes = int(std::min(BlockSize, size - offset));
        errno = 0;
        result = source.Get()->pMethods->xRead(source.Get(), block.data(), bytes, offset);
        if (result != SQLITE_OK)
            fail(result, errno);
        errno = 0;
        result = target.Get()->pMethods->xWrite(target.Get(), block.constData(), bytes, offset);
        if (result != SQLITE_OK)
            fail(result, errno);
    }
    errno = 0;
    result = target.Get()->pMethods->xSync(target.Get(), SQLITE_SYNC_NORMAL);
    if (result != SQLITE_OK)
        fail(result, errno);
}

// Gives the finished backup AUnfinished its final name ATarget.
void PublishBackup(const QString &AUnfinished, const QString &ATarget)
{
    QFile file(AUnfinished);
    if (!file.rename(ATarget))
        throw EVTRFileError(QStringLiteral("The finished backup could not be named %1: %2")
                                .arg(ATarget, file.errorString()));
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
        // Each connection stays on the thread that opened it, so the engine need not lock
        // around every call.
        FConnection = std::make_unique<SQLite::Database>(
            FDatabasePath.toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
            StartupBusyTimeoutMilliseconds);
    } catch (const SQLite::Exception &error) {
        ThrowDatabaseError(error);
    }
    // A new file takes UTF-8 text; the pragma is ignored once the file has content.
    ExecSql(*FConnection, "PRAGMA encoding = 'UTF-8'");
    ExecSql(*FConnection, "PRAGMA locking_mode = NORMAL");
    ExecSql(*FConnection, "PRAGMA synchronous = NORMAL");
}

std::unique_ptr<SQLite::Database> TVTRDatabase::OpenJobConnection(const QString &ADatabasePath,
                                                                  bool AWritable)
{
    std::unique_ptr<SQLite::Database> connection;
    try {
        connection = std::make_unique<SQLite::Database>(
            ADatabasePath.toStdString(),
            (AWritable ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY) | SQLite::OPEN_NOMUTEX,
            JobBusyTimeoutMilliseconds);
    } catch (const SQLite::Exception &error) {
        ThrowDatabaseError(error);
    }
    ExecSql(*connection, "PRAGMA synchronous = NORMAL");
    ExecSql(*connection, "PRAGMA foreign_keys = ON");
    return connection;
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
    FConnection->setBusyTimeout(BusyTimeoutMilliseconds);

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
    // The engine checks a large file in less than half the time through a read-only
    // connection; the check writes nothing either way. Where one cannot be opened, the
    // application's connection checks.
    std::unique_ptr<SQLite::Database> reader;
    try {
        reader = OpenJobConnection(FDatabasePath, false);
    } catch (const std::exception &error) {
        LogException(QStringLiteral("Opening a read-only connection for the integrity check"),
                     error);
    }
    TVTRQuery query(reader ? *reader : *FConnection, "PRAGMA integrity_check");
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

    // What an interrupted backup left behind, with the engine's journal beside it, is never
    // a backup and only takes space. One that cannot be deleted now is tried again at the
    // next start.
    const QString leftovers
        = BackupPrefix + QStringLiteral("*.db") + UnfinishedSuffix + QLatin1Char('*');
    for (const QString &leftover : folder.entryList({leftovers}, QDir::Files))
        QFile::remove(JoinPath(FBackupDirectory, leftover));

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

    const QString unfinished = target + UnfinishedSuffix;
    QString quoted = unfinished;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Whichever step fails, no unfinished file stays behind.
    try {
        try {
            FConnection->exec((QStringLiteral("VACUUM INTO '") + quoted + QLatin1Char('\''))
                                  .toUtf8()
                                  .constData());
        } catch (const SQLite::Exception &error) {
            // The log keeps the engine's own words; the user only sees the backup status.
            LogWarn(QStringLiteral("VACUUM INTO backup failed; using checkpointed file copy. ")
                    + QString::fromUtf8(error.what()));
            QFile::remove(unfinished);
            ExecSql(*FConnection, "PRAGMA wal_checkpoint(FULL)");
            CopyDatabaseFile(*FConnection, FDatabasePath, unfinished, target);
        }
        // A complete copy that cannot take its name is a failed backup, not a reason to copy
        // the whole database a second time.
        PublishBackup(unfinished, target);
    } catch (const EVTRError &) {
        QFile::remove(unfinished);
        throw;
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
