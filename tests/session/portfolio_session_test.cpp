/*
 * Tests TVTRPortfolioSession on its own, with a fresh TVTRSessionFixture for each case. It covers
 * the starting state, how valuation chooses between server quotes and prices typed into a plan,
 * the summary in CAD or USD, the signal order after each ledger action, and what happens on
 * refusal and on failures after a change is stored. Most tests are tables of cases run under
 * SCOPED_TRACE. They record signal names with TVTRSessionSignals and compare stored rows as text
 * lines. Helpers build calculated plans, find import files under the test data directory, and
 * capture every table a refused action could touch.
 */
#include "session_fixture.h"

#include "ledger/ledger_fixture.h"
#include "planning/planning_fixture.h"
#include "storage/seed_policy.h"

#include "ledger/transaction_repository.h"
#include "planning/plan_lifecycle.h"

#include <functional>
#include <optional>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::ImportNow;
using test::LogMessages;
using test::PlanInput;
using test::PlanResult;
using test::QueryLines;
using test::Quotes;
using test::Row;
using test::SeedPolicy;
using test::TVTRSessionFixture;
using test::TVTRSessionSignals;

// Names as TVTRSessionSignals records them, shared by the expected signal lists below.
const QString SummarySignal = QStringLiteral("SummaryChanged");
const QString LedgerSignal = QStringLiteral("LedgerChanged");

// A plan the Weekly Plan page calculated at these spot prices on ADate; it buys both metals.
TVTRCalculatedWeeklyPlan PlanPricedAt(double AGold, double ASilver, TDateTime ADate)
{
    // Starts from PlanInput's defaults and changes only the spot prices and the plan date. The
    // 199.6 and 202.57 result buys both metals.
    TVTRCalculatedWeeklyPlan plan;
    plan.Input = PlanInput();
    plan.Input.GoldPrice = AGold;
    plan.Input.SilverPrice = ASilver;
    plan.Input.PlanDate = ADate;
    plan.Result = PlanResult(199.6, 202.57);
    return plan;
}

TVTRCalculatedWeeklyPlan Plan(double AContribution, double AGoldBuy, double ASilverBuy)
{
    TVTRCalculatedWeeklyPlan plan;
    plan.Input = PlanInput(AContribution);
    // A 0 and 0 result plans no metal. The refusal test relies on this to get a plan that is
    // completed at once.
    plan.Result = PlanResult(AGoldBuy, ASilverBuy);
    return plan;
}

QString ImportFile(const char *AName)
{
    // The directory comes from the build as a string literal joined at compile time; only the file
    // name is added at run time.
    return QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/") + QString::fromUtf8(AName);
}

// Every stored row a refused action could have touched, one line each.
QStringList StoredState(SQLite::Database &AConnection)
{
    // Each query starts with a literal tag naming its table, so lines from different tables cannot
    // be confused when the lists are compared.
    const std::initializer_list<const char *> queries = {
        "SELECT 'transaction', id, transaction_type, original_amount, fine_ounces, source "
        "FROM transactions ORDER BY id",
        "SELECT 'plan', id, status, contribution_transaction_id FROM weekly_plans ORDER BY id",
        "SELECT 'policy', policy_version, weekly_contribution_amount, rebalance_method "
        "FROM portfolio_policy",
        "SELECT 'band', asset_id, minimum_percent, target_percent, maximum_percent, "
        "absolute_minimum_percent FROM portfolio_allocations ORDER BY asset_id",
        "SELECT 'portfolio', id, base_currency FROM portfolios",
    };
    return QueryLines(AConnection, queries);
}

TEST(PortfolioSessionTest, StartsInTheStoredCurrencyWithoutQuotes)
{
    // Both stored currencies must come up the same way, apart from the currency itself.
    for (const char *stored : {"CAD", "USD"}) {
        SCOPED_TRACE(stored);
        TVTRSessionFixture world(QString::fromLatin1(stored));
        const TVTRPortfolioSession &session = world.Session();
        EXPECT_EQ(session.BaseCurrencyCode(), QString::fromLatin1(stored));
        // Even with no data, the empty snapshot is labelled in the base currency.
        EXPECT_EQ(session.MarketSnapshot().QuoteCurrency, QString::fromLatin1(stored));
        EXPECT_FALSE(session.MarketSnapshot().HasAnyData());
        EXPECT_EQ(session.PortfolioName(), QStringLiteral("Main Portfolio"));
        EXPECT_EQ(session.PolicyVersion(), QStringLiteral("1.0"));
        EXPECT_EQ(session.PriceSource(), QStringLiteral("SERVER"));
        // With no plan priced by hand, the price date is July 17, 2026, the same day the valuation
        // test treats as today.
        EXPECT_EQ(session.PriceDate(), Day(2026, 7, 17));
        EXPECT_FALSE(session.LastPlan().has_value());
    }
}

// The portfolio is valued at the server's quotes until a plan is priced by hand; those
// prices stay through later refreshes, until a plan on the server's prices or a reset.
TEST(PortfolioSessionTest, ValuationFollowsTheServerOrTheLastPlanPricedByHand)
{
    TVTRSessionFixture world;
    TVTRPortfolioSession &session = world.Session();
    session.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 10000));
    session.AddTransaction(Row(Day(2026, 7, 2), "BUY", "GOLD", 2, 6000));
    session.AddTransaction(Row(Day(2026, 7, 2), "BUY", "SILVER", 100, 3000));
    // Created after the three rows are added, so each step sees only its own signals.
    TVTRSessionSignals emitted(session);

    const TDateTime today = Day(2026, 7, 17);
    struct TStep
    {
        const char *Name;
        std::function<void()> Action;
        QStringList Signals;
        QString Source;
        double GoldPrice;
        double SilverPrice;
        double Rate;
        TDateTime PriceDate;
        double GoldValue;
        double SilverValue;
        // The gold quote on display, whatever the valuation uses.
        double ShownGold;
        bool LastPlanLive;
    };
    const QStringList planned {QStringLiteral("PlanCalculated"), SummarySignal};
    const QStringList refreshed {QStringLiteral("MarketChanged"), SummarySignal};
    const QStringList reset {QStringLiteral("MarketReset"), SummarySignal};
    // The steps run in order on one session, and each step's expectations assume the ones before.
    // Holdings are 2 oz of gold and 100 oz of silver, so server quotes of 3,000 and 40 give values
    // of 6,000 and 4,000.
    const TStep steps[] = {
        {"server quotes",
         [&] { session.ApplyMarketSnapshot(Quotes(QStringLiteral("CAD"), 3000, 40, 1.35)); },
         refreshed, QStringLiteral("SERVER"), 3000, 40, 1.35, today, 6000, 4000, 3000, true},
        {"a plan priced by hand",
         // The plan's time of day plays no part in the day its prices are of.
         [&] {
             // 0.75 of a day is 18:00, but the price date is still July 10.
             session.RecordCalculatedPlan(PlanPricedAt(3500, 45, Day(2026, 7, 10) + 0.75), false);
         },
         planned, QStringLiteral("MANUAL"), 3500, 45, 1.35, Day(2026, 7, 10), 7000, 4500, 3000,
         false},
        {"a refresh while priced by hand",
         [&] { session.ApplyMarketSnapshot(Quotes(QStringLiteral("CAD"), 3100, 41, 1.36)); },
         refreshed, QStringLiteral("MANUAL"), 3500, 45, 1.36, Day(2026, 7, 10), 7000, 4500, 3100,
         false},
        {"a plan on the server's prices",
         [&] { session.RecordCalculatedPlan(PlanPricedAt(3100, 41, today), true); }, planned,
         QStringLiteral("SERVER"), 3100, 41, 1.36, today, 6200, 4100, 3100, true},
        {"priced by hand again",
         [&] { session.RecordCalculatedPlan(PlanPricedAt(3600, 46, Day(2026, 7, 3)), false); },
         planned, QStringLiteral("MANUAL"), 3600, 46, 1.36, Day(2026, 7, 3), 7200, 4600, 3100,
         false},
        {"a market reset", [&] { session.ResetMarket(); }, reset, QStringLiteral("SERVER"), 0, 0, 0,
         today, 0, 0, 0, false},
    };
    // The third step shows the split: a refresh while priced by hand moves the rate to 1.36 and
    // the shown gold to 3,100, but the valuation keeps 3,500 and 45.
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        emitted.Clear();
        step.Action();
        EXPECT_EQ(emitted.Names(), step.Signals);
        EXPECT_EQ(session.PriceSource(), step.Source);
        // Must agree with PriceSource in every step.
        EXPECT_EQ(session.UsesManualPrices(), step.Source == QStringLiteral("MANUAL"));
        EXPECT_EQ(session.PriceDate(), step.PriceDate);
        const TVTRDashboardPrices prices = session.Prices();
        EXPECT_EQ(prices.GoldPrice, step.GoldPrice);
        EXPECT_EQ(prices.SilverPrice, step.SilverPrice);
        EXPECT_EQ(prices.UsdCadRate, step.Rate);
        EXPECT_EQ(session.Summary().GoldMarketValue, step.GoldValue);
        EXPECT_EQ(session.Summary().SilverMarketValue, step.SilverValue);
        // Compared separately from the valuation price, since the two differ while prices typed
        // into a plan are in use.
        EXPECT_EQ(session.MarketSnapshot().GoldPrice, step.ShownGold);
        EXPECT_EQ(session.LastPlanUsedLivePrices(), step.LastPlanLive);
    }
    // A market reset leaves the last plan on record; its 3,600 gold price is still there.
    ASSERT_TRUE(session.LastPlan().has_value());
    EXPECT_EQ(session.LastPlan()->Input.GoldPrice, 3600);
}

TEST(PortfolioSessionTest, SummaryIsInTheBaseCurrencyAtItsQuotes)
{
    // 2,700 CAD paid in, 1 oz of gold bought for 1,350 CAD.
    const double cad = 1350;
    // In USD at this rate, 1,350 CAD of cash, cost or contribution becomes 1,350 / 1.35 = 1,000.
    // Gold is valued at the quote itself, 1 oz × 2,200.
    const double rate = 1.35;
    struct TCase
    {
        const char *Name;
        const char *Stored;
        std::optional<TVTRBaseCurrency> ChangeTo;
        std::optional<TVTRMarketSnapshot> Snapshot;
        QString Currency;
        double GoldValue;
        double Cash;
        double GoldCost;
        double Contributions;
    };
    const TCase cases[] = {
        {"CAD at CAD quotes", "CAD", std::nullopt, Quotes(QStringLiteral("CAD"), 3000, 0, rate),
         QStringLiteral("CAD"), 3000, cad, cad, 2 * cad},
        {"changed to USD, at USD quotes", "CAD", TVTRBaseCurrency::USD,
         Quotes(QStringLiteral("USD"), 2200, 0, rate), QStringLiteral("USD"), 2200, cad / rate,
         cad / rate, 2 * cad / rate},
        // Without a rate no CAD amount can be shown in USD.
        {"changed to USD, before any quote", "CAD", TVTRBaseCurrency::USD, std::nullopt,
         QStringLiteral("USD"), 0, 0, 0, 0},
        {"changed back to CAD", "USD", TVTRBaseCurrency::CAD,
         Quotes(QStringLiteral("CAD"), 3000, 0, rate), QStringLiteral("CAD"), 3000, cad, cad,
         2 * cad},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case gets a fresh database in its stored currency, so no case sees another's rows
        // or quotes.
        TVTRSessionFixture world(QString::fromLatin1(row.Stored));
        TVTRPortfolioSession &session = world.Session();
        session.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 2 * cad));
        session.AddTransaction(Row(Day(2026, 7, 2), "BUY", "GOLD", 1, cad));
        // The currency changes before the quotes are applied, because a change empties the quotes,
        // as a later test shows.
        if (row.ChangeTo)
            session.ChangeBaseCurrency(*row.ChangeTo);
        if (row.Snapshot)
            session.ApplyMarketSnapshot(*row.Snapshot);

        EXPECT_EQ(session.BaseCurrencyCode(), row.Currency);
        const TVTRPortfolioSummary &summary = session.Summary();
        // EXPECT_DOUBLE_EQ allows for the rounding that division by the rate introduces.
        EXPECT_DOUBLE_EQ(summary.GoldMarketValue, row.GoldValue);
        EXPECT_DOUBLE_EQ(summary.CashBalance, row.Cash);
        EXPECT_DOUBLE_EQ(summary.GoldCostBase, row.GoldCost);
        EXPECT_DOUBLE_EQ(summary.Contributions, row.Contributions);
        // The ledger quantities stay in CAD whatever the display currency.
        EXPECT_EQ(summary.CashBalanceCAD, cad);
        EXPECT_EQ(summary.GoldFineOunces, 1);
    }
}

// Views refresh on LedgerChanged, so the summary they read then must already include the
// change.
TEST(PortfolioSessionTest, EachLedgerActionSendsANewSummaryThenLedgerChanged)
{
    // Set inside Arrange and read by Act. Both lambdas capture it by reference, so each case sees
    // its own row or plan ID.
    qint64 target = 0;
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRPortfolioSession &)> Arrange;
        std::function<void(TVTRPortfolioSession &)> Act;
        int Rows;
        double GoldOunces;
        double Cash;
    };
    const TCase cases[] = {
        {"add a contribution", [](TVTRPortfolioSession &) {},
         [](TVTRPortfolioSession &s) {
             s.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 1000));
         },
         1, 0, 1000},
        {"delete a purchase",
         [&](TVTRPortfolioSession &s) {
             // Added through the repository directly, so setting up sends no session signals.
             s.Transactions().AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 1000));
             target = s.Transactions().AddTransaction(Row(Day(2026, 7, 2), "BUY", "GOLD", 1, 400));
         },
         [&](TVTRPortfolioSession &s) { s.DeleteTransaction(target); }, 1, 0, 1000},
        {"implement a plan", [](TVTRPortfolioSession &) {},
         [](TVTRPortfolioSession &s) { s.ImplementPlan(Plan(250, 199.6, 202.57)); }, 1, 0, 250},
        {"remove the awaiting plan",
         [&](TVTRPortfolioSession &s) {
             // The PlanID is kept. Removing the plan also removes its contribution, leaving no
             // rows and no cash.
             target = s.ImplementPlan(Plan(250, 199.6, 202.57)).PlanID;
         },
         [&](TVTRPortfolioSession &s) { s.RemoveAwaitingPlan(target); }, 0, 0, 0},
        {"import the dealer's history", [](TVTRPortfolioSession &) {},
         [](TVTRPortfolioSession &s) {
             ImportNow(s, ImportFile("sgb_history.csv"), 1.35, TVTRSgbImportPage::Transactions,
                       QStringLiteral("Refreshing after the import"));
         },
         // 5,000 paid in, 2,662.50 + 301 + 1,010 USD at 1.35 paid, 160.25 received, 250 out.
         6, 1.5, 583.25},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world;
        TVTRPortfolioSession &session = world.Session();
        row.Arrange(session);
        TVTRSessionSignals emitted(session);
        std::optional<TVTRPortfolioSummary> seen;
        QObject context;
        // Copies the summary at the moment LedgerChanged is sent, which proves it already includes
        // the change.
        QObject::connect(&session, &TVTRPortfolioSession::LedgerChanged, &context,
                         [&] { seen = session.Summary(); });

        row.Act(session);

        EXPECT_EQ(emitted.Names(), QStringList({SummarySignal, LedgerSignal}));
        EXPECT_EQ(session.Transactions().LoadTransactions().size(), row.Rows);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->GoldFineOunces, row.GoldOunces);
        EXPECT_DOUBLE_EQ(seen->CashBalanceCAD, row.Cash);
        // No action leaves the session in quiet refresh mode, including the import.
        EXPECT_FALSE(session.RefreshesAreQuiet());
    }
}

TEST(PortfolioSessionTest, ARefusedActionSendsNothingAndChangesNothing)
{
    qint64 target = 0;
    // Raising only the gold target makes the targets total 102%, as the expected message says.
    TVTRPolicySettings unbalanced = SeedPolicy();
    unbalanced.PolicyVersion = QStringLiteral("2.0");
    unbalanced.GoldTarget = 42;
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRPortfolioSession &)> Arrange;
        std::function<void(TVTRPortfolioSession &)> Act;
        QString Error;
    };
    const TCase cases[] = {
        {"deleting the contribution of an awaiting plan",
         [&](TVTRPortfolioSession &s) {
             // Keeps the ID of the contribution that the awaiting plan created, which that plan's
             // state protects from deletion.
             target = s.ImplementPlan(Plan(250, 199.6, 202.57)).ContributionTransactionID;
         },
         [&](TVTRPortfolioSession &s) { s.DeleteTransaction(target); },
         // The first plan of a fresh database.
         AwaitingPlanContributionMessage(1)},
        {"deleting a row that is not there", [](TVTRPortfolioSession &) {},
         [](TVTRPortfolioSession &s) { s.DeleteTransaction(999); },
         QStringLiteral("The selected transaction could not be deleted.")},
        {"selling more gold than is held",
         [](TVTRPortfolioSession &s) {
             s.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 1000));
             s.AddTransaction(Row(Day(2026, 7, 2), "BUY", "GOLD", 0.5, 300));
         },
         [](TVTRPortfolioSession &s) {
             s.AddTransaction(Row(Day(2026, 7, 3), "SELL", "GOLD", 1, 700));
         },
         QStringLiteral("The sale exceeds the available gold holding of 0.50000000 fine oz.")},
        {"a second plan while one waits",
         [](TVTRPortfolioSession &s) { s.ImplementPlan(Plan(250, 199.6, 202.57)); },
         [](TVTRPortfolioSession &s) { s.ImplementPlan(Plan(100, 50, 50)); },
         QStringLiteral("A weekly plan is already awaiting an updated Silver Gold Bull CSV.\r\n\r\n"
                        "Import the updated CSV before implementing another plan.")},
        {"removing a completed plan",
         // A plan without metal to buy is completed at once.
         [&](TVTRPortfolioSession &s) { target = s.ImplementPlan(Plan(50, 0, 0)).PlanID; },
         [&](TVTRPortfolioSession &s) { s.RemoveAwaitingPlan(target); },
         QStringLiteral("Only a weekly plan awaiting its SGB CSV can be removed.")},
        {"a policy whose targets do not total 100", [](TVTRPortfolioSession &) {},
         [&](TVTRPortfolioSession &s) { s.SavePolicy(unbalanced); },
         QStringLiteral("Gold, silver, and cash targets must total 100%. The current total is "
                        "102.00%.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world;
        TVTRPortfolioSession &session = world.Session();
        row.Arrange(session);
        // State is captured after Arrange and just before Act, so only the refused action can make
        // it differ.
        const QStringList stored = StoredState(world.Database().Connection());
        const TVTRPortfolioSummary summary = session.Summary();
        const QStringList log = LogMessages();
        TVTRSessionSignals emitted(session);

        // Each refusal throws exactly the user-facing message of its case.
        EXPECT_EQ(ErrorOf([&] { row.Act(session); }), row.Error);

        EXPECT_EQ(emitted.Names(), QStringList());
        EXPECT_EQ(StoredState(world.Database().Connection()), stored);
        EXPECT_EQ(session.Summary().CashBalanceCAD, summary.CashBalanceCAD);
        EXPECT_EQ(session.Summary().GoldFineOunces, summary.GoldFineOunces);
        // Still 1.0 even in the policy case, because the unbalanced policy was never saved.
        EXPECT_EQ(session.PolicyVersion(), QStringLiteral("1.0"));
        // A refusal leaves no log line.
        EXPECT_EQ(LogMessages(), log);
    }
}

// What is stored stays stored: a failure after it (valuing the ledger again, or a view that
// follows the change) is reported, once for one change, and the action returns normally.
TEST(PortfolioSessionTest, AFailureAfterAStoredChangeIsReportedOnceAndNotThrown)
{
    // Simulates a view that fails while following a signal by reporting the error itself. Using
    // the session as the connection's context ties the handler's life to the session, and AText
    // points at a string literal.
    const auto failingView = [](TVTRPortfolioSession &ASession, auto ASignal, const char *AText) {
        QObject::connect(&ASession, ASignal, &ASession, [&ASession, AText] {
            const EVTRError error {QString::fromLatin1(AText)};
            ASession.ReportFollowUpFailure(&error);
        });
    };
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRSessionFixture &)> Arrange;
        std::function<void(TVTRPortfolioSession &)> Act;
        QStringList Signals;
        QString Reported;
        QStringList Stored;
    };
    // In the first case both views fail, but one report is expected and it names the first
    // failure, because SummaryChanged comes before LedgerChanged.
    const TCase cases[] = {
        {"two views fail on one added row",
         [&](TVTRSessionFixture &AWorld) {
             failingView(AWorld.Session(), &TVTRPortfolioSession::SummaryChanged, "totals failed");
             failingView(AWorld.Session(), &TVTRPortfolioSession::LedgerChanged, "list failed");
         },
         [](TVTRPortfolioSession &ASession) {
             ASession.AddTransaction(Row(Day(2026, 7, 1), "CONTRIBUTION", "CASH", 0, 500));
         },
         {SummarySignal, LedgerSignal},
         QStringLiteral("The change was saved, but the window could not be brought up to date: "
                        "totals failed"),
         {QStringLiteral("transaction 1 CONTRIBUTION 500.0 0.0 MANUAL")}},
        {"a plan whose view fails",
         [&](TVTRSessionFixture &AWorld) {
             failingView(AWorld.Session(), &TVTRPortfolioSession::PlanCalculated,
                         "plan text failed");
         },
         [](TVTRPortfolioSession &ASession) {
             ASession.RecordCalculatedPlan(PlanPricedAt(3500, 45, Day(2026, 7, 17)), false);
         },
         // Calculating a plan stores nothing, and the report does not claim it did.
         {QStringLiteral("PlanCalculated"), SummarySignal},
         QStringLiteral("plan text failed"),
         {}},
        {"a new currency whose views fail",
         [&](TVTRSessionFixture &AWorld) {
             // MarketReset is sent before SummaryChanged, so "cards failed" is the failure that
             // gets reported.
             failingView(AWorld.Session(), &TVTRPortfolioSession::MarketReset, "cards failed");
             failingView(AWorld.Session(), &TVTRPortfolioSession::SummaryChanged, "totals failed");
         },
         [](TVTRPortfolioSession &ASession) { ASession.ChangeBaseCurrency(TVTRBaseCurrency::USD); },
         {QStringLiteral("BaseCurrencyChanged"), QStringLiteral("MarketReset"), SummarySignal,
          QStringLiteral("QuotesOutdated")},
         QStringLiteral("The change was saved, but the window could not be brought up to date: "
                        "cards failed"),
         {}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world;
        row.Arrange(world);
        TVTRSessionSignals emitted(world.Session());
        // Each action returns normally despite the failing views.
        EXPECT_EQ(ErrorOf([&] { row.Act(world.Session()); }), QString());
        EXPECT_EQ(emitted.Names(), row.Signals);
        ASSERT_EQ(world.Reported().size(), 1) << world.Reported().join('\n').toStdString();
        EXPECT_TRUE(world.Reported()[0].contains(row.Reported))
            << world.Reported()[0].toStdString();
        // "was saved" must appear exactly when something was stored, and never for a plan
        // calculation.
        EXPECT_EQ(world.Reported()[0].contains(QStringLiteral("was saved")),
                  row.Reported.contains(QStringLiteral("was saved")));
        if (!row.Stored.isEmpty()) {
            EXPECT_EQ(QueryLines(world.Database().Connection(),
                                 {"SELECT 'transaction', id, transaction_type, original_amount, "
                                  "fine_ounces, source FROM transactions"}),
                      row.Stored);
        }
    }
    // The change went through all the same.
    TVTRSessionFixture world;
    // With the table gone the ledger cannot be read again, yet the currency is still stored and
    // the session switches to it.
    world.Database().Connection().exec("DROP TABLE transactions");
    world.Session().ChangeBaseCurrency(TVTRBaseCurrency::USD);
    EXPECT_EQ(world.Database().GetBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(world.Session().BaseCurrency(), TVTRBaseCurrency::USD);
}

TEST(PortfolioSessionTest, ASavedPolicyIsStoredLoggedAndAnnounced)
{
    TVTRSessionFixture world;
    TVTRPortfolioSession &session = world.Session();
    TVTRSessionSignals emitted(session);
    TVTRPolicySettings policy = SeedPolicy();
    policy.PolicyVersion = QStringLiteral("2.0");
    policy.WeeklyContributionAmount = 350;
    QString versionSeen;
    QObject context;
    // Reads the version while PolicyChanged is being handled, which proves the session already
    // holds the new policy then.
    QObject::connect(&session, &TVTRPortfolioSession::PolicyChanged, &context,
                     [&] { versionSeen = session.PolicyVersion(); });

    session.SavePolicy(policy);

    // A policy change sends only PolicyChanged, with no summary refresh.
    EXPECT_EQ(emitted.Names(), QStringList({QStringLiteral("PolicyChanged")}));
    EXPECT_EQ(versionSeen, QStringLiteral("2.0"));
    EXPECT_EQ(world.Database().GetPolicyVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(world.Database().LoadPolicy().WeeklyContributionAmount, 350);
    EXPECT_TRUE(
        LogMessages().contains(QStringLiteral("[INFO] Investment policy saved as version 2.0.")))
        << LogMessages().join(QLatin1Char('\n')).toStdString();
}

TEST(PortfolioSessionTest, ChangingTheBaseCurrencyStoresItAndEmptiesTheQuotes)
{
    // The order a receiver relies on: the new currency first, then the emptied quotes, a revalued
    // summary, and finally QuotesOutdated.
    const QStringList changed {QStringLiteral("BaseCurrencyChanged"), QStringLiteral("MarketReset"),
                               SummarySignal, QStringLiteral("QuotesOutdated")};
    struct TCase
    {
        const char *Name;
        const char *Stored;
        TVTRBaseCurrency Target;
        QStringList Signals;
        QString StoredAfter;
        QStringList LogLines;
    };
    const TCase cases[] = {
        {"CAD to USD",
         "CAD",
         TVTRBaseCurrency::USD,
         changed,
         QStringLiteral("USD"),
         {QStringLiteral("[INFO] Portfolio currency changed from CAD to USD.")}},
        {"USD to CAD",
         "USD",
         TVTRBaseCurrency::CAD,
         changed,
         QStringLiteral("CAD"),
         {QStringLiteral("[INFO] Portfolio currency changed from USD to CAD.")}},
        {"CAD in use", "CAD", TVTRBaseCurrency::CAD, {}, QStringLiteral("CAD"), {}},
        {"USD in use", "USD", TVTRBaseCurrency::USD, {}, QStringLiteral("USD"), {}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world(QString::fromLatin1(row.Stored));
        TVTRPortfolioSession &session = world.Session();
        // Quotes in the stored currency and a plan priced by hand, so a real change has something
        // to clear.
        session.ApplyMarketSnapshot(Quotes(row.Stored, 3000, 40, 1.35));
        session.RecordCalculatedPlan(PlanPricedAt(3500, 45, Day(2026, 7, 10)), false);
        TVTRSessionSignals emitted(session);
        // What a receiver finds while each signal is handled.
        QStringList seen;
        QObject context;
        // The database and the session already hold the new currency when BaseCurrencyChanged is
        // handled.
        QObject::connect(&session, &TVTRPortfolioSession::BaseCurrencyChanged, &context, [&] {
            seen << QStringLiteral("stored %1, session %2")
                        .arg(world.Database().GetBaseCurrency(), session.BaseCurrencyCode());
        });
        QObject::connect(&session, &TVTRPortfolioSession::MarketReset, &context, [&] {
            seen << QStringLiteral("quotes in %1, %2")
                        .arg(session.MarketSnapshot().QuoteCurrency,
                             session.MarketSnapshot().HasAnyData() ? "some" : "none");
        });

        session.ChangeBaseCurrency(row.Target);

        EXPECT_EQ(emitted.Names(), row.Signals);
        EXPECT_EQ(world.Database().GetBaseCurrency(), row.StoredAfter);
        EXPECT_EQ(session.BaseCurrencyCode(), row.StoredAfter);
        QStringList logged;
        // Only the currency-change lines count, since the setup logs other things as well.
        for (const QString &line : LogMessages())
            if (line.contains(QStringLiteral("currency changed")))
                logged << line;
        EXPECT_EQ(logged, row.LogLines);
        // Asking for the currency already in use does nothing: no signal, no log line, and the
        // quotes and manual prices stay.
        if (row.Signals.isEmpty()) {
            // Nothing happened: the quotes and the prices typed in still value the portfolio.
            EXPECT_EQ(seen, QStringList());
            EXPECT_EQ(session.MarketSnapshot().GoldPrice, 3000);
            EXPECT_EQ(session.PriceSource(), QStringLiteral("MANUAL"));
        } else {
            EXPECT_EQ(seen,
                      QStringList({QStringLiteral("stored %1, session %1").arg(row.StoredAfter),
                                   QStringLiteral("quotes in %1, none").arg(row.StoredAfter)}));
            EXPECT_EQ(session.MarketSnapshot().QuoteCurrency, row.StoredAfter);
            EXPECT_FALSE(session.MarketSnapshot().HasAnyData());
            // A change drops the prices typed in, so valuation goes back to the server.
            EXPECT_EQ(session.PriceSource(), QStringLiteral("SERVER"));
        }
    }
}

// A failed import may have kept rows, so the views still follow the ledger; their failures
// then only belong in the log, because the import's own error is about to be shown.
TEST(PortfolioSessionTest, AnImportThatFailsStillRefreshesQuietlyAndThrows)
{
    const QString context = QStringLiteral("Refreshing after the import");
    struct TCase
    {
        const char *Name;
        const char *File;
        QString Error;
        bool Quiet;
    };
    const TCase cases[] = {
        {"a file of another format", "unknown_format.csv",
         QStringLiteral("The Silver Gold Bull CSV format was not recognized.\r\n\r\n"
                        "Detected columns:\r\nWhen, What, Qty"),
         true},
        {"a file that is not there", "no_such_file.csv",
         QStringLiteral("The selected CSV file does not exist."), true},
        {"the dealer's history", "sgb_history.csv", QString(), false},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world;
        TVTRPortfolioSession &session = world.Session();
        QStringList seen;
        QObject receiver;
        // Records, for each view signal, whether refreshes are quiet and what failure context is
        // set while it is handled.
        const auto record = [&](const char *ASignal) {
            seen << QStringLiteral("%1 %2 '%3'")
                        .arg(QLatin1String(ASignal), session.RefreshesAreQuiet() ? "quiet" : "loud",
                             session.RefreshFailureContext());
        };
        QObject::connect(&session, &TVTRPortfolioSession::SummaryChanged, &receiver,
                         [&] { record("SummaryChanged"); });
        QObject::connect(&session, &TVTRPortfolioSession::LedgerChanged, &receiver,
                         [&] { record("LedgerChanged"); });

        EXPECT_EQ(ErrorOf([&] {
                      ImportNow(session, ImportFile(row.File), 1.35,
                                TVTRSgbImportPage::Transactions, context);
                  }),
                  row.Error);

        // Failed imports refresh quietly with the caller's context. The successful import
        // refreshes loudly with an empty context.
        const QString during
            = row.Quiet ? QStringLiteral("quiet '%1'").arg(context) : QStringLiteral("loud ''");
        EXPECT_EQ(seen,
                  QStringList({QStringLiteral("SummaryChanged ") + during,
                               QStringLiteral("LedgerChanged ") + during}));
        // Quiet mode and its context end with the import, whether it failed or not.
        EXPECT_FALSE(session.RefreshesAreQuiet());
        EXPECT_EQ(session.RefreshFailureContext(), QString());
    }
}

} // namespace
} // namespace vtr
