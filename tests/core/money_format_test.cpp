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
    const TCase cases[] = {
        {1234.5, "CAD", TVTRNegativeStyle::MinusSign, "CA$1,234.50", "CA$1.234,50"},
        {-12.5, "usd", TVTRNegativeStyle::MinusSign, "US$-12.50", "US$-12,50"},
        {0, "", TVTRNegativeStyle::MinusSign, "CA$0.00", "CA$0,00"},
        {-1234.5, "CAD", TVTRNegativeStyle::Parentheses, "CA$(1,234.50)", "CA$(1.234,50)"},
        {31.2, "USD", TVTRNegativeStyle::Parentheses, "US$31.20", "US$31,20"},
        {5, "EUR", TVTRNegativeStyle::MinusSign, "CA$5.00", "CA$5,00"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.English);
        const QString currency = QString::fromLatin1(row.Currency);
        EXPECT_EQ(FormatMoneyText(row.Amount, currency, english, row.Style),
                  QString::fromUtf8(row.English));
        EXPECT_EQ(FormatMoneyText(row.Amount, currency, german, row.Style),
                  QString::fromUtf8(row.GermanText));
    }
}

} // namespace
} // namespace vtr
