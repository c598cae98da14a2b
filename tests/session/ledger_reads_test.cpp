#include "session_fixture.h"

#include "ledger/ledger_fixture.h"
#include "planning/planning_fixture.h"

#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "session/job_inbox.h"
#include "session/weekly_plan_workflow.h"
#include "storage/sql.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

namespace vtr {
namespace {

using test::Day;

TVTRTransaction Contribution(double AAmount)
{
    return test::Row(Day(2026, 7, 10), "CONTRIBUTION", "CASH", 0, AAmount);
}

// The inbox the session's background work answers through, and a way to wait for it.
class TVTRBackgroundInbox
{
public:
    // Waits for the jobs under way and hands their answers over.
    void Settle()
    {
        ASSERT_TRUE(FInbox.Mailbox()->WaitUntilIdle(std::chrono::seconds(10)));
        QCoreApplication::sendPostedEvents(&FInbox);
    }

    TVTRJobInbox &Inbox() { return FInbox; }
    QStringList Uncaught;

private:
    TVTRJobInbox FInbox {[this](const std::exception *AError) {
        Uncaught << (AError ? QString::fromUtf8(AError->what()) : QStringLiteral("?"));
    }};
};

// A session whose every ledger read runs in the background, as a large ledger's does; its
// first read has arrived.
class LedgerReadsTest : public ::testing::Test
{
protected:
    void SetUp() override { FBackground.Settle(); }

    TVTRPortfolioSession &Session() { return FFixture.Session(); }
    void Settle() { FBackground.Settle(); }

    TVTRBackgroundInbox FBackground;
    test::TVTRSessionFixture FFixture {QStringLiteral("CAD"), &FBackground.Inbox(), 0};
    QStringList &FUncaught = FBackground.Uncaught;
};

TEST(LedgerFirstReadTest, ALargeLedgerIsReadWhileTheWindowShowsAndValuedOnceItArrives)
{
    TVTRBackgroundInbox background;
    test::TVTRSessionFixture fixture(QStringLiteral("CAD"), &background.Inbox(), 0);
    TVTRPortfolioSession &session = fixture.Session();
    test::TVTRSessionSignals recorded(session);

    EXPECT_FALSE(session.LedgerReady());
    EXPECT_TRUE(session.LedgerLoading());
    // No figures from a ledger not read yet, and no plan on it.
    session.ResetMarket();
    EXPECT_EQ(recorded.Names(), QStringList({"MarketReset"}));
    test::TVTRScriptedDialogs dialogs;
    TVTRWeeklyPlanWorkflow workflow(session, dialogs);
    EXPECT_EQ(test::ErrorOf([&] { workflow.Calculate(TVTRWeeklyPlanEntries()); }),
              LedgerNotReadyMessage());

    background.Settle();
    EXPECT_TRUE(session.LedgerReady());
    EXPECT_FALSE(session.LedgerLoading());
    EXPECT_EQ(recorded.Names(), QStringList({"MarketReset", "SummaryChanged", "LedgerChanged"}));
    EXPECT_TRUE(background.Uncaught.isEmpty());
}

TEST_F(LedgerReadsTest, TheViewsFollowAChangeWhenItsRowsArrive)
{
    test::TVTRSessionSignals recorded(Session());
    int loadingChanges = 0;
    QObject::connect(&Session(), &TVTRPortfolioSession::LedgerLoadingChanged,
                     [&] { ++loadingChanges; });

    Session().AddTransaction(Contribution(500));
    // Stored, and the views still show the ledger of before.
    EXPECT_TRUE(Session().LedgerLoading());
    EXPECT_EQ(Session().Ledger()->Count(), 0);
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 0);
    EXPECT_TRUE(recorded.Names().isEmpty());

    Settle();
    EXPECT_FALSE(Session().LedgerLoading());
    EXPECT_EQ(loadingChanges, 2);
    EXPECT_EQ(Session().Ledger()->Count(), 1);
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 500);
    EXPECT_EQ(recorded.Names(), QStringList({"SummaryChanged", "LedgerChanged"}));
    EXPECT_TRUE(FFixture.Reported().isEmpty());
    EXPECT_TRUE(FUncaught.isEmpty());
}

TEST_F(LedgerReadsTest, AChangeDuringAReadLeavesNoStaleLedger)
{
    test::TVTRSessionSignals recorded(Session());
    Session().AddTransaction(Contribution(500));
    // The first read may see this row or not: its answer is dropped either way.
    Session().AddTransaction(Contribution(250));
    Settle();
    EXPECT_EQ(Session().Ledger()->Count(), 2);
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 750);
    EXPECT_EQ(recorded.Names(), QStringList({"SummaryChanged", "LedgerChanged"}));
    EXPECT_FALSE(Session().LedgerLoading());
}

TEST_F(LedgerReadsTest, AReadThatFailsSaysTheChangeWasSavedAndIsTriedAgain)
{
    const QString path = FFixture.Database().DatabasePath();
    const QString away = path + QStringLiteral(".away");
    // The reader opens the file by its name; the application's connection keeps it open.
    Session().AddTransaction(Contribution(500));
    ASSERT_TRUE(QFile::rename(path, away));
    Session().AddTransaction(Contribution(250));
    Settle();
    ASSERT_TRUE(QFile::rename(away, path));

    ASSERT_EQ(FFixture.Reported().size(), 1);
    EXPECT_TRUE(FFixture.Reported().first().startsWith(
        QStringLiteral("The change was saved, but the window could not be brought up to date: ")))
        << FFixture.Reported().first().toStdString();
    EXPECT_FALSE(Session().LedgerLoading());
    // The rows held miss the second one: nothing is checked against them until a read
    // succeeds, which showing a page tries again.
    EXPECT_FALSE(Session().LedgerCurrent());
    TVTRTransaction edited = Contribution(600);
    edited.ID = 1;
    EXPECT_EQ(test::ErrorOf([&] { Session().EditTransaction(edited); }), LedgerNotReadyMessage());
    Session().RecalculateSummaryIfDayChanged();
    Settle();
    EXPECT_TRUE(Session().LedgerCurrent());
    EXPECT_EQ(Session().Ledger()->Count(), 2);
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 750);
}

TEST_F(LedgerReadsTest, AnImportEndsForItsPageOnceTheLedgerItLeftIsShown)
{
    QStringList order;
    QObject receiver;
    QObject::connect(&Session(), &TVTRPortfolioSession::LedgerChanged, &receiver,
                     [&] { order << QStringLiteral("ledger shown"); });
    Session().StartSgbImport(QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/sgb_history.csv"), 1.35,
                             TVTRSgbImportPage::Transactions, QString(), &receiver,
                             [&](const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError) {
                                 order << (AOutcome && !AError ? QStringLiteral("import ended")
                                                               : QStringLiteral("import failed"));
                             });
    // The import's answer, then the read it starts.
    Settle();
    Settle();
    EXPECT_EQ(order, QStringList({"ledger shown", "import ended"}));
    EXPECT_EQ(Session().Ledger()->Count(), 6);
    EXPECT_FALSE(Session().ImportRunning());
    EXPECT_FALSE(Session().LedgerLoading());
}

TEST_F(LedgerReadsTest, NeitherAPlanNorAnEditIsCheckedAgainstALedgerStillBeingRead)
{
    Session().AddTransaction(Contribution(500));
    ASSERT_TRUE(Session().LedgerLoading());
    TVTRCalculatedWeeklyPlan plan;
    plan.Input = test::PlanInput(250);
    plan.Result = test::PlanResult(199.6, 202.57);
    EXPECT_EQ(test::ErrorOf([&] { Session().ImplementPlan(plan); }), LedgerNotReadyMessage());
    EXPECT_EQ(Session().Plans().LoadRecentPlans(5).size(), 0);
    // Nor is an edit checked against it.
    TVTRTransaction edited = Contribution(600);
    edited.ID = 1;
    EXPECT_EQ(test::ErrorOf([&] { Session().EditTransaction(edited); }), LedgerNotReadyMessage());
    Settle();
    EXPECT_GT(Session().ImplementPlan(plan).PlanID, 0);
}

TEST(LedgerHeldTest, ShowingThePortfolioAgainReadsNoRow)
{
    test::TVTRSessionFixture fixture;
    TVTRPortfolioSession &session = fixture.Session();
    session.AddTransaction(Contribution(500));
    // A row the session was not told about: only a read would find it.
    TVTRTransactionRepository(&fixture.Database().Connection(), fixture.Clock())
        .AddTransaction(Contribution(250));

    session.RecalculateSummary();
    EXPECT_EQ(session.Summary().CashBalanceCAD, 500);
    session.RecalculateSummaryIfDayChanged();
    EXPECT_EQ(session.Summary().CashBalanceCAD, 500);
    EXPECT_EQ(session.Ledger()->Count(), 1);

    // The next change reads the ledger as it is.
    session.AddTransaction(Contribution(1));
    EXPECT_EQ(session.Summary().CashBalanceCAD, 751);
}

} // namespace
} // namespace vtr
