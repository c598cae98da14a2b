#pragma once

#include "market/market_records.h"

#include <QEvent>
#include <QString>

// The results of the two background jobs on their way to the main window. A job creates
// one, fills it and posts it through the window's TVTRJobMailbox; from then on Qt owns it
// and deletes it after the window has handled it. A job whose post fails (the window is
// gone) deletes it itself.
namespace vtr {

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

} // namespace vtr
