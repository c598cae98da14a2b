#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/regional_format.h"
#include "core/view_settings.h"
#include "session/portfolio_session.h"

#include <QString>

#include <exception>
#include <functional>

namespace vtr {

// What every page works with besides its data, handed in by the main window (tests hand
// in their own). Nothing here is owned: every object must outlive the pages given it.
struct TVTRPageServices
{
    // "Today" and "now".
    const IVTRClock &Clock;
    // Numbers, money and dates as the user reads and types them.
    const TVTRRegionalFormat &Format;
    // Every message box and file dialog.
    IVTRDialogs &Dialogs;
    // The last resort for an error a page leaves to the application (logged and shown as
    // unexpected); AError null stands for an exception that is not a std::exception.
    std::function<void(const std::exception *AError)> ReportUncaught;
    // Where a page remembers how the user left it (a range, a chart mode, a list's columns)
    // for the next start; null where nothing is remembered, as for a page built alone.
    TVTRViewSettings *ViewSettings = nullptr;
};

// Runs one user action of a page: an error it raises is shown in an error box carrying
// its message, and the page stays usable. Errors that are not std::exception go to
// AServices.ReportUncaught.
void RunUserAction(const TVTRPageServices &AServices, const std::function<void()> &AAction);

// As RunUserAction, but an error the action raises is first written to the log under
// ALogContext (LogException).
void RunUserAction(const TVTRPageServices &AServices, const QString &ALogContext,
                   const std::function<void()> &AAction);

// Runs a handler whose errors the page does not catch: an error it raises is handed to
// AServices.ReportUncaught, so it never unwinds through Qt.
void RunUnguarded(const TVTRPageServices &AServices, const std::function<void()> &AAction);

// From now on ASignal of ASession runs APage's AStep through the session's RunFollowUp,
// while APage lives.
template<typename TPage, typename TSignal>
void FollowSessionSignal(TVTRPortfolioSession &ASession, TSignal ASignal, TPage *APage,
                         void (TPage::*AStep)())
{
    QObject::connect(&ASession, ASignal, APage, [&ASession, APage, AStep] {
        ASession.RunFollowUp([&] { (APage->*AStep)(); });
    });
}

} // namespace vtr
