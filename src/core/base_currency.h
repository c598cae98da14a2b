#pragma once

#include <QString>

namespace vtr {

// The currency a portfolio is valued and planned in. Stored and shown as its ISO code;
// ParseBaseCurrency is the one place that reads a code into it.
enum class TVTRBaseCurrency {
    CAD,
    USD,
};

// "USD" (letter case and surrounding blanks ignored) is USD; anything else, the empty text
// included, is CAD, the currency every portfolio starts in.
TVTRBaseCurrency ParseBaseCurrency(const QString &ACode);

// "CAD" or "USD".
QString CurrencyCode(TVTRBaseCurrency ACurrency);

} // namespace vtr
