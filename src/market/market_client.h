#pragma once

#include "core/clock.h"
#include "core/date_time.h"
#include "market/market_records.h"

#include <QString>

// The client of the market data service ("Vantrell API"): one HTTP GET per call, no
// state, no cache, no retries. Each call checks its arguments before any traffic and
// either returns a fully filled record or throws:
//  - EVTRMarketDataError for a bad argument, an HTTP status outside 200-299 ("Vantrell API
//    returned HTTP <code>: <body>", or "Vantrell API returned HTTP <code>." when the body
//    is blank), a redirect away from the configured origin (scheme, host and port; one
//    within it is followed) and every answer that breaks the expected JSON layout;
//  - EVTRHttpError when the request fails below HTTP (connection refused, time-out, TLS),
//    with the HTTP layer's own message.
// A client is immutable after construction, so its calls may run on any thread, several
// at once.
namespace vtr {

// Every request goes below the origin through this path.
inline constexpr const char *ApiBasePath = "/ISAPI/VantrellApi/VantrellApi.dll/api/v1";
inline constexpr const char *DefaultApiOriginText = "http://127.0.0.1:8787";
inline constexpr const char *ApiOriginVariable = "VANTRELL_API_ORIGIN";
// Bounds the wait for an unreachable service.
inline constexpr int ApiConnectTimeoutMs = 10000;
// Bounds the wait for the whole answer once connected.
inline constexpr int ApiResponseTimeoutMs = 30000;
// Redirects within the service's origin followed for one request; others are refused.
inline constexpr int ApiMaxRedirects = 5;
// Larger answers are refused rather than held in memory.
inline constexpr qint64 ApiMaxResponseBytes = 64 * 1024 * 1024;

// The origin from VANTRELL_API_ORIGIN (trimmed, trailing "/" dropped), or
// DefaultApiOriginText when the variable is unset or blank. HTTPS origins have their
// certificates verified.
QString ApiOriginFromEnvironment();

class TVTRMarketClient
{
public:
    // The origin from the environment and the standard time-outs. AClock supplies "now"
    // for CheckedUTC and missing fetch times and "today" for the weekly-close check; it
    // must outlive the client and be safe to read from any thread.
    explicit TVTRMarketClient(const IVTRClock &AClock);
    // An explicit origin such as "https://api.example.com" or "http://127.0.0.1:8787"
    // (trailing "/" dropped) and time-outs in milliseconds.
    TVTRMarketClient(const IVTRClock &AClock, const QString &AOrigin,
                     int AConnectTimeoutMs = ApiConnectTimeoutMs,
                     int AResponseTimeoutMs = ApiResponseTimeoutMs);

    // Origin + ApiBasePath.
    const QString &ApiBaseUrl() const { return FApiBaseUrl; }

    // The service's self-report; throws when it does not report itself healthy.
    TVTRApiHealth FetchApiHealth() const;

    // Current gold, silver and USD/CAD quotes; ACurrency "CAD" or "USD" (any case,
    // blanks ignored). At least one of the three Has flags is set in the result, and its
    // QuoteCurrency is always the requested code: an answer in another currency throws
    // "The Vantrell API answered in <code> instead of <requested>.". A price above 0 but
    // outside 0.01 to 1,000,000, or a rate above 0 but outside 0.1 to 10, is an unreadable
    // number (so in every call), and a fetch or quote time more than a day after the
    // clock's now makes the answer invalid.
    TVTRMarketSnapshot FetchCurrentPrices(const QString &ACurrency) const;

    // The closes of the Friday AWeekEnding (a local date; a time part is ignored), which
    // must not lie after today; ACurrency "CAD" or "USD". A close the service does not have
    // yet is no failure: it comes back with Available false. A fetch time more than a day
    // after the clock's now makes the answer invalid.
    TVTRWeeklyClose FetchWeeklyClose(TDateTime AWeekEnding, const QString &ACurrency) const;

    // The daily bars of ASymbol ("XAU" gold or "XAG" silver, any case) from AStartDate to
    // AEndDate inclusive (local dates, time parts ignored), in ACurrency, in the order the
    // service listed them. Every row is read and checked, but one dated after the clock's
    // today is left out. AStatus receives what the service said about the range; it is all
    // false and 0 when the call throws.
    TVTRDailyBars FetchDailyBars(const QString &ASymbol, TDateTime AStartDate, TDateTime AEndDate,
                                 const QString &ACurrency, TVTRDailyBarsStatus &AStatus) const;

    // One GET of AUrl; the body decoded as UTF-8 when the status is 200-299. Throws as
    // described above.
    QString ApiGet(const QString &AUrl) const;

private:
    const IVTRClock &FClock;
    QString FApiBaseUrl;
    int FConnectTimeoutMs = ApiConnectTimeoutMs;
    int FResponseTimeoutMs = ApiResponseTimeoutMs;
};

} // namespace vtr
