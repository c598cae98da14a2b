/*
 * Carries out each change the window makes to the portfolio and keeps the ledger rows, quotes and
 * summary that follow from it. A stored change is followed by a ledger read, either inline or as a
 * background job whose answer comes back through the inbox tagged with a generation; the summary
 * is recalculated once rows are applied. Follow-up work runs inside TAnnouncement scopes that
 * share one depth counter, so only the first failure within the outermost scope is shown. Imports
 * and exports also run as jobs. An import's finish callback waits in FAfterLedgerRead until the
 * ledger it left has been read.
 */
#include "session/portfolio_session.h"

#include "core/errors.h"
#include "core/job_mailbox.h"
#include "core/log.h"
#include "ledger/transaction_repository.h"
#include "market/snapshot_merge.h"
#include "planning/weekly_plan_repository.h"
#include "session/export_job.h"
#include "session/import_job.h"
#include "session/job_inbox.h"
#include "session/ledger_read.h"
#include "storage/active_portfolio.h"
#include "storage/base_currency_change.h"
#include "storage/database.h"
#include "storage/policy_form.h"

#include <QScopedValueRollback>

#include <system_error>

namespace vtr {

TVTRPortfolioSession::TAnnouncement::TAnnouncement(TVTRPortfolioSession &ASession)
    : FSession(ASession)
{
    // Nesting only deepens the count. FFailureShown is set in ReportFollowUpFailure, never here,
    // so an inner scope cannot clear what an outer one recorded.
    ++FSession.FAnnouncementDepth;
}

TVTRPortfolioSession::TAnnouncement::~TAnnouncement()
{
    // Only the outermost scope's end clears the flag. A change and all its follow-ups show at most
    // one box, and the next action may show its own.
    if (--FSession.FAnnouncementDepth == 0)
        FSession.FFailureShown = false;
}

// The repositories share the application's connection; a background read opens a connection of its
// own from the file path.
TVTRPortfolioSession::TVTRPortfolioSession(TVTRDatabase &ADatabase, const IVTRClock &AClock,
                                           const TVTRRegionalFormat &AFormat,
                                           TFailureReporter AReportFailure, TVTRJobInbox *AInbox,
                                           int AInlineReadRows, QObject *AParent)
    : QObject(AParent)
    , FDatabase(ADatabase)
    , FClock(AClock)
    , FFormat(AFormat)
    , FTransactions(
          std::make_unique<TVTRTransactionRepository>(&ADatabase.Connection(), AClock, AFormat))
    , FPlans(std::make_unique<TVTRWeeklyPlanRepository>(&ADatabase.Connection()))
    , FBaseCurrency(ParseBaseCurrency(ADatabase.GetBaseCurrency()))
    , FPortfolioName(ADatabase.GetActivePortfolioName())
    , FPolicyVersion(ADatabase.GetPolicyVersion())
    , FReportFailure(std::move(AReportFailure))
{
    // An empty snapshot already carries the base currency, which the market feed compares each
    // answer's currency against.
    FMarketSnapshot.QuoteCurrency = BaseCurrencyCode();
    FLedger = std::make_shared<const TVTRLedgerRows>();
    // This must be set before LedgerIsLarge below reads it.
    FInlineReadRows = AInlineReadRows;
    // Without an inbox FJobMailbox stays null, so LedgerIsLarge is false and every read, import
    // and export runs before its call returns.
    if (AInbox) {
        FJobMailbox = AInbox->Mailbox();
        AInbox->Handle(WM_LEDGER_READ_DONE, this, [this](QEvent &AEvent) {
            HandleLedgerRead(static_cast<const TVTRLedgerReadMessage &>(AEvent));
        });
        AInbox->Handle(WM_IMPORT_DONE, this, [this](QEvent &AEvent) {
            HandleImportDone(static_cast<TVTRImportDoneMessage &>(AEvent));
        });
        AInbox->Handle(WM_LEDGER_EXPORT_DONE, this, [this](QEvent &AEvent) {
            HandleExportDone(static_cast<const TVTRLedgerExportMessage &>(AEvent));
        });
    }
    // A large ledger is read while the window shows, instead of before.
    if (LedgerIsLarge()) {
        // FLedgerReady stays false, so the summary stays empty until HandleLedgerRead applies
        // rows. If no thread can start, ReadLedger reads inline instead.
        ReadLedger(true);
        return;
    }
    // FLedgerStale was never set on this path, so a small ledger is current as soon as this
    // returns.
    FLedger = std::make_shared<const TVTRLedgerRows>(FTransactions->LoadLedgerRows());
    FLedgerReady = true;
}

TVTRPortfolioSession::~TVTRPortfolioSession()
{
    // Nobody is left to hear how a running import ends: it stops after the row it stores.
    if (FImport)
        FImport->Progress->Cancel();
    // The wait is capped at 30 seconds. The job holds its own copies of the rows and the promise,
    // so it can still finish after the session is gone.
    if (FExport)
        FExport->Written.wait_for(std::chrono::seconds(30));
}

void TVTRPortfolioSession::ReportFollowUpFailure(const std::exception *AError) noexcept
{
    // This is the quiet case: the failure goes to the log under the context of the action whose
    // own error is about to be shown.
    if (RefreshesAreQuiet()) {
        LogException(FRefreshFailureContext, AError);
        return;
    }
    // One cause (a lost database, say) fails every view that follows: one box tells it.
    if (FFailureShown || !FReportFailure) {
        LogException(QStringLiteral("Updating the views after a change"), AError);
        return;
    }
    // The flag is only set inside an announcement. At depth 0 no scope would ever clear it, so
    // each failure outside one is shown.
    FFailureShown = FAnnouncementDepth > 0;
    try {
        // Outside a stored change the error is passed on unchanged.
        if (!FAfterStore) {
            FReportFailure(AError);
            return;
        }
        // The reason alone may even say nothing was changed (a busy or full database).
        const EVTRError saved(
            QStringLiteral("The change was saved, but the window could not be brought up to "
                           "date: ")
            + (AError ? QString::fromUtf8(AError->what())
                      : QStringLiteral("An unexpected error occurred.")));
        // The wrapped error lives only for this call, so the reporter must not keep the pointer.
        FReportFailure(&saved);
    } catch (...) {
        // The reporter logs before it shows; nothing is left to tell anyone.
    }
}

void TVTRPortfolioSession::FollowStoredChange(const std::function<void()> &AStep) noexcept
{
    // The rollback restores whatever FAfterStore held before, so a stored-change follow-up nested
    // in another keeps it true, and it falls back to false once the outermost one returns.
    const QScopedValueRollback afterStore(FAfterStore, true);
    RunFollowUp(AStep);
}

void TVTRPortfolioSession::RunFollowUp(const std::function<void()> &AStep) noexcept
{
    // The step's own failure belongs to the same announcement as its receivers'.
    const TAnnouncement announcement(*this);
    // The scope opened above still covers this call, so a throw from AStep and the failures of the
    // receivers it triggers count as one announcement.
    try {
        AStep();
    } catch (const std::exception &error) {
        ReportFollowUpFailure(&error);
    } catch (...) {
        ReportFollowUpFailure(nullptr);
    }
}

void TVTRPortfolioSession::RunQuietly(const QString &AContext,
                                      const std::function<void()> &AStep) noexcept
{
    // The previous context is put back afterwards, so a nested quiet run leaves the outer one's
    // context in force when it ends.
    const QString previous = FRefreshFailureContext;
    FRefreshFailureContext = AContext;
    RunLoggingFailure(AContext, AStep);
    FRefreshFailureContext = previous;
}

void TVTRPortfolioSession::ResetMarket()
{
    const TAnnouncement announcement(*this);
    // Prices typed in go too, so after a reset the summary is valued at the server's prices.
    FManualPrices.reset();
    FMarketSnapshot = TVTRMarketSnapshot();
    FMarketSnapshot.QuoteCurrency = BaseCurrencyCode();
    emit MarketReset();
    RecalculateSummary();
}

void TVTRPortfolioSession::ApplyMarketSnapshot(const TVTRMarketSnapshot &ASnapshot)
{
    const TAnnouncement announcement(*this);
    // Merged rather than replaced: a live answer adds to the cached quotes already on display.
    MergeMarketSnapshot(FMarketSnapshot, ASnapshot);
    emit MarketChanged();
    RecalculateSummary();
}

TVTRDashboardPrices TVTRPortfolioSession::Prices() const
{
    // Zero prices are passed when none were typed; DashboardPrices is told by UsesManualPrices
    // which source to take.
    return DashboardPrices(UsesManualPrices(), FManualPrices ? FManualPrices->GoldPrice : 0,
                           FManualPrices ? FManualPrices->SilverPrice : 0, FMarketSnapshot);
}

QString TVTRPortfolioSession::PriceSource() const
{
    return UsesManualPrices() ? QStringLiteral("MANUAL") : QStringLiteral("SERVER");
}

TDateTime TVTRPortfolioSession::PriceDate() const
{
    // Under the server's prices this is the clock's today, so it moves on at midnight.
    return FManualPrices ? FManualPrices->Date : FClock.TodayValue();
}

void TVTRPortfolioSession::RecalculateSummary()
{
    // An empty ledger's figures would pass for the portfolio's.
    if (!FLedgerReady)
        return;
    // RecalculateSummary opens its own scope, so SummaryChanged receivers share one announcement
    // whether it is called alone or from ApplyLedger.
    const TAnnouncement announcement(*this);
    const TVTRDashboardPrices prices = Prices();
    // The day is kept so RecalculateSummaryIfDayChanged can tell when the year-to-date figures
    // have fallen behind.
    FSummaryDay = FClock.TodayValue();
    FSummary = FLedger->Summarise(prices.GoldPrice, prices.SilverPrice, prices.UsdCadRate,
                                  BaseCurrencyCode(), FSummaryDay);
    emit SummaryChanged();
}

void TVTRPortfolioSession::RecalculateSummaryIfDayChanged()
{
    if (!FLedgerReady || FLedgerStale) {
        // A read that failed, or never ran, is retried here. This is skipped while one is already
        // loading, or while an import runs, since its end starts a read of its own.
        if (!FLedgerLoading && !FImport)
            ReadLedger(LedgerIsLarge());
        // A background read started just now leaves FLedgerReady as it was. A ledger that was
        // ready but stale still gets the day check on the rows held.
        if (!FLedgerReady)
            return;
    }
    if (FSummaryDay != FClock.TodayValue())
        RecalculateSummary();
}

void TVTRPortfolioSession::RecordCalculatedPlan(const TVTRCalculatedWeeklyPlan &APlan,
                                                bool AUseLivePrices)
{
    const TAnnouncement announcement(*this);
    FLastPlan = APlan;
    FLastPlanUsedLivePrices = AUseLivePrices;
    // Live prices drop any typed ones. Otherwise the plan's typed prices and its date value the
    // portfolio from now on.
    if (AUseLivePrices)
        FManualPrices.reset();
    else
        FManualPrices = TManualPrices {APlan.Input.GoldPrice, APlan.Input.SilverPrice,
                                       DateOf(APlan.Input.PlanDate)};
    emit PlanCalculated();
    // RecalculateSummary can throw a database error; wrapped here, the error is reported rather
    // than thrown out of this method.
    RunFollowUp([this] { RecalculateSummary(); });
}

bool TVTRPortfolioSession::LedgerIsLarge() const
{
    // Counted each time, which costs a glance at the index: an import may have made a small
    // ledger large.
    return FJobMailbox && FTransactions->CountTransactions() >= FInlineReadRows;
}

void TVTRPortfolioSession::ReloadLedger()
{
    ReadLedger(LedgerIsLarge());
}

void TVTRPortfolioSession::ReadLedger(bool AInBackground)
{
    // Until the rows arrive the ledger held is not the one stored; a read that fails leaves
    // it so.
    FLedgerStale = true;
    if (AInBackground) {
        // Asked before anything changes: failing here leaves a read under way in place.
        const QString path = FDatabase.DatabasePath();
        const qint64 portfolio = ActivePortfolioId(FDatabase.Connection());
        // A read still under way started before this change: its answer is dropped.
        const quint64 generation = ++FLedgerGeneration;
        try {
            StartBackgroundJob(FJobMailbox, [path, portfolio, generation] {
                return ReadLedgerMessage(path, portfolio, generation);
            });
            // The context in force now is kept with the read, because the quiet run that started
            // it may have ended before the answer arrives.
            FLoadingFailureContext = FRefreshFailureContext;
            SetLedgerLoading(true);
            return;
        } catch (const std::system_error &error) {
            // No thread to read on: the window waits for the read instead of showing an old
            // ledger.
            LogException(QStringLiteral("Reading the ledger in the background"), &error);
        }
    }
    // An inline read also bumps the generation, so a background answer still under way is dropped
    // when it arrives.
    ++FLedgerGeneration;
    // This clears a loading state left by a background read that this inline read replaces.
    SetLedgerLoading(false);
    // If LoadLedgerRows throws, FLedgerStale stays true and RecalculateSummaryIfDayChanged tries
    // again later.
    ApplyLedger(std::make_shared<const TVTRLedgerRows>(FTransactions->LoadLedgerRows()));
    RunAfterLedgerRead();
}

void TVTRPortfolioSession::RunAfterLedgerRead()
{
    if (!FAfterLedgerRead)
        return;
    // A moved-from std::function is valid but unspecified, hence the explicit clear. Clearing
    // before the call also lets the step set a new waiter without it being wiped.
    const std::function<void()> step = std::move(FAfterLedgerRead);
    FAfterLedgerRead = nullptr;
    step();
}

void TVTRPortfolioSession::HandleLedgerRead(const TVTRLedgerReadMessage &AMessage)
{
    // Example: one change starts read 3 and a second starts read 4. Read 3's answer carries 3,
    // which is not 4, so it is dropped and loading stays on until read 4 answers.
    if (AMessage.Generation != FLedgerGeneration)
        return;
    SetLedgerLoading(false);
    // The job's error text is rethrown as a database error, so it takes the same reporting path as
    // a failing apply.
    const auto apply = [this, &AMessage] {
        if (!AMessage.ErrorMessage.isEmpty())
            throw EVTRDatabaseError(AMessage.ErrorMessage);
        ApplyLedger(AMessage.Rows);
    };
    if (!FLoadingFailureContext.isEmpty())
        RunQuietly(FLoadingFailureContext, apply);
    else if (!FLedgerReady)
        // The first read: nothing was stored, and showing a page tries again.
        RunFollowUp(apply);
    else
        FollowStoredChange(apply);
    // Each of the three runners catches, so this is reached even when the apply failed, and an
    // import's end is always told.
    RunAfterLedgerRead();
}

void TVTRPortfolioSession::SetLedgerLoading(bool ALoading)
{
    // The signal is emitted only on a real change, so receivers are not told of a loading state
    // that did not move.
    if (FLedgerLoading == ALoading)
        return;
    FLedgerLoading = ALoading;
    emit LedgerLoadingChanged();
}

void TVTRPortfolioSession::ApplyLedger(std::shared_ptr<const TVTRLedgerRows> ARows)
{
    const TAnnouncement announcement(*this);
    FLedger = std::move(ARows);
    FLedgerReady = true;
    FLedgerStale = false;
    // The summary comes first, so LedgerChanged receivers already find the summary of the new
    // rows.
    RecalculateSummary();
    emit LedgerChanged();
}

void TVTRPortfolioSession::RequireNoImport() const
{
    // The import stores row after row and may complete a plan: a change between its rows
    // could break what it relies on.
    if (FImport)
        throw EVTRError(QStringLiteral("An import is running. Try again once it has finished."));
}

void TVTRPortfolioSession::AddTransaction(const TVTRTransaction &ATransaction)
{
    RequireNoImport();
    // The store runs first: if it throws, nothing follows and nothing changed. Only afterwards
    // does the reload run under FollowStoredChange.
    FTransactions->AddTransaction(ATransaction);
    FollowStoredChange([this] { ReloadLedger(); });
}

void TVTRPortfolioSession::RequireLedgerCurrent() const
{
    if (!LedgerCurrent())
        throw EVTRError(LedgerNotReadyMessage());
}

void TVTRPortfolioSession::FollowUndoableChange()
{
    // One announcement: of the failures of both steps only the first is shown.
    const TAnnouncement announcement(*this);
    // UndoChanged goes first, so the undo state is shown even when the read that follows fails.
    FollowStoredChange([this] { emit UndoChanged(); });
    FollowStoredChange([this] { ReloadLedger(); });
}

void TVTRPortfolioSession::DeleteTransaction(qint64 ATransactionID)
{
    RequireNoImport();
    TVTRLedgerUndo undo
        = DeleteLedgerTransaction(FDatabase.Connection(), *FPlans, *FTransactions, ATransactionID);
    // The undo is pushed only once the delete is stored; a throw above leaves FUndo as it was.
    FUndo.push_back(std::move(undo));
    FollowUndoableChange();
}

void TVTRPortfolioSession::EditTransaction(const TVTRTransaction &AEdited)
{
    RequireNoImport();
    // The edit is checked against the rows held in FLedger, which is why it needs them current
    // while a delete does not.
    RequireLedgerCurrent();
    std::optional<TVTRLedgerUndo> undo
        = EditLedgerTransaction(FDatabase.Connection(), *FPlans, *FTransactions, *FLedger, AEdited);
    // Saved without a change: there is nothing to show again, nor to undo.
    if (!undo)
        return;
    FUndo.push_back(std::move(*undo));
    FollowUndoableChange();
}

const TVTRLedgerUndo *TVTRPortfolioSession::NextUndo() const
{
    return FUndo.empty() ? nullptr : &FUndo.back();
}

void TVTRPortfolioSession::UndoLastChange()
{
    // This is checked before the import and ledger checks, so an empty stack always answers with
    // this message.
    if (FUndo.empty())
        throw EVTRError(QStringLiteral("There is nothing to undo."));
    RequireNoImport();
    RequireLedgerCurrent();
    try {
        UndoLedgerChange(FDatabase.Connection(), *FPlans, *FTransactions, *FLedger, FUndo.back());
    } catch (const EVTRUndoGoneError &) {
        // The undo's row is gone: the entry is forgotten, UndoChanged is told, and the error still
        // reaches the caller.
        FUndo.pop_back();
        RunFollowUp([this] { emit UndoChanged(); });
        throw;
    }
    // The entry is popped only on success; any other error keeps it so it can be tried again.
    FUndo.pop_back();
    FollowUndoableChange();
}

void TVTRPortfolioSession::StartSgbImport(const QString &AFileName, double ACadPerUsdRate,
                                          TVTRSgbImportPage APage,
                                          const QString &ARefreshFailureContext, QObject *AReceiver,
                                          TImportFinished AFinished)
{
    RequireNoImport();
    const auto progress = std::make_shared<TVTRRequestProgress>();
    const TVTRImportJob job {
        FDatabase.DatabasePath(), AFileName, ACadPerUsdRate, APage, FFormat, progress};
    if (FJobMailbox)
        StartBackgroundJob(FJobMailbox, [job] { return RunImportJob(job); });
    FImport = TRunningImport {ARefreshFailureContext, AReceiver, std::move(AFinished), progress};
    emit ImportRunningChanged();
    if (!FJobMailbox)
        HandleImportDone(*RunImportJob(job));
}

void TVTRPortfolioSession::StartLedgerExport(const QString &AFileName, QObject *AReceiver,
                                             TExportFinished AFinished)
{
    if (FExport)
        throw EVTRError(QStringLiteral("An export is running. Try again once it has finished."));
    RequireLedgerCurrent();
    // The promise's future lets the destructor wait for the file to be finished with.
    auto written = std::make_shared<std::promise<void>>();
    FExport = TRunningExport {AReceiver, std::move(AFinished), written->get_future().share()};
    // The job captures the rows shared now; a later read replaces FLedger, not these rows.
    const auto job = [AFileName, ledger = FLedger, written] {
        return WriteLedgerExportMessage(AFileName, ledger, *written);
    };
    if (FJobMailbox) {
        try {
            StartBackgroundJob(FJobMailbox, job);
        } catch (...) {
            // A job that cannot start must not leave FExport set, or every later export would be
            // refused.
            FExport.reset();
            throw;
        }
    }
    emit ExportRunningChanged();
    if (!FJobMailbox)
        HandleExportDone(static_cast<const TVTRLedgerExportMessage &>(*job()));
}

void TVTRPortfolioSession::HandleExportDone(const TVTRLedgerExportMessage &AMessage)
{
    // With no export recorded, the message is ignored.
    if (!FExport)
        return;
    // The export is moved out and cleared before anyone is told, so a receiver's callback can
    // start the next export at once.
    const TRunningExport finished = std::move(*FExport);
    FExport.reset();
    RunFollowUp([this] { emit ExportRunningChanged(); });
    // Receiver is a QPointer, so a destroyed receiver reads as null and its callback is skipped.
    if (finished.Receiver && finished.Finished)
        RunFollowUp([&] { finished.Finished(AMessage.FileName, AMessage.ErrorMessage); });
}

std::shared_ptr<const TVTRRequestProgress> TVTRPortfolioSession::ImportProgress() const
{
    return FImport ? FImport->Progress : nullptr;
}

void TVTRPortfolioSession::HandleImportDone(TVTRImportDoneMessage &AMessage)
{
    if (!FImport)
        return;
    // The import is cleared before any follow-up runs, so the reload below is no longer held back
    // by a running import and LedgerCurrent can turn true.
    const TRunningImport import = std::move(*FImport);
    FImport.reset();
    emit ImportRunningChanged();
    // The receiver hears how the import ended once the views show the ledger it left, even
    // when that ledger is read in the background; the event goes when this returns.
    const auto finish = [this, import, outcome = AMessage.Outcome, error = AMessage.Error] {
        if (!import.Receiver || !import.Finished)
            return;
        RunFollowUp([&] { import.Finished(error ? nullptr : &outcome, error); });
    };
    if (AMessage.Error)
        // The import's error is the one the user needs; the views show the ledger as it is
        // now, and whatever fails on the way only goes to the log.
        RunQuietly(import.RefreshFailureContext,
                   [this] { FollowStoredChange([this] { ReloadLedger(); }); });
    else
        FollowStoredChange([this] { ReloadLedger(); });
    // A background read now under way makes the finish wait for its rows; after an inline read
    // they are already applied.
    if (FLedgerLoading)
        FAfterLedgerRead = finish;
    else
        finish();
}

TVTRImplementedWeeklyPlan TVTRPortfolioSession::ImplementPlan(const TVTRCalculatedWeeklyPlan &APlan)
{
    RequireNoImport();
    // This is the same test as RequireLedgerCurrent, written out in place.
    if (!LedgerCurrent())
        throw EVTRError(LedgerNotReadyMessage());
    const TVTRImplementedWeeklyPlan implemented
        = ImplementWeeklyPlan(FDatabase.Connection(), *FPlans, *FTransactions, APlan.Input,
                              APlan.Result, APlan.UsdCadRate);
    FollowStoredChange([this] { ReloadLedger(); });
    return implemented;
}

void TVTRPortfolioSession::RemoveAwaitingPlan(qint64 APlanID)
{
    RequireNoImport();
    RemoveAwaitingWeeklyPlan(FDatabase.Connection(), *FPlans, *FTransactions, APlanID);
    FollowStoredChange([this] { ReloadLedger(); });
}

void TVTRPortfolioSession::SavePolicy(const TVTRPolicySettings &APolicy)
{
    // The policy is stored before FPolicyVersion changes, so a refused policy leaves the session's
    // version as it was.
    FDatabase.SavePolicy(APolicy, FFormat);
    LogInfo(PolicySavedLogLine(APolicy.PolicyVersion));
    FPolicyVersion = APolicy.PolicyVersion;
    // The scope opens only after the store, so a store error is thrown to the caller rather than
    // reported.
    const TAnnouncement announcement(*this);
    emit PolicyChanged();
}

void TVTRPortfolioSession::ChangeBaseCurrency(TVTRBaseCurrency ACurrency)
{
    // The store is asked too: a currency stored behind the session's back is put right.
    const TVTRBaseCurrency stored = ParseBaseCurrency(FDatabase.GetBaseCurrency());
    if (ACurrency == FBaseCurrency && ACurrency == stored)
        return;
    // The old code comes from the store, so the log line names the currency actually left behind.
    const QString oldCode = CurrencyCode(stored);
    // The store runs before the field changes; if it throws, neither changes.
    FDatabase.SetBaseCurrency(CurrencyCode(ACurrency));
    FBaseCurrency = ACurrency;
    LogInfo(CurrencyChangedLogLine(oldCode, BaseCurrencyCode()));
    const TAnnouncement announcement(*this);
    emit BaseCurrencyChanged();
    // Under FollowStoredChange, a failing reset says the new currency was saved. It shares the
    // announcement opened above with BaseCurrencyChanged.
    FollowStoredChange([this] { ResetMarket(); });
    // This comes after the reset, so the market feed's cache load and refresh start from empty
    // quotes of the new currency.
    emit QuotesOutdated();
}

} // namespace vtr
