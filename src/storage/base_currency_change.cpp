/*
 * Builds the base currency combo's items and the user-facing texts for changing the currency. Each
 * function builds a fresh string and keeps no state.
 */
#include "storage/base_currency_change.h"

namespace vtr {

QStringList BaseCurrencyItems()
{
    return {QStringLiteral("CAD"), QStringLiteral("USD")};
}

int BaseCurrencyItemIndex(const QString &AStoredCurrency)
{
    // indexOf gives -1 when nothing matches, so " usd " becomes "USD" at index 1, while "EUR"
    // falls back to 0.
    const int index = int(BaseCurrencyItems().indexOf(AStoredCurrency.trimmed().toUpper()));
    return index < 0 ? 0 : index;
}

QString NoCurrencySelectedMessage()
{
    return QStringLiteral("Select CAD or USD.");
}

QString CurrencyAlreadyInUseMessage(const QString &ACurrency)
{
    // ACurrency is inserted exactly as given, without trimming or upper-casing, as in the other
    // texts here.
    return QStringLiteral("The portfolio is already using ") + ACurrency + QLatin1Char('.');
}

QString CurrencyChangeQuestion(const QString &AOld, const QString &ANew)
{
    return QStringLiteral("Change the portfolio base currency from ") + AOld
        + QStringLiteral(" to ") + ANew + QStringLiteral("?\r\n\r\n")
        + QStringLiteral("This changes how portfolio values, gains, and recommendations ")
        + QStringLiteral("are displayed.");
}

QString CurrencyChangedLogLine(const QString &AOld, const QString &ANew)
{
    return QStringLiteral("Portfolio currency changed from ") + AOld + QStringLiteral(" to ") + ANew
        + QLatin1Char('.');
}

QString CurrencyUpdatedMessage(const QString &ACurrency)
{
    return QStringLiteral("The portfolio base currency was updated to ") + ACurrency
        + QLatin1Char('.');
}

} // namespace vtr
