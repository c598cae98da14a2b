/*
 * Tests editing, deleting and undoing ledger transactions through EditLedgerTransaction,
 * DeleteLedgerTransaction and UndoLedgerChange, against the database of the planning fixture.
 * Every test starts from the four rows added in SetUp. Some tests also create a weekly plan with
 * ImplementWeeklyPlan and CompleteWeeklyPlanAfterImport, to check that rows a plan depends on stay
 * consistent with it. Each change returns a TVTRLedgerUndo that the tests feed back to the undo,
 * and ErrorOf reads refusals as message text. The whole table is dumped as text, so a refused
 * change or an undo can be shown to leave every column as it was.
 */
#include "planning_fixture.h"

#include "ledger/ledger_fixture.h"

#include "planning/ledger_changes.h"
#include "planning/plan_lifecycle.h"

#include <functional>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::PlanInput;
using test::PlanResult;
using test::Row;

// Appended when the edited row is not the sale that stops fitting, to name that sale; an edit of
// the sale itself gets the message without it.
const QString Sale4OnMarch1 = QStringLiteral("\r\n\r\nIt is the sale of 4.00000000 fine oz on "
                                             "2026-03-01.");

// A small ledger: 10,000.00 of cash on 1 January, 10 oz of silver bought on 1 February, 1 oz
// of gold on 15 February, and 4 oz of the silver sold on 1 March.
class LedgerChangesTest : public test::PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        // The raw SQL in the tests refers to the silver buy, the gold buy and the sale as ids 2, 3
        // and 4, which relies on this order of adds.
        FCash = Add(Row(Day(2026, 1, 1), "CONTRIBUTION", "CASH", 0, 10000));
        FSilverBuy = Add(Row(Day(2026, 2, 1), "BUY", "SILVER", 10, 400));
        FGoldBuy = Add(Row(Day(2026, 2, 15), "BUY", "GOLD", 1, 3000));
        FSilverSale = Add(Row(Day(2026, 3, 1), "SELL", "SILVER", 4, 180));
    }

    qint64 Add(const TVTRTransaction &ARow) { return Transactions().AddTransaction(ARow); }

    TVTRTransaction Stored(qint64 AID)
    {
        return Transactions().FindStoredTransaction(AID).value().Transaction;
    }

    // Every edit of these tests changes its row.
    TVTRLedgerUndo Edit(const TVTRTransaction &AEdited)
    {
        // The ledger rows are loaded fresh on each call, so the rule checks see earlier changes
        // made in the same test.
        return EditLedgerTransaction(Connection(), Plans(), Transactions(),
                                     Transactions().LoadLedgerRows(), AEdited)
            .value();
    }

    TVTRLedgerUndo Delete(qint64 AID)
    {
        return DeleteLedgerTransaction(Connection(), Plans(), Transactions(), AID);
    }

    qint64 Undo(const TVTRLedgerUndo &AUndo)
    {
        return UndoLedgerChange(Connection(), Plans(), Transactions(),
                                Transactions().LoadLedgerRows(), AUndo);
    }

    // Every column of every row, to show that a refusal or an undo leaves nothing changed.
    std::string Ledger()
    {
        // Rows are ordered by id and every column is joined with |, so two dumps are equal only if
        // nothing in any row changed.
        SQLite::Statement query(Connection(), "SELECT * FROM transactions ORDER BY id");
        std::string text;
        while (query.executeStep()) {
            for (int column = 0; column < query.getColumnCount(); ++column)
                text += query.getColumn(column).getString() + "|";
            text += "\n";
        }
        return text;
    }

    std::string Plans(const char *AColumns)
    {
        SQLite::Statement query(
            Connection(), std::string("SELECT ") + AColumns + " FROM weekly_plans ORDER BY id");
        std::string text;
        // There is no row separator; the text is only compared with another dump of the same
        // columns.
        while (query.executeStep())
            for (int column = 0; column < query.getColumnCount(); ++column)
                text += query.getColumn(column).getString() + "|";
        return text;
    }
    using PlanningTest::Plans;

    qint64 FCash = 0;
    qint64 FSilverBuy = 0;
    qint64 FGoldBuy = 0;
    qint64 FSilverSale = 0;
};

TEST_F(LedgerChangesTest, AnEditKeepsTheRowsIdTimeStampAndOriginAndDerivesItsAmounts)
{
    // Gives the silver buy an imported origin and a creation time, so the test can show the edit
    // keeps them although the edited row claims MANUAL.
    Exec("UPDATE transactions SET source = 'SGB_CSV', external_id = 'T-9', created_utc = "
         "'2026-02-01T10:00:00.000Z' WHERE id = 2");
    TVTRTransaction edited = Stored(FSilverBuy);
    edited.OriginalAmount = 300;
    edited.TransactionCurrency = QStringLiteral("USD");
    edited.CadPerUsdRate = 1.5;
    // What the dialog hands over: a hand-entered row.
    edited.Source = QStringLiteral("MANUAL");
    edited.ExternalID.clear();
    edited.Description = QStringLiteral("  corrected  ");

    const TVTRLedgerUndo undo = Edit(edited);

    EXPECT_EQ(undo.Kind, TVTRLedgerUndo::TKind::Edit);
    // The undo holds the row as it was before the edit, with its original 400.
    EXPECT_EQ(undo.Row.Transaction.OriginalAmount, 400);
    SQLite::Statement row(Connection(),
                          "SELECT id, amount_cad, cash_effect_cad, cad_per_usd_rate, source, "
                          "external_id, description, created_utc FROM transactions WHERE id = 2");
    ASSERT_TRUE(row.executeStep());
    // 300 USD at 1.5 CAD per USD is 450 CAD, and as a purchase its cash effect is −450.
    EXPECT_EQ(row.getColumn(1).getDouble(), 450);
    EXPECT_EQ(row.getColumn(2).getDouble(), -450);
    EXPECT_EQ(row.getColumn(3).getDouble(), 1.5);
    EXPECT_EQ(row.getColumn(4).getString(), "SGB_CSV");
    EXPECT_EQ(row.getColumn(5).getString(), "T-9");
    // The description is stored trimmed.
    EXPECT_EQ(row.getColumn(6).getString(), "corrected");
    EXPECT_EQ(row.getColumn(7).getString(), "2026-02-01T10:00:00.000Z");
    EXPECT_EQ(Count("transactions"), 4);
}

struct TEditCase
{
    const char *Name;
    // Which row is edited and how.
    std::function<qint64(const LedgerChangesTest &)> Row;
    std::function<void(TVTRTransaction &)> Change;
    // Empty: the edit is stored.
    QString Refusal;
};

class LedgerEditRulesTest : public LedgerChangesTest,
                            public ::testing::WithParamInterface<TEditCase>
{
public:
    // Public accessors for the protected IDs, used by the namespace-scope lambdas below.
    qint64 SilverBuy() const { return FSilverBuy; }
    qint64 SilverSale() const { return FSilverSale; }
};

TEST_P(LedgerEditRulesTest, AnEditThatBreaksARuleIsRefusedAndChangesNothing)
{
    const TEditCase &edit = GetParam();
    TVTRTransaction row = Stored(edit.Row(*this));
    edit.Change(row);
    // Captured before the edit, so a refusal can be checked against the whole ledger.
    const std::string before = Ledger();

    EXPECT_EQ(ErrorOf([&] { Edit(row); }), edit.Refusal);

    if (edit.Refusal.isEmpty()) {
        const TVTRTransaction stored = Stored(row.ID);
        // When the edit is accepted, the fields a case may change are stored as edited.
        EXPECT_EQ(stored.FineOunces, row.FineOunces);
        EXPECT_EQ(stored.TransactionDate, row.TransactionDate);
        EXPECT_EQ(stored.AssetCode, row.AssetCode);
    } else {
        EXPECT_EQ(Ledger(), before);
    }
}

const auto SilverBuy = [](const LedgerChangesTest &ATest) {
    // The cast holds because every test of this suite is a LedgerEditRulesTest.
    return static_cast<const LedgerEditRulesTest &>(ATest).SilverBuy();
};
const auto SilverSale = [](const LedgerChangesTest &ATest) {
    return static_cast<const LedgerEditRulesTest &>(ATest).SilverSale();
};

// Traced on the silver, with 10 oz bought and 4 sold later. Cutting the buy to 3 leaves 3 at the
// sale. A buy on the sale's own day still counts toward it, but one a day later does not. A sale
// of 10.5 exceeds the 10 held, and because it is the edited row, its message has no suffix.
INSTANTIATE_TEST_SUITE_P(
    Edits, LedgerEditRulesTest,
    ::testing::Values(
        TEditCase {
            "BuyAmount", SilverBuy, [](TVTRTransaction &ARow) { ARow.OriginalAmount = 450; }, {}},
        TEditCase {"BuyBelowWhatWasSoldLater", SilverBuy,
                   [](TVTRTransaction &ARow) { ARow.FineOunces = 3; },
                   QStringLiteral("The sale exceeds the available silver holding of 3.00000000 "
                                  "fine oz.")
                       + Sale4OnMarch1},
        TEditCase {"BuyExactlyWhatWasSoldLater",
                   SilverBuy,
                   [](TVTRTransaction &ARow) { ARow.FineOunces = 4; },
                   {}},
        TEditCase {"BuyMovedToTheDayOfTheSale",
                   SilverBuy,
                   [](TVTRTransaction &ARow) { ARow.TransactionDate = Day(2026, 3, 1); },
                   {}},
        TEditCase {"BuyMovedAfterTheSale", SilverBuy,
                   [](TVTRTransaction &ARow) { ARow.TransactionDate = Day(2026, 3, 2); },
                   QStringLiteral("The sale exceeds the available silver holding of 0.00000000 "
                                  "fine oz.")
                       + Sale4OnMarch1},
        TEditCase {"BuyTurnedIntoGold", SilverBuy,
                   [](TVTRTransaction &ARow) { ARow.AssetCode = QStringLiteral("GOLD"); },
                   QStringLiteral("The sale exceeds the available silver holding of 0.00000000 "
                                  "fine oz.")
                       + Sale4OnMarch1},
        TEditCase {"SaleAboveTodaysHolding", SilverSale,
                   [](TVTRTransaction &ARow) { ARow.FineOunces = 10.5; },
                   QStringLiteral("The sale exceeds the available silver holding of 10.00000000 "
                                  "fine oz.")},
        TEditCase {"SaleMovedBeforeThePurchase", SilverSale,
                   [](TVTRTransaction &ARow) { ARow.TransactionDate = Day(2026, 1, 15); },
                   QStringLiteral("The sale exceeds the available silver holding of 0.00000000 "
                                  "fine oz.")},
        TEditCase {"SaleOfAllThatIsHeld",
                   SilverSale,
                   [](TVTRTransaction &ARow) { ARow.FineOunces = 10; },
                   {}},
        TEditCase {"SaleTurnedIntoABuyOfCash", SilverSale,
                   [](TVTRTransaction &ARow) {
                       ARow.TransactionType = QStringLiteral("BUY");
                       ARow.AssetCode = QStringLiteral("CASH");
                   },
                   QStringLiteral("Buy and sell transactions must use Gold or Silver.")}),
    [](const ::testing::TestParamInfo<TEditCase> &AInfo) { return AInfo.param.Name; });

TEST_F(LedgerChangesTest, ASaleAlreadyShortOnItsDateMayStillBeEditedWithoutShorteningItMore)
{
    // Adding measures a sale against today's holding, so a back-dated one gets in.
    const qint64 early = Add(Row(Day(2026, 1, 10), "SELL", "SILVER", 2, 90));
    TVTRTransaction row = Stored(early);
    row.Description = QStringLiteral("sold early");
    // Only the description changes, so the sale is no shorter than before and the edit goes
    // through.
    EXPECT_EQ(ErrorOf([&] { Edit(row); }), QString());

    row.FineOunces = 3;
    // At 3 oz it is shorter still, measured on its own date, where no silver is held yet.
    EXPECT_EQ(ErrorOf([&] { Edit(row); }),
              QStringLiteral("The sale exceeds the available silver holding of 0.00000000 fine "
                             "oz."));
}

TEST_F(LedgerChangesTest, AnEditOfARowThatIsGoneIsRefused)
{
    TVTRTransaction row = Stored(FGoldBuy);
    Transactions().DeleteTransaction(FGoldBuy);
    EXPECT_EQ(ErrorOf([&] { Edit(row); }),
              QStringLiteral("The selected transaction could not be changed."));
}

TEST_F(LedgerChangesTest, APlansContributionChangesOnlyItsDescription)
{
    // The plan's contribution of 250 becomes a ledger row linked to the plan.
    const TVTRImplementedWeeklyPlan plan = ImplementWeeklyPlan(
        Connection(), Plans(), Transactions(), PlanInput(250), PlanResult(0, 0), 0);
    ASSERT_GT(plan.ContributionTransactionID, 0);
    TVTRTransaction row = Stored(plan.ContributionTransactionID);

    row.OriginalAmount = 300;
    EXPECT_EQ(ErrorOf([&] { Edit(row); }),
              QStringLiteral("This transaction is the contribution of weekly plan #%1, so only "
                             "its description can be changed.")
                  .arg(plan.PlanID));
    row.OriginalAmount = 250;
    row.TransactionDate = Day(2026, 7, 18);
    // The date is locked too; only an edit that keeps the amount and the date and changes the
    // description is accepted.
    EXPECT_FALSE(ErrorOf([&] { Edit(row); }).isEmpty());

    row.TransactionDate = Day(2026, 7, 17);
    row.Description = QStringLiteral("Week 29");
    EXPECT_EQ(ErrorOf([&] { Edit(row); }), QString());
    EXPECT_EQ(Stored(plan.ContributionTransactionID).Description, QStringLiteral("Week 29"));
}

TEST_F(LedgerChangesTest, ADealerPurchaseThatCompletedAPlanKeepsWhatThePlanCounted)
{
    const TVTRImplementedWeeklyPlan plan = ImplementWeeklyPlan(
        Connection(), Plans(), Transactions(), PlanInput(250), PlanResult(0, 200), 0);
    // Stored before the plan: no plan's purchase.
    const qint64 before = Add(Row(Day(2026, 7, 10), "BUY", "SILVER", 1, 45));
    // Gives this row an imported origin and an early creation time; the plan does not count it,
    // and its ounces can still be edited at the end.
    Exec(QStringLiteral("UPDATE transactions SET source = 'SGB_CSV', external_id = 'T-1', "
                        "created_utc = '2000-01-01T00:00:00.000Z' WHERE id = %1")
             .arg(before)
             .toUtf8()
             .constData());
    TVTRTransaction bought = Row(Day(2026, 7, 17), "BUY", "SILVER", 4.5, 199);
    bought.Source = QStringLiteral("SGB_CSV");
    bought.ExternalID = QStringLiteral("T-2");
    const qint64 purchase = Add(bought);
    // Completing the plan takes its actual purchases from the imported row, which locks that row's
    // type, asset, ounces and CAD value.
    ASSERT_EQ(CompleteWeeklyPlanAfterImport(Connection(), Plans()), plan.PlanID);

    TVTRTransaction row = Stored(purchase);
    row.FineOunces = 5;
    EXPECT_EQ(ErrorOf([&] { Edit(row); }),
              QStringLiteral("This purchase completed weekly plan #%1, so its type, asset, fine "
                             "ounces and CAD value cannot be changed: the plan's actual "
                             "purchases were taken from them. Its date, fees and description "
                             "can be changed.")
                  .arg(plan.PlanID));
    row = Stored(purchase);
    row.TransactionDate = Day(2026, 7, 16);
    row.FeeAmount = 9;
    row.Description = QStringLiteral("maples");
    // Date, fee and description are outside what the plan counted.
    EXPECT_EQ(ErrorOf([&] { Edit(row); }), QString());

    TVTRTransaction older = Stored(before);
    older.FineOunces = 2;
    EXPECT_EQ(ErrorOf([&] { Edit(older); }), QString());
}

TEST_F(LedgerChangesTest, UndoingADeleteOrAnEditRestoresTheRowExactly)
{
    Exec("UPDATE transactions SET source = 'SGB_CSV', external_id = 'T-7', description = "
         "'from the dealer' WHERE id = 4");
    // Taken after the imported origin is set, so the undo must also restore the source, external
    // ID and description.
    const std::string original = Ledger();

    const TVTRLedgerUndo deleted = Delete(FSilverSale);
    EXPECT_EQ(Count("transactions"), 3);
    // The restored row gets back its old ID.
    EXPECT_EQ(Undo(deleted), FSilverSale);
    EXPECT_EQ(Ledger(), original);

    TVTRTransaction row = Stored(FSilverSale);
    row.FineOunces = 2;
    row.OriginalAmount = 88.5;
    const TVTRLedgerUndo edited = Edit(row);
    EXPECT_NE(Ledger(), original);
    EXPECT_EQ(Undo(edited), FSilverSale);
    EXPECT_EQ(Ledger(), original);
}

TEST_F(LedgerChangesTest, UndoingTheDeleteOfAPlansContributionLinksThePlanAgain)
{
    const TVTRImplementedWeeklyPlan plan = ImplementWeeklyPlan(
        Connection(), Plans(), Transactions(), PlanInput(250), PlanResult(0, 0), 0);
    // Captures the plan's link to its contribution together with its status.
    const std::string linked = Plans("id, contribution_transaction_id, status");

    const TVTRLedgerUndo undo = Delete(plan.ContributionTransactionID);
    EXPECT_EQ(PlanColumn(plan.PlanID, "contribution_transaction_id"), "<null>");
    Undo(undo);
    // The undo restores the link and the status along with the row.
    EXPECT_EQ(Plans("id, contribution_transaction_id, status"), linked);
}

TEST_F(LedgerChangesTest, ADeletedDealerPurchaseComesBackOnlyToThePlanItBelongedTo)
{
    const TVTRImplementedWeeklyPlan plan = ImplementWeeklyPlan(
        Connection(), Plans(), Transactions(), PlanInput(250), PlanResult(0, 200), 0);
    const auto dealerBuy = [&](const char *AExternalID, double AOunces) {
        TVTRTransaction row = Row(Day(2026, 7, 17), "BUY", "SILVER", AOunces, AOunces * 44);
        row.Source = QStringLiteral("SGB_CSV");
        row.ExternalID = QString::fromUtf8(AExternalID);
        return Add(row);
    };
    // Stored for the waiting plan, then deleted before the plan was completed without it.
    const TVTRLedgerUndo early = Delete(dealerBuy("T-1", 2));
    const qint64 counted = dealerBuy("T-2", 4.5);
    ASSERT_EQ(CompleteWeeklyPlanAfterImport(Connection(), Plans()), plan.PlanID);
    const std::string before = Ledger();
    EXPECT_EQ(ErrorOf([&] { Undo(early); }),
              QStringLiteral("Weekly plan #%1 was completed without this purchase after it was "
                             "deleted, so it cannot be restored: the plan's actual purchases "
                             "would no longer match the ledger.")
                  .arg(plan.PlanID));
    EXPECT_EQ(Ledger(), before);

    // One the plan counted comes back to it.
    const TVTRLedgerUndo late = Delete(counted);
    // T-2 comes back under the same ID, and the ledger equals the dump taken before the delete.
    EXPECT_EQ(Undo(late), counted);
    EXPECT_EQ(Ledger(), before);
}

TEST_F(LedgerChangesTest, AnUndoTheLedgerNoLongerAllowsIsRefusedWithTheRulesMessage)
{
    // The sale deleted, then most of the silver sold again: the old sale no longer fits.
    const TVTRLedgerUndo deletedSale = Delete(FSilverSale);
    // Selling 8 oz after the deletion leaves 10 − 8 = 2 oz, too little for the 4-oz sale to come
    // back.
    Add(Row(Day(2026, 4, 1), "SELL", "SILVER", 8, 380));
    const std::string before = Ledger();
    EXPECT_EQ(ErrorOf([&] { Undo(deletedSale); }),
              QStringLiteral("The sale exceeds the available silver holding of 2.00000000 fine "
                             "oz."));
    EXPECT_EQ(Ledger(), before);

    // A dealer row deleted and imported again since.
    Exec("UPDATE transactions SET source = 'SGB_CSV', external_id = 'T-3' WHERE id = 3");
    const TVTRLedgerUndo deletedBuy = Delete(FGoldBuy);
    TVTRTransaction again = Row(Day(2026, 2, 15), "BUY", "GOLD", 1, 3000);
    again.Source = QStringLiteral("SGB_CSV");
    again.ExternalID = QStringLiteral("T-3");
    Add(again);
    EXPECT_EQ(ErrorOf([&] { Undo(deletedBuy); }),
              QStringLiteral("The ledger holds the SGB_CSV transaction T-3 again, so the deleted "
                             "one cannot be restored."));

    // An edit whose row has been deleted since can never be undone.
    TVTRTransaction row = Stored(FCash);
    row.Description = QStringLiteral("savings");
    const TVTRLedgerUndo edited = Edit(row);
    Transactions().DeleteTransaction(FCash);
    // A distinct exception type, unlike the refusals above, which are read as messages.
    EXPECT_THROW(Undo(edited), EVTRUndoGoneError);
}

TEST_F(LedgerChangesTest, TheUndoCaptionShowsTheRowAsItComesBack)
{
    TVTRLedgerUndo undo;
    // Without an undo the caption is just UNDO.
    EXPECT_EQ(LedgerUndoCaption(nullptr, TVTRRegionalFormat()), QStringLiteral("UNDO"));
    undo = Delete(FSilverBuy);
    EXPECT_EQ(LedgerUndoCaption(&undo, TVTRRegionalFormat()),
              QStringLiteral("UNDO DELETE 2026-02-01 Buy SILVER 400.00"));
    TVTRTransaction row = Stored(FCash);
    row.OriginalAmount = 12000;
    undo = Edit(row);
    // The edit set the amount to 12,000, yet the caption shows 10,000.00, the row the undo would
    // restore.
    EXPECT_EQ(LedgerUndoCaption(&undo, TVTRRegionalFormat()),
              QStringLiteral("UNDO EDIT 2026-01-01 Contribution CASH 10,000.00"));
}

} // namespace
} // namespace vtr
