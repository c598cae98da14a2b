#pragma once

#include "core/job_mailbox.h"
#include "market/market_records.h"

#include <QObject>
#include <QString>

#include <memory>

namespace vtr {

class TVTRDiagnosticsMessage;
class TVTRJobInbox;
class TVTRMarketClient;

// The rail's status line: "<release stage>  |  <AState>".
QString ReleaseStatusText(const QString &AState);

// What a finished health check shows and logs.
struct TVTRServiceCheckReport
{
    QString StatusText;
    QString StatusHint;
    // "INFO" or "WARN".
    QString LogLevel;
    QString LogLine;
};

// The rules of a finished check: AError (trimmed, empty on success) makes the service
// unavailable; otherwise AHealth's version decides between ready (the hint names the
// database's AIntegrityStatus) and an update the service needs.
TVTRServiceCheckReport ServiceCheckReport(const TVTRApiHealth &AHealth, const QString &AError,
                                          const QString &AIntegrityStatus);

// The market data service's health check at start-up: run in the background, again when the
// About link finds it never finished, and again when the service answers a refresh after
// a failed check. Its signals carry the rail's status line; the results of its jobs come
// back through a job inbox, which hands them to HandleMessage. UI thread only.
class TVTRServiceDiagnostics : public QObject
{
    Q_OBJECT

public:
    // AClient is shared with the jobs, which may outlive this object, and so may AInbox: a
    // result that arrives after this object is gone is dropped. AIntegrityStatus: the
    // database's, for the status hint.
    TVTRServiceDiagnostics(std::shared_ptr<const TVTRMarketClient> AClient, TVTRJobInbox &AInbox,
                           QString AIntegrityStatus, QObject *AParent = nullptr);

    // Starts the background check unless one runs or the checks were stopped. A job that
    // cannot be started is told in the status line and thrown.
    void Begin();
    // Begin, when no check runs and the last one failed.
    void RecheckIfFailed();
    // Begin, when no check runs and none finished yet.
    void BeginIfNeverFinished();
    // No check starts and no result is applied any more; the first step of a shutdown.
    void Stop() noexcept { FStopped = true; }
    // A check's result, as the inbox hands it over.
    void HandleMessage(const TVTRDiagnosticsMessage &AMessage);

    const TVTRApiHealth &Health() const { return FHealth; }
    // "Not checked" before the first check, empty after one that succeeded.
    const QString &HealthError() const { return FHealthError; }

signals:
    void StatusChanged(const QString &AText, const QString &AHint);
    // The status text alone, its hint kept.
    void StatusTextChanged(const QString &AText);

private:
    std::shared_ptr<const TVTRMarketClient> FClient;
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    QString FIntegrityStatus;
    TVTRApiHealth FHealth;
    QString FHealthError = QStringLiteral("Not checked");
    bool FInProgress = false;
    bool FCompleted = false;
    bool FStopped = false;
};

} // namespace vtr
