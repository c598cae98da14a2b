#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace vtr::test {

// The colour a user sees at APoint (widget coordinates) when AWidget is painted with its
// children, which is what a style or palette mistake changes.
inline QColor RenderedColorAt(QWidget *AWidget, QPoint APoint)
{
    const QImage image = AWidget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(APoint.x() * ratio), int(APoint.y() * ratio));
}

} // namespace vtr::test
