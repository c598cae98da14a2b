#pragma once

#include "core/regional_format.h"

#include <QString>

// The one rule for money text: "US$" for USD and "CA$" for any other currency (letter
// case ignored), followed by the amount in the user's regional format. Every layer calls
// the same two names, FormatQuotePrice (a minus sign for negatives) and FormatBaseAmount
// (parentheses), so a change to how money reads lands everywhere at once; a text that needs
// only the prefix calls CurrencyPrefix.
namespace vtr {

enum class TVTRNegativeStyle {
    MinusSign, // "#,##0.00": CA$-12.50
    Parentheses, // "#,##0.00;(#,##0.00)": CA$(12.50)
};

QString CurrencyPrefix(const QString &ACurrencyCode);

QString FormatMoneyText(double AAmount, const QString &ACurrencyCode,
                        const TVTRRegionalFormat &AFormat,
                        TVTRNegativeStyle AStyle = TVTRNegativeStyle::MinusSign);

// A price per ounce, or a weekly plan's amount, in ACurrency with pattern "#,##0.00" (half
// away from zero, a leading minus sign for negatives): US$31.20, CA$-5.00.
QString FormatQuotePrice(double AValue, const QString &ACurrency,
                         const TVTRRegionalFormat &AFormat);

// An amount in the portfolio's base currency with pattern "#,##0.00;(#,##0.00)", so a
// negative amount shows in parentheses without a sign: CA$(1,234.50).
QString FormatBaseAmount(double AValue, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat);

} // namespace vtr
