/*
 * Converts between ISO codes and the two base currencies: only text reading USD maps to USD, and
 * every other text maps to CAD.
 */
#include "core/base_currency.h"

namespace vtr {

TVTRBaseCurrency ParseBaseCurrency(const QString &ACode)
{
    return ACode.trimmed().compare(QLatin1String("USD"), Qt::CaseInsensitive) == 0
        ? TVTRBaseCurrency::USD
        : TVTRBaseCurrency::CAD;
}

QString CurrencyCode(TVTRBaseCurrency ACurrency)
{
    return ACurrency == TVTRBaseCurrency::USD ? QStringLiteral("USD") : QStringLiteral("CAD");
}

} // namespace vtr
