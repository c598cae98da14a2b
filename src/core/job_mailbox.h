#pragma once

#include <QEvent>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vtr {

// The one way a background job hands its result to the user-interface thread. The job
// wraps its result in a QEvent and posts it here: while the mailbox is open the event is
// queued for the receiver and belongs to Qt from then on (Qt deletes it after delivery,
// or when the receiver is destroyed first); once the receiver has closed the mailbox the
// post fails and the job destroys its event itself. The receiver closes the mailbox first
// thing in its shutdown, so no job can reach it while it is being destroyed.
//
// Jobs share the mailbox through std::shared_ptr, so it outlives the receiver for as
// long as a job still runs. All members may be called from any thread.
class TVTRJobMailbox
{
public:
    explicit TVTRJobMailbox(QObject *AReceiver);

    TVTRJobMailbox(const TVTRJobMailbox &) = delete;
    TVTRJobMailbox &operator=(const TVTRJobMailbox &) = delete;

    // Queues AEvent for the receiver. True when it was queued (AEvent is then empty and
    // Qt owns the event); false when the mailbox is closed (AEvent still holds it).
    bool TryPost(std::unique_ptr<QEvent> &AEvent);

    // Refuses every later post. Call on the receiver's thread before it is destroyed.
    void Close() noexcept;
    bool IsOpen() const;

    // Jobs started through StartBackgroundJob that have not finished yet.
    int RunningJobs() const;
    // Results that jobs destroyed themselves because the mailbox was closed.
    int DiscardedResults() const;
    // Waits until no job runs, at most ATimeout; true when none runs.
    bool WaitUntilIdle(std::chrono::milliseconds ATimeout) const;

private:
    friend void StartBackgroundJob(std::shared_ptr<TVTRJobMailbox> AMailbox,
                                   std::function<std::unique_ptr<QEvent>()> AJob);
    void JobStarted();
    void JobFinished(bool ADiscarded);

    mutable std::mutex FLock;
    mutable std::condition_variable FIdle;
    QObject *FReceiver;
    int FRunningJobs = 0;
    int FDiscardedResults = 0;
};

// Runs AJob on a thread of its own that ends by itself; nobody waits for it. AJob builds
// its result event (it catches its own errors and puts them in the event); the event is
// posted through AMailbox, or destroyed on the job's thread when the mailbox is closed.
// An exception escaping AJob ends the job without a result. Throws std::system_error
// when no thread can be started (nothing runs then).
void StartBackgroundJob(std::shared_ptr<TVTRJobMailbox> AMailbox,
                        std::function<std::unique_ptr<QEvent>()> AJob);

} // namespace vtr
