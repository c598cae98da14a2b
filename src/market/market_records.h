#pragma once

#include "core/date_time.h"

#include <QList>
#include <QString>

// The values the market data service delivers, as plain records that are copied freely
// and hold nothing of the JSON they were read from. Dates are whole date-time values
// (days since 1899-12-30, 0 = none); fields ending in UTC hold UTC date-times. Prices are
// per troy fine ounce in the currency named beside them; every USD/CAD rate is Canadian
// dollars per 1 US dollar.
namespace vtr {

// The service's report on itself.
struct TVTRApiHealth
{
    bool OK = false;
    QString ServiceName;
    QString Version;
    QString DatabaseStatus;
    bool DailyHistoryEnabled = false;
    bool DailyBackfillEnabled = false;
    bool MetalsApiKeyConfigured = false;
    // When the answer arrived, by the client's clock.
    TDateTime CheckedUTC = 0;
};

// One trading day of one metal. BarDate is never 0 in a bar the client returns.
struct TVTRDailyBar
{
    TDateTime BarDate = 0;
    // In the currency that was requested.
    double OpenPrice = 0;
    double HighPrice = 0;
    double LowPrice = 0;
    double ClosePrice = 0;
    // 0 when the service sent none.
    double OpenUSD = 0;
    double HighUSD = 0;
    double LowUSD = 0;
    double CloseUSD = 0;
    double OpenCAD = 0;
    double HighCAD = 0;
    double LowCAD = 0;
    double CloseCAD = 0;
    double USDCADRate = 0;
    TDateTime FxSourceDate = 0;
    QString MetalsProvider;
    QString FxProvider;
};

// The bars in the order the service listed them: not sorted, not de-duplicated.
using TVTRDailyBars = QList<TVTRDailyBar>;

// What the service said about a daily-bar range as a whole.
struct TVTRDailyBarsStatus
{
    bool CacheHit = false;
    bool Complete = false;
    bool BackfillPending = false;
    // The range as the service understood it; 0 when it did not say.
    TDateTime FromDate = 0;
    TDateTime ToDate = 0;
};

// The closes of one Friday. When Available is false only WeekEnding, QuoteCurrency,
// Available, BackfillPending and StatusMessage carry information; the rest is 0 or empty.
struct TVTRWeeklyClose
{
    // The Friday; never 0 in a returned record.
    TDateTime WeekEnding = 0;
    // The requested currency, upper case.
    QString QuoteCurrency;
    bool Available = false;
    bool BackfillPending = false;
    QString StatusMessage;
    bool CacheHit = false;
    // GoldPrice and SilverPrice repeat the USD or CAD close, as QuoteCurrency says.
    double GoldPrice = 0;
    double GoldUSDPrice = 0;
    double GoldCADPrice = 0;
    TDateTime GoldSourceDate = 0;
    double SilverPrice = 0;
    double SilverUSDPrice = 0;
    double SilverCADPrice = 0;
    TDateTime SilverSourceDate = 0;
    double USDCADRate = 0;
    TDateTime FxSourceDate = 0;
    QString MetalsProvider;
    QString FxProvider;
    TDateTime FetchedUTC = 0;
};

// The latest spot quotes: what a live refresh fetches, what the price cache stores and
// loads, and what the pages hold as the current market.
struct TVTRMarketSnapshot
{
    // Currency of both metal prices, upper case.
    QString QuoteCurrency;
    // Each Has flag says its value is usable (greater than 0).
    bool HasGoldPrice = false;
    double GoldPrice = 0;
    TDateTime GoldQuoteUTC = 0;
    bool HasSilverPrice = false;
    double SilverPrice = 0;
    TDateTime SilverQuoteUTC = 0;
    bool HasUSDCADRate = false;
    double USDCADRate = 0;
    TDateTime USDCADRateDate = 0;
    // When the service fetched the quotes (for a cached snapshot: the latest fetch among
    // the rows it was built from).
    TDateTime RetrievedUTC = 0;
    // A note shown with the quotes; the client leaves it empty.
    QString WarningMessage;

    bool HasAnyData() const { return HasGoldPrice || HasSilverPrice || HasUSDCADRate; }
};

} // namespace vtr
