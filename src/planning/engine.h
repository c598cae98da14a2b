#pragma once

#include "core/regional_format.h"
#include "planning/weekly_plan_records.h"

// The weekly allocation engine: how much of this week's available cash to spend on gold
// and on silver, and why, in eight sentences. A pure calculation in double precision that
// reads nothing from storage and keeps no state; the order of every operation below is
// fixed, because it decides the last bit and therefore the cents.
//
// Purchases are valued at spot: spending X on a metal adds X times its spot-value ratio of
// market value, the rest is dealer premium. The engine never sells and never spends into
// the absolute cash floor. When buying exactly to the targets is possible (within half a
// cent) that premium-adjusted solution is used; otherwise spendable cash goes first to
// metals below their minimum band, then toward the targets, each stage shared in
// proportion to the shortfalls. Amounts are in the input's base currency.
namespace vtr {

// Validates AInput (ValidateWeeklyPlanInput) and returns a fully filled result whose
// explanation uses the separators of AFormat. Throws EVTRError with the validation message,
// or "The portfolio has no value to allocate." when the value after the contribution is not
// above zero; nothing else can fail.
TVTRWeeklyPlanResult CalculateWeeklyPlan(const TVTRWeeklyPlanInput &AInput,
                                         const TVTRRegionalFormat &AFormat);

// The steps of the calculation, public so each can be checked on its own.

// The share of an all-in purchase that becomes market value: spot / (spot + premium).
double SpotValueRatio(double ASpotPrice, double APremiumPerOunce);

struct TVTRProjectedValues
{
    double Gold = 0;
    double Silver = 0;
    // Not clamped: may be below zero.
    double Cash = 0;
    double Total = 0;
};

// The portfolio after spending AGoldSpend and ASilverSpend (premium included) out of the
// cash after the contribution.
TVTRProjectedValues ProjectAfterPurchase(const TVTRWeeklyPlanInput &AInput, double AGoldSpend,
                                         double ASilverSpend);

// Shares ABudget between the two needs in proportion to them, or gives each its full need
// when the budget covers both, adding to the accumulators. Negative arguments count as 0;
// nothing is added when both needs or the budget are 0.
void AllocateProportionally(double AGoldNeed, double ASilverNeed, double ABudget,
                            double &AGoldSpend, double &ASilverSpend);

// Seeks the spends that bring gold, silver and cash exactly to their targets after
// premiums. True when no metal would have to be sold and the cash left stays at or above
// AFloorAmount (both within half a cent); the spends are then never negative. False leaves
// both spends 0.
bool TrySolveExactTargets(const TVTRWeeklyPlanInput &AInput, double AFloorAmount,
                          double &AGoldSpend, double &ASilverSpend);

// Whole cents rounded down, never negative; exact for any cent count a double holds
// exactly (far beyond 32 bits).
double RoundDownToCents(double AAmount);

} // namespace vtr
