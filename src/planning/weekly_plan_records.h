#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"

#include <QString>

// The records that carry a weekly purchase plan from the page through the engine into the
// plan store, and the rules an input must pass before the engine runs.
//
// Money is in the plan's base currency ("CAD" or "USD"), prices and premiums per troy fine
// ounce in that currency, percentages in percent units (40 means 40 %), ounces are troy
// ounces of pure metal. Dates are whole days since 1899-12-30 (0 = none).
namespace vtr {

// Plan status codes as stored.
inline constexpr char WeeklyPlanStatusAwaitingCsv[] = "AWAITING_CSV";
inline constexpr char WeeklyPlanStatusCompleted[] = "COMPLETED";

// Everything the engine needs for one week.
struct TVTRWeeklyPlanInput
{
    TDateTime PlanDate = 0;
    // "CAD" or "USD", letter case ignored.
    QString BaseCurrency;
    // Market values held now, at the reference prices.
    double CurrentGoldValue = 0;
    double CurrentSilverValue = 0;
    // Cash held now, before this week's contribution.
    double CurrentCashValue = 0;
    // This week's new money, added to cash before purchases.
    double PlannedContribution = 0;
    // Spot reference prices.
    double GoldPrice = 0;
    double SilverPrice = 0;
    // Dealer premium on top of spot.
    double GoldPremiumPerOunce = 0;
    double SilverPremiumPerOunce = 0;
    // The maximums are carried along but play no part in the plan; the cash minimum is only
    // checked against the floor.
    double GoldMinimumPercent = 0;
    double GoldTargetPercent = 0;
    double GoldMaximumPercent = 0;
    double SilverMinimumPercent = 0;
    double SilverTargetPercent = 0;
    double SilverMaximumPercent = 0;
    double CashMinimumPercent = 0;
    double CashTargetPercent = 0;
    double CashMaximumPercent = 0;
    // The share of the portfolio after the contribution that purchases never spend into.
    double CashAbsoluteMinimumPercent = 0;
};

// Everything the engine produces; meaningful only as a whole. Every amount is in the
// input's base currency; buy amounts are whole cents, premium included.
struct TVTRWeeklyPlanResult
{
    double TotalBeforeContribution = 0;
    // The portfolio value before purchase premiums.
    double TotalAfterContribution = 0;
    double CashAfterContribution = 0;
    double AbsoluteCashFloorAmount = 0;
    // The projected total after purchase times the cash target.
    double CashTargetAmount = 0;
    double MaximumSpendAmount = 0;
    double GoldBuyAmount = 0;
    double SilverBuyAmount = 0;
    // Never below 0, unlike ProjectedCashValue.
    double CashRetainedAmount = 0;
    double GoldAllInPrice = 0;
    double SilverAllInPrice = 0;
    double EstimatedGoldFineOunces = 0;
    double EstimatedSilverFineOunces = 0;
    double EstimatedGoldPremiumCost = 0;
    double EstimatedSilverPremiumCost = 0;
    double EstimatedTotalPremiumCost = 0;
    // After purchase, metal at spot: the premium counts as a cost, not as value.
    double ProjectedGoldValue = 0;
    double ProjectedSilverValue = 0;
    double ProjectedCashValue = 0;
    double ProjectedTotalValue = 0;
    double ProjectedGoldPercent = 0;
    double ProjectedSilverPercent = 0;
    double ProjectedCashPercent = 0;
    // Eight lines joined by CR LF, in the user's regional number format.
    QString Explanation;
};

// A plan as stored. Amounts are in BaseCurrency, including the two actual amounts, which
// are stored in CAD and converted when read.
struct TVTRWeeklyPlanRecord
{
    qint64 ID = 0;
    // 0 when the stored text is not a real date.
    TDateTime PlanDate = 0;
    QString BaseCurrency;
    double ContributionAmount = 0;
    // CAD per 1 USD used at calculation; 0 when none was stored.
    double UsdCadRate = 0;
    double GoldSpotPrice = 0;
    double SilverSpotPrice = 0;
    double GoldPremiumPerOunce = 0;
    double SilverPremiumPerOunce = 0;
    double CurrentGoldValue = 0;
    double CurrentSilverValue = 0;
    double CurrentCashValue = 0;
    double RecommendedGoldAmount = 0;
    double RecommendedSilverAmount = 0;
    double RecommendedCashRetained = 0;
    double EstimatedGoldFineOunces = 0;
    double EstimatedSilverFineOunces = 0;
    double ProjectedGoldPercent = 0;
    double ProjectedSilverPercent = 0;
    double ProjectedCashPercent = 0;
    // What the completing dealer import recorded; 0 until then.
    double ActualGoldAmount = 0;
    double ActualSilverAmount = 0;
    double ActualGoldFineOunces = 0;
    double ActualSilverFineOunces = 0;
    // WeeklyPlanStatusAwaitingCsv or WeeklyPlanStatusCompleted.
    QString Status;
    // 0 when the plan recorded no contribution or its transaction was deleted.
    qint64 ContributionTransactionID = 0;
    // UTC time stamps as stored ("yyyy-mm-ddThh:nn:ss.zzzZ"); CompletedUtc is empty while
    // the plan waits.
    QString ImplementedUtc;
    QString CompletedUtc;
};

// The dealer-imported purchases that belong to an awaiting plan; amounts in CAD, ounces
// fine. PlanID is 0 when no plan waits.
struct TVTRAwaitingPlanPurchases
{
    qint64 PlanID = 0;
    int BuyCount = 0;
    double GoldAmountCAD = 0;
    double SilverAmountCAD = 0;
    double GoldFineOunces = 0;
    double SilverFineOunces = 0;
};

// Tests the input's rules in a fixed order and throws EVTRError with the sentence of the
// first one broken; AFormat supplies the separators of the numbers in messages. Zero
// contribution, premiums and current values are accepted; the bands' order is not checked
// (the policy store guards it). A value that is not a number breaks its rule. Right after
// its own rule each value must be plausible: the date (RequirePlausibleWeeklyPlanDate), the
// contribution 0 or 0.01 to 1,000,000,000, each reference price 0.01 to 1,000,000 and each
// premium 0 up to its reference price ("<name> must be between ..."), and the current
// values finite.
void ValidateWeeklyPlanInput(const TVTRWeeklyPlanInput &AInput, const TVTRRegionalFormat &AFormat);

// The plan dates a plan may carry, 2000-01-01 to 2099-12-31: a date picker reaches any day
// from 1752 to 9999, and a plan far outside these years is a slip of the arrow keys.
QDate FirstWeeklyPlanDate();
QDate LastWeeklyPlanDate();
// Throws EVTRError "The weekly plan date must be between 2000-01-01 and 2099-12-31." for a
// valid date outside them; an invalid QDate (no date) is left to the rule that requires one.
void RequirePlausibleWeeklyPlanDate(const QDate &ADate);

// "Awaiting SGB CSV" and "Completed" for the two status codes (letter case ignored); any
// other text comes back unchanged.
QString WeeklyPlanStatusDisplayName(const QString &AStatus);

// Amounts at or below this are treated as nothing: a buy that small is no metal purchase,
// and a contribution that small is not recorded.
inline constexpr double NegligibleAmount = 0.004;

// True when the result recommends buying gold or silver; such a plan waits for the
// dealer's CSV once implemented.
inline bool RecommendsMetalPurchase(const TVTRWeeklyPlanResult &AResult)
{
    return AResult.GoldBuyAmount > NegligibleAmount || AResult.SilverBuyAmount > NegligibleAmount;
}

} // namespace vtr
