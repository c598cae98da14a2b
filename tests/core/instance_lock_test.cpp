/*
 * Checks TVTRInstanceLock, which claims the application's data folder for one running planner. It
 * does this through a lock file holding the holder's process id on its first line and its program
 * name on the second. The fixture's helpers forge that file from one the real lock writes, and
 * read back its holder. The tests cover a second claimant being refused until the first releases,
 * stale locks being taken over, and separate data folders not contending. They also cover the
 * folder being created on locking, and InstanceChannelName giving one fixed-length name per folder
 * however it is spelled.
 */
#include "core/instance_lock.h"

#include "core/app_info.h"
#include "core/errors.h"

#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace vtr {
namespace {

class InstanceLockTest : public test::AppDataTest
{
protected:
    // The lock file a planner writes, with its process id and program name replaced.
    static QByteArray LockWrittenBy(qint64 APid, const QByteArray &AProgram)
    {
        // Taking a real lock in an inner block gives the file's true layout; the lock is released
        // when the block ends, before the edited copy is returned.
        QByteArray genuine;
        {
            TVTRInstanceLock lock;
            EXPECT_TRUE(lock.TryLock());
            genuine = test::ReadFileBytes(AppInstanceLockPath());
        }
        QList<QByteArray> lines = genuine.split('\n');
        EXPECT_GE(lines.size(), 2);
        // Only the first two lines are replaced, so anything the lock writes after them is kept.
        lines[0] = QByteArray::number(APid);
        lines[1] = AProgram;
        return lines.join('\n');
    }

    // A process id no process can have: one above the highest the system hands out.
    static qint64 EndedProcessId()
    {
        return test::ReadFileBytes(QStringLiteral("/proc/sys/kernel/pid_max"))
                   .trimmed()
                   .toLongLong()
            + 1;
    }

    static qint64 LockHolderId()
    {
        // Reads only the first line, the process id; QByteArray::toLongLong gives 0 when that line
        // holds no number.
        return test::ReadFileBytes(AppInstanceLockPath()).split('\n').first().toLongLong();
    }
};

TEST_F(InstanceLockTest, ARunningPlannerHoldsItsDataFolderUntilItEnds)
{
    auto first = std::make_unique<TVTRInstanceLock>();
    ASSERT_TRUE(first->TryLock());
    EXPECT_TRUE(first->IsLocked());
    EXPECT_TRUE(first->TryLock()); // taking it again changes nothing
    EXPECT_EQ(LockHolderId(), QCoreApplication::applicationPid());

    TVTRInstanceLock second;
    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(QFileInfo::exists(AppInstanceLockPath()));

    // Releasing the first lock deletes the lock file, which is what lets the waiting second lock
    // succeed.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(AppInstanceLockPath()));
    EXPECT_TRUE(second.TryLock());
}

TEST_F(InstanceLockTest, ALockLeftByAPlannerThatNoLongerRunsIsTaken)
{
    struct TRow
    {
        const char *Name;
        QByteArray Content;
    };
    // The rows are built before the loop, each briefly holding and releasing a real lock. The
    // second row pairs this test process's own live id with the planner's program name, so the
    // recorded holder is alive but is another program.
    const TRow rows[] = {
        {"its process has ended", LockWrittenBy(EndedProcessId(), "VantrellPlanner")},
        {"its process id now belongs to another program",
         LockWrittenBy(QCoreApplication::applicationPid(), "VantrellPlanner")},
        {"it died before writing its process id", QByteArray()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        test::WriteFileBytes(AppInstanceLockPath(), row.Content);
        TVTRInstanceLock lock;
        EXPECT_TRUE(lock.TryLock());
        // The takeover must rewrite the file with this process's id rather than keep the forged
        // one.
        EXPECT_EQ(LockHolderId(), QCoreApplication::applicationPid());
    }
}

TEST_F(InstanceLockTest, DataFoldersDoNotBlockEachOther)
{
    TVTRInstanceLock first;
    ASSERT_TRUE(first.TryLock());
    const QString firstFolder = first.DataDirectory();

    // A second temporary app-data setup, made after first is locked, gives other a different data
    // folder, as the next check confirms.
    const test::TVTRTempAppData otherAppData;
    TVTRInstanceLock other;
    EXPECT_NE(other.DataDirectory(), firstFolder);
    EXPECT_TRUE(other.TryLock());
    EXPECT_TRUE(first.IsLocked());
    EXPECT_NE(InstanceChannelName(other.DataDirectory()), InstanceChannelName(firstFolder));
}

TEST_F(InstanceLockTest, TheDataFolderIsCreatedFirstAndAFolderThatCannotBeIsAnError)
{
    TVTRInstanceLock lock;
    ASSERT_FALSE(QFileInfo::exists(AppDataDirectory()));
    EXPECT_TRUE(lock.TryLock());
    EXPECT_TRUE(QFileInfo(AppDataDirectory()).isDir());

    // A file where the application's folder should be.
    const test::TVTRTempAppData otherAppData;
    test::WriteFileBytes(AppRootDirectory(), "not a folder");
    TVTRInstanceLock blocked;
    // The error must name the data folder that could not be made, not the root path where the file
    // sits. A second TryLock must throw EVTRFileError again rather than succeed.
    EXPECT_EQ(test::ErrorOf([&] { blocked.TryLock(); }),
              QStringLiteral("The folder %1 could not be created.").arg(AppDataDirectory()));
    EXPECT_THROW(blocked.TryLock(), EVTRFileError);
}

TEST_F(InstanceLockTest, EverySpellingOfAFolderHasOneChannel)
{
    const QString data = AppDataDirectory();
    ASSERT_TRUE(QDir().mkpath(data));
    const QString link = QDir(FAppData.Path()).filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(data, link));
    // A trailing separator, "..", a relative path and a symbolic link must all give the plain
    // path's channel; the parent and a sibling that does not exist yet must not.
    const QString channel = InstanceChannelName(data);
    struct TRow
    {
        const char *Name;
        QString Folder;
        bool Same;
    };
    const TRow rows[] = {
        {"with a trailing separator", data + QLatin1Char('/'), true},
        {"through ..", data + QStringLiteral("/../Data"), true},
        {"relative to the current folder", QDir::current().relativeFilePath(data), true},
        {"through a symbolic link", link, true},
        {"its parent", QFileInfo(data).path(), false},
        {"a folder that does not exist yet", data + QStringLiteral("2"), false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(InstanceChannelName(row.Folder) == channel, row.Same);
    }
    // Short enough for a local socket's path, whatever the folder's length.
    EXPECT_EQ(InstanceChannelName(data + QString(300, QLatin1Char('x'))).size(), channel.size());
    EXPECT_LE(channel.size(), 64);
}

} // namespace
} // namespace vtr
