#pragma once

#include "core/record_table_model.h"
#include "core/regional_format.h"
#include "history/performance_series.h"
#include "history/portfolio_snapshot.h"

#include <QList>

namespace vtr {

// The saved weekly closes of the performance page, one row per snapshot in the order given
// (oldest at the top): "Week", "Source", "Gold", "Silver", "Cash", "Total", "Unrealized".
// Money is FormatBaseAmount in the snapshots' base currency; the first two columns are
// left-aligned, the others right-aligned; the widths are 76, 62, 76, 76, 72, 82 and 78 pixels.
// Qt::UserRole of any cell is the snapshot's ID. The format must outlive the model.
class TVTRWeeklyHistoryModel final : public TVTRRecordTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 7;

    explicit TVTRWeeklyHistoryModel(const TVTRRegionalFormat &AFormat, QObject *AParent = nullptr);

    // Replaces every row at once; ABaseCurrency chooses the money prefix.
    void SetSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots, const QString &ABaseCurrency);
    const QList<TVTRPortfolioSnapshot> &Snapshots() const { return FSnapshots; }

protected:
    int RecordCount() const override;
    QString CellText(int ARow, int AColumn) const override;
    QVariant RowKey(int ARow) const override;

private:
    const TVTRRegionalFormat &FFormat;
    QList<TVTRPortfolioSnapshot> FSnapshots;
    QString FBaseCurrency;
};

// The daily performance points of the performance page, newest at the top: "Date", "Gold",
// "Silver", "Cash", "Portfolio", "Net Invested", "Gain", "Return". Money is FormatBaseAmount in
// the series' base currency, the return "0.00;(0.00)" with "%"; all but the date are
// right-aligned; the widths are 76, 74, 74, 68, 82, 82, 76 and 60 pixels. Qt::UserRole of any
// cell is the point's position in the series given (oldest first). The format must outlive
// the model.
class TVTRPerformanceListModel final : public TVTRRecordTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 8;

    explicit TVTRPerformanceListModel(const TVTRRegionalFormat &AFormat,
                                      QObject *AParent = nullptr);

    // Replaces every row at once; APoints oldest first, as the series keeps them.
    void SetPoints(const TVTRPerformancePoints &APoints, const QString &ABaseCurrency);
    // The position in the series of the point on ARow; -1 outside the rows.
    qsizetype PointIndex(int ARow) const;
    // The texts of the largest and the smallest value of an amount or return column (the
    // widest of a column is one of them), and one date: a ten-year series is sized without
    // formatting every cell.
    QStringList WidestTextCandidates(int AColumn) const override;

protected:
    int RecordCount() const override;
    QString CellText(int ARow, int AColumn) const override;
    QVariant RowKey(int ARow) const override;

private:
    // The amount or return a column after the date shows.
    static double ColumnValue(const TVTRPortfolioPerformancePoint &APoint, int AColumn);
    QString ValueText(double AValue, int AColumn) const;

    const TVTRRegionalFormat &FFormat;
    TVTRPerformancePoints FPoints;
    QString FBaseCurrency;
};

} // namespace vtr
