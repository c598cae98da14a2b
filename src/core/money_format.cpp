/*
 * Builds money text by putting the currency prefix before the amount formatted by FormatFloat. The
 * negative style picks the pattern.
 */
#include "core/money_format.h"

namespace vtr {

QString CurrencyPrefix(const QString &ACurrencyCode)
{
    // Only a case-insensitive match on USD gives US$; an empty code or any other, such as EUR,
    // gives CA$.
    return ACurrencyCode.compare(QLatin1String("USD"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("US$")
        : QStringLiteral("CA$");
}

QString FormatMoneyText(double AAmount, const QString &ACurrencyCode,
                        const TVTRRegionalFormat &AFormat, TVTRNegativeStyle AStyle)
{
    // The section after ';' is the negative pattern, so -1234.5 reads (1,234.50).
    const QString pattern = AStyle == TVTRNegativeStyle::Parentheses
        ? QStringLiteral("#,##0.00;(#,##0.00)")
        : QStringLiteral("#,##0.00");
    return CurrencyPrefix(ACurrencyCode) + AFormat.FormatFloat(pattern, AAmount);
}

QString FormatQuotePrice(double AValue, const QString &ACurrency, const TVTRRegionalFormat &AFormat)
{
    return FormatMoneyText(AValue, ACurrency, AFormat, TVTRNegativeStyle::MinusSign);
}

QString FormatBaseAmount(double AValue, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat)
{
    return FormatMoneyText(AValue, ABaseCurrency, AFormat, TVTRNegativeStyle::Parentheses);
}

} // namespace vtr
