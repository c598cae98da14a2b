#pragma once

#include "core/date_time.h"

#include <QString>

namespace vtr {

// The frozen valuation of the active portfolio at one Friday's weekly close. Every amount
// is in BaseCurrency; prices are per troy fine ounce; UsdCadRate is Canadian dollars per
// 1 US dollar; percentages are in percent units. Once stored it does not follow later
// ledger changes until the same Friday is saved again.
struct TVTRPortfolioSnapshot
{
    // Row id; 0 in a snapshot not yet stored.
    qint64 ID = 0;
    // The Friday whose close this records (a whole date).
    TDateTime SnapshotDate = 0;
    // "CAD" or "USD".
    QString BaseCurrency;
    // "SERVER" (closes from the market data service) or "MANUAL" (prices the user entered).
    QString PriceSource;
    double GoldSpotPrice = 0;
    double SilverSpotPrice = 0;
    double UsdCadRate = 0;
    TDateTime GoldSourceDate = 0;
    TDateTime SilverSourceDate = 0;
    TDateTime FxSourceDate = 0;
    // When the closes were fetched, UTC; 0 when unknown.
    TDateTime MarketFetchedUTC = 0;
    // The service answered from its own cache.
    bool MarketCacheHit = false;
    double GoldFineOunces = 0;
    double SilverFineOunces = 0;
    double GoldCostBase = 0;
    double SilverCostBase = 0;
    double CashBalance = 0;
    double RealizedGain = 0;
    double GoldMarketValue = 0;
    double SilverMarketValue = 0;
    double TotalMarketValue = 0;
    double GoldUnrealizedGain = 0;
    double SilverUnrealizedGain = 0;
    double GoldAllocationPercent = 0;
    double SilverAllocationPercent = 0;
    double CashAllocationPercent = 0;
};

} // namespace vtr
