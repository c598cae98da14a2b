#include "app/application.h"
#include "core/clock.h"
#include "core/regional_format.h"
#include "market/market_client.h"
#include "ui/qt_dialogs.h"

#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The file version of this build, kept in the executable as plain text so that
// `strings VantrellPlanner | grep "file version"` tells which build is installed.
[[gnu::used]] constexpr char FileVersionText[]
    = "Vantrell Planner file version " VANTRELL_FILE_VERSION;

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
    // Sizes are laid out at 96 dpi; fractional monitor scales (125 %, 150 %) are applied
    // as they are rather than rounded to whole multiples.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    vtr::TVTRApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrell Planner"));
    QApplication::setApplicationVersion(QStringLiteral(VANTRELL_FILE_VERSION));
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrell-planner"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vantrell-planner")));
    QuitOnTerminationSignals(application);

    // Never destroyed: a background request still running while the process exits may read
    // the clock, and nobody waits for such requests.
    static const vtr::TVTRSystemClock *const clock = new vtr::TVTRSystemClock();
    vtr::TVTRQtDialogs dialogs;
    application.SetDialogs(&dialogs);
    const int status
        = vtr::RunPlanner(*clock, std::make_shared<const vtr::TVTRMarketClient>(*clock),
                          vtr::TVTRRegionalFormat(), dialogs);
    application.SetDialogs(nullptr);
    return status;
}
