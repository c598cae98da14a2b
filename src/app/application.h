#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/regional_format.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace vtr {

class TVTRMarketClient;

// The application object. An exception that escapes an event handler never unwinds
// through Qt: it is reported by ReportUncaughtError and the event loop carries on.
class TVTRApplication : public QApplication
{
    Q_OBJECT

public:
    TVTRApplication(int &AArgc, char **AArgv);

    // Where uncaught errors are shown; without one they are only logged. ADialogs must
    // outlive its use here.
    void SetDialogs(IVTRDialogs *ADialogs) { FDialogs = ADialogs; }

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

private:
    IVTRDialogs *FDialogs = nullptr;
};

// The last resort for an error no handler caught: logged with LogException under
// "Unhandled error" and shown in an error box (when ADialogs is given). AError null
// stands for an exception that is not a std::exception.
void ReportUncaughtError(IVTRDialogs *ADialogs, const std::exception *AError) noexcept;

// Builds the main window, shows it and runs the event loop until it closes, unless another
// planner has the data folder open (TVTRSingleInstance::Claim): this start then ends at
// once with 0, leaving the database alone. The exit status: 0 after a normal close or such
// a refused start, 1 when the start failed (the window or the lock has then logged and
// shown why, and the event loop never ran). The client's clock must outlive every
// background job, which may still run after this returns.
int RunPlanner(const IVTRClock &AClock, std::shared_ptr<const TVTRMarketClient> AMarketClient,
               const TVTRRegionalFormat &AFormat, IVTRDialogs &ADialogs);

} // namespace vtr
