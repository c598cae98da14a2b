/*
 * Checks that reading a base currency code gives USD only for the letters USD, in upper or lower
 * case and with surrounding whitespace trimmed, and CAD for the other inputs tried. It also checks
 * that each currency's code reads back as the same currency.
 */
#include "support/qt_printers.h"

#include "core/base_currency.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(BaseCurrencyTest, OnlyUsdReadsAsUsdAndEverythingElseAsCad)
{
    struct TCase
    {
        const char *Name;
        QString Code;
        TVTRBaseCurrency Currency;
    };
    // Empty text, blanks, another code, and texts that merely start with or contain part of USD
    // all fall back to CAD. Trimming removes tabs and line breaks as well as spaces, but a blank
    // inside the code still defeats the match.
    const TCase cases[] = {
        {"USD", QStringLiteral("USD"), TVTRBaseCurrency::USD},
        {"lower case", QStringLiteral("usd"), TVTRBaseCurrency::USD},
        {"mixed case with blanks", QStringLiteral(" uSd\t\r\n"), TVTRBaseCurrency::USD},
        {"CAD", QStringLiteral("CAD"), TVTRBaseCurrency::CAD},
        {"empty", QString(), TVTRBaseCurrency::CAD},
        {"blanks only", QStringLiteral("   "), TVTRBaseCurrency::CAD},
        {"another currency", QStringLiteral("EUR"), TVTRBaseCurrency::CAD},
        {"USD with a blank inside", QStringLiteral("US D"), TVTRBaseCurrency::CAD},
        {"USD as a prefix", QStringLiteral("USDX"), TVTRBaseCurrency::CAD},
        {"a prefix of USD", QStringLiteral("US"), TVTRBaseCurrency::CAD},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CurrencyCode(ParseBaseCurrency(row.Code)), CurrencyCode(row.Currency));
    }
}

TEST(BaseCurrencyTest, EachCurrencyReadsBackFromItsCode)
{
    // Round trip: code to currency and back to code must be unchanged for both currencies.
    for (const TVTRBaseCurrency currency : {TVTRBaseCurrency::CAD, TVTRBaseCurrency::USD}) {
        const QString code = CurrencyCode(currency);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(CurrencyCode(ParseBaseCurrency(code)), code);
    }
    EXPECT_EQ(CurrencyCode(TVTRBaseCurrency::CAD), QStringLiteral("CAD"));
    EXPECT_EQ(CurrencyCode(TVTRBaseCurrency::USD), QStringLiteral("USD"));
}

} // namespace
} // namespace vtr
