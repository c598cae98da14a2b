/*
 * Drives the database wrapper through full starts against a temporary app-data folder and a fixed
 * clock, checking its integrity and backup statuses, engine settings and error messages. Each
 * Start builds a fresh wrapper, initializes it and reads back its statuses, so successive calls
 * act like successive launches sharing one data folder and one backup folder. Backup behaviour is
 * probed by moving the clock, planting files or folders in the backup folder, and installing a
 * SQLite file layer that fails or kills backup writes. Other tests corrupt or replace the database
 * file and expect startup to throw a readable message while leaving the bytes untouched.
 */
#include "storage/database.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "ledger/transaction_repository.h"
#include "storage/schema.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace vtr {
namespace {

// While it lives, the engine's file layer treats writes to files in the backup folder as
// AFault says; every other file works as usual.
class TVTRBackupDiskFault
{
public:
    // Copied into the static Fault, because the engine calls the file-layer callbacks as plain
    // functions with no instance pointer.
    enum class TFault {
        // Every write fails as on a full disk.
        DiskFull,
        // The process dies on the second write, as when the planner is killed mid-backup.
        KilledMidWrite,
    };

    // Copies the default file layer wholesale, so every callback except open stays the engine's
    // own, then registers the copy as the new default. Only one instance may live at a time,
    // because the callbacks reach it through the static Active.
    explicit TVTRBackupDiskFault(TFault AFault)
        : FReal(sqlite3_vfs_find(nullptr))
        , FVfs(*FReal)
    {
        Active = this;
        Fault = AFault;
        // A distinct name lets the copy be registered beside the real layer it wraps.
        FVfs.zName = "vantrell_backup_disk_fault";
        // pNext links the engine's list of layers, so the link copied from the real layer is
        // cleared before registering.
        FVfs.pNext = nullptr;
        FVfs.xOpen = &Open;
        // The final 1 makes this layer the default, so connections opened without naming a layer
        // go through it.
        sqlite3_vfs_register(&FVfs, 1);
    }
    ~TVTRBackupDiskFault()
    {
        // Unregistering takes the layer out of the engine's list, so files opened later go through
        // the real layer again.
        sqlite3_vfs_unregister(&FVfs);
        Active = nullptr;
    }
    TVTRBackupDiskFault(const TVTRBackupDiskFault &) = delete;
    TVTRBackupDiskFault &operator=(const TVTRBackupDiskFault &) = delete;

private:
    // Lets the real layer open the file, then swaps its method table for a copy whose write goes
    // through Write, but only for paths containing a Backups folder. FMethods keeps one patched
    // copy per original table. FRealWrites keys the real write by the patched copy's address,
    // which is what Write looks up.
    static int Open(sqlite3_vfs *, const char *AName, sqlite3_file *AFile, int AFlags,
                    int *AOutFlags)
    {
        const int result = Active->FReal->xOpen(Active->FReal, AName, AFile, AFlags, AOutFlags);
        // The engine may open files without a name, and a failed open may leave no methods, so
        // only named, fully opened backup files are patched.
        if (result == SQLITE_OK && AName && AFile->pMethods
            && QString::fromUtf8(AName).contains(QStringLiteral("/Backups/"))) {
            // The file keeps its own methods but for writing.
            auto [entry, added] = Active->FMethods.try_emplace(AFile->pMethods, *AFile->pMethods);
            // try_emplace copies a table only the first time it is seen, so the real write is
            // saved once and a later file never stores Write itself as the real write.
            if (added) {
                Active->FRealWrites[&entry->second] = entry->second.xWrite;
                entry->second.xWrite = &Write;
            }
            // std::map nodes do not move, so this pointer stays valid while the instance lives.
            AFile->pMethods = &entry->second;
        }
        return result;
    }

    // DiskFull answers every write with the engine's full-disk code and never touches the file.
    // KilledMidWrite lets the first write through and ends the process with code 9 on the second,
    // leaving a partly written file on disk.
    static int Write(sqlite3_file *AFile, const void *AData, int ABytes, sqlite3_int64 AOffset)
    {
        if (Fault == TFault::DiskFull)
            return SQLITE_FULL;
        if (++Writes > 1)
            _exit(9);
        // The file's patched table address leads back to the real write saved at open.
        return Active->FRealWrites.at(AFile->pMethods)(AFile, AData, ABytes, AOffset);
    }

    static inline TVTRBackupDiskFault *Active = nullptr;
    static inline TFault Fault = TFault::DiskFull;
    // Counts backup writes across every file in the process, so the kill comes on the second write
    // overall.
    static inline int Writes = 0;

    sqlite3_vfs *FReal;
    sqlite3_vfs FVfs;
    // Patched copies, keyed by the real method table each was copied from.
    std::map<const sqlite3_io_methods *, sqlite3_io_methods> FMethods;
    // Real write functions, keyed by the address of the patched copy in FMethods.
    std::map<const sqlite3_io_methods *, int (*)(sqlite3_file *, const void *, int, sqlite3_int64)>
        FRealWrites;
};

class DatabaseTest : public test::AppDataTest
{
protected:
    // Backups are named from this clock's time, so a start at the same fixed time always yields
    // the same backup name.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22))};

    // Matches only finished backups by name pattern and sorts them by name, so leftovers under
    // other names are not counted.
    static QStringList Backups()
    {
        return QDir(AppBackupDirectory())
            .entryList({QStringLiteral("VantrellPlanner_*.db")}, QDir::Files, QDir::Name);
    }

    static QString LogText() { return QString::fromUtf8(test::ReadFileBytes(AppLogFilePath())); }

    // Starts the database once, as the application does, and returns its statuses.
    struct TStart
    {
        QString IntegrityStatus;
        QString BackupStatus;
        QString LastBackupPath;
    };
    // The wrapper is destroyed on return, closing its connection, so the next call opens the file
    // again like a fresh launch.
    TStart Start()
    {
        TVTRDatabase database(FClock);
        database.Initialize();
        return {database.IntegrityStatus(), database.BackupStatus(), database.LastBackupPath()};
    }

    // Returns the message of a thrown EVTRError, or an empty string when startup succeeds; other
    // exceptions pass through to the test.
    QString StartError()
    {
        try {
            Start();
        } catch (const EVTRError &error) {
            return error.Message();
        }
        return {};
    }
};

// Construction alone creates the data folder but not the backup folder, and the connection is
// refused until Initialize has run.
TEST_F(DatabaseTest, StatusesBeforeInitialize)
{
    TVTRDatabase database(FClock);
    EXPECT_TRUE(QFileInfo(AppDataDirectory()).isDir());
    EXPECT_FALSE(QFileInfo::exists(AppBackupDirectory()));
    EXPECT_EQ(database.DatabasePath(), AppDatabasePath());
    EXPECT_EQ(database.BackupDirectory(), AppBackupDirectory());
    EXPECT_EQ(database.IntegrityStatus(), QStringLiteral("Not checked"));
    EXPECT_EQ(database.BackupStatus(), QStringLiteral("Not attempted"));
    EXPECT_EQ(database.LastBackupPath(), QString());
    EXPECT_THROW(database.Connection(), EVTRDatabaseError);
}

// A database created by this very start has nothing worth copying, so the backup folder is made
// but stays empty.
TEST_F(DatabaseTest, FirstStartCreatesNoBackup)
{
    const TStart start = Start();
    EXPECT_EQ(start.IntegrityStatus, QStringLiteral("ok"));
    EXPECT_EQ(start.BackupStatus,
              QStringLiteral("New database; backup begins on the next startup."));
    EXPECT_EQ(start.LastBackupPath, QString());
    EXPECT_TRUE(QFileInfo(AppBackupDirectory()).isDir());
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFO] SQLite integrity check passed for ")
                                   + AppDatabasePath()));
}

TEST_F(DatabaseTest, EngineSettings)
{
    TVTRDatabase database(FClock);
    database.Initialize();
    SQLite::Database &db = database.Connection();
    const auto pragma = [&](const char *ASql) {
        TVTRQuery query(db, ASql);
        return query.Next() ? QString::fromStdString(query.Statement().getColumn(0).getString())
                            : QString();
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(pragma("PRAGMA foreign_keys"), QStringLiteral("1"));
    // A synchronous value of 1 is SQLite's NORMAL level.
    EXPECT_EQ(pragma("PRAGMA synchronous"), QStringLiteral("1"));
    // Once started, a statement waits only briefly for a lock another program holds.
    EXPECT_EQ(pragma("PRAGMA busy_timeout"), QStringLiteral("50"));
    EXPECT_EQ(pragma("PRAGMA encoding"), QStringLiteral("UTF-8"));
    EXPECT_EQ(pragma("PRAGMA locking_mode"), QStringLiteral("normal"));
    EXPECT_EQ(database.CurrentSchemaId(), QLatin1String(ExpectedSchemaId));
}

// Every kind of write must fail quickly with the busy error while another connection holds the
// write lock, and none of them may commit.
TEST_F(DatabaseTest, AWriteThatCannotGoAheadFailsAtOnceWithAdvice)
{
    TVTRDatabase database(FClock);
    database.Initialize();
    TVTRTransactionRepository transactions(&database.Connection(), FClock);
    TVTRTransaction contribution;
    contribution.TransactionDate = 46000;
    contribution.TransactionType = QStringLiteral("CONTRIBUTION");
    contribution.AssetCode = QStringLiteral("CASH");
    contribution.TransactionCurrency = QStringLiteral("CAD");
    contribution.OriginalAmount = 200;
    TVTRMarketSnapshot quotes;
    quotes.QuoteCurrency = QStringLiteral("CAD");
    quotes.HasGoldPrice = true;
    quotes.GoldPrice = 4000;
    quotes.GoldQuoteUTC = 46000;

    struct TWrite
    {
        const char *Name;
        std::function<void()> Run;
    };
    // Each entry writes through a different method of the repository or the database, so each path
    // is checked for the busy handling.
    const TWrite writes[] = {
        {"a transaction", [&] { transactions.AddTransaction(contribution); }},
        {"the policy", [&] { database.SavePolicy(database.LoadPolicy()); }},
        {"the base currency", [&] { database.SetBaseCurrency(QStringLiteral("USD")); }},
        {"the market cache", [&] { database.SaveMarketSnapshot(quotes); }},
    };

    // Another program holds the write lock.
    {
        SQLite::Database other(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
        // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below.
        other.exec("BEGIN IMMEDIATE");
        for (const TWrite &write : writes) {
            SCOPED_TRACE(write.Name);
            QElapsedTimer waited;
            waited.start();
            try {
                write.Run();
                ADD_FAILURE() << "the write went ahead";
            } catch (const EVTRDatabaseBusyError &error) {
                EXPECT_EQ(error.Message(),
                          QStringLiteral("Another program is using the Vantrell Planner database, "
                                         "so nothing was changed. Try again in a moment."));
            }
            // Far below the seconds a locked write used to freeze the window for.
            EXPECT_LT(waited.elapsed(), 2000);
        }
        other.exec("ROLLBACK");
    }

    // The contribution was refused, so once the other connection lets go the table is still empty.
    EXPECT_EQ(transactions.LoadTransactions().size(), 0);
}

// GuardedSql maps an engine exception by its code: busy and locked both become the busy subclass,
// a full disk gets its own advice, and any other code keeps the engine's own text.
TEST(DatabaseErrorTest, EngineFailuresAUserCanActOnSayWhatToDo)
{
    struct TRow
    {
        const char *Name;
        int Code;
        bool Busy;
        QString Expected;
    };
    const QString busy = QStringLiteral("Another program is using the Vantrell Planner database, "
                                        "so nothing was changed. Try again in a moment.");
    const TRow rows[] = {
        {"locked file", SQLITE_BUSY, true, busy},
        {"locked table", SQLITE_LOCKED, true, busy},
        {"full disk", SQLITE_FULL, false,
         QStringLiteral("The disk that holds the Vantrell Planner data is full, so nothing was "
                        "changed. Free some disk space, then try again.")},
        {"anything else", SQLITE_CONSTRAINT, false, QStringLiteral("CHECK constraint failed")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            GuardedSql([&] { throw SQLite::Exception("CHECK constraint failed", row.Code); });
            ADD_FAILURE() << "nothing thrown";
        } catch (const EVTRDatabaseError &error) {
            EXPECT_EQ(error.Message(), row.Expected);
            // Only the busy codes produce the subclass, so callers can catch it apart from other
            // database errors.
            EXPECT_EQ(dynamic_cast<const EVTRDatabaseBusyError *>(&error) != nullptr, row.Busy);
        }
    }
}

// The first start creates the database, and the second backs it up under the clock's time. A start
// three hours later on the same day finds that backup and makes none, and a start the next day
// makes a second one.
TEST_F(DatabaseTest, OneBackupPerDay)
{
    Start();

    const TStart second = Start();
    EXPECT_EQ(second.BackupStatus, QStringLiteral("Backup created successfully."));
    const QString first
        = JoinPath(AppBackupDirectory(), QStringLiteral("VantrellPlanner_20260717_140322.db"));
    EXPECT_EQ(second.LastBackupPath, first);
    EXPECT_EQ(Backups(), QStringList {QStringLiteral("VantrellPlanner_20260717_140322.db")});
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFO] Backup created successfully. ") + first));
    {
        // The backup is a complete database of its own.
        SQLite::Database copy(first.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(CountUserTables(copy), 11);
    }

    // 3 * 60 * 60 * 1000 milliseconds is three hours, which keeps the clock on the same day.
    FClock.Advance(3 * 60 * 60 * 1000);
    const TStart third = Start();
    EXPECT_EQ(third.BackupStatus, QStringLiteral("A current-day backup already exists."));
    EXPECT_EQ(third.LastBackupPath, first);
    EXPECT_EQ(Backups().size(), 1);
    EXPECT_TRUE(
        LogText().contains(QStringLiteral("[INFO] A current-day backup already exists. ") + first));

    FClock.SetNow(QDateTime(QDate(2026, 7, 18), QTime(8, 0, 5)));
    const TStart nextDay = Start();
    EXPECT_EQ(nextDay.BackupStatus, QStringLiteral("Backup created successfully."));
    EXPECT_EQ(QFileInfo(nextDay.LastBackupPath).fileName(),
              QStringLiteral("VantrellPlanner_20260718_080005.db"));
    EXPECT_EQ(Backups().size(), 2);
}

// A file that already exists counts as an existing database even when it is empty, so it is backed
// up on its first start instead of being treated as new.
TEST_F(DatabaseTest, ExistingZeroByteFileIsBackedUpOnItsFirstStart)
{
    test::WriteFileBytes(AppDatabasePath(), QByteArray());
    const TStart start = Start();
    EXPECT_EQ(start.BackupStatus, QStringLiteral("Backup created successfully."));
    EXPECT_EQ(Backups().size(), 1);
}

// Pruning goes by modification time, not name. Names fall by ten per step while write times rise
// by one day per step, so names[0] and names[1] carry the two oldest times. With twelve files and
// ten kept, those two go, whereas sorting by name would have removed the last two.
TEST_F(DatabaseTest, KeepsTheTenNewestBackupsByLastWriteTime)
{
    Start();
    // Eleven older backups whose names do not sort in age order.
    const QDateTime base(QDate(2025, 1, 1), QTime(12, 0));
    QStringList names;
    for (int i = 0; i < 11; ++i) {
        const QString name = QStringLiteral("VantrellPlanner_2025%1_000000.db")
                                 .arg(1231 - i * 10, 4, 10, QLatin1Char('0'));
        names << name;
        const QString path = JoinPath(AppBackupDirectory(), name);
        test::WriteFileBytes(path, "old");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is opened first because setFileTime works only on an open file.
        ASSERT_TRUE(file.setFileTime(base.addDays(i), QFileDevice::FileModificationTime));
    }

    Start();

    const QStringList left = Backups();
    EXPECT_EQ(left.size(), 10);
    EXPECT_FALSE(left.contains(names[0])); // oldest by write time
    EXPECT_FALSE(left.contains(names[1]));
    EXPECT_TRUE(left.contains(names[2]));
    EXPECT_TRUE(left.contains(QStringLiteral("VantrellPlanner_20260717_140322.db")));
}

// A single quote in the backup path must still produce a complete, readable copy.
TEST_F(DatabaseTest, BackupFolderWithASingleQuote)
{
    const QString root = JoinPath(FAppData.Path(), QStringLiteral("O'Brien"));
    // LOCALAPPDATA moves the app-data root, so every App* path after this sits under the quoted
    // folder.
    qputenv("LOCALAPPDATA", root.toUtf8());
    Start();
    const TStart second = Start();
    EXPECT_EQ(second.BackupStatus, QStringLiteral("Backup created successfully."));
    ASSERT_TRUE(QFileInfo::exists(second.LastBackupPath));
    EXPECT_TRUE(second.LastBackupPath.contains(QStringLiteral("O'Brien")));
    SQLite::Database copy(second.LastBackupPath.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(CountUserTables(copy), 11);
}

TEST_F(DatabaseTest, FailedBackupIsReportedButStartContinues)
{
    Start();
    // A folder squatting on the backup's file name: the copy is made under its unfinished
    // name, but can never take the final one.
    const QString target
        = JoinPath(AppBackupDirectory(), QStringLiteral("VantrellPlanner_20260717_140322.db"));
    // mkpath makes a folder at the exact final path, so renaming the finished copy onto it fails.
    ASSERT_TRUE(QDir().mkpath(target));

    const TStart start = Start();
    const QString prefix
        = QStringLiteral("Automatic backup failed: The finished backup could not be named %1: ")
              .arg(target);
    EXPECT_TRUE(start.BackupStatus.startsWith(prefix)) << start.BackupStatus.toStdString();
    EXPECT_GT(start.BackupStatus.size(), prefix.size()); // says why
    // A failed backup leaves no last-backup path.
    EXPECT_EQ(start.LastBackupPath, QString());
    // Nothing but the squatting folder is left behind.
    EXPECT_EQ(QDir(AppBackupDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("VantrellPlanner_20260717_140322.db")}));
    const QString log = LogText();
    // The engine's copy worked, so the whole file is not copied a second time.
    EXPECT_FALSE(log.contains(QStringLiteral("VACUUM INTO backup failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR] Automatic SQLite backup: EVTRFileError - The "
                                            "finished backup could not be named ")));
}

// Kills a start in a child process on its second backup write, then checks that the backup pattern
// ignores the partial file and that the next start removes it.
TEST_F(DatabaseTest, InterruptedBackupNeverCountsAsTodaysBackup)
{
    Start();
    // The fast style forks at the statement, so the child sees this test's files and the database
    // from the first start.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const TVTRBackupDiskFault killed(TVTRBackupDiskFault::TFault::KilledMidWrite);
            Start();
        },
        ::testing::ExitedWithCode(9), "");
    // The half-written file is there, but not as a backup.
    EXPECT_FALSE(QDir(AppBackupDirectory()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Backups(), QStringList());

    // Same clock time as the killed attempt, so the new backup takes the name the interrupted one
    // would have had.
    const TStart next = Start();
    EXPECT_EQ(next.BackupStatus, QStringLiteral("Backup created successfully."));
    const QString name = QStringLiteral("VantrellPlanner_20260717_140322.db");
    EXPECT_EQ(next.LastBackupPath, JoinPath(AppBackupDirectory(), name));
    // What the interrupted backup left behind is gone.
    EXPECT_EQ(QDir(AppBackupDirectory()).entryList(QDir::Files), QStringList {name});
    SQLite::Database copy(next.LastBackupPath.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(CountUserTables(copy), 11);
}

// With every backup write failing as a full disk, the engine's copy and the fallback file copy
// both fail, and the status carries the full-disk message.
TEST_F(DatabaseTest, BackupOnAFullDiskSaysSo)
{
    Start();
    TStart start;
    {
        const TVTRBackupDiskFault full(TVTRBackupDiskFault::TFault::DiskFull);
        start = Start();
    }
    const QString message
        = QStringLiteral("The database could not be copied to %1: the disk is full.")
              .arg(JoinPath(AppBackupDirectory(),
                            QStringLiteral("VantrellPlanner_20260717_140322.db")));
    EXPECT_EQ(start.BackupStatus, QStringLiteral("Automatic backup failed: ") + message);
    EXPECT_EQ(start.LastBackupPath, QString());
    // Neither failed copy leaves a file behind.
    EXPECT_EQ(QDir(AppBackupDirectory()).entryList(QDir::Files), QStringList());
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("[WARN] VACUUM INTO backup failed; using checkpointed "
                                            "file copy. database or disk is full")));
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR] Automatic SQLite backup: EVTRFileError - ")
                             + message));
}

// A file sitting where the backup folder belongs stops only the backup; the integrity check still
// runs and passes.
TEST_F(DatabaseTest, BackupFolderThatCannotBeCreatedIsABackupFailure)
{
    Start();
    QDir(AppBackupDirectory()).removeRecursively();
    test::WriteFileBytes(AppBackupDirectory(), "in the way");

    const TStart start = Start();
    EXPECT_EQ(start.IntegrityStatus, QStringLiteral("ok"));
    EXPECT_EQ(start.BackupStatus,
              QStringLiteral("Automatic backup failed: The folder %1 could not be created.")
                  .arg(AppBackupDirectory()));
    EXPECT_EQ(start.LastBackupPath, QString());
}

TEST_F(DatabaseTest, FallsBackToACheckpointedCopyWhenTheEngineCannotWriteTheBackup)
{
    // The engine refuses file names longer than 512 bytes; the file system takes them. A
    // root of the right depth leaves the database itself within reach and puts only the
    // backup's longer name beyond it.
    QString root = FAppData.Path();
    // wanted is 512 minus the journal path's tail and four spare bytes, the longest root that
    // keeps the database's own files within the engine's limit.
    const int wanted
        = 512 - int(QStringLiteral("/VantrellPlanner/Data/VantrellPlanner.db-journal").size()) - 4;
    // The root grows in 50-character segments until it is within 60 of wanted. One padding
    // segment, plus its separator, then brings it to exactly wanted.
    while (root.size() < wanted - 60)
        root = JoinPath(root, QString(50, QLatin1Char('d')));
    root = JoinPath(root, QString(wanted - root.size() - 1, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(root));
    qputenv("LOCALAPPDATA", root.toUtf8());
    // These checks confirm the depth came out right: the database path fits, and only the backup
    // path is too long for the engine.
    ASSERT_LT(AppDatabasePath().toUtf8().size() + 4, 512);
    ASSERT_GT(JoinPath(AppBackupDirectory(), QStringLiteral("VantrellPlanner_20260717_140322.db"))
                  .toUtf8()
                  .size(),
              512);

    Start();
    {
        // A change that sits in the write-ahead log of an open connection until a checkpoint.
        SQLite::Database writer(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
        // The update stays in the write-ahead log, not the main file, so the copied file contains
        // it only if a checkpoint ran before copying.
        writer.exec("UPDATE portfolios SET name = 'Checkpointed'");
        const TStart start = Start();
        EXPECT_EQ(start.BackupStatus, QStringLiteral("Backup created successfully."));
        ASSERT_TRUE(QFileInfo::exists(start.LastBackupPath));
        QFile copy(start.LastBackupPath);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Finding the new name in the raw copied bytes shows the log was folded into the file
        // first.
        EXPECT_TRUE(copy.readAll().contains("Checkpointed"));
    }
    EXPECT_TRUE(LogText().contains(
        QStringLiteral("[WARN] VACUUM INTO backup failed; using checkpointed file copy. ")));
}

// Changes one byte of a portfolio name inside the unique name index's page, so the index no longer
// matches its row. The integrity check must then fail without rewriting the file.
TEST_F(DatabaseTest, CorruptedIndexFailsTheIntegrityCheck)
{
    Start();
    int rootPage = 0;
    int pageSize = 0;
    {
        SQLite::Database db(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
        // Leaving WAL mode folds the log into the main file, so the raw bytes read below hold
        // every page.
        db.exec("PRAGMA journal_mode = DELETE");
        rootPage
            = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'ux_portfolios_name'")
                  .getInt();
        pageSize = db.execAndGet("PRAGMA page_size").getInt();
    }
    QByteArray bytes = test::ReadFileBytes(AppDatabasePath());
    // Pages are numbered from 1, so page N starts at (N - 1) times the page size; root page 3 with
    // 4096-byte pages starts at byte 8192.
    const qsizetype pageStart = qsizetype(rootPage - 1) * pageSize;
    const qsizetype at = bytes.indexOf("Main Portfolio", pageStart);
    ASSERT_GE(at, pageStart);
    ASSERT_LT(at, pageStart + pageSize);
    // at + 13 is the last character of the 14-character name.
    bytes[at + 13] = 'X'; // the index entry no longer matches its row
    test::WriteFileBytes(AppDatabasePath(), bytes);

    const QString error = StartError();
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("The SQLite integrity check did not return OK.\r\n\r\n")))
        << error.toStdString();
    EXPECT_GT(error.size(), 50);
    // A failed check leaves the file byte for byte as the test wrote it.
    EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), bytes);
}

// Plain text is reported with the engine's own message and left exactly as it was.
TEST_F(DatabaseTest, FileThatIsNotADatabase)
{
    const QByteArray text = "this is a plain text file, not a database\n";
    test::WriteFileBytes(AppDatabasePath(), text.repeated(200));
    EXPECT_EQ(StartError(), QStringLiteral("file is not a database"));
    EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), text.repeated(200));
}

// A file where the app root folder belongs makes construction itself throw, before Initialize is
// ever reached.
TEST_F(DatabaseTest, DataFolderThatCannotBeCreated)
{
    test::WriteFileBytes(AppRootDirectory(), "a file where the folder belongs");
    try {
        TVTRDatabase database(FClock);
        FAIL() << "expected an error";
    } catch (const EVTRFileError &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("The folder %1 could not be created.").arg(AppDataDirectory()));
    }
}

} // namespace
} // namespace vtr
