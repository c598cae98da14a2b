/*
 * Tests how the history controllers behave around their request runner: with a runner that holds
 * each fetch until the test answers it, with the background runner that fetches on another thread
 * and hands the step to a receiver through a mailbox, and with runners that throw.
 * HeldRequestsTest looks at a load, save or sync between asking and answering, at refusal of a
 * second one, and at what a currency change, a save or a ledger change made meanwhile does to the
 * answer. BackgroundRunnerTest checks which thread runs each part, that a destroyed runner's step
 * is dropped, that every failure ends in its failed step, the progress texts, and the page after
 * failures.
 */
#include "history_fixture.h"
#include "step_receiver.h"

#include "core/errors.h"
#include "history/performance_series.h"
#include "history/request_runner.h"
#include "history/weekly_close.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <functional>
#include <future>
#include <new>
#include <system_error>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;
using test::WeekdayBars;

// Keeps each fetch until the test runs it, so the state between asking and answering can be
// looked at.
class TVTRHeldRequestRunner final : public IVTRRequestRunner
{
public:
    // One call to RunRequests as it was made: the fetch together with the failed step that goes
    // with it.
    struct THeld
    {
        TVTRFetchStep Fetch;
        TVTRFailedStep Failed;
    };

    // Nothing runs here. The job waits in Held until AnswerNext, so the controller stays in its
    // waiting state for the test to inspect.
    void RunRequests(TVTRFetchStep AFetch, TVTRFailedStep AFailed) override
    {
        Held.push_back({std::move(AFetch), std::move(AFailed)});
    }

    // Runs the oldest held fetch and then its step, as the UI thread would on its return.
    void AnswerNext(const TVTRMarketClient &AClient)
    {
        // The ASSERT returns only from this helper, so a caller that must not go on with no held
        // job checks Held itself first.
        ASSERT_FALSE(Held.empty());
        // Jobs are answered oldest first, in the order they were asked.
        THeld held = std::move(Held.front());
        Held.erase(Held.begin());
        // A fresh immediate runner runs the fetch against the client and then its step or failed
        // step on the test's thread. If that step starts another request, the new request lands in
        // Held again.
        TVTRImmediateRequestRunner(AClient).RunRequests(std::move(held.Fetch),
                                                        std::move(held.Failed));
    }

    // This is public so that tests can count the jobs still waiting.
    std::vector<THeld> Held;
};

// Both controllers on a runner that holds every fetch. Today is Friday 10 May 2024.
class HeldRequestsTest : public test::HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        NewSeries();
        FWeekly
            = std::make_unique<TVTRWeeklyCloseController>(HeldServices(), QStringLiteral("CAD"));
        // One month from 9 April covers the 23 weekdays after the 1 April contribution and the 2
        // April gold buy.
        Add(Row(Day(2024, 4, 1), "CONTRIBUTION", "CASH", 0, 10000));
        Add(Row(Day(2024, 4, 2), "BUY", "GOLD", 1, 3000));
        PassContext(*FWeekly);
        // Both metals are served at 3,000, so on any day gold is worth 3,000 and cash is 7,000.
        for (const char *symbol : {"XAU", "XAG"})
            FService.SetBars(QString::fromLatin1(symbol),
                             WeekdayBars(QDate(2024, 4, 1), QDate(2024, 5, 9), 3000));
    }

    // A copy of the fixture's services with only the runner swapped, so that every fetch is queued
    // in FHeld.
    TVTRPortfolioHistoryServices HeldServices()
    {
        TVTRPortfolioHistoryServices services = Services();
        services.Requests = &FHeld;
        return services;
    }

    // A series that has not loaded yet.
    void NewSeries()
    {
        // Replaces the series with one that has loaded nothing. The old one is destroyed, along
        // with anything it was waiting for.
        FSeries = std::make_unique<TVTRPerformanceSeries>(HeldServices(), QStringLiteral("CAD"));
    }

    // FHeld is declared before the controllers and so is destroyed after them, which means the
    // runner they point to outlives them.
    TVTRHeldRequestRunner FHeld;
    std::unique_ptr<TVTRPerformanceSeries> FSeries;
    std::unique_ptr<TVTRWeeklyCloseController> FWeekly;
};

TEST_F(HeldRequestsTest, ALoadWaitingForItsRequestsShowsLoadingAndRefusesASecondOne)
{
    FSeries->LoadDailyPerformance(true);
    // A whole load is a single held job, however many requests it will make, and none has reached
    // the service yet.
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FService.DailyRequests().empty());
    EXPECT_TRUE(FSeries->PerformanceLoading());
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("LOADING..."));
    EXPECT_TRUE(FView.RefreshBusy);
    EXPECT_TRUE(FView.Busy);
    EXPECT_EQ(FView.Status, QStringLiteral("Loading 1 month of daily closes..."));

    // While the load is waiting, a second load adds no job.
    FSeries->LoadDailyPerformance(true);
    EXPECT_EQ(FHeld.Held.size(), 1u);

    // Answering the job runs the requests and applies the series, which ends the loading state and
    // restores the caption.
    FHeld.AnswerNext(FClient);
    EXPECT_FALSE(FSeries->PerformanceLoading());
    EXPECT_TRUE(FSeries->PerformanceLoaded());
    EXPECT_EQ(FSeries->Points().size(), 23);
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("REFRESH"));
    EXPECT_FALSE(FView.Busy);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(HeldRequestsTest, BarsThatReturnAfterACurrencyChangeAreDroppedAndTheLoadStartsAgain)
{
    // The load is asked for in CAD, then the series is cleared and switched to USD before its
    // answer arrives.
    FSeries->LoadDailyPerformance(false);
    FSeries->Clear();
    FSeries->SetBaseCurrency(QStringLiteral("usd"));
    FHeld.AnswerNext(FClient);

    EXPECT_TRUE(FSeries->Points().isEmpty());
    EXPECT_FALSE(FSeries->PerformanceLoaded());
    // Applying the outdated answer started a new load itself, which now waits in Held, and the old
    // bars were never turned into points.
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FSeries->PerformanceLoading());
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("LOADING..."));

    // Requests are cleared so that only the second load's requests are checked for USD.
    FService.ClearRequests();
    FHeld.AnswerNext(FClient);
    const auto requests = FService.DailyRequests();
    ASSERT_FALSE(requests.empty());
    for (const auto &request : requests)
        EXPECT_EQ(request.Currency, QStringLiteral("USD"));
    EXPECT_TRUE(FSeries->PerformanceLoaded());
    EXPECT_FALSE(FView.Busy);
}

TEST_F(HeldRequestsTest, ASaveWaitingForItsCloseKeepsItsButtonOffAndRefusesASecondSave)
{
    // The save waits on its close, and meanwhile its button is disabled and shows FETCHING.
    FWeekly->SaveWeeklyClose(Day(2024, 5, 3));
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FWeekly->SaveRunning());
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("FETCHING..."));
    EXPECT_FALSE(FView.SaveEnabled);
    EXPECT_TRUE(FView.Busy);

    // A second save of the same Friday while the first waits adds no job.
    FWeekly->SaveWeeklyClose(Day(2024, 5, 3));
    EXPECT_EQ(FHeld.Held.size(), 1u);

    FHeld.AnswerNext(FClient);
    EXPECT_FALSE(FWeekly->SaveRunning());
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("SAVE WEEKLY CLOSE"));
    EXPECT_FALSE(FView.Busy);
    // Once answered, the Friday is stored and exactly one box is shown.
    EXPECT_EQ(Single("SELECT snapshot_date FROM portfolio_snapshots"), "2024-05-03");
    EXPECT_EQ(FDialogs.Shown().size(), 1u);
}

TEST_F(HeldRequestsTest, ASyncWaitingForItsClosesShowsItsTitleAndRefusesAnother)
{
    FWeekly->SyncWeeklyCloses(true);
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FWeekly->WeeklySyncLoading());
    // Before the answer, the title says the cached Fridays are being checked, and no weekly
    // request has reached the service.
    EXPECT_EQ(FView.WeeklyTitle,
              QStringLiteral("  SAVED WEEKLY CLOSES  |  checking cached Fridays..."));
    EXPECT_TRUE(FService.WeeklyRequests().empty());

    FWeekly->SyncWeeklyCloses(true);
    EXPECT_EQ(FHeld.Held.size(), 1u);

    FHeld.AnswerNext(FClient);
    EXPECT_FALSE(FWeekly->WeeklySyncLoading());
    // Fridays 5 April to 10 May.
    EXPECT_EQ(FService.WeeklyRequests().size(), 6u);
    EXPECT_EQ(FView.WeeklyTitle,
              QStringLiteral("  SAVED WEEKLY CLOSES  |  6 added, 0 recent refreshed"));
}

TEST_F(HeldRequestsTest, AFridaySavedWhileTheSyncWaitsIsReplacedOnlyWhenItIsRecent)
{
    struct TCase
    {
        const char *Name;
        TDateTime Friday;
        const char *Stored;
        const char *Title;
    };
    // Fridays 5 April to 10 May; the recent ones are 26 April, 3 and 10 May. The manual
    // close is at 2,000, the service's at 3,000.
    const TCase cases[] = {
        {"an older Friday keeps the user's close", Day(2024, 4, 12), "MANUAL 2000.0",
         "  SAVED WEEKLY CLOSES  |  5 added, 0 recent refreshed"},
        {"a recent Friday gets the service's close", Day(2024, 4, 26), "SERVER 3000.0",
         "  SAVED WEEKLY CLOSES  |  5 added, 1 recent refreshed"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case starts with no saved closes.
        Exec("DELETE FROM portfolio_snapshots");
        FWeekly->SyncWeeklyCloses(true);
        ASSERT_EQ(FHeld.Held.size(), 1u);

        // The user saves that Friday from manual prices while the requests run.
        FWeekly->SetPortfolioContext(
            FTransactions->CalculateSummary(2000, 25, 1.35, QStringLiteral("CAD")), 2000, 25, 1.35,
            QStringLiteral("CAD"), QStringLiteral("MANUAL"), row.Friday);
        FWeekly->SaveWeeklyClose(row.Friday);
        // The manual row is stored at once, while the sync's job is still the only one held.
        ASSERT_EQ(Single("SELECT COUNT(*) FROM portfolio_snapshots WHERE price_source = 'MANUAL'"),
                  "1");

        // Answering the sync now decides whether the service's close replaces the manual one.
        FHeld.AnswerNext(FClient);
        EXPECT_EQ(Single(("SELECT price_source || ' ' || gold_spot_price FROM "
                          "portfolio_snapshots WHERE snapshot_date = '"
                          + FormatIsoDate(row.Friday).toStdString() + "'")
                             .c_str()),
                  row.Stored);
        // Six rows in all: five added by the sync, plus the manual Friday, whether it was kept or
        // refreshed. That is why the title reads "5 added".
        EXPECT_EQ(Single("SELECT COUNT(*) FROM portfolio_snapshots"), "6");
        EXPECT_EQ(FView.WeeklyTitle, QString::fromLatin1(row.Title));
        EXPECT_FALSE(FWeekly->WeeklySyncLoading());
    }
}

TEST_F(HeldRequestsTest, ALedgerChangeWhileALoadWaitsLeavesTheSeriesStale)
{
    const QString stale
        = QStringLiteral("Transactions changed. Refresh the daily performance chart.");
    struct TCase
    {
        const char *Name;
        // A series was loaded before the load that the change overtakes.
        bool LoadedBefore;
    };
    // The stale mark must win both over a first load and over a reload that replaces an earlier
    // series.
    const TCase cases[] = {{"the first load", false}, {"a reload", true}};
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // A new series per case, so that the second case's earlier load is its own.
        NewSeries();
        if (row.LoadedBefore) {
            FSeries->LoadDailyPerformance(false);
            FHeld.AnswerNext(FClient);
            ASSERT_TRUE(FSeries->PerformanceLoaded());
        }
        FSeries->LoadDailyPerformance(false);
        ASSERT_EQ(FHeld.Held.size(), 1u);

        // The ledger changes while the load waits, and the status line keeps the loading text for
        // now.
        FSeries->MarkPerformanceStale();
        // The load still shows itself.
        EXPECT_EQ(FView.Status, QStringLiteral("Loading 1 month of daily closes..."));
        FHeld.AnswerNext(FClient);

        // The answer is still applied, but the series stays marked stale, a reload is due, and the
        // status line says so.
        EXPECT_TRUE(FSeries->PerformanceLoaded());
        EXPECT_EQ(FSeries->Points().size(), 23);
        EXPECT_TRUE(FSeries->PerformanceNeedsRefresh());
        EXPECT_TRUE(FSeries->ReloadDue());
        EXPECT_EQ(FView.Status, stale);

        // The next load, with nothing changing meanwhile, clears the mark.
        FSeries->LoadDailyPerformance(false);
        FHeld.AnswerNext(FClient);
        EXPECT_FALSE(FSeries->PerformanceNeedsRefresh());
        EXPECT_TRUE(FView.Status.startsWith(QStringLiteral("1 month | 23 closes available")))
            << FView.Status.toStdString();
    }
}

TEST_F(HeldRequestsTest, SelectingAPointWhileALoadRunsKeepsTheLoadingLine)
{
    FSeries->LoadDailyPerformance(false);
    FHeld.AnswerNext(FClient);
    FSeries->LoadDailyPerformance(false);
    // While a reload runs, selecting a point does not replace the loading line.
    FSeries->SelectPerformancePoint(0);
    EXPECT_EQ(FView.Status, QStringLiteral("Loading 1 month of daily closes..."));

    FHeld.AnswerNext(FClient);
    // After the answer, point 0 is 9 April, the first day of the one-month range, with 1 oz of
    // gold at 3,000.
    FSeries->SelectPerformancePoint(0);
    EXPECT_TRUE(FView.Status.startsWith(QStringLiteral("2024-04-09 | Gold CA$3,000.00 | ")))
        << FView.Status.toStdString();
}

using test::TVTRStepReceiver;

class BackgroundRunnerTest : public test::HistoryTest
{
protected:
    // The mailbox is closed and drained before the base teardown, so no background job is still
    // using the fixture's service or clock when those go away.
    void TearDown() override
    {
        FMailbox->Close();
        EXPECT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(30)));
        HistoryTest::TearDown();
    }

    TVTRStepReceiver FReceiver;
    // The mailbox delivers finished steps to FReceiver, which is declared first and is therefore
    // constructed before it.
    std::shared_ptr<TVTRJobMailbox> FMailbox = std::make_shared<TVTRJobMailbox>(&FReceiver);
    // A client shared with the background jobs, built on the fake clock and the fake service's
    // origin.
    std::shared_ptr<const TVTRMarketClient> FSharedClient
        = std::make_shared<const TVTRMarketClient>(FClock, FService.Origin(), 5000, 5000);
};

TEST_F(BackgroundRunnerTest, TheFetchRunsElsewhereAndItsStepOnTheReceiversThread)
{
    TVTRBackgroundRequestRunner runner(FMailbox, FSharedClient);
    QThread *fetchThread = nullptr;
    QThread *stepThread = nullptr;
    runner.RunRequests(
        [&](const TVTRMarketClient &) {
            fetchThread = QThread::currentThread();
            return TVTRApplyStep([&] { stepThread = QThread::currentThread(); });
        },
        [](const QString &AMessage) { ADD_FAILURE() << AMessage.toStdString(); });
    // qWaitFor processes events, which is what lets the posted step reach the receiver on this
    // thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stepThread != nullptr; }, 10000));
    EXPECT_NE(fetchThread, QThread::currentThread());
    EXPECT_EQ(stepThread, QThread::currentThread());
}

// The runner is destroyed while its fetch is blocked on the future, and the step is released only
// afterwards.
TEST_F(BackgroundRunnerTest, AStepArrivingAfterItsRunnerWasDestroyedIsDropped)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool stepRan = false;
    {
        TVTRBackgroundRequestRunner runner(FMailbox, FSharedClient);
        runner.RunRequests(
            [released, &stepRan](const TVTRMarketClient &) {
                released.wait();
                return TVTRApplyStep([&stepRan] { stepRan = true; });
            },
            [&stepRan](const QString &) { stepRan = true; });
    }
    // Releasing the fetch lets the job finish after its runner is gone.
    release.set_value();
    ASSERT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(10)));
    // Posted events are delivered now, so a late step would have run before the check. Neither the
    // step nor the failed step runs.
    QCoreApplication::sendPostedEvents(&FReceiver);
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(FMailbox->DiscardedResults(), 0);
}

// Every failing fetch, on either runner, ends in its failed step on the calling thread with
// the error's message, and the step is never run.
TEST_F(BackgroundRunnerTest, AFetchThatGivesNoStepEndsInItsFailedStep)
{
    const QString unexpected = QStringLiteral("An unexpected error occurred.");
    struct TCase
    {
        const char *Name;
        TVTRFetchStep Fetch;
        QString Message;
    };
    // An application error passes its own message through, bad_alloc passes what(), and anything
    // that is not a std::exception, or a fetch that returns an empty step, gets the generic
    // message.
    const TCase cases[] = {
        {"an error of the application",
         [](const TVTRMarketClient &) -> TVTRApplyStep {
             throw EVTRError(QStringLiteral("The service is out of reach."));
         },
         QStringLiteral("The service is out of reach.")},
        {"an allocation failure",
         [](const TVTRMarketClient &) -> TVTRApplyStep { throw std::bad_alloc(); },
         QString::fromUtf8(std::bad_alloc().what())},
        {"not a std::exception", [](const TVTRMarketClient &) -> TVTRApplyStep { throw 42; },
         unexpected},
        {"no step", [](const TVTRMarketClient &) { return TVTRApplyStep(); }, unexpected},
    };
    TVTRBackgroundRequestRunner background(FMailbox, FSharedClient);
    TVTRImmediateRequestRunner immediate(FClient);
    const std::pair<const char *, IVTRRequestRunner *> runners[]
        = {{"background", &background}, {"immediate", &immediate}};
    // The same cases run on both runners, and each must end on this thread.
    for (const auto &[runnerName, runner] : runners) {
        for (const TCase &row : cases) {
            SCOPED_TRACE(std::string(runnerName) + ": " + row.Name);
            QStringList failures;
            QThread *failedThread = nullptr;
            runner->RunRequests(row.Fetch, [&](const QString &AMessage) {
                failures << AMessage;
                failedThread = QThread::currentThread();
            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 10000));
            // Waiting for idle and then flushing the receiver's events means that a second call of
            // the failed step, or a late step, would show up in failures.
            ASSERT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(10)));
            QCoreApplication::sendPostedEvents(&FReceiver);
            EXPECT_EQ(failures, QStringList {row.Message});
            EXPECT_EQ(failedThread, QThread::currentThread());
        }
    }
}

// A service that answers slowly: the daily load's status line and the weekly sync's title
// count the answered requests while the rest wait, and go back to their own texts after.
TEST_F(BackgroundRunnerTest, LongRequestsShowHowFarTheyGot)
{
    Add(Row(Day(2023, 5, 1), "CONTRIBUTION", "CASH", 0, 10000));
    Add(Row(Day(2023, 5, 2), "BUY", "GOLD", 1, 3000));
    FService.SetBars(QStringLiteral("XAU"),
                     WeekdayBars(QDate(2023, 5, 1), QDate(2024, 5, 9), 3000));
    FService.SetBars(QStringLiteral("XAG"), WeekdayBars(QDate(2023, 5, 1), QDate(2024, 5, 9), 40));
    TVTRBackgroundRequestRunner background(FMailbox, FSharedClient);
    TVTRPortfolioHistoryServices services = Services();
    services.Requests = &background;
    TVTRPerformanceSeries series(services, QStringLiteral("CAD"));
    TVTRWeeklyCloseController weekly(services, QStringLiteral("CAD"));
    PassContext(weekly);
    // All history starts at 1 May 2023, so the load needs far more than ten requests, and the sync
    // needs many Fridays.
    series.SetSelectedRange(TVTRPerformanceRange::prAll);

    struct TCase
    {
        const char *Name;
        std::function<void()> Hold;
        std::function<void(int)> Allow;
        std::function<void()> Release;
        std::function<void()> Start;
        std::function<bool()> Running;
        std::function<QString()> Shown;
        std::function<int()> Requests;
        QString Busy;
        QString Done;
    };
    const TCase cases[] = {
        {"daily load", [&] { FService.HoldDaily(); },
         [&](int ACount) { FService.AllowDaily(ACount); }, [&] { FService.ReleaseDaily(); },
         [&] { series.LoadDailyPerformance(true); }, [&] { return series.PerformanceLoading(); },
         [&] { return FView.Status; },
         [&] { return static_cast<int>(FService.DailyRequests().size()); },
         QStringLiteral("Loading all history of daily closes..."),
         QStringLiteral("all history | ")},
        {"weekly sync", [&] { FService.HoldWeekly(); },
         [&](int ACount) { FService.AllowWeekly(ACount); }, [&] { FService.ReleaseWeekly(); },
         [&] { weekly.SyncWeeklyCloses(true); }, [&] { return weekly.WeeklySyncLoading(); },
         [&] { return FView.WeeklyTitle; },
         [&] { return static_cast<int>(FService.WeeklyRequests().size()); },
         QStringLiteral("  SAVED WEEKLY CLOSES  |  checking cached Fridays..."),
         QStringLiteral("  SAVED WEEKLY CLOSES  |  ")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The service holds every request until allowed, so the running text can be read between
        // answers.
        c.Hold();
        c.Start();
        ASSERT_TRUE(c.Running());
        EXPECT_EQ(c.Shown(), c.Busy);
        QStringList seen;
        // The allowances add up: 3 answered after the first and 10 after the second. The text
        // shows the total count of requests while the rest still wait.
        for (const int allowed : {3, 7}) {
            c.Allow(allowed);
            const QString expected
                = c.Busy + QStringLiteral(" %1 of ").arg(seen.size() == 0 ? 3 : 10);
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.Shown().startsWith(expected); }, 10000))
                << c.Shown().toStdString();
            seen << c.Shown();
        }
        c.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.Running(); }, 10000));
        // More than ten requests in all, so neither of the progress texts seen was the final one.
        const int total = c.Requests();
        EXPECT_GT(total, 10);
        EXPECT_EQ(seen,
                  (QStringList {c.Busy + QStringLiteral(" 3 of %1").arg(total),
                                c.Busy + QStringLiteral(" 10 of %1").arg(total)}));
        EXPECT_TRUE(c.Shown().startsWith(c.Done)) << c.Shown().toStdString();
        // Once done, the progress count is gone and the action's own text is back.
        EXPECT_FALSE(c.Shown().contains(QStringLiteral(" of %1").arg(total)));
    }
    // No loading text is left once the load has finished.
    EXPECT_EQ(series.LoadingText(), QString());
    // Every weekday from 1 May 2023 to 9 May 2024.
    EXPECT_EQ(series.Points().size(), 269);
    EXPECT_TRUE(FDialogs.Texts().isEmpty()) << FDialogs.Texts().join(u'|').toStdString();
}

// One action of the two controllers ending on AFailure: how to start it, whether it runs,
// what the page shows once it has ended and the error box it shows then, if any.
struct TActionEnd
{
    const char *Name;
    std::function<void()> Start;
    std::function<bool()> Running;
    std::function<QString()> Shown;
    QString Expected;
    QString Error;
};

std::vector<TActionEnd> ActionEnds(TVTRPerformanceSeries &ASeries,
                                   TVTRWeeklyCloseController &AWeekly,
                                   const test::TVTRRecordingView &AView, const QString &AFailure)
{
    // The daily load must end with its caption back on REFRESH, not busy, and the failure as its
    // status. The save must end with its caption restored. A failed sync puts the reason in its
    // title and shows no box, which is why its Error is empty.
    return {
        {"daily load", [series = &ASeries] { series->LoadDailyPerformance(true); },
         [series = &ASeries] { return series->PerformanceLoading(); },
         [view = &AView] {
             // The busy marker is part of the text, so a caption stuck in its busy state fails the
             // comparison.
             return view->RefreshCaption + (view->RefreshBusy ? " busy | " : " | ") + view->Status;
         },
         QStringLiteral("REFRESH | ") + AFailure, AFailure},
        {"save", [weekly = &AWeekly] { weekly->SaveWeeklyClose(Day(2024, 5, 3)); },
         [weekly = &AWeekly] { return weekly->SaveRunning(); },
         [view = &AView] { return view->SaveCaption; }, QStringLiteral("SAVE WEEKLY CLOSE"),
         AFailure},
        {"weekly sync", [weekly = &AWeekly] { weekly->SyncWeeklyCloses(true); },
         [weekly = &AWeekly] { return weekly->WeeklySyncLoading(); },
         [view = &AView] { return view->WeeklyTitle; },
         QStringLiteral("  SAVED WEEKLY CLOSES  |  sync deferred: ") + AFailure, QString()},
    };
}

// Stands for a fetch that fails outside the part that catches the errors of its requests,
// as when it cannot allocate what it hands back.
class TVTRThrowingFetchRunner final : public IVTRRequestRunner
{
public:
    explicit TVTRThrowingFetchRunner(IVTRRequestRunner &AInner)
        : FInner(AInner)
    { }

    // The given fetch is ignored. The inner runner gets one that throws, together with the real
    // failed step, so the controller's own failure path is what runs.
    void RunRequests(TVTRFetchStep, TVTRFailedStep AFailed) override
    {
        FInner.RunRequests(
            [](const TVTRMarketClient &) -> TVTRApplyStep { throw std::bad_alloc(); },
            std::move(AFailed));
    }

private:
    // The runner that does the work, which must outlive this wrapper.
    IVTRRequestRunner &FInner;
};

TEST_F(BackgroundRunnerTest, AFetchThatThrowsStillEndsEachActionAndRestoresThePage)
{
    Add(Row(Day(2024, 4, 1), "CONTRIBUTION", "CASH", 0, 10000));
    Add(Row(Day(2024, 4, 2), "BUY", "GOLD", 1, 3000));
    TVTRBackgroundRequestRunner background(FMailbox, FSharedClient);
    TVTRThrowingFetchRunner throwing(background);
    TVTRPortfolioHistoryServices services = Services();
    services.Requests = &throwing;
    TVTRPerformanceSeries series(services, QStringLiteral("CAD"));
    TVTRWeeklyCloseController weekly(services, QStringLiteral("CAD"));
    PassContext(weekly);
    const QString failure = QString::fromUtf8(std::bad_alloc().what());

    for (const TActionEnd &row : ActionEnds(series, weekly, FView, failure)) {
        SCOPED_TRACE(row.Name);
        FDialogs.Clear();
        row.Start();
        // On the background runner each action is still running right after it starts, and the
        // failure arrives later.
        EXPECT_TRUE(row.Running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !row.Running(); }, 10000));
        EXPECT_EQ(row.Shown(), row.Expected);
        EXPECT_FALSE(FView.Busy);
        EXPECT_EQ(FDialogs.Texts(), row.Error.isEmpty() ? QStringList() : QStringList {row.Error});
    }
    // No request ever reached the service, since the throwing fetch replaced the real ones.
    EXPECT_TRUE(FService.DailyRequests().empty());
    EXPECT_TRUE(FService.WeeklyRequests().empty());
}

// A runner that cannot start a job (no thread left, say): each action ends at once with the
// reason, and nothing reaches the caller.
class TVTRUnstartableRunner final : public IVTRRequestRunner
{
public:
    void RunRequests(TVTRFetchStep, TVTRFailedStep) override
    {
        // This throws from RunRequests itself, before any job exists, so the failed step is never
        // handed over.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
};

TEST_F(HeldRequestsTest, AnActionWhoseRequestsCannotStartEndsAtOnceWithTheReason)
{
    TVTRUnstartableRunner unstartable;
    TVTRPortfolioHistoryServices services = Services();
    services.Requests = &unstartable;
    TVTRPerformanceSeries series(services, QStringLiteral("CAD"));
    TVTRWeeklyCloseController weekly(services, QStringLiteral("CAD"));
    PassContext(weekly);
    const QString reason = QString::fromUtf8(
        std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what());

    for (const TActionEnd &row : ActionEnds(series, weekly, FView, reason)) {
        SCOPED_TRACE(row.Name);
        FDialogs.Clear();
        // The controller catches what the runner throws and ends the action itself, so the
        // exception never reaches the caller.
        EXPECT_NO_THROW(row.Start());
        // The action has already ended when Start returns, with the page restored.
        EXPECT_FALSE(row.Running());
        EXPECT_EQ(row.Shown(), row.Expected);
        EXPECT_FALSE(FView.Busy);
        EXPECT_EQ(FDialogs.Texts(), row.Error.isEmpty() ? QStringList() : QStringList {row.Error});
    }
    // Even the sync that could not start records the time of its check.
    EXPECT_GT(weekly.LastWeeklySyncCheck(), 0);
}

} // namespace
} // namespace vtr
