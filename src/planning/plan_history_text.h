#pragma once

#include "core/money_format.h"
#include "core/regional_format.h"
#include "planning/weekly_plan_records.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts the Weekly Plan page shows for stored plans: the history list's cells and
// summary line, one plan's detail lines, and the texts of removing a plan. Every amount is
// in the plan's own currency (FormatQuotePrice), every number in the user's notation
// of AFormat.
namespace vtr {

// True when the plan's status is "COMPLETED" (letter case ignored).
bool IsCompletedWeeklyPlan(const TVTRWeeklyPlanRecord &APlan);
// True when the plan's status is "AWAITING_CSV" (letter case ignored).
bool IsAwaitingWeeklyPlan(const TVTRWeeklyPlanRecord &APlan);
// True when the plan was implemented with a contribution whose ledger row is gone (deleted
// before such deletes were refused): removing the plan then deletes no transaction.
bool HasLostContribution(const TVTRWeeklyPlanRecord &APlan);

// The nine cells of a history row: plan date "yyyy-mm-dd", contribution, planned gold,
// actual gold, gold variance, planned silver, actual silver, silver variance, status
// display name. Actual and variance cells are "-" unless the plan is completed.
QStringList WeeklyPlanHistoryCells(const TVTRWeeklyPlanRecord &APlan,
                                   const TVTRRegionalFormat &AFormat);

// "No implemented weekly plans yet." for an empty list; otherwise the count, the totals of
// contributions and planned gold and silver over every plan, and of actual gold and silver
// over the completed ones, all in the currency of the first (newest) plan.
QString WeeklyPlanHistorySummary(const QList<TVTRWeeklyPlanRecord> &APlans,
                                 const TVTRRegionalFormat &AFormat);

// A variance's percent of the recommended amount with "0.0" and "%", or "n/a" when the
// recommended amount is not above 0.004.
QString WeeklyPlanVariancePercentText(double AVariance, double ARecommended,
                                      const TVTRRegionalFormat &AFormat);

// The five lines of one plan's details (heading, inputs, recommendation, actual purchases
// or the pending sentence, projected allocation), without line ends.
QStringList WeeklyPlanDetailLines(const TVTRWeeklyPlanRecord &APlan,
                                  const TVTRRegionalFormat &AFormat);

// The warning that asks before an awaiting plan and its contribution are removed; lines
// joined by CR LF. A plan whose contribution is already gone (HasLostContribution) says so
// instead of announcing its deletion.
QString RemoveWeeklyPlanWarningText(const TVTRWeeklyPlanRecord &APlan,
                                    const TVTRRegionalFormat &AFormat);

} // namespace vtr
