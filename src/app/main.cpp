#include "app/main_window.h"
#include "core/clock.h"
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <exception>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void ForwardSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(SignalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM close the window the ordinary way, so the shutdown sequence runs
// and the log ends with its closing line.
void QuitOnTerminationSignals(QApplication &AApplication)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &AApplication);
    QObject::connect(notifier, &QSocketNotifier::activated, &AApplication, [] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(SignalPipe[0], &byte, 1);
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrell Planner"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QuitOnTerminationSignals(application);

    vtr::TVTRSystemClock clock;
    vtr::TVTRQtDialogs dialogs;
    try {
        vtr::TMainForm window(clock, dialogs);
        dialogs.SetParent(&window);
        window.show();
        return QApplication::exec();
    } catch (const std::exception &) {
        // The window has already logged and shown why it could not start.
        return 1;
    }
}
