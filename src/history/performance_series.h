#pragma once

#include "core/date_time.h"
#include "core/performance_choices.h"
#include "history/history_services.h"
#include "history/request_progress.h"
#include "ledger/transaction_repository.h"
#include "market/market_client.h"
#include "market/market_records.h"

#include <QList>
#include <QString>

namespace vtr {

// The portfolio on one trading day, valued at that day's closes. Amounts are in the base
// currency the series was built in; prices per troy fine ounce; UsdCadRate is CAD per
// 1 USD; the return is in percent units.
struct TVTRPortfolioPerformancePoint
{
    TDateTime PerformanceDate = 0;
    double GoldPrice = 0;
    double SilverPrice = 0;
    double UsdCadRate = 0;
    double GoldMarketValue = 0;
    double SilverMarketValue = 0;
    double CashBalance = 0;
    double TotalMarketValue = 0;
    // Contributions less withdrawals up to the day: the net invested capital.
    double NetContributions = 0;
    double InvestmentGain = 0;
    double InvestmentReturnPercent = 0;
};

using TVTRPerformancePoints = QList<TVTRPortfolioPerformancePoint>;

// "1 month", "3 months", "year to date", "1 year", "all history"; "daily" for any other
// value.
QString RangeCaption(TVTRPerformanceRange ARange);

// The first day of ARange ending on AEnd: whole months back keep the day of the month or
// take the last day of a shorter month; year to date starts on 1 January of AEnd's year;
// all history starts at AFirst, the first transaction's date. A range never begins before
// AFirst when AFirst is above 0. The result is a whole date.
TDateTime RangeStartDate(TVTRPerformanceRange ARange, TDateTime AEnd, TDateTime AFirst);

// The bars of one metal over a range, fetched in blocks, and what the service said about
// all of the blocks together.
struct TVTRChunkedDailyBars
{
    // Every block's bars in the order received, oldest block first.
    TVTRDailyBars Bars;
    bool AllCacheHit = true;
    bool Complete = true;
    bool BackfillPending = false;
    int Requests = 0;
};

// The requests FetchDailyBarsChunked makes from AStart to AEnd: one per block of at most
// 31 days; 0 when AStart is after AEnd.
int DailyBarRequestCount(TDateTime AStart, TDateTime AEnd);

// Fetches ASymbol ("XAU" or "XAG") from AStart to AEnd (whole dates) in ACurrency, one
// request per block of at most 31 days, oldest block first, advancing AProgress (when given)
// after each answered request. The first failing request ends the fetch with its error (the
// client's EVTRMarketDataError or EVTRHttpError).
TVTRChunkedDailyBars FetchDailyBarsChunked(const TVTRMarketClient &AClient, const QString &ASymbol,
                                           TDateTime AStart, TDateTime AEnd,
                                           const QString &ACurrency,
                                           TVTRRequestProgress *AProgress = nullptr);

struct TVTRPerformanceSeriesBuild
{
    // Oldest first, at most one point per day.
    TVTRPerformancePoints Points;
    // Days on which the ledger was valued (paired days with usable closes).
    int Valuations = 0;
};

// Pairs the gold and silver bars by day and values the ledger as it stood on each paired
// day at that day's closes, in ABaseCurrency (the currency the bars were requested in).
// When the service sent two bars of one metal for a day, the later one in its list wins;
// the bars need not be sorted. A day is left out when it has no silver bar, when either
// close or the gold bar's USD/CAD rate is not above 0, or when the portfolio shows no
// activity on it. Every point equals what CalculateSummaryAsOf gives for its day and
// closes; the ledger is replayed once, in step with the days. Reads nothing and touches no
// shared state, so it runs beside the UI thread.
TVTRPerformanceSeriesBuild BuildPerformancePoints(const TVTRLedgerRows &ALedger,
                                                  const TVTRDailyBars &AGoldBars,
                                                  const TVTRDailyBars &ASilverBars,
                                                  const QString &ABaseCurrency);

// The performance page's daily series: the points of the selected range, the raw bars the
// candlestick charts draw, the flags the status line reports, and the status and selection
// texts. No daily data is stored; each load fetches the closes again. Runs on the UI thread;
// a load works out its range, hands the requests to the runner of its services (which may
// run them on another thread while the page goes on) and builds the series when the bars
// are back. Talks to the user only through the dialogs and the view of its services.
class TVTRPerformanceSeries
{
public:
    // ABaseCurrency ("CAD" or "USD"): the currency bars are requested and points valued in.
    // The series starts empty and not loaded, with the range of one month.
    TVTRPerformanceSeries(const TVTRPortfolioHistoryServices &AServices,
                          const QString &ABaseCurrency);

    const QString &BaseCurrency() const { return FBaseCurrency; }
    // Kept trimmed and upper-cased; takes effect at the next load.
    void SetBaseCurrency(const QString &ABaseCurrency);
    // Empties the series and both bar lists and clears the loaded and stale marks, as when
    // the base currency changes.
    void Clear();

    TVTRPerformanceRange SelectedRange() const { return FSelectedRange; }
    void SetSelectedRange(TVTRPerformanceRange ARange) { FSelectedRange = ARange; }

    // Builds the series of the selected range from yesterday back, from the service's daily
    // closes and the ledger. Does nothing while a load runs. A failure shows its message in
    // the status line (and in an error box when AShowErrors); a failing request leaves the
    // previous series, flags and bars untouched. A range whose bars are still being filled
    // in is a status, not an error. Nothing escapes; the refresh button and the cursor are
    // restored in every case once the load has ended. Bars that come back after the base
    // currency changed are dropped and the load starts again in the new currency.
    void LoadDailyPerformance(bool AShowErrors);

    // The ledger changed since the series was built: marks it stale and shows the stale note
    // in the status line. A load running meanwhile keeps its status until it ends; its series
    // (built on a range worked out before the change) then stays marked and shows the note.
    void MarkPerformanceStale();
    // Writes the status line for the current series.
    void UpdatePerformanceStatus();
    // Writes the details of the point at AIndex to the status line; an index outside the
    // series, or a load running, changes nothing.
    void SelectPerformancePoint(qsizetype AIndex);
    // Whether showing the page again should reload: nothing loaded yet, the points held are
    // not the selected range's (its load failed), marked stale, the last load met the
    // backfill still running, or it finished 15 minutes ago or more.
    bool ReloadDue() const;
    // While a load runs, its status line ("Loading 1 year of daily closes..."), followed, once
    // the requests have been running in the background for a moment, by how many of them are
    // answered (" 8 of 24"); empty while no load runs.
    const QString &LoadingText() const { return FLoadingText; }
    // Whether the points held are those of the selected range: false while nothing is loaded
    // and after another range was selected, until its load has succeeded.
    bool ShowsSelectedRange() const;
    // What the chart says instead of drawing points that are not the selected range's: the
    // loading line while a load of the range runs, then the message of its failed load (or
    // "Daily closes have not been loaded."); empty while the points held are the selected
    // range's, or there are none and no load runs (the chart then shows its own empty text).
    QString ChartMessage() const;

    const TVTRPerformancePoints &Points() const { return FPerformancePoints; }
    const TVTRDailyBars &GoldDailyBars() const { return FGoldDailyBars; }
    const TVTRDailyBars &SilverDailyBars() const { return FSilverDailyBars; }
    bool PerformanceLoaded() const { return FPerformanceLoaded; }
    bool PerformanceLoading() const { return FPerformanceLoading; }
    bool PerformanceNeedsRefresh() const { return FPerformanceNeedsRefresh; }
    bool LastPerformanceAllCacheHit() const { return FLastPerformanceAllCacheHit; }
    bool LastPerformanceComplete() const { return FLastPerformanceComplete; }
    bool LastPerformanceBackfillPending() const { return FLastPerformanceBackfillPending; }
    // Local date-time the last load ended; 0 before the first.
    TDateTime LastPerformanceCheck() const { return FLastPerformanceCheck; }
    // Requests and valuations of the last load that got as far as building its series.
    int LastRequestCount() const { return FLastRequestCount; }
    int LastValuationCount() const { return FLastValuationCount; }

private:
    // The bars of both metals for one load, or the message of its first failed request.
    struct TFetchedBars
    {
        TVTRChunkedDailyBars Gold;
        TVTRChunkedDailyBars Silver;
        // The series valued on the fetch's thread.
        TVTRPerformanceSeriesBuild Build;
        QString Failure;
    };
    void ApplySteps(TFetchedBars &ABars);
    void ShowStaleNote();
    QString FormatMoney(double AAmount) const;
    QString FormatReturn(double APercent) const;

    TVTRPortfolioHistoryServices FServices;
    QString FBaseCurrency;
    TVTRPerformanceRange FSelectedRange = TVTRPerformanceRange::prOneMonth;
    // The range of the points held.
    TVTRPerformanceRange FShownRange = TVTRPerformanceRange::prOneMonth;
    QString FLoadingText;
    // The message of the last load when it failed; empty after a load that did not.
    QString FLoadFailure;
    TVTRProgressWatch FProgressWatch;

    TVTRPerformancePoints FPerformancePoints;
    TVTRDailyBars FGoldDailyBars;
    TVTRDailyBars FSilverDailyBars;
    bool FPerformanceLoaded = false;
    bool FPerformanceLoading = false;
    bool FPerformanceNeedsRefresh = false;
    // The ledger changed while the running load waited for its bars.
    bool FLoadOvertaken = false;
    bool FLastPerformanceAllCacheHit = false;
    bool FLastPerformanceComplete = false;
    bool FLastPerformanceBackfillPending = false;
    TDateTime FLastPerformanceCheck = 0;
    int FLastRequestCount = 0;
    int FLastValuationCount = 0;
};

} // namespace vtr
