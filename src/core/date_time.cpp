#include "core/date_time.h"

#include <cmath>
#include <cstdio>

namespace vtr {

namespace {

const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 MsPerDay = 86400000;

// Beyond this many days from the epoch no calendar date is meant (9999-12-31 is day
// 2,958,465); such values, and NaN or infinity, read as "no date".
constexpr double LargestDayCount = 1.0e7;

// Splits a value into whole days and the milliseconds of that day, rounding to the
// nearest millisecond so that 0.9999999999 is not one millisecond short of midnight.
// False for values that name no date at all.
bool SplitValue(TDateTime AValue, qint64 &ADays, qint64 &AMilliseconds)
{
    ADays = 0;
    AMilliseconds = 0;
    if (!(std::fabs(AValue) <= LargestDayCount))
        return false;
    const qint64 total = std::llround(AValue * MillisecondsPerDay);
    ADays = total >= 0 ? total / MsPerDay : -((-total + MsPerDay - 1) / MsPerDay);
    AMilliseconds = total - ADays * MsPerDay;
    return true;
}

QDateTime ToQDateTime(TDateTime AValue, Qt::TimeSpec ASpec)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!SplitValue(AValue, days, ms))
        return {};
    const QDate date = QDate::fromJulianDay(EpochJulianDay + days);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), ASpec);
}

bool ReadDigits(const QString &AText, qsizetype AFrom, qsizetype ACount, int &AValue)
{
    AValue = 0;
    for (qsizetype i = AFrom; i < AFrom + ACount; ++i) {
        const QChar ch = AText.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        AValue = AValue * 10 + (ch.unicode() - '0');
    }
    return true;
}

} // namespace

TDateTime DateToDateTime(const QDate &ADate)
{
    if (!ADate.isValid())
        return 0;
    return static_cast<double>(ADate.toJulianDay() - EpochJulianDay);
}

QDate DateTimeToDate(TDateTime AValue)
{
    if (!(AValue > 0))
        return {};
    qint64 days = 0;
    qint64 ms = 0;
    if (!SplitValue(AValue, days, ms))
        return {};
    return QDate::fromJulianDay(EpochJulianDay + days);
}

TDateTime DateOf(TDateTime AValue)
{
    return DateToDateTime(DateTimeToDate(AValue));
}

TDateTime DateTimeFromQDateTime(const QDateTime &ADateTime)
{
    if (!ADateTime.isValid())
        return 0;
    return DateToDateTime(ADateTime.date())
        + ADateTime.time().msecsSinceStartOfDay() / MillisecondsPerDay;
}

QDateTime DateTimeToLocalQDateTime(TDateTime AValue)
{
    return ToQDateTime(AValue, Qt::LocalTime);
}

QDateTime DateTimeToUtcQDateTime(TDateTime AValue)
{
    return ToQDateTime(AValue, Qt::UTC);
}

TDateTime LocalToUtc(TDateTime ALocal)
{
    return DateTimeFromQDateTime(DateTimeToLocalQDateTime(ALocal).toUTC());
}

TDateTime UtcToLocal(TDateTime AUtc)
{
    return DateTimeFromQDateTime(DateTimeToUtcQDateTime(AUtc).toLocalTime());
}

QString FormatIsoDate(TDateTime AValue)
{
    const QDate date = DateTimeToDate(AValue);
    if (!date.isValid())
        return {};
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Written without QString::arg, which reads its pattern anew on each call: a ledger's
    // dates are written by the hundred thousand when it is listed, searched or exported.
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return QString::fromLatin1(text, length);
}

bool TryParseIsoDate(const QString &AText, TDateTime &ADate)
{
    ADate = 0;
    if (AText.size() != 10 || AText.at(4) != QLatin1Char('-') || AText.at(7) != QLatin1Char('-'))
        return false;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ReadDigits(AText, 0, 4, year) || !ReadDigits(AText, 5, 2, month)
        || !ReadDigits(AText, 8, 2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    ADate = DateToDateTime(date);
    return ADate > 0;
}

QString FormatIsoUtc(TDateTime AUtc)
{
    return DateTimeToUtcQDateTime(AUtc).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QLatin1Char('Z');
}

bool TryParseIsoUtc(const QString &AText, TDateTime &AUtc)
{
    AUtc = 0;
    const QString text = AText.trimmed();
    if (text.size() == 10)
        return TryParseIsoDate(text, AUtc);
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return false;
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeSpec(Qt::UTC);
    AUtc = DateTimeFromQDateTime(parsed.toUTC());
    return AUtc > 0;
}

bool TryParseIsoCalendarDate(const QString &AText, TDateTime &ADate)
{
    ADate = 0;
    const QString text = AText.trimmed();
    if (text.size() < 10)
        return false;
    // Beyond the date only a time part may follow; the whole text must be ISO 8601.
    TDateTime ignored = 0;
    if (text.size() > 10 && !TryParseIsoUtc(text, ignored))
        return false;
    return TryParseIsoDate(text.left(10), ADate);
}

int IsoWeekday(TDateTime AValue)
{
    const QDate date = DateTimeToDate(AValue);
    return date.isValid() ? date.dayOfWeek() : 0;
}

TDateTime IncMonth(TDateTime AValue, int AMonths)
{
    const QDate date = DateTimeToDate(AValue);
    if (!date.isValid())
        return AValue;
    // QDate::addMonths already clamps the day to the target month's last day.
    return DateToDateTime(date.addMonths(AMonths)) + (AValue - DateOf(AValue));
}

} // namespace vtr
