/*
 * Checks TVTRRegionalFormat against fixed tables in the English-Canada, German and French-Canada
 * locales. It covers formatting numbers with patterns, reading typed numbers with each locale's
 * separators, and the strict rules for thousands groups. It also checks that every formatted
 * amount reads back, that the ungrouped reader refuses grouping, the error ReadNumber raises, and
 * month names in dates. The locale objects are built once at namespace scope and shared by every
 * test. Each table test loops over its rows under SCOPED_TRACE, so a failure names the row that
 * broke.
 */
#include "core/regional_format.h"

#include "core/errors.h"

#include <limits>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// English (Canada): "," groups thousands, "." separates decimals.
const TVTRRegionalFormat EnglishCanada(QLocale(QStringLiteral("en_CA")));
// German: "." groups thousands, "," separates decimals.
const TVTRRegionalFormat German(QLocale(QStringLiteral("de_DE")));

// One pattern and value, with the text expected in each locale. The same pattern string goes to
// both locales, so its "," and "." stand for grouping and the decimal point, and each locale puts
// in its own symbols.
struct TFormatCase
{
    const char *Pattern;
    double Value;
    const char *English;
    const char *GermanText;
};

TEST(RegionalFormat, FormatsEveryPatternInBothLocales)
{
    // The rows pin down rounding and sign handling. 2.675 has to show as "2.68" even though its
    // double lies just below 2.675, and 999.995 carries into a new group as "1,000.00". -0.001 and
    // -0.004 round to zero and lose their minus sign or brackets. The part after ";" is used only
    // for negatives. Optional "#" decimals drop trailing zeros, so 0.123456789012 at ten places
    // gives "0.1234567890" and shows "0.123456789". 1e21 must print in full, grouped, with no
    // exponent.
    const TFormatCase cases[] = {
        {"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0.00", 2.675, "2.68", "2,68"},
        {"#,##0.00", 0.125, "0.13", "0,13"},
        {"#,##0.00", -12.5, "-12.50", "-12,50"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0.00", 21474836.485, "21,474,836.49", "21.474.836,49"},
        {"#,##0.00", -0.001, "0.00", "0,00"},
        {"#,##0.00", 999.995, "1,000.00", "1.000,00"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)", "(1.234,50)"},
        {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0.00;(#,##0.00)", -0.004, "0.00", "0,00"},
        {"0.00", 1234.5, "1234.50", "1234,50"},
        {"0.0", 39.95, "40.0", "40,0"},
        {"0.0", 0.05, "0.1", "0,1"},
        {"0.0", -0.04, "0.0", "0,0"},
        {"0.0000", 1.34565, "1.3457", "1,3457"},
        {"0.00000000", 0.055894075, "0.05589408", "0,05589408"},
        {"0.00########", 1.5, "1.50", "1,50"},
        {"0.00########", 0.12345678906, "0.1234567891", "0,1234567891"},
        {"0.00########", 0.123456789012, "0.123456789", "0,123456789"},
        {"0.00########", 4.89063254, "4.89063254", "4,89063254"},
        {"#,##0", 1234.5, "1,235", "1.235"},
        {"#,##0", 999, "999", "999"},
        {"0.##", 1.5, "1.5", "1,5"},
        {"0.##", 2, "2", "2"},
        {"0.##", 0.005, "0.01", "0,01"},
        {"#,##0.00", 1e21, "1,000,000,000,000,000,000,000.00", "1.000.000.000.000.000.000.000,00"},
    };
    for (const TFormatCase &row : cases) {
        // std::to_string prints six decimals, so rows such as 0.12345678906 and 0.123456789012
        // show the same value in the trace; the pattern helps tell them apart.
        SCOPED_TRACE(std::string(row.Pattern) + " " + std::to_string(row.Value));
        const QString pattern = QString::fromLatin1(row.Pattern);
        EXPECT_EQ(EnglishCanada.FormatFloat(pattern, row.Value), QString::fromUtf8(row.English));
        EXPECT_EQ(German.FormatFloat(pattern, row.Value), QString::fromUtf8(row.GermanText));
    }
}

// Fixed() gives "," grouping and a "." decimal point whatever locale the user has.
TEST(RegionalFormat, FixedFormatIgnoresTheUsersLocale)
{
    EXPECT_EQ(TVTRRegionalFormat::Fixed().FormatFloat(QStringLiteral("#,##0.00"), 1234.5),
              QStringLiteral("1,234.50"));
    EXPECT_EQ(TVTRRegionalFormat::Fixed().DecimalSeparator(), QStringLiteral("."));
}

// NaN and negative infinity give fixed texts instead of digits, even under a "0.00" pattern.
TEST(RegionalFormat, NonFiniteValuesDoNotCrash)
{
    EXPECT_EQ(
        EnglishCanada.FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()),
        QStringLiteral("NAN"));
    EXPECT_EQ(
        EnglishCanada.FormatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()),
        QStringLiteral("-INF"));
}

// A text read by both locales: English and GermanOk say whether each locale accepts it, and Value
// is the number expected when it does.
struct TReadCase
{
    const char *Text;
    bool English;
    bool GermanOk;
    double Value;
};

TEST(RegionalFormat, ReadsTypedNumbersWithTheRegionalSeparator)
{
    // Surrounding spaces are trimmed, a sign and an exponent are allowed, and the text must be one
    // whole number. "nan", "inf", the overflowing "1e999" and "5 5" all fail. "12.5" fails in
    // German because "." groups there and "5" is not a three-digit group.
    const TReadCase cases[] = {
        {"  12.5 ", true, false, 12.5},
        {"12,5", false, true, 12.5},
        {"-3", true, true, -3},
        {"+4", true, true, 4},
        {"1e3", true, true, 1000},
        {"0", true, true, 0},
        {"", false, false, 0},
        {"   ", false, false, 0},
        {"abc", false, false, 0},
        {"1,234.50", true, false, 1234.5},
        {"1.234,50", false, true, 1234.5},
        {"12.5.1", false, false, 0},
        {"1e", false, false, 0},
        {"-", false, false, 0},
        {"nan", false, false, 0},
        {"inf", false, false, 0},
        {"1e999", false, false, 0},
        {"5 5", false, false, 0},
    };
    for (const TReadCase &row : cases) {
        SCOPED_TRACE(row.Text);
        const QString text = QString::fromUtf8(row.Text);
        // Seeded with -1 so that a success which forgot to write the value would show; the value
        // is checked only when the read succeeds.
        double value = -1;
        EXPECT_EQ(EnglishCanada.TryReadNumber(text, value), row.English);
        if (row.English) {
            EXPECT_EQ(value, row.Value);
        }
        EXPECT_EQ(German.TryReadNumber(text, value), row.GermanOk);
        if (row.GermanOk) {
            EXPECT_EQ(value, row.Value);
        }
    }
}

// French (Canada): a no-break space groups thousands, "," separates decimals.
const TVTRRegionalFormat French(QLocale(QStringLiteral("fr_CA")));

struct TGroupedCase
{
    const char *Name;
    const TVTRRegionalFormat *Format;
    const char *Text;
    bool Valid;
    double Value;
};

// Grouping is accepted only in the form the formatter prints: a first group of one to three digits
// that is not a lone zero, then groups of exactly three, before the decimal separator and never
// with an exponent.
TEST(RegionalFormat, ReadsThousandsSeparatorsOnlyWhereThePlannerShowsThem)
{
    // Every French row assumes this separator, so the test stops here instead of reporting each
    // row on its own if the locale groups differently.
    ASSERT_EQ(French.ThousandSeparator(), QStringLiteral("\u00A0"));
    // In French the no-break space, the narrow no-break space and a typed space are
    // interchangeable, but only one may stand between groups. "1,000" reads as 1 because the comma
    // is the decimal separator there.
    const TGroupedCase cases[] = {
        {"en-CA amount", &EnglishCanada, "1,000.00", true, 1000},
        {"en-CA three groups", &EnglishCanada, "12,345,678.5", true, 12345678.5},
        {"en-CA grouped whole number", &EnglishCanada, "1,000", true, 1000},
        {"en-CA signed", &EnglishCanada, "-1,000.50", true, -1000.5},
        {"en-CA trimmed", &EnglishCanada, " +1,000 ", true, 1000},
        {"en-CA two-digit group", &EnglishCanada, "1,00.00", false, 0},
        {"en-CA four-digit group", &EnglishCanada, "1,0000", false, 0},
        {"en-CA first group of four", &EnglishCanada, "1000,000", false, 0},
        {"en-CA leading separator", &EnglishCanada, ",100", false, 0},
        {"en-CA trailing separator", &EnglishCanada, "100,", false, 0},
        {"en-CA separator before the point", &EnglishCanada, "100,.5", false, 0},
        {"en-CA doubled separator", &EnglishCanada, "1,,000", false, 0},
        {"en-CA separator after a sign", &EnglishCanada, "-,100", false, 0},
        {"en-CA separator in the decimals", &EnglishCanada, "1.000,5", false, 0},
        {"en-CA decimal comma", &EnglishCanada, "1,5", false, 0},
        {"en-CA German notation", &EnglishCanada, "1.000,00", false, 0},
        {"en-CA zero group", &EnglishCanada, "0,500", false, 0},
        {"en-CA grouped with exponent", &EnglishCanada, "1,000e3", false, 0},
        {"en-CA space", &EnglishCanada, "1 000", false, 0},
        {"de-DE amount", &German, "1.000,00", true, 1000},
        {"de-DE grouped whole number", &German, "1.000", true, 1000},
        {"de-DE three groups", &German, "12.345.678,5", true, 12345678.5},
        {"de-DE signed", &German, "-1.000,5", true, -1000.5},
        {"de-DE English notation", &German, "1,000.00", false, 0},
        {"de-DE decimal point", &German, "1.5", false, 0},
        {"de-DE two-digit group", &German, "1.00,00", false, 0},
        {"de-DE four-digit group", &German, "1.0000", false, 0},
        {"de-DE leading separator", &German, ".100", false, 0},
        {"de-DE trailing separator", &German, "100.", false, 0},
        {"de-DE doubled separator", &German, "1..000", false, 0},
        {"de-DE zero group", &German, "0.500", false, 0},
        {"de-DE separator in the decimals", &German, "1,000.5", false, 0},
        {"fr-CA no-break space", &French, "1\u00A0000,00", true, 1000},
        {"fr-CA narrow no-break space", &French, "1\u202F000,00", true, 1000},
        {"fr-CA typed space", &French, "12 345 678,5", true, 12345678.5},
        {"fr-CA spaces of both kinds", &French, "1 000\u00A0000", true, 1000000},
        {"fr-CA comma is the decimal", &French, "1,000", true, 1},
        {"fr-CA two spaces", &French, "1  000", false, 0},
        {"fr-CA two-digit group", &French, "1 00,00", false, 0},
        {"fr-CA two numbers", &French, "5 5", false, 0},
        {"fr-CA English notation", &French, "1,000.00", false, 0},
        {"fr-CA German notation", &French, "1.000,00", false, 0},
        {"fr-CA space in the decimals", &French, "1,000 5", false, 0},
        {"fr-CA tab", &French, "1\t000", false, 0},
    };
    for (const TGroupedCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // The value is checked on failure too, and -1 would survive a failed read that left it
        // alone; the table's 0 shows that a failed read writes 0.
        double value = -1;
        EXPECT_EQ(row.Format->TryReadNumber(QString::fromUtf8(row.Text), value), row.Valid);
        EXPECT_EQ(value, row.Value);
    }
}

TEST(RegionalFormat, EveryAmountShownReadsBack)
{
    // Each amount is formatted with "#,##0.00" and read back; the exact EXPECT_EQ means the reader
    // has to return the same double the literal gives, French no-break spaces included.
    for (const TVTRRegionalFormat *format : {&EnglishCanada, &German, &French}) {
        for (const double amount : {0.0, 999.99, 1000.0, -1234.5, 1234567.89, 21474836.49}) {
            const QString shown = format->FormatFloat(QStringLiteral("#,##0.00"), amount);
            SCOPED_TRACE(shown.toStdString());
            double value = -1;
            EXPECT_TRUE(format->TryReadNumber(shown, value));
            EXPECT_EQ(value, amount);
        }
    }
}

// The ungrouped reader refuses each locale's group separator, including the French space, but
// still trims and accepts the German decimal comma: " 1000,5 " gives 1000.5.
TEST(RegionalFormat, UngroupedReadingRefusesEveryThousandsSeparator)
{
    double value = -1;
    EXPECT_FALSE(EnglishCanada.TryReadUngroupedNumber(QStringLiteral("1,000.00"), value));
    EXPECT_FALSE(German.TryReadUngroupedNumber(QStringLiteral("1.000"), value));
    EXPECT_FALSE(French.TryReadUngroupedNumber(QStringLiteral("1 000"), value));
    EXPECT_TRUE(German.TryReadUngroupedNumber(QStringLiteral(" 1000,5 "), value));
    EXPECT_EQ(value, 1000.5);
}

TEST(RegionalFormat, ReadNumberNamesTheField)
{
    // ReadNumber throws EVTRError naming the field, and FAIL() catches the case where nothing is
    // thrown. "12.5" is invalid in German because the "." would be a bad group.
    try {
        German.ReadNumber(QStringLiteral("12.5"), QStringLiteral("Gold price"));
        FAIL() << "expected an error";
    } catch (const EVTRError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Gold price must contain a valid number."));
    }
    EXPECT_EQ(German.ReadNumber(QStringLiteral(" 3500,25 "), QStringLiteral("Gold price")),
              3500.25);
}

// The month name comes from the locale, but the pattern's order is kept, so German still shows the
// month before the day with a comma.
TEST(RegionalFormat, LongDatesUseTheLocalesMonthNames)
{
    EXPECT_EQ(EnglishCanada.FormatDate(QDate(2024, 5, 3), QStringLiteral("MMMM d, yyyy")),
              QStringLiteral("May 3, 2024"));
    EXPECT_EQ(German.FormatDate(QDate(2024, 3, 1), QStringLiteral("MMMM d, yyyy")),
              QStringLiteral("März 1, 2024"));
}

} // namespace
} // namespace vtr
