#pragma once

#include <QString>
#include <QStringList>

// The texts of changing the active portfolio's base currency from the Portfolio Settings
// page. Currencies are "CAD" or "USD" as stored or as the combo shows them.
namespace vtr {

// The base currency combo's items in index order: "CAD", "USD".
QStringList BaseCurrencyItems();
// The item of AStoredCurrency (letter case and blanks ignored); "CAD", item 0, when none
// matches.
int BaseCurrencyItemIndex(const QString &AStoredCurrency);

// "Select CAD or USD." for a combo without a selection.
QString NoCurrencySelectedMessage();
// "The portfolio is already using <ACurrency>."
QString CurrencyAlreadyInUseMessage(const QString &ACurrency);
// The Yes/No question before a change; lines separated by CR LF, with an empty line
// between the question and the explanation.
QString CurrencyChangeQuestion(const QString &AOld, const QString &ANew);
// "Portfolio currency changed from <AOld> to <ANew>."
QString CurrencyChangedLogLine(const QString &AOld, const QString &ANew);
// "The portfolio base currency was updated to <ACurrency>."
QString CurrencyUpdatedMessage(const QString &ACurrency);

} // namespace vtr
