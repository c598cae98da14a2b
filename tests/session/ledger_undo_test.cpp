/*
 * Exercises the session's undo stack over edits and deletions of ledger rows, starting each test
 * from a contribution and a silver buy added in SetUp. The fixture counts UndoChanged emissions
 * and reads the next undo's caption through LedgerUndoCaption in the session's format. Changes are
 * taken back newest first, and each undo refreshes the summary before the ledger. An undo that the
 * ledger cannot accept right now stays on the stack. An undo whose row was removed outside the
 * session is thrown away instead.
 */
#include "session_fixture.h"

#include "ledger/ledger_fixture.h"
#include "ledger/transaction_repository.h"

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::Row;

class LedgerUndoTest : public ::testing::Test
{
protected:
    // The UndoChanged counter is connected only after both rows are added, so it counts only what
    // each test itself does.
    void SetUp() override
    {
        Session().AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 3000));
        Session().AddTransaction(Row(Day(2026, 7, 2), "BUY", "SILVER", 10, 400));
        QObject::connect(&Session(), &TVTRPortfolioSession::UndoChanged, &FContext,
                         [this] { ++FUndoChanges; });
    }

    TVTRPortfolioSession &Session() { return FFixture.Session(); }
    // Rows come back newest first: after SetUp, row 0 is the July 2 buy and row 1 the July 1
    // contribution.
    TVTRTransaction Stored(int ARow) { return Session().Ledger()->Transaction(ARow); }
    QString NextUndo() { return LedgerUndoCaption(Session().NextUndo(), Session().Format()); }

    test::TVTRSessionFixture FFixture;
    // Built with the fixture, before SetUp runs, so it also holds SetUp's signals until a test
    // calls Clear.
    test::TVTRSessionSignals FRecorded {FFixture.Session()};
    QObject FContext;
    int FUndoChanges = 0;
};

TEST_F(LedgerUndoTest, TheLastChangeIsTakenBackFirstAndTheViewsFollowEachStep)
{
    const TVTRTransaction buy = Stored(0);
    Session().DeleteTransaction(buy.ID);
    TVTRTransaction contribution = Stored(0);
    contribution.OriginalAmount = 3500;
    Session().EditTransaction(contribution);
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 3500);
    // The caption shows the row as it stood before the change (3,000, not the 3,500 just saved),
    // since that is what an undo would bring back.
    EXPECT_EQ(NextUndo(), QStringLiteral("UNDO EDIT 2026-07-01 Contribution CASH 3,000.00"));
    EXPECT_EQ(FUndoChanges, 2);

    FRecorded.Clear();
    // Taking back the edit restores the 3,000 cash, sends SummaryChanged before LedgerChanged, and
    // leaves the deletion as the next undo.
    Session().UndoLastChange();
    EXPECT_EQ(Session().Summary().CashBalanceCAD, 3000);
    EXPECT_EQ(FRecorded.Names(), QStringList({"SummaryChanged", "LedgerChanged"}));
    EXPECT_EQ(NextUndo(), QStringLiteral("UNDO DELETE 2026-07-02 Buy SILVER 400.00"));

    // Undoing the deletion brings the buy back under its old ID, so lookups by ID keep working.
    Session().UndoLastChange();
    ASSERT_EQ(Session().Ledger()->Count(), 2);
    EXPECT_EQ(Stored(0).ID, buy.ID);
    EXPECT_EQ(Session().Summary().SilverFineOunces, 10);
    EXPECT_EQ(Session().NextUndo(), nullptr);
    // Two changes and two undos send UndoChanged once each, four in all.
    EXPECT_EQ(FUndoChanges, 4);
    EXPECT_EQ(ErrorOf([&] { Session().UndoLastChange(); }),
              QStringLiteral("There is nothing to undo."));
    EXPECT_TRUE(FFixture.Reported().isEmpty());
}

TEST_F(LedgerUndoTest, AnEditSavedUnchangedLeavesNothingToUndo)
{
    FRecorded.Clear();
    // Saving a row identical to the stored one is not treated as a change: it records no undo and
    // sends no signal.
    Session().EditTransaction(Stored(0));
    EXPECT_EQ(Session().NextUndo(), nullptr);
    EXPECT_EQ(FUndoChanges, 0);
    EXPECT_TRUE(FRecorded.Names().isEmpty());
}

TEST_F(LedgerUndoTest, ARefusedUndoWaitsForTheLedgerToAllowItAndOneThatCanNeverWorkIsDropped)
{
    // Two more ounces bought, then all twelve sold: the buy's old ten no longer cover it.
    TVTRTransaction buy = Stored(0);
    // Undoing this edit would bring the buy back to 10 oz, which is below the 12 oz sold
    // afterwards, so the undo must be refused.
    buy.FineOunces = 12;
    Session().EditTransaction(buy);
    Session().AddTransaction(Row(Day(2026, 7, 9), "SELL", "SILVER", 12, 500));
    EXPECT_EQ(ErrorOf([&] { Session().UndoLastChange(); }),
              QStringLiteral("The sale exceeds the available silver holding of 10.00000000 fine "
                             "oz.\r\n\r\nIt is the sale of 12.00000000 fine oz on 2026-07-09."));
    EXPECT_EQ(NextUndo(), QStringLiteral("UNDO EDIT 2026-07-02 Buy SILVER 400.00"));
    // The holding is still 12 bought minus 12 sold, which shows that the refused undo changed
    // nothing.
    EXPECT_EQ(Session().Summary().SilverFineOunces, 0);

    // An edit whose row went behind the session's back can never be undone.
    TVTRTransaction contribution = Stored(2);
    // The contribution is now row 2, because the July 9 sale and the July 2 buy sort ahead of it.
    contribution.Description = QStringLiteral("savings");
    Session().EditTransaction(contribution);
    // A separate repository on the same connection deletes the row without the session knowing.
    TVTRTransactionRepository(&FFixture.Database().Connection(), FFixture.Clock())
        .DeleteTransaction(contribution.ID);
    // This undo can never succeed, so it is dropped, and the buy's refused edit becomes the next
    // undo again.
    EXPECT_EQ(ErrorOf([&] { Session().UndoLastChange(); }),
              QStringLiteral("The edited transaction is no longer in the ledger, so its edit "
                             "cannot be undone."));
    EXPECT_EQ(NextUndo(), QStringLiteral("UNDO EDIT 2026-07-02 Buy SILVER 400.00"));
}

} // namespace
} // namespace vtr
