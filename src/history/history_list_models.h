#pragma once

#include "core/regional_format.h"
#include "history/performance_series.h"
#include "history/portfolio_snapshot.h"

#include <QAbstractTableModel>
#include <QList>

namespace vtr {

// The saved weekly closes of the performance page, one row per snapshot in the order given
// (oldest at the top): "Week", "Source", "Gold", "Silver", "Cash", "Total", "Unrealized".
// Money is FormatMoney in the snapshots' base currency; the first two columns are
// left-aligned, the others right-aligned. Qt::UserRole of any cell is the snapshot's ID.
// The format must outlive the model.
class TVTRWeeklyHistoryModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 7;
    // Pixel widths of the columns, in order.
    static constexpr int ColumnWidths[ColumnCount] = {76, 62, 76, 76, 72, 82, 78};

    explicit TVTRWeeklyHistoryModel(const TVTRRegionalFormat &AFormat, QObject *AParent = nullptr);

    // Replaces every row at once; ABaseCurrency chooses the money prefix.
    void SetSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots, const QString &ABaseCurrency);
    const QList<TVTRPortfolioSnapshot> &Snapshots() const { return FSnapshots; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    const TVTRRegionalFormat &FFormat;
    QList<TVTRPortfolioSnapshot> FSnapshots;
    QString FBaseCurrency;
};

// The daily performance points of the performance page, newest at the top: "Date", "Gold",
// "Silver", "Cash", "Portfolio", "Net Invested", "Gain", "Return". Money is FormatMoney in
// the series' base currency, the return "0.00;(0.00)" with "%"; all but the date are
// right-aligned. Qt::UserRole of any cell is the point's position in the series given
// (oldest first). The format must outlive the model.
class TVTRPerformanceListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 8;
    static constexpr int ColumnWidths[ColumnCount] = {76, 74, 74, 68, 82, 82, 76, 60};

    explicit TVTRPerformanceListModel(const TVTRRegionalFormat &AFormat,
                                      QObject *AParent = nullptr);

    // Replaces every row at once; APoints oldest first, as the series keeps them.
    void SetPoints(const TVTRPerformancePoints &APoints, const QString &ABaseCurrency);
    // The position in the series of the point on ARow; -1 outside the rows.
    qsizetype PointIndex(int ARow) const;

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    const TVTRRegionalFormat &FFormat;
    TVTRPerformancePoints FPoints;
    QString FBaseCurrency;
};

} // namespace vtr
