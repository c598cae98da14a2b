#pragma once

#include "core/view_settings.h"

class QHeaderView;

namespace vtr {

// The columns of AHeader as the user arranged them: each column's width in the model's
// column order (0 for a hidden column) and the column and order of the sort indicator; -1
// when the header shows none, that is when the list is in its own order.
TVTRListViewState ReadListViewState(const QHeaderView *AHeader);

// Arranges AHeader's columns as AState remembers them. A visible column gets its width, at
// least the header's minimum section size; a hidden column, and one whose remembered width
// is 0, keeps its own. The sort indicator is set last, so that a view with sorting enabled
// sorts by it (a sort column of -1 puts the list back in its own order). A state with
// another number of columns than the header's (the list has changed since), a negative
// width, or a sort column outside the header is ignored: nothing changes and the result is
// false.
bool ApplyListViewState(QHeaderView *AHeader, const TVTRListViewState &AState);

} // namespace vtr
