#pragma once

#include "core/regional_format.h"

#include <QString>

// The one rule for money text: "US$" for USD and "CA$" for any other currency (letter
// case ignored), followed by the amount in the user's regional format. The named
// helpers of the pages (FormatCurrencyAmount, FormatQuotePrice, FormatBaseAmount,
// FormatMoney) are thin wrappers around these.
namespace vtr {

enum class TVTRNegativeStyle {
    MinusSign,   // "#,##0.00": CA$-12.50
    Parentheses, // "#,##0.00;(#,##0.00)": CA$(12.50)
};

QString CurrencyPrefix(const QString &ACurrencyCode);

QString FormatMoneyText(double AAmount, const QString &ACurrencyCode,
                        const TVTRRegionalFormat &AFormat,
                        TVTRNegativeStyle AStyle = TVTRNegativeStyle::MinusSign);

} // namespace vtr
