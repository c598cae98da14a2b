#include "core/column_fit.h"

#include <algorithm>

namespace vtr {

QList<int> FitColumnWidths(const QList<int> &AMinimum, const QList<int> &AWanted, int AAvailable)
{
    const qsizetype count = std::min(AMinimum.size(), AWanted.size());
    QList<int> widths;
    widths.reserve(count);
    qint64 total = 0;
    qint64 extra = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int minimum = std::max(AMinimum.at(i), 0);
        const int width = std::max(minimum, AWanted.at(i));
        widths.append(width);
        total += width;
        extra += width - minimum;
    }
    const qint64 excess = total - std::max(AAvailable, 0);
    if (excess <= 0 || extra == 0)
        return widths;
    if (excess >= extra) {
        for (qsizetype i = 0; i < count; ++i)
            widths[i] = std::max(AMinimum.at(i), 0);
        return widths;
    }
    // Each column gives up its share rounded down; the pixels left over come from the
    // columns with the most extra, so the total lands exactly on what is available.
    qint64 given = 0;
    QList<qint64> kept;
    kept.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 own = widths.at(i) - std::max(AMinimum.at(i), 0);
        const qint64 share = own * excess / extra;
        widths[i] -= static_cast<int>(share);
        given += share;
        kept.append(own - share);
    }
    while (given < excess) {
        const auto most = std::max_element(kept.begin(), kept.end());
        if (*most <= 0)
            break;
        --*most;
        --widths[most - kept.begin()];
        ++given;
    }
    return widths;
}

} // namespace vtr
