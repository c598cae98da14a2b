/*
 * Tests the weekly plan repository against a database prepared by the planning fixture. Store
 * writes rows straight into weekly_plans with fixed calculation columns, so tests can set dates,
 * statuses, portfolios, rates and transaction links that the repository's own add call would not
 * produce. ListedIds and Listed read those rows back through LoadRecentPlans. The tests treat
 * portfolio 1 as the active one; AddOtherPortfolio adds portfolio 7, whose rows every repository
 * call is expected to ignore. The cases cover storing and reading a calculation, when a plan waits
 * for a CSV, the one-awaiting-plan rule, linking, completing, deleting, list order and limits,
 * read-time conversions, and the need for an active portfolio.
 */
#include "planning_fixture.h"

#include <QRegularExpression>

#include <optional>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::PlanInput;
using test::PlanResult;

// The refusal expected when a plan already awaits a CSV; its paragraphs are separated by CRLF
// pairs.
const QString AwaitingRefusal
    = QStringLiteral("A weekly plan is already awaiting an updated Silver Gold Bull CSV.\r\n\r\n"
                     "Import the updated CSV before implementing another plan.");

// A stored plan written by hand, for the reading rules and the ordering.
struct TStoredPlan
{
    qint64 PortfolioID = 1;
    const char *PlanDate = "2026-07-17";
    const char *Currency = "CAD";
    // Left empty, the rate is not bound and the column stays NULL, which the read rules treat as
    // having no rate.
    std::optional<double> UsdCadRate;
    const char *Status = "AWAITING_CSV";
    // Awaiting plans are completed in order of this timestamp, so the completion test varies it.
    const char *ImplementedUtc = "2026-07-17T10:00:00.000Z";
    double ActualGoldCAD = 0;
    double ActualSilverCAD = 0;
    // Left empty, no contribution transaction is linked and the column stays NULL.
    std::optional<qint64> ContributionTransactionID;
};

class WeeklyPlanRepositoryTest : public test::PlanningTest
{
protected:
    // Every calculation column gets a fixed value: contribution 100, prices 3500 and 40,
    // recommended 50/40/10, and projected 45/35/20 percent. Named parameters that are never bound
    // are NULL in SQLite, which is how the optional fields store NULL. The returned rowid is the
    // plan ID.
    qint64 Store(const TStoredPlan &APlan)
    {
        SQLite::Statement insert(
            Connection(),
            "INSERT INTO weekly_plans (portfolio_id, plan_date, base_currency, usd_cad_rate, "
            "contribution_amount, gold_spot_price, silver_spot_price, current_gold_value, "
            "current_silver_value, current_cash_value, recommended_gold_amount, "
            "recommended_silver_amount, recommended_cash_retained, projected_gold_percent, "
            "projected_silver_percent, projected_cash_percent, actual_gold_amount_cad, "
            "actual_silver_amount_cad, status, implemented_utc, contribution_transaction_id) "
            "VALUES (:portfolio, :date, :currency, :rate, 100, 3500, 40, 0, 0, 0, 50, 40, 10, 45, "
            "35, 20, :gold, :silver, :status, :implemented, :transaction)");
        insert.bind(":portfolio", static_cast<int64_t>(APlan.PortfolioID));
        insert.bind(":date", APlan.PlanDate);
        insert.bind(":currency", APlan.Currency);
        if (APlan.UsdCadRate)
            insert.bind(":rate", *APlan.UsdCadRate);
        insert.bind(":gold", APlan.ActualGoldCAD);
        insert.bind(":silver", APlan.ActualSilverCAD);
        insert.bind(":status", APlan.Status);
        insert.bind(":implemented", APlan.ImplementedUtc);
        if (APlan.ContributionTransactionID)
            insert.bind(":transaction", static_cast<int64_t>(*APlan.ContributionTransactionID));
        insert.exec();
        return Connection().getLastInsertRowid();
    }

    // The count is passed through unchanged, so tests see how the repository treats zero, negative
    // and large limits.
    QList<qint64> ListedIds(int AMaximumCount)
    {
        QList<qint64> ids;
        for (const TVTRWeeklyPlanRecord &plan : Plans().LoadRecentPlans(AMaximumCount))
            ids.append(plan.ID);
        return ids;
    }

    // 100000 is large enough to list every row these tests store. When the ID is absent, the test
    // records a failure and gets a default record back.
    TVTRWeeklyPlanRecord Listed(qint64 APlanID)
    {
        for (const TVTRWeeklyPlanRecord &plan : Plans().LoadRecentPlans(100000)) {
            if (plan.ID == APlanID)
                return plan;
        }
        ADD_FAILURE() << "plan " << APlanID << " is not listed";
        return {};
    }
};

TEST(WeeklyPlanRepositoryConstructionTest, RequiresAConnection)
{
    // The constructor itself throws when given a null connection.
    EXPECT_EQ(ErrorOf([] { TVTRWeeklyPlanRepository repository(nullptr); }),
              QStringLiteral("A database connection is required for weekly plans."));
}

TEST_F(WeeklyPlanRepositoryTest, StoresTheCalculationAndReadsItBack)
{
    TVTRWeeklyPlanInput input = PlanInput(250);
    // The blanks and lower case are normalised, so the currency reads back as "USD".
    input.BaseCurrency = QStringLiteral(" usd ");
    // The 0.75-day time part is dropped: plan_date is stored as a date only and reads back as
    // midnight of 2026-07-17.
    input.PlanDate = Day(2026, 7, 17) + 0.75;
    const TVTRWeeklyPlanResult result = PlanResult(199.6, 202.57);
    const qint64 id = Plans().AddImplementedPlan(input, result, 1.35);
    ASSERT_GT(id, 0);
    EXPECT_EQ(PlanColumn(id, "plan_date"), "2026-07-17");
    // With 199.6 of gold recommended, the plan waits for a CSV, so completed_utc is NULL.
    EXPECT_EQ(PlanColumn(id, "completed_utc"), "<null>");

    // A count of 0 falls back to the default limit of 20, as the listing test shows.
    const QList<TVTRWeeklyPlanRecord> plans = Plans().LoadRecentPlans(0);
    ASSERT_EQ(plans.size(), 1);
    const TVTRWeeklyPlanRecord &plan = plans.first();
    EXPECT_EQ(plan.ID, id);
    EXPECT_EQ(plan.PlanDate, Day(2026, 7, 17));
    EXPECT_EQ(plan.BaseCurrency, QStringLiteral("USD"));
    EXPECT_EQ(plan.ContributionAmount, 250);
    EXPECT_EQ(plan.UsdCadRate, 1.35);
    EXPECT_EQ(plan.GoldSpotPrice, 3500);
    EXPECT_EQ(plan.SilverSpotPrice, 40);
    EXPECT_EQ(plan.GoldPremiumPerOunce, 71.04);
    EXPECT_EQ(plan.SilverPremiumPerOunce, 1.42);
    EXPECT_EQ(plan.CurrentGoldValue, 1000);
    EXPECT_EQ(plan.CurrentSilverValue, 500);
    EXPECT_EQ(plan.CurrentCashValue, 300);
    EXPECT_EQ(plan.RecommendedGoldAmount, 199.6);
    EXPECT_EQ(plan.RecommendedSilverAmount, 202.57);
    EXPECT_EQ(plan.RecommendedCashRetained, result.CashRetainedAmount);
    EXPECT_EQ(plan.EstimatedGoldFineOunces, result.EstimatedGoldFineOunces);
    EXPECT_EQ(plan.EstimatedSilverFineOunces, result.EstimatedSilverFineOunces);
    EXPECT_EQ(plan.ProjectedGoldPercent, 49.5);
    EXPECT_EQ(plan.ProjectedSilverPercent, 30.25);
    EXPECT_EQ(plan.ProjectedCashPercent, 20.25);
    // Actual amounts stay zero until CompleteOldestAwaitingPlan fills them in.
    EXPECT_EQ(plan.ActualGoldAmount, 0);
    EXPECT_EQ(plan.ActualSilverFineOunces, 0);
    EXPECT_EQ(plan.Status, QStringLiteral("AWAITING_CSV"));
    EXPECT_EQ(plan.ContributionTransactionID, 0);
    // ImplementedUtc is the insert time in UTC, with milliseconds and a trailing Z.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"))
                    .match(plan.ImplementedUtc)
                    .hasMatch())
        << plan.ImplementedUtc.toStdString();
    EXPECT_EQ(plan.CompletedUtc, QString());
}

// A plan waits for the CSV only when an amount reaches 0.005. At 0.004 for both metals, it is
// completed at once with completed_utc equal to implemented_utc. A rate of 0 is stored as NULL.
TEST_F(WeeklyPlanRepositoryTest, WaitsForTheCsvOnlyWhenMetalIsBought)
{
    struct TCase
    {
        double Gold;
        double Silver;
        const char *Status;
    };
    const TCase cases[] = {
        {0, 0, "COMPLETED"},       {0.004, 0, "COMPLETED"},    {0.004, 0.004, "COMPLETED"},
        {0.01, 0, "AWAITING_CSV"}, {0, 0.005, "AWAITING_CSV"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(testing::Message() << row.Gold << " / " << row.Silver);
        // Each row clears the table, because an earlier awaiting plan would make the next add
        // throw the refusal.
        Exec("DELETE FROM weekly_plans");
        const qint64 id
            = Plans().AddImplementedPlan(PlanInput(), PlanResult(row.Gold, row.Silver), 0);
        EXPECT_EQ(PlanColumn(id, "status"), row.Status);
        EXPECT_EQ(PlanColumn(id, "usd_cad_rate"), "<null>");
        const std::string implemented = PlanColumn(id, "implemented_utc");
        const std::string completed = PlanColumn(id, "completed_utc");
        if (std::string(row.Status) == "COMPLETED")
            EXPECT_EQ(completed, implemented);
        else
            EXPECT_EQ(completed, "<null>");
        EXPECT_EQ(Plans().HasAwaitingCsvPlan(), std::string(row.Status) == "AWAITING_CSV");
    }
}

TEST_F(WeeklyPlanRepositoryTest, RefusesASecondAwaitingPlan)
{
    AddOtherPortfolio();
    // An awaiting plan of portfolio 7 does not count toward the active portfolio's awaiting state.
    TStoredPlan otherPortfolios;
    otherPortfolios.PortfolioID = 7;
    Store(otherPortfolios);
    EXPECT_FALSE(Plans().HasAwaitingCsvPlan());

    Plans().AddImplementedPlan(PlanInput(), PlanResult(100, 0), 0);
    EXPECT_TRUE(Plans().HasAwaitingCsvPlan());
    // The refusal applies even to a plan that buys no metal, and no row is added, so the table
    // keeps the other portfolio's plan and the first one.
    EXPECT_EQ(ErrorOf([&] { Plans().AddImplementedPlan(PlanInput(), PlanResult(0, 0), 0); }),
              AwaitingRefusal);
    EXPECT_EQ(Count("weekly_plans"), 2);
}

TEST_F(WeeklyPlanRepositoryTest, LinksOnlyItsOwnPlanToATransaction)
{
    const qint64 transaction = AddContribution(100);
    const qint64 plan = Plans().AddImplementedPlan(PlanInput(), PlanResult(0, 0), 0);
    AddOtherPortfolio();
    TStoredPlan other;
    other.PortfolioID = 7;
    const qint64 otherPlan = Store(other);

    // Zero IDs and another portfolio's plan are ignored without an exception, since an exception
    // would fail the test here. Only the active portfolio's own plan gets the link.
    Plans().LinkContributionTransaction(0, transaction);
    Plans().LinkContributionTransaction(plan, 0);
    EXPECT_EQ(PlanColumn(plan, "contribution_transaction_id"), "<null>");
    Plans().LinkContributionTransaction(otherPlan, transaction);
    EXPECT_EQ(PlanColumn(otherPlan, "contribution_transaction_id"), "<null>");
    Plans().LinkContributionTransaction(plan, transaction);
    EXPECT_EQ(PlanColumn(plan, "contribution_transaction_id"), std::to_string(transaction));
}

// Three awaiting plans of portfolio 1 and an older one of portfolio 7. The oldest and
// tiedWithOldest share a timestamp, and the lower ID is completed first.
TEST_F(WeeklyPlanRepositoryTest, CompletesTheOldestAwaitingPlanFirst)
{
    AddOtherPortfolio();
    TStoredPlan plan;
    plan.ImplementedUtc = "2026-07-10T10:00:00.000Z";
    const qint64 newest = Store(plan);
    plan.ImplementedUtc = "2026-07-03T10:00:00.000Z";
    const qint64 oldest = Store(plan);
    const qint64 tiedWithOldest = Store(plan);
    plan.PortfolioID = 7;
    plan.ImplementedUtc = "2026-01-01T10:00:00.000Z";
    const qint64 otherPortfolios = Store(plan);

    // When both amounts are zero or negative, nothing is completed and 0 is returned, whatever the
    // ounces are.
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(0, 0, 0.5, 0.5), 0);
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(-1, -2, 0, 0), 0);
    EXPECT_EQ(PlanColumn(oldest, "status"), "AWAITING_CSV");

    // The return value is the completed plan's ID. Amounts and ounces are written into that row,
    // and completed_utc is set.
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(270, 0, 0.075, 0), oldest);
    EXPECT_EQ(PlanColumn(oldest, "status"), "COMPLETED");
    EXPECT_EQ(PlanColumn(oldest, "actual_gold_amount_cad"), "270.0");
    EXPECT_EQ(PlanColumn(oldest, "actual_silver_amount_cad"), "0.0");
    EXPECT_EQ(PlanColumn(oldest, "actual_gold_fine_ounces"), "0.075");
    EXPECT_NE(PlanColumn(oldest, "completed_utc"), "<null>");
    EXPECT_EQ(PlanColumn(tiedWithOldest, "status"), "AWAITING_CSV");

    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(0, 41.42, 0, 1), tiedWithOldest);
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(10, 10, 0, 0), newest);
    // Once every awaiting plan of the active portfolio is completed, 0 is returned, and portfolio
    // 7's older plan stays awaiting.
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(10, 10, 0, 0), 0);
    EXPECT_EQ(PlanColumn(otherPortfolios, "status"), "AWAITING_CSV");
}

TEST_F(WeeklyPlanRepositoryTest, DeletesOnlyAnAwaitingPlanOfTheActivePortfolio)
{
    const qint64 transaction = AddContribution(100);
    const qint64 otherTransaction = AddOtherPortfolio();
    TStoredPlan plan;
    plan.ContributionTransactionID = transaction;
    const qint64 awaiting = Store(plan);
    plan.ContributionTransactionID = std::nullopt;
    plan.Status = "COMPLETED";
    const qint64 completed = Store(plan);
    plan.Status = "AWAITING_CSV";
    plan.PortfolioID = 7;
    plan.ContributionTransactionID = otherTransaction;
    const qint64 otherPortfolios = Store(plan);

    struct TCase
    {
        qint64 PlanID;
        const char *Message;
    };
    // A non-positive ID gets the "Select" message. A completed plan, another portfolio's plan and
    // a missing ID all get the "Only" message, and no row is removed.
    const TCase refusals[] = {
        {0, "Select an awaiting weekly plan to remove."},
        {-4, "Select an awaiting weekly plan to remove."},
        {completed, "Only a weekly plan awaiting its SGB CSV can be removed."},
        {otherPortfolios, "Only a weekly plan awaiting its SGB CSV can be removed."},
        {otherPortfolios + 100, "Only a weekly plan awaiting its SGB CSV can be removed."},
    };
    for (const TCase &row : refusals) {
        SCOPED_TRACE(row.PlanID);
        EXPECT_EQ(ErrorOf([&] { Plans().DeleteAwaitingPlan(row.PlanID); }),
                  QString::fromLatin1(row.Message));
    }
    EXPECT_EQ(Count("weekly_plans"), 3);

    // Deleting returns the linked contribution transaction ID, which leaves deleting that
    // transaction to the caller.
    EXPECT_EQ(Plans().DeleteAwaitingPlan(awaiting), transaction);
    EXPECT_EQ(Count("weekly_plans"), 2);
    // The ledger row is the caller's to delete.
    EXPECT_EQ(Count("transactions"), 2);

    plan.PortfolioID = 1;
    plan.ContributionTransactionID = std::nullopt;
    // An awaiting plan with no linked transaction returns 0 when deleted.
    EXPECT_EQ(Plans().DeleteAwaitingPlan(Store(plan)), 0);
}

TEST_F(WeeklyPlanRepositoryTest, ListsTheNewestPlansFirst)
{
    AddOtherPortfolio();
    TStoredPlan plan;
    plan.Status = "COMPLETED";
    plan.PlanDate = "2026-07-17";
    const qint64 firstOnLatest = Store(plan);
    plan.PlanDate = "2026-07-03";
    const qint64 earliest = Store(plan);
    plan.PlanDate = "2026-07-17";
    const qint64 secondOnLatest = Store(plan);
    plan.PortfolioID = 7;
    plan.PlanDate = "2026-08-01";
    Store(plan);

    // Plans are ordered by plan_date descending, then by ID descending within a date. Portfolio
    // 7's later plan is left out.
    EXPECT_EQ(ListedIds(0), QList<qint64>({secondOnLatest, firstOnLatest, earliest}));
    EXPECT_EQ(ListedIds(2), QList<qint64>({secondOnLatest, firstOnLatest}));

    plan.PortfolioID = 1;
    plan.PlanDate = "2025-01-01";
    for (int i = 0; i < 22; ++i)
        Store(plan);
    // Zero and negative limits fall back to 20. A limit of 24 is honoured, and 100000 returns all
    // 25 rows (3 + 22).
    EXPECT_EQ(ListedIds(0).size(), 20);
    EXPECT_EQ(ListedIds(-3).size(), 20);
    EXPECT_EQ(ListedIds(24).size(), 24);
    EXPECT_EQ(ListedIds(100000).size(), 25);
}

// USD plans with a positive rate have their stored CAD actuals divided by the rate: 270 / 1.35 =
// 200 and 250 / 1.25 = 200. A NULL or zero rate leaves them in CAD, and CAD plans ignore any rate.
// A trailing time and slash separators still read as the date, while an impossible, short,
// lettered, year-zero or empty date reads as 0.
TEST_F(WeeklyPlanRepositoryTest, ReadsStoredValuesByItsRules)
{
    struct TCase
    {
        const char *Name;
        const char *PlanDate;
        const char *Currency;
        std::optional<double> Rate;
        double ActualCAD;
        TDateTime ExpectedDate;
        double ExpectedActual;
    };
    const TCase cases[] = {
        {"USD at 1.35", "2026-07-17", "USD", 1.35, 270, Day(2026, 7, 17), 200},
        {"USD at 1.25", "2026-07-17", "USD", 1.25, 250, Day(2026, 7, 17), 200},
        {"USD without a rate stays CAD", "2026-07-17", "USD", std::nullopt, 250, Day(2026, 7, 17),
         250},
        {"USD with a zero rate stays CAD", "2026-07-17", "USD", 0.0, 250, Day(2026, 7, 17), 250},
        {"CAD ignores its rate", "2026-07-17", "CAD", 1.35, 270, Day(2026, 7, 17), 270},
        {"an impossible date", "2026-02-30", "CAD", std::nullopt, 0, 0, 0},
        {"a short date", "2026-7-17", "CAD", std::nullopt, 0, 0, 0},
        {"letters in the year", "20x6-07-17", "CAD", std::nullopt, 0, 0, 0},
        {"year zero", "0000-01-01", "CAD", std::nullopt, 0, 0, 0},
        {"an empty date", "", "CAD", std::nullopt, 0, 0, 0},
        {"a time after the date", "2026-02-28T23:59:59Z", "CAD", std::nullopt, 0, Day(2026, 2, 28),
         0},
        {"other separators", "2026/02/28", "CAD", std::nullopt, 0, Day(2026, 2, 28), 0},
        {"a leap day", "2028-02-29", "CAD", std::nullopt, 0, Day(2028, 2, 29), 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TStoredPlan stored;
        stored.Status = "COMPLETED";
        stored.PlanDate = row.PlanDate;
        stored.Currency = row.Currency;
        stored.UsdCadRate = row.Rate;
        stored.ActualGoldCAD = row.ActualCAD;
        // Silver is stored at twice gold, so both actual columns are checked through the same
        // conversion.
        stored.ActualSilverCAD = row.ActualCAD * 2;
        const TVTRWeeklyPlanRecord plan = Listed(Store(stored));
        EXPECT_EQ(plan.PlanDate, row.ExpectedDate);
        EXPECT_DOUBLE_EQ(plan.ActualGoldAmount, row.ExpectedActual);
        EXPECT_DOUBLE_EQ(plan.ActualSilverAmount, row.ExpectedActual * 2);
        // A NULL rate reads back as 0.
        EXPECT_EQ(plan.UsdCadRate, row.Rate.value_or(0));
        EXPECT_EQ(plan.ContributionTransactionID, 0);
        EXPECT_EQ(plan.CompletedUtc, QString());
    }
}

TEST_F(WeeklyPlanRepositoryTest, NeedsAnActivePortfolio)
{
    // Removing the setting leaves no active portfolio, so each call below should throw.
    Exec("DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");
    const QString message = QStringLiteral("No active portfolio is configured.");
    EXPECT_EQ(ErrorOf([&] { Plans().HasAwaitingCsvPlan(); }), message);
    EXPECT_EQ(ErrorOf([&] { Plans().AddImplementedPlan(PlanInput(), PlanResult(0, 0), 0); }),
              message);
    EXPECT_EQ(ErrorOf([&] { Plans().LoadRecentPlans(0); }), message);
    EXPECT_EQ(ErrorOf([&] { Plans().DeleteAwaitingPlan(1); }), message);
    EXPECT_EQ(ErrorOf([&] { Plans().CompleteOldestAwaitingPlan(10, 0, 0, 0); }), message);
    // With both amounts zero, the call returns 0 without the error, so that case is settled before
    // the active portfolio is looked up.
    EXPECT_EQ(Plans().CompleteOldestAwaitingPlan(0, 0, 0, 0), 0);
    EXPECT_EQ(Count("weekly_plans"), 0);
}

} // namespace
} // namespace vtr
