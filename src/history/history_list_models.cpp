#include "history/history_list_models.h"

#include "core/date_time.h"
#include "history/weekly_close.h"

namespace vtr {

namespace {

const char *const WeeklyHeaders[]
    = {"Week", "Source", "Gold", "Silver", "Cash", "Total", "Unrealized"};
const char *const PerformanceHeaders[]
    = {"Date", "Gold", "Silver", "Cash", "Portfolio", "Net Invested", "Gain", "Return"};

QVariant Alignment(int AColumn, int ALeftColumns)
{
    return QVariant::fromValue(AColumn < ALeftColumns ? Qt::AlignLeft | Qt::AlignVCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

TVTRWeeklyHistoryModel::TVTRWeeklyHistoryModel(const TVTRRegionalFormat &AFormat, QObject *AParent)
    : QAbstractTableModel(AParent)
    , FFormat(AFormat)
{ }

void TVTRWeeklyHistoryModel::SetSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots,
                                          const QString &ABaseCurrency)
{
    beginResetModel();
    FSnapshots = ASnapshots;
    FBaseCurrency = ABaseCurrency;
    endResetModel();
}

int TVTRWeeklyHistoryModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FSnapshots.size());
}

int TVTRWeeklyHistoryModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TVTRWeeklyHistoryModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TVTRPortfolioSnapshot &row = FSnapshots.at(AIndex.row());
    switch (ARole) {
    case Qt::UserRole:
        return row.ID;
    case Qt::TextAlignmentRole:
        return Alignment(AIndex.column(), 2);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    const auto money = [&](double AAmount) { return FormatMoney(AAmount, FBaseCurrency, FFormat); };
    switch (AIndex.column()) {
    case 0:
        return FormatIsoDate(row.SnapshotDate);
    case 1:
        return row.PriceSource.compare(QLatin1String("MANUAL"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("Manual")
            : QStringLiteral("API");
    case 2:
        return money(row.GoldMarketValue);
    case 3:
        return money(row.SilverMarketValue);
    case 4:
        return money(row.CashBalance);
    case 5:
        return money(row.TotalMarketValue);
    case 6:
        return money(row.GoldUnrealizedGain + row.SilverUnrealizedGain);
    default:
        return {};
    }
}

QVariant TVTRWeeklyHistoryModel::headerData(int ASection, Qt::Orientation AOrientation,
                                            int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= ColumnCount)
        return {};
    if (ARole == Qt::DisplayRole)
        return QString::fromLatin1(WeeklyHeaders[ASection]);
    if (ARole == Qt::TextAlignmentRole)
        return Alignment(ASection, 2);
    return {};
}

TVTRPerformanceListModel::TVTRPerformanceListModel(const TVTRRegionalFormat &AFormat,
                                                   QObject *AParent)
    : QAbstractTableModel(AParent)
    , FFormat(AFormat)
{ }

void TVTRPerformanceListModel::SetPoints(const TVTRPerformancePoints &APoints,
                                         const QString &ABaseCurrency)
{
    beginResetModel();
    FPoints = APoints;
    FBaseCurrency = ABaseCurrency;
    endResetModel();
}

qsizetype TVTRPerformanceListModel::PointIndex(int ARow) const
{
    if (ARow < 0 || ARow >= FPoints.size())
        return -1;
    return FPoints.size() - 1 - ARow;
}

int TVTRPerformanceListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FPoints.size());
}

int TVTRPerformanceListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TVTRPerformanceListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype position = PointIndex(AIndex.row());
    const TVTRPortfolioPerformancePoint &point = FPoints.at(position);
    switch (ARole) {
    case Qt::UserRole:
        return QVariant::fromValue(static_cast<qlonglong>(position));
    case Qt::TextAlignmentRole:
        return Alignment(AIndex.column(), 1);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    const auto money = [&](double AAmount) { return FormatMoney(AAmount, FBaseCurrency, FFormat); };
    switch (AIndex.column()) {
    case 0:
        return FormatIsoDate(point.PerformanceDate);
    case 1:
        return money(point.GoldMarketValue);
    case 2:
        return money(point.SilverMarketValue);
    case 3:
        return money(point.CashBalance);
    case 4:
        return money(point.TotalMarketValue);
    case 5:
        return money(point.NetContributions);
    case 6:
        return money(point.InvestmentGain);
    case 7:
        return FFormat.FormatFloat(QStringLiteral("0.00;(0.00)"), point.InvestmentReturnPercent)
            + QStringLiteral("%");
    default:
        return {};
    }
}

QVariant TVTRPerformanceListModel::headerData(int ASection, Qt::Orientation AOrientation,
                                              int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= ColumnCount)
        return {};
    if (ARole == Qt::DisplayRole)
        return QString::fromLatin1(PerformanceHeaders[ASection]);
    if (ARole == Qt::TextAlignmentRole)
        return Alignment(ASection, 1);
    return {};
}

} // namespace vtr
