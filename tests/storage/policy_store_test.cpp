/*
 * Tests policy validation and the database's storage of the active portfolio's policy, base
 * currency and refresh interval. ValidatePolicy is checked by applying one change per case to the
 * seed policy and comparing the first message it raises. PolicyStoreTest runs against an
 * initialized database with a fixed clock, reads results through TVTRDatabase and through raw SQL,
 * and edits the active_portfolio_id setting and table rows by hand to reach missing-row and
 * failure paths. Failed saves are checked to leave every stored policy and band row exactly as it
 * was, and a second portfolio is checked never to be touched.
 */
#include "support/qt_printers.h"

#include "core/errors.h"
#include "storage/database.h"
#include "storage/policy_settings.h"
#include "storage/seed_policy.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vtr {
namespace {

using test::ErrorOf;
using test::SeedPolicy;

// Exact comparisons on purpose: a saved policy must read back without rounding.
void ExpectSamePolicy(const TVTRPolicySettings &AActual, const TVTRPolicySettings &AExpected)
{
    EXPECT_EQ(AActual.PolicyVersion, AExpected.PolicyVersion);
    EXPECT_EQ(AActual.WeeklyContributionAmount, AExpected.WeeklyContributionAmount);
    EXPECT_EQ(AActual.RebalanceMethod, AExpected.RebalanceMethod);
    EXPECT_EQ(AActual.AvoidRoutineSales, AExpected.AvoidRoutineSales);
    EXPECT_EQ(AActual.GoldMinimum, AExpected.GoldMinimum);
    EXPECT_EQ(AActual.GoldTarget, AExpected.GoldTarget);
    EXPECT_EQ(AActual.GoldMaximum, AExpected.GoldMaximum);
    EXPECT_EQ(AActual.SilverMinimum, AExpected.SilverMinimum);
    EXPECT_EQ(AActual.SilverTarget, AExpected.SilverTarget);
    EXPECT_EQ(AActual.SilverMaximum, AExpected.SilverMaximum);
    EXPECT_EQ(AActual.CashMinimum, AExpected.CashMinimum);
    EXPECT_EQ(AActual.CashTarget, AExpected.CashTarget);
    EXPECT_EQ(AActual.CashMaximum, AExpected.CashMaximum);
    EXPECT_EQ(AActual.CashAbsoluteMinimum, AExpected.CashAbsoluteMinimum);
}

// Many cases break two rules at once, so the expected message fixes the order: version,
// contribution, method, gold band, silver band, cash band, cash floor, then the targets total.
TEST(ValidatePolicyTest, RulesRunInOrderWithTheirMessages)
{
    // A NaN target must fail the silver range check rather than slip through a comparison.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRPolicySettings &)> Change;
        QString Message;
    };
    const TCase cases[] = {
        {"seed policy", [](TVTRPolicySettings &) {}, {}},
        {"blank version before a negative contribution",
         [](TVTRPolicySettings &p) {
             p.PolicyVersion = QStringLiteral("   ");
             p.WeeklyContributionAmount = -1;
         },
         QStringLiteral("Policy version cannot be blank.")},
        {"a version of 50 characters",
         [](TVTRPolicySettings &p) {
             // The version is trimmed before its length is checked, so 50 characters with padding
             // pass.
             p.PolicyVersion
                 = QStringLiteral("  ") + QString(50, QLatin1Char('v')) + QStringLiteral("  ");
         },
         {}},
        {"a version of 51 characters before a negative contribution",
         [](TVTRPolicySettings &p) {
             p.PolicyVersion = QString(51, QLatin1Char('v'));
             p.WeeklyContributionAmount = -1;
         },
         QStringLiteral("Policy version cannot be longer than 50 characters.")},
        {"negative contribution before a bad method",
         [](TVTRPolicySettings &p) {
             p.WeeklyContributionAmount = -0.01;
             p.RebalanceMethod = QStringLiteral("SOMETIMES");
         },
         QStringLiteral("Weekly contribution cannot be negative.")},
        {"zero contribution", [](TVTRPolicySettings &p) { p.WeeklyContributionAmount = 0; }, {}},
        {"a contribution of 1e308 before a bad method",
         [](TVTRPolicySettings &p) {
             // Above the upper bound, checked before the method: 1e9 is accepted and 1e308 is
             // refused.
             p.WeeklyContributionAmount = 1e308;
             p.RebalanceMethod = QStringLiteral("SOMETIMES");
         },
         QStringLiteral("Weekly contribution must be 0 or between 0.01 and 1,000,000,000.")},
        {"a contribution of 1e-320",
         [](TVTRPolicySettings &p) { p.WeeklyContributionAmount = 1e-320; },
         QStringLiteral("Weekly contribution must be 0 or between 0.01 and 1,000,000,000.")},
        {"a contribution of a billion",
         [](TVTRPolicySettings &p) { p.WeeklyContributionAmount = 1e9; },
         {}},
        {"a gold target of 1e308", [](TVTRPolicySettings &p) { p.GoldTarget = 1e308; },
         QStringLiteral("Gold allocation percentages must be between 0 and 100.")},
        {"method in lower case",
         [](TVTRPolicySettings &p) { p.RebalanceMethod = QStringLiteral("new_contributions"); },
         QStringLiteral("The rebalance method is invalid.")},
        {"padded method before a broken gold band",
         [](TVTRPolicySettings &p) {
             p.RebalanceMethod = QStringLiteral(" ACTIVE_REBALANCE");
             p.GoldMinimum = -5;
         },
         QStringLiteral("The rebalance method is invalid.")},
        {"active rebalance",
         [](TVTRPolicySettings &p) { p.RebalanceMethod = QStringLiteral("ACTIVE_REBALANCE"); },
         {}},
        {"gold minimum below 0", [](TVTRPolicySettings &p) { p.GoldMinimum = -0.5; },
         QStringLiteral("Gold allocation percentages must be between 0 and 100.")},
        {"gold maximum above 100", [](TVTRPolicySettings &p) { p.GoldMaximum = 100.5; },
         QStringLiteral("Gold allocation percentages must be between 0 and 100.")},
        {"gold minimum above target before the total",
         [](TVTRPolicySettings &p) {
             p.GoldMinimum = 50;
             p.GoldTarget = 45;
         },
         QStringLiteral("Gold minimum cannot exceed its target.")},
        {"gold target above maximum before silver",
         [](TVTRPolicySettings &p) {
             p.GoldTarget = 46;
             p.SilverMinimum = 101;
         },
         QStringLiteral("Gold target cannot exceed its maximum.")},
        {"silver target not a number", [](TVTRPolicySettings &p) { p.SilverTarget = nan; },
         QStringLiteral("Silver allocation percentages must be between 0 and 100.")},
        {"silver minimum above target before cash",
         [](TVTRPolicySettings &p) {
             p.SilverMinimum = 41;
             p.CashMaximum = 19;
         },
         QStringLiteral("Silver minimum cannot exceed its target.")},
        {"cash target above maximum before the floor",
         [](TVTRPolicySettings &p) {
             p.CashMaximum = 19;
             p.CashAbsoluteMinimum = 120;
         },
         QStringLiteral("Cash target cannot exceed its maximum.")},
        {"equal band values",
         [](TVTRPolicySettings &p) { p.GoldMinimum = p.GoldMaximum = 40; },
         {}},
        {"floor above 100", [](TVTRPolicySettings &p) { p.CashAbsoluteMinimum = 100.01; },
         QStringLiteral("The cash absolute minimum must be between 0 and 100.")},
        {"negative floor before the total",
         [](TVTRPolicySettings &p) {
             p.CashAbsoluteMinimum = -1;
             p.CashTarget = 21;
         },
         QStringLiteral("The cash absolute minimum must be between 0 and 100.")},
        {"floor above the cash minimum before the total",
         [](TVTRPolicySettings &p) {
             p.CashAbsoluteMinimum = 15.5;
             p.CashTarget = 21;
         },
         QStringLiteral("The cash absolute minimum cannot exceed the normal cash minimum.")},
        {"floor equal to the cash minimum",
         [](TVTRPolicySettings &p) { p.CashAbsoluteMinimum = 15; },
         {}},
        {"targets within 0.0001 of 100",
         [](TVTRPolicySettings &p) { p.CashTarget = 19.99995; },
         {}},
        {"targets totalling 99.9", [](TVTRPolicySettings &p) { p.CashTarget = 19.9; },
         QStringLiteral(
             "Gold, silver, and cash targets must total 100%. The current total is 99.90%.")},
        {"targets totalling 99.5", [](TVTRPolicySettings &p) { p.CashTarget = 19.5; },
         QStringLiteral(
             "Gold, silver, and cash targets must total 100%. The current total is 99.50%.")},
        {"targets just above the tolerance", [](TVTRPolicySettings &p) { p.CashTarget = 20.0002; },
         QStringLiteral(
             "Gold, silver, and cash targets must total 100%. The current total is 100.00%.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRPolicySettings policy = SeedPolicy();
        row.Change(policy);
        EXPECT_EQ(ErrorOf([&] {
                      // The case messages are built with the en_CA format, so the total prints
                      // with a decimal point and two decimals.
                      ValidatePolicy(policy, TVTRRegionalFormat(QLocale(QStringLiteral("en_CA"))));
                  }),
                  row.Message);
    }
    // The total is printed in the user's own number format.
    TVTRPolicySettings policy = SeedPolicy();
    policy.CashTarget = 19.5;
    EXPECT_EQ(ErrorOf([&] {
                  ValidatePolicy(policy, TVTRRegionalFormat(QLocale(QStringLiteral("de_DE"))));
              }),
              QStringLiteral(
                  "Gold, silver, and cash targets must total 100%. The current total is 99,50%."));
}

class PolicyStoreTest : public test::AppDataTest
{
protected:
    void SetUp() override { FDatabase.Initialize(); }

    // Runs raw SQL on the fixture database's connection; AddOtherPortfolio and several tests pass
    // multiple statements separated by semicolons.
    void Exec(const char *ASql) { ExecSql(FDatabase.Connection(), ASql); }

    std::string Single(const char *ASql) { return Single(FDatabase, ASql); }

    // Returns the first column of the first row as text, or "<no row>"; it is static so the fresh
    // per-case databases of FailedSaveLeavesPolicyAndBandsAsTheyWere can be read too.
    static std::string Single(TVTRDatabase &ADatabase, const char *ASql)
    {
        SQLite::Statement query(ADatabase.Connection(), ASql);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("<no row>");
    }

    // Every stored policy and band row of every portfolio, as text.
    std::string StoredPolicies() { return StoredPolicies(FDatabase); }

    // One sorted string holding every policy row and every band row of every portfolio, with a
    // missing floor shown as "null", so any change anywhere alters it.
    static std::string StoredPolicies(TVTRDatabase &ADatabase)
    {
        return Single(ADatabase,
                      "SELECT group_concat(row, ';') FROM (SELECT p.portfolio_id || ':' || "
                      "p.policy_version || ',' || p.weekly_contribution_amount || ',' || "
                      "p.rebalance_method || ',' || p.avoid_routine_sales || ',' || p.updated_utc "
                      "AS row FROM portfolio_policy p UNION ALL SELECT pa.portfolio_id || ':' || "
                      "a.code || ',' || pa.minimum_percent || ',' || pa.target_percent || ',' || "
                      "pa.maximum_percent || ',' || IFNULL(pa.absolute_minimum_percent, 'null') "
                      "FROM portfolio_allocations pa JOIN assets a ON a.id = pa.asset_id ORDER "
                      "BY 1)");
    }

    // Replaces the "active_portfolio_id" setting; nullptr removes it.
    void SetActiveSetting(const char *AValue)
    {
        Exec("DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");
        if (!AValue)
            return;
        SQLite::Statement insert(FDatabase.Connection(),
                                 "INSERT INTO app_settings VALUES ('active_portfolio_id', ?)");
        // Bound as a parameter so any text, including blanks, is stored exactly.
        insert.bind(1, AValue);
        insert.exec();
    }

    // A second portfolio with a policy and bands of its own, made by hand.
    void AddOtherPortfolio()
    {
        // Portfolio 7 gets a band for every asset: cash targets 50 and every other asset 25, each
        // band from 0 to 100 with no floor.
        Exec("INSERT INTO portfolios (id, name, base_currency) VALUES (7, 'Other', 'USD');"
             "INSERT INTO portfolio_policy (portfolio_id, policy_version, "
             "weekly_contribution_amount, rebalance_method, avoid_routine_sales) VALUES (7, "
             "'other', 50, 'ACTIVE_REBALANCE', 0);"
             "INSERT INTO portfolio_allocations (portfolio_id, asset_id, target_percent, "
             "minimum_percent, maximum_percent, absolute_minimum_percent) SELECT 7, id, "
             "CASE code WHEN 'CASH' THEN 50 ELSE 25 END, 0, 100, NULL FROM assets");
    }

    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22))};
    TVTRDatabase FDatabase {FClock};
};

TEST_F(PolicyStoreTest, LoadsTheSeededPolicy)
{
    // The initialized database holds a seeded main portfolio in CAD whose policy matches
    // SeedPolicy and which has three bands.
    ExpectSamePolicy(FDatabase.LoadPolicy(), SeedPolicy());
    EXPECT_EQ(FDatabase.GetActivePortfolioName(), QStringLiteral("Main Portfolio"));
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("CAD"));
    EXPECT_EQ(FDatabase.GetPolicyVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(FDatabase.GetAllocationCount(), 3);
}

TEST_F(PolicyStoreTest, SavedPolicyReadsBackAsEntered)
{
    TVTRPolicySettings policy = SeedPolicy();
    policy.PolicyVersion = QStringLiteral("  2.1 draft ");
    policy.WeeklyContributionAmount = 312.45;
    policy.RebalanceMethod = QStringLiteral("ACTIVE_REBALANCE");
    policy.AvoidRoutineSales = false;
    policy.GoldMinimum = 30;
    policy.GoldTarget = 45.5;
    policy.GoldMaximum = 60;
    policy.SilverMinimum = 20;
    policy.SilverTarget = 34.5;
    policy.SilverMaximum = 34.5;
    policy.CashMinimum = 5;
    policy.CashTarget = 20;
    policy.CashMaximum = 20;
    policy.CashAbsoluteMinimum = 0;
    FDatabase.SavePolicy(policy);

    TVTRPolicySettings expected = policy;
    expected.PolicyVersion = QStringLiteral("2.1 draft");
    // Only the version is trimmed on save; every other field reads back exactly as entered.
    ExpectSamePolicy(FDatabase.LoadPolicy(), expected);
    EXPECT_EQ(FDatabase.GetPolicyVersion(), QStringLiteral("2.1 draft"));
    // Only the cash band carries a floor, and a floor of 0 is stored as 0.
    EXPECT_EQ(Single("SELECT group_concat(a.code || '=' || IFNULL(pa.absolute_minimum_percent, "
                     "'null'), ';') FROM portfolio_allocations pa JOIN assets a ON a.id = "
                     "pa.asset_id ORDER BY a.display_order"),
              "GOLD=null;SILVER=null;CASH=0.0");
    // The boolean is stored as the integer 0.
    EXPECT_EQ(Single("SELECT avoid_routine_sales FROM portfolio_policy"), "0");
}

TEST_F(PolicyStoreTest, LoadingCopesWithMissingBandsAndFloor)
{
    Exec("UPDATE portfolio_allocations SET absolute_minimum_percent = NULL;"
         "DELETE FROM portfolio_allocations WHERE asset_id = (SELECT id FROM assets WHERE code "
         "= 'SILVER')");
    // A missing floor loads as 0 and a missing silver band loads as zeros, while the other bands
    // still load; the allocation count counts the rows actually present.
    const TVTRPolicySettings policy = FDatabase.LoadPolicy();
    EXPECT_EQ(policy.CashAbsoluteMinimum, 0);
    EXPECT_EQ(policy.SilverMinimum, 0);
    EXPECT_EQ(policy.SilverTarget, 0);
    EXPECT_EQ(policy.SilverMaximum, 0);
    EXPECT_EQ(policy.GoldTarget, 40);
    EXPECT_EQ(FDatabase.GetAllocationCount(), 2);

    // Without a policy row LoadPolicy throws, but GetPolicyVersion returns an empty string
    // instead.
    Exec("DELETE FROM portfolio_policy");
    EXPECT_EQ(ErrorOf([&] { FDatabase.LoadPolicy(); }),
              QStringLiteral("The active portfolio does not have an investment policy."));
    EXPECT_EQ(FDatabase.GetPolicyVersion(), QString());
}

TEST_F(PolicyStoreTest, FailedSaveLeavesPolicyAndBandsAsTheyWere)
{
    TVTRPolicySettings changed = SeedPolicy();
    changed.PolicyVersion = QStringLiteral("2.0");
    changed.GoldMaximum = 55;
    changed.CashAbsoluteMinimum = 12;

    struct TCase
    {
        const char *Name;
        const char *Setup;
        TVTRPolicySettings Policy;
        QString Message;
    };
    TVTRPolicySettings invalid = changed;
    // Raising the cash target by one makes the targets total 101, so validation refuses the save
    // before anything is written.
    invalid.CashTarget = 21;
    const TCase cases[] = {
        {"refused by validation", "", invalid,
         QStringLiteral(
             "Gold, silver, and cash targets must total 100%. The current total is 101.00%.")},
        {"first band row missing",
         "DELETE FROM portfolio_allocations WHERE asset_id = (SELECT id FROM assets WHERE code = "
         "'GOLD')",
         changed, QStringLiteral("The GOLD allocation could not be updated.")},
        {"last band row missing",
         "DELETE FROM portfolio_allocations WHERE asset_id = (SELECT id FROM assets WHERE code = "
         "'CASH')",
         changed, QStringLiteral("The CASH allocation could not be updated.")},
        {"policy row missing", "DELETE FROM portfolio_policy", changed,
         QStringLiteral("The portfolio policy could not be updated.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case on a fresh database: the save opens a transaction of its own.
        test::TVTRTempAppData appData;
        TVTRDatabase database(FClock);
        database.Initialize();
        ExecSql(database.Connection(), row.Setup);
        // Compared after the failed save: whether the gold update fails first, the cash update
        // fails last, or the policy row is missing, the earlier writes are undone.
        const std::string before = StoredPolicies(database);
        EXPECT_EQ(ErrorOf([&] { database.SavePolicy(row.Policy); }), row.Message);
        EXPECT_EQ(StoredPolicies(database), before);
    }
}

TEST_F(PolicyStoreTest, BaseCurrency)
{
    // The code is trimmed and upper-cased before it is stored.
    FDatabase.SetBaseCurrency(QStringLiteral("  usd "));
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(Single("SELECT base_currency FROM portfolios"), "USD");

    EXPECT_EQ(ErrorOf([&] { FDatabase.SetBaseCurrency(QStringLiteral("EUR")); }),
              QStringLiteral("Base currency must be CAD or USD."));
    EXPECT_EQ(ErrorOf([&] { FDatabase.SetBaseCurrency(QString()); }),
              QStringLiteral("Base currency must be CAD or USD."));
    // Both refused calls left the previously stored currency in place.
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("USD"));

    FDatabase.SetBaseCurrency(QStringLiteral("Cad"));
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("CAD"));
}

// The setting points at a portfolio id with no row: the id is still returned and the base currency
// falls back to CAD, but every update finds no row and fails, and the reads return zero or empty.
TEST_F(PolicyStoreTest, ActivePortfolioWithoutARow)
{
    SetActiveSetting("42");
    EXPECT_EQ(FDatabase.GetActivePortfolioId(), 42);
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("CAD"));
    EXPECT_EQ(ErrorOf([&] { FDatabase.GetActivePortfolioName(); }),
              QStringLiteral("The active portfolio could not be found."));
    EXPECT_EQ(ErrorOf([&] { FDatabase.SetBaseCurrency(QStringLiteral("USD")); }),
              QStringLiteral("The base currency could not be updated."));
    EXPECT_EQ(ErrorOf([&] { FDatabase.SavePolicy(SeedPolicy()); }),
              QStringLiteral("The portfolio policy could not be updated."));
    EXPECT_EQ(FDatabase.GetAllocationCount(), 0);
    EXPECT_EQ(FDatabase.GetPolicyVersion(), QString());
}

TEST_F(PolicyStoreTest, OtherPortfoliosAreNeverTouched)
{
    AddOtherPortfolio();
    // Captures portfolio 7's policy, bands, currency and update stamps so the saves below can be
    // shown to leave them alone.
    const std::string otherBefore = Single(
        "SELECT group_concat(v, ';') FROM (SELECT policy_version || updated_utc AS v FROM "
        "portfolio_policy WHERE portfolio_id = 7 UNION ALL SELECT target_percent || ',' || "
        "minimum_percent || ',' || maximum_percent FROM portfolio_allocations WHERE portfolio_id "
        "= 7 UNION ALL SELECT base_currency || updated_utc FROM portfolios WHERE id = 7)");

    TVTRPolicySettings policy = SeedPolicy();
    policy.PolicyVersion = QStringLiteral("3.0");
    policy.GoldMinimum = 0;
    FDatabase.SavePolicy(policy);
    FDatabase.SetBaseCurrency(QStringLiteral("USD"));

    EXPECT_EQ(Single("SELECT group_concat(v, ';') FROM (SELECT policy_version || updated_utc AS "
                     "v FROM portfolio_policy WHERE portfolio_id = 7 UNION ALL SELECT "
                     "target_percent || ',' || minimum_percent || ',' || maximum_percent FROM "
                     "portfolio_allocations WHERE portfolio_id = 7 UNION ALL SELECT "
                     "base_currency || updated_utc FROM portfolios WHERE id = 7)"),
              otherBefore);
    // The count covers only the active portfolio's three bands, not portfolio 7's.
    EXPECT_EQ(FDatabase.GetAllocationCount(), 3);

    // Switching the setting is seen at once: nothing is cached.
    SetActiveSetting("7");
    EXPECT_EQ(FDatabase.GetActivePortfolioName(), QStringLiteral("Other"));
    EXPECT_EQ(FDatabase.GetBaseCurrency(), QStringLiteral("USD"));
    const TVTRPolicySettings other = FDatabase.LoadPolicy();
    EXPECT_EQ(other.PolicyVersion, QStringLiteral("other"));
    EXPECT_EQ(other.RebalanceMethod, QStringLiteral("ACTIVE_REBALANCE"));
    EXPECT_FALSE(other.AvoidRoutineSales);
    EXPECT_EQ(other.CashTarget, 50);
    EXPECT_EQ(other.GoldTarget, 25);
}

TEST_F(PolicyStoreTest, MarketRefreshMinutes)
{
    struct TCase
    {
        const char *Name;
        const char *Value; // nullptr: no row
        int Minutes;
    };
    // Text that is not a whole number, or no row at all, falls back to 5; whole numbers are
    // trimmed, accept a leading plus sign and are clamped to 1 to 1440, including one too long to
    // fit an integer.
    const TCase cases[] = {
        {"seed", "5", 5},
        {"letters", "often", 5},
        {"empty", "", 5},
        {"decimal", "1.5", 5},
        {"zero", "0", 1},
        {"negative", "-3", 1},
        {"above a day", "2000", 1440},
        {"a day", "1440", 1440},
        {"padded", "  15 ", 15},
        {"signed", "+7", 7},
        {"too many digits", "99999999999999999999999", 1440},
        {"missing row", nullptr, 5},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        Exec("DELETE FROM app_settings WHERE setting_key = 'market_refresh_minutes'");
        if (row.Value) {
            SQLite::Statement insert(
                FDatabase.Connection(),
                "INSERT INTO app_settings VALUES ('market_refresh_minutes', ?)");
            insert.bind(1, row.Value);
            insert.exec();
        }
        EXPECT_EQ(FDatabase.GetMarketRefreshMinutes(), row.Minutes);
    }
}

TEST_F(PolicyStoreTest, EveryOperationNeedsAnActivePortfolio)
{
    const std::function<void()> operations[] = {
        [&] { FDatabase.GetActivePortfolioId(); },
        [&] { FDatabase.GetActivePortfolioName(); },
        [&] { FDatabase.GetBaseCurrency(); },
        [&] { FDatabase.SetBaseCurrency(QStringLiteral("USD")); },
        [&] { FDatabase.LoadPolicy(); },
        [&] { FDatabase.SavePolicy(SeedPolicy()); },
        [&] { FDatabase.GetPolicyVersion(); },
        [&] { FDatabase.GetAllocationCount(); },
    };
    const std::string active = Single(
        "SELECT setting_value FROM app_settings WHERE setting_key = 'active_portfolio_id'");
    // No row, zero, text and a blank all count as no active portfolio.
    const char *settings[] = {nullptr, "0", "main", " "};
    for (const char *setting : settings) {
        SCOPED_TRACE(setting ? setting : "no row");
        SetActiveSetting(setting);
        const std::string before
            = StoredPolicies() + Single("SELECT base_currency FROM portfolios");
        for (std::size_t i = 0; i < std::size(operations); ++i) {
            SCOPED_TRACE(i);
            // Every operation, even reading the id, fails with the same message.
            EXPECT_EQ(ErrorOf(operations[i]), QStringLiteral("No active portfolio is configured."));
        }
        // No operation wrote anything before failing.
        EXPECT_EQ(StoredPolicies() + Single("SELECT base_currency FROM portfolios"), before);
        // The refresh interval is an app setting and does not need an active portfolio.
        EXPECT_EQ(FDatabase.GetMarketRefreshMinutes(), 5);
        // Restores the original setting so each iteration starts from the seeded state.
        SetActiveSetting(active.c_str());
    }
}

} // namespace
} // namespace vtr
