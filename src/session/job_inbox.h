#pragma once

#include "core/job_mailbox.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

namespace vtr {

// Where the background jobs' results land on the UI thread: the receiver of one
// TVTRJobMailbox, handing each result to the handler registered for its event type. A
// request step of the history controllers (WM_REQUEST_STEP) runs itself.
//
// A handler's error goes to AReportUncaught, so it never unwinds through Qt. Once closed,
// results still queued are dropped and running jobs destroy theirs. UI thread only.
class TVTRJobInbox : public QObject
{
public:
    using THandler = std::function<void(QEvent &AEvent)>;

    explicit TVTRJobInbox(std::function<void(const std::exception *AError)> AReportUncaught,
                          QObject *AParent = nullptr);
    ~TVTRJobInbox() override;

    // Shared with the jobs, which may outlive the inbox.
    const std::shared_ptr<TVTRJobMailbox> &Mailbox() const { return FMailbox; }
    void Handle(QEvent::Type AType, THandler AHandler);
    // As Handle, while AOwner lives: a result that arrives after AOwner is gone is dropped.
    void Handle(QEvent::Type AType, QObject *AOwner, THandler AHandler);
    // Refuses every later result; the first step of a shutdown.
    void Close() noexcept;

protected:
    void customEvent(QEvent *AEvent) override;

private:
    std::function<void(const std::exception *)> FReportUncaught;
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    struct TEntry
    {
        // Null for a handler that belongs to no object.
        QPointer<QObject> Owner;
        bool Owned = false;
        THandler Handler;
    };
    QHash<int, TEntry> FHandlers;
    bool FClosed = false;
};

} // namespace vtr
