#pragma once

#include "core/dialogs.h"
#include "core/instance_lock.h"

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace vtr {

// One planner per data folder, settled before anything else starts. The first start takes
// the data folder's lock (TVTRInstanceLock) and, once its window is built, listens on the
// folder's channel (InstanceChannelName); a later start on the same folder asks it over
// that channel to bring its window to the front and ends without opening the database.
//
// The lock is held for this object's lifetime, so it must outlive the database. UI thread
// only.
class TVTRSingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit TVTRSingleInstance(QObject *AParent = nullptr);
    ~TVTRSingleInstance() override;

    // Takes the lock of the data folder LOCALAPPDATA names. True when this process may open
    // the folder. False when a running planner has it open: that planner was asked to bring
    // its window to the front or, when it did not answer (it is still starting, or busy),
    // ADialogs showed the information "Vantrell Planner is already open for this data
    // folder."; the log received one line and nothing else was touched. Throws EVTRFileError
    // when the data folder or the lock file cannot be created.
    bool Claim(IVTRDialogs &ADialogs);

    // Answers later starts from now on by restoring AWindow (when minimized), raising and
    // activating it. Only after a successful Claim. A channel that cannot be opened is
    // logged; later starts then show the information instead.
    void ServeLaterStarts(QWidget &AWindow);

private:
    void ReadRequest(QLocalSocket &ASocket);

    TVTRInstanceLock FLock;
    QLocalServer *FServer = nullptr;
    QPointer<QWidget> FWindow;
};

// Asks the planner listening on AChannelName to bring its window to the front. True once it
// answered that it did, false when nothing listens there or no answer came within
// ATimeoutMs milliseconds. Blocks the calling thread meanwhile.
bool RequestActivation(const QString &AChannelName, int ATimeoutMs);

} // namespace vtr
