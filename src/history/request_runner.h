#pragma once

#include "core/job_mailbox.h"
#include "market/market_client.h"

#include <QEvent>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace vtr {

// What an action does with the answers of its requests: store and show them. Runs on the
// UI thread.
using TVTRApplyStep = std::function<void()>;
// The requests of an action: only calls of AClient, no database and no widget, so that it
// may run on another thread. It catches the errors of its requests and hands them, with the
// answers, to the step it returns.
using TVTRFetchStep = std::function<TVTRApplyStep(const TVTRMarketClient &AClient)>;
// Runs on the UI thread instead of the step when the fetch threw or returned no step, so
// that the action always ends: AMessage is the error's message. It restores whatever the
// action set while it waited.
using TVTRFailedStep = std::function<void(const QString &AMessage)>;

// How the weekly-close and daily-series actions run their requests.
class IVTRRequestRunner
{
public:
    virtual ~IVTRRequestRunner() = default;

    // Runs AFetch, then on the UI thread the step it returns, or AFailed when the fetch did
    // not give one. Exactly one of the two runs, unless the page that started them is gone
    // by then. Throws (std::system_error, std::bad_alloc) when the fetch cannot be started;
    // nothing runs then.
    virtual void RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed) = 0;
};

// The message of the exception AError, for an error box or a status line: an EVTRError's
// sentence, a std::exception's what(), "An unexpected error occurred." for anything else.
QString RequestFailureMessage(const std::exception_ptr &AError);

// Runs AStep and returns the message of the EVTRError or std::exception it threw, worded as
// RequestFailureMessage words it; an empty string when it threw none. Other exceptions pass.
template<typename TStep> QString FailureOf(const TStep &AStep)
{
    try {
        AStep();
    } catch (const std::exception &) {
        return RequestFailureMessage(std::current_exception());
    }
    return QString();
}

// Runs the fetch and its step at once on the calling thread, which waits for the requests.
// Errors of the step and of AFailed come out of RunRequests.
class TVTRImmediateRequestRunner final : public IVTRRequestRunner
{
public:
    // AClient must outlive the runner.
    explicit TVTRImmediateRequestRunner(const TVTRMarketClient &AClient)
        : FClient(AClient)
    { }

    void RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed) override;

private:
    const TVTRMarketClient &FClient;
};

// Runs AFetch and AFailed with ARunner, or, when ARunner is null, at once on the calling
// thread with AClient (as TVTRImmediateRequestRunner does). Throws as the runner does.
void RunRequestsWith(IVTRRequestRunner *ARunner, const TVTRMarketClient &AClient,
                     TVTRFetchStep AFetch, TVTRFailedStep AFailed);

inline constexpr QEvent::Type WM_REQUEST_STEP = static_cast<QEvent::Type>(QEvent::User + 103);

// The answer of a background fetch on its way to the UI thread through a TVTRJobMailbox: the
// step the fetch returned, or, when it failed, the error and what to run instead. Made on
// the UI thread before the fetch starts, so handing the answer over allocates nothing. The
// mailbox's receiver hands it to RunRequestStepEvent from its customEvent.
class TVTRRequestStepEvent final : public QEvent
{
public:
    // AAlive: the step runs only while it can be locked (the runner is still there).
    TVTRRequestStepEvent(std::weak_ptr<const bool> AAlive, TVTRFailedStep AFailed)
        : QEvent(WM_REQUEST_STEP)
        , Alive(std::move(AAlive))
        , Failed(std::move(AFailed))
    { }

    std::weak_ptr<const bool> Alive;
    TVTRApplyStep Step;
    std::exception_ptr Error;
    TVTRFailedStep Failed;
};

// Runs the step AEvent carries (or its failed step) when it is a TVTRRequestStepEvent and
// returns true; false for any other event. Errors of the step come out: the receiver
// catches them, none may unwind through Qt.
bool RunRequestStepEvent(QEvent *AEvent);

// Runs each fetch as a background job that posts its step through the mailbox, so the UI
// thread goes on while the requests wait. Steps that arrive after the runner was destroyed
// are dropped, so the objects they work on may go with the runner. The client is shared
// with the jobs, which may outlive the runner. UI thread only.
class TVTRBackgroundRequestRunner final : public IVTRRequestRunner
{
public:
    TVTRBackgroundRequestRunner(std::shared_ptr<TVTRJobMailbox> AMailbox,
                                std::shared_ptr<const TVTRMarketClient> AClient);
    ~TVTRBackgroundRequestRunner() override;

    TVTRBackgroundRequestRunner(const TVTRBackgroundRequestRunner &) = delete;
    TVTRBackgroundRequestRunner &operator=(const TVTRBackgroundRequestRunner &) = delete;

    void RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed) override;

    const TVTRMarketClient &Client() const { return *FClient; }

private:
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    std::shared_ptr<const TVTRMarketClient> FClient;
    // Expires with the runner; a step checks it on the UI thread before it runs.
    std::shared_ptr<const bool> FAlive;
};

} // namespace vtr
