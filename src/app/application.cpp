#include "app/application.h"

#include "app/main_window.h"
#include "app/single_instance.h"
#include "core/log.h"
#include "market/market_client.h"

namespace vtr {

TVTRApplication::TVTRApplication(int &AArgc, char **AArgv)
    : QApplication(AArgc, AArgv)
{ }

bool TVTRApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception &error) {
        ReportUncaughtError(FDialogs, &error);
    } catch (...) {
        ReportUncaughtError(FDialogs, nullptr);
    }
    return false;
}

void ReportUncaughtError(IVTRDialogs *ADialogs, const std::exception *AError) noexcept
{
    LogException(QStringLiteral("Unhandled error"), AError);
    if (!ADialogs)
        return;
    try {
        ADialogs->ShowError(AError ? QString::fromUtf8(AError->what())
                                   : QStringLiteral("An unexpected error occurred."));
    } catch (...) {
        // Nothing is left to tell the user with; the log line above stays.
    }
}

int RunPlanner(const IVTRClock &AClock, std::shared_ptr<const TVTRMarketClient> AMarketClient,
               const TVTRRegionalFormat &AFormat, IVTRDialogs &ADialogs)
{
    // Settled before the log starts and the database opens; released after the window, and
    // with it the database, is gone.
    TVTRSingleInstance instance;
    try {
        if (!instance.Claim(ADialogs))
            return 0;
    } catch (const std::exception &error) {
        ReportUncaughtError(&ADialogs, &error);
        return 1;
    }
    std::unique_ptr<TMainForm> window;
    try {
        window = std::make_unique<TMainForm>(AClock, std::move(AMarketClient), AFormat, ADialogs);
    } catch (...) {
        // Construction has logged the error and shown the initialization message.
        return 1;
    }
    instance.ServeLaterStarts(*window);
    window->show();
    return QApplication::exec();
}

} // namespace vtr
