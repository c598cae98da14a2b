/*
 * Checks FitColumnWidths, which takes each column's minimum width, the width its text wants and
 * the total width available, and returns one width per column. A column gets its wanted width when
 * everything fits and is never narrower than its minimum. When room runs short, the width above
 * the minimums is shared out roughly in proportion to each column's extra.
 */
#include "core/column_fit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vtr {
namespace {

TEST(ColumnFitTest, ColumnsGrowToTheirTextsWithinTheWidthTheyHave)
{
    struct TCase
    {
        const char *Name;
        QList<int> Minimum;
        QList<int> Wanted;
        int Available;
        QList<int> Expected;
    };
    // In the short-room row the extras are 20 and 40, with 130 - 100 = 30 pixels above the
    // minimums, so each column gets half its extra: 60 and 70. In the leftover row, 10 pixels
    // above the minimums over extras of 1, 2 and 30 come out as 1, 1 and 8.
    const TCase cases[] = {
        {"texts narrower than the minimums keep the minimums",
         {76, 74, 60},
         {50, 70, 40},
         400,
         {76, 74, 60}},
        {"wider texts get their width when there is room",
         {76, 74, 60},
         {80, 95, 40},
         400,
         {80, 95, 60}},
        {"exactly the room available", {76, 74, 60}, {80, 95, 40}, 235, {80, 95, 60}},
        {"too little room: the extra shrinks in proportion", {50, 50}, {70, 90}, 130, {60, 70}},
        {"leftover pixels come from the column with most extra",
         {50, 50, 50},
         {51, 52, 80},
         160,
         {51, 51, 58}},
        {"not even room for the minimums: the minimums", {76, 74}, {90, 90}, 100, {76, 74}},
        {"no room at all", {10, 20}, {30, 40}, 0, {10, 20}},
        {"lists of unequal length are read up to the shorter", {10, 20, 30}, {15}, 100, {15}},
        {"no columns", {}, {}, 100, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<int> widths = FitColumnWidths(c.Minimum, c.Wanted, c.Available);
        EXPECT_EQ(widths, c.Expected);
        // The result's length follows the shorter input list, so this loop never reads past
        // Minimum.
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_GE(widths.at(i), c.Minimum.at(i));
    }
}

TEST(ColumnFitTest, ShrunkColumnsFillTheAvailableWidthExactly)
{
    const QList<int> minimum {76, 74, 74, 68, 82, 82, 76, 60};
    const QList<int> wanted {76, 101, 97, 88, 109, 109, 95, 60};
    // The minimums sum to 592 and the wanted widths to 735, so the loop tries every total from
    // all-minimum to all-wanted. Each total must be met exactly, with no pixel lost to rounding.
    for (int available = 592; available <= 735; ++available) {
        SCOPED_TRACE(available);
        const QList<int> widths = FitColumnWidths(minimum, wanted, available);
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), available);
        for (qsizetype i = 0; i < widths.size(); ++i) {
            EXPECT_GE(widths.at(i), minimum.at(i));
            EXPECT_LE(widths.at(i), wanted.at(i));
        }
    }
}

} // namespace
} // namespace vtr
