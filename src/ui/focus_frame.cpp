#include "ui/focus_frame.h"

#include "core/palette.h"

#include <QEvent>
#include <QPainter>

namespace vtr {

TVTRFocusFrame::TVTRFocusFrame(QWidget *AControl)
    : QWidget(AControl)
    , FControl(AControl)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    AControl->installEventFilter(this);
    Follow();
}

bool TVTRFocusFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FControl) {
        switch (AEvent->type()) {
        case QEvent::Resize:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::ChildAdded:
            Follow();
            break;
        default:
            break;
        }
    }
    return false;
}

void TVTRFocusFrame::Follow()
{
    setGeometry(FControl->rect());
    // Hidden, it overlaps nothing, so the control's scrolling stays as fast as without it.
    setVisible(FControl->hasFocus());
    // Above the viewport, the scroll bars and any child the control adds later.
    raise();
}

void TVTRFocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = ThemeTealColor();
    const int edge = FocusFrameWidth;
    const QRect area = rect();
    painter.fillRect(QRect(area.left(), area.top(), area.width(), edge), color);
    painter.fillRect(QRect(area.left(), area.bottom() - edge + 1, area.width(), edge), color);
    painter.fillRect(QRect(area.left(), area.top(), edge, area.height()), color);
    painter.fillRect(QRect(area.right() - edge + 1, area.top(), edge, area.height()), color);
}

} // namespace vtr
