#pragma once

#include <QLockFile>
#include <QString>

// One planner per data folder. The planner that opens a data folder holds a lock file in it
// (AppInstanceLockPath) from before the database is opened until after it is closed; a
// second start on the same folder finds the lock taken and leaves the database alone.
namespace vtr {

class TVTRInstanceLock
{
public:
    // The lock of the data folder LOCALAPPDATA names now; not taken yet.
    TVTRInstanceLock();
    // Releases the lock (the lock file is deleted) when it is held.
    ~TVTRInstanceLock() = default;

    TVTRInstanceLock(const TVTRInstanceLock &) = delete;
    TVTRInstanceLock &operator=(const TVTRInstanceLock &) = delete;

    // Takes the lock, creating the data folder with missing parents first. True when this
    // process holds it now (also when it held it already); false when a running planner
    // holds it. A lock file left by a planner that no longer runs (killed, crashed, the
    // machine switched off) never counts, however old or unreadable: it is removed and the
    // lock taken. Throws EVTRFileError when the folder or the lock file cannot be created.
    bool TryLock();
    bool IsLocked() const { return FLock.isLocked(); }

    const QString &DataDirectory() const { return FDataDirectory; }

private:
    QString FDataDirectory;
    QString FFileName;
    QLockFile FLock;
};

// The name under which the planner holding the lock of ADataDirectory listens for later
// starts. The same folder, however it is spelled (relative, with "..", through a symbolic
// link once it exists), gives the same name and two folders give two names. A fixed-length
// hash of the folder's path: local socket names must be short.
QString InstanceChannelName(const QString &ADataDirectory);

} // namespace vtr
