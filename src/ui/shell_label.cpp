#include "ui/shell_label.h"

#include <QPainter>

#include <algorithm>

namespace vtr {

namespace {

// The smallest share of the label's own font size a too-long text is drawn at.
constexpr qreal MinimumScale = 0.75;
// How much smaller each try at fitting the text draws it, in points.
constexpr qreal SizeStep = 0.5;

} // namespace

TVTRShellLabel::TVTRShellLabel(QWidget *AParent)
    : QLabel(AParent)
{ }

void TVTRShellLabel::paintEvent(QPaintEvent *AEvent)
{
    const QString shown = text();
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal pointSize = font().pointSizeF();
    if (wordWrap() || shown.isEmpty() || shown.contains(QLatin1Char('\n')) || pointSize <= 0
        || textFormat() == Qt::RichText
        || QFontMetricsF(font()).horizontalAdvance(shown) <= area.width()) {
        QLabel::paintEvent(AEvent);
        return;
    }
    // Sizes are rounded to whole pixels when drawn, so the size is stepped down until the
    // text measures within the width rather than computed from one ratio.
    QFont smaller = font();
    const qreal smallest = pointSize * MinimumScale;
    for (qreal size = pointSize - SizeStep; size >= smallest; size -= SizeStep) {
        smaller.setPointSizeF(size);
        if (QFontMetrics(smaller).horizontalAdvance(shown) <= area.width())
            break;
    }
    QPainter painter(this);
    painter.setFont(smaller);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     QFontMetrics(smaller).elidedText(shown, Qt::ElideRight, area.width()));
}

} // namespace vtr
