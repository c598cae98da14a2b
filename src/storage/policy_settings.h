#pragma once

#include "core/regional_format.h"

#include <QString>

namespace vtr {

// The investment policy of one portfolio. Percentages are in percent units (40 means
// 40 %) of the portfolio's value; the contribution is in the portfolio's base currency.
struct TVTRPolicySettings
{
    // Free text naming the policy revision; stored trimmed.
    QString PolicyVersion;
    double WeeklyContributionAmount = 0;
    // "NEW_CONTRIBUTIONS" or "ACTIVE_REBALANCE", exactly.
    QString RebalanceMethod;
    bool AvoidRoutineSales = true;
    double GoldMinimum = 0;
    double GoldTarget = 0;
    double GoldMaximum = 0;
    double SilverMinimum = 0;
    double SilverTarget = 0;
    double SilverMaximum = 0;
    double CashMinimum = 0;
    double CashTarget = 0;
    double CashMaximum = 0;
    // The cash floor; 0 when none is stored.
    double CashAbsoluteMinimum = 0;
};

// The longest policy version stored, in characters after trimming: a revision name, not a
// note.
inline constexpr int PolicyVersionMaxLength = 50;

// Tests the policy's rules in a fixed order and throws EVTRError with the sentence of the
// first one broken: version (not blank, then "Policy version cannot be longer than 50
// characters."), contribution (not negative, then "Weekly contribution must be 0 or
// between 0.01 and 1,000,000,000." in AFormat's separators), method, the gold, silver and
// cash bands, the cash floor, and last the total of the targets (100 within 0.0001). A
// value that is not a number breaks the rule it is tested by.
void ValidatePolicy(const TVTRPolicySettings &APolicy,
                    const TVTRRegionalFormat &AFormat = TVTRRegionalFormat());

// One band: each value 0 to 100, minimum not above target, target not above maximum.
// AName ("Gold") starts the message.
void ValidateAllocationBand(const QString &AName, double AMinimum, double ATarget, double AMaximum);

} // namespace vtr
