#include "market/market_text.h"

#include <QDateTime>

namespace vtr {

QString FormatQuotePrice(double AValue, const QString &ACurrency, const TVTRRegionalFormat &AFormat)
{
    return FormatMoneyText(AValue, ACurrency, AFormat, TVTRNegativeStyle::MinusSign);
}

QString FormatBaseAmount(double AValue, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat)
{
    return FormatMoneyText(AValue, ABaseCurrency, AFormat, TVTRNegativeStyle::Parentheses);
}

QString FormatRetrievedTime(TDateTime AUtc, const TVTRRegionalFormat &AFormat)
{
    if (AUtc <= 0)
        return QStringLiteral("just now");
    const QDateTime local = DateTimeToUtcQDateTime(AUtc).toLocalTime();
    const int hour = local.time().hour() % 12;
    // "am" and "pm" stay lower case English whatever the locale calls them.
    return QStringLiteral("%1 %2, %3:%4 %5")
        .arg(AFormat.Locale().monthName(local.date().month(), QLocale::ShortFormat))
        .arg(local.date().day())
        .arg(hour == 0 ? 12 : hour)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace vtr
