/*
 * Tests FitWindowToArea, which places a window of a preferred client size on a screen's available
 * area, and ClampRememberedGeometry, which brings a remembered client rectangle back onto such an
 * area. Both take a minimum size and the frame margins drawn around the client area. Both return
 * client geometry and a minimum size, which may shrink when the area cannot hold the usual
 * minimum. The cases cover display scales, frames, a second screen whose area is offset, and an
 * area smaller than the frame. Whenever the frame fits, the framed window must lie inside the
 * area.
 */
#include "core/window_fit.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The main window's own numbers: 1280 x 820, at least 1050 x 680.
TEST(WindowFit, KeepsTheDocumentedSizesWhereTheyFitAndShrinksOnlyAsFarAsTheScreenForces)
{
    const QSize size(1280, 820);
    const QSize minimum(1050, 680);
    // Roughly what the window system draws around the client area at 100 % and at 150 %.
    const QMargins frame100(8, 31, 8, 8);
    const QMargins frame150(5, 21, 5, 5);
    struct TCase
    {
        const char *Name;
        QRect Available;
        QMargins Frame;
        QRect Geometry;
        QSize MinimumSize;
    };
    // Centred: x = (1920 - 1280) / 2 = 320 and y = (1040 - 820) / 2 = 110. With the frame, the
    // outer size is 1296 x 859, so the outer corner is (312, 90), and adding the frame's left and
    // top gives (320, 121). At 150 % framed, 693 - 26 = 667 rows are left, so the height and the
    // minimum height both drop to 667 while the width minimum still fits. In the tiny area, 100 -
    // 16 gives a width of 84 and the negative height is held at 0.
    const TCase cases[] = {
        {"1920 x 1080 at 100 %", QRect(0, 0, 1920, 1040), QMargins(), QRect(320, 110, 1280, 820),
         minimum},
        {"1920 x 1080 at 100 %, framed", QRect(0, 0, 1920, 1040), frame100,
         QRect(320, 121, 1280, 820), minimum},
        {"1920 x 1080 at 150 %", QRect(0, 0, 1280, 693), QMargins(), QRect(0, 0, 1280, 693),
         minimum},
        {"1920 x 1080 at 150 %, framed", QRect(0, 0, 1280, 693), frame150, QRect(5, 21, 1270, 667),
         QSize(1050, 667)},
        {"1920 x 1080 at 200 %", QRect(0, 0, 960, 520), QMargins(), QRect(0, 0, 960, 520),
         QSize(960, 520)},
        {"1366 x 768 at 100 %", QRect(0, 0, 1366, 728), QMargins(), QRect(43, 0, 1280, 728),
         minimum},
        {"second screen with the task bar on top", QRect(1920, 40, 1920, 1040), QMargins(),
         QRect(2240, 150, 1280, 820), minimum},
        {"an area smaller than the frame", QRect(0, 0, 100, 20), frame100, QRect(8, 31, 84, 0),
         QSize(84, 0)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const TVTRWindowFit fit = FitWindowToArea(size, minimum, row.Available, row.Frame);
        EXPECT_EQ(fit.Geometry, row.Geometry);
        EXPECT_EQ(fit.MinimumSize, row.MinimumSize);
        // Whatever fits: the framed window lies on the area.
        if (row.Available.width() >= row.Frame.left() + row.Frame.right()
            && row.Available.height() >= row.Frame.top() + row.Frame.bottom()) {
            EXPECT_TRUE(row.Available.contains(fit.Geometry.marginsAdded(row.Frame)));
        }
    }
}

// A window the user left somewhere: where it still fits it stays as it was; otherwise it
// comes back onto the screen it opens on.
TEST(WindowFit, ARememberedWindowStaysWhereItFitsAndIsBroughtBackOntoTheAreaOtherwise)
{
    const QSize minimum(1050, 680);
    const QMargins frame100(8, 31, 8, 8);
    const QMargins frame150(5, 21, 5, 5);
    const QRect desktop(0, 0, 1920, 1040);
    const QRect laptop(1920, 0, 1280, 693);
    struct TCase
    {
        const char *Name;
        QRect Remembered;
        QRect Available;
        QMargins Frame;
        QRect Geometry;
        QSize MinimumSize;
    };
    // A remembered rectangle that fits is kept as it is. Otherwise it is moved just far enough:
    // off the right edge it ends with its frame at 1920, so x = 1920 - 8 - 1280 = 632. Below the
    // area, y = 1040 - 8 - 820 = 212. On the laptop at 150 % it is shrunk to 1270 x 667 at the
    // area's framed corner (1925, 21). A rectangle below the minimum grows to 1050 x 680 and keeps
    // its place.
    const TCase cases[] = {
        {"where it fits", QRect(200, 100, 1400, 900), desktop, frame100, QRect(200, 100, 1400, 900),
         minimum},
        {"framed, against the area's corner", QRect(8, 31, 1904, 1001), desktop, frame100,
         QRect(8, 31, 1904, 1001), minimum},
        {"on a screen right of the area that has gone", QRect(2500, 100, 1280, 820), desktop,
         frame100, QRect(632, 100, 1280, 820), minimum},
        {"above and left of the area", QRect(-300, -50, 1280, 820), desktop, frame100,
         QRect(8, 31, 1280, 820), minimum},
        {"its title bar above the area", QRect(400, 10, 1280, 820), desktop, frame100,
         QRect(400, 31, 1280, 820), minimum},
        {"sticking out below the area", QRect(100, 600, 1280, 820), desktop, frame100,
         QRect(100, 212, 1280, 820), minimum},
        {"larger than the laptop at 150 %", QRect(2000, 40, 1400, 900), laptop, frame150,
         QRect(1925, 21, 1270, 667), QSize(1050, 667)},
        {"below the minimum", QRect(100, 100, 800, 500), desktop, QMargins(),
         QRect(100, 100, 1050, 680), minimum},
        {"below the task bar on top of a second screen", QRect(2000, 10, 1280, 820),
         QRect(1920, 40, 1920, 1040), QMargins(), QRect(2000, 40, 1280, 820), minimum},
        {"an area smaller than the frame", QRect(50, 50, 1280, 820), QRect(0, 0, 100, 20), frame100,
         QRect(8, 31, 84, 0), QSize(84, 0)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const TVTRWindowFit fit
            = ClampRememberedGeometry(row.Remembered, minimum, row.Available, row.Frame);
        EXPECT_EQ(fit.Geometry, row.Geometry);
        EXPECT_EQ(fit.MinimumSize, row.MinimumSize);
        // The geometry is never smaller than the minimum that comes back with it.
        EXPECT_GE(fit.Geometry.width(), fit.MinimumSize.width());
        EXPECT_GE(fit.Geometry.height(), fit.MinimumSize.height());
        if (row.Available.width() >= row.Frame.left() + row.Frame.right()
            && row.Available.height() >= row.Frame.top() + row.Frame.bottom()) {
            EXPECT_TRUE(row.Available.contains(fit.Geometry.marginsAdded(row.Frame)));
        }
    }
}

} // namespace
} // namespace vtr
