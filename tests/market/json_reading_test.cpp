/*
 * Tests the helpers that read fields out of service JSON. Each table holds small documents whose
 * top-level value, built by Holder, is read under the key "v". The tables record what a string,
 * number, flag, null, missing key or wrongly typed value turns into. The text and optional readers
 * fall back to an empty string, 0 or a given default, while JsonNumber throws EVTRMarketDataError
 * naming the field. ParseApiDate keeps only the calendar day, and ParseApiTimestamp converts to
 * UTC or returns the fallback.
 */
#include "market/json_reading.h"

#include "market/market_errors.h"
#include "support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The top-level value of a small document.
QJsonValue Holder(const char *AJson)
{
    // A document that fails to parse or holds an array ends up as an array value, which lets the
    // tables test holders that are not objects.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(AJson));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

struct TTextRow
{
    const char *Name;
    const char *Json;
    QString Expected;
};

TEST(JsonReadingTest, TextForms)
{
    // Scalars turn into text, and an integer beyond a double's exact range keeps all its digits.
    // Strings keep their blanks, and null, objects and arrays read as empty, just as a missing key
    // does.
    const TTextRow rows[] = {
        {"string", R"({"v": "Vantrell API"})", QStringLiteral("Vantrell API")},
        {"string keeps blanks", R"({"v": " 1.3.1 "})", QStringLiteral(" 1.3.1 ")},
        {"decimal number", R"({"v": 2345.6})", QStringLiteral("2345.6")},
        {"integer", R"({"v": 42})", QStringLiteral("42")},
        {"large integer keeps its digits", R"({"v": 9007199254740993})",
         QStringLiteral("9007199254740993")},
        {"true", R"({"v": true})", QStringLiteral("true")},
        {"false", R"({"v": false})", QStringLiteral("false")},
        {"null", R"({"v": null})", QString()},
        {"absent", R"({"w": "x"})", QString()},
        {"key is case-sensitive", R"({"V": "x"})", QString()},
        {"object", R"({"v": {"a": 1}})", QString()},
        {"array", R"({"v": [1, 2]})", QString()},
        {"holder is an array", R"([{"v": "x"}])", QString()},
    };
    for (const TTextRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(JsonText(Holder(row.Json), "v"), row.Expected);
    }
    // A holder that is a plain value or undefined has no fields, so any key reads as empty.
    EXPECT_EQ(JsonText(QJsonValue(QStringLiteral("v")), "v"), QString());
    EXPECT_EQ(JsonText(QJsonValue(QJsonValue::Undefined), "v"), QString());
}

struct TNumberRow
{
    const char *Name;
    const char *Json;
    double Expected;
};

TEST(JsonReadingTest, NumbersThatRead)
{
    const TNumberRow rows[] = {
        {"number", R"({"v": 2345.6})", 2345.6},
        {"number in a string", R"({"v": "2345.6"})", 2345.6},
        {"string with blanks", R"({"v": " 12.5 "})", 12.5},
        {"negative", R"({"v": -3.25})", -3.25},
        {"exponent", R"({"v": "1E3"})", 1000},
        {"zero", R"({"v": 0})", 0},
    };
    for (const TNumberRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // Both readers agree wherever a value reads: plain numbers, and strings that parse after
        // trimming, exponent form included.
        EXPECT_DOUBLE_EQ(JsonNumber(Holder(row.Json), "v"), row.Expected);
        EXPECT_DOUBLE_EQ(JsonOptionalNumber(Holder(row.Json), "v"), row.Expected);
    }
}

TEST(JsonReadingTest, NumbersThatDoNotRead)
{
    // Text with grouping, a decimal comma, letters, NaN or infinity words, out-of-range values,
    // booleans and containers all count as unreadable.
    const std::pair<const char *, const char *> rows[] = {
        {"absent", R"({"w": 1})"},
        {"null", R"({"v": null})"},
        {"empty", R"({"v": ""})"},
        {"blank", R"({"v": "  "})"},
        {"grouped digits", R"({"v": "1,234.5"})"},
        {"decimal comma", R"({"v": "12,5"})"},
        {"letters", R"({"v": "12a"})"},
        {"NaN text", R"({"v": "NaN"})"},
        {"infinity text", R"({"v": "Infinity"})"},
        {"too large for a double", R"({"v": "1e999"})"},
        {"true", R"({"v": true})"},
        {"object", R"({"v": {"x": 1}})"},
        {"array", R"({"v": [1]})"},
        {"holder is an array", R"([{"v": 1}])"},
    };
    for (const auto &[name, json] : rows) {
        SCOPED_TRACE(name);
        // JsonOptionalNumber answers 0 for every unreadable value, while JsonNumber must throw
        // with the field's name in its message.
        EXPECT_EQ(JsonOptionalNumber(Holder(json), "v"), 0.0);
        try {
            JsonNumber(Holder(json), "v");
            ADD_FAILURE() << "no error";
        } catch (const EVTRMarketDataError &error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("The Vantrell API field \"v\" is not a valid number."));
        }
    }
}

TEST(JsonReadingTest, Flags)
{
    struct TRow
    {
        const char *Name;
        const char *Json;
        bool Expected;
    };
    // Only true, the number 1 and the text true or 1, trimmed and in any letter case, read as set.
    // Every other value, 2 included, reads as unset.
    const TRow rows[] = {
        {"true", R"({"v": true})", true},
        {"text true in capitals with blanks", R"({"v": " TRUE "})", true},
        {"text 1", R"({"v": "1"})", true},
        {"number 1", R"({"v": 1})", true},
        {"false", R"({"v": false})", false},
        {"yes", R"({"v": "yes"})", false},
        {"number 0", R"({"v": 0})", false},
        {"number 2", R"({"v": 2})", false},
        {"text truex", R"({"v": "truex"})", false},
        {"object", R"({"v": {"a": true}})", false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(JsonFlag(Holder(row.Json), "v"), row.Expected);
        // A present value ignores the default.
        EXPECT_EQ(JsonFlagOrDefault(Holder(row.Json), "v", !row.Expected), row.Expected);
    }
    // A missing key or a null value reads as false. JsonFlagOrDefault gives the fallback for these
    // and for an array holder.
    EXPECT_FALSE(JsonFlag(Holder(R"({"w": true})"), "v"));
    EXPECT_FALSE(JsonFlag(Holder(R"({"v": null})"), "v"));
    for (const bool fallback : {false, true}) {
        EXPECT_EQ(JsonFlagOrDefault(Holder(R"({"w": true})"), "v", fallback), fallback);
        EXPECT_EQ(JsonFlagOrDefault(Holder(R"({"v": null})"), "v", fallback), fallback);
        EXPECT_EQ(JsonFlagOrDefault(Holder(R"([true])"), "v", fallback), fallback);
    }
}

TEST(JsonReadingTest, ApiDates)
{
    // Only a leading year-month-day part is read. Surrounding blanks are dropped and whatever
    // follows is ignored, while impossible days, year zero, unpadded fields and other separators
    // fail.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01")},
        {QStringLiteral("  2024-03-01  "), QStringLiteral("2024-03-01")},
        // The service's day stands even where the offset would move it in UTC.
        {QStringLiteral("2024-03-01T23:30:00-05:00"), QStringLiteral("2024-03-01")},
        {QStringLiteral("2024-03-01T00:30:00+05:00"), QStringLiteral("2024-03-01")},
        {QStringLiteral("2024-03-01 trailing text"), QStringLiteral("2024-03-01")},
        {QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29")},
        {QStringLiteral("2024-02-30"), QString()},
        {QStringLiteral("2023-02-29"), QString()},
        {QStringLiteral("2024-02-30T10:00:00Z"), QString()},
        {QStringLiteral("2024-00-10"), QString()},
        {QStringLiteral("2024-13-01"), QString()},
        {QStringLiteral("0000-01-01"), QString()},
        {QStringLiteral("2024-3-1"), QString()},
        {QStringLiteral("2024/03/01"), QString()},
        {QStringLiteral("01.03.2024"), QString()},
        {QStringLiteral("garbage"), QString()},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
    };
    for (const auto &[text, expected] : rows) {
        SCOPED_TRACE(text.toStdString());
        const TDateTime value = ParseApiDate(text);
        EXPECT_EQ(FormatIsoDate(value), expected);
        // An unreadable date returns 0, and a readable one carries no fraction of a day, whatever
        // time and offset the text held.
        if (expected.isEmpty())
            EXPECT_EQ(value, 0.0);
        else
            EXPECT_EQ(value, DateOf(value)) << "a date has no time of day";
    }
}

TEST(JsonReadingTest, ApiTimestamps)
{
    // The fallback sits half a day past midnight, so a row that returns it is told apart from
    // every parsed time below.
    const TDateTime fallback = DateToDateTime(QDate(2000, 1, 1)) + 0.5;
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("2026-07-17T14:03:22.045Z"), QStringLiteral("2026-07-17T14:03:22.045Z")},
        {QStringLiteral("2026-07-17T14:03:22Z"), QStringLiteral("2026-07-17T14:03:22.000Z")},
        {QStringLiteral("2026-07-17T16:03:22+02:00"), QStringLiteral("2026-07-17T14:03:22.000Z")},
        {QStringLiteral("2026-07-17T09:03:22.5-05:00"), QStringLiteral("2026-07-17T14:03:22.500Z")},
        {QStringLiteral("2026-07-17T22:30:00-05:00"), QStringLiteral("2026-07-18T03:30:00.000Z")},
        // Without a zone the time already is UTC, whatever the local zone.
        {QStringLiteral("2026-07-17T14:03:22"), QStringLiteral("2026-07-17T14:03:22.000Z")},
        {QStringLiteral(" 2026-07-17T14:03:22Z "), QStringLiteral("2026-07-17T14:03:22.000Z")},
        {QStringLiteral("2026-13-01T00:00:00Z"), FormatIsoUtc(fallback)},
        {QStringLiteral("yesterday"), FormatIsoUtc(fallback)},
        {QStringLiteral("   "), FormatIsoUtc(fallback)},
        {QString(), FormatIsoUtc(fallback)},
    };
    for (const auto &[text, expected] : rows) {
        SCOPED_TRACE(text.toStdString());
        // Offsets are applied to reach UTC and fractions of a second are kept; unreadable, blank
        // or empty texts return the fallback unchanged.
        EXPECT_EQ(FormatIsoUtc(ParseApiTimestamp(text, fallback)), expected);
    }
}

} // namespace
} // namespace vtr
