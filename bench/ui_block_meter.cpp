/*
 * Measures how long the UI thread is blocked. The application subclass wraps every event dispatch:
 * it times the outermost ones and notes the first that delivered a paint. MeasureAction runs a
 * nested event loop around a posted action, polls every millisecond until the action's Done has
 * held through a quiet spell, and then reads the meter. Restart runs at the start and again before
 * AfterPaint, so the block and paint figures cover only the current step.
 */
#include "ui_block_meter.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace vtr::bench {

namespace {

constexpr auto QuietSpell = std::chrono::milliseconds(50);

double MsBetween(TMeterClock::time_point AFrom, TMeterClock::time_point ATo)
{
    return std::chrono::duration<double, std::milli>(ATo - AFrom).count();
}

} // namespace

TVTRBlockMeterApplication::TVTRBlockMeterApplication(int &AArgc, char **AArgv)
    : QApplication(AArgc, AArgv)
{ }

bool TVTRBlockMeterApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    // Depth 0 means this dispatch comes straight from the event loop. Events sent during it nest
    // inside and share its start.
    if (FDepth == 0) {
        FDispatchStart = TMeterClock::now();
        FPaintInDispatch = false;
    }
    if (AEvent->type() == QEvent::Paint)
        FPaintInDispatch = true;
    ++FDepth;
    const bool handled = QApplication::notify(AReceiver, AEvent);
    // Only the outermost end updates the longest block. An outer 30 ms dispatch holding an inner
    // 20 ms one counts once, as 30 ms.
    if (--FDepth == 0) {
        const TMeterClock::time_point end = TMeterClock::now();
        FLongest = std::max(FLongest, end - FDispatchStart);
        // Only the first painting dispatch since Restart records its end time.
        if (FPaintInDispatch && !FPainted) {
            FPainted = true;
            FPaintedAt = end;
        }
    }
    return handled;
}

// Restart leaves the depth and the current dispatch's start alone. When it runs inside a dispatch,
// as MeasureAction's timer does, that dispatch still ends and counts toward the new longest block.
void TVTRBlockMeterApplication::Restart()
{
    FLongest = {};
    FPainted = false;
}

double TVTRBlockMeterApplication::LongestBlockMs() const
{
    return std::chrono::duration<double, std::milli>(FLongest).count();
}

TVTRBlockMeterApplication &TVTRBlockMeterApplication::Instance()
{
    // The cast is unchecked, so the running application must be a TVTRBlockMeterApplication.
    return *static_cast<TVTRBlockMeterApplication *>(QCoreApplication::instance());
}

TVTRActionFigures MeasureAction(const TVTRMeasuredAction &AAction)
{
    TVTRBlockMeterApplication &meter = TVTRBlockMeterApplication::Instance();
    TVTRActionFigures figures;
    QEventLoop loop;
    bool acted = false;
    // With no AfterPaint this starts true, so the AfterPaint branch never runs.
    bool afterPaintPosted = !AAction.AfterPaint;
    bool doneSinceSet = false;
    TMeterClock::time_point doneSince;

    // An exception becomes the Failure text, and the next tick then quits the loop.
    const auto runGuarded = [&](const std::function<void()> &AStep) {
        try {
            AStep();
        } catch (const std::exception &error) {
            figures.Failure = error.what();
        } catch (...) {
            figures.Failure = "The action failed with an unknown error.";
        }
    };

    meter.Restart();
    const TMeterClock::time_point start = TMeterClock::now();
    // Queuing makes the action run as its own dispatch inside loop.exec, where notify times it.
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            runGuarded(AAction.Action);
            acted = true;
        },
        Qt::QueuedConnection);

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const TMeterClock::time_point now = TMeterClock::now();
        // The timeout text is given in whole seconds; the default 10 minutes reads "600 s".
        if (!figures.Failure.empty() || now - start > AAction.Timeout) {
            if (figures.Failure.empty())
                figures.Failure = "The action did not finish within "
                    + std::to_string(AAction.Timeout.count() / 1000) + " s.";
            loop.quit();
            return;
        }
        if (!acted)
            return;
        // The paint time is fixed at the first paint, and the meter is restarted before AfterPaint
        // is posted, so the longest block counts from there.
        if (!afterPaintPosted && meter.Painted()) {
            afterPaintPosted = true;
            figures.PaintMs = MsBetween(start, meter.PaintedAt());
            meter.Restart();
            QMetaObject::invokeMethod(
                &loop, [&] { runGuarded(AAction.AfterPaint); }, Qt::QueuedConnection);
            doneSinceSet = false;
            return;
        }
        // Restart clears Painted, so a recorded PaintMs also counts as having painted.
        const bool painted = meter.Painted() || figures.PaintMs >= 0;
        if (!afterPaintPosted || (AAction.NeedsPaint && !painted) || !AAction.Done()) {
            doneSinceSet = false;
            return;
        }
        // If Done first holds at 120 ms and still holds at 170 ms, the loop quits and Ms is 120.
        if (!doneSinceSet) {
            doneSinceSet = true;
            doneSince = now;
        } else if (now - doneSince >= QuietSpell) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();

    if (figures.PaintMs < 0 && meter.Painted())
        figures.PaintMs = MsBetween(start, meter.PaintedAt());
    // After a failure or timeout no spell may have begun, so Ms then runs up to now.
    figures.Ms = doneSinceSet ? MsBetween(start, doneSince) : MsBetween(start, TMeterClock::now());
    figures.LongestBlockMs = meter.LongestBlockMs();
    return figures;
}

} // namespace vtr::bench
