/*
 * Checks FlowButtons on the weekly inputs' three buttons at six card widths. A button keeps its
 * place while it ends within RightLimit; otherwise it takes the next spill spot, with Gap between
 * buttons on a row and RowStep between rows.
 */
#include "ui/button_flow.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Three buttons on a row at top 78, with the spill rows of the weekly inputs: beside the
// premium boxes, then below the status line.
TVTRButtonFlow WeeklyInputs(int ACardWidth)
{
    TVTRButtonFlow flow;
    flow.Places = {QRect(540, 78, 170, 32), QRect(724, 78, 180, 32), QRect(918, 78, 230, 32)};
    // At width 1168 the limit is 1148, exactly where the third button ends (918 + 230), so all
    // three stay.
    flow.RightLimit = ACardWidth - 20;
    flow.SpillRows = {QPoint(660, 142), QPoint(20, 236)};
    flow.RowStep = 44;
    flow.Gap = 14;
    return flow;
}

TEST(ButtonFlowTest, ButtonsKeepTheirPlacesWhileTheyFitAndSpillInOrder)
{
    struct TRow
    {
        const char *Name;
        int CardWidth;
        QList<QPoint> Expected;
    };
    // At 733 the limit is 713. The second button (180) fits neither at 724 nor beside the premiums
    // at 660, so it opens the lower row at 20, and the third follows at 20 + 180 + 14 = 214.
    const TRow rows[] = {
        {"wide enough for all three", 1168, {{540, 78}, {724, 78}, {918, 78}}},
        {"the last one beside the premiums", 989, {{540, 78}, {724, 78}, {660, 142}}},
        {"two below the status line", 733, {{540, 78}, {20, 236}, {214, 236}}},
        {"all three below the status line", 669, {{20, 236}, {204, 236}, {398, 236}}},
        {"one row each", 400, {{20, 236}, {20, 280}, {20, 324}}},
        {"narrower than a button", 150, {{20, 236}, {20, 280}, {20, 324}}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        const QList<QRect> placed = FlowButtons(WeeklyInputs(row.CardWidth));
        QList<QPoint> corners;
        for (const QRect &rect : placed)
            corners << rect.topLeft();
        EXPECT_EQ(corners, row.Expected);
        EXPECT_EQ(placed.value(2).size(), QSize(230, 32));
    }
}

} // namespace
} // namespace vtr
