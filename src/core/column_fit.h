#pragma once

#include <QList>

namespace vtr {

// The widths of a list's columns when each wants AWanted[i] pixels (its widest text) and
// may not go below AMinimum[i] (its documented width) nor, together, beyond AAvailable.
// Each column first gets the larger of the two; when they add up to more than AAvailable,
// the columns wider than their minimum give up their extra in proportion to it, never
// below their minimum (a list too narrow for its minimums then scrolls). Lists of unequal
// length are read up to the shorter one.
QList<int> FitColumnWidths(const QList<int> &AMinimum, const QList<int> &AWanted, int AAvailable);

} // namespace vtr
