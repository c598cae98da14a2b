/*
 * Builds the page's daily performance series. It fetches gold and silver daily bars in requests of
 * at most 31 days, pairs the bars by day, replays the ledger up to each paired day, and values the
 * holdings at that day's closes. LoadDailyPerformance hands the fetch and the build to
 * RunRequestsWith. The apply step it returns later stores the result on the series and ends the
 * load. FPerformanceLoading, FLoadOvertaken and FPerformanceNeedsRefresh link loading to
 * staleness: a ledger change during a load is remembered and shown once the load ends.
 * ChartMessage, ReloadDue and the status writers all read that same state.
 */
#include "history/performance_series.h"

#include "core/errors.h"
#include "core/money_format.h"
#include "history/weekly_close.h"
#include "ledger/ledger_replay.h"
#include "ledger/portfolio_summary.h"

#include <QDate>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vtr {

namespace {

// Each daily-bar request covers at most this many calendar days.
constexpr int DaysPerRequest = 31;

// The whole-day part of a TDateTime serves as the key, so bars of the same date match whatever
// time of day they carry.
qint64 DayNumber(TDateTime ADate)
{
    return static_cast<qint64>(DateOf(ADate));
}

} // namespace

QString RangeCaption(TVTRPerformanceRange ARange)
{
    switch (ARange) {
    case TVTRPerformanceRange::prOneMonth:
        return QStringLiteral("1 month");
    case TVTRPerformanceRange::prThreeMonths:
        return QStringLiteral("3 months");
    case TVTRPerformanceRange::prYearToDate:
        return QStringLiteral("year to date");
    case TVTRPerformanceRange::prOneYear:
        return QStringLiteral("1 year");
    case TVTRPerformanceRange::prAll:
        return QStringLiteral("all history");
    }
    // Any value outside the five cases reads "daily".
    return QStringLiteral("daily");
}

// Starts count back from AEnd by calendar months; year to date starts on January 1 of AEnd's year.
// The time of day is dropped from the result.
TDateTime RangeStartDate(TVTRPerformanceRange ARange, TDateTime AEnd, TDateTime AFirst)
{
    TDateTime start = 0;
    switch (ARange) {
    case TVTRPerformanceRange::prThreeMonths:
        start = IncMonth(AEnd, -3);
        break;
    case TVTRPerformanceRange::prYearToDate:
        start = DateToDateTime(QDate(DateTimeToDate(AEnd).year(), 1, 1));
        break;
    case TVTRPerformanceRange::prOneYear:
        start = IncMonth(AEnd, -12);
        break;
    case TVTRPerformanceRange::prAll:
        start = AFirst;
        break;
    case TVTRPerformanceRange::prOneMonth:
    default:
        start = IncMonth(AEnd, -1);
        break;
    }
    // An AFirst of 0 means there is no first date and leaves start alone. Otherwise start never
    // comes before the first transaction, and prAll starts exactly there.
    if (AFirst > 0 && AFirst > start)
        start = AFirst;
    return DateOf(start);
}

int DailyBarRequestCount(TDateTime AStart, TDateTime AEnd)
{
    // Both ends are inclusive. A start and an end 31 days apart span 32 days, which take (32 + 30)
    // / 31 = 2 requests. A reversed range gives 0.
    const qint64 days = DayNumber(AEnd) - DayNumber(AStart) + 1;
    return days > 0 ? static_cast<int>((days + DaysPerRequest - 1) / DaysPerRequest) : 0;
}

TVTRChunkedDailyBars FetchDailyBarsChunked(const TVTRMarketClient &AClient, const QString &ASymbol,
                                           TDateTime AStart, TDateTime AEnd,
                                           const QString &ACurrency, TVTRRequestProgress *AProgress)
{
    TVTRChunkedDailyBars result;
    const TDateTime end = DateOf(AEnd);
    // Each chunk ends 30 days after its start or at end, whichever comes first, and the next chunk
    // starts the day after. The chunks therefore cover start..end with no overlap or gap: 40 days
    // give chunks of 31 and 9 days. A reversed range makes no request.
    for (TDateTime from = DateOf(AStart); from <= end;) {
        const TDateTime to = std::min(from + (DaysPerRequest - 1), end);
        // A new status for each request, so one chunk's flags never carry into the next.
        TVTRDailyBarsStatus status;
        result.Bars.append(AClient.FetchDailyBars(ASymbol, from, to, ACurrency, status));
        ++result.Requests;
        if (AProgress)
            AProgress->Advance();
        // AllCacheHit and Complete stay set only while every chunk reports them. BackfillPending
        // becomes set as soon as any one chunk reports it.
        result.AllCacheHit = result.AllCacheHit && status.CacheHit;
        result.Complete = result.Complete && status.Complete;
        result.BackfillPending = result.BackfillPending || status.BackfillPending;
        from = to + 1;
    }
    return result;
}

TVTRPerformanceSeriesBuild BuildPerformancePoints(const TVTRLedgerRows &ALedger,
                                                  const TVTRDailyBars &AGoldBars,
                                                  const TVTRDailyBars &ASilverBars,
                                                  const QString &ABaseCurrency)
{
    // insert replaces an existing key, so when two silver bars share a day, the later one in the
    // list is used.
    QHash<qint64, const TVTRDailyBar *> silverByDay;
    for (const TVTRDailyBar &bar : ASilverBars)
        silverByDay.insert(DayNumber(bar.BarDate), &bar);
    // Gold follows the same rule as silver, and the days are walked in calendar order
    // whatever order the service listed them in, so the replay below only moves forward.
    std::map<qint64, const TVTRDailyBar *> goldByDay;
    for (const TVTRDailyBar &bar : AGoldBars)
        goldByDay[DayNumber(bar.BarDate)] = &bar;

    struct TPair
    {
        qint64 Day;
        const TVTRDailyBar *Gold;
        const TVTRDailyBar *Silver;
    };
    std::vector<TPair> pairs;
    // Each gold day yields at most one pair, so the number of gold days bounds the number of
    // pairs.
    pairs.reserve(goldByDay.size());
    for (const auto &[day, gold] : goldByDay) {
        const TVTRDailyBar *silver = silverByDay.value(day, nullptr);
        // A day is kept only when both closes and the USD/CAD rate are above 0. Writing the test
        // as !(x > 0) also drops NaN values.
        if (!silver || !(gold->ClosePrice > 0) || !(silver->ClosePrice > 0)
            || !(gold->USDCADRate > 0))
            continue;
        pairs.push_back({day, gold, silver});
    }

    TVTRPerformanceSeriesBuild build;
    if (pairs.empty())
        return build;

    std::vector<TVTRLedgerEntry> entries;
    // Only entries up to the last paired day are collected, so the replay sees nothing past the
    // series' end.
    ALedger.VisitEntries(static_cast<TDateTime>(pairs.back().Day),
                         [&](const TVTRLedgerEntry &AEntry) { entries.push_back(AEntry); });

    // AdvanceTo is called with rising days only, because the pairs follow the map's day order.
    TVTRLedgerReplay replay(std::move(entries));
    build.Points.reserve(static_cast<qsizetype>(pairs.size()));
    for (const TPair &pair : pairs) {
        const TDateTime day = static_cast<TDateTime>(pair.Day);
        TVTRPortfolioSummary summary = replay.AdvanceTo(day);
        ValuePortfolioSummary(summary, pair.Gold->ClosePrice, pair.Silver->ClosePrice,
                              pair.Gold->USDCADRate, ABaseCurrency);
        // Valuations counts every paired day that was valued, including days the next check skips,
        // so it can exceed the number of points.
        ++build.Valuations;
        // A day whose valued summary shows no portfolio activity makes no point.
        if (!HasPortfolioActivity(summary))
            continue;
        TVTRPortfolioPerformancePoint point;
        point.PerformanceDate = day;
        point.GoldPrice = pair.Gold->ClosePrice;
        point.SilverPrice = pair.Silver->ClosePrice;
        point.UsdCadRate = pair.Gold->USDCADRate;
        point.GoldMarketValue = summary.GoldMarketValue;
        point.SilverMarketValue = summary.SilverMarketValue;
        point.CashBalance = summary.CashBalance;
        point.TotalMarketValue = summary.TotalMarketValue;
        point.NetContributions = summary.NetContributions;
        point.InvestmentGain = summary.InvestmentGain;
        point.InvestmentReturnPercent = summary.InvestmentReturnPercent;
        build.Points.append(point);
    }
    return build;
}

TVTRPerformanceSeries::TVTRPerformanceSeries(const TVTRPortfolioHistoryServices &AServices,
                                             const QString &ABaseCurrency)
    : FServices(AServices)
    , FBaseCurrency(ABaseCurrency.trimmed().toUpper())
{ }

void TVTRPerformanceSeries::SetBaseCurrency(const QString &ABaseCurrency)
{
    FBaseCurrency = ABaseCurrency.trimmed().toUpper();
}

void TVTRPerformanceSeries::Clear()
{
    // FPerformanceLoading is left as it is, so a running load still ends through its finish step.
    FPerformancePoints.clear();
    FGoldDailyBars.clear();
    FSilverDailyBars.clear();
    FPerformanceLoaded = false;
    FPerformanceNeedsRefresh = false;
}

void TVTRPerformanceSeries::LoadDailyPerformance(bool AShowErrors)
{
    // A call made during a load is ignored; the running load's result is the one applied.
    if (FPerformanceLoading)
        return;
    IVTRPortfolioHistoryView &view = FServices.View;
    FPerformanceLoading = true;
    FLoadOvertaken = false;
    // The caption is saved before LOADING... replaces it, and finish puts it back.
    const QString caption = view.RefreshButtonCaption();
    view.SetRefreshButtonCaption(QStringLiteral("LOADING..."), true);
    const QString loading = QStringLiteral("Loading ") + RangeCaption(FSelectedRange)
        + QStringLiteral(" of daily closes...");
    FLoadingText = loading;
    FLoadFailure.clear();
    view.SetPerformanceStatus(loading);
    view.SetBusyCursor(true);
    // Runs once the load has ended, whichever way.
    auto finish = [this, caption] {
        FProgressWatch.Stop();
        FLoadingText.clear();
        IVTRPortfolioHistoryView &finished = FServices.View;
        finished.SetBusyCursor(false);
        finished.SetRefreshButtonCaption(caption, false);
        FPerformanceLoading = false;
        // Every load, failed or not, stamps the check time, so ReloadDue measures its waiting time
        // from the end of the last load.
        FLastPerformanceCheck = FServices.Clock.NowLocal();
    };
    // fail keeps the failure for ChartMessage, writes it to the status line, and shows a dialog
    // only when AShowErrors is set.
    auto fail = [this, AShowErrors](const QString &AFailure) {
        FLoadFailure = AFailure;
        FServices.View.SetPerformanceStatus(AFailure);
        if (AShowErrors)
            FServices.Dialogs.ShowError(AFailure);
    };

    // A copy of the currency at the start, so the apply step can tell whether the series moved to
    // another currency in the meantime.
    const QString currency = FBaseCurrency;
    // started is set only once the requests have been handed on. A throw before that (no ledger,
    // no transaction, no completed day) is reported and finished at the end of this method
    // instead.
    bool started = false;
    const QString failure = FailureOf([&] {
        // The ledger as the load starts; a change while the bars are on their way marks the
        // series stale.
        std::shared_ptr<const TVTRLedgerRows> ledger = FServices.Ledger();
        if (!ledger)
            throw EVTRError(LedgerNotReadyMessage());
        const TDateTime first = ledger->FirstTransactionDate();
        if (!(first > 0))
            throw EVTRError(
                QStringLiteral("Enter at least one transaction before loading performance."));
        // Only completed days are requested.
        const TDateTime end = FServices.Clock.TodayValue() - 1;
        const TDateTime start = RangeStartDate(FSelectedRange, end, first);
        // A first transaction dated today puts start one day after end, so there is no day to
        // fetch.
        if (start > end)
            throw EVTRError(QStringLiteral(
                "There is no completed daily-close period after the first transaction."));

        const auto progress
            = std::make_shared<TVTRRequestProgress>(2 * DailyBarRequestCount(start, end));
        RunRequestsWith(
            FServices.Requests, FServices.Client,
            [this, start, end, currency, AShowErrors, finish, fail, progress,
             ledger](const TVTRMarketClient &AClient) {
                // The results sit in a shared object that the request step fills and the apply
                // step later reads. A failure in either fetch or in the build keeps the apply step
                // from using any of it.
                auto bars = std::make_shared<TFetchedBars>();
                bars->Failure = FailureOf([&] {
                    bars->Gold = FetchDailyBarsChunked(AClient, QStringLiteral("XAU"), start, end,
                                                       currency, progress.get());
                    bars->Silver = FetchDailyBarsChunked(AClient, QStringLiteral("XAG"), start, end,
                                                         currency, progress.get());
                    // Replaying a long ledger over years of days is work for this thread,
                    // not for the window's.
                    bars->Build = BuildPerformancePoints(*ledger, bars->Gold.Bars,
                                                         bars->Silver.Bars, currency);
                });
                return TVTRApplyStep([this, bars, currency, AShowErrors, finish, fail] {
                    // Bars of the currency the series had when the load started are no use
                    // in another one.
                    const bool restart = currency != FBaseCurrency;
                    {
                        // The guard runs finish as this block ends, so the loading flag is already
                        // cleared when the restart below calls LoadDailyPerformance. Without that,
                        // the restarted call would return at once.
                        const auto restore = qScopeGuard(finish);
                        // On a restart the old bars and any failure they carry are dropped without
                        // a message.
                        QString failure = restart ? QString() : bars->Failure;
                        if (!restart && failure.isEmpty())
                            failure = FailureOf([&] { ApplySteps(*bars); });
                        if (!failure.isEmpty())
                            fail(failure);
                    }
                    // The new load uses the series' current currency and keeps the same
                    // AShowErrors.
                    if (restart)
                        LoadDailyPerformance(AShowErrors);
                });
            },
            // The fetch gave no answer: the load ends like one whose request failed.
            [finish, fail](const QString &AFailure) {
                // Same order as the apply step: fail first, then finish as the scope ends.
                const auto restore = qScopeGuard(finish);
                fail(AFailure);
            });
        started = true;
        // Still waiting for its answers: the status line follows the requests.
        if (FPerformanceLoading)
            FProgressWatch.Start(progress, [this, loading](int ADone, int ATotal) {
                FLoadingText = loading + ProgressSuffix(ADone, ATotal);
                FServices.View.SetPerformanceStatus(FLoadingText);
            });
    });
    if (!started) {
        fail(failure);
        finish();
    }
}

void TVTRPerformanceSeries::ApplySteps(TFetchedBars &ABars)
{
    TVTRChunkedDailyBars &gold = ABars.Gold;
    TVTRChunkedDailyBars &silver = ABars.Silver;
    // The bars are moved out of the shared result, which is not read again after this step.
    FGoldDailyBars = std::move(gold.Bars);
    FSilverDailyBars = std::move(silver.Bars);
    FLastRequestCount = gold.Requests + silver.Requests;

    TVTRPerformanceSeriesBuild &build = ABars.Build;
    FLastValuationCount = build.Valuations;

    FLastPerformanceComplete = gold.Complete && silver.Complete;
    FLastPerformanceBackfillPending = gold.BackfillPending || silver.BackfillPending;
    IVTRPortfolioHistoryView &view = FServices.View;
    // An empty build leaves the series unloaded but marked for refresh, so ReloadDue asks for
    // another load.
    if (build.Points.isEmpty()) {
        FPerformancePoints.clear();
        FPerformanceLoaded = false;
        FPerformanceNeedsRefresh = true;
        FLastPerformanceAllCacheHit = false;
        view.ShowPerformanceSeries();
        // A pending backfill explains the empty result and gets a status note instead of an error.
        // Otherwise the throw reaches fail through the FailureOf in the apply step.
        if (!FLastPerformanceBackfillPending)
            throw EVTRError(
                QStringLiteral("No matching gold and silver daily closes were returned for this "
                               "range."));
        view.SetPerformanceStatus(
            QStringLiteral("Daily performance history is still being filled by the hourly "
                           "server backfill. Refresh later."));
        return;
    }
    FPerformancePoints = std::move(build.Points);
    FPerformanceLoaded = true;
    // Records the range these points cover, which ShowsSelectedRange compares with the selection.
    FShownRange = FSelectedRange;
    // A ledger change while the bars were on their way came after the range was worked out
    // from the first transaction, so the series may miss days: it stays marked.
    FPerformanceNeedsRefresh = FLoadOvertaken;
    FLastPerformanceAllCacheHit = gold.AllCacheHit && silver.AllCacheHit;
    view.ShowPerformanceSeries();
    if (FLoadOvertaken)
        ShowStaleNote();
    else
        UpdatePerformanceStatus();
}

void TVTRPerformanceSeries::MarkPerformanceStale()
{
    // The flag is set first, so ReloadDue returns true whether or not a load is running.
    FPerformanceNeedsRefresh = true;
    // The running load keeps its "Loading" line; the note follows once it has ended.
    if (FPerformanceLoading) {
        FLoadOvertaken = true;
        return;
    }
    ShowStaleNote();
}

void TVTRPerformanceSeries::ShowStaleNote()
{
    FServices.View.SetPerformanceStatus(
        QStringLiteral("Transactions changed. Refresh the daily performance chart."));
}

QString TVTRPerformanceSeries::FormatMoney(double AAmount) const
{
    return FormatBaseAmount(AAmount, FBaseCurrency, FServices.Format);
}

QString TVTRPerformanceSeries::FormatReturn(double APercent) const
{
    return FServices.Format.FormatFloat(QStringLiteral("0.00;(0.00)"), APercent);
}

void TVTRPerformanceSeries::UpdatePerformanceStatus()
{
    if (FPerformancePoints.isEmpty()) {
        FServices.View.SetPerformanceStatus(QStringLiteral("Daily closes have not been loaded."));
        return;
    }
    const TVTRPortfolioPerformancePoint &latest = FPerformancePoints.constLast();
    QString qualifier;
    // Any incomplete or backfilling fetch takes precedence over the two cache qualifiers.
    if (FLastPerformanceBackfillPending || !FLastPerformanceComplete)
        qualifier = QStringLiteral("hourly backfill in progress");
    else if (FLastPerformanceAllCacheHit)
        qualifier = QStringLiteral("cached");
    else
        qualifier = QStringLiteral("cache updated");
    FServices.View.SetPerformanceStatus(
        QStringLiteral("%1 | %2 closes available | %3 | latest %4: %5, gain %6 (%7%)")
            .arg(RangeCaption(FSelectedRange))
            .arg(FPerformancePoints.size())
            .arg(qualifier,
                 FServices.Format.FormatDate(DateTimeToDate(latest.PerformanceDate),
                                             QStringLiteral("MMM d")),
                 FormatMoney(latest.TotalMarketValue), FormatMoney(latest.InvestmentGain),
                 FormatReturn(latest.InvestmentReturnPercent)));
}

void TVTRPerformanceSeries::SelectPerformancePoint(qsizetype AIndex)
{
    // The "Loading" line stays while a load runs.
    if (FPerformanceLoading || AIndex < 0 || AIndex >= FPerformancePoints.size())
        return;
    const TVTRPortfolioPerformancePoint &point = FPerformancePoints.at(AIndex);
    FServices.View.SetPerformanceStatus(
        QStringLiteral("%1 | Gold %2 | Silver %3 | Cash %4 | Net invested %5 | Gain %6 (%7%)")
            .arg(FormatIsoDate(point.PerformanceDate), FormatMoney(point.GoldMarketValue),
                 FormatMoney(point.SilverMarketValue), FormatMoney(point.CashBalance),
                 FormatMoney(point.NetContributions), FormatMoney(point.InvestmentGain),
                 FormatReturn(point.InvestmentReturnPercent)));
}

bool TVTRPerformanceSeries::ShowsSelectedRange() const
{
    return FPerformanceLoaded && FShownRange == FSelectedRange;
}

QString TVTRPerformanceSeries::ChartMessage() const
{
    // While a load runs, a chart already showing the selected range keeps drawing with no message.
    // Otherwise the loading line, with its progress, is shown in its place.
    if (FPerformanceLoading)
        return ShowsSelectedRange() ? QString() : FLoadingText;
    // When no load is running, a message appears only while the loaded points cover a range other
    // than the one selected. It is the last failure if there is one, otherwise the not-loaded
    // text.
    if (!FPerformanceLoaded || ShowsSelectedRange())
        return QString();
    return FLoadFailure.isEmpty() ? QStringLiteral("Daily closes have not been loaded.")
                                  : FLoadFailure;
}

bool TVTRPerformanceSeries::ReloadDue() const
{
    // A series that is unloaded, shows another range, is stale, is still backfilling or was never
    // checked is due at once.
    if (!FPerformanceLoaded || !ShowsSelectedRange() || FPerformanceNeedsRefresh
        || FLastPerformanceBackfillPending || !(FLastPerformanceCheck > 0))
        return true;
    // TDateTime counts in days, so the difference times MillisecondsPerDay gives milliseconds.
    // fabs makes a clock set back count as elapsed time too.
    const qint64 milliseconds = std::llround(
        std::fabs(FServices.Clock.NowLocal() - FLastPerformanceCheck) * MillisecondsPerDay);
    // Whole minutes must exceed 14, so a reload is due from 15 minutes after the last check; at 14
    // minutes 59 seconds it is not yet due.
    return milliseconds / 60000 > 14;
}

} // namespace vtr
