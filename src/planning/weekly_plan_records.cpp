/*
 * Checks a weekly plan input before the engine runs, bounds the dates a plan may carry, and names
 * the stored status codes for display. ValidateWeeklyPlanInput follows each sign or presence rule
 * with a plausibility check from plausible_values, so the first broken rule wins and later ones
 * are never reached. The date bounds come from FirstWeeklyPlanDate and LastWeeklyPlanDate, so both
 * the check and its message use the same two days.
 */
#include "planning/weekly_plan_records.h"

#include "core/errors.h"
#include "core/plausible_values.h"

#include <cmath>

namespace vtr {

namespace {

// The three targets may miss 100 by at most this much; 40, 30 and 30.00005 pass, while 40, 30 and
// 29.9 fail with "The current total is 99.90%." in the user's separators.
constexpr double TargetTotalTolerance = 0.0001;

// Marked noreturn, so it can end a rule branch like a throw; the message is converted from UTF-8.
[[noreturn]] void Refuse(const char *AMessage)
{
    throw EVTRError(QString::fromUtf8(AMessage));
}

// Letter case is ignored, so "cad" passes; "EUR" and an empty code fail.
bool IsBaseCurrency(const QString &ACode)
{
    return ACode.compare(QLatin1String("CAD"), Qt::CaseInsensitive) == 0
        || ACode.compare(QLatin1String("USD"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Each comparison asks whether the value is acceptable, so a NaN is refused by the rule
// that tests it instead of slipping through to the engine. A value that passes its own rule
// must still be plausible (checked right after it): a contribution or premium of 1e308
// would otherwise plan, and store, a portfolio of infinity.
void ValidateWeeklyPlanInput(const TVTRWeeklyPlanInput &AInput, const TVTRRegionalFormat &AFormat)
{
    // A PlanDate of 0 (none), a negative value or a NaN fails here, before the conversion to a
    // QDate.
    if (!(AInput.PlanDate > 0))
        Refuse("A weekly plan date is required.");
    RequirePlausibleWeeklyPlanDate(DateTimeToDate(AInput.PlanDate));
    if (!IsBaseCurrency(AInput.BaseCurrency))
        Refuse("The weekly plan base currency must be CAD or USD.");
    if (!(AInput.PlannedContribution >= 0))
        Refuse("The planned contribution cannot be negative.");
    // A contribution of exactly 0 passes this check, matching the rule above that allows 0.
    RequireZeroOrPlausible(AInput.PlannedContribution, QStringLiteral("The planned contribution"),
                           PlausibleAmount, AFormat);
    if (!(AInput.GoldPrice > 0))
        Refuse("A gold reference price greater than zero is required.");
    RequirePlausible(AInput.GoldPrice, QStringLiteral("The gold reference price"), PlausiblePrice,
                     AFormat);
    if (!(AInput.SilverPrice > 0))
        Refuse("A silver reference price greater than zero is required.");
    RequirePlausible(AInput.SilverPrice, QStringLiteral("The silver reference price"),
                     PlausiblePrice, AFormat);
    if (!(AInput.GoldPremiumPerOunce >= 0))
        Refuse("The gold premium per ounce cannot be negative.");
    // The premium's upper bound is its reference price, which is why each price is checked for
    // being positive and plausible before its premium.
    RequirePlausiblePremium(AInput.GoldPremiumPerOunce,
                            QStringLiteral("The gold premium per ounce"), AInput.GoldPrice,
                            QStringLiteral("the gold reference price"), AFormat);
    if (!(AInput.SilverPremiumPerOunce >= 0))
        Refuse("The silver premium per ounce cannot be negative.");
    RequirePlausiblePremium(AInput.SilverPremiumPerOunce,
                            QStringLiteral("The silver premium per ounce"), AInput.SilverPrice,
                            QStringLiteral("the silver reference price"), AFormat);
    // The negated tests also refuse a NaN value.
    if (!(AInput.CurrentGoldValue >= 0) || !(AInput.CurrentSilverValue >= 0)
        || !(AInput.CurrentCashValue >= 0))
        Refuse("Current portfolio values cannot be negative.");
    // They come from the ledger, so only a row stored before its amounts were checked can
    // make them infinite.
    if (!std::isfinite(AInput.CurrentGoldValue) || !std::isfinite(AInput.CurrentSilverValue)
        || !std::isfinite(AInput.CurrentCashValue))
        Refuse("Current portfolio values are too large to plan with; check the transactions for "
               "a mistyped amount.");

    // Gold plus silver plus cash; for example 40 + 30 + 30 gives 100.
    const double targetTotal
        = (AInput.GoldTargetPercent + AInput.SilverTargetPercent) + AInput.CashTargetPercent;
    if (!(std::fabs(targetTotal - 100) <= TargetTotalTolerance))
        throw EVTRError(QStringLiteral("Policy targets must total 100%. The current total is %1%.")
                            .arg(AFormat.FormatFloat(QStringLiteral("0.00"), targetTotal)));

    // Only the floor is compared with the minimum; a NaN on either side is refused.
    if (!(AInput.CashAbsoluteMinimumPercent <= AInput.CashMinimumPercent))
        Refuse("The absolute cash floor cannot exceed the normal cash minimum.");
}

QDate FirstWeeklyPlanDate()
{
    return QDate(2000, 1, 1);
}

QDate LastWeeklyPlanDate()
{
    return QDate(2099, 12, 31);
}

void RequirePlausibleWeeklyPlanDate(const QDate &ADate)
{
    // An invalid date returns without error, leaving its absence to the caller's own rule.
    if (!ADate.isValid())
        return;
    // Both bound days are themselves allowed; for example 2099-12-31 passes and 2100-01-01 is
    // refused.
    if (ADate < FirstWeeklyPlanDate() || ADate > LastWeeklyPlanDate())
        throw EVTRError(QStringLiteral("The weekly plan date must be between %1 and %2.")
                            .arg(FirstWeeklyPlanDate().toString(Qt::ISODate),
                                 LastWeeklyPlanDate().toString(Qt::ISODate)));
}

QString WeeklyPlanStatusDisplayName(const QString &AStatus)
{
    if (AStatus.compare(QLatin1String(WeeklyPlanStatusAwaitingCsv), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Awaiting SGB CSV");
    if (AStatus.compare(QLatin1String(WeeklyPlanStatusCompleted), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Completed");
    // An unknown status is shown as stored rather than refused.
    return AStatus;
}

} // namespace vtr
