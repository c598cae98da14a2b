#include "planning/plan_history_model.h"

#include "planning/plan_history_text.h"

#include <array>

namespace vtr {

namespace {

struct TColumn
{
    const char *Caption;
    int Width;
    bool Left;
};

constexpr std::array<TColumn, TVTRWeeklyPlanHistoryModel::ColumnCount> Columns {{
    {"Plan date", 92, true},
    {"Contribution", 100, false},
    {"Plan gold", 95, false},
    {"Actual gold", 95, false},
    {"Gold variance", 100, false},
    {"Plan silver", 95, false},
    {"Actual silver", 95, false},
    {"Silver variance", 105, false},
    {"Status", 145, true},
}};

Qt::Alignment ColumnAlignment(int AColumn)
{
    return (Columns[AColumn].Left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

} // namespace

TVTRWeeklyPlanHistoryModel::TVTRWeeklyPlanHistoryModel(const TVTRRegionalFormat &AFormat,
                                                       QObject *AParent)
    : QAbstractTableModel(AParent)
    , FFormat(AFormat)
{ }

void TVTRWeeklyPlanHistoryModel::SetPlans(const QList<TVTRWeeklyPlanRecord> &APlans)
{
    beginResetModel();
    FPlans = APlans;
    FCells.clear();
    for (const TVTRWeeklyPlanRecord &plan : FPlans)
        FCells << WeeklyPlanHistoryCells(plan, FFormat);
    endResetModel();
}

int TVTRWeeklyPlanHistoryModel::ColumnWidth(int AColumn)
{
    return AColumn >= 0 && AColumn < ColumnCount ? Columns[AColumn].Width : 0;
}

int TVTRWeeklyPlanHistoryModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FPlans.size());
}

int TVTRWeeklyPlanHistoryModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TVTRWeeklyPlanHistoryModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
        return FCells[AIndex.row()][AIndex.column()];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(AIndex.column()));
    case PlanIdRole:
        return FPlans[AIndex.row()].ID;
    default:
        return QVariant();
    }
}

QVariant TVTRWeeklyPlanHistoryModel::headerData(int ASection, Qt::Orientation AOrientation,
                                                int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= ColumnCount)
        return QVariant();
    if (ARole == Qt::DisplayRole)
        return QString::fromLatin1(Columns[ASection].Caption);
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(ASection));
    return QVariant();
}

} // namespace vtr
