/*
 * Feeds the two record tables of the performance page. The weekly model formats each snapshot's
 * cells straight from its stored list. The performance model keeps the series oldest first and
 * maps each visible row to a point counted from the end, so the newest point sits on row 0. Both
 * replace all their data between beginResetModel and endResetModel, format money with
 * FormatBaseAmount in the base currency given last, and pass the base table the titles, widths and
 * alignments that the helpers in the anonymous namespace build.
 */
#include "history/history_list_models.h"

#include "core/date_time.h"
#include "core/money_format.h"

#include <algorithm>

namespace vtr {

namespace {

// Short names for the shared text and number alignments, so each column table below fits two
// entries per line.
constexpr Qt::Alignment Left = TextColumnAlignment;
constexpr Qt::Alignment Right = NumberColumnAlignment;

// Each entry is a title, a width in pixels and an alignment. The seven positions are the AColumn
// numbers that CellText switches on.
QList<TVTRTableColumn> WeeklyColumns()
{
    return {
        {QStringLiteral("Week"), 76, Left},        {QStringLiteral("Source"), 62, Left},
        {QStringLiteral("Gold"), 76, Right},       {QStringLiteral("Silver"), 76, Right},
        {QStringLiteral("Cash"), 72, Right},       {QStringLiteral("Total"), 82, Right},
        {QStringLiteral("Unrealized"), 78, Right},
    };
}

// The eight positions are the AColumn numbers that ColumnValue and ValueText switch on, so
// reordering the entries here means reordering those cases too.
QList<TVTRTableColumn> PerformanceColumns()
{
    return {
        {QStringLiteral("Date"), 76, Left},       {QStringLiteral("Gold"), 74, Right},
        {QStringLiteral("Silver"), 74, Right},    {QStringLiteral("Cash"), 68, Right},
        {QStringLiteral("Portfolio"), 82, Right}, {QStringLiteral("Net Invested"), 82, Right},
        {QStringLiteral("Gain"), 76, Right},      {QStringLiteral("Return"), 60, Right},
    };
}

} // namespace

TVTRWeeklyHistoryModel::TVTRWeeklyHistoryModel(const TVTRRegionalFormat &AFormat, QObject *AParent)
    : TVTRRecordTableModel(WeeklyColumns(), AParent)
    , FFormat(AFormat)
{ }

void TVTRWeeklyHistoryModel::SetSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots,
                                          const QString &ABaseCurrency)
{
    // The currency changes inside the same reset as the rows, so a view never reads the new
    // snapshots in the old currency.
    beginResetModel();
    FSnapshots = ASnapshots;
    FBaseCurrency = ABaseCurrency;
    endResetModel();
}

int TVTRWeeklyHistoryModel::RecordCount() const
{
    return static_cast<int>(FSnapshots.size());
}

QString TVTRWeeklyHistoryModel::CellText(int ARow, int AColumn) const
{
    // ARow must be a row below RecordCount, because at() is not asked to handle any other.
    const TVTRPortfolioSnapshot &row = FSnapshots.at(ARow);
    const auto money
        = [&](double AAmount) { return FormatBaseAmount(AAmount, FBaseCurrency, FFormat); };
    switch (AColumn) {
    case 0:
        return FormatIsoDate(row.SnapshotDate);
    case 1:
        // Only a source equal to MANUAL, in any letter case, reads Manual. Every other value,
        // including an empty one, reads API.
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
        // Unrealized is the sum of the two metals' unrealized gains; cash contributes nothing.
        return money(row.GoldUnrealizedGain + row.SilverUnrealizedGain);
    default:
        return {};
    }
}

QVariant TVTRWeeklyHistoryModel::RowKey(int ARow) const
{
    return FSnapshots.at(ARow).ID;
}

TVTRPerformanceListModel::TVTRPerformanceListModel(const TVTRRegionalFormat &AFormat,
                                                   QObject *AParent)
    : TVTRRecordTableModel(PerformanceColumns(), AParent)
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

// Rows count from the newest point. With five points, row 0 maps to index 4 and row 4 to index 0.
qsizetype TVTRPerformanceListModel::PointIndex(int ARow) const
{
    if (ARow < 0 || ARow >= FPoints.size())
        return -1;
    return FPoints.size() - 1 - ARow;
}

int TVTRPerformanceListModel::RecordCount() const
{
    return static_cast<int>(FPoints.size());
}

QString TVTRPerformanceListModel::CellText(int ARow, int AColumn) const
{
    // PointIndex gives -1 for a row outside the points, and at() cannot take that, so ARow must be
    // a valid row.
    const TVTRPortfolioPerformancePoint &point = FPoints.at(PointIndex(ARow));
    if (AColumn == 0)
        return FormatIsoDate(point.PerformanceDate);
    return ValueText(ColumnValue(point, AColumn), AColumn);
}

double TVTRPerformanceListModel::ColumnValue(const TVTRPortfolioPerformancePoint &APoint,
                                             int AColumn)
{
    switch (AColumn) {
    case 1:
        return APoint.GoldMarketValue;
    case 2:
        return APoint.SilverMarketValue;
    case 3:
        return APoint.CashBalance;
    case 4:
        return APoint.TotalMarketValue;
    case 5:
        return APoint.NetContributions;
    case 6:
        return APoint.InvestmentGain;
    case 7:
        return APoint.InvestmentReturnPercent;
    default:
        return 0;
    }
}

QString TVTRPerformanceListModel::ValueText(double AValue, int AColumn) const
{
    // The pattern has a positive and a negative section, so a negative return shows in
    // parentheses: -3.5 reads (3.50)%.
    if (AColumn == 7)
        return FFormat.FormatFloat(QStringLiteral("0.00;(0.00)"), AValue) + QStringLiteral("%");
    // Column 0 and any column past the last yield empty text here, because CellText formats the
    // date itself.
    if (AColumn >= 1 && AColumn < ColumnCount)
        return FormatBaseAmount(AValue, FBaseCurrency, FFormat);
    return {};
}

QStringList TVTRPerformanceListModel::WidestTextCandidates(int AColumn) const
{
    if (AColumn < 0 || AColumn >= ColumnCount || FPoints.isEmpty())
        return {};
    // For the date column only the first point's date is offered as the sizing sample.
    if (AColumn == 0)
        return {FormatIsoDate(FPoints.constFirst().PerformanceDate)};
    // Seeding with the first point's value gives low and high a real value even when every value
    // is negative. The loop then visits that point again without changing either bound.
    double low = ColumnValue(FPoints.constFirst(), AColumn);
    double high = low;
    for (const TVTRPortfolioPerformancePoint &point : FPoints) {
        const double value = ColumnValue(point, AColumn);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // With values -1200, 40 and 900 the candidates are the texts of -1200 and 900; 40 is never
    // formatted.
    return {ValueText(low, AColumn), ValueText(high, AColumn)};
}

QVariant TVTRPerformanceListModel::RowKey(int ARow) const
{
    // The key is the series index, not the row, so it follows the point itself. For an invalid row
    // the key is -1.
    return QVariant::fromValue(static_cast<qlonglong>(PointIndex(ARow)));
}

} // namespace vtr
