#include "core/instance_lock.h"

#include "core/app_info.h"
#include "core/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace vtr {

TVTRInstanceLock::TVTRInstanceLock()
    : FDataDirectory(AppDataDirectory())
    , FFileName(AppInstanceLockPath())
    , FLock(FFileName)
{
    // Only the check of the process that wrote the lock decides whether it is left over:
    // a planner that has been open for days still holds its lock.
    FLock.setStaleLockTime(0);
}

bool TVTRInstanceLock::TryLock()
{
    if (FLock.isLocked())
        return true;
    if (!QDir().mkpath(FDataDirectory))
        throw EVTRFileError(
            QStringLiteral("The folder %1 could not be created.").arg(FDataDirectory));
    if (FLock.tryLock(0))
        return true;
    if (FLock.error() == QLockFile::LockFailedError) {
        // A planner that died while writing its lock left a file without its process id,
        // which the process check cannot judge. Removing the file fails while a running
        // planner keeps it locked, so a lock being written at this moment stays.
        qint64 pid = 0;
        QString hostName;
        QString appName;
        if (!FLock.getLockInfo(&pid, &hostName, &appName)) {
            FLock.removeStaleLockFile();
            if (FLock.tryLock(0))
                return true;
        }
    }
    if (FLock.error() == QLockFile::LockFailedError)
        return false;
    throw EVTRFileError(QStringLiteral("The lock file %1 could not be created.").arg(FFileName));
}

QString InstanceChannelName(const QString &ADataDirectory)
{
    const QFileInfo folder(ADataDirectory);
    QString path = folder.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder.absoluteFilePath());
    const QByteArray hash
        = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("VantrellPlanner-") + QString::fromLatin1(hash);
}

} // namespace vtr
