/*
 * Printers that GoogleTest finds by argument-dependent lookup in namespace vtr, so a failed
 * expectation on a remembered window or list view shows its fields rather than raw bytes.
 */
#pragma once

#include "core/view_settings.h"
#include "support/qt_printers.h"

#include <ostream>

// Lets GoogleTest print remembered views as values when an expectation fails.
namespace vtr {

inline void PrintTo(const TVTRRememberedWindow &AValue, std::ostream *AStream)
{
    PrintTo(AValue.Geometry, AStream);
    *AStream << (AValue.Maximized ? " maximized" : " normal");
}

inline void PrintTo(const TVTRListViewState &AValue, std::ostream *AStream)
{
    *AStream << "widths {";
    // Joined by commas, so widths of 150, 110 and 95 print as widths {150, 110, 95}, and none
    // print as widths {}.
    for (qsizetype i = 0; i < AValue.ColumnWidths.size(); ++i)
        *AStream << (i ? ", " : "") << AValue.ColumnWidths.at(i);
    *AStream << "}, sorted by " << AValue.SortColumn
             << (AValue.SortOrder == Qt::AscendingOrder ? " ascending" : " descending");
}

} // namespace vtr
