#pragma once

#include <QSize>

class QWidget;

namespace vtr {

// Gives the top-level AWindow the client size ASize and the minimum size AMinimumSize
// (logical pixels) as far as the available area of its screen (the screen without task
// bars) allows, and centres it there; see FitWindowToArea. The frame the window system
// draws counts once it is known, that is once the native window exists: the first show
// is the moment to place a window for good. A window without a screen is only sized.
void PlaceOnScreen(QWidget *AWindow, QSize ASize, QSize AMinimumSize);

} // namespace vtr
