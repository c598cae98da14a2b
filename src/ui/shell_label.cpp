#include "ui/shell_label.h"

#include <QPainter>

#include <algorithm>

namespace vtr {

namespace {

// The smallest share of the label's own font size a too-long text is drawn at.
constexpr qreal MinimumScale = 0.75;
// A scaled text keeps this share of the width free, so no glyph touches the edge.
constexpr qreal FitShare = 0.98;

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
    QFont smaller = font();
    const qreal needed = QFontMetricsF(font()).horizontalAdvance(shown);
    smaller.setPointSizeF(
        std::max(pointSize * MinimumScale, pointSize * FitShare * area.width() / needed));
    QPainter painter(this);
    painter.setFont(smaller);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     QFontMetrics(smaller).elidedText(shown, Qt::ElideRight, area.width()));
}

} // namespace vtr
