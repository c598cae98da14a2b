#pragma once

#include "core/regional_format.h"
#include "planning/weekly_plan_records.h"

#include <QAbstractTableModel>
#include <QList>

namespace vtr {

// The Weekly Plan page's history list: one row per plan in the given order with the nine
// cells of WeeklyPlanHistoryCells, the plan's id under Qt::UserRole, dates and the status
// left-aligned and amounts right-aligned. Read-only. UI thread only.
class TVTRWeeklyPlanHistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 9;
    static constexpr int PlanIdRole = Qt::UserRole;

    // AFormat must outlive the model.
    explicit TVTRWeeklyPlanHistoryModel(const TVTRRegionalFormat &AFormat,
                                        QObject *AParent = nullptr);

    // Replaces every row in one reset.
    void SetPlans(const QList<TVTRWeeklyPlanRecord> &APlans);
    const QList<TVTRWeeklyPlanRecord> &Plans() const { return FPlans; }

    // The column's width in logical pixels.
    static int ColumnWidth(int AColumn);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    const TVTRRegionalFormat &FFormat;
    QList<TVTRWeeklyPlanRecord> FPlans;
    QList<QStringList> FCells;
};

} // namespace vtr
