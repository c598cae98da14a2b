/*
 * Drives saving and syncing of weekly-close snapshots for the portfolio history page. The
 * controller keeps the latest context (summary, prices, rate, currency, price source and picked
 * date) that SetPortfolioContext hands it. A single save values the ledger as of a picked Friday
 * from manual prices at once or from a fetched close, asks before replacing a stored one, and
 * writes it through the snapshot repository. A sync pass lists the Fridays from the first
 * transaction's to the latest and fetches their closes through the request runner, possibly off
 * the UI thread. The pass then replays the ledger once on the UI thread and stores the valued
 * Fridays in one batch. FSaveRunning and FWeeklySyncLoading keep a second save or pass from
 * starting while one is pending, and scope guards undo the busy state when a step ends, normally
 * or by exception.
 */
#include "history/weekly_close.h"

#include "core/errors.h"
#include "core/money_format.h"
#include "ledger/ledger_replay.h"

#include <QDate>
#include <QScopeGuard>
#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace vtr {

namespace {

// Amounts whose magnitude is at most 1e-8 count as zero. A cash balance of 0.000000005 therefore
// marks no activity.
constexpr double ActivityTolerance = 0.00000001;
// ISO weekday numbering, Monday 1 to Sunday 7.
constexpr int Friday = 5;

const QString WeeklyTitle = QStringLiteral("  SAVED WEEKLY CLOSES  |  ");

// Returns "s" for every count but 1, so 0 reads "0 Fridays".
QString Plural(int ACount)
{
    return ACount == 1 ? QString() : QStringLiteral("s");
}

// Whole minutes between two local date-times, sign ignored, rounded down.
qint64 WholeMinutesBetween(TDateTime AFrom, TDateTime ATo)
{
    // The day difference is turned into milliseconds rounded to the nearest one, and integer
    // division then drops part-minutes. For example, 14.99 minutes is 899400 ms, which gives 14.
    const qint64 milliseconds = std::llround(std::fabs(ATo - AFrom) * MillisecondsPerDay);
    return milliseconds / 60000;
}

} // namespace

TDateTime MostRecentFriday(const IVTRClock &AClock)
{
    const TDateTime today = AClock.TodayValue();
    // Steps back 0 to 6 days. On a Wednesday (3), (3+7-5)%7 = 5 goes back to the previous Friday;
    // on a Saturday, 1 day; on a Friday, 0, so today itself.
    return today - (IsoWeekday(today) + 7 - Friday) % 7;
}

TDateTime FirstFridayOnOrAfter(TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    // A zero or negative date is returned unchanged, so "no date" stays 0.
    if (!(day > 0))
        return day;
    // Steps forward 0 to 6 days. A Saturday (6) gives (5+7-6)%7 = 6, the Friday after it.
    return day + (Friday + 7 - IsoWeekday(day)) % 7;
}

bool HasPortfolioActivity(const TVTRPortfolioSummary &ASummary)
{
    // Ounces count only when positive. The three CAD amounts count in either sign, and they are
    // checked whatever the snapshot's base currency is.
    return ASummary.GoldFineOunces > 0 || ASummary.SilverFineOunces > 0
        || std::fabs(ASummary.CashBalanceCAD) > ActivityTolerance
        || std::fabs(ASummary.RealizedGainCAD) > ActivityTolerance
        || std::fabs(ASummary.NetContributionsCAD) > ActivityTolerance;
}

TVTRPortfolioSnapshot BuildSnapshot(const TVTRPortfolioSummary &ASummary,
                                    const TVTRWeeklyClose &AClose, const QString &ASource,
                                    const QString &ABaseCurrency)
{
    TVTRPortfolioSnapshot s;
    // Cut to the calendar day, which is the date that forms the repository's key.
    s.SnapshotDate = DateOf(AClose.WeekEnding);
    // Copied as given. The callers in this file pass a currency that is already trimmed and
    // upper-case.
    s.BaseCurrency = ABaseCurrency;
    s.PriceSource = ASource.trimmed().toUpper();
    s.GoldSpotPrice = AClose.GoldPrice;
    s.SilverSpotPrice = AClose.SilverPrice;
    s.UsdCadRate = AClose.USDCADRate;
    s.GoldSourceDate = AClose.GoldSourceDate;
    s.SilverSourceDate = AClose.SilverSourceDate;
    s.FxSourceDate = AClose.FxSourceDate;
    s.MarketFetchedUTC = AClose.FetchedUTC;
    s.MarketCacheHit = AClose.CacheHit;
    s.GoldFineOunces = ASummary.GoldFineOunces;
    s.SilverFineOunces = ASummary.SilverFineOunces;
    s.GoldCostBase = ASummary.GoldCostBase;
    s.SilverCostBase = ASummary.SilverCostBase;
    s.CashBalance = ASummary.CashBalance;
    s.RealizedGain = ASummary.RealizedGain;
    s.GoldMarketValue = ASummary.GoldMarketValue;
    s.SilverMarketValue = ASummary.SilverMarketValue;
    s.TotalMarketValue = ASummary.TotalMarketValue;
    s.GoldUnrealizedGain = ASummary.GoldUnrealizedGain;
    s.SilverUnrealizedGain = ASummary.SilverUnrealizedGain;
    s.GoldAllocationPercent = ASummary.GoldAllocationPercent;
    s.SilverAllocationPercent = ASummary.SilverAllocationPercent;
    s.CashAllocationPercent = ASummary.CashAllocationPercent;
    return s;
}

TVTRWeeklyCloseController::TVTRWeeklyCloseController(const TVTRPortfolioHistoryServices &AServices,
                                                     const QString &ABaseCurrency)
    : FServices(AServices)
    , FCurrentBaseCurrency(ABaseCurrency.trimmed().toUpper())
    , FCurrentPriceSource(QStringLiteral("SERVER"))
    , FCurrentSnapshotDate(MostRecentFriday(AServices.Clock))
{ }

void TVTRWeeklyCloseController::SetPortfolioContext(const TVTRPortfolioSummary &ASummary,
                                                    double AGoldPrice, double ASilverPrice,
                                                    double AUsdCadRate,
                                                    const QString &ABaseCurrency,
                                                    const QString &APriceSource,
                                                    TDateTime ASnapshotDate)
{
    FCurrentSummary = ASummary;
    FCurrentGoldPrice = AGoldPrice;
    FCurrentSilverPrice = ASilverPrice;
    FCurrentUsdCadRate = AUsdCadRate;
    FCurrentBaseCurrency = ABaseCurrency.trimmed().toUpper();
    FCurrentPriceSource = APriceSource.trimmed().toUpper();
    // A picked date is kept only for a MANUAL context with a positive date. Any other source falls
    // back to the latest Friday on the clock.
    FCurrentSnapshotDate = FCurrentPriceSource == QLatin1String("MANUAL") && ASnapshotDate > 0
        ? DateOf(ASnapshotDate)
        : MostRecentFriday(FServices.Clock);
}

bool TVTRWeeklyCloseController::SaveEnabled() const
{
    return HasPortfolioActivity(FCurrentSummary);
}

bool TVTRWeeklyCloseController::ManualPathApplies(TDateTime APickedDate) const
{
    // Manual prices apply only to the exact day they were set for, and only when both are
    // positive. Picking another Friday sends the save to the server instead.
    return FCurrentPriceSource.compare(QLatin1String("MANUAL"), Qt::CaseInsensitive) == 0
        && FCurrentGoldPrice > 0 && FCurrentSilverPrice > 0
        && DateOf(FCurrentSnapshotDate) == DateOf(APickedDate);
}

QString TVTRWeeklyCloseController::ManualFallbackText() const
{
    return QStringLiteral("Manual fallback ready for ") + FormatIsoDate(FCurrentSnapshotDate)
        + QStringLiteral("  |  Gold ") + FormatMoney(FCurrentGoldPrice)
        + QStringLiteral("  |  Silver ") + FormatMoney(FCurrentSilverPrice);
}

QString TVTRWeeklyCloseController::SourceText(TDateTime APickedDate) const
{
    // Checks run in order of precedence: no activity, then a ready manual path, then the general
    // hint.
    if (!SaveEnabled())
        return QStringLiteral("Enter transactions before saving a weekly close.");
    if (ManualPathApplies(APickedDate))
        return ManualFallbackText();
    return QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                          "performance uses historical closes.");
}

QString TVTRWeeklyCloseController::FormatMoney(double AAmount) const
{
    return FormatBaseAmount(AAmount, FCurrentBaseCurrency, FServices.Format);
}

TVTRWeeklyClose TVTRWeeklyCloseController::ManualWeeklyClose(TDateTime AFriday) const
{
    // Built to pass the same checks as a fetched close. It is Available, all three source dates
    // are the Friday, and it carries the current time as its fetch time and no cache hit.
    TVTRWeeklyClose close;
    close.WeekEnding = AFriday;
    close.QuoteCurrency = FCurrentBaseCurrency;
    close.Available = true;
    close.BackfillPending = false;
    close.GoldPrice = FCurrentGoldPrice;
    close.SilverPrice = FCurrentSilverPrice;
    close.USDCADRate = FCurrentUsdCadRate;
    close.GoldSourceDate = AFriday;
    close.SilverSourceDate = AFriday;
    close.FxSourceDate = AFriday;
    close.FetchedUTC = FServices.Clock.NowUtc();
    close.CacheHit = false;
    return close;
}

void TVTRWeeklyCloseController::SaveWeeklyClose(TDateTime APickedDate)
{
    // A click while a save is pending, or with no activity to save, does nothing.
    if (FSaveRunning || !SaveEnabled())
        return;
    IVTRDialogs &dialogs = FServices.Dialogs;
    const TDateTime friday = DateOf(APickedDate);
    // Only the day part is checked, so any time of day on a Friday passes.
    if (IsoWeekday(friday) != Friday) {
        dialogs.ShowWarning(QStringLiteral("Weekly-close snapshots must use a Friday date."));
        return;
    }
    if (friday > FServices.Clock.TodayValue()) {
        dialogs.ShowWarning(QStringLiteral("A future weekly-close date cannot be saved."));
        return;
    }

    IVTRPortfolioHistoryView &view = FServices.View;
    // Captured before the caption is replaced, so finish can restore it.
    const QString caption = view.SaveButtonCaption();
    FSaveRunning = true;
    view.SetSaveButtonCaption(QStringLiteral("FETCHING..."));
    view.SetSaveButtonEnabled(false);
    view.SetBusyCursor(true);
    // Runs once the save has ended, whichever way.
    auto finish = [this, caption] {
        IVTRPortfolioHistoryView &finished = FServices.View;
        FSaveRunning = false;
        finished.SetBusyCursor(false);
        finished.SetSaveButtonCaption(caption);
        finished.UpdateSourceText();
    };
    // Turns EVTRError and std::exception into error boxes; any other exception passes through.
    auto report = [this](const auto &AStep) {
        try {
            AStep();
        } catch (const EVTRError &error) {
            FServices.Dialogs.ShowError(error.Message());
        } catch (const std::exception &error) {
            FServices.Dialogs.ShowError(QString::fromUtf8(error.what()));
        }
    };

    // The currency and the path are those of the click, whatever the context becomes while
    // the request runs.
    const QString currency = FCurrentBaseCurrency;
    if (ManualPathApplies(friday)) {
        // The manual path runs synchronously. The guard runs finish when this scope exits,
        // including after report has shown an error.
        const auto restore = qScopeGuard(finish);
        report([&] {
            // The manual context can lack a rate, which ValidateSnapshot would reject later with a
            // less specific message.
            if (!(FCurrentUsdCadRate > 0))
                throw EVTRError(
                    QStringLiteral("A USD/CAD rate is required to save the manual weekly close."));
            SaveWeeklyCloseSteps(friday, ManualWeeklyClose(friday), QStringLiteral("MANUAL"),
                                 currency);
        });
        return;
    }

    bool started = false;
    report([&] {
        RunRequestsWith(
            FServices.Requests, FServices.Client,
            [this, friday, currency, finish, report](const TVTRMarketClient &AClient) {
                TVTRWeeklyClose close;
                const QString failure
                    = FailureOf([&] { close = AClient.FetchWeeklyClose(friday, currency); });
                // Captures the close and the failure text by value, because the fetch's locals are
                // gone by the time the step runs.
                return TVTRApplyStep([this, friday, currency, close, failure, finish, report] {
                    const auto restore = qScopeGuard(finish);
                    report([&] {
                        if (!failure.isEmpty())
                            throw EVTRError(failure);
                        SaveWeeklyCloseSteps(friday, close, QStringLiteral("SERVER"), currency);
                    });
                });
            },
            [this, finish](const QString &AFailure) {
                const auto restore = qScopeGuard(finish);
                FServices.Dialogs.ShowError(AFailure);
            });
        // Reached only if RunRequestsWith returned. When it threw, report has already shown the
        // error.
        started = true;
    });
    // finish runs here only when the save never started and nothing ended it yet. If a runner that
    // works in place already ran the step or AFailed, their guards cleared FSaveRunning, and
    // finish does not run a second time.
    if (!started && FSaveRunning)
        finish();
}

void TVTRWeeklyCloseController::SaveWeeklyCloseSteps(TDateTime AFriday,
                                                     const TVTRWeeklyClose &AClose,
                                                     const QString &ASource,
                                                     const QString &ABaseCurrency)
{
    IVTRDialogs &dialogs = FServices.Dialogs;
    // An unavailable close is reported as information, not as an error, and nothing is stored.
    if (!AClose.Available) {
        dialogs.ShowInformation(AClose.StatusMessage.trimmed().isEmpty()
                                    ? QStringLiteral("The selected weekly close is still being "
                                                     "filled by the hourly historical backfill "
                                                     "process.")
                                    : AClose.StatusMessage);
        return;
    }

    // Values the ledger as of the Friday with the close's prices and rate, not with the current
    // context.
    const TVTRPortfolioSummary summary = FServices.Transactions.CalculateSummaryAsOf(
        AClose.GoldPrice, AClose.SilverPrice, AClose.USDCADRate, ABaseCurrency, AFriday);
    if (!HasPortfolioActivity(summary))
        throw EVTRError(QStringLiteral(
            "There were no portfolio transactions on or before the selected Friday."));

    const TVTRPortfolioSnapshot snapshot = BuildSnapshot(summary, AClose, ASource, ABaseCurrency);
    // Checked before asking. If the user declines at the next step, the stored snapshot stays
    // untouched.
    const bool existed
        = FServices.Snapshots.SnapshotExists(snapshot.SnapshotDate, snapshot.BaseCurrency);
    if (existed) {
        const QString question = QStringLiteral("A portfolio snapshot already exists for ")
            + FServices.Format.FormatDate(DateTimeToDate(snapshot.SnapshotDate),
                                          QStringLiteral("MMMM d, yyyy"))
            + QStringLiteral(".\n\nReplace it with the newly calculated weekly-close values?");
        if (!dialogs.Confirm(TVTRMessageKind::Question, question))
            return;
    }
    // Upserts the snapshot, and the history view is refreshed before the confirmation message
    // appears.
    FServices.Snapshots.SaveSnapshot(snapshot);
    FServices.View.RefreshHistory();
    dialogs.ShowInformation(existed ? QStringLiteral("The weekly-close snapshot was updated.")
                                    : QStringLiteral("The weekly-close snapshot was saved."));
}

void TVTRWeeklyCloseController::SyncWeeklyCloses(bool AForce)
{
    // A pass already waiting for answers, or a portfolio with no activity, skips the check. The
    // check time is then not updated either.
    if (FWeeklySyncLoading || !HasPortfolioActivity(FCurrentSummary))
        return;
    // Throttles unforced checks: 5 minutes while a backfill is pending, otherwise 15. For example,
    // a check 10 minutes ago runs again only when a backfill is pending. The first call, while
    // FLastWeeklySyncCheck is 0, always goes ahead.
    if (!AForce && FLastWeeklySyncCheck > 0) {
        const qint64 minutes
            = WholeMinutesBetween(FLastWeeklySyncCheck, FServices.Clock.NowLocal());
        if (minutes < (FWeeklyBackfillPending ? 5 : 15))
            return;
    }
    // The next check comes round again; a ledger being read cannot say where to begin.
    const std::shared_ptr<const TVTRLedgerRows> ledger = FServices.Ledger();
    if (!ledger)
        return;
    const TDateTime first = ledger->FirstTransactionDate();
    // A ledger without a transaction date has no Friday to start from.
    if (!(first > 0))
        return;
    StartSyncPass(first);
}

void TVTRWeeklyCloseController::StartSyncPass(TDateTime AFirstTransactionDate)
{
    const QString currency = FCurrentBaseCurrency;
    const TDateTime oldest = FirstFridayOnOrAfter(AFirstTransactionDate);
    const TDateTime latest = MostRecentFriday(FServices.Clock);
    // The service may still correct the latest closes, so the three most recent Fridays are
    // fetched again even when stored.
    const TDateTime recentLimit = latest - 14;

    FWeeklySyncLoading = true;
    FWeeklyBackfillPending = false;
    // Ends the pass when it fails before its answers are applied; the step ends it otherwise.
    auto end = [this] {
        FSyncProgress.Stop();
        FLastWeeklySyncCheck = FServices.Clock.NowLocal();
        FWeeklySyncLoading = false;
    };
    // Ends the pass if anything before the dismiss calls throws, for example the stored-dates
    // query.
    auto failed = qScopeGuard(end);
    const QString checking = WeeklyTitle + QStringLiteral("checking cached Fridays...");
    FServices.View.SetWeeklyTitle(checking);

    // One query for the stored Fridays, not one per Friday: a first pass walks ten years of
    // them while the window waits.
    const QSet<QDate> stored = FServices.Snapshots.StoredSnapshotDates(currency);
    QList<TSyncFriday> fridays;
    // The list runs newest first, in 7-day steps that land exactly on oldest because both ends are
    // Fridays. When the first transaction falls after the latest Friday, the list is empty and the
    // pass reports "up to date".
    for (TDateTime friday = latest; friday >= oldest; friday -= 7) {
        const bool recent = friday >= recentLimit;
        if (!recent && stored.contains(DateTimeToDate(friday)))
            continue;
        fridays.append({friday, recent});
    }

    // No answer at all: the pass is deferred with the reason, like a failed request.
    auto deferred = [this, fridays, currency, end](const QString &AFailure) {
        const auto finish = qScopeGuard(end);
        TSyncAnswers answers;
        answers.Deferred = true;
        answers.Deferral = AFailure;
        ApplySyncPass(fridays, answers, currency);
    };
    // Tells an error of the answer's step (which may run at once and whose database errors
    // reach the caller) from a fetch that could not be started.
    const auto answered = std::make_shared<bool>(false);
    // The total is the number of listed Fridays, and each successful fetch advances it by one.
    const auto progress = std::make_shared<TVTRRequestProgress>(static_cast<int>(fridays.size()));
    try {
        RunRequestsWith(
            FServices.Requests, FServices.Client,
            [this, fridays, currency, end, answered, progress](const TVTRMarketClient &AClient) {
                TSyncAnswers answers;
                // The first failing request ends the loop. Closes then holds only the answers
                // before it, index-aligned with the start of fridays, which ApplySyncPass relies
                // on.
                for (const TSyncFriday &friday : fridays) {
                    try {
                        answers.Closes.append(AClient.FetchWeeklyClose(friday.Friday, currency));
                        progress->Advance();
                    } catch (const EVTRError &error) {
                        answers.Deferred = true;
                        answers.Deferral = error.Message();
                        break;
                    } catch (const std::exception &error) {
                        answers.Deferred = true;
                        answers.Deferral = QString::fromUtf8(error.what());
                        break;
                    }
                }
                return TVTRApplyStep([this, fridays, answers, currency, end, answered] {
                    *answered = true;
                    const auto finish = qScopeGuard(end);
                    ApplySyncPass(fridays, answers, currency);
                });
            },
            [deferred, answered](const QString &AFailure) {
                *answered = true;
                deferred(AFailure);
            });
    } catch (...) {
        if (*answered)
            throw;
        failed.dismiss();
        deferred(RequestFailureMessage(std::current_exception()));
        return;
    }
    // From here on, the step or the failed step ends the pass.
    failed.dismiss();
    // Still waiting for its answers: the title follows the requests.
    if (FWeeklySyncLoading && !*answered)
        FSyncProgress.Start(progress, [this, checking](int ADone, int ATotal) {
            FServices.View.SetWeeklyTitle(checking + ProgressSuffix(ADone, ATotal));
        });
}

void TVTRWeeklyCloseController::ApplySyncPass(const QList<TSyncFriday> &AFridays,
                                              const TSyncAnswers &AAnswers,
                                              const QString &ABaseCurrency)
{
    TVTRPortfolioSnapshotRepository &snapshots = FServices.Snapshots;
    IVTRPortfolioHistoryView &view = FServices.View;
    int added = 0;
    int refreshed = 0;
    int waiting = 0;
    bool deferred = AAnswers.Deferred;
    QString deferral = AAnswers.Deferral;
    // A ledger being read again or imported into would value the Fridays as they were, and an
    // older Friday once stored is never replaced: the pass stores nothing and the next one,
    // five minutes on, asks again.
    const std::shared_ptr<const TVTRLedgerRows> ledger = FServices.Ledger();
    // Marking the backfill pending shortens the next throttle to 5 minutes. The caller's guard
    // still ends the pass.
    if (!ledger) {
        FWeeklyBackfillPending = true;
        view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("sync deferred: ")
                            + LedgerNotReadyMessage());
        return;
    }

    // The as-of summary of each Friday with a close, from one replay of the ledger held instead
    // of one ledger read per Friday: a first pass over years of history stays short on the UI
    // thread.
    std::map<qint64, TVTRPortfolioSummary> summaries;
    // Only Fridays with an available close get an entry, keyed by whole day. The std::map orders
    // them ascending, although fridays runs newest first.
    for (qsizetype index = 0; index < AAnswers.Closes.size(); ++index)
        if (AAnswers.Closes.at(index).Available)
            summaries.emplace(static_cast<qint64>(DateOf(AFridays.at(index).Friday)),
                              TVTRPortfolioSummary());
    if (!summaries.empty()) {
        std::vector<TVTRLedgerEntry> entries;
        // Collects the entries up to the latest keyed day. The replay then advances through the
        // map in ascending order, so each summary is the ledger's state as of its Friday.
        ledger->VisitEntries(static_cast<TDateTime>(summaries.rbegin()->first),
                             [&](const TVTRLedgerEntry &AEntry) { entries.push_back(AEntry); });
        TVTRLedgerReplay replay(std::move(entries));
        for (auto &[day, summary] : summaries)
            summary = replay.AdvanceTo(static_cast<TDateTime>(day));
    }

    // Asked again now, not when the pass started: the user may have saved a Friday while the
    // requests ran, and an older Friday that has a snapshot is never replaced.
    const QSet<QDate> stored = snapshots.StoredSnapshotDates(ABaseCurrency);
    QList<TVTRPortfolioSnapshot> batch;
    for (qsizetype index = 0; index < AAnswers.Closes.size(); ++index) {
        const TVTRWeeklyClose &close = AAnswers.Closes.at(index);
        const TDateTime friday = AFridays.at(index).Friday;
        // An unavailable close counts as waiting only when the service marks its backfill as
        // pending.
        if (!close.Available) {
            if (close.BackfillPending)
                ++waiting;
            continue;
        }
        const bool exists = stored.contains(DateTimeToDate(friday));
        // A stored older Friday is never replaced; only a stored recent Friday is refreshed.
        if (exists && !AFridays.at(index).Recent)
            continue;
        // Always found, because an entry was made above for every available close.
        TVTRPortfolioSummary summary = summaries.at(static_cast<qint64>(DateOf(friday)));
        ValuePortfolioSummary(summary, close.GoldPrice, close.SilverPrice, close.USDCADRate,
                              ABaseCurrency);
        // Fridays before any activity are skipped rather than stored as empty snapshots.
        if (!HasPortfolioActivity(summary))
            continue;
        const TVTRPortfolioSnapshot snapshot
            = BuildSnapshot(summary, close, QStringLiteral("SERVER"), ABaseCurrency);
        // A close the service sent without its source dates is an invalid answer like any
        // other: the pass is deferred instead of failing the page that started it, and the
        // Fridays valued before it are still stored.
        try {
            TVTRPortfolioSnapshotRepository::ValidateSnapshot(snapshot);
        } catch (const EVTRError &error) {
            deferred = true;
            deferral = error.Message();
            // Stops at the first invalid close. The snapshots batched before it are still saved
            // below.
            break;
        }
        batch.append(snapshot);
        if (exists)
            ++refreshed;
        else
            ++added;
    }
    // One transaction and one prepared statement for the whole pass keep a first sync over
    // years of Fridays short on the UI thread, and a database failure leaves the stored
    // history as it was; the next pass asks again for every Friday still missing.
    snapshots.SaveSnapshots(batch);

    // Sets the throttle for the next check: 5 minutes while any Friday waits for backfill,
    // otherwise 15.
    FWeeklyBackfillPending = waiting > 0;
    if (added > 0 || refreshed > 0)
        view.RefreshHistory();

    // Precedence: deferral, then waiting Fridays, then additions, then refreshes. For example, 3
    // added and 2 refreshed shows "3 added, 2 recent refreshed".
    if (deferred)
        view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("sync deferred: ") + deferral);
    else if (waiting >= 1)
        view.SetWeeklyTitle(WeeklyTitle
                            + QStringLiteral("%1 Friday%2 waiting for hourly backfill")
                                  .arg(waiting)
                                  .arg(Plural(waiting)));
    else if (added >= 1)
        view.SetWeeklyTitle(
            WeeklyTitle
            + QStringLiteral("%1 added, %2 recent refreshed").arg(added).arg(refreshed));
    else if (refreshed >= 1)
        view.SetWeeklyTitle(
            WeeklyTitle
            + QStringLiteral("%1 recent Friday%2 refreshed").arg(refreshed).arg(Plural(refreshed)));
    else
        view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("up to date"));
}

} // namespace vtr
