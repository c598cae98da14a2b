#pragma once

#include "market/market_records.h"

// The current market is built up from successive snapshots: a refresh that lacks a quote
// must not wipe the one already known.
namespace vtr {

// Merges AIncoming into ACurrent. When the quote currencies differ (letter case ignored)
// ACurrent is emptied first and takes AIncoming's currency. Each quote AIncoming has (its
// Has flag) replaces ACurrent's value and time; quotes it lacks stay as they were.
// RetrievedUTC becomes the later of the two and WarningMessage is AIncoming's.
void MergeMarketSnapshot(TVTRMarketSnapshot &ACurrent, const TVTRMarketSnapshot &AIncoming);

} // namespace vtr
