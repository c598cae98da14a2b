/*
 * Builds the policy settings with the same numbers the fresh database seeds, so tests can start
 * from a known valid policy.
 */
#pragma once

#include "storage/policy_settings.h"

namespace vtr::test {

// The seeded policy: valid as it stands.
inline TVTRPolicySettings SeedPolicy()
{
    TVTRPolicySettings policy;
    policy.PolicyVersion = QStringLiteral("1.0");
    policy.WeeklyContributionAmount = 200;
    policy.RebalanceMethod = QStringLiteral("NEW_CONTRIBUTIONS");
    policy.AvoidRoutineSales = true;
    policy.GoldMinimum = 35;
    policy.GoldTarget = 40;
    policy.GoldMaximum = 45;
    policy.SilverMinimum = 35;
    policy.SilverTarget = 40;
    policy.SilverMaximum = 50;
    policy.CashMinimum = 15;
    policy.CashTarget = 20;
    policy.CashMaximum = 25;
    // Only cash gets an absolute minimum, 10, below its 15 percent minimum.
    policy.CashAbsoluteMinimum = 10;
    return policy;
}

} // namespace vtr::test
