#include "history/request_runner.h"

#include "core/errors.h"

namespace vtr {

QString RequestFailureMessage(const std::exception_ptr &AError)
{
    if (AError) {
        try {
            std::rethrow_exception(AError);
        } catch (const EVTRError &error) {
            return error.Message();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        } catch (...) { }
    }
    return QStringLiteral("An unexpected error occurred.");
}

void TVTRImmediateRequestRunner::RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed)
{
    TVTRApplyStep step;
    std::exception_ptr error;
    try {
        step = AFetch(FClient);
    } catch (...) {
        error = std::current_exception();
    }
    if (step)
        step();
    else if (AFailed)
        AFailed(RequestFailureMessage(error));
}

void RunRequestsWith(IVTRRequestRunner *ARunner, const TVTRMarketClient &AClient,
                     TVTRFetchStep AFetch, TVTRFailedStep AFailed)
{
    if (ARunner) {
        ARunner->RunRequests(std::move(AFetch), std::move(AFailed));
        return;
    }
    TVTRImmediateRequestRunner(AClient).RunRequests(std::move(AFetch), std::move(AFailed));
}

bool RunRequestStepEvent(QEvent *AEvent)
{
    if (AEvent->type() != WM_REQUEST_STEP)
        return false;
    auto *event = static_cast<TVTRRequestStepEvent *>(AEvent);
    // Taken out first, so a step that runs a nested event loop cannot run twice.
    const TVTRApplyStep step = std::move(event->Step);
    const TVTRFailedStep failed = std::move(event->Failed);
    event->Step = nullptr;
    event->Failed = nullptr;
    // The step only runs while its runner (and so its page) is still there.
    if (!event->Alive.lock())
        return true;
    if (step)
        step();
    else if (failed)
        failed(RequestFailureMessage(event->Error));
    return true;
}

TVTRBackgroundRequestRunner::TVTRBackgroundRequestRunner(
    std::shared_ptr<TVTRJobMailbox> AMailbox, std::shared_ptr<const TVTRMarketClient> AClient)
    : FMailbox(std::move(AMailbox))
    , FClient(std::move(AClient))
    , FAlive(std::make_shared<const bool>(true))
{ }

TVTRBackgroundRequestRunner::~TVTRBackgroundRequestRunner() = default;

void TVTRBackgroundRequestRunner::RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed)
{
    // The answer's event is made here, where a failure still reaches the caller: on the
    // job's thread nothing may fail between the fetch and the post, or the action that waits
    // for the answer would never end.
    auto slot = std::make_shared<std::unique_ptr<TVTRRequestStepEvent>>(
        std::make_unique<TVTRRequestStepEvent>(FAlive, std::move(AFailed)));
    StartBackgroundJob(
        FMailbox,
        [client = FClient, fetch = std::move(AFetch), slot]() noexcept -> std::unique_ptr<QEvent> {
            std::unique_ptr<TVTRRequestStepEvent> event = std::move(*slot);
            try {
                TVTRApplyStep step = fetch(*client);
                event->Step.swap(step);
            } catch (...) {
                event->Error = std::current_exception();
            }
            return event;
        });
}

} // namespace vtr
