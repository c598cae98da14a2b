#include "ledger/ledger_replay.h"

#include <utility>

namespace vtr {

TVTRLedgerReplay::TVTRLedgerReplay(std::vector<TVTRLedgerEntry> AEntries)
    : FEntries(std::move(AEntries))
{ }

const TVTRPortfolioSummary &TVTRLedgerReplay::AdvanceTo(TDateTime ADay)
{
    const TVTRYearToDate period = YearToDateOf(ADay);
    if (period.YearStart != FYearStart) {
        FSummary.RealizedGainYtdCAD = 0;
        FSummary.RealizedDisposalCountYtd = 0;
        FYearStart = period.YearStart;
    }
    // The rows come in the order of their stored text, and so in the order of the first day
    // that includes them: the rows of a day are always the next ones.
    while (FNext < FEntries.size() && FEntries[FNext].FirstAsOfDate <= period.ReferenceDate)
        Replay(FEntries[FNext++], period);

    for (auto sale = FEarlySales.begin(); sale != FEarlySales.end();) {
        if (sale->Date > period.ReferenceDate) {
            ++sale;
            continue;
        }
        if (sale->Date >= period.YearStart) {
            FSummary.RealizedGainYtdCAD += sale->GainCAD;
            ++FSummary.RealizedDisposalCountYtd;
        }
        sale = FEarlySales.erase(sale);
    }
    return FSummary;
}

void TVTRLedgerReplay::Replay(const TVTRLedgerEntry &AEntry, const TVTRYearToDate &APeriod)
{
    if (AEntry.TransactionDate <= APeriod.ReferenceDate) {
        ReplayLedgerEntry(FSummary, AEntry, APeriod);
        return;
    }
    // Stored text that sorts before its own date (leading blanks) brings the row into the
    // summaries early, but its year-to-date share still belongs to its date.
    TVTRPortfolioSummary replayed = FSummary;
    replayed.RealizedGainYtdCAD = 0;
    replayed.RealizedDisposalCountYtd = 0;
    ReplayLedgerEntry(replayed, AEntry, {AEntry.TransactionDate, AEntry.TransactionDate});
    if (replayed.RealizedDisposalCountYtd > 0)
        FEarlySales.push_back({AEntry.TransactionDate, replayed.RealizedGainYtdCAD});
    replayed.RealizedGainYtdCAD = FSummary.RealizedGainYtdCAD;
    replayed.RealizedDisposalCountYtd = FSummary.RealizedDisposalCountYtd;
    FSummary = replayed;
}

} // namespace vtr
