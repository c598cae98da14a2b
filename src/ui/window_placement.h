#pragma once

#include "core/view_settings.h"

#include <QRect>
#include <QSize>

class QWidget;

namespace vtr {

// Gives the top-level AWindow the client size ASize and the minimum size AMinimumSize
// (logical pixels) as far as the available area of its screen (the screen without task
// bars) allows, and centres it there; see FitWindowToArea. The frame the window system
// draws counts once it is known, that is once the native window exists: the first show
// is the moment to place a window for good. A window without a screen is only sized.
void PlaceOnScreen(QWidget *AWindow, QSize ASize, QSize AMinimumSize);

// Puts the top-level AWindow back where the user left it: the client area AGeometry, with
// the minimum size AMinimumSize, on the screen that holds AGeometry's centre, or on the
// window's own screen when none does (a screen since removed). What no longer fits that
// screen's available area is brought back onto it; see ClampRememberedGeometry. As for
// PlaceOnScreen, the first show is the moment; a window without a screen takes AGeometry
// as it is.
void PlaceRememberedOnScreen(QWidget *AWindow, const QRect &AGeometry, QSize AMinimumSize);

// The first placement of a main window: as ARemembered left it (PlaceRememberedOnScreen, and
// maximized again if it was), otherwise at ASize (PlaceOnScreen).
void PlaceMainWindow(QWidget *AWindow, const std::optional<TVTRRememberedWindow> &ARemembered,
                     QSize ASize, QSize AMinimumSize);

} // namespace vtr
