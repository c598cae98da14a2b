/*
 * Runs the market data service's health check off the UI thread and turns its result into the
 * rail's status line and a log line. Begin marks a check as running, shows "Checking API..." and
 * hands FetchDiagnosticsMessage to StartBackgroundJob with the inbox's mailbox. The inbox routes
 * the WM_DIAGNOSTICS_DONE event back to HandleMessage, which records the health and error and
 * applies ServiceCheckReport. FInProgress, FCompleted and FHealthError decide whether
 * RecheckIfFailed and BeginIfNeverFinished start a new check, and FStopped keeps Begin from
 * starting one and HandleMessage from applying one.
 */
#include "session/service_diagnostics.h"

#include "core/app_info.h"
#include "core/log.h"
#include "session/job_inbox.h"
#include "session/service_messages.h"

namespace vtr {

namespace {

QString FlagText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString ReleaseStatusText(const QString &AState)
{
    // Two spaces stand on each side of the bar: AState "System ready" gives the stage followed by
    // "  |  System ready".
    return QLatin1String(ReleaseStage) + QStringLiteral("  |  ") + AState;
}

TVTRServiceCheckReport ServiceCheckReport(const TVTRApiHealth &AHealth, const QString &AError,
                                          const QString &AIntegrityStatus)
{
    const QString error = AError.trimmed();
    const QString minimum = QLatin1String(MinimumApiVersion);
    // The error is tested first, so any non-blank error wins whatever AHealth holds, and the empty
    // report sent with a failure never reaches the version test.
    if (!error.isEmpty())
        return {ReleaseStatusText(QStringLiteral("API unavailable")), error, QStringLiteral("WARN"),
                QStringLiteral("Startup API health check failed: ") + error};
    // Ready is logged as INFO; its hint carries the integrity status, the version and the backfill
    // flag.
    if (IsApiVersionSupported(AHealth.Version))
        return {ReleaseStatusText(QStringLiteral("System ready")),
                QStringLiteral("SQLite integrity: %1 | API %2 | Backfill %3")
                    .arg(AIntegrityStatus, AHealth.Version, FlagText(AHealth.DailyBackfillEnabled)),
                QStringLiteral("INFO"),
                QStringLiteral("Startup checks passed. API=%1 Database=%2 Backfill=%3")
                    .arg(AHealth.Version, AHealth.DatabaseStatus,
                         FlagText(AHealth.DailyBackfillEnabled))};
    // A server that answers but whose version is not supported gets a WARN line naming both its
    // version and the minimum.
    return {ReleaseStatusText(QStringLiteral("API update required")),
            QStringLiteral("Server API %1; minimum supported version is %2.")
                .arg(AHealth.Version, minimum),
            QStringLiteral("WARN"),
            QStringLiteral("API compatibility warning. Server=%1 Minimum=%2")
                .arg(AHealth.Version, minimum)};
}

TVTRServiceDiagnostics::TVTRServiceDiagnostics(std::shared_ptr<const TVTRMarketClient> AClient,
                                               TVTRJobInbox &AInbox, QString AIntegrityStatus,
                                               QObject *AParent)
    : QObject(AParent)
    , FClient(std::move(AClient))
    , FMailbox(AInbox.Mailbox())
    , FIntegrityStatus(std::move(AIntegrityStatus))
{
    // The cast holds because only WM_DIAGNOSTICS_DONE is registered here, and
    // TVTRDiagnosticsMessage's constructor sets that type.
    AInbox.Handle(WM_DIAGNOSTICS_DONE, this, [this](QEvent &AEvent) {
        HandleMessage(static_cast<const TVTRDiagnosticsMessage &>(AEvent));
    });
}

void TVTRServiceDiagnostics::Begin()
{
    if (FStopped || FInProgress)
        return;
    // These flags are set before the job starts, so a second Begin is refused while one runs.
    // Clearing the error keeps RecheckIfFailed quiet until the result arrives.
    FInProgress = true;
    FCompleted = false;
    FHealthError.clear();
    emit StatusTextChanged(ReleaseStatusText(QStringLiteral("Checking API...")));
    try {
        // The lambda copies the shared pointer, so the client stays alive for the job even if this
        // object is destroyed first.
        StartBackgroundJob(FMailbox,
                           [client = FClient] { return FetchDiagnosticsMessage(*client); });
    } catch (const std::exception &error) {
        // No job runs; the About link may try again. Until then the line tells why.
        FInProgress = false;
        FHealthError = QString::fromUtf8(error.what());
        emit StatusChanged(ReleaseStatusText(QStringLiteral("API unavailable")), FHealthError);
        throw;
    }
}

void TVTRServiceDiagnostics::RecheckIfFailed()
{
    if (!FHealthError.isEmpty() && !FInProgress)
        Begin();
}

void TVTRServiceDiagnostics::BeginIfNeverFinished()
{
    if (!FCompleted && !FInProgress)
        Begin();
}

void TVTRServiceDiagnostics::HandleMessage(const TVTRDiagnosticsMessage &AMessage)
{
    // The flags are cleared before the FStopped test, so a late result after Stop still ends the
    // check but changes nothing shown.
    FInProgress = false;
    FCompleted = true;
    if (FStopped)
        return;
    FHealth = AMessage.Health;
    // Trimming makes a whitespace-only error count as success in ServiceCheckReport.
    FHealthError = AMessage.ErrorMessage.trimmed();
    const TVTRServiceCheckReport report
        = ServiceCheckReport(FHealth, FHealthError, FIntegrityStatus);
    emit StatusChanged(report.StatusText, report.StatusHint);
    WriteLogLine(report.LogLevel, report.LogLine);
}

} // namespace vtr
