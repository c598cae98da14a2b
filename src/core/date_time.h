#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date-time values are doubles counting days since 30 December 1899: the whole part is
// the calendar date, the fraction the time of day. A whole number is a date; 0 or less
// means "no date". Values whose names end in "UTC" hold UTC, all others local time.
namespace vtr {

using TDateTime = double;

inline constexpr double MillisecondsPerDay = 86400000.0;

// Whole-number value of a calendar date; 0 for an invalid date.
TDateTime DateToDateTime(const QDate &ADate);
// Calendar date of the whole part; an invalid QDate for values of 0 or less.
QDate DateTimeToDate(TDateTime AValue);
// The date part alone (time of day dropped).
TDateTime DateOf(TDateTime AValue);

// The wall-clock fields of ADateTime as they read in its own time spec.
TDateTime DateTimeFromQDateTime(const QDateTime &ADateTime);
// Interprets the value's wall-clock fields as local time or as UTC.
QDateTime DateTimeToLocalQDateTime(TDateTime AValue);
QDateTime DateTimeToUtcQDateTime(TDateTime AValue);
TDateTime LocalToUtc(TDateTime ALocal);
TDateTime UtcToLocal(TDateTime AUtc);

// "yyyy-mm-dd" of the calendar date (dashes whatever the locale).
QString FormatIsoDate(TDateTime AValue);
// Strict "yyyy-mm-dd" (exactly ten characters, a real calendar date).
bool TryParseIsoDate(const QString &AText, TDateTime &ADate);

// "yyyy-mm-ddThh:nn:ss.zzzZ" of a UTC value.
QString FormatIsoUtc(TDateTime AUtc);
// ISO 8601 date or date-time text to UTC. A time without an offset or "Z" is taken as
// UTC; a bare date is midnight UTC of that day.
bool TryParseIsoUtc(const QString &AText, TDateTime &AUtc);
// The calendar date an ISO 8601 text names: its first ten characters, with no time-zone
// shift, so "2024-01-05T23:00:00-05:00" is 2024-01-05 everywhere.
bool TryParseIsoCalendarDate(const QString &AText, TDateTime &ADate);

// 1 = Monday ... 7 = Sunday.
int IsoWeekday(TDateTime AValue);
// Adds whole months, clamping the day to the last day of the target month; the time of
// day is kept.
TDateTime IncMonth(TDateTime AValue, int AMonths);

} // namespace vtr
