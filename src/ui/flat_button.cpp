#include "ui/flat_button.h"

#include <QMouseEvent>

namespace vtr {

TVTRFlatButton::TVTRFlatButton(const QString &ACaption, QWidget *AParent)
    : QLabel(AParent)
{
    // A caption such as "R&D" or "<b>" is shown as typed.
    setTextFormat(Qt::PlainText);
    setText(ACaption);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void TVTRFlatButton::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(AEvent);
        return;
    }
    FPressed = isEnabled();
    AEvent->accept();
}

void TVTRFlatButton::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(AEvent);
        return;
    }
    const bool wasPressed = FPressed;
    FPressed = false;
    AEvent->accept();
    // Sliding off the button before letting go cancels the click, as with any button.
    if (wasPressed && isEnabled() && rect().contains(AEvent->position().toPoint()))
        emit clicked();
}

void TVTRFlatButton::changeEvent(QEvent *AEvent)
{
    // A button disabled between press and release must not fire on a later release.
    if (AEvent->type() == QEvent::EnabledChange && !isEnabled())
        FPressed = false;
    QLabel::changeEvent(AEvent);
}

} // namespace vtr
