#include "history_fixture.h"

#include "history/performance_series.h"
#include "history/request_runner.h"
#include "history/weekly_close.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <future>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;
using TBar = test::TVTRFakeMarketService::TBar;

// Keeps each fetch until the test runs it, so the state between asking and answering can be
// looked at.
class TVTRHeldRequestRunner final : public IVTRRequestRunner
{
public:
    void RunRequests(TVTRFetchStep AFetch) override { Held.push_back(std::move(AFetch)); }

    // Runs the oldest held fetch and then its step, as the UI thread would on its return.
    void AnswerNext(const TVTRMarketClient &AClient)
    {
        ASSERT_FALSE(Held.empty());
        TVTRFetchStep fetch = std::move(Held.front());
        Held.erase(Held.begin());
        const TVTRApplyStep step = fetch(AClient);
        ASSERT_TRUE(step);
        step();
    }

    std::vector<TVTRFetchStep> Held;
};

std::vector<TBar> WeekdayBars(const QDate &AFrom, const QDate &ATo, double AClose)
{
    std::vector<TBar> bars;
    for (QDate day = AFrom; day <= ATo; day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            bars.push_back(TBar {day, AClose, AClose, AClose, AClose, 1.35});
    return bars;
}

// Both controllers on a runner that holds every fetch. Today is Friday 10 May 2024.
class HeldRequestsTest : public test::HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        TVTRPortfolioHistoryServices services = Services();
        services.Requests = &FHeld;
        FSeries = std::make_unique<TVTRPerformanceSeries>(services, QStringLiteral("CAD"));
        FWeekly = std::make_unique<TVTRWeeklyCloseController>(services, QStringLiteral("CAD"));
        Add(Row(Day(2024, 4, 1), "CONTRIBUTION", "CASH", 0, 10000));
        Add(Row(Day(2024, 4, 2), "BUY", "GOLD", 1, 3000));
        FWeekly->SetPortfolioContext(
            FTransactions->CalculateSummary(3000, 40, 1.35, QStringLiteral("CAD")), 3000, 40, 1.35,
            QStringLiteral("CAD"), QStringLiteral("SERVER"), 0);
        for (const char *symbol : {"XAU", "XAG"})
            FService.SetBars(QString::fromLatin1(symbol),
                             WeekdayBars(QDate(2024, 4, 1), QDate(2024, 5, 9), 3000));
    }

    TVTRHeldRequestRunner FHeld;
    std::unique_ptr<TVTRPerformanceSeries> FSeries;
    std::unique_ptr<TVTRWeeklyCloseController> FWeekly;
};

TEST_F(HeldRequestsTest, ALoadWaitingForItsRequestsShowsLoadingAndRefusesASecondOne)
{
    FSeries->LoadDailyPerformance(true);
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FService.DailyRequests().empty());
    EXPECT_TRUE(FSeries->PerformanceLoading());
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("LOADING..."));
    EXPECT_TRUE(FView.RefreshBusy);
    EXPECT_TRUE(FView.Busy);
    EXPECT_EQ(FView.Status, QStringLiteral("Loading 1 month of daily closes..."));

    FSeries->LoadDailyPerformance(true);
    EXPECT_EQ(FHeld.Held.size(), 1u);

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
    FSeries->LoadDailyPerformance(false);
    FSeries->Clear();
    FSeries->SetBaseCurrency(QStringLiteral("usd"));
    FHeld.AnswerNext(FClient);

    EXPECT_TRUE(FSeries->Points().isEmpty());
    EXPECT_FALSE(FSeries->PerformanceLoaded());
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FSeries->PerformanceLoading());
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("LOADING..."));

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
    FWeekly->SaveWeeklyClose(Day(2024, 5, 3));
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FWeekly->SaveRunning());
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("FETCHING..."));
    EXPECT_FALSE(FView.SaveEnabled);
    EXPECT_TRUE(FView.Busy);

    FWeekly->SaveWeeklyClose(Day(2024, 5, 3));
    EXPECT_EQ(FHeld.Held.size(), 1u);

    FHeld.AnswerNext(FClient);
    EXPECT_FALSE(FWeekly->SaveRunning());
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("SAVE WEEKLY CLOSE"));
    EXPECT_FALSE(FView.Busy);
    EXPECT_EQ(Single("SELECT snapshot_date FROM portfolio_snapshots"), "2024-05-03");
    EXPECT_EQ(FDialogs.Shown().size(), 1u);
}

TEST_F(HeldRequestsTest, ASyncWaitingForItsClosesShowsItsTitleAndRefusesAnother)
{
    FWeekly->SyncWeeklyCloses(true);
    ASSERT_EQ(FHeld.Held.size(), 1u);
    EXPECT_TRUE(FWeekly->WeeklySyncLoading());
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

// Receives the steps of background fetches, as the main window does.
class TVTRStepReceiver final : public QObject
{
protected:
    void customEvent(QEvent *AEvent) override { RunRequestStepEvent(AEvent); }
};

class BackgroundRunnerTest : public test::HistoryTest
{
protected:
    void TearDown() override
    {
        FMailbox->Close();
        EXPECT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(30)));
        HistoryTest::TearDown();
    }

    TVTRStepReceiver FReceiver;
    std::shared_ptr<TVTRJobMailbox> FMailbox = std::make_shared<TVTRJobMailbox>(&FReceiver);
    std::shared_ptr<const TVTRMarketClient> FSharedClient
        = std::make_shared<const TVTRMarketClient>(FClock, FService.Origin(), 5000, 5000);
};

TEST_F(BackgroundRunnerTest, TheFetchRunsElsewhereAndItsStepOnTheReceiversThread)
{
    TVTRBackgroundRequestRunner runner(FMailbox, FSharedClient);
    QThread *fetchThread = nullptr;
    QThread *stepThread = nullptr;
    runner.RunRequests([&](const TVTRMarketClient &) {
        fetchThread = QThread::currentThread();
        return TVTRApplyStep([&] { stepThread = QThread::currentThread(); });
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return stepThread != nullptr; }, 10000));
    EXPECT_NE(fetchThread, QThread::currentThread());
    EXPECT_EQ(stepThread, QThread::currentThread());
}

TEST_F(BackgroundRunnerTest, AStepArrivingAfterItsRunnerWasDestroyedIsDropped)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool stepRan = false;
    {
        TVTRBackgroundRequestRunner runner(FMailbox, FSharedClient);
        runner.RunRequests([released, &stepRan](const TVTRMarketClient &) {
            released.wait();
            return TVTRApplyStep([&stepRan] { stepRan = true; });
        });
    }
    release.set_value();
    ASSERT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(10)));
    QCoreApplication::sendPostedEvents(&FReceiver);
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(FMailbox->DiscardedResults(), 0);
}

} // namespace
} // namespace vtr
