#pragma once

class QWidget;

namespace vtr {

// Moves the top-level AWindow so that its current size is centred on the available area
// of its screen (the screen without task bars). On a screen smaller than the window its
// top-left corner stays on that area, so the title bar stays reachable. A window without
// a screen is not moved.
void CenterOnScreen(QWidget *AWindow);

} // namespace vtr
