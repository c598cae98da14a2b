/*
 * Checks TVTRJobMailbox with StartBackgroundJob. A job runs off the calling thread, and its
 * result, a QEvent, is posted to the mailbox's receiver to be handled on the receiver's thread.
 * TResult counts live instances through a shared atomic. This lets each test see whether a result
 * was delivered and deleted, destroyed by the mailbox after Close, or dropped with its receiver.
 * DiscardedResults tells the last two apart.
 */
#include "core/job_mailbox.h"

#include "support/qt_printers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>

namespace vtr {
namespace {

using namespace std::chrono_literals;

// A custom event type in the user range, so customEvent can pick these events out.
const QEvent::Type ResultType = static_cast<QEvent::Type>(QEvent::User + 7);

// A result that counts the instances alive, so a test sees who destroyed it.
class TResult final : public QEvent
{
public:
    // Counts up here and down in the destructor, so live returns to 0 only once every result made
    // has been destroyed, whoever owned it.
    explicit TResult(int AValue, std::atomic<int> &ALive)
        : QEvent(ResultType)
        , Value(AValue)
        , FLive(ALive)
    {
        ++FLive;
    }
    ~TResult() override { --FLive; }

    int Value;

private:
    std::atomic<int> &FLive;
};

class TReceiver final : public QObject
{
public:
    QList<int> Received;

protected:
    void customEvent(QEvent *AEvent) override
    {
        // Other event types are ignored; a result only has its value recorded, since Qt deletes
        // the event after delivery.
        if (AEvent->type() == ResultType)
            Received << static_cast<TResult *>(AEvent)->Value;
    }
};

TEST(JobMailbox, ResultReachesTheReceiverOnItsOwnThread)
{
    std::atomic<int> live = 0;
    TReceiver receiver;
    auto mailbox = std::make_shared<TVTRJobMailbox>(&receiver);
    std::atomic<bool> ranElsewhere = false;
    const auto uiThread = std::this_thread::get_id();

    StartBackgroundJob(mailbox, [&] {
        ranElsewhere = std::this_thread::get_id() != uiThread;
        return std::make_unique<TResult>(42, live);
    });

    ASSERT_TRUE(mailbox->WaitUntilIdle(10s));
    EXPECT_TRUE(ranElsewhere);
    // The job is idle yet nothing has arrived: the result is only posted, and reaches customEvent
    // once posted events are sent on the test's thread.
    EXPECT_TRUE(receiver.Received.isEmpty());
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.Received, QList<int> {42});
    // Qt deletes a posted event after delivering it, so live back at 0 shows that nothing else
    // still holds the result.
    EXPECT_EQ(live, 0);
    EXPECT_EQ(mailbox->DiscardedResults(), 0);
}

TEST(JobMailbox, JobFinishingAfterCloseDestroysItsOwnResult)
{
    std::atomic<int> live = 0;
    std::latch closed(1);
    auto receiver = std::make_unique<TReceiver>();
    auto mailbox = std::make_shared<TVTRJobMailbox>(receiver.get());

    StartBackgroundJob(mailbox, [&] {
        closed.wait();
        return std::make_unique<TResult>(1, live);
    });
    EXPECT_EQ(mailbox->RunningJobs(), 1);
    // The latch keeps the job running until after Close and after the receiver is gone, so the
    // result is made when there is nowhere left to post it.
    mailbox->Close();
    receiver.reset();
    closed.count_down();

    ASSERT_TRUE(mailbox->WaitUntilIdle(10s));
    EXPECT_EQ(live, 0);
    // With no receiver left, the result is destroyed rather than posted and counted as discarded.
    EXPECT_EQ(mailbox->DiscardedResults(), 1);
    EXPECT_EQ(mailbox->RunningJobs(), 0);
    EXPECT_FALSE(mailbox->IsOpen());
}

TEST(JobMailbox, PostedResultDiesWithAReceiverThatNeverHandledIt)
{
    std::atomic<int> live = 0;
    auto receiver = std::make_unique<TReceiver>();
    auto mailbox = std::make_shared<TVTRJobMailbox>(receiver.get());

    StartBackgroundJob(mailbox, [&] { return std::make_unique<TResult>(1, live); });
    ASSERT_TRUE(mailbox->WaitUntilIdle(10s));
    EXPECT_EQ(live, 1);

    // The result is already posted when the receiver is destroyed. Qt deletes the pending events
    // of a deleted object, so live drops to 0 without the mailbox counting a discard.
    mailbox->Close();
    receiver.reset();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(mailbox->DiscardedResults(), 0);
}

TEST(JobMailbox, JobThatThrowsEndsWithoutAResult)
{
    TReceiver receiver;
    auto mailbox = std::make_shared<TVTRJobMailbox>(&receiver);

    // A lambda that only throws would deduce void, so the return type is spelled out. The
    // exception must end the job with no result posted and no discard counted.
    StartBackgroundJob(mailbox,
                       []() -> std::unique_ptr<QEvent> { throw std::runtime_error("job failed"); });

    ASSERT_TRUE(mailbox->WaitUntilIdle(10s));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.Received.isEmpty());
    EXPECT_EQ(mailbox->DiscardedResults(), 0);
}

} // namespace
} // namespace vtr
