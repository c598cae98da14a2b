#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction.h"

#include <optional>

// Whether the sales of the ledger stay covered, on their own dates, by the metal bought
// before them when one row is replaced, removed or put back. Adding a row measures a sale
// against today's whole holding; a row changed afterwards can undercut a sale made long
// ago, which only a walk through the dates shows.
namespace vtr {

// A purchase or sale of one metal as the walk sees it.
struct TVTRMetalMovement
{
    qint64 ID = 0;
    // The calendar date.
    TDateTime Date = 0;
    bool Sale = false;
    TVTRLedgerAsset Asset = TVTRLedgerAsset::Other;
    double FineOunces = 0;
};

// The movement of a "BUY" or "SELL" of gold or silver (codes trimmed, letter case ignored);
// nothing for any other row.
std::optional<TVTRMetalMovement> MetalMovementOf(const TVTRTransaction &ATransaction);

// Walks each metal that AReplacedID's row of ALedger or AReplacement moves, day by day
// (each day's purchases first, then its sales in the order stored), once as the ledger is
// and once with the row AReplacedID (0: none) taken out and AReplacement (none: nothing)
// put in. When some sale is then short of the metal held on its date by more than it
// already was (beyond the sale tolerance), throws EVTRError with the ledger's refusal of a
// sale, the holding available to the earliest such sale, and, when that sale is not
// AReplacement, which sale it is: "The sale exceeds the available silver holding of
// 2.00000000 fine oz." CR LF CR LF "It is the sale of 5.00000000 fine oz on 2026-03-01.".
// Sales already short stay acceptable, as long as the change does not shorten them more.
void RequireSalesStayCovered(const TVTRLedgerRows &ALedger, qint64 AReplacedID,
                             const std::optional<TVTRMetalMovement> &AReplacement,
                             const TVTRRegionalFormat &AFormat);

} // namespace vtr
