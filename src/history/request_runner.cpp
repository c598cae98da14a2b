#include "history/request_runner.h"

namespace vtr {

void TVTRImmediateRequestRunner::RunRequests(TVTRFetchStep AFetch)
{
    const TVTRApplyStep step = AFetch(FClient);
    if (step)
        step();
}

bool RunRequestStepEvent(QEvent *AEvent)
{
    if (AEvent->type() != WM_REQUEST_STEP)
        return false;
    auto *event = static_cast<TVTRRequestStepEvent *>(AEvent);
    // Taken out first, so a step that runs a nested event loop cannot run twice.
    const TVTRApplyStep step = std::move(event->Step);
    event->Step = nullptr;
    if (step)
        step();
    return true;
}

TVTRBackgroundRequestRunner::TVTRBackgroundRequestRunner(
    std::shared_ptr<TVTRJobMailbox> AMailbox, std::shared_ptr<const TVTRMarketClient> AClient)
    : FMailbox(std::move(AMailbox))
    , FClient(std::move(AClient))
    , FAlive(std::make_shared<const bool>(true))
{ }

TVTRBackgroundRequestRunner::~TVTRBackgroundRequestRunner() = default;

void TVTRBackgroundRequestRunner::RunRequests(TVTRFetchStep AFetch)
{
    std::weak_ptr<const bool> alive = FAlive;
    StartBackgroundJob(FMailbox, [client = FClient, fetch = std::move(AFetch), alive]() {
        TVTRApplyStep step = fetch(*client);
        // The step only runs while its runner (and so its page) is still there.
        return std::unique_ptr<QEvent>(new TVTRRequestStepEvent([step = std::move(step), alive] {
            if (alive.lock() && step)
                step();
        }));
    });
}

} // namespace vtr
