/*
 * Checks a policy before it is stored and throws an EVTRError whose text names the first rule
 * broken. ValidatePolicy walks through the version, the contribution, the method, the three
 * allocation bands via ValidateAllocationBand, the cash floor and, last, the total of the targets.
 * Numbers in its messages are formatted with the given regional format. Its range tests are
 * written so that a NaN fails them.
 */
#include "storage/policy_settings.h"

#include "core/errors.h"
#include "core/plausible_values.h"

#include <cmath>

namespace vtr {

namespace {

// A NaN compares false with everything, so the rules ask whether a value lies inside its
// range rather than outside it: a NaN is refused instead of reaching the database.
bool IsPercent(double AValue)
{
    return IsPlausible(AValue, PlausiblePercent);
}

// Absorbs binary rounding in the sum: 33.33 + 33.33 + 33.34 passes, while three times 33.33 totals
// 99.99 and fails.
constexpr double TargetTotalTolerance = 0.0001;

} // namespace

void ValidateAllocationBand(const QString &AName, double AMinimum, double ATarget, double AMaximum)
{
    // One message covers all three values, so it does not say which of them was out of range.
    if (!IsPercent(AMinimum) || !IsPercent(ATarget) || !IsPercent(AMaximum))
        throw EVTRError(
            QStringLiteral("%1 allocation percentages must be between 0 and 100.").arg(AName));
    // Checked before target against maximum, so a band of 50, 40, 30 reports the minimum message.
    if (AMinimum > ATarget)
        throw EVTRError(QStringLiteral("%1 minimum cannot exceed its target.").arg(AName));
    if (ATarget > AMaximum)
        throw EVTRError(QStringLiteral("%1 target cannot exceed its maximum.").arg(AName));
}

void ValidatePolicy(const TVTRPolicySettings &APolicy, const TVTRRegionalFormat &AFormat)
{
    const QString version = APolicy.PolicyVersion.trimmed();
    if (version.isEmpty())
        throw EVTRError(QStringLiteral("Policy version cannot be blank."));
    // toUcs4 counts code points, so a character outside the Basic Multilingual Plane counts once,
    // though a QString holds it as two units.
    if (version.toUcs4().size() > PolicyVersionMaxLength)
        throw EVTRError(QStringLiteral("Policy version cannot be longer than %1 characters.")
                            .arg(PolicyVersionMaxLength));
    // Written as a negated >=, so a NaN contribution also fails here with the negative message.
    if (!(APolicy.WeeklyContributionAmount >= 0))
        throw EVTRError(QStringLiteral("Weekly contribution cannot be negative."));
    // Checked after its own rule: the plan page starts from this amount.
    RequireZeroOrPlausible(APolicy.WeeklyContributionAmount, QStringLiteral("Weekly contribution"),
                           PlausibleAmount, AFormat);
    // An exact, case-sensitive match, unlike RebalanceMethodItemIndex. The schema's CHECK on
    // rebalance_method accepts the same two values.
    if (APolicy.RebalanceMethod != QLatin1String("NEW_CONTRIBUTIONS")
        && APolicy.RebalanceMethod != QLatin1String("ACTIVE_REBALANCE"))
        throw EVTRError(QStringLiteral("The rebalance method is invalid."));

    ValidateAllocationBand(QStringLiteral("Gold"), APolicy.GoldMinimum, APolicy.GoldTarget,
                           APolicy.GoldMaximum);
    ValidateAllocationBand(QStringLiteral("Silver"), APolicy.SilverMinimum, APolicy.SilverTarget,
                           APolicy.SilverMaximum);
    ValidateAllocationBand(QStringLiteral("Cash"), APolicy.CashMinimum, APolicy.CashTarget,
                           APolicy.CashMaximum);

    if (!IsPercent(APolicy.CashAbsoluteMinimum))
        throw EVTRError(QStringLiteral("The cash absolute minimum must be between 0 and 100."));
    // Reached only after both values are known to be percentages. With a cash minimum of 15, a
    // floor of 10 passes and a floor of 16 fails.
    if (APolicy.CashAbsoluteMinimum > APolicy.CashMinimum)
        throw EVTRError(
            QStringLiteral("The cash absolute minimum cannot exceed the normal cash minimum."));

    const double total = APolicy.GoldTarget + APolicy.SilverTarget + APolicy.CashTarget;
    // Negated, so a NaN total also fails. The message shows the total with two decimals, for
    // example "99.99%".
    if (!(std::abs(total - 100) <= TargetTotalTolerance))
        throw EVTRError(QStringLiteral("Gold, silver, and cash targets must total 100%. The "
                                       "current total is %1%.")
                            .arg(AFormat.FormatFloat(QStringLiteral("0.00"), total)));
}

} // namespace vtr
