#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vtr::test {

// What has the keyboard focus, once a window has it again (a closed dialog hands the
// focus back to its owner a moment later).
inline QWidget *FocusedWidget()
{
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    return QApplication::focusWidget();
}

// Types into whatever has the keyboard focus.
inline void TypeKeys(const QString &AText)
{
    if (QWidget *focused = FocusedWidget())
        QTest::keyClicks(focused, AText);
}

inline void PressKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    if (QWidget *focused = FocusedWidget())
        QTest::keyClick(focused, AKey, AModifiers);
}

// Presses Tab in the window that has the focus until AWidget has it; false when it never
// does within a full round.
inline bool TabTo(QWidget *AWidget)
{
    for (int presses = 0; presses < 80; ++presses) {
        QWidget *focused = FocusedWidget();
        if (focused == AWidget)
            return true;
        QTest::keyClick(focused ? focused : AWidget->window(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == AWidget;
}

template<typename T> void TryModal(std::function<void(T &)> AAct, int ALeft)
{
    auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
        if (ALeft > 0)
            QTimer::singleShot(10, [=] { TryModal<T>(AAct, ALeft - 1); });
        else
            ADD_FAILURE() << "the dialog never opened";
        return;
    }
    // A dialog counts as active while its owner is; the keys must go to the dialog itself.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000));
    AAct(*dialog);
    // The headless platform does not hand the activation back when the dialog closes, as a
    // desktop's window manager does.
    const QPointer<QWidget> owner
        = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QTimer::singleShot(0, [owner] {
        if (owner)
            owner->activateWindow();
    });
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
    }
}

// Runs AAct on the modal dialog of type T as soon as it is open, from inside its modal
// loop, then closes it if AAct left it open (a failure), so a test never hangs on a dialog
// that stays open by mistake. Call before the action that opens it.
template<typename T> void WhenModalOpens(std::function<void(T &)> AAct)
{
    QTimer::singleShot(0, [=] { TryModal<T>(AAct, 500); });
}

} // namespace vtr::test
