/*
 * Drives TVTRFlatButton the way users and tools meet it and checks what they get. It covers mouse
 * and keyboard clicks counted by a QSignalSpy on clicked, caption, cursor and accessibility
 * reports, colours read back from grabbed images, and the keyboard focus frame across a modal
 * dialog. Each table row builds a fresh button or window, so enabled state, focus and cursor from
 * one row never reach the next. Colours come from the theme functions rather than fixed values, so
 * the checks follow the theme.
 */
#include "ui/flat_button.h"

#include "ui/theme.h"

#include "support/qt_printers.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

TEST(FlatButtonTest, ClickedFiresOnlyForACompleteLeftClickOnAnEnabledButton)
{
    // Well inside the 120 x 40 button each row sizes, and left of the release point 300 used to
    // leave it.
    const QPoint inside(20, 10);
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRFlatButton &)> Act;
        int Clicks;
    };
    const TRow rows[] = {
        {"left click",
         [&](TVTRFlatButton &button) { QTest::mouseClick(&button, Qt::LeftButton, {}, inside); },
         1},
        {"two left clicks",
         [&](TVTRFlatButton &button) {
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         2},
        {"disabled",
         [&](TVTRFlatButton &button) {
             button.setEnabled(false);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         0},
        {"right click",
         [&](TVTRFlatButton &button) { QTest::mouseClick(&button, Qt::RightButton, {}, inside); },
         0},
        {"press without release",
         [&](TVTRFlatButton &button) { QTest::mousePress(&button, Qt::LeftButton, {}, inside); },
         0},
        {"released outside",
         [&](TVTRFlatButton &button) {
             QTest::mousePress(&button, Qt::LeftButton, {}, inside);
             QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 10));
         },
         0},
        {"disabled between press and release",
         [&](TVTRFlatButton &button) {
             // Disabling between press and release must drop the pending press; enabling again
             // does not bring it back, so the release fires nothing.
             QTest::mousePress(&button, Qt::LeftButton, {}, inside);
             button.setEnabled(false);
             button.setEnabled(true);
             QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
         },
         0},
        {"enabled again",
         [&](TVTRFlatButton &button) {
             // Unlike the row above, the toggle ends before the press, so a whole click follows
             // and fires once.
             button.setEnabled(false);
             button.setEnabled(true);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         1},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TVTRFlatButton button(QStringLiteral("REFRESH"));
        button.resize(120, 40);
        // Attached before Act, so every clicked emitted during the row is counted.
        QSignalSpy clicks(&button, &TVTRFlatButton::clicked);
        row.Act(button);
        EXPECT_EQ(clicks.count(), row.Clicks);
    }
}

TEST(FlatButtonTest, ShowsItsCaptionAsTypedCentredUnderAHandCursor)
{
    TVTRFlatButton button(QStringLiteral("R&D <b>SAVE</b>"));
    // text() returns the caption unchanged, ampersand and tags included.
    EXPECT_EQ(button.text(), QStringLiteral("R&D <b>SAVE</b>"));
    EXPECT_EQ(button.alignment(), Qt::AlignCenter);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(FlatButtonTest, KeyboardUsersReachAndFireIt)
{
    struct TRow
    {
        const char *Name;
        Qt::Key Key;
        bool Enabled;
        int Clicks;
    };
    const TRow rows[] = {
        {"space", Qt::Key_Space, true, 1},
        {"return", Qt::Key_Return, true, 1},
        {"enter", Qt::Key_Enter, true, 1},
        {"a letter", Qt::Key_A, true, 0},
        {"space on a disabled button", Qt::Key_Space, false, 0},
        {"return on a disabled button", Qt::Key_Return, false, 0},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // A window with an edit box before the button, so the button is reached by Tab as a user
        // would reach it.
        QWidget window;
        auto *edit = new QLineEdit(&window);
        auto *button = new TVTRFlatButton(QStringLiteral("SAVE"), &window);
        button->setGeometry(0, 40, 120, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // hasFocus() is true only for a widget in the active window, so the window is activated
        // before focus is set and checked.
        window.activateWindow();
        edit->setFocus();
        // Tab moves from the edit box to the button, as to any push button.
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(button->hasFocus());
        button->setEnabled(row.Enabled);
        QSignalSpy clicks(button, &TVTRFlatButton::clicked);
        // Sent to the button itself; only Space, Return and Enter on an enabled button should
        // count as a click.
        QTest::keyClick(button, row.Key);
        EXPECT_EQ(clicks.count(), row.Clicks);
    }
}

TEST(FlatButtonTest, AssistiveToolsSeeAButtonNamedByItsCaption)
{
    TVTRFlatButton button(QStringLiteral("IMPORT SGB CSV"));
    // Queried once; the later name check shows the interface follows setText rather than keeping a
    // name fixed at creation.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("IMPORT SGB CSV"));
    button.setText(QStringLiteral("WAIT"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("WAIT"));
}

// Whether the middle row of AImage holds a pixel of exactly AColor: the caption's stems
// are drawn in its text colour, its edges blended.
bool RowHasColor(const QImage &AImage, const QColor &AColor)
{
    // One exact match anywhere in the middle row is enough; no colour tolerance is applied.
    for (int x = 0; x < AImage.width(); ++x)
        if (AImage.pixelColor(x, AImage.height() / 2) == AColor)
            return true;
    return false;
}

TEST(FlatButtonTest, ADisabledButtonLooksMutedUnderAnArrowAndEnabledAgainLooksAsBefore)
{
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRFlatButton &)> Style;
        QColor Background;
    };
    const TRow rows[] = {
        {"action button", [](TVTRFlatButton &button) { StyleActionButton(&button); },
         ThemeAccentColor()},
        {"navigation button", [](TVTRFlatButton &button) { StyleNavButton(&button, true); },
         ThemeSelectedColor()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // Capital M has vertical strokes over its full height, so the middle row meets solid
        // pixels in the text colour.
        TVTRFlatButton button(QStringLiteral("MMMMMMMM"));
        button.resize(200, 40);
        row.Style(button);
        button.setFont(ThemeFont(14, TVTRFontStyle::Bold));
        // Enabled, disabled, then enabled again: the last pass checks that disabling leaves
        // nothing behind.
        for (const bool enabled : {true, false, true}) {
            SCOPED_TRACE(enabled ? "enabled" : "disabled");
            button.setEnabled(enabled);
            const QImage image = button.grab().toImage();
            // Both styles turn the same muted surface when disabled, whatever their enabled
            // background.
            const QColor background = enabled ? row.Background : ThemeMutedSurfaceColor();
            const QColor text = enabled ? ThemeTextColor() : ThemeMutedTextColor();
            // The colour of the other state must be absent, so a button painting both colours
            // fails.
            const QColor otherText = enabled ? ThemeMutedTextColor() : ThemeTextColor();
            // Two pixels in from the corner: inside the button but clear of the caption.
            EXPECT_EQ(image.pixelColor(2, 2), background);
            EXPECT_TRUE(RowHasColor(image, text));
            EXPECT_FALSE(RowHasColor(image, otherText));
            EXPECT_EQ(button.cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
}

TEST(FlatButtonTest, ALinkStyledButtonStaysTransparentWhenDisabled)
{
    QWidget parent;
    parent.resize(200, 40);
    // The parent paints its window colour, so a button that filled its own background would cover
    // it at pixel 2,2.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, ThemeCardColor());
    parent.setPalette(palette);
    auto *link = new TVTRFlatButton(QStringLiteral("MMMMMMMM"), &parent);
    link->setGeometry(0, 0, 200, 40);
    // Styled as a teal label rather than a filled button; when disabled it must keep the parent's
    // card colour behind it and draw its caption muted instead of teal.
    StyleLabel(link, 14, TVTRFontStyle::Bold, ThemeTealColor());
    link->setEnabled(false);
    const QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), ThemeCardColor());
    EXPECT_TRUE(RowHasColor(image, ThemeMutedTextColor()));
    EXPECT_FALSE(RowHasColor(image, ThemeTealColor()));
}

// A busy page gives every control the hourglass and puts their own cursors back later.
TEST(FlatButtonTest, ACursorTheOwnerSetsWhileTheButtonIsDisabledStays)
{
    struct TRow
    {
        const char *Name;
        // Set while disabled; Qt::BitmapCursor for none.
        Qt::CursorShape OwnerCursor;
        Qt::CursorShape Disabled;
        Qt::CursorShape EnabledAgain;
    };
    const TRow rows[] = {
        {"none", Qt::BitmapCursor, Qt::ArrowCursor, Qt::PointingHandCursor},
        {"busy", Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TVTRFlatButton button(QStringLiteral("SAVE"));
        StyleActionButton(&button);
        button.setEnabled(false);
        if (row.OwnerCursor != Qt::BitmapCursor)
            button.setCursor(row.OwnerCursor);
        EXPECT_EQ(button.cursor().shape(), row.Disabled);
        button.setEnabled(true);
        EXPECT_EQ(button.cursor().shape(), row.EnabledAgain);
    }
}

// Whether the button's dotted focus frame (two pixels inside its edge, in its text
// colour) is painted.
bool FocusFrameDrawn(TVTRFlatButton &AButton)
{
    const QImage image = AButton.grab().toImage();
    const QColor frame = AButton.palette().color(QPalette::WindowText);
    // Scans the row two pixels below the top edge, within two-pixel side margins, for one pixel in
    // the frame colour.
    for (int x = 2; x < image.width() - 2; ++x)
        if (image.pixelColor(x, 2) == frame)
            return true;
    return false;
}

TEST(FlatButtonTest, AFocusFrameShownForTheKeyboardIsShownAgainAfterADialogCloses)
{
    struct TRow
    {
        const char *Name;
        // Moves the focus from AEdit to AButton.
        std::function<void(QLineEdit &, TVTRFlatButton &)> Focus;
        // Keyboard focus from Tab or Shift+Tab shows the frame; focus from a mouse click must not.
        bool Frame;
    };
    const TRow rows[] = {
        {"reached by Tab",
         [](QLineEdit &AEdit, TVTRFlatButton &) { QTest::keyClick(&AEdit, Qt::Key_Tab); }, true},
        {"reached by Shift+Tab",
         [](QLineEdit &AEdit, TVTRFlatButton &) { QTest::keyClick(&AEdit, Qt::Key_Backtab); },
         true},
        {"clicked",
         [](QLineEdit &, TVTRFlatButton &AButton) {
             QTest::mouseClick(&AButton, Qt::LeftButton, {}, QPoint(20, 10));
         },
         false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget window;
        auto *edit = new QLineEdit(&window);
        auto *button = new TVTRFlatButton(QStringLiteral("SAVE POLICY"), &window);
        button->setGeometry(0, 40, 160, 40);
        StyleActionButton(button);
        window.show();
        window.activateWindow();
        // The window must be active before focus can land on the edit box and move by key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        row.Focus(*edit, *button);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(FocusFrameDrawn(*button), row.Frame);

        // As the message box that follows a click on SAVE POLICY, with its OK button.
        QDialog dialog(&window);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // open() shows the dialog modal to the window and returns at once, so the test goes on
        // while it is shown.
        dialog.open();
        // The window system activates the dialog, and the window again when it closes.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        // The dialog took the focus, so the button lost it and must get it back on its own.
        EXPECT_FALSE(button->hasFocus());
        // Space on OK fires clicked, which accepts and hides the dialog.
        QTest::keyClick(ok, Qt::Key_Space);
        ASSERT_FALSE(dialog.isVisible());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        // Qt gives focus back to the widget that had it when the window was last active.
        ASSERT_TRUE(button->hasFocus());
        // Focus came back through window activation, neither key nor click, so the frame must
        // follow how the button was reached before the dialog opened.
        EXPECT_EQ(FocusFrameDrawn(*button), row.Frame);
    }
}

} // namespace
} // namespace vtr
