#include "ui/button_flow.h"

namespace vtr {

QList<QRect> FlowButtons(const TVTRButtonFlow &AFlow)
{
    QList<QRect> placed;
    qsizetype next = 0;
    for (; next < AFlow.Places.size(); ++next) {
        const QRect &place = AFlow.Places.at(next);
        if (place.x() + place.width() > AFlow.RightLimit)
            break;
        placed << place;
    }
    if (next == AFlow.Places.size() || AFlow.SpillRows.isEmpty())
        return placed;

    const auto rowStart = [&](qsizetype ARow) {
        if (ARow < AFlow.SpillRows.size())
            return AFlow.SpillRows.at(ARow);
        const QPoint last = AFlow.SpillRows.last();
        return QPoint(last.x(),
                      last.y()
                          + static_cast<int>(ARow - AFlow.SpillRows.size() + 1) * AFlow.RowStep);
    };
    qsizetype row = 0;
    QPoint at = rowStart(row);
    bool rowEmpty = true;
    for (; next < AFlow.Places.size(); ++next) {
        const QSize size = AFlow.Places.at(next).size();
        // A spill row that cannot take the button is passed over; past the spill rows a
        // fresh row takes it whatever its width, so every button gets a place.
        while (at.x() + size.width() > AFlow.RightLimit
               && !(rowEmpty && row >= AFlow.SpillRows.size() - 1)) {
            at = rowStart(++row);
            rowEmpty = true;
        }
        placed << QRect(at, size);
        at.rx() += size.width() + AFlow.Gap;
        rowEmpty = false;
    }
    return placed;
}

} // namespace vtr
