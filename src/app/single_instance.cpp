/*
 * Keeps one planner per data folder. Claim either takes the folder lock or, when another process
 * holds it, sends one activation request over the folder's local channel and waits for the answer.
 * Once its window exists, the owner listens on that channel, and ReadRequest raises the window for
 * each exact request. Both sides compare whole lines byte for byte, so the two messages must match
 * exactly, newline included.
 */
#include "app/single_instance.h"

#include "core/log.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace vtr {

namespace {

// Each message ends in a newline because both sides read with readLine and compare the full line.
const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");
const QByteArray ActivatedAnswer = QByteArrayLiteral("activated\n");

// Long enough for a planner whose event loop is briefly busy; a start that does not hear
// back tells the user instead of waiting on.
constexpr int ActivationTimeoutMs = 5000;

void BringToFront(QWidget &AWindow)
{
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
    AWindow.setWindowState((AWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    AWindow.show();
    AWindow.raise();
    AWindow.activateWindow();
}

} // namespace

TVTRSingleInstance::TVTRSingleInstance(QObject *AParent)
    : QObject(AParent)
{ }

TVTRSingleInstance::~TVTRSingleInstance() = default;

bool TVTRSingleInstance::Claim(IVTRDialogs &ADialogs)
{
    // FLock keeps the lock for this object's lifetime; only a start that loses asks the owner.
    if (FLock.TryLock())
        return true;
    const bool activated
        = RequestActivation(InstanceChannelName(FLock.DataDirectory()), ActivationTimeoutMs);
    LogInfo(QStringLiteral("Vantrell Planner is already open for the data folder %1; this start "
                           "ended without opening it.")
                .arg(FLock.DataDirectory()));
    // The dialog appears only when the owner did not confirm, so an activation that worked ends
    // this start silently.
    if (!activated)
        ADialogs.ShowInformation(
            QStringLiteral("Vantrell Planner is already open for this data folder."));
    return false;
}

void TVTRSingleInstance::ServeLaterStarts(QWidget &AWindow)
{
    FWindow = &AWindow;
    // A second call only changes which window is raised; the server is created once.
    if (FServer)
        return;
    const QString name = InstanceChannelName(FLock.DataDirectory());
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever held the lock before is gone, so a channel left behind is theirs, not in use.
    QLocalServer::removeServer(name);
    if (!FServer->listen(name)) {
        LogWarn(QStringLiteral("Later starts cannot reach this planner (%1).")
                    .arg(FServer->errorString()));
        return;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several pending connections, so all of them are
        // drained.
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { ReadRequest(*socket); });
            // Bytes that arrived before the readyRead connection was made are handled here.
            ReadRequest(*socket);
        }
    });
}

void TVTRSingleInstance::ReadRequest(QLocalSocket &ASocket)
{
    // On a partial line it returns without disconnecting, and the next readyRead tries again.
    if (!ASocket.canReadLine())
        return;
    const bool activate = ASocket.readLine() == ActivateRequest;
    if (activate && FWindow) {
        BringToFront(*FWindow);
        ASocket.write(ActivatedAnswer);
    }
    // Anything else is left unanswered: the other start then tells its user.
    ASocket.disconnectFromServer();
}

bool RequestActivation(const QString &AChannelName, int ATimeoutMs)
{
    // A single deadline covers connecting, writing and reading, so with 5000 ms and 4200 spent
    // connecting, 800 remain for the rest.
    const QDeadlineTimer deadline(ATimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(AChannelName);
    if (!socket.waitForConnected(deadline.remainingTime()))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(deadline.remainingTime()))
        return false;
    // This loops because data can come in pieces; a peer that disconnects first ends the exchange
    // with false.
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState
            || !socket.waitForReadyRead(deadline.remainingTime()))
            return false;
    }
    return socket.readLine() == ActivatedAnswer;
}

} // namespace vtr
