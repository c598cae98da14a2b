/*
 * Checks the money formatting helpers. An amount is written with a currency prefix, US$ for USD in
 * any letter case and CA$ for the other codes tried, empty included. The prefix is followed by the
 * number, using the locale's grouping and decimal marks and two decimals. A negative amount takes
 * either a minus sign after the prefix or parentheses around the number. The quote-price and
 * base-amount formats each use one of those two styles.
 */
#include "core/money_format.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(MoneyFormat, PrefixAndNegativeStyles)
{
    const TVTRRegionalFormat english(QLocale(QStringLiteral("en_CA")));
    const TVTRRegionalFormat german(QLocale(QStringLiteral("de_DE")));
    struct TCase
    {
        double Amount;
        const char *Currency;
        TVTRNegativeStyle Style;
        const char *English;
        const char *GermanText;
    };
    // The prefix comes before the sign or parenthesis, as in "US$-12.50". The parentheses style
    // leaves positive amounts as they are.
    const TCase cases[] = {
        {1234.5, "CAD", TVTRNegativeStyle::MinusSign, "CA$1,234.50", "CA$1.234,50"},
        {-12.5, "usd", TVTRNegativeStyle::MinusSign, "US$-12.50", "US$-12,50"},
        {0, "", TVTRNegativeStyle::MinusSign, "CA$0.00", "CA$0,00"},
        {-1234.5, "CAD", TVTRNegativeStyle::Parentheses, "CA$(1,234.50)", "CA$(1.234,50)"},
        {31.2, "USD", TVTRNegativeStyle::Parentheses, "US$31.20", "US$31,20"},
        {5, "EUR", TVTRNegativeStyle::MinusSign, "CA$5.00", "CA$5,00"},
    };
    // Each row is checked in an English and a German locale, so the marks must follow the locale
    // while the prefix stays the same.
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.English);
        const QString currency = QString::fromLatin1(row.Currency);
        EXPECT_EQ(FormatMoneyText(row.Amount, currency, english, row.Style),
                  QString::fromUtf8(row.English));
        EXPECT_EQ(FormatMoneyText(row.Amount, currency, german, row.Style),
                  QString::fromUtf8(row.GermanText));
    }
}

// Both named formats on the same amounts: they must agree on everything but the sign of a
// negative amount, so swapping them or losing a style shows in the rows below zero.
TEST(MoneyFormat, QuotePricesKeepTheMinusSignAndBaseAmountsUseParentheses)
{
    struct TCase
    {
        double Amount;
        const char *Currency;
        const char *Locale;
        const char *QuotePrice;
        const char *BaseAmount;
    };
    // The last two columns are the quote price and the base amount. 3312.456 and -1234.565 show
    // the rounding to two decimals, giving 3.312,46 and 1.234,57 in German.
    const TCase cases[] = {
        {31.2, "USD", "en_US", "US$31.20", "US$31.20"},
        {3312.456, "cad", "de_DE", "CA$3.312,46", "CA$3.312,46"},
        {-5, "CAD", "en_US", "CA$-5.00", "CA$(5.00)"},
        {-1234.5, "CAD", "en_US", "CA$-1,234.50", "CA$(1,234.50)"},
        {1234.5, "usd", "de_DE", "US$1.234,50", "US$1.234,50"},
        {1234.5, "CAD", "en_CA", "CA$1,234.50", "CA$1,234.50"},
        {1234.5, "usd", "en_CA", "US$1,234.50", "US$1,234.50"},
        {-12.5, "usd", "en_CA", "US$-12.50", "US$(12.50)"},
        {0, "", "en_CA", "CA$0.00", "CA$0.00"},
        {-1234.565, "USD", "de_DE", "US$-1.234,57", "US$(1.234,57)"},
        {-1234.5, "CAD", "en_CA", "CA$-1,234.50", "CA$(1,234.50)"},
        {-123.45, "EUR", "en_CA", "CA$-123.45", "CA$(123.45)"},
        {-1234.5, "CAD", "de_DE", "CA$-1.234,50", "CA$(1.234,50)"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(testing::Message() << row.Amount << ' ' << row.Currency << ' ' << row.Locale);
        // The locale comes from each row, so en_US, en_CA and de_DE all feed the same two formats.
        const TVTRRegionalFormat format(QLocale(QString::fromLatin1(row.Locale)));
        const QString currency = QString::fromLatin1(row.Currency);
        EXPECT_EQ(FormatQuotePrice(row.Amount, currency, format),
                  QString::fromUtf8(row.QuotePrice));
        EXPECT_EQ(FormatBaseAmount(row.Amount, currency, format),
                  QString::fromUtf8(row.BaseAmount));
    }
}

TEST(MoneyFormat, OnlyUsdInAnyLetterCaseGetsTheUsPrefix)
{
    struct TCase
    {
        const char *Currency;
        const char *Prefix;
    };
    // Only the letters count: "Usd" still gets US$, and an empty code falls to CA$ like EUR.
    const TCase cases[] = {
        {"Usd", "US$"},
        {"EUR", "CA$"},
        {"", "CA$"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Currency);
        EXPECT_EQ(CurrencyPrefix(QString::fromLatin1(row.Currency)),
                  QString::fromLatin1(row.Prefix));
    }
}

} // namespace
} // namespace vtr
