/*
 * Converts between a stored investment policy and the texts and indexes held by the policy page's
 * controls. PolicyToForm formats each number with one picture in the user's regional format.
 * PolicyFromForm reads each text back through ReadPolicyNumber, stopping at the first one that
 * fails, and maps the combo index to a method code. The two method helpers keep index and code
 * consistent in both directions, and the last two functions give the sentences shown after a save.
 */
#include "storage/policy_form.h"

namespace vtr {

namespace {

// Keeps at most two decimals and drops trailing zeros, so 12.5 shows "12.5" and 0 shows "0". A
// stored value with more decimals is shown rounded, and saving the page unchanged stores the
// rounded value.
const QString AmountPicture = QStringLiteral("0.##");

} // namespace

QStringList RebalanceMethodItems()
{
    return {QStringLiteral("Use new contributions"), QStringLiteral("Active rebalancing")};
}

int RebalanceMethodItemIndex(const QString &AStoredMethod)
{
    // A stored "active_rebalance" gives item 1, which RebalanceMethodCode turns into
    // "ACTIVE_REBALANCE". A save from the page therefore writes the method in the exact case
    // ValidatePolicy accepts.
    return AStoredMethod.compare(QLatin1String("ACTIVE_REBALANCE"), Qt::CaseInsensitive) == 0
        ? ActiveRebalanceItemIndex
        : NewContributionsItemIndex;
}

QString RebalanceMethodCode(int AItemIndex)
{
    // Any index other than 1, such as -1 or 2, falls to NEW_CONTRIBUTIONS, so the code produced
    // here always passes ValidatePolicy's method rule.
    return AItemIndex == ActiveRebalanceItemIndex ? QStringLiteral("ACTIVE_REBALANCE")
                                                  : QStringLiteral("NEW_CONTRIBUTIONS");
}

TVTRPolicyForm PolicyToForm(const TVTRPolicySettings &APolicy, const TVTRRegionalFormat &AFormat)
{
    // Captures the format by reference. Only the eleven numeric fields go through it; the version
    // and check box are copied, and the method is mapped to an index.
    const auto text = [&](double AValue) { return AFormat.FormatFloat(AmountPicture, AValue); };
    TVTRPolicyForm form;
    form.PolicyVersion = APolicy.PolicyVersion;
    form.WeeklyContribution = text(APolicy.WeeklyContributionAmount);
    form.RebalanceMethodIndex = RebalanceMethodItemIndex(APolicy.RebalanceMethod);
    form.AvoidRoutineSales = APolicy.AvoidRoutineSales;
    form.GoldMinimum = text(APolicy.GoldMinimum);
    form.GoldTarget = text(APolicy.GoldTarget);
    form.GoldMaximum = text(APolicy.GoldMaximum);
    form.SilverMinimum = text(APolicy.SilverMinimum);
    form.SilverTarget = text(APolicy.SilverTarget);
    form.SilverMaximum = text(APolicy.SilverMaximum);
    form.CashMinimum = text(APolicy.CashMinimum);
    form.CashTarget = text(APolicy.CashTarget);
    form.CashMaximum = text(APolicy.CashMaximum);
    form.CashAbsoluteMinimum = text(APolicy.CashAbsoluteMinimum);
    return form;
}

double ReadPolicyNumber(const QString &AText, const QString &AFieldName,
                        const TVTRRegionalFormat &AFormat)
{
    // Trimming first lets a box holding " 12.5 " with surrounding blanks read as the number alone.
    return AFormat.ReadNumber(AText.trimmed(), AFieldName);
}

TVTRPolicySettings PolicyFromForm(const TVTRPolicyForm &AForm, const TVTRRegionalFormat &AFormat)
{
    // Turns the literal label into the name that starts the error sentence; for example, a bad
    // gold target throws "Gold target must contain a valid number.".
    const auto read = [&](const QString &AText, const char *AFieldName) {
        return ReadPolicyNumber(AText, QLatin1String(AFieldName), AFormat);
    };
    TVTRPolicySettings policy;
    policy.PolicyVersion = AForm.PolicyVersion.trimmed();
    // The reads run in statement order. When both the contribution and a gold box are bad, only
    // the contribution's error is thrown.
    policy.WeeklyContributionAmount = read(AForm.WeeklyContribution, "Weekly contribution");
    policy.RebalanceMethod = RebalanceMethodCode(AForm.RebalanceMethodIndex);
    policy.AvoidRoutineSales = AForm.AvoidRoutineSales;
    policy.GoldMinimum = read(AForm.GoldMinimum, "Gold minimum");
    policy.GoldTarget = read(AForm.GoldTarget, "Gold target");
    policy.GoldMaximum = read(AForm.GoldMaximum, "Gold maximum");
    policy.SilverMinimum = read(AForm.SilverMinimum, "Silver minimum");
    policy.SilverTarget = read(AForm.SilverTarget, "Silver target");
    policy.SilverMaximum = read(AForm.SilverMaximum, "Silver maximum");
    policy.CashMinimum = read(AForm.CashMinimum, "Cash minimum");
    policy.CashTarget = read(AForm.CashTarget, "Cash target");
    policy.CashMaximum = read(AForm.CashMaximum, "Cash maximum");
    policy.CashAbsoluteMinimum = read(AForm.CashAbsoluteMinimum, "Cash absolute minimum");
    return policy;
}

QString PolicySavedLogLine(const QString &AVersion)
{
    return QStringLiteral("Investment policy saved as version ") + AVersion + QLatin1Char('.');
}

QString PolicySavedMessage()
{
    return QStringLiteral("The investment policy was saved.");
}

} // namespace vtr
