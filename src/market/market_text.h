#pragma once

#include "core/date_time.h"
#include "core/money_format.h"
#include "core/regional_format.h"

#include <QString>

// How quotes and base-currency amounts read in the market bar and on the Dashboard.
// Money text is CurrencyPrefix (core/money_format.h: "US$" for USD, "CA$" for anything
// else) followed by the amount in the user's regional format.
namespace vtr {

// A price per ounce in ACurrency with pattern "#,##0.00": US$31.20, CA$-5.00.
QString FormatQuotePrice(double AValue, const QString &ACurrency,
                         const TVTRRegionalFormat &AFormat);

// An amount in the portfolio's base currency with pattern "#,##0.00;(#,##0.00)", so a
// negative amount shows in parentheses without a sign: CA$(1,234.50). Callers pass the
// base currency as stored now (TVTRDatabase::GetBaseCurrency), never a remembered one.
QString FormatBaseAmount(double AValue, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat);

// When quotes were fetched, as the user reads it: "just now" for a value of 0 or less,
// otherwise the UTC value in the local time zone as "mmm d, h:nn am/pm" with the locale's
// short month name, for example "Jul 17, 2:05 pm".
QString FormatRetrievedTime(TDateTime AUtc, const TVTRRegionalFormat &AFormat);

} // namespace vtr
