#pragma once

#include "market/market_records.h"

#include <QEvent>
#include <QString>

#include <memory>

// The results of the two background jobs that ask the market data service about itself and
// its prices, on their way to the UI thread. A job creates one, fills it and posts it through
// a TVTRJobMailbox; from then on Qt owns it and deletes it after it was handled. A job whose
// post fails (the mailbox is closed) deletes it itself.
namespace vtr {

class TVTRMarketClient;

inline constexpr QEvent::Type WM_MARKET_REFRESH_DONE
    = static_cast<QEvent::Type>(QEvent::User + 101);
inline constexpr QEvent::Type WM_DIAGNOSTICS_DONE = static_cast<QEvent::Type>(QEvent::User + 102);

// A live market refresh: the snapshot on success, otherwise only the error's message.
class TVTRMarketMessage final : public QEvent
{
public:
    TVTRMarketMessage()
        : QEvent(WM_MARKET_REFRESH_DONE)
    { }

    TVTRMarketSnapshot Snapshot;
    // Empty on success.
    QString ErrorMessage;
};

// The service health check: the service's report on success, otherwise only the error's
// message.
class TVTRDiagnosticsMessage final : public QEvent
{
public:
    TVTRDiagnosticsMessage()
        : QEvent(WM_DIAGNOSTICS_DONE)
    { }

    TVTRApiHealth Health;
    // Empty on success.
    QString ErrorMessage;
};

// The bodies of the two jobs, run on a job's thread. Each calls the client once and always
// returns its message: an error of any kind ends up in ErrorMessage ("An unexpected error
// occurred." for one that is not a std::exception), so the receiver's in-progress flag is
// always cleared. AClient must outlive the call.

// A TVTRMarketMessage with the current prices in ACurrency.
std::unique_ptr<QEvent> FetchMarketMessage(const TVTRMarketClient &AClient,
                                           const QString &ACurrency);
// A TVTRDiagnosticsMessage with the service's health report; an empty report on error.
std::unique_ptr<QEvent> FetchDiagnosticsMessage(const TVTRMarketClient &AClient);

} // namespace vtr
