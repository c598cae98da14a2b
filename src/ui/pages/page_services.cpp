/*
 * Wraps page handlers so that no exception unwinds into Qt's event loop. RunUserAction shows the
 * message of a std::exception in an error box, and RunUnguarded hands it to ReportUncaught. Both
 * send any other exception there as null. Report swallows whatever the reporter itself throws.
 */
#include "ui/pages/page_services.h"

#include "core/log.h"

namespace vtr {

namespace {

void Report(const TVTRPageServices &AServices, const std::exception *AError) noexcept
{
    try {
        // An empty ReportUncaught drops the error without a trace.
        if (AServices.ReportUncaught)
            AServices.ReportUncaught(AError);
    } catch (...) {
        // The reporter logs before it shows; nothing is left to tell anyone.
    }
}

} // namespace

void RunUserAction(const TVTRPageServices &AServices, const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const std::exception &error) {
        try {
            // If showing the box throws, that second error goes to ReportUncaught in place of the
            // first.
            AServices.Dialogs.ShowError(QString::fromUtf8(error.what()));
        } catch (const std::exception &showError) {
            Report(AServices, &showError);
        }
    } catch (...) {
        Report(AServices, nullptr);
    }
}

void RunUserAction(const TVTRPageServices &AServices, const QString &ALogContext,
                   const std::function<void()> &AAction)
{
    // The inner handler only logs and rethrows, so the outer call still shows the box; exceptions
    // outside std::exception skip the log.
    RunUserAction(AServices, [&] {
        try {
            AAction();
        } catch (const std::exception &error) {
            LogException(ALogContext, error);
            throw;
        }
    });
}

void RunUnguarded(const TVTRPageServices &AServices, const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const std::exception &error) {
        Report(AServices, &error);
    } catch (...) {
        Report(AServices, nullptr);
    }
}

} // namespace vtr
