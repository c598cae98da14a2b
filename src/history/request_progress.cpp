/*
 * Polls a shared progress counter with a timer on the UI thread and calls the show function only
 * when the done count has changed; Start replaces whatever was being watched.
 */
#include "history/request_progress.h"

#include <QTimer>

namespace vtr {

QString ProgressSuffix(int ADone, int ATotal)
{
    return QStringLiteral(" %1 of %2").arg(ADone).arg(ATotal);
}

TVTRProgressWatch::TVTRProgressWatch()
    : FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(IntervalMilliseconds);
    FTimer->callOnTimeout([this] { Look(); });
}

TVTRProgressWatch::~TVTRProgressWatch() = default;

void TVTRProgressWatch::Start(std::shared_ptr<const TVTRRequestProgress> AProgress, TShow AShow)
{
    FProgress = std::move(AProgress);
    FShow = std::move(AShow);
    // Below any real count, so the first look always shows, even with 0 done.
    FShown = -1;
    // Without both a progress and a show function there is nothing to watch, so the timer stops.
    if (FProgress && FShow)
        FTimer->start();
    else
        Stop();
}

void TVTRProgressWatch::Stop()
{
    FTimer->stop();
    FProgress.reset();
    FShow = nullptr;
}

bool TVTRProgressWatch::Running() const
{
    return FTimer->isActive();
}

void TVTRProgressWatch::Look()
{
    if (!FProgress || !FShow)
        return;
    const int done = FProgress->Done();
    if (done == FShown)
        return;
    FShown = done;
    // The show function may stop the watch, which lets go of both.
    const TShow show = FShow;
    const int total = FProgress->Total();
    show(done, total);
}

} // namespace vtr
