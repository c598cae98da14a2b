/*
 * Applies the shared look to widgets by setting their frame shape, palette, font and cursor. Both
 * flat-button styles go through one helper that differs only in background colour. Card panels set
 * only the font family, so the point size still comes from the parent. Labels keep a transparent
 * background and change only their text colour. StyleFocusFrame attaches at most one focus frame
 * child to each control.
 */
#include "ui/theme.h"

#include "ui/focus_frame.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace vtr {

namespace {

// Only QFrame subclasses have a frame shape; any other widget is left as it is.
void RemoveFrame(QWidget *AWidget)
{
    if (auto *frame = qobject_cast<QFrame *>(AWidget))
        frame->setFrameShape(QFrame::NoFrame);
}

// Sets the roles for every colour group, so a disabled control keeps its colours; a flat
// button draws its own disabled look over them.
void SetColors(QWidget *AWidget, const QColor &ABackground, const QColor &AText)
{
    QPalette palette = AWidget->palette();
    // StyleLabel passes an invalid QColor, so a label keeps its inherited Window colour and only
    // its text colour changes.
    if (ABackground.isValid())
        palette.setColor(QPalette::Window, ABackground);
    palette.setColor(QPalette::WindowText, AText);
    AWidget->setPalette(palette);
}

void StyleFlatButton(QWidget *APanel, const QColor &ABackground)
{
    RemoveFrame(APanel);
    APanel->setAutoFillBackground(true);
    SetColors(APanel, ABackground, ThemeTextColor());
    APanel->setFont(ThemeFont(10, TVTRFontStyle::Bold));
    APanel->setCursor(Qt::PointingHandCursor);
}

} // namespace

void StyleCardPanel(QWidget *APanel)
{
    RemoveFrame(APanel);
    APanel->setAutoFillBackground(true);
    SetColors(APanel, ThemeCardColor(), ThemeTextColor());
    QFont font;
    font.setFamilies({ThemeFontFamily()});
    // The mask marks only the family as set. On setFont the size, weight and other attributes then
    // resolve from the parent rather than from a default QFont.
    font.setResolveMask(QFont::FamiliesResolved | QFont::FamilyResolved);
    APanel->setFont(font);
}

void StyleLabel(QWidget *ALabel, int ASize, TVTRFontStyle AStyle, const QColor &AColor)
{
    ALabel->setFont(ThemeFont(ASize, AStyle));
    ALabel->setAutoFillBackground(false);
    SetColors(ALabel, QColor(), AColor);
}

void StyleNavButton(QWidget *APanel, bool ASelected)
{
    StyleFlatButton(APanel, ASelected ? ThemeSelectedColor() : ThemeCardColor());
}

void StyleActionButton(QWidget *APanel)
{
    StyleFlatButton(APanel, ThemeAccentColor());
}

void StyleFocusFrame(QWidget *AControl)
{
    // Only direct children are searched. A frame that belongs to a nested control does not stop
    // this control from getting its own, and a second call adds nothing.
    if (!AControl->findChild<TVTRFocusFrame *>(QString(), Qt::FindDirectChildrenOnly))
        new TVTRFocusFrame(AControl);
}

} // namespace vtr
