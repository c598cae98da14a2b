/*
 * Tests the percentage grid layout, which divides its contents rectangle into columns and rows by
 * share lists and puts each widget in one cell, optionally inset by cell margins. The tests check
 * that column shares cover the padded width with no gaps or overlap, that row shares split the
 * height, that a deleted widget leaves the layout, and that bad cells or share lists throw.
 */
#include "ui/percent_grid_layout.h"

#include "support/qt_printers.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vtr {
namespace {

TEST(PercentGridLayoutTest, ColumnsTakeTheirShareOfTheWidthWithoutGaps)
{
    struct TRow
    {
        const char *Name;
        QList<double> Columns;
        QMargins Padding;
        QSize Size;
        QList<int> Lefts;
        QList<int> Widths;
    };
    // Market bar example: the content width is 1070 - 20 = 1050, so 14% is 147, 34% is 357 and 10%
    // is 105, and the lefts add up from 10 to end at 1060.
    const TRow rows[] = {
        {"market bar",
         {14, 14, 14, 14, 34, 10},
         QMargins(10, 0, 10, 0),
         QSize(1070, 57),
         {10, 157, 304, 451, 598, 955},
         {147, 147, 147, 147, 357, 105}},
        {"three metric cards",
         {33.3333, 33.3333, 33.3334},
         QMargins(22, 0, 22, 12),
         QSize(1044, 170),
         {22, 355, 689},
         {333, 334, 333}},
        {"two report cards", {66.6667, 33.3333}, QMargins(), QSize(301, 50), {0, 201}, {201, 100}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget host;
        // The row list {100} is a single row that takes the whole height.
        auto *grid = new TVTRPercentGridLayout(row.Columns, {100}, &host);
        grid->setContentsMargins(row.Padding);
        QList<QWidget *> cells;
        for (int column = 0; column < row.Columns.size(); ++column) {
            cells << new QWidget(&host);
            grid->AddWidget(cells.last(), 0, int(column));
        }
        host.resize(row.Size);
        // activate() applies the geometry without the host being shown.
        grid->activate();
        for (int column = 0; column < cells.size(); ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(cells[column]->geometry(),
                      QRect(row.Lefts[column], row.Padding.top(), row.Widths[column],
                            row.Size.height() - row.Padding.top() - row.Padding.bottom()));
        }
        // The last cell must end exactly at the right padding. For three cards, edges at 333.33
        // and 666.67 of 1000 round to 333 and 667, giving widths 333, 334 and 333.
        EXPECT_EQ(row.Lefts.last() + row.Widths.last(), row.Size.width() - row.Padding.right());
    }
}

TEST(PercentGridLayoutTest, CellMarginsInsetTheWidgetAndRowsShareTheHeight)
{
    QWidget host;
    auto *grid = new TVTRPercentGridLayout({50, 50}, {25, 75}, &host);
    auto *topLeft = new QWidget(&host);
    auto *bottomRight = new QWidget(&host);
    grid->AddWidget(topLeft, 0, 0, QMargins(8, 4, 8, 4));
    grid->AddWidget(bottomRight, 1, 1, QMargins(6, 10, 6, 10));
    host.resize(400, 200);
    host.show();

    // Cell (0, 0) is 200 x 50 (50% of 400, 25% of 200); margins 8, 4, 8, 4 leave 184 x 42 at (8,
    // 4). Cell (1, 1) starts at (200, 50) and is 200 x 150; margins 6, 10, 6, 10 leave 188 x 130
    // at (206, 60).
    EXPECT_EQ(topLeft->geometry(), QRect(8, 4, 184, 42));
    EXPECT_EQ(bottomRight->geometry(), QRect(206, 60, 188, 130));

    // Margins wider than the cell leave the widget empty rather than inside out.
    host.resize(10, 10);
    EXPECT_EQ(topLeft->width(), 0);
    EXPECT_GE(topLeft->height(), 0);
}

TEST(PercentGridLayoutTest, ADeletedWidgetLeavesTheGrid)
{
    QWidget host;
    auto *grid = new TVTRPercentGridLayout({50, 50}, {100}, &host);
    auto *left = new QWidget(&host);
    auto *right = new QWidget(&host);
    grid->AddWidget(left, 0, 0);
    grid->AddWidget(right, 0, 1);
    delete left;
    // The count drops as soon as the widget is deleted, before any layout pass.
    EXPECT_EQ(grid->count(), 1);
    host.resize(200, 20);
    host.show();
    // The remaining widget keeps its column: the right half of 200, starting at x = 100.
    EXPECT_EQ(right->geometry(), QRect(100, 0, 100, 20));
}

TEST(PercentGridLayoutTest, RefusesCellsOutsideTheGridAndShareListsWithoutAPositiveShare)
{
    QWidget host;
    auto *grid = new TVTRPercentGridLayout({50, 50}, {100}, &host);
    auto *stray = new QWidget(&host);
    // Column 2 and row 1 are each one past the last index of a 2 x 1 grid.
    EXPECT_THROW(grid->AddWidget(stray, 0, 2), std::out_of_range);
    EXPECT_THROW(grid->AddWidget(stray, 1, 0), std::out_of_range);
    // An empty share list and a list containing a zero share are both rejected at construction.
    EXPECT_THROW(TVTRPercentGridLayout({}, {100}), std::invalid_argument);
    EXPECT_THROW(TVTRPercentGridLayout({50, 0}, {100}), std::invalid_argument);
}

} // namespace
} // namespace vtr
