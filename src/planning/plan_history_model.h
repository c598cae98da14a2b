#pragma once

#include "core/record_table_model.h"
#include "core/regional_format.h"
#include "planning/weekly_plan_records.h"

#include <QList>

namespace vtr {

// The Weekly Plan page's history list: one row per plan in the given order with the nine
// cells of WeeklyPlanHistoryCells, the plan's id under Qt::UserRole, dates and the status
// left-aligned and amounts right-aligned; ColumnWidth gives each column's width in logical
// pixels. Read-only. UI thread only.
class TVTRWeeklyPlanHistoryModel : public TVTRRecordTableModel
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

protected:
    int RecordCount() const override;
    QString CellText(int ARow, int AColumn) const override;
    QVariant RowKey(int ARow) const override;

private:
    const TVTRRegionalFormat &FFormat;
    QList<TVTRWeeklyPlanRecord> FPlans;
    QList<QStringList> FCells;
};

} // namespace vtr
