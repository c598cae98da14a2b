#include "ui/window_placement.h"

#include "support/qt_printers.h"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(WindowPlacementTest, CentresTheWindowButKeepsItsTopLeftOnTheScreen)
{
    QWidget probe;
    ASSERT_NE(probe.screen(), nullptr);
    const QRect available = probe.screen()->availableGeometry();
    const int width = available.width();
    const int height = available.height();
    struct TRow
    {
        const char *Name;
        QSize Size;
        // Expected free space left of and above the window; the same is expected right of
        // and below it when the window fits.
        int Left;
        int Top;
    };
    const TRow rows[] = {
        {"fits", QSize(width - 200, height - 100), 100, 50},
        {"as large as the screen", QSize(width, height), 0, 0},
        {"too wide", QSize(width + 300, height - 100), 0, 50},
        {"too high", QSize(width - 200, height + 300), 100, 0},
        {"too large", QSize(width + 300, height + 300), 0, 0},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget window;
        window.resize(row.Size);
        window.move(available.topLeft() + QPoint(37, 23));
        CenterOnScreen(&window);
        EXPECT_EQ(window.pos() - available.topLeft(), QPoint(row.Left, row.Top));
    }
}

} // namespace
} // namespace vtr
