/*
 * Tests the weekly plan input validation and the status display names. Each validation row starts
 * from ValidInput, applies one change lambda, and compares the EVTRError message with the expected
 * text, or with an empty string when nothing throws. Rows that break two rules at once fix the
 * order of the checks, because only the first broken rule is reported. Two more tests check that
 * numbers inside messages follow the regional format's separators. The last table checks which
 * status codes get a display name and which come back unchanged.
 */
#include "planning/weekly_plan_records.h"

#include "support/qt_printers.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vtr {
namespace {

const TVTRRegionalFormat English(QLocale(QStringLiteral("en_CA")));
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// A baseline that passes every rule: targets 40 + 40 + 20 = 100, cash floor 5 equal to the cash
// minimum 5, and premiums below their prices. Each row changes only a field or two, so a failure
// points at one rule.
TVTRWeeklyPlanInput ValidInput()
{
    TVTRWeeklyPlanInput input;
    input.PlanDate = DateToDateTime(QDate(2026, 7, 17));
    input.BaseCurrency = QStringLiteral("CAD");
    input.CurrentGoldValue = 1000;
    input.CurrentSilverValue = 500;
    input.CurrentCashValue = 300;
    input.PlannedContribution = 200;
    input.GoldPrice = 3500;
    input.SilverPrice = 40;
    input.GoldPremiumPerOunce = 71.04;
    input.SilverPremiumPerOunce = 1.42;
    input.GoldMinimumPercent = 35;
    input.GoldTargetPercent = 40;
    input.GoldMaximumPercent = 45;
    input.SilverMinimumPercent = 35;
    input.SilverTargetPercent = 40;
    input.SilverMaximumPercent = 50;
    input.CashMinimumPercent = 5;
    input.CashTargetPercent = 20;
    input.CashMaximumPercent = 25;
    input.CashAbsoluteMinimumPercent = 5;
    return input;
}

// Returns the message of the EVTRError thrown by ValidateWeeklyPlanInput, or an empty QString when
// validation passes, so the table can write "" for a valid input. Exceptions of any other type are
// not caught and fail the test.
QString ValidationMessage(const TVTRWeeklyPlanInput &AInput,
                          const TVTRRegionalFormat &AFormat = English)
{
    try {
        ValidateWeeklyPlanInput(AInput, AFormat);
    } catch (const EVTRError &error) {
        return error.Message();
    }
    return {};
}

TEST(WeeklyPlanValidation, ReportsTheFirstBrokenRule)
{
    // The expected messages show that a NaN contribution is rejected by the negativity check, and
    // that a NaN target is reported as "NAN%" in the total.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    using TInput = TVTRWeeklyPlanInput;
    struct TCase
    {
        const char *Name;
        std::function<void(TInput &)> Change;
        const char *Message;
    };
    // From the paired rows, the checks run in this order: date present, date range, currency,
    // contribution sign, contribution range, gold price then gold range, silver price then silver
    // range, gold premium sign then range, silver premium, current values, target total, and cash
    // floor.
    const TCase cases[] = {
        {"a valid input", [](TInput &) {}, ""},
        {"no date before an unknown currency",
         [](TInput &i) {
             // A date of 0, like -1 below, counts as missing, and it is reported before the
             // unknown currency.
             i.PlanDate = 0;
             i.BaseCurrency = QStringLiteral("EUR");
         },
         "A weekly plan date is required."},
        {"a negative date", [](TInput &i) { i.PlanDate = -1; }, "A weekly plan date is required."},
        {"a date before 2000 before an unknown currency",
         [](TInput &i) {
             // The allowed range is inclusive at both ends: 2000-01-01 and 2099-12-31 pass, while
             // 1999-12-31 and 2100-01-01 fail.
             i.PlanDate = DateToDateTime(QDate(1999, 12, 31));
             i.BaseCurrency = QStringLiteral("EUR");
         },
         "The weekly plan date must be between 2000-01-01 and 2099-12-31."},
        {"a date after 2099", [](TInput &i) { i.PlanDate = DateToDateTime(QDate(2100, 1, 1)); },
         "The weekly plan date must be between 2000-01-01 and 2099-12-31."},
        {"the first plan date", [](TInput &i) { i.PlanDate = DateToDateTime(QDate(2000, 1, 1)); },
         ""},
        {"the last plan date", [](TInput &i) { i.PlanDate = DateToDateTime(QDate(2099, 12, 31)); },
         ""},
        {"an unknown currency before a zero price",
         [](TInput &i) {
             // Only CAD and USD are accepted, compared without regard to case, so "cad" and "uSd"
             // pass while "EUR" and an empty string fail.
             i.BaseCurrency = QStringLiteral("EUR");
             i.GoldPrice = 0;
         },
         "The weekly plan base currency must be CAD or USD."},
        {"an empty currency", [](TInput &i) { i.BaseCurrency.clear(); },
         "The weekly plan base currency must be CAD or USD."},
        {"lower-case currencies pass", [](TInput &i) { i.BaseCurrency = QStringLiteral("cad"); },
         ""},
        {"usd in mixed case", [](TInput &i) { i.BaseCurrency = QStringLiteral("uSd"); }, ""},
        {"a negative contribution before a zero price",
         [](TInput &i) {
             i.PlannedContribution = -0.01;
             i.GoldPrice = 0;
         },
         "The planned contribution cannot be negative."},
        {"a contribution that is not a number", [](TInput &i) { i.PlannedContribution = nan; },
         "The planned contribution cannot be negative."},
        {"a contribution of 1e308 before a zero price",
         [](TInput &i) {
             // The contribution must be exactly 0 or in [0.01, 1e9], inclusive. Both 1e308 and the
             // tiny positive 1e-320 fall outside, while 1e9 passes.
             i.PlannedContribution = 1e308;
             i.GoldPrice = 0;
         },
         "The planned contribution must be 0 or between 0.01 and 1,000,000,000."},
        {"a contribution of 1e-320", [](TInput &i) { i.PlannedContribution = 1e-320; },
         "The planned contribution must be 0 or between 0.01 and 1,000,000,000."},
        {"a contribution of a billion", [](TInput &i) { i.PlannedContribution = 1e9; }, ""},
        {"a zero gold price and a negative premium",
         [](TInput &i) {
             // A non-positive gold price wins over the negative premium, because prices are
             // checked before premiums.
             i.GoldPrice = 0;
             i.GoldPremiumPerOunce = -1;
         },
         "A gold reference price greater than zero is required."},
        {"a zero silver price", [](TInput &i) { i.SilverPrice = 0; },
         "A silver reference price greater than zero is required."},
        {"a negative silver price", [](TInput &i) { i.SilverPrice = -40; },
         "A silver reference price greater than zero is required."},
        {"a gold price of 1e308 before a zero silver price",
         [](TInput &i) {
             // The gold range check fires before the zero silver price, which shows each metal's
             // price is fully checked before the next metal.
             i.GoldPrice = 1e308;
             i.SilverPrice = 0;
         },
         "The gold reference price must be between 0.01 and 1,000,000."},
        {"a silver price of twenty digits",
         [](TInput &i) { i.SilverPrice = 12345678901234567890.0; },
         "The silver reference price must be between 0.01 and 1,000,000."},
        {"a negative gold premium before a negative silver premium",
         [](TInput &i) {
             i.GoldPremiumPerOunce = -0.01;
             i.SilverPremiumPerOunce = -0.01;
         },
         "The gold premium per ounce cannot be negative."},
        {"a negative silver premium", [](TInput &i) { i.SilverPremiumPerOunce = -1; },
         "The silver premium per ounce cannot be negative."},
        {"a gold premium of 1e308 before a negative silver premium",
         [](TInput &i) {
             // A premium may equal its price (3500 and 40 pass), while 3500.01 fails. The message
             // prints the price with only the decimals it needs, as in 3,500 and 40.125.
             i.GoldPremiumPerOunce = 1e308;
             i.SilverPremiumPerOunce = -1;
         },
         "The gold premium per ounce must be between 0 and the gold reference price (3,500)."},
        {"a gold premium just above the price", [](TInput &i) { i.GoldPremiumPerOunce = 3500.01; },
         "The gold premium per ounce must be between 0 and the gold reference price (3,500)."},
        {"premiums as large as the prices",
         [](TInput &i) {
             i.GoldPremiumPerOunce = 3500;
             i.SilverPremiumPerOunce = 40;
         },
         ""},
        {"a silver premium above the silver price",
         [](TInput &i) {
             i.SilverPrice = 40.125;
             i.SilverPremiumPerOunce = 41;
         },
         "The silver premium per ounce must be between 0 and the silver reference price "
         "(40.125)."},
        {"negative gold value before broken targets",
         [](TInput &i) {
             // Values must be non-negative and finite. A negative value and an infinite cash value
             // each fail before the broken target total is reached.
             i.CurrentGoldValue = -1;
             i.CashTargetPercent = 50;
         },
         "Current portfolio values cannot be negative."},
        {"negative silver value", [](TInput &i) { i.CurrentSilverValue = -1; },
         "Current portfolio values cannot be negative."},
        {"negative cash", [](TInput &i) { i.CurrentCashValue = -0.01; },
         "Current portfolio values cannot be negative."},
        {"infinite cash before broken targets",
         [](TInput &i) {
             i.CurrentCashValue = std::numeric_limits<double>::infinity();
             i.CashTargetPercent = 50;
         },
         "Current portfolio values are too large to plan with; check the transactions for a "
         "mistyped amount."},
        {"zero contribution, premiums and values pass",
         [](TInput &i) {
             i.PlannedContribution = 0;
             i.GoldPremiumPerOunce = 0;
             i.SilverPremiumPerOunce = 0;
             i.CurrentGoldValue = 0;
             i.CurrentSilverValue = 0;
             i.CurrentCashValue = 0;
         },
         ""},
        {"targets within the tolerance", [](TInput &i) { i.CashTargetPercent = 19.99995; }, ""},
        {"targets just outside the tolerance print 100.00",
         [](TInput &i) { i.CashTargetPercent = 19.9998; },
         "Policy targets must total 100%. The current total is 100.00%."},
        {"targets of 95 before a floor above the minimum",
         [](TInput &i) {
             // 50 + 30 + 15 = 95 is reported first, even though the floor of 50 also exceeds the
             // cash minimum of 5.
             i.GoldTargetPercent = 50;
             i.SilverTargetPercent = 30;
             i.CashTargetPercent = 15;
             i.CashAbsoluteMinimumPercent = 50;
         },
         "Policy targets must total 100%. The current total is 95.00%."},
        {"targets of 99.5", [](TInput &i) { i.CashTargetPercent = 19.5; },
         "Policy targets must total 100%. The current total is 99.50%."},
        {"a target that is not a number", [](TInput &i) { i.GoldTargetPercent = nan; },
         "Policy targets must total 100%. The current total is NAN%."},
        {"a floor equal to a raised cash minimum",
         [](TInput &i) {
             // The cash floor may equal the cash minimum but not exceed it, so 8 equal to 8 passes
             // while 5.01 above 5 fails.
             i.CashMinimumPercent = 8;
             i.CashAbsoluteMinimumPercent = 8;
         },
         ""},
        {"a floor above the cash minimum", [](TInput &i) { i.CashAbsoluteMinimumPercent = 5.01; },
         "The absolute cash floor cannot exceed the normal cash minimum."},
        {"the maximums and the band order are not checked",
         [](TInput &i) {
             // No row expects an error from the maximums or from minimum/target/maximum ordering,
             // so these values pass unchanged.
             i.GoldMaximumPercent = -10;
             i.SilverMinimumPercent = 90;
             i.CashMaximumPercent = 0;
         },
         ""},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each row starts from a fresh baseline, so one row's changes never carry into the next.
        TVTRWeeklyPlanInput input = ValidInput();
        row.Change(input);
        EXPECT_EQ(ValidationMessage(input), QString::fromUtf8(row.Message));
    }
}

TEST(WeeklyPlanValidation, PrintsTheTargetTotalWithTheUsersDecimalSeparator)
{
    TVTRWeeklyPlanInput input = ValidInput();
    // 40 + 40 + 19.5 = 99.5, which the German format prints as "99,50" with a comma.
    input.CashTargetPercent = 19.5;
    EXPECT_EQ(ValidationMessage(input, German),
              QStringLiteral("Policy targets must total 100%. The current total is 99,50%."));
}

TEST(WeeklyPlanValidation, PrintsRangesWithTheUsersSeparators)
{
    TVTRWeeklyPlanInput input = ValidInput();
    input.PlannedContribution = 1e308;
    EXPECT_EQ(
        ValidationMessage(input, German),
        QStringLiteral("The planned contribution must be 0 or between 0,01 and 1.000.000.000."));
    // The input is reset here; otherwise the 1e308 contribution would still be reported before the
    // premium.
    input = ValidInput();
    // 3500.5 prints as "3.500,5": dot grouping, comma decimal, and only the one decimal digit
    // needed.
    input.GoldPrice = 3500.5;
    input.GoldPremiumPerOunce = 1e308;
    EXPECT_EQ(ValidationMessage(input, German),
              QStringLiteral("The gold premium per ounce must be between 0 and the gold "
                             "reference price (3.500,5)."));
}

TEST(WeeklyPlanStatus, ShowsItsDisplayName)
{
    struct TCase
    {
        const char *Status;
        const char *Display;
    };
    // AWAITING_CSV and COMPLETED map to their display names in any letter case. Unknown codes, a
    // leading blank and an empty string come back exactly as given, with no trimming.
    const TCase cases[] = {
        {"AWAITING_CSV", "Awaiting SGB CSV"},
        {"awaiting_csv", "Awaiting SGB CSV"},
        {"COMPLETED", "Completed"},
        {"Completed", "Completed"},
        {"CANCELLED", "CANCELLED"},
        {" COMPLETED", " COMPLETED"},
        {"", ""},
    };
    for (const TCase &row : cases) {
        // SCOPED_TRACE labels a failure with the status being tried.
        SCOPED_TRACE(row.Status);
        EXPECT_EQ(WeeklyPlanStatusDisplayName(QString::fromLatin1(row.Status)),
                  QString::fromLatin1(row.Display));
    }
}

} // namespace
} // namespace vtr
