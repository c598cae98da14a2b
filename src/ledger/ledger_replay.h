#pragma once

#include "core/date_time.h"
#include "ledger/portfolio_summary.h"

#include <cstddef>
#include <vector>

namespace vtr {

// Replays a ledger once across a run of days, so that a daily series reads the ledger once
// instead of once per day. On every day it holds exactly what CalculateSummaryAsOf of that
// day replays: the same rows, in the same order, with the year-to-date figures of the day's
// year.
class TVTRLedgerReplay
{
public:
    // AEntries: rows as TVTRTransactionRepository::ReadLedgerEntries hands them over, in
    // that order.
    explicit TVTRLedgerReplay(std::vector<TVTRLedgerEntry> AEntries);

    // Replays the rows that the as-of summary of ADay includes and earlier days did not,
    // and returns the ledger quantities in CAD; the valuation fields stay 0 (value a copy
    // with ValuePortfolioSummary). ADay: a date above 0 (its time of day is dropped), not
    // before the day of the previous call. The reference stays valid until the next call.
    const TVTRPortfolioSummary &AdvanceTo(TDateTime ADay);

private:
    // A sale the as-of summaries include before its own date, whose year-to-date share waits
    // for the days to reach that date.
    struct TEarlySale
    {
        TDateTime Date = 0;
        double GainCAD = 0;
    };

    void Replay(const TVTRLedgerEntry &AEntry, const TVTRYearToDate &APeriod);

    std::vector<TVTRLedgerEntry> FEntries;
    std::size_t FNext = 0;
    TVTRPortfolioSummary FSummary;
    TDateTime FYearStart = 0;
    std::vector<TEarlySale> FEarlySales;
};

} // namespace vtr
