/*
 * Checks the conversions between TDateTime and Qt dates, UTC and local date-times, and ISO 8601
 * texts. TDateTime is a double counting days, with the time of day as its fraction. The tables fix
 * day 0 at 1899-12-30 and treat 0 and other values that name no date as invalid. They also pin
 * month stepping, weekday numbering and how the text parsers handle bad input.
 */
#include "core/date_time.h"

#include <limits>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(DateTime, CalendarDatesAreWholeDaysSince1899)
{
    struct TCase
    {
        QDate Date;
        double Value;
    };
    // 1899-12-31 is day 1, so day 0 is 1899-12-30. 1900-03-01 is 61 because 1900 has no 29
    // February: 2 days to 1 January, 31 more to 1 February, and 28 more to 1 March.
    const TCase cases[] = {
        {QDate(1899, 12, 31), 1},
        {QDate(1900, 3, 1), 61},
        {QDate(2024, 1, 5), 45296},
        {QDate(2026, 7, 17), 46220},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateToDateTime(row.Date), row.Value);
        EXPECT_EQ(DateTimeToDate(row.Value), row.Date);
        // Any time within the day must truncate to the same date, so 0.999 of a day never rounds
        // up to the next one.
        EXPECT_EQ(DateTimeToDate(row.Value + 0.999), row.Date);
    }
    // Day 0 reads as no date, although its calendar date would be 1899-12-30.
    EXPECT_FALSE(DateTimeToDate(0).isValid());
    // Values that name no date at all must not overflow on the way.
    for (const double absurd : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(DateTimeToDate(absurd).isValid());
        EXPECT_FALSE(DateTimeToUtcQDateTime(absurd).isValid());
        EXPECT_EQ(FormatIsoDate(absurd), QString());
    }
    EXPECT_FALSE(DateTimeToDate(-3).isValid());
    // An invalid QDate maps to 0, the same value that reads back as invalid.
    EXPECT_EQ(DateToDateTime(QDate()), 0);
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond)
{
    const QDateTime moment(QDate(2026, 7, 17), QTime(14, 3, 22, 45), Qt::UTC);
    const TDateTime value = DateTimeFromQDateTime(moment);
    // The round trip must keep the 45 milliseconds, so the fraction must carry millisecond
    // precision even on a day as large as 46220.
    EXPECT_EQ(DateTimeToUtcQDateTime(value), moment);
    EXPECT_EQ(FormatIsoUtc(value), QStringLiteral("2026-07-17T14:03:22.045Z"));
    EXPECT_EQ(DateOf(value), 46220);
}

TEST(DateTime, IsoTexts)
{
    TDateTime value = 0;
    ASSERT_TRUE(TryParseIsoUtc(QStringLiteral("2026-07-17T14:03:22.045Z"), value));
    EXPECT_EQ(FormatIsoUtc(value), QStringLiteral("2026-07-17T14:03:22.045Z"));
    ASSERT_TRUE(TryParseIsoUtc(QStringLiteral("2026-07-17T10:03:22-04:00"), value));
    // The -04:00 offset is turned into UTC, moving 10:03 to 14:03, and missing milliseconds print
    // as .000.
    EXPECT_EQ(FormatIsoUtc(value), QStringLiteral("2026-07-17T14:03:22.000Z"));
    EXPECT_FALSE(TryParseIsoUtc(QStringLiteral("yesterday"), value));

    EXPECT_EQ(FormatIsoDate(45296.75), QStringLiteral("2024-01-05"));
    ASSERT_TRUE(TryParseIsoDate(QStringLiteral("2024-01-05"), value));
    EXPECT_EQ(value, 45296);
    for (const char *bad : {"2024-02-30", "2024-13-01", "24-01-05", "2024/01/05", "2024-01-5x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TryParseIsoDate(QString::fromLatin1(bad), value));
        // A failed parse leaves value at 0, not at the 45296 the previous parse stored.
        EXPECT_EQ(value, 0);
    }

    // The calendar date a stored text names, whatever offset follows it.
    ASSERT_TRUE(TryParseIsoCalendarDate(QStringLiteral("2024-01-05T23:30:00-05:00"), value));
    // The date is taken as written: converting 23:30 at -05:00 to UTC would give 6 January
    // instead.
    EXPECT_EQ(value, 45296);
    EXPECT_FALSE(TryParseIsoCalendarDate(QStringLiteral("2024-01-05 garbage"), value));
}

TEST(DateTime, LocalAndUtcConversionsAreInverse)
{
    const TDateTime local = DateTimeFromQDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    EXPECT_NEAR(UtcToLocal(LocalToUtc(local)), local, 1e-9);
    EXPECT_EQ(DateTimeToLocalQDateTime(local).toUTC(), DateTimeToUtcQDateTime(LocalToUtc(local)));
}

TEST(DateTime, WeekdayAndMonthArithmetic)
{
    EXPECT_EQ(IsoWeekday(DateToDateTime(QDate(2024, 5, 3))), 5); // a Friday
    EXPECT_EQ(IsoWeekday(DateToDateTime(QDate(2024, 5, 5))), 7);

    struct TCase
    {
        QDate From;
        int Months;
        QDate To;
    };
    // Stepping by months keeps the day unless the target month is shorter, in which case it clamps
    // to that month's last day, leap years included. For example, 31 March 2024 stepped back one
    // month gives 29 February, and the same step in 2023 gives the 28th.
    const TCase cases[] = {
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},  {QDate(2023, 3, 31), -1, QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},   {QDate(2024, 5, 31), -3, QDate(2024, 2, 29)},
        {QDate(2024, 1, 15), -12, QDate(2023, 1, 15)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.From.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateTimeToDate(IncMonth(DateToDateTime(row.From), row.Months)), row.To);
    }
    // The time of day, here half a day, survives the month step unchanged.
    EXPECT_DOUBLE_EQ(IncMonth(DateToDateTime(QDate(2024, 1, 31)) + 0.5, 1),
                     DateToDateTime(QDate(2024, 2, 29)) + 0.5);
}

} // namespace
} // namespace vtr
