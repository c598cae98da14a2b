#pragma once

#include "core/regional_format.h"
#include "storage/policy_settings.h"

#include <QString>
#include <QStringList>

namespace vtr {

// What the Policy page's controls hold: the texts of its boxes, the rebalance combo's item
// index and the check box. The page copies its controls into one of these and back, so
// the mapping to and from TVTRPolicySettings is tested without widgets.
struct TVTRPolicyForm
{
    QString PolicyVersion;
    QString WeeklyContribution;
    // 0 "Use new contributions", 1 "Active rebalancing"; see RebalanceMethodItems.
    int RebalanceMethodIndex = 0;
    bool AvoidRoutineSales = true;
    QString GoldMinimum;
    QString GoldTarget;
    QString GoldMaximum;
    QString SilverMinimum;
    QString SilverTarget;
    QString SilverMaximum;
    QString CashMinimum;
    QString CashTarget;
    QString CashMaximum;
    QString CashAbsoluteMinimum;
};

inline constexpr int NewContributionsItemIndex = 0;
inline constexpr int ActiveRebalanceItemIndex = 1;

// The rebalance combo's items in index order.
QStringList RebalanceMethodItems();
// "ACTIVE_REBALANCE" in any letter case gives item 1; every other stored value item 0.
int RebalanceMethodItemIndex(const QString &AStoredMethod);
// Item 1 gives "ACTIVE_REBALANCE", anything else "NEW_CONTRIBUTIONS".
QString RebalanceMethodCode(int AItemIndex);

// The texts the page shows for a stored policy: the contribution and the ten percentages
// with the picture "0.##" in the user's separators, without grouping (250 shows "250",
// 33.3333 shows "33.33").
TVTRPolicyForm PolicyToForm(const TVTRPolicySettings &APolicy, const TVTRRegionalFormat &AFormat);

// One number the user typed into a policy box: blanks trimmed, the user's decimal
// separator. Throws EVTRConvertError "<AFieldName> must contain a valid number.".
double ReadPolicyNumber(const QString &AText, const QString &AFieldName,
                        const TVTRRegionalFormat &AFormat);

// The policy the page's texts describe, read in the order the page lists them
// (contribution, then gold, silver and cash minimum, target and maximum, then the cash
// floor); the first box that does not read throws its ReadPolicyNumber error. The
// version is trimmed. Nothing is validated beyond reading the numbers: that is
// ValidatePolicy's.
TVTRPolicySettings PolicyFromForm(const TVTRPolicyForm &AForm, const TVTRRegionalFormat &AFormat);

// "Investment policy saved as version <AVersion>."
QString PolicySavedLogLine(const QString &AVersion);
// "The investment policy was saved."
QString PolicySavedMessage();

} // namespace vtr
