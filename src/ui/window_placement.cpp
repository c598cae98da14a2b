/*
 * Places top-level windows by passing a requested or remembered size, the screen's available area
 * and the native frame margins to the fitting functions. The fitted minimum size and geometry are
 * then applied. When no screen is found, the given values are applied unchanged. PlaceMainWindow
 * chooses between the two paths and adds the maximized state only after the geometry is set.
 */
#include "ui/window_placement.h"

#include "core/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vtr {

void PlaceOnScreen(QWidget *AWindow, QSize ASize, QSize AMinimumSize)
{
    const QScreen *screen = AWindow->screen();
    // Without a screen there is no area to fit against, so the window is only sized.
    if (!screen) {
        AWindow->setMinimumSize(AMinimumSize);
        AWindow->resize(ASize);
        return;
    }
    const QWindow *native = AWindow->windowHandle();
    // The frame margins stay empty until the native window exists. A window placed before it is
    // shown is therefore fitted as if it had no frame.
    const TVTRWindowFit fit = FitWindowToArea(ASize, AMinimumSize, screen->availableGeometry(),
                                              native ? native->frameMargins() : QMargins());
    // The minimum first: a minimum larger than the fitted size would undo the fit.
    AWindow->setMinimumSize(fit.MinimumSize);
    AWindow->setGeometry(fit.Geometry);
}

void PlaceRememberedOnScreen(QWidget *AWindow, const QRect &AGeometry, QSize AMinimumSize)
{
    // The screen is chosen by the remembered centre. If no screen holds that point, the window's
    // current screen is used instead.
    const QScreen *screen = QGuiApplication::screenAt(AGeometry.center());
    if (!screen)
        screen = AWindow->screen();
    if (!screen) {
        AWindow->setMinimumSize(AMinimumSize);
        AWindow->setGeometry(AGeometry);
        return;
    }
    const QWindow *native = AWindow->windowHandle();
    const TVTRWindowFit fit
        = ClampRememberedGeometry(AGeometry, AMinimumSize, screen->availableGeometry(),
                                  native ? native->frameMargins() : QMargins());
    AWindow->setMinimumSize(fit.MinimumSize);
    AWindow->setGeometry(fit.Geometry);
}

void PlaceMainWindow(QWidget *AWindow, const std::optional<TVTRRememberedWindow> &ARemembered,
                     QSize ASize, QSize AMinimumSize)
{
    if (!ARemembered) {
        PlaceOnScreen(AWindow, ASize, AMinimumSize);
        return;
    }
    PlaceRememberedOnScreen(AWindow, ARemembered->Geometry, AMinimumSize);
    // OR-ing keeps any state flags already set. Maximizing comes after PlaceRememberedOnScreen, so
    // the clamped geometry is the one in place beneath the maximized state.
    if (ARemembered->Maximized)
        AWindow->setWindowState(AWindow->windowState() | Qt::WindowMaximized);
}

} // namespace vtr
