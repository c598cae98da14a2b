#pragma once

#include "core/job_mailbox.h"
#include "market/market_client.h"

#include <QEvent>

#include <functional>
#include <memory>

namespace vtr {

// What an action does with the answers of its requests: store and show them. Runs on the
// UI thread.
using TVTRApplyStep = std::function<void()>;
// The requests of an action: only calls of AClient, no database and no widget, so that it
// may run on another thread. It catches its own errors and hands them, with the answers,
// to the step it returns.
using TVTRFetchStep = std::function<TVTRApplyStep(const TVTRMarketClient &AClient)>;

// How the weekly-close and daily-series actions run their requests.
class IVTRRequestRunner
{
public:
    virtual ~IVTRRequestRunner() = default;

    // Runs AFetch, then on the UI thread the step it returns. The step may never run when
    // the page that started it is gone by then. Throws std::system_error when the fetch
    // cannot be started (nothing runs then).
    virtual void RunRequests(TVTRFetchStep AFetch) = 0;
};

// Runs the fetch and its step at once on the calling thread, which waits for the requests.
// Errors of the step come out of RunRequests.
class TVTRImmediateRequestRunner final : public IVTRRequestRunner
{
public:
    // AClient must outlive the runner.
    explicit TVTRImmediateRequestRunner(const TVTRMarketClient &AClient)
        : FClient(AClient)
    { }

    void RunRequests(TVTRFetchStep AFetch) override;

private:
    const TVTRMarketClient &FClient;
};

inline constexpr QEvent::Type WM_REQUEST_STEP = static_cast<QEvent::Type>(QEvent::User + 103);

// The step of a background fetch on its way to the UI thread through a TVTRJobMailbox. The
// mailbox's receiver hands it to RunRequestStepEvent from its customEvent.
class TVTRRequestStepEvent final : public QEvent
{
public:
    explicit TVTRRequestStepEvent(TVTRApplyStep AStep)
        : QEvent(WM_REQUEST_STEP)
        , Step(std::move(AStep))
    { }

    TVTRApplyStep Step;
};

// Runs the step AEvent carries when it is a TVTRRequestStepEvent and returns true; false
// for any other event. Errors of the step come out.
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

    void RunRequests(TVTRFetchStep AFetch) override;

    const TVTRMarketClient &Client() const { return *FClient; }

private:
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    std::shared_ptr<const TVTRMarketClient> FClient;
    // Expires with the runner; a step checks it on the UI thread before it runs.
    std::shared_ptr<const bool> FAlive;
};

} // namespace vtr
