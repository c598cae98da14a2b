#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/regional_format.h"
#include "history/history_view.h"
#include "history/request_runner.h"
#include "history/snapshot_repository.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"

#include <functional>
#include <memory>

namespace vtr {

// What the weekly-close and daily-performance controllers work with, handed in by the
// performance page (tests hand in their own). Nothing here is owned: every object must
// outlive the controllers given it.
struct TVTRPortfolioHistoryServices
{
    TVTRPortfolioSnapshotRepository &Snapshots;
    const TVTRTransactionRepository &Transactions;
    // Its time-outs bound every request. Used directly only when Requests is null.
    const TVTRMarketClient &Client;
    // "Today", "now" and the throttles.
    const IVTRClock &Clock;
    // Money, percentages and month names as the user reads them.
    const TVTRRegionalFormat &Format;
    IVTRDialogs &Dialogs;
    IVTRPortfolioHistoryView &View;
    // Runs the requests of each action; null runs them at once on the UI thread with
    // Client.
    IVTRRequestRunner *Requests = nullptr;
    // The ledger as last read, which the daily series replays on its fetch's thread; null
    // while it is being read again or imported into (LedgerNotReadyMessage).
    std::function<std::shared_ptr<const TVTRLedgerRows>()> Ledger;
};

} // namespace vtr
