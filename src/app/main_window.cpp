#include "app/main_window.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "core/log.h"

namespace vtr {

TMainForm::TMainForm(const IVTRClock &AClock, IVTRDialogs &ADialogs, QWidget *AParent)
    : QMainWindow(AParent)
    , FClock(AClock)
    , FDialogs(ADialogs)
{
    setWindowTitle(QLatin1String(ProductName));
    StartLog();

    // Outside the guarded block: a data folder that cannot be created leaves at once.
    FDatabase = std::make_unique<TVTRDatabase>(FClock);
    try {
        FDatabase->Initialize();
        setWindowTitle(AppDisplayName());
        setMinimumSize(1050, 680);
        resize(1280, 820);
        LogInfo(QStringLiteral("Main window initialized successfully."));
    } catch (const std::exception &error) {
        LogException(QStringLiteral("Application initialization"), error);
        FDatabase.reset();
        FDialogs.ShowError(QStringLiteral("The Vantrell Planner could not be initialized.\r\n\r\n")
                           + QString::fromUtf8(error.what()));
        Shutdown();
        throw;
    }
}

TMainForm::~TMainForm()
{
    Shutdown();
}

void TMainForm::Shutdown() noexcept
{
    if (FShuttingDown)
        return;
    FShuttingDown = true;
    FDatabase.reset();
    LogInfo(QStringLiteral("Vantrell Planner closed."));
}

} // namespace vtr
