/*
 * Reads fields of the service's JSON replies as text, numbers, flags and dates. Every reader goes
 * through Member and TextForm, so a field sent as a string, a number or a bool is read alike:
 * numbers and flags are parsed from its text form. A missing field, or a parent that is not an
 * object, gives empty text. Required numbers throw EVTRMarketDataError when unreadable or
 * implausible, while optional ones give 0.
 */
#include "market/json_reading.h"

#include "market/market_errors.h"

#include <QDate>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace vtr {

namespace {

QJsonValue Member(const QJsonValue &AObject, const char *AKey)
{
    // Anything that is not an object answers Undefined, so a missing parent reads like a missing
    // field.
    if (!AObject.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return AObject.toObject().value(QLatin1String(AKey));
}

QString TextForm(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers keep their exact digits; other numbers lose only what the double
        // could not hold anyway.
        const QVariant value = AValue.toVariant();
        // A value held as an integer is written from its integer, so large whole numbers keep
        // every digit.
        if (value.typeId() == QMetaType::LongLong)
            return QString::number(value.toLongLong());
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    // Null, arrays, objects and undefined give empty text, which every number reader refuses.
    default:
        return {};
    }
}

bool TryReadNumber(const QString &AText, double &AValue)
{
    // Cleared first so that every failure leaves 0, which the optional readers return as is.
    AValue = 0;
    // "." decimals only; grouped digits such as 1,234.5 are refused, not read as 1234.5.
    static const QLocale reader = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double value = reader.toDouble(AText.trimmed(), &ok);
    // NaN and infinities are refused like unreadable text.
    if (!ok || !std::isfinite(value))
        return false;
    AValue = value;
    return true;
}

bool TryReadNumber(const QString &AText, TVTRPlausibleRange ARange, double &AValue)
{
    if (!TryReadNumber(AText, AValue))
        return false;
    // Only positive values are checked against the range: 0 and negatives pass whatever ARange is.
    if (AValue > 0 && !IsPlausible(AValue, ARange)) {
        AValue = 0;
        return false;
    }
    return true;
}

[[noreturn]] void FailNumber(const char *AKey)
{
    throw EVTRMarketDataError(QStringLiteral("The Vantrell API field \"%1\" is not a valid number.")
                                  .arg(QString::fromLatin1(AKey)));
}

int IntegerOrZero(QStringView AText)
{
    bool ok = false;
    const int value = AText.toInt(&ok, 10);
    // Text that toInt refuses gives 0, which the date checks in ParseApiDate then reject.
    return ok ? value : 0;
}

} // namespace

QString JsonText(const QJsonValue &AObject, const char *AKey)
{
    return TextForm(Member(AObject, AKey));
}

double JsonNumber(const QJsonValue &AObject, const char *AKey)
{
    double value = 0;
    if (!TryReadNumber(JsonText(AObject, AKey), value))
        FailNumber(AKey);
    return value;
}

double JsonOptionalNumber(const QJsonValue &AObject, const char *AKey)
{
    double value = 0;
    TryReadNumber(JsonText(AObject, AKey), value);
    return value;
}

double JsonNumber(const QJsonValue &AObject, const char *AKey, TVTRPlausibleRange ARange)
{
    double value = 0;
    if (!TryReadNumber(JsonText(AObject, AKey), ARange, value))
        FailNumber(AKey);
    return value;
}

double JsonOptionalNumber(const QJsonValue &AObject, const char *AKey, TVTRPlausibleRange ARange)
{
    double value = 0;
    TryReadNumber(JsonText(AObject, AKey), ARange, value);
    return value;
}

bool JsonFlag(const QJsonValue &AObject, const char *AKey)
{
    // Only "true" in any letter case, or "1", counts as true once trimmed; a JSON true reads as
    // "true" and the number 1 as "1", and anything else, a missing field included, is false.
    const QString text = JsonText(AObject, AKey).trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text == QLatin1String("1");
}

bool JsonFlagOrDefault(const QJsonValue &AObject, const char *AKey, bool ADefault)
{
    const QJsonValue value = Member(AObject, AKey);
    // Only a missing or null field takes the default; any other value, even unreadable text, goes
    // to JsonFlag.
    if (value.isUndefined() || value.isNull())
        return ADefault;
    return JsonFlag(AObject, AKey);
}

TDateTime ParseApiDate(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return 0;
    // When the first ten characters look like year-month-day, that day is taken as it stands;
    // otherwise the text is read as an ISO time in UTC and cut to its day, and 0 means empty or
    // unreadable.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const QStringView view(text);
        const int year = IntegerOrZero(view.mid(0, 4));
        const int month = IntegerOrZero(view.mid(5, 2));
        const int day = IntegerOrZero(view.mid(8, 2));
        // The service's own day wins over any offset that follows it.
        if (year > 0 && month > 0 && day > 0 && QDate::isValid(year, month, day))
            return DateToDateTime(QDate(year, month, day));
    }
    TDateTime utc = 0;
    if (!TryParseIsoUtc(text, utc))
        return 0;
    return DateOf(utc);
}

TDateTime ParseApiTimestamp(const QString &AText, TDateTime ADefault)
{
    // Blank text, or text TryParseIsoUtc refuses, gives ADefault; otherwise the full UTC time is
    // kept.
    if (AText.trimmed().isEmpty())
        return ADefault;
    TDateTime utc = 0;
    return TryParseIsoUtc(AText, utc) ? utc : ADefault;
}

} // namespace vtr
