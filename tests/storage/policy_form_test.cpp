/*
 * Tests the helpers that move a policy between its stored settings and the policy page's controls.
 * PolicyToForm formats each amount as box text in the user's regional format, PolicyFromForm reads
 * the boxes back in page order, ReadPolicyNumber parses one box, and the rebalance method maps
 * between its stored code and a combo index. Two fixed regional formats, English and German, cover
 * the point and comma decimal separators. The Boxes table of member pointers lets the tests read
 * or overwrite every text box in a loop.
 */
#include "support/qt_printers.h"

#include "core/errors.h"
#include "storage/policy_form.h"
#include "support/test_values.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

using test::ErrorOf;

// Built once at namespace scope because the case tables below hold references to these formats.
const TVTRRegionalFormat English(QLocale(QLocale::English, QLocale::UnitedStates));
const TVTRRegionalFormat German(QLocale(QLocale::German, QLocale::Germany));

// Every field a different value, so a field read into the wrong place shows.
TVTRPolicySettings DistinctPolicy()
{
    TVTRPolicySettings policy;
    policy.PolicyVersion = QStringLiteral("2.1");
    policy.WeeklyContributionAmount = 250;
    policy.RebalanceMethod = QStringLiteral("ACTIVE_REBALANCE");
    policy.AvoidRoutineSales = false;
    policy.GoldMinimum = 1;
    policy.GoldTarget = 2;
    policy.GoldMaximum = 3;
    policy.SilverMinimum = 4;
    policy.SilverTarget = 5;
    policy.SilverMaximum = 6;
    policy.CashMinimum = 7;
    policy.CashTarget = 8;
    policy.CashMaximum = 9;
    // The only fractional value, so the formatting of a decimal part is checked alongside the
    // whole numbers.
    policy.CashAbsoluteMinimum = 10.5;
    return policy;
}

// The boxes in the order the page lists them, with the form field each one is.
struct TBox
{
    const char *FieldName;
    // A pointer to one QString member of the form, applied as form.*Text to read or assign that
    // box.
    QString TVTRPolicyForm::*Text;
};

// The order must match the order PolicyFromForm reads the boxes, and each FieldName must equal the
// label used in its error message, since TheFirstBoxThatDoesNotReadNamesItsField checks both.
const TBox Boxes[] = {
    {"Weekly contribution", &TVTRPolicyForm::WeeklyContribution},
    {"Gold minimum", &TVTRPolicyForm::GoldMinimum},
    {"Gold target", &TVTRPolicyForm::GoldTarget},
    {"Gold maximum", &TVTRPolicyForm::GoldMaximum},
    {"Silver minimum", &TVTRPolicyForm::SilverMinimum},
    {"Silver target", &TVTRPolicyForm::SilverTarget},
    {"Silver maximum", &TVTRPolicyForm::SilverMaximum},
    {"Cash minimum", &TVTRPolicyForm::CashMinimum},
    {"Cash target", &TVTRPolicyForm::CashTarget},
    {"Cash maximum", &TVTRPolicyForm::CashMaximum},
    {"Cash absolute minimum", &TVTRPolicyForm::CashAbsoluteMinimum},
};

QStringList BoxTexts(const TVTRPolicyForm &AForm)
{
    QStringList texts;
    for (const TBox &box : Boxes)
        texts << AForm.*box.Text;
    return texts;
}

// Stored codes match in any letter case; an unknown or empty code falls back to index 0, which
// saves as NEW_CONTRIBUTIONS, so an unrecognized method is rewritten as the default on the next
// save.
TEST(PolicyFormTest, RebalanceMethodMapsToItsComboItemAndBack)
{
    EXPECT_EQ(RebalanceMethodItems(),
              QStringList(
                  {QStringLiteral("Use new contributions"), QStringLiteral("Active rebalancing")}));
    struct TCase
    {
        const char *Name;
        QString Stored;
        int Index;
        QString SavedBack;
    };
    const TCase cases[] = {
        {"active rebalance", QStringLiteral("ACTIVE_REBALANCE"), 1,
         QStringLiteral("ACTIVE_REBALANCE")},
        {"active rebalance in lower case", QStringLiteral("active_rebalance"), 1,
         QStringLiteral("ACTIVE_REBALANCE")},
        {"active rebalance in mixed case", QStringLiteral("Active_Rebalance"), 1,
         QStringLiteral("ACTIVE_REBALANCE")},
        {"new contributions", QStringLiteral("NEW_CONTRIBUTIONS"), 0,
         QStringLiteral("NEW_CONTRIBUTIONS")},
        {"new contributions in lower case", QStringLiteral("new_contributions"), 0,
         QStringLiteral("NEW_CONTRIBUTIONS")},
        {"unknown method", QStringLiteral("SOMETIMES"), 0, QStringLiteral("NEW_CONTRIBUTIONS")},
        {"empty method", QString(), 0, QStringLiteral("NEW_CONTRIBUTIONS")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RebalanceMethodItemIndex(row.Stored), row.Index);
        EXPECT_EQ(RebalanceMethodCode(RebalanceMethodItemIndex(row.Stored)), row.SavedBack);
    }
    // A combo without a selection saves the default method.
    EXPECT_EQ(RebalanceMethodCode(-1), QStringLiteral("NEW_CONTRIBUTIONS"));
}

// Both amount boxes are formatted alike: at most two decimals rounded half up, trailing zeros
// dropped and no group separator, so 0.125 becomes "0.13" and 99.999 becomes "100".
TEST(PolicyFormTest, AmountsShowUpToTwoDecimalsWithoutGrouping)
{
    struct TCase
    {
        const char *Name;
        double Value;
        const TVTRRegionalFormat &Format;
        QString Text;
    };
    const TCase cases[] = {
        {"whole amount", 250, English, QStringLiteral("250")},
        {"one decimal", 12.5, English, QStringLiteral("12.5")},
        {"cut to two decimals", 33.3333, English, QStringLiteral("33.33")},
        {"rounded half up", 0.125, English, QStringLiteral("0.13")},
        {"rounded to a whole", 99.999, English, QStringLiteral("100")},
        {"zero", 0, English, QStringLiteral("0")},
        {"no grouping", 1234567.891, English, QStringLiteral("1234567.89")},
        {"decimal comma", 12.5, German, QStringLiteral("12,5")},
        {"no grouping with a decimal comma", 1234.5, German, QStringLiteral("1234,5")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRPolicySettings policy;
        policy.WeeklyContributionAmount = row.Value;
        policy.CashAbsoluteMinimum = row.Value;
        const TVTRPolicyForm form = PolicyToForm(policy, row.Format);
        EXPECT_EQ(form.WeeklyContribution, row.Text);
        EXPECT_EQ(form.CashAbsoluteMinimum, row.Text);
    }
}

TEST(PolicyFormTest, EveryFieldLandsInItsOwnControlAndReadsBack)
{
    const TVTRPolicySettings policy = DistinctPolicy();
    const TVTRPolicyForm form = PolicyToForm(policy, English);
    EXPECT_EQ(form.PolicyVersion, QStringLiteral("2.1"));
    // ACTIVE_REBALANCE maps to the second combo item.
    EXPECT_EQ(form.RebalanceMethodIndex, 1);
    EXPECT_FALSE(form.AvoidRoutineSales);
    EXPECT_EQ(BoxTexts(form),
              QStringList({"250", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10.5"}));

    TVTRPolicyForm typed = form;
    // Blanks typed around the version and the contribution are trimmed when the form is read.
    typed.PolicyVersion = QStringLiteral("  2.2 ");
    typed.WeeklyContribution = QStringLiteral(" 300.75 ");
    const TVTRPolicySettings read = PolicyFromForm(typed, English);
    EXPECT_EQ(read.PolicyVersion, QStringLiteral("2.2"));
    EXPECT_EQ(read.WeeklyContributionAmount, 300.75);
    EXPECT_EQ(read.RebalanceMethod, QStringLiteral("ACTIVE_REBALANCE"));
    EXPECT_FALSE(read.AvoidRoutineSales);
    EXPECT_EQ(read.GoldMinimum, 1);
    EXPECT_EQ(read.GoldTarget, 2);
    EXPECT_EQ(read.GoldMaximum, 3);
    EXPECT_EQ(read.SilverMinimum, 4);
    EXPECT_EQ(read.SilverTarget, 5);
    EXPECT_EQ(read.SilverMaximum, 6);
    EXPECT_EQ(read.CashMinimum, 7);
    EXPECT_EQ(read.CashTarget, 8);
    EXPECT_EQ(read.CashMaximum, 9);
    EXPECT_EQ(read.CashAbsoluteMinimum, 10.5);
}

TEST(PolicyFormTest, TheFirstBoxThatDoesNotReadNamesItsField)
{
    // Each box in turn holds letters while every later box is blank: the message names
    // that box, so the boxes are read in page order and the later ones are never reached.
    for (std::size_t bad = 0; bad < std::size(Boxes); ++bad) {
        SCOPED_TRACE(Boxes[bad].FieldName);
        TVTRPolicyForm form = PolicyToForm(DistinctPolicy(), English);
        // Blank later boxes would also fail, so a message naming this box shows that every earlier
        // box was read successfully and that reading stops at the first failure.
        form.*Boxes[bad].Text = QStringLiteral("abc");
        for (std::size_t later = bad + 1; later < std::size(Boxes); ++later)
            form.*Boxes[later].Text = QString();
        EXPECT_EQ(ErrorOf([&] { PolicyFromForm(form, English); }),
                  QLatin1String(Boxes[bad].FieldName)
                      + QStringLiteral(" must contain a valid number."));
    }
}

// Parsing follows the format's locale: surrounding blanks are trimmed, group separators are
// accepted only in valid positions ("1,000" but not "1,00"), the other locale's separator is
// refused, and blank text, NaN and infinity are refused; every refusal uses the message built from
// the field label.
TEST(PolicyFormTest, NumbersAreReadWithTheUsersDecimalSeparator)
{
    struct TCase
    {
        const char *Name;
        QString Text;
        const TVTRRegionalFormat &Format;
        double Value; // ignored when Error is set
        QString Error;
    };
    const QString invalid = QStringLiteral("Gold target must contain a valid number.");
    const TCase cases[] = {
        {"decimal point", QStringLiteral("12.5"), English, 12.5, {}},
        {"decimal comma", QStringLiteral("12,5"), German, 12.5, {}},
        {"padded with blanks", QStringLiteral("  40 "), English, 40, {}},
        {"comma where the point is the separator", QStringLiteral("12,5"), English, 0, invalid},
        {"point where the comma is the separator", QStringLiteral("12.5"), German, 0, invalid},
        {"thousands grouping", QStringLiteral("1,000"), English, 1000, {}},
        {"misplaced thousands grouping", QStringLiteral("1,00"), English, 0, invalid},
        {"letters", QStringLiteral("forty"), English, 0, invalid},
        {"blank", QStringLiteral("   "), English, 0, invalid},
        {"not a number", QStringLiteral("nan"), English, 0, invalid},
        {"infinite", QStringLiteral("1e999"), English, 0, invalid},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // The -1 start value is only compared when the case expects success.
        double value = -1;
        const QString error = ErrorOf(
            [&] { value = ReadPolicyNumber(row.Text, QStringLiteral("Gold target"), row.Format); });
        EXPECT_EQ(error, row.Error);
        if (row.Error.isEmpty()) {
            EXPECT_EQ(value, row.Value);
        }
    }
}

} // namespace
} // namespace vtr
