#include "ui/flat_button.h"

#include "core/palette.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace vtr {

namespace {

// Space between the caption and the edges when the caption is not centred.
constexpr int CaptionPadding = 4;

} // namespace

TVTRFlatButton::TVTRFlatButton(const QString &ACaption, QWidget *AParent)
    : QAbstractButton(AParent)
{
    setText(ACaption);
    // Styled like a panel: the theme sets the Window and WindowText roles, not Button.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // A panel fills whatever cell or geometry it is given, unlike a push button's fixed
    // height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TVTRFlatButton::setAlignment(Qt::Alignment AAlignment)
{
    FAlignment = AAlignment;
    update();
}

QSize TVTRFlatButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + 4 * CaptionPadding,
                 metrics.height() + 2 * CaptionPadding);
}

void TVTRFlatButton::paintEvent(QPaintEvent *)
{
    // The background, when the style asks for one, is filled by the widget itself
    // (autoFillBackground); here the disabled surface, the caption and the keyboard focus
    // frame.
    QPainter painter(this);
    QColor textColor = palette().color(QPalette::WindowText);
    if (!isEnabled()) {
        // Owners give every colour group the same colours, so the palette cannot tell a
        // disabled button from an enabled one; the button itself does.
        if (autoFillBackground())
            painter.fillRect(rect(), ThemeMutedSurfaceColor());
        textColor = ThemeMutedTextColor();
    }
    const QRect area = rect().adjusted(CaptionPadding, 0, -CaptionPadding, 0);
    painter.setPen(textColor);
    painter.setFont(font());
    // Plain text: "&" is a character, never a mnemonic marker.
    painter.drawText(area, int(FAlignment) | Qt::TextSingleLine, text());
    if (hasFocus() && FShowFocusFrame) {
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void TVTRFlatButton::keyPressEvent(QKeyEvent *AEvent)
{
    // Space is a button's own key; Return and Enter fire it too, as users of flat
    // buttons expect.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        && AEvent->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        AEvent->accept();
        return;
    }
    QAbstractButton::keyPressEvent(AEvent);
}

void TVTRFlatButton::focusInEvent(QFocusEvent *AEvent)
{
    switch (AEvent->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // The focus the button had comes back after a dialog or a popup closed; it is shown
        // as it was before.
        break;
    default:
        FShowFocusFrame = AEvent->reason() == Qt::TabFocusReason
            || AEvent->reason() == Qt::BacktabFocusReason
            || AEvent->reason() == Qt::ShortcutFocusReason;
        break;
    }
    QAbstractButton::focusInEvent(AEvent);
}

void TVTRFlatButton::changeEvent(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::EnabledChange) {
        // Only the button's own hand is swapped: a cursor its owner set meanwhile (the
        // hourglass of a busy page, say) is the owner's to put back.
        if (!isEnabled() && testAttribute(Qt::WA_SetCursor)
            && cursor().shape() == Qt::PointingHandCursor) {
            setCursor(Qt::ArrowCursor);
            FHandCursorWhenEnabled = true;
        } else if (isEnabled() && FHandCursorWhenEnabled) {
            if (cursor().shape() == Qt::ArrowCursor)
                setCursor(Qt::PointingHandCursor);
            FHandCursorWhenEnabled = false;
        }
    }
    QAbstractButton::changeEvent(AEvent);
}

} // namespace vtr
