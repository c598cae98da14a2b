#pragma once

#include <QApplication>

#include <chrono>
#include <functional>
#include <string>

// How long the UI thread is kept from its user while an action runs. Nothing here knows the
// window: an action is any function, and it is over when its caller says so.
namespace vtr::bench {

using TMeterClock = std::chrono::steady_clock;

// A QApplication that times every outermost event dispatch on the UI thread: while one
// runs, no click, key or paint gets through, so the longest one is the longest the window
// froze. Paints are noted as well, so a benchmark can tell when the screen first showed what
// an action changed. UI thread only.
class TVTRBlockMeterApplication final : public QApplication
{
public:
    TVTRBlockMeterApplication(int &AArgc, char **AArgv);

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Forgets the longest dispatch and the paints seen so far.
    void Restart();
    // The longest outermost dispatch that ended since Restart, in milliseconds.
    double LongestBlockMs() const;
    // Whether an outermost dispatch that painted a widget ended since Restart, and when the
    // first of them did.
    bool Painted() const { return FPainted; }
    TMeterClock::time_point PaintedAt() const { return FPaintedAt; }

    // The running application, which the window benchmarks' main creates.
    static TVTRBlockMeterApplication &Instance();

private:
    int FDepth = 0;
    bool FPaintInDispatch = false;
    bool FPainted = false;
    TMeterClock::time_point FDispatchStart;
    TMeterClock::time_point FPaintedAt;
    TMeterClock::duration FLongest {};
};

// What one action cost, in milliseconds from the moment it was posted.
struct TVTRActionFigures
{
    // Until Done held for good (and the action had painted, when it had to).
    double Ms = 0;
    // Until the first paint after the action ended; below 0 when nothing painted.
    double PaintMs = -1;
    // The longest outermost dispatch meanwhile: the action's own, if it runs at once, and
    // those of whatever it left to run later.
    double LongestBlockMs = 0;
    // Why the action did not finish: its exception, or the timeout; empty when it finished.
    std::string Failure;
};

struct TVTRMeasuredAction
{
    // Runs as one posted event, so an action that works at once counts as one block. An
    // exception it throws ends the measure as a failure.
    std::function<void()> Action;
    // Whether the action's work is done, background work and all; polled every millisecond
    // while the event loop runs.
    std::function<bool()> Done;
    // Whether done also waits for the first paint after the action.
    bool NeedsPaint = false;
    // When set, runs as one more posted event once the action has painted, and the longest
    // block counts only from then on: for a second step that follows what the first shows.
    std::function<void()> AfterPaint;
    std::chrono::milliseconds Timeout {std::chrono::minutes(10)};
};

// Posts the action, then runs the event loop until Done has held for a quiet spell of 50 ms
// (background work handing its next step back may leave it true for a moment in between),
// at most Timeout. The figures end where that spell began.
TVTRActionFigures MeasureAction(const TVTRMeasuredAction &AAction);

} // namespace vtr::bench
