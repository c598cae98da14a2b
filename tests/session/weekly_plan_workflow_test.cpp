/*
 * Tests of the weekly plan workflow: calculating a plan from the page's boxes, implementing it
 * after a question, completing an awaiting plan from the dealer's updated CSV, removing an
 * awaiting plan, and exporting the plan history. Each test, and each table row, builds its own
 * TVTRWorkflowWorld: a session fixture on a fresh database, a file dialog recorder around the
 * scripted dialogs, the workflow on both, and a temporary folder for picked files. Answers and
 * files are queued in the script before the workflow is called. The stored rows are snapshotted
 * and a TVTRSessionSignals recorder is created only after arranging, so the checks cover the step
 * under test alone. Imports finish synchronously because the fixture's session is built without an
 * inbox.
 */
#include "session_fixture.h"

#include "ledger/ledger_fixture.h"
#include "planning/planning_fixture.h"
#include "support/scripted_dialogs.h"

#include "planning/weekly_plan_repository.h"
#include "session/weekly_plan_workflow.h"
#include "storage/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::QueryLines;
using test::ReadFileBytes;
using test::Row;
using test::TVTRScriptedDialogs;
using test::TVTRSessionFixture;
using test::TVTRSessionSignals;

const QString SummarySignal = QStringLiteral("SummaryChanged");
const QString LedgerSignal = QStringLiteral("LedgerChanged");
// The order every ledger change is expected to emit in: the summary first, then the ledger.
const QStringList LedgerSignals {SummarySignal, LedgerSignal};
// Pairs of description and pattern separated by '|'. The dialog recorder keeps the filter
// verbatim, so the expected dialog lines embed this exact text.
const QString CsvFilter = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
// Passed to the import as its refresh failure context. The failed import test reads it back
// through RefreshFailureContext while LedgerChanged is being emitted.
const QString ImportContext = QStringLiteral("Reloading the weekly plan history after an import");

// IMPORT UPDATED SGB CSV run to its end (a session without background work ends it before
// the start returns): none when nothing was started, the error thrown.
std::optional<TVTRSgbImportOutcome> ImportUpdated(TVTRWeeklyPlanWorkflow &AWorkflow)
{
    return test::ImportToEnd(
        [&](QObject *AReceiver, TVTRPortfolioSession::TImportFinished AFinished) {
            // The start's own result is forwarded. When the workflow begins nothing (no awaiting
            // plan, or a cancelled file dialog), it returns false and ImportToEnd yields none
            // instead of an outcome.
            return AWorkflow.StartImportUpdatedCsv(ImportContext, AReceiver, std::move(AFinished));
        });
}

// The dealer's trade history after the plan's buys: the deposit that funds them, a gold buy
// (in CAD or in USD) and a silver buy.
const QByteArray DealerHeader = "\xEF\xBB\xBF"
                                "Date,Transaction Type,Metal,Quantity,Unit Price,Fees,"
                                "Total,Currency,Trade ID,Description\r\n";
// The deposit is read and imported but is not a buy: with both buys the report says "Rows read: 3"
// and "Imported: 3" but "New buys imported: 2".
const QByteArray DealerDeposit = "2026-07-17 10:00:00,Deposit,,,,,200.00,CAD,W-100,Funding\r\n";
// No unit price, only a total. The import reports it as CA$85.00 for 0.02000000 fine oz, and the
// plan's actual gold becomes 85.
const QByteArray DealerCadGold = "2026-07-17 10:05:00,Buy,Gold,0.02,,,85.00,CAD,W-101,Gold\r\n";
// Same trade id as the CAD gold row, so a CSV holds one or the other. The total is quoted with its
// currency sign. Converted at 1.40 CAD per USD, 100 becomes CA$140.00.
const QByteArray DealerUsdGold
    = "2026-07-17 10:05:00,Buy,Gold,0.02,,,\"US$100.00\",USD,W-101,Gold\r\n";
// Silver of 2 oz for a total of 104 CAD, reported as CA$104.00 / 2.00000000 fine oz and stored as
// actual silver 104.
const QByteArray DealerSilver = "2026-07-17 10:06:00,Buy,Silver,2,,,104.00,CAD,W-102,Silver\r\n";

// The scripted dialogs, plus what each file dialog was opened with: the filter and the
// proposed name reach the user, and the script keeps neither.
class TVTRFileDialogRecorder final : public IVTRDialogs
{
public:
    void ShowMessage(TVTRMessageKind AKind, const QString &AText) override
    {
        Script.ShowMessage(AKind, AText);
    }
    bool Confirm(TVTRMessageKind AKind, const QString &AText, TVTRDefaultAnswer ADefault) override
    {
        return Script.Confirm(AKind, AText, ADefault);
    }
    QString ChooseOpenFile(const QString &ATitle, const QString &AFilter) override
    {
        // The line is recorded before the script answers, so a dialog that the script cancels (no
        // file queued) still appears in FileDialogs.
        FileDialogs << QStringLiteral("open: %1 [%2]").arg(ATitle, AFilter);
        return Script.ChooseOpenFile(ATitle, AFilter);
    }
    QString ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                           const QString &ADefaultSuffix, const QString &AProposedName) override
    {
        // For the export this gives "save: Export weekly plan history [<filter>] .csv <name with
        // the clock's date>", as the export test expects.
        FileDialogs << QStringLiteral("save: %1 [%2] .%3 %4")
                           .arg(ATitle, AFilter, ADefaultSuffix, AProposedName);
        return Script.ChooseSaveFile(ATitle, AFilter, ADefaultSuffix, AProposedName);
    }

    // Every message and question, with its kind and, for a question, the answer Enter gives.
    QStringList Shown() const
    {
        QStringList lines;
        for (const TVTRScriptedDialogs::TShown &shown : Script.Shown()) {
            QString kind;
            // Each kind is spelled as the test expectations write it, e.g. "Information: ..." or
            // "Warning: ...".
            switch (shown.Kind) {
            case TVTRMessageKind::Error:
                kind = QStringLiteral("Error");
                break;
            case TVTRMessageKind::Information:
                kind = QStringLiteral("Information");
                break;
            case TVTRMessageKind::Warning:
                kind = QStringLiteral("Warning");
                break;
            case TVTRMessageKind::Question:
                kind = QStringLiteral("Question");
                break;
            }
            // A question keeps its kind and adds the answer Enter gives. The removal warning
            // therefore reads "Warning (Enter: No): ...", and the implement question reads
            // "Question (Enter: Yes): ...".
            if (shown.Question)
                kind += shown.Default == TVTRDefaultAnswer::No ? QStringLiteral(" (Enter: No)")
                                                               : QStringLiteral(" (Enter: Yes)");
            // One line per message, "<kind>: <text>", with the text unchanged, including its
            // "\r\n" breaks.
            lines << kind + QStringLiteral(": ") + shown.Text;
        }
        return lines;
    }

    // Clears what the script showed together with the file dialog log, so a helper that arranges
    // through dialogs leaves the caller seeing only its own.
    void Clear()
    {
        Script.Clear();
        FileDialogs.clear();
    }

    // Public, so tests queue answers and files on it directly.
    TVTRScriptedDialogs Script;
    QStringList FileDialogs;
};

// A session on a fresh database (17 July 2026), the dialogs and the workflow on both, and a
// folder for the files the user picks. A table row builds one of its own.
struct TVTRWorkflowWorld
{
    // The currency becomes the stored base currency, so a "USD" world formats amounts as US$.
    explicit TVTRWorkflowWorld(const QString &ACurrency = QStringLiteral("CAD"))
        : Fixture(ACurrency)
    { }

    TVTRPortfolioSession &Session() { return Fixture.Session(); }
    // The raw connection, used by StoredRows and by ExecSql to change rows behind the session's
    // back.
    SQLite::Database &Connection() { return Fixture.Database().Connection(); }

    // Writes the bytes into the world's temporary folder and returns the full path, which tests
    // queue as the file the user picks.
    QString WriteFile(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = Folder.filePath(AName);
        test::WriteFileBytes(path, ABytes);
        return path;
    }

    // Members are constructed in declaration order. Fixture and Dialogs must come before Workflow,
    // whose initializer takes the session and the dialogs. They are destroyed in reverse, so the
    // workflow goes first.
    TVTRSessionFixture Fixture;
    TVTRFileDialogRecorder Dialogs;
    TVTRWeeklyPlanWorkflow Workflow {Fixture.Session(), Dialogs};
    QTemporaryDir Folder;
};

// Quotes as the service hands them over; a rate of 0 is one it lacks.
TVTRMarketSnapshot Quotes(double AGold, double ASilver, double ARate, const char *ACurrency = "CAD")
{
    TVTRMarketSnapshot snapshot;
    snapshot.QuoteCurrency = QString::fromLatin1(ACurrency);
    snapshot.HasGoldPrice = true;
    snapshot.GoldPrice = AGold;
    snapshot.HasSilverPrice = true;
    snapshot.SilverPrice = ASilver;
    // Any rate of 0 or below marks the rate as missing; the other two quotes are always present.
    snapshot.HasUSDCADRate = ARate > 0;
    snapshot.USDCADRate = ARate;
    return snapshot;
}

// The Weekly Plan page's boxes for 17 July 2026: a 200 contribution, the spot prices typed
// in (or the server's, as the page shows them), the default premiums.
TVTRWeeklyPlanEntries Entries(const QString &AGoldPrice = QStringLiteral("4000"),
                              bool AUseServerPrices = false)
{
    TVTRWeeklyPlanEntries entries;
    // The same day as the fixture's fixed clock.
    entries.PlanDate = QDate(2026, 7, 17);
    entries.ContributionText = QStringLiteral("200");
    entries.GoldPriceText = AGoldPrice;
    entries.SilverPriceText = QStringLiteral("50");
    entries.GoldPremiumText = QStringLiteral("71.04");
    entries.SilverPremiumText = QStringLiteral("1.42");
    // When true, the gold box holds the server's quote as the page prints it, e.g. "4000.00",
    // rather than typed text.
    entries.UseServerPrices = AUseServerPrices;
    return entries;
}

// A plan as Calculate hands it over, in ACurrency at ARate CAD per USD.
TVTRCalculatedWeeklyPlan Plan(const char *ACurrency, double AContribution, double AGoldBuy,
                              double ASilverBuy, double ARate = 0)
{
    TVTRCalculatedWeeklyPlan plan;
    plan.Input = test::PlanInput(AContribution);
    // Overrides whatever currency test::PlanInput sets, so the question formats amounts in this
    // currency.
    plan.Input.BaseCurrency = QString::fromLatin1(ACurrency);
    plan.Result = test::PlanResult(AGoldBuy, ASilverBuy);
    // A rate of 0 is the default for CAD plans. The USD plan in the implement test carries 1.37,
    // so 100 USD is stored as 137.00 CAD.
    plan.UsdCadRate = ARate;
    return plan;
}

// Calculates the plan of Entries() and implements it after a Yes; on an empty ledger it
// buys metal, so it waits for the dealer's CSV. Returns its id; the dialogs are cleared.
qint64 ImplementAwaitingPlan(TVTRWorkflowWorld &AWorld)
{
    // Entries() asks for a 200 contribution. On the world's empty ledger the plan recommends buys,
    // so the plan awaits a CSV instead of completing at once.
    const TVTRCalculatedWeeklyPlan plan = AWorld.Workflow.Calculate(Entries());
    // Implement asks its summary question first, so the Yes must be queued before the call.
    AWorld.Dialogs.Script.QueueAnswer(true);
    const auto implemented = AWorld.Workflow.Implement(plan);
    AWorld.Dialogs.Clear();
    // A plan without metal would be completed at once, which is not what callers arrange for.
    // Returning 0 then makes callers that compare the id fail as well.
    if (!implemented || !implemented->Plan.MetalPurchase) {
        ADD_FAILURE() << "the plan of Entries() was not implemented as awaiting";
        return 0;
    }
    return implemented->Plan.PlanID;
}

// The ledger rows and the plans, one line each, as a step could have changed them.
QStringList StoredRows(SQLite::Database &AConnection)
{
    // Transaction lines hold id, type, asset code, currency, the original and CAD amounts to two
    // decimals, source and external id ('-' when null). Plan lines hold id, status, contribution
    // transaction id ('-' when null), and the actual gold and silver in CAD. Both are ordered by
    // id, so equal lists mean equal rows.
    const std::initializer_list<const char *> queries = {
        "SELECT 'transaction', t.id, t.transaction_type, a.code, t.transaction_currency, "
        "printf('%.2f', t.original_amount), printf('%.2f', t.amount_cad), t.source, "
        "COALESCE(t.external_id, '-') FROM transactions t JOIN assets a ON a.id = t.asset_id "
        "ORDER BY t.id",
        "SELECT 'plan', id, status, COALESCE(contribution_transaction_id, '-'), "
        "printf('%.2f', actual_gold_amount_cad), printf('%.2f', actual_silver_amount_cad) "
        "FROM weekly_plans ORDER BY id",
    };
    return QueryLines(AConnection, queries);
}

// ---- Calculate

TEST(WeeklyPlanWorkflowTest, CalculateHandsThePlanOfTheBoxesToTheSession)
{
    struct TCase
    {
        const char *Name;
        bool UseServerPrices;
        QString GoldText;
        double GoldPrice;
        QString PriceSource;
    };
    // Typed text is parsed as entered, while the server row passes the price as the read-only box
    // shows it. Each row expects its own price source.
    const TCase cases[] = {
        {"prices typed in", false, QStringLiteral("4100"), 4100, QStringLiteral("MANUAL")},
        // The page fills the read-only boxes with the server's quotes.
        {"the server's prices", true, QStringLiteral("4000.00"), 4000, QStringLiteral("SERVER")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        TVTRPortfolioSession &session = world.Session();
        // A 5000 contribution and a 1 oz gold buy for 3000 leave 2000 in cash. The 1 oz is valued
        // at the plan's gold price, 4100 or 4000.
        session.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 5000));
        session.AddTransaction(Row(Day(2026, 7, 2), "BUY", "GOLD", 1, 3000));
        // Quotes bring a gold price of 4000 and a rate of 1.37. The typed row still values gold at
        // 4100, so the plan's prices win over the quotes.
        session.ApplyMarketSnapshot(Quotes(4000, 50, 1.37));
        const QStringList stored = StoredRows(world.Connection());
        // Created after arranging, so the additions and the snapshot above are not counted.
        TVTRSessionSignals emitted(session);

        const TVTRCalculatedWeeklyPlan plan
            = world.Workflow.Calculate(Entries(row.GoldText, row.UseServerPrices));

        // The plan is of the boxes, on the ledger valued at their prices.
        EXPECT_EQ(plan.Input.GoldPrice, row.GoldPrice);
        EXPECT_EQ(plan.Input.PlannedContribution, 200);
        EXPECT_EQ(plan.Input.PlanDate, Day(2026, 7, 17));
        EXPECT_EQ(plan.Input.CurrentGoldValue, row.GoldPrice);
        // 5000 contributed minus the 3000 gold buy.
        EXPECT_EQ(plan.Input.CurrentCashValue, 2000);
        EXPECT_EQ(plan.UsdCadRate, 1.37);

        // Calculating revalues the summary at the plan's prices, so SummaryChanged follows
        // PlanCalculated and nothing else is emitted.
        EXPECT_EQ(emitted.Names(), QStringList({QStringLiteral("PlanCalculated"), SummarySignal}));
        ASSERT_TRUE(session.LastPlan().has_value());
        EXPECT_EQ(session.LastPlan()->Input.GoldPrice, row.GoldPrice);
        EXPECT_EQ(session.LastPlan()->Result.GoldBuyAmount, plan.Result.GoldBuyAmount);
        EXPECT_EQ(session.LastPlan()->Result.SilverBuyAmount, plan.Result.SilverBuyAmount);
        EXPECT_EQ(session.LastPlan()->UsdCadRate, 1.37);
        EXPECT_EQ(session.LastPlanUsedLivePrices(), row.UseServerPrices);
        EXPECT_EQ(session.PriceSource(), row.PriceSource);
        // The summary's gold value uses the plan's price on the 1 oz held, e.g. 4100 in the typed
        // row although the quotes say 4000.
        EXPECT_EQ(session.Summary().GoldMarketValue, row.GoldPrice);

        // A calculation asks nothing and stores nothing.
        EXPECT_EQ(world.Dialogs.Shown(), QStringList());
        // Unchanged from the snapshot taken before the calculation.
        EXPECT_EQ(StoredRows(world.Connection()), stored);
    }
}

// The plan on screen and the prices the portfolio is valued at stay those of the last
// plan that could be calculated.
TEST(WeeklyPlanWorkflowTest, ACalculationThatFailsChangesNothingInTheSession)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRWeeklyPlanEntries &)> Change;
        QString Error;
    };
    // The first three rows fail while the boxes are read; the last fails only in the engine. Both
    // kinds must leave the session untouched.
    const TCase cases[] = {
        {"a gold price that is no number",
         [](TVTRWeeklyPlanEntries &e) { e.GoldPriceText = QStringLiteral("4,1OO"); },
         QStringLiteral("Gold price must contain a valid number.")},
        {"server prices before the service answered",
         [](TVTRWeeklyPlanEntries &e) {
             // Server prices with an empty box, as the page shows before any quote arrived. The
             // error adds the hint about unticking the box.
             e.UseServerPrices = true;
             e.GoldPriceText.clear();
         },
         QStringLiteral("Gold price must contain a valid number. No server market prices are "
                        "available yet. Untick \"Use server market prices\" to type the gold and "
                        "silver spot prices yourself, or wait for the next market refresh.")},
        {"a plan date out of range",
         [](TVTRWeeklyPlanEntries &e) { e.PlanDate = QDate(1999, 12, 31); },
         QStringLiteral("The weekly plan date must be between 2000-01-01 and 2099-12-31.")},
        // Refused by the engine, after the input was assembled.
        {"a negative contribution",
         [](TVTRWeeklyPlanEntries &e) { e.ContributionText = QStringLiteral("-5"); },
         QStringLiteral("The planned contribution cannot be negative.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        TVTRPortfolioSession &session = world.Session();
        // The quotes set gold to 4000, then a typed calculation at 4100 becomes the last plan with
        // the MANUAL source. The failing call must keep all of this.
        session.ApplyMarketSnapshot(Quotes(4000, 50, 1.37));
        world.Workflow.Calculate(Entries(QStringLiteral("4100")));
        TVTRSessionSignals emitted(session);
        // The failing entries ask for 4200, so any partial update would show as 4200 instead of
        // 4100.
        TVTRWeeklyPlanEntries entries = Entries(QStringLiteral("4200"));
        row.Change(entries);

        // ErrorOf gives the thrown message, which must match exactly.
        EXPECT_EQ(ErrorOf([&] { world.Workflow.Calculate(entries); }), row.Error);

        EXPECT_EQ(emitted.Names(), QStringList());
        ASSERT_TRUE(session.LastPlan().has_value());
        EXPECT_EQ(session.LastPlan()->Input.GoldPrice, 4100);
        EXPECT_FALSE(session.LastPlanUsedLivePrices());
        EXPECT_EQ(session.PriceSource(), QStringLiteral("MANUAL"));
        // The valuation prices stay the last plan's 4100, not the quotes' 4000.
        EXPECT_EQ(session.Prices().GoldPrice, 4100);
        EXPECT_EQ(world.Dialogs.Shown(), QStringList());
    }
}

// ---- Implement

TEST(WeeklyPlanWorkflowTest, ImplementStoresThePlanOnlyAfterAYesToItsSummary)
{
    // Appended to every implement question, whatever the plan's currency.
    const QString closing = QStringLiteral(
        "\r\n\r\nThe contribution will be recorded now. After completing the recommended buys at "
        "Silver Gold Bull, download a new trade-history CSV and import it into the planner.");
    // Amounts are formatted with the currency sign and two decimals: the plan's 199.6 shows as
    // CA$199.60.
    const QString cadQuestion = QStringLiteral(
        "Question (Enter: Yes): Implement this weekly plan?\r\n\r\nContribution to record: "
        "CA$250.00\r\nBuy gold at SGB: CA$199.60\r\nBuy silver at SGB: CA$202.57");
    struct TCase
    {
        const char *Name;
        const char *Currency;
        TVTRCalculatedWeeklyPlan Plan;
        bool Yes;
        QString Question;
        // None after a No.
        std::optional<QString> Status;
        bool MetalPurchase;
        qint64 ContributionID;
        QStringList Stored;
    };
    // No stores nothing. Yes stores the contribution as transaction 1 with external id
    // WEEKLY_PLAN_1_CONTRIBUTION. A plan with buys is AWAITING_CSV, and one without buys is
    // COMPLETED at once.
    const TCase cases[] = {
        {"No",
         "CAD",
         Plan("CAD", 250, 199.6, 202.57),
         false,
         cadQuestion + closing,
         std::nullopt,
         false,
         0,
         {}},
        {"Yes to a plan that buys metal",
         "CAD",
         Plan("CAD", 250, 199.6, 202.57),
         true,
         cadQuestion + closing,
         QStringLiteral("Plan #1 implemented. Complete the buys at Silver Gold Bull, download a "
                        "fresh trade-history CSV, then click IMPORT UPDATED SGB CSV."),
         true,
         1,
         {"transaction 1 CONTRIBUTION CASH CAD 250.00 250.00 WEEKLY_PLAN "
          "WEEKLY_PLAN_1_CONTRIBUTION",
          "plan 1 AWAITING_CSV 1 0.00 0.00"}},
        {"Yes to a plan without metal to buy",
         "CAD",
         Plan("CAD", 50, 0, 0),
         true,
         QStringLiteral("Question (Enter: Yes): Implement this weekly plan?\r\n\r\nContribution to "
                        "record: CA$50.00\r\nBuy gold at SGB: CA$0.00\r\nBuy silver at SGB: "
                        "CA$0.00")
             + closing,
         QStringLiteral("Plan #1 completed. No metal purchase was recommended."),
         false,
         1,
         {"transaction 1 CONTRIBUTION CASH CAD 50.00 50.00 WEEKLY_PLAN "
          "WEEKLY_PLAN_1_CONTRIBUTION",
          "plan 1 COMPLETED 1 0.00 0.00"}},
        // The contribution is converted at the plan's own rate, whatever the quotes say now.
        {"Yes to a USD plan",
         "USD",
         Plan("USD", 100, 40, 30, 1.37),
         true,
         QStringLiteral("Question (Enter: Yes): Implement this weekly plan?\r\n\r\nContribution to "
                        "record: US$100.00\r\nBuy gold at SGB: US$40.00\r\nBuy silver at SGB: "
                        "US$30.00")
             + closing,
         QStringLiteral("Plan #1 implemented. Complete the buys at Silver Gold Bull, download a "
                        "fresh trade-history CSV, then click IMPORT UPDATED SGB CSV."),
         true,
         1,
         {"transaction 1 CONTRIBUTION CASH USD 100.00 137.00 WEEKLY_PLAN "
          "WEEKLY_PLAN_1_CONTRIBUTION",
          "plan 1 AWAITING_CSV 1 0.00 0.00"}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world(QString::fromLatin1(row.Currency));
        // The quotes' rate is 1.5 while the USD plan carries 1.37. Its stored 137.00 CAD (100 ×
        // 1.37) shows the plan's rate was used.
        world.Session().ApplyMarketSnapshot(Quotes(3000, 40, 1.5, row.Currency));
        TVTRSessionSignals emitted(world.Session());
        world.Dialogs.Script.QueueAnswer(row.Yes);

        const auto implemented = world.Workflow.Implement(row.Plan);

        // Exactly one question per call, even when the answer is No.
        EXPECT_EQ(world.Dialogs.Shown(), QStringList({row.Question}));
        EXPECT_EQ(StoredRows(world.Connection()), row.Stored);
        // Signals are emitted only when something was stored.
        EXPECT_EQ(emitted.Names(), row.Status ? LedgerSignals : QStringList());
        // Asserted, so the dereferences below never run on an empty result.
        ASSERT_EQ(implemented.has_value(), row.Status.has_value());
        if (!implemented)
            continue;
        EXPECT_EQ(implemented->StatusText, *row.Status);
        EXPECT_EQ(implemented->Plan.PlanID, 1);
        EXPECT_EQ(implemented->Plan.MetalPurchase, row.MetalPurchase);
        // The contribution is the first transaction of the fresh database, even for the plan
        // without buys.
        EXPECT_EQ(implemented->Plan.ContributionTransactionID, row.ContributionID);
    }
}

TEST(WeeklyPlanWorkflowTest, ImplementWhileAPlanWaitsIsRefusedAndStoresNothing)
{
    TVTRWorkflowWorld world;
    // Leaves plan 1 AWAITING_CSV with its contribution stored.
    ImplementAwaitingPlan(world);
    const QStringList stored = StoredRows(world.Connection());
    TVTRSessionSignals emitted(world.Session());
    // A Yes is ready, so the refusal cannot come from a No answer.
    world.Dialogs.Script.QueueAnswer(true);

    EXPECT_EQ(ErrorOf([&] { world.Workflow.Implement(Plan("CAD", 100, 50, 50)); }),
              QStringLiteral("A weekly plan is already awaiting an updated Silver Gold Bull CSV."
                             "\r\n\r\nImport the updated CSV before implementing another plan."));

    // Neither a contribution nor a second plan was added.
    EXPECT_EQ(StoredRows(world.Connection()), stored);
    EXPECT_EQ(emitted.Names(), QStringList());
}

// ---- Import the updated dealer CSV

TEST(WeeklyPlanWorkflowTest, AnImportWithNothingToImportLeavesEverythingAsItWas)
{
    const QString noPlan = QStringLiteral(
        "Information: There is no implemented weekly plan awaiting an updated SGB CSV.");
    // The title the workflow gives its open dialog, followed by the CSV filter.
    const QString openDialog
        = QStringLiteral("open: Select the updated Silver Gold Bull trade-history CSV [%1]")
              .arg(CsvFilter);
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRWorkflowWorld &)> Arrange;
        // A file the user would pick if asked.
        bool FileQueued;
        QStringList Shown;
        QStringList FileDialogs;
    };
    // Only the last row has an awaiting plan. A plan the session implemented with no buys
    // completes at once and leaves nothing to import.
    const TCase cases[] = {
        {"no plan yet", [](TVTRWorkflowWorld &) {}, true, {noPlan}, {}},
        {"the last plan completed at once",
         [](TVTRWorkflowWorld &w) { w.Session().ImplementPlan(Plan("CAD", 50, 0, 0)); },
         true,
         {noPlan},
         {}},
        {"the file dialog cancelled",
         [](TVTRWorkflowWorld &w) { ImplementAwaitingPlan(w); },
         false,
         {},
         {openDialog}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        row.Arrange(world);
        // The file is queued even when no plan waits, so an empty FileDialogs shows the workflow
        // refused before opening the dialog.
        if (row.FileQueued)
            world.Dialogs.Script.QueueFile(
                world.WriteFile(QStringLiteral("dealer.csv"),
                                DealerHeader + DealerDeposit + DealerCadGold + DealerSilver));
        const QStringList stored = StoredRows(world.Connection());
        TVTRSessionSignals emitted(world.Session());

        // None, because the start returned false in every row.
        EXPECT_FALSE(ImportUpdated(world.Workflow).has_value());

        EXPECT_EQ(world.Dialogs.Shown(), row.Shown);
        EXPECT_EQ(world.Dialogs.FileDialogs, row.FileDialogs);
        EXPECT_EQ(StoredRows(world.Connection()), stored);
        EXPECT_EQ(emitted.Names(), QStringList());
    }
}

// The dealer's USD rows are converted at the rate of the plan calculated last, not at the
// one the awaiting plan was implemented at, nor at the quotes that came in since.
TEST(WeeklyPlanWorkflowTest, TheDealersBuysCompleteTheAwaitingPlan)
{
    const QString completed
        = QStringLiteral("Weekly plan #1 completed from the newly imported SGB transactions.");
    struct TCase
    {
        const char *Name;
        QByteArray Csv;
        // The USD/CAD rate of the quotes when the plan was implemented, when the last plan
        // was calculated afterwards, and when the CSV is imported; 0 for none.
        double ImplementedRate;
        double RecalculatedRate;
        double ImportRate;
        qint64 CompletedPlanID;
        QString Status;
        // The start and the end of the information box's text.
        QString MessageStart;
        QString MessageEnd;
        QString PlanStatus;
        double ActualGold;
        double ActualSilver;
    };
    // CAD buys need no rate. The USD row has three rates (1.37 at implementation, 1.40 at
    // recalculation, 1.50 at import); CA$140.00 shows 1.40 was used. The no-rate row never applies
    // quotes, so the USD row is rejected, 2 of 3 are imported and the plan stays awaiting. A
    // deposit alone completes nothing, and the message ends with the report.
    const TCase cases[] = {
        {"CAD buys", DealerHeader + DealerDeposit + DealerCadGold + DealerSilver, 1.37, 0, 0, 1,
         completed,
         QStringLiteral("Rows read: 3\r\nImported: 3\r\nSkipped as duplicates: 0\r\nRejected: 0"),
         QStringLiteral("\r\n\r\nNew buys imported: 2\r\nGold: CA$85.00 / 0.02000000 fine oz\r\n"
                        "Silver: CA$104.00 / 2.00000000 fine oz\r\n\r\n")
             + completed,
         QStringLiteral("COMPLETED"), 85, 104},
        {"a USD buy", DealerHeader + DealerDeposit + DealerUsdGold + DealerSilver, 1.37, 1.40, 1.50,
         1, completed,
         QStringLiteral("Rows read: 3\r\nImported: 3\r\nSkipped as duplicates: 0\r\nRejected: 0"),
         QStringLiteral("\r\n\r\nNew buys imported: 2\r\nGold: CA$140.00 / 0.02000000 fine oz\r\n"
                        "Silver: CA$104.00 / 2.00000000 fine oz\r\n\r\n")
             + completed,
         QStringLiteral("COMPLETED"), 140, 104},
        // Without a rate the USD buy cannot be stored, and the plan must not be completed
        // without it.
        {"a USD buy after a plan without a rate",
         DealerHeader + DealerDeposit + DealerUsdGold + DealerSilver, 0, 0, 0, 0,
         QStringLiteral("Weekly plan #1 was not completed because 1 row of the CSV could not be "
                        "imported. Correct the cause shown with the rejected rows and import the "
                        "CSV again; the rows already imported are skipped."),
         QStringLiteral("Rows read: 3\r\nImported: 2\r\nSkipped as duplicates: 0\r\nRejected: 1"),
         QStringLiteral("\r\n\r\nWeekly plan #1 was not completed because 1 row of the CSV could "
                        "not be imported. Correct the cause shown with the rejected rows and "
                        "import the CSV again; the rows already imported are skipped."),
         QStringLiteral("AWAITING_CSV"), 0, 0},
        {"a deposit only", DealerHeader + DealerDeposit, 1.37, 0, 0, 0,
         QStringLiteral(
             "No new SGB buys were found. The weekly plan is still awaiting CSV completion."),
         // The report alone: no sentence about the plan follows it.
         QStringLiteral("Rows read: 1\r\nImported: 1\r\nSkipped as duplicates: 0\r\nRejected: 0"),
         QStringLiteral("\r\nRejected: 0"), QStringLiteral("AWAITING_CSV"), 0, 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        TVTRPortfolioSession &session = world.Session();
        // A rate of 0 means no quotes at all before the plan is implemented.
        if (row.ImplementedRate > 0)
            session.ApplyMarketSnapshot(Quotes(4000, 50, row.ImplementedRate));
        ASSERT_EQ(ImplementAwaitingPlan(world), 1);
        if (row.RecalculatedRate > 0) {
            // New quotes first, then a calculation, so the last plan carries this rate.
            session.ApplyMarketSnapshot(Quotes(4000, 50, row.RecalculatedRate));
            world.Workflow.Calculate(Entries());
        }
        // Quotes arriving after the last calculation, to show that their rate is not used.
        if (row.ImportRate > 0)
            session.ApplyMarketSnapshot(Quotes(4000, 50, row.ImportRate));
        world.Dialogs.Script.QueueFile(world.WriteFile(QStringLiteral("dealer.csv"), row.Csv));
        // Created after arranging, so only the import's signals are recorded.
        TVTRSessionSignals emitted(session);

        const std::optional<TVTRSgbImportOutcome> outcome = ImportUpdated(world.Workflow);

        ASSERT_TRUE(outcome.has_value());
        // 0 when the import completed no plan.
        EXPECT_EQ(outcome->CompletedPlanID, row.CompletedPlanID);
        EXPECT_EQ(outcome->StatusText, row.Status);
        // Only the start and the end are compared; the text between them is not checked.
        EXPECT_EQ(outcome->MessageText.left(row.MessageStart.size()), row.MessageStart);
        EXPECT_EQ(outcome->MessageText.right(row.MessageEnd.size()), row.MessageEnd);
        // Emitted even when the plan stays awaiting, since rows were imported into the ledger.
        EXPECT_EQ(emitted.Names(), LedgerSignals);
        // The page shows the outcome once it has updated itself.
        EXPECT_EQ(world.Dialogs.Shown(), QStringList());

        // A fresh world holds only the one plan.
        const QList<TVTRWeeklyPlanRecord> plans = session.Plans().LoadRecentPlans(10);
        ASSERT_EQ(plans.size(), 1);
        EXPECT_EQ(plans[0].Status, row.PlanStatus);
        EXPECT_DOUBLE_EQ(plans[0].ActualGoldAmount, row.ActualGold);
        EXPECT_DOUBLE_EQ(plans[0].ActualSilverAmount, row.ActualSilver);
    }
}

// The import's error is the one the page shows; the views that follow the ledger meanwhile
// only log their own failures, under the context the page gave.
TEST(WeeklyPlanWorkflowTest, AFailedImportThrowsWithTheViewsRefreshedQuietly)
{
    TVTRWorkflowWorld world;
    TVTRPortfolioSession &session = world.Session();
    ImplementAwaitingPlan(world);
    // A CSV from the test data whose columns the import does not recognize.
    world.Dialogs.Script.QueueFile(
        QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/unknown_format.csv"));
    const QStringList stored = StoredRows(world.Connection());
    QStringList seen;
    QObject receiver;
    // The context is read while the signal is being emitted, which is when a view's reload would
    // use it.
    QObject::connect(&session, &TVTRPortfolioSession::LedgerChanged, &receiver,
                     [&] { seen << session.RefreshFailureContext(); });

    // The message lists the columns the file had.
    EXPECT_EQ(ErrorOf([&] { ImportUpdated(world.Workflow); }),
              QStringLiteral("The Silver Gold Bull CSV format was not recognized.\r\n\r\n"
                             "Detected columns:\r\nWhen, What, Qty"));

    // One ledger refresh while the import was failing, under the page's context.
    EXPECT_EQ(seen, QStringList({ImportContext}));
    EXPECT_EQ(StoredRows(world.Connection()), stored);
    // The workflow shows nothing itself; the page shows the thrown error.
    EXPECT_EQ(world.Dialogs.Shown(), QStringList());
}

// ---- Remove an awaiting plan

// Plan 1 completed at once, plan 2 awaiting with its contribution (transaction 1).
void ArrangeCompletedAndAwaitingPlans(TVTRWorkflowWorld &AWorld)
{
    // With a zero contribution and no buys, plan 1 completes at once and stores no contribution
    // transaction ('-' in its row).
    AWorld.Session().ImplementPlan(Plan("CAD", 0, 0, 0));
    // The contribution's transaction id depends on what came before. In the removal test a manual
    // contribution precedes it, so it is transaction 2.
    if (ImplementAwaitingPlan(AWorld) != 2)
        ADD_FAILURE() << "the awaiting plan is not plan 2";
}

TEST(WeeklyPlanWorkflowTest, RemoveRefusesBeforeAskingWhatItCannotRemove)
{
    struct TCase
    {
        const char *Name;
        std::optional<qint64> Selected;
        // The ids of the plans the page lists.
        QList<qint64> Listed;
        QString Error;
    };
    // Every row must fail before any question: an empty selection, an id the list lacks, an
    // awaiting plan the list does not show, and a completed plan.
    const TCase cases[] = {
        {"no selection",
         std::nullopt,
         {2, 1},
         QStringLiteral("Select the awaiting weekly plan to remove.")},
        {"a plan the list does not hold",
         3,
         {2, 1},
         QStringLiteral("The selected weekly plan could not be found.")},
        // The store holds it, but the page does not show it.
        {"an awaiting plan missing from the list",
         2,
         {1},
         QStringLiteral("The selected weekly plan could not be found.")},
        {"a completed plan",
         1,
         {2, 1},
         QStringLiteral("Only a weekly plan awaiting its SGB CSV can be removed.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        ArrangeCompletedAndAwaitingPlans(world);
        // The page's list is built from the store, keeping only the ids in Listed, so lookups go
        // by the list the page handed in.
        QList<TVTRWeeklyPlanRecord> shown;
        for (const TVTRWeeklyPlanRecord &plan : world.Session().Plans().LoadRecentPlans(50))
            if (row.Listed.contains(plan.ID))
                shown << plan;
        const QStringList stored = StoredRows(world.Connection());
        TVTRSessionSignals emitted(world.Session());
        // A Yes is ready, so a question asked by mistake would go on to remove.
        world.Dialogs.Script.QueueAnswer(true);

        EXPECT_EQ(ErrorOf([&] { world.Workflow.RemoveAwaitingPlan(row.Selected, shown); }),
                  row.Error);

        // No warning was shown, so the refusal came before the question.
        EXPECT_EQ(world.Dialogs.Shown(), QStringList());
        EXPECT_EQ(StoredRows(world.Connection()), stored);
        EXPECT_EQ(emitted.Names(), QStringList());
    }
}

TEST(WeeklyPlanWorkflowTest, RemoveAsksWithNoAsTheDefaultThenRemovesThePlanAndItsContribution)
{
    // %1 says whether the contribution will be deleted or was already gone; the rest of the
    // warning is the same in both cases.
    const QString question = QStringLiteral("Warning (Enter: No): Remove weekly plan #2?\r\n\r\n"
                                            "The contribution transaction of CA$200.00 %1\r\n\r\n"
                                            "Use this only when the plan was implemented by "
                                            "mistake and the Silver Gold Bull purchases have not "
                                            "been completed.");
    const QString willGo = question.arg(QStringLiteral("will also be deleted."));
    const QString isGone = question.arg(QStringLiteral("was already deleted from the ledger."));
    // The manual contribution is transaction 1, so plan 2's contribution is transaction 2.
    const QStringList before {
        "transaction 1 CONTRIBUTION CASH CAD 1000.00 1000.00 MANUAL -",
        "transaction 2 CONTRIBUTION CASH CAD 200.00 200.00 WEEKLY_PLAN WEEKLY_PLAN_2_CONTRIBUTION",
        "plan 1 COMPLETED - 0.00 0.00",
        "plan 2 AWAITING_CSV 2 0.00 0.00",
    };
    const QStringList removed {
        "transaction 1 CONTRIBUTION CASH CAD 1000.00 1000.00 MANUAL -",
        "plan 1 COMPLETED - 0.00 0.00",
    };
    struct TCase
    {
        const char *Name;
        bool Yes;
        // The contribution was deleted from the ledger before such deletes were refused.
        bool ContributionLost;
        QString Question;
        std::optional<QString> Status;
        QStringList Stored;
    };
    // A No changes nothing. A Yes removes plan 2 and its contribution, and the status text differs
    // when the contribution was already deleted.
    const TCase cases[] = {
        {"No", false, false, willGo, std::nullopt, before},
        {"Yes", true, false, willGo,
         QStringLiteral("Awaiting weekly plan #2 and its contribution transaction were removed."),
         removed},
        {"No to a plan whose contribution is gone",
         false,
         true,
         isGone,
         std::nullopt,
         {before[0], before[2], "plan 2 AWAITING_CSV - 0.00 0.00"}},
        {"Yes to a plan whose contribution is gone", true, true, isGone,
         QStringLiteral("Awaiting weekly plan #2 was removed. Its contribution transaction had "
                        "already been deleted from the ledger."),
         removed},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        // Added first, so the plan's contribution becomes transaction 2 and the deletion below
        // targets it.
        world.Session().AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 1000));
        ArrangeCompletedAndAwaitingPlans(world);
        if (row.ContributionLost)
            ExecSql(world.Connection(), "DELETE FROM transactions WHERE id = 2");
        // The page's list is loaded after the deletion, so the plan still carries no contribution
        // id.
        const QList<TVTRWeeklyPlanRecord> shown = world.Session().Plans().LoadRecentPlans(50);
        TVTRSessionSignals emitted(world.Session());
        world.Dialogs.Script.QueueAnswer(row.Yes);

        const auto result = world.Workflow.RemoveAwaitingPlan(2, shown);

        EXPECT_EQ(world.Dialogs.Shown(), QStringList({row.Question}));
        EXPECT_EQ(StoredRows(world.Connection()), row.Stored);
        // The ledger signals follow only a removal.
        EXPECT_EQ(emitted.Names(), row.Status ? LedgerSignals : QStringList());
        ASSERT_EQ(result.has_value(), row.Status.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->PlanID, 2);
        EXPECT_EQ(result->StatusText, *row.Status);
    }
}

// A view that follows the ledger may reload the very list the page handed in while the
// plan is being removed; the plan removed is still the one reported.
TEST(WeeklyPlanWorkflowTest, RemoveReportsThePlanEvenWhenTheListIsReloadedMeanwhile)
{
    TVTRWorkflowWorld world;
    TVTRPortfolioSession &session = world.Session();
    ArrangeCompletedAndAwaitingPlans(world);
    // Passed to the removal below, and reassigned by the handler while the removal runs.
    QList<TVTRWeeklyPlanRecord> shown = session.Plans().LoadRecentPlans(50);
    QObject view;
    // Reloads the same list object during LedgerChanged, after which it no longer holds plan 2.
    QObject::connect(&session, &TVTRPortfolioSession::LedgerChanged, &view,
                     [&] { shown = session.Plans().LoadRecentPlans(50); });
    world.Dialogs.Script.QueueAnswer(true);

    const auto result = world.Workflow.RemoveAwaitingPlan(2, shown);

    ASSERT_TRUE(result.has_value());
    // The plan removed is still reported as 2.
    EXPECT_EQ(result->PlanID, 2);
    EXPECT_EQ(result->StatusText,
              QStringLiteral("Awaiting weekly plan #2 and its contribution transaction were "
                             "removed."));
}

// ---- Export the history

TEST(WeeklyPlanWorkflowTest, ExportWritesEveryPlanToTheChosenFile)
{
    // More plans than the page lists: the export is the whole history.
    constexpr int planCount = 60;
    // The proposed file name carries the fixed clock's date.
    const QString saveDialog = QStringLiteral("save: Export weekly plan history [%1] .csv "
                                              "Vantrell_Weekly_Plans_2026-07-17.csv")
                                   .arg(CsvFilter);
    struct TCase
    {
        const char *Name;
        // Relative to the world's folder; empty when the dialog is cancelled.
        QString File;
        bool Exported;
        // The start of the error; empty when there is none.
        QString ErrorStart;
    };
    // Cancelling leaves the path empty. A folder that does not exist makes the write fail with the
    // native path in the message.
    const TCase cases[] = {
        {"cancelled", QString(), false, QString()},
        {"a file chosen", QStringLiteral("plans.csv"), true, QString()},
        {"a folder that does not exist", QStringLiteral("missing/plans.csv"), false,
         QStringLiteral("The weekly plan history could not be written to ")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRWorkflowWorld world;
        // Each of the 60 plans has no contribution and no buys, so each one is completed and
        // stored at once.
        for (int i = 0; i < planCount; ++i)
            world.Session().ImplementPlan(Plan("CAD", 0, 0, 0));
        const QString path = row.File.isEmpty() ? QString() : world.Folder.filePath(row.File);
        // Without a queued file the script answers the save dialog as cancelled.
        if (!path.isEmpty())
            world.Dialogs.Script.QueueFile(path);

        bool exported = false;
        const QString error = ErrorOf([&] { exported = world.Workflow.ExportHistory(); });

        // The save dialog opens exactly once in every row.
        EXPECT_EQ(world.Dialogs.FileDialogs, QStringList({saveDialog}));
        EXPECT_EQ(exported, row.Exported);
        EXPECT_EQ(error.left(row.ErrorStart.size()), row.ErrorStart);
        if (!row.ErrorStart.isEmpty()) {
            // The native form of the chosen path follows the message start.
            EXPECT_EQ(error.mid(row.ErrorStart.size(), QDir::toNativeSeparators(path).size()),
                      QDir::toNativeSeparators(path));
        }
        if (!row.Exported) {
            EXPECT_EQ(world.Dialogs.Shown(), QStringList());
            // A failed or cancelled export leaves no file at the chosen path.
            EXPECT_FALSE(!path.isEmpty() && QFileInfo::exists(path));
            continue;
        }
        EXPECT_EQ(world.Dialogs.Shown(),
                  QStringList({QStringLiteral("Information: Weekly plan history exported to:\r\n")
                               + QDir::toNativeSeparators(path)}));
        const QStringList lines = QString::fromUtf8(ReadFileBytes(path))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line plus one line per plan: all 60, more than the page's list of 50.
        ASSERT_EQ(lines.size(), planCount + 1);
        // The first data line is plan 60 and the last is plan 1, so the history is written newest
        // first.
        EXPECT_EQ(lines[1].section(QLatin1Char(','), 0, 0), QString::number(planCount));
        EXPECT_EQ(lines.last().section(QLatin1Char(','), 0, 0), QStringLiteral("1"));
    }
}

} // namespace
} // namespace vtr
