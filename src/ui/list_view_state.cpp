/*
 * Round-trips a list header's column widths and sort indicator through TVTRListViewState. Reading
 * records what is shown. Applying first validates the whole state, so a mismatched state changes
 * nothing at all.
 */
#include "ui/list_view_state.h"

#include <QHeaderView>

#include <algorithm>

namespace vtr {

TVTRListViewState ReadListViewState(const QHeaderView *AHeader)
{
    TVTRListViewState state;
    const int count = AHeader->count();
    for (int column = 0; column < count; ++column)
        state.ColumnWidths << (AHeader->isSectionHidden(column) ? 0 : AHeader->sectionSize(column));
    const int sorted = AHeader->sortIndicatorSection();
    // A header that never sorted still holds an indicator section of its own (0 by default).
    if (AHeader->isSortIndicatorShown() && sorted >= 0 && sorted < count) {
        state.SortColumn = sorted;
        state.SortOrder = AHeader->sortIndicatorOrder();
    }
    return state;
}

bool ApplyListViewState(QHeaderView *AHeader, const TVTRListViewState &AState)
{
    const int count = AHeader->count();
    // Every check runs before any change, so an invalid state changes nothing.
    if (AState.ColumnWidths.size() != count || AState.SortColumn < -1 || AState.SortColumn >= count
        || std::any_of(AState.ColumnWidths.cbegin(), AState.ColumnWidths.cend(),
                       [](int AWidth) { return AWidth < 0; }))
        return false;
    for (int column = 0; column < count; ++column) {
        const int width = AState.ColumnWidths.at(column);
        // A width of 0 and a hidden section are both skipped.
        if (width > 0 && !AHeader->isSectionHidden(column))
            AHeader->resizeSection(column, std::max(width, AHeader->minimumSectionSize()));
    }
    // Set after the widths so a sorting view sorts by it last.
    AHeader->setSortIndicator(AState.SortColumn, AState.SortOrder);
    return true;
}

} // namespace vtr
