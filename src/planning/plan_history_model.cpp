/*
 * Shows weekly plans in a record table model, one row per plan. SetPlans formats every cell up
 * front with WeeklyPlanHistoryCells and the model's regional format. The base class reads the
 * cells back through RecordCount, CellText and RowKey.
 */
#include "planning/plan_history_model.h"

#include "planning/plan_history_text.h"

namespace vtr {

namespace {

constexpr Qt::Alignment Left = TextColumnAlignment;
constexpr Qt::Alignment Right = NumberColumnAlignment;

// Nine columns in the order WeeklyPlanHistoryCells returns its cells; the number is each column's
// width.
QList<TVTRTableColumn> PlanHistoryColumns()
{
    return {
        {QStringLiteral("Plan date"), 92, Left},
        {QStringLiteral("Contribution"), 100, Right},
        {QStringLiteral("Plan gold"), 95, Right},
        {QStringLiteral("Actual gold"), 95, Right},
        {QStringLiteral("Gold variance"), 100, Right},
        {QStringLiteral("Plan silver"), 95, Right},
        {QStringLiteral("Actual silver"), 95, Right},
        {QStringLiteral("Silver variance"), 105, Right},
        {QStringLiteral("Status"), 145, Left},
    };
}

} // namespace

TVTRWeeklyPlanHistoryModel::TVTRWeeklyPlanHistoryModel(const TVTRRegionalFormat &AFormat,
                                                       QObject *AParent)
    : TVTRRecordTableModel(PlanHistoryColumns(), AParent)
    , FFormat(AFormat)
{ }

void TVTRWeeklyPlanHistoryModel::SetPlans(const QList<TVTRWeeklyPlanRecord> &APlans)
{
    beginResetModel();
    FPlans = APlans;
    // Rebuilt inside the reset, so views never see FPlans and FCells of different lengths. A
    // changed FFormat shows only after the next SetPlans.
    FCells.clear();
    for (const TVTRWeeklyPlanRecord &plan : FPlans)
        FCells << WeeklyPlanHistoryCells(plan, FFormat);
    endResetModel();
}

int TVTRWeeklyPlanHistoryModel::RecordCount() const
{
    return int(FPlans.size());
}

QString TVTRWeeklyPlanHistoryModel::CellText(int ARow, int AColumn) const
{
    // No bounds check: ARow must be below RecordCount and AColumn below the nine columns.
    return FCells[ARow][AColumn];
}

QVariant TVTRWeeklyPlanHistoryModel::RowKey(int ARow) const
{
    // The plan id is the row's key, whatever its position after a new SetPlans.
    return FPlans[ARow].ID;
}

} // namespace vtr
