/*
 * Places widgets in a grid whose cell edges come from running sums of the column and row shares,
 * scaled to the space inside the contents margins. AddWidget and addItem record each cell's item,
 * row, column and margins; setGeometry asks CellRect for every cell's rectangle, which applies
 * Edge on both axes, then insets it by the cell's margins. sizeHint works the other way, dividing
 * each widget's wish by its share. The layout deletes the items it still holds when it is
 * destroyed.
 */
#include "ui/percent_grid_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace vtr {

namespace {

// The denominator of every share, so the percentages need not add up to 100.
double Sum(const QList<double> &AShares)
{
    return std::accumulate(AShares.begin(), AShares.end(), 0.0);
}

// Start of share AIndex along a length; the last share ends exactly at the length.
int Edge(const QList<double> &AShares, int AIndex, int ALength)
{
    // Rounding the running sum rather than each width keeps neighbouring cells on one common edge:
    // with shares 14, 14, 14, 14, 34, 10 over 500 pixels, share 4 starts at round(500 * 56 / 100)
    // = 280 and share 6 ends at exactly 500.
    const double before = std::accumulate(AShares.begin(), AShares.begin() + AIndex, 0.0);
    return int(std::lround(ALength * before / Sum(AShares)));
}

void CheckShares(const QList<double> &AShares)
{
    // The negated comparison also rejects NaN, which a plain share <= 0 test would let through; an
    // empty list would leave Edge dividing by zero.
    if (AShares.isEmpty()
        || std::any_of(AShares.begin(), AShares.end(), [](double share) { return !(share > 0); }))
        throw std::invalid_argument("A percentage grid needs positive column and row shares.");
}

} // namespace

TVTRPercentGridLayout::TVTRPercentGridLayout(QList<double> AColumnPercents,
                                             QList<double> ARowPercents, QWidget *AParent)
    : QLayout(AParent)
    , FColumnPercents(std::move(AColumnPercents))
    , FRowPercents(std::move(ARowPercents))
{
    CheckShares(FColumnPercents);
    CheckShares(FRowPercents);
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TVTRPercentGridLayout::~TVTRPercentGridLayout()
{
    // Items already taken out with takeAt are no longer in FCells and so are not deleted here.
    for (const TCell &cell : std::as_const(FCells))
        delete cell.Item;
}

void TVTRPercentGridLayout::AddWidget(QWidget *AWidget, int ARow, int AColumn,
                                      const QMargins &AMargins)
{
    // Checked before addChildWidget, so a cell outside the grid throws before the widget is
    // reparented.
    if (ARow < 0 || ARow >= FRowPercents.size() || AColumn < 0 || AColumn >= FColumnPercents.size())
        throw std::out_of_range("The cell lies outside the percentage grid.");
    addChildWidget(AWidget);
    FCells.append({new QWidgetItem(AWidget), ARow, AColumn, AMargins});
    invalidate();
}

void TVTRPercentGridLayout::addItem(QLayoutItem *AItem)
{
    // Items added the generic way fill the cells row by row.
    const int index = int(FCells.size());
    const int columns = int(FColumnPercents.size());
    // With 2 columns and 3 rows, item 7 goes to row (7 / 2) % 3 = 0, column 1; past the last row
    // the count starts again at the first row.
    FCells.append({AItem, (index / columns) % int(FRowPercents.size()), index % columns, {}});
    invalidate();
}

QLayoutItem *TVTRPercentGridLayout::itemAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < FCells.size() ? FCells.at(AIndex).Item : nullptr;
}

QLayoutItem *TVTRPercentGridLayout::takeAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCells.size())
        return nullptr;
    // The caller now owns the item; the destructor no longer sees it.
    QLayoutItem *item = FCells.takeAt(AIndex).Item;
    invalidate();
    return item;
}

int TVTRPercentGridLayout::count() const
{
    return int(FCells.size());
}

QSize TVTRPercentGridLayout::sizeHint() const
{
    // Wide and tall enough that every cell's share holds its widget's preferred size.
    double width = 0;
    double height = 0;
    for (const TCell &cell : FCells) {
        if (cell.Item->isEmpty())
            continue;
        const QSize hint = cell.Item->sizeHint().expandedTo(QSize(0, 0));
        const double columnShare = FColumnPercents.at(cell.Column) / Sum(FColumnPercents);
        const double rowShare = FRowPercents.at(cell.Row) / Sum(FRowPercents);
        // A widget needing 100 pixels with its margins, in a column holding 25 of 100 shares, asks
        // for a grid 100 / 0.25 = 400 pixels wide; the largest such need over all cells wins.
        width = std::max(width,
                         (hint.width() + cell.Margins.left() + cell.Margins.right()) / columnShare);
        height = std::max(height,
                          (hint.height() + cell.Margins.top() + cell.Margins.bottom()) / rowShare);
    }
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(width)) + margins.left() + margins.right(),
                 int(std::ceil(height)) + margins.top() + margins.bottom());
}

QSize TVTRPercentGridLayout::minimumSize() const
{
    // The shares are fixed, so the grid can shrink as far as its owner lets it.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

Qt::Orientations TVTRPercentGridLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

QRect TVTRPercentGridLayout::CellRect(const QRect &ARect, int ARow, int AColumn) const
{
    const QRect inner = ARect.marginsRemoved(contentsMargins());
    const int left = Edge(FColumnPercents, AColumn, inner.width());
    const int right = Edge(FColumnPercents, AColumn + 1, inner.width());
    const int top = Edge(FRowPercents, ARow, inner.height());
    const int bottom = Edge(FRowPercents, ARow + 1, inner.height());
    return QRect(inner.left() + left, inner.top() + top, right - left, bottom - top);
}

void TVTRPercentGridLayout::setGeometry(const QRect &ARect)
{
    QLayout::setGeometry(ARect);
    for (const TCell &cell : std::as_const(FCells)) {
        // A cell smaller than its margins would give a negative size, so the size is clamped to
        // zero.
        const QRect area = CellRect(ARect, cell.Row, cell.Column).marginsRemoved(cell.Margins);
        cell.Item->setGeometry(QRect(area.topLeft(), area.size().expandedTo(QSize(0, 0))));
    }
}

} // namespace vtr
