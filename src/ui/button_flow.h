#pragma once

#include <QList>
#include <QRect>

namespace vtr {

// Where a row of action buttons goes when the card that holds them is narrower than the
// layout it was drawn for. Each button keeps its own place while it fits left of RightLimit
// and every button before it kept its place too; from the first that does not fit, the
// buttons go on, in order and Gap apart, into the spill rows, and below the last spill row
// into further rows RowStep apart that start where the last one does. A button wider than
// a row on its own still gets a row, at the row's left edge. Sizes in pixels of the card.
struct TVTRButtonFlow
{
    // The buttons' own places, in reading order.
    QList<QRect> Places;
    int RightLimit = 0;
    // The top-left corners of the rows buttons may spill into, in the order they are used.
    QList<QPoint> SpillRows;
    int RowStep = 0;
    int Gap = 0;
};

// The rectangle of every button of AFlow, in the order of Places.
QList<QRect> FlowButtons(const TVTRButtonFlow &AFlow);

} // namespace vtr
