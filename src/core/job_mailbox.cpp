#include "core/job_mailbox.h"

#include <QCoreApplication>

#include <thread>

namespace vtr {

TVTRJobMailbox::TVTRJobMailbox(QObject *AReceiver)
    : FReceiver(AReceiver)
{ }

bool TVTRJobMailbox::TryPost(std::unique_ptr<QEvent> &AEvent)
{
    // Posting under the lock is what makes Close() a barrier: once it returns, no post
    // can still be on its way to the receiver.
    const std::lock_guard guard(FLock);
    if (!FReceiver)
        return false;
    QCoreApplication::postEvent(FReceiver, AEvent.release());
    return true;
}

void TVTRJobMailbox::Close() noexcept
{
    const std::lock_guard guard(FLock);
    FReceiver = nullptr;
}

bool TVTRJobMailbox::IsOpen() const
{
    const std::lock_guard guard(FLock);
    return FReceiver != nullptr;
}

int TVTRJobMailbox::RunningJobs() const
{
    const std::lock_guard guard(FLock);
    return FRunningJobs;
}

int TVTRJobMailbox::DiscardedResults() const
{
    const std::lock_guard guard(FLock);
    return FDiscardedResults;
}

bool TVTRJobMailbox::WaitUntilIdle(std::chrono::milliseconds ATimeout) const
{
    std::unique_lock guard(FLock);
    return FIdle.wait_for(guard, ATimeout, [this] { return FRunningJobs == 0; });
}

void TVTRJobMailbox::JobStarted()
{
    const std::lock_guard guard(FLock);
    ++FRunningJobs;
}

void TVTRJobMailbox::JobFinished(bool ADiscarded)
{
    {
        const std::lock_guard guard(FLock);
        --FRunningJobs;
        if (ADiscarded)
            ++FDiscardedResults;
    }
    FIdle.notify_all();
}

void StartBackgroundJob(std::shared_ptr<TVTRJobMailbox> AMailbox,
                        std::function<std::unique_ptr<QEvent>()> AJob)
{
    AMailbox->JobStarted();
    try {
        std::thread([mailbox = AMailbox, job = std::move(AJob)]() mutable {
            std::unique_ptr<QEvent> result;
            try {
                result = job();
            } catch (...) {
                result.reset();
            }
            // What the job captured goes before it counts as finished, so a caller that
            // waited for it may release whatever the captures pointed at.
            job = nullptr;
            bool discarded = false;
            if (result && !mailbox->TryPost(result)) {
                result.reset();
                discarded = true;
            }
            mailbox->JobFinished(discarded);
        }).detach();
    } catch (...) {
        AMailbox->JobFinished(false);
        throw;
    }
}

} // namespace vtr
