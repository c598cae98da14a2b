#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace vtr {

// How far one background job has got: Done of Total steps (the requests of a fetch, the rows
// of an import). The job counts on its own thread while the UI thread reads, so both hold it
// through a shared_ptr.
class TVTRRequestProgress
{
public:
    explicit TVTRRequestProgress(int ATotal = 0)
        : FTotal(ATotal)
    { }

    // One more step done. Any thread.
    void Advance() noexcept { FDone.fetch_add(1, std::memory_order_relaxed); }
    // For a job that learns its size only once it runs. Any thread.
    void SetTotal(int ATotal) noexcept { FTotal.store(ATotal, std::memory_order_relaxed); }
    int Done() const noexcept { return FDone.load(std::memory_order_relaxed); }
    int Total() const noexcept { return FTotal.load(std::memory_order_relaxed); }
    // Asks the job to stop at its next step; a job that can stop half-way looks. Any thread.
    void Cancel() noexcept { FCancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const noexcept { return FCancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> FCancelled {false};
    std::atomic<int> FDone {0};
    std::atomic<int> FTotal;
};

// What a busy status line adds to say how far its requests got: " 87 of 236".
QString ProgressSuffix(int ADone, int ATotal);

// Shows the progress of a running fetch on the UI thread: while started, it looks at the
// progress a few times a second and calls its show function whenever the count moved. Needs
// the UI thread's event loop; UI thread only.
class TVTRProgressWatch
{
public:
    using TShow = std::function<void(int ADone, int ATotal)>;

    TVTRProgressWatch();
    ~TVTRProgressWatch();

    TVTRProgressWatch(const TVTRProgressWatch &) = delete;
    TVTRProgressWatch &operator=(const TVTRProgressWatch &) = delete;

    // Watches AProgress from now on, in place of whatever was watched before.
    void Start(std::shared_ptr<const TVTRRequestProgress> AProgress, TShow AShow);
    // No more calls of the show function.
    void Stop();
    bool Running() const;

    // How often the progress is looked at.
    static constexpr int IntervalMilliseconds = 150;

private:
    void Look();

    std::unique_ptr<QTimer> FTimer;
    std::shared_ptr<const TVTRRequestProgress> FProgress;
    TShow FShow;
    int FShown = -1;
};

} // namespace vtr
