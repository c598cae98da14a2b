#pragma once

#include "core/date_time.h"
#include "core/money_format.h"
#include "core/regional_format.h"
#include "market/market_records.h"

#include <QString>

#include <optional>

// How quotes and base-currency amounts read in the market bar and on the Dashboard.
// Money text is FormatQuotePrice or FormatBaseAmount of core/money_format.h: "US$" for USD,
// "CA$" for anything else, then the amount in the user's regional format.
namespace vtr {

// When quotes were fetched, as the user reads it: "just now" for a value of 0 or less,
// otherwise the UTC value in the local time zone as "mmm d, h:nn am/pm" with the locale's
// short month name, for example "Jul 17, 2:05 pm".
QString FormatRetrievedTime(TDateTime AUtc, const TVTRRegionalFormat &AFormat);

// The texts of the market bar's four quote cells, left to right; a cell without a text
// keeps what it shows.
struct TVTRMarketBarQuotes
{
    std::optional<QString> Gold;
    std::optional<QString> Silver;
    std::optional<QString> Ratio;
    std::optional<QString> Exchange;
};

// The four cells without data for the base currency ACurrency, each with an em dash
// (U+2014): "GOLD — CAD", "SILVER — CAD", "G/S RATIO —", "USD/CAD —".
TVTRMarketBarQuotes MarketBarResetQuotes(const QString &ACurrency);

// The cells for the quotes ASnapshot has: "GOLD " and "SILVER " followed by
// FormatQuotePrice in its QuoteCurrency; "G/S RATIO " followed by gold divided by silver
// with pattern "0.00", only with both prices and a silver price above 0; "USD/CAD "
// followed by the rate with pattern "0.0000". Cells of missing quotes have no text.
TVTRMarketBarQuotes FormatMarketBarQuotes(const TVTRMarketSnapshot &ASnapshot,
                                          const TVTRRegionalFormat &AFormat);

// The market bar's status once quotes are shown: "Cached " (AFromCache) or "Updated ",
// then "live spot " and FormatRetrievedTime(ARetrievedUtc), for example "Updated live spot
// Jul 17, 2:05 pm". A live snapshot whose trimmed AWarning is not empty adds
// " - partial refresh"; a cached one never does.
QString FormatMarketStatus(TDateTime ARetrievedUtc, bool AFromCache, const QString &AWarning,
                           const TVTRRegionalFormat &AFormat);

// The market bar's status after a failed refresh: "Refresh failed - using cached data" while
// quotes are shown (AHasQuotes), else "Refresh failed - no cached data yet", since there is
// nothing to fall back on.
QString RefreshFailedStatus(bool AHasQuotes);

} // namespace vtr
