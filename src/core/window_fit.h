#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace vtr {

// Where a top-level window first opens and how far it may be narrowed. Everything is in
// device-independent pixels (Qt's logical pixels: a 1920 x 1080 screen at 150 % scaling is
// 1280 x 720 of them).
struct TVTRWindowFit
{
    // The client area, without the frame the window system draws around it.
    QRect Geometry;
    // The smallest client area the user may narrow the window to.
    QSize MinimumSize;
};

// Fits a window whose client area is documented as ASize, at least AMinimumSize, into
// AAvailable, the available area of its screen (without task bars). AFrame is the frame
// around the client area (title bar and borders), zero where the window system has not
// told it yet. Each dimension keeps its documented size where the window and its frame fit
// the area and otherwise takes the whole area; the minimum is lowered only as far as the
// area forces, never below zero. The framed window is centred on the area; when the area
// cannot hold even the frame, its top-left corner stays on the area, so the title bar stays
// reachable.
TVTRWindowFit FitWindowToArea(QSize ASize, QSize AMinimumSize, const QRect &AAvailable,
                              const QMargins &AFrame);

// Brings back a window whose client area the user left at ARemembered (at least
// AMinimumSize) onto AAvailable, the available area of the screen it opens on, when the
// screens have changed since. AFrame as for FitWindowToArea. Each dimension keeps its
// remembered size where the window and its frame fit the area and otherwise takes the whole
// area, but is never made smaller than the minimum where the area holds that; the minimum
// is lowered only as far as the area forces. A framed window lying wholly on the area stays
// where it was; otherwise it is moved onto the area by the least distance, and where it is
// larger than the area its top-left corner goes to the area's, so the title bar is always
// reachable.
TVTRWindowFit ClampRememberedGeometry(const QRect &ARemembered, QSize AMinimumSize,
                                      const QRect &AAvailable, const QMargins &AFrame);

} // namespace vtr
