#pragma once

#include "core/regional_format.h"

#include <QString>

// The values a number can plausibly take, one range per kind of value. Every box that reads
// such a number, every rule that guards what is stored and the market data client draw the
// line in the same place, so a typo such as 1e308 or an extra string of digits is refused
// with the range it missed instead of turning into "INF" further on.
namespace vtr {

// Bounds included. A NaN lies in no range.
struct TVTRPlausibleRange
{
    double Low = 0;
    double High = 0;
};

// A cash amount of one transaction, fee or contribution, in CAD or USD: a cent up to a
// billion.
inline constexpr TVTRPlausibleRange PlausibleAmount {0.01, 1000000000};
// Troy fine ounces of one purchase or sale: the ledger's eighth decimal up to a million.
inline constexpr TVTRPlausibleRange PlausibleFineOunces {0.00000001, 1000000};
// A metal price per troy ounce, in CAD or USD.
inline constexpr TVTRPlausibleRange PlausiblePrice {0.01, 1000000};
// CAD per 1 USD.
inline constexpr TVTRPlausibleRange PlausibleUsdCadRate {0.1, 10};
// A share of the portfolio in percent units.
inline constexpr TVTRPlausibleRange PlausiblePercent {0, 100};

// A dealer premium per ounce on top of ASpotPrice (same currency): 0 up to the spot price
// itself. Bullion premiums are a few percent of spot; one as large as the whole spot price
// is already the rare collector's piece, and anything above is a typo (an extra digit, or
// the all-in price typed into the premium box).
constexpr TVTRPlausibleRange PlausiblePremium(double ASpotPrice)
{
    return {0, ASpotPrice};
}

bool IsPlausible(double AValue, TVTRPlausibleRange ARange);
// For amounts that may be nothing at all: 0, or a value within ARange.
bool IsZeroOrPlausible(double AValue, TVTRPlausibleRange ARange);

// The bounds as messages show them: AFormat's separators, thousands grouped, no trailing
// zeros ("1,000,000,000", "0.00000001", "0.01").
QString FormatPlausibleBound(double ABound, const TVTRRegionalFormat &AFormat);

// Throws EVTRError "<AName> must be between <Low> and <High>." when AValue lies outside.
void RequirePlausible(double AValue, const QString &AName, TVTRPlausibleRange ARange,
                      const TVTRRegionalFormat &AFormat);
// Throws EVTRError "<AName> must be 0 or between <Low> and <High>." when AValue is neither.
void RequireZeroOrPlausible(double AValue, const QString &AName, TVTRPlausibleRange ARange,
                            const TVTRRegionalFormat &AFormat);
// Throws EVTRError "<AName> must be between 0 and <ASpotName> (<ASpotPrice>)." when
// APremium is outside PlausiblePremium(ASpotPrice), for example "The gold premium per ounce
// must be between 0 and the gold reference price (3,500)."
void RequirePlausiblePremium(double APremium, const QString &AName, double ASpotPrice,
                             const QString &ASpotName, const TVTRRegionalFormat &AFormat);

} // namespace vtr
