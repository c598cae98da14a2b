#include "ui/window_placement.h"

#include "support/qt_printers.h"
#include "support/test_screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The arithmetic is FitWindowToArea's; here the window must end up where it says, frame
// included, on the screen the window is on.
TEST(WindowPlacementTest, PlacesTheFramedWindowOnItsOwnScreenAsFarAsItFits)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_GT(screens.size(), test::LaptopScreenIndex);
    struct TRow
    {
        const char *Name;
        QScreen *Screen;
        QSize Minimum;
        // Whether the framed window takes all of the available area.
        bool Filled;
    };
    const TRow rows[] = {
        {"desktop at 100 %", screens.at(0), QSize(1050, 680), false},
        {"laptop at 150 %", screens.at(test::LaptopScreenIndex), QSize(1050, 680), true},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        const QRect available = row.Screen->availableGeometry();
        QWidget window;
        // Where the window system opens it; the native window is created on that screen.
        window.move(available.topLeft());
        // The frame is known once the native window exists.
        window.winId();
        PlaceOnScreen(&window, QSize(1280, 820), QSize(1050, 680));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.screen(), row.Screen);
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (row.Filled) {
            EXPECT_EQ(frame, available);
        } else {
            EXPECT_EQ(window.size(), QSize(1280, 820));
            // Centred: as much room left as right, above as below.
            EXPECT_EQ(frame.left() - available.left(), available.right() - frame.right());
            EXPECT_EQ(frame.top() - available.top(), available.bottom() - frame.bottom());
        }
        EXPECT_EQ(window.minimumSize(), row.Minimum);
    }
}

} // namespace
} // namespace vtr
