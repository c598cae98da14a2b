#pragma once

#include "core/date_time.h"

#include <SQLiteCpp/Column.h>

#include <string_view>

namespace vtr {

// How the stored text of a transaction date reads, for every query that reads ledger rows.

// The column's text as raw bytes, valid while the statement stays on its row.
std::string_view StoredText(const SQLite::Column &AColumn);

// The calendar date a stored transaction date names, without any time-zone shift; throws
// EVTRDatabaseError "The stored transaction date "…" is not a valid date." otherwise.
TDateTime ReadStoredTransactionDate(std::string_view AText);
TDateTime ReadStoredTransactionDate(const SQLite::Column &AColumn);

// The first day whose as-of summary includes a row stored as AText, which reads as
// ACalendarDate. That summary keeps the rows whose text is not above the day's
// "yyyy-mm-dd" in the engine's byte order, so a date followed by a time joins a day late and
// text with leading blanks sorts before every day.
TDateTime FirstAsOfDateOf(std::string_view AText, TDateTime ACalendarDate);

} // namespace vtr
