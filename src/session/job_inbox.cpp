/*
 * Dispatches the events posted to it, by type, to the registered handlers. It drops an event once
 * the inbox is closed or once the handler's owner is destroyed, and catches anything a handler
 * throws.
 */
#include "session/job_inbox.h"

#include "history/request_runner.h"

namespace vtr {

TVTRJobInbox::TVTRJobInbox(std::function<void(const std::exception *)> AReportUncaught,
                           QObject *AParent)
    : QObject(AParent)
    , FReportUncaught(std::move(AReportUncaught))
    , FMailbox(std::make_shared<TVTRJobMailbox>(this))
{
    Handle(WM_REQUEST_STEP, [](QEvent &AEvent) { RunRequestStepEvent(&AEvent); });
}

TVTRJobInbox::~TVTRJobInbox()
{
    Close();
}

void TVTRJobInbox::Handle(QEvent::Type AType, THandler AHandler)
{
    // Inserting replaces any handler already registered for the same type.
    FHandlers.insert(AType, {nullptr, false, std::move(AHandler)});
}

void TVTRJobInbox::Handle(QEvent::Type AType, QObject *AOwner, THandler AHandler)
{
    FHandlers.insert(AType, {AOwner, true, std::move(AHandler)});
}

void TVTRJobInbox::Close() noexcept
{
    FClosed = true;
    FMailbox->Close();
}

void TVTRJobInbox::customEvent(QEvent *AEvent)
{
    // An unregistered type falls through to QObject's default handling.
    const auto handler = FHandlers.constFind(AEvent->type());
    if (handler == FHandlers.cend()) {
        QObject::customEvent(AEvent);
        return;
    }
    // A result queued before a failed start closed the database must not reach it.
    if (FClosed || (handler->Owned && !handler->Owner))
        return;
    try {
        handler->Handler(*AEvent);
    } catch (const std::exception &error) {
        if (FReportUncaught)
            FReportUncaught(&error);
    } catch (...) {
        if (FReportUncaught)
            FReportUncaught(nullptr);
    }
}

} // namespace vtr
