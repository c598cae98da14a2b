#pragma once

#include "core/date_time.h"
#include "core/errors.h"
#include "market/market_records.h"

#include <QDate>
#include <QString>

namespace vtr::test {

// The sentence of the EVTRError AAction throws; empty when it returns normally.
template<typename F> QString ErrorOf(F &&AAction)
{
    try {
        AAction();
    } catch (const EVTRError &error) {
        return error.Message();
    }
    return {};
}

// The date-time value of a calendar date.
inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateToDateTime(QDate(AYear, AMonth, ADay));
}

// Quotes as the service or the cache hands them over; a value of 0 is a quote it lacks.
inline TVTRMarketSnapshot Quotes(const QString &ACurrency, double AGold, double ASilver,
                                 double ARate)
{
    TVTRMarketSnapshot snapshot;
    snapshot.QuoteCurrency = ACurrency;
    snapshot.HasGoldPrice = AGold > 0;
    snapshot.GoldPrice = AGold;
    snapshot.HasSilverPrice = ASilver > 0;
    snapshot.SilverPrice = ASilver;
    snapshot.HasUSDCADRate = ARate > 0;
    snapshot.USDCADRate = ARate;
    return snapshot;
}

} // namespace vtr::test
