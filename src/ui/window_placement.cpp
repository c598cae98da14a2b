#include "ui/window_placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vtr {

void CenterOnScreen(QWidget *AWindow)
{
    const QScreen *screen = AWindow->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(0, 0), AWindow->size());
    frame.moveCenter(available.center());
    // On a screen smaller than the window the title bar must stay reachable.
    AWindow->move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

} // namespace vtr
