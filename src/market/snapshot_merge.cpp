/*
 * Folds each newly fetched market snapshot into the one already held, so that quotes missing from
 * a refresh keep their last known values. A change of quote currency discards the held prices,
 * because prices in two currencies cannot sit side by side.
 */
#include "market/snapshot_merge.h"

#include <algorithm>

namespace vtr {

void MergeMarketSnapshot(TVTRMarketSnapshot &ACurrent, const TVTRMarketSnapshot &AIncoming)
{
    // "cad" and "CAD" count as the same currency, so no reset happens for them.
    if (ACurrent.QuoteCurrency.compare(AIncoming.QuoteCurrency, Qt::CaseInsensitive) != 0) {
        ACurrent = TVTRMarketSnapshot();
        ACurrent.QuoteCurrency = AIncoming.QuoteCurrency;
    }
    if (AIncoming.HasGoldPrice) {
        ACurrent.HasGoldPrice = true;
        ACurrent.GoldPrice = AIncoming.GoldPrice;
        ACurrent.GoldQuoteUTC = AIncoming.GoldQuoteUTC;
    }
    if (AIncoming.HasSilverPrice) {
        ACurrent.HasSilverPrice = true;
        ACurrent.SilverPrice = AIncoming.SilverPrice;
        ACurrent.SilverQuoteUTC = AIncoming.SilverQuoteUTC;
    }
    if (AIncoming.HasUSDCADRate) {
        ACurrent.HasUSDCADRate = true;
        ACurrent.USDCADRate = AIncoming.USDCADRate;
        ACurrent.USDCADRateDate = AIncoming.USDCADRateDate;
    }
    // The retrieval time never moves backward when an older snapshot is merged in.
    ACurrent.RetrievedUTC = std::max(ACurrent.RetrievedUTC, AIncoming.RetrievedUTC);
    // The warning is replaced even when empty, so a clean refresh clears an earlier warning.
    ACurrent.WarningMessage = AIncoming.WarningMessage;
}

} // namespace vtr
