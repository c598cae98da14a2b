#pragma once

#include "core/base_currency.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/regional_format.h"
#include "import/sgb_import_action.h"
#include "ledger/dashboard_text.h"
#include "ledger/ledger_rows.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction.h"
#include "market/market_records.h"
#include "planning/ledger_changes.h"
#include "planning/plan_input.h"
#include "planning/plan_lifecycle.h"
#include "storage/policy_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace vtr {

class TVTRDatabase;
class TVTRJobInbox;
class TVTRJobMailbox;
class TVTRImportDoneMessage;
class TVTRLedgerExportMessage;
class TVTRLedgerReadMessage;
class TVTRRequestProgress;
class TVTRTransactionRepository;
class TVTRWeeklyPlanRepository;

// The portfolio as the window works on it: the base currency, the ledger, the market quotes
// on display and the prices the portfolio is valued at, the portfolio summary at those
// prices, and the last weekly plan calculated. It is the one place that changes them: every action
// that changes the ledger, the plans, the policy or the currency runs here, and the session then
// tells what changed through its signals, so no caller has to know who else shows it.
//
// The ledger is read once when the session starts and once after each change it stores;
// everything else (the summary at new prices, a page shown again) works on the rows held. A
// large ledger is read beside the UI thread once background reads are set up: the views then
// follow when the rows arrive, and LedgerLoading() says a read is under way.
//
// Signals are emitted synchronously, before the action returns (for a large ledger read in
// the background, when its rows arrive): whoever shows a message after an action finds every
// view already up to date. A receiver must not throw (the error
// would unwind through Qt into the action): it hands its failure to ReportFollowUpFailure.
// So does the session when valuing the ledger fails after an action was stored: the action
// then still returns normally, since what it stored is stored. Of the failures of one
// announcement only the first is shown; and while RefreshesAreQuiet() the action has failed
// and is about to show its own error, so they only belong in the log, under
// RefreshFailureContext().
//
// The database and the services must outlive the session. UI thread only.
class TVTRPortfolioSession : public QObject
{
    Q_OBJECT

public:
    // Logs and shows an error no handler caught; AError null stands for an exception that
    // is not a std::exception.
    using TFailureReporter = std::function<void(const std::exception *AError)>;

    // Reads the base currency, the portfolio's name and the policy's version; the summary is
    // empty and the snapshot holds no quote until the first market reset. Database errors
    // come out. Without AReportFailure, follow-up failures only go to the log.
    //
    // The ledger is read at once, unless there is AInbox and it holds AInlineReadRows rows or
    // more: then it is read on a thread of its own, with its own connection, at the start and
    // after each change, and so is every import; their results come back through AInbox
    // (which must outlive the session or be closed first). Smaller ledgers are read at once:
    // they take less than a frame. Without AInbox, everything is done before the call that
    // asks for it returns.
    TVTRPortfolioSession(TVTRDatabase &ADatabase, const IVTRClock &AClock,
                         const TVTRRegionalFormat &AFormat, TFailureReporter AReportFailure = {},
                         TVTRJobInbox *AInbox = nullptr,
                         int AInlineReadRows = DefaultInlineReadRows, QObject *AParent = nullptr);
    static constexpr int DefaultInlineReadRows = 10000;
    ~TVTRPortfolioSession() override;

    TVTRDatabase &Database() const { return FDatabase; }
    const IVTRClock &Clock() const { return FClock; }
    const TVTRRegionalFormat &Format() const { return FFormat; }
    // Repositories on the database's connection, for what the pages read.
    TVTRTransactionRepository &Transactions() const { return *FTransactions; }
    TVTRWeeklyPlanRepository &Plans() const { return *FPlans; }

    TVTRBaseCurrency BaseCurrency() const { return FBaseCurrency; }
    // "CAD" or "USD".
    QString BaseCurrencyCode() const { return CurrencyCode(FBaseCurrency); }
    const QString &PortfolioName() const { return FPortfolioName; }
    const QString &PolicyVersion() const { return FPolicyVersion; }

    // ---- The ledger

    // Every row, newest first, as last read; shared, never changed in place.
    const std::shared_ptr<const TVTRLedgerRows> &Ledger() const { return FLedger; }
    // True while the ledger is read in the background, at the start or after a change:
    // Ledger() and Summary() are then those of before the change.
    bool LedgerLoading() const { return FLedgerLoading; }
    // False until the first read of the ledger has arrived: Ledger() is empty, the summary
    // stays empty and no plan can be calculated yet.
    bool LedgerReady() const { return FLedgerReady; }
    // Ready, with no read and no import under way, and the last read succeeded: Ledger() is
    // the ledger as stored.
    bool LedgerCurrent() const
    {
        return FLedgerReady && !FLedgerStale && !FLedgerLoading && !FImport;
    }

    // ---- The market and the valuation

    // The quotes on display, merged from the cache and the live answers; QuoteCurrency is
    // the base currency.
    const TVTRMarketSnapshot &MarketSnapshot() const { return FMarketSnapshot; }
    // Empties the snapshot for the base currency and values the portfolio at the server's
    // prices again: MarketReset, then SummaryChanged. Database errors come out.
    void ResetMarket();
    // Merges ASnapshot into the quotes on display (MergeMarketSnapshot): MarketChanged, then
    // SummaryChanged. Database errors of the summary come out.
    void ApplyMarketSnapshot(const TVTRMarketSnapshot &ASnapshot);

    // True while the portfolio is valued at the prices of the last plan calculated by hand
    // instead of the server's.
    bool UsesManualPrices() const { return FManualPrices.has_value(); }
    // The prices the summary is valued at.
    TVTRDashboardPrices Prices() const;
    // "SERVER" or "MANUAL".
    QString PriceSource() const;
    // The day the prices are of: that of the plan priced by hand, otherwise today.
    TDateTime PriceDate() const;
    // The ledger valued at Prices() in the base currency.
    const TVTRPortfolioSummary &Summary() const { return FSummary; }
    // Values the ledger held at Prices(), the year-to-date figures ending today:
    // SummaryChanged. Reads nothing.
    void RecalculateSummary();
    // RecalculateSummary when the summary's year-to-date figures end before today, for a
    // page shown again after midnight; otherwise nothing. A read that failed is tried
    // again.
    void RecalculateSummaryIfDayChanged();

    // ---- The weekly plan

    // The Weekly Plan page calculated APlan, on the server's prices or (AUseLivePrices
    // false) on prices typed in, which then value the portfolio until the next plan on the
    // server's prices or the next market reset: PlanCalculated, then SummaryChanged. Throws
    // nothing.
    void RecordCalculatedPlan(const TVTRCalculatedWeeklyPlan &APlan, bool AUseLivePrices);
    const std::optional<TVTRCalculatedWeeklyPlan> &LastPlan() const { return FLastPlan; }
    // Whether the last plan was calculated on the server's prices.
    bool LastPlanUsedLivePrices() const { return FLastPlanUsedLivePrices; }

    // ---- Actions that change the ledger. Each throws only what keeps it from being stored,
    // and then changes nothing; once stored it ends with SummaryChanged and LedgerChanged.
    // While an import runs, each is refused with "An import is running. Try again once it
    // has finished."

    void AddTransaction(const TVTRTransaction &ATransaction);
    // DeleteLedgerTransaction's rules and errors; the delete can be undone.
    void DeleteTransaction(qint64 ATransactionID);
    // EditLedgerTransaction's rules and errors, on the ledger held, so it is refused with
    // LedgerNotReadyMessage while that is not current; the edit can be undone.
    void EditTransaction(const TVTRTransaction &AEdited);
    // The delete or edit of this session that UndoLastChange takes back; null when there is
    // none. Changes made elsewhere (imports, plans) are not undone here.
    const TVTRLedgerUndo *NextUndo() const;
    // Takes the last delete or edit back (UndoLedgerChange) and forgets it; refused like an
    // edit while the ledger is not current, and with the rule's message, keeping it, where
    // the ledger would break a rule by it. One whose row is gone is forgotten as it fails.
    // "There is nothing to undo." when there is none.
    void UndoLastChange();
    // How an import ends: its outcome, or the error that ended it.
    using TImportFinished
        = std::function<void(const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError)>;
    // ImportSgbCsvAndCompletePlan on a connection of its own: on a thread of its own once
    // background work is set up (the window goes on while a long file is stored; Progress
    // counts its rows), otherwise before this returns. Rows are committed one by one, so a
    // failure may have kept some: when the import ends the views follow the ledger as it is
    // then (after a failure with their own failures logged under ARefreshFailureContext),
    // and then AFinished runs, on the UI thread, unless AReceiver is gone by then. Refused
    // while another import runs, and throws what keeps a thread from starting; nothing is
    // imported then.
    void StartSgbImport(const QString &AFileName, double ACadPerUsdRate, TVTRSgbImportPage APage,
                        const QString &ARefreshFailureContext, QObject *AReceiver,
                        TImportFinished AFinished);
    bool ImportRunning() const { return FImport.has_value(); }
    // How far the running import has got; null while none runs.
    std::shared_ptr<const TVTRRequestProgress> ImportProgress() const;
    // How an export ends: the file's name and, when it could not be written, why.
    using TExportFinished = std::function<void(const QString &AFileName, const QString &AError)>;
    // Writes the ledger held to AFileName as the ledger report (WriteLedgerCsv): on a thread
    // of its own once background work is set up, otherwise before this returns. Then
    // AFinished runs on the UI thread, unless AReceiver is gone by then. Refused with
    // LedgerNotReadyMessage while the ledger held is not the one stored (an empty report
    // would replace a good one), and while another export runs. A session destroyed
    // meanwhile waits for the file, which the user was promised.
    void StartLedgerExport(const QString &AFileName, QObject *AReceiver, TExportFinished AFinished);
    bool ExportRunning() const { return FExport.has_value(); }

    // ImplementWeeklyPlan of APlan; refused with LedgerNotReadyMessage while the ledger is
    // not current, since the plan was calculated on it.
    TVTRImplementedWeeklyPlan ImplementPlan(const TVTRCalculatedWeeklyPlan &APlan);
    // RemoveAwaitingWeeklyPlan.
    void RemoveAwaitingPlan(qint64 APlanID);

    // ---- Settings

    // Stores the policy (the store's rules and messages, thrown), logs it: PolicyChanged.
    void SavePolicy(const TVTRPolicySettings &APolicy);
    // Stores ACurrency as the base currency (the store's errors thrown) and logs the change:
    // BaseCurrencyChanged, a market reset on the new currency, then QuotesOutdated. Nothing
    // happens for the currency in use and stored.
    void ChangeBaseCurrency(TVTRBaseCurrency ACurrency);

    // See the class comment.
    bool RefreshesAreQuiet() const { return !FRefreshFailureContext.isEmpty(); }
    const QString &RefreshFailureContext() const { return FRefreshFailureContext; }
    // A failure after a stored change says the change was saved, so nobody enters it again.
    void ReportFollowUpFailure(const std::exception *AError) noexcept;
    // Runs a receiver's answer to an announcement (or what follows a change): its failure
    // goes to ReportFollowUpFailure instead of unwinding through the signal.
    void RunFollowUp(const std::function<void()> &AStep) noexcept;
    // Runs AStep while an action's own error is about to be shown: its failure, and those of
    // the views that follow what it announces, only go to the log under AContext.
    void RunQuietly(const QString &AContext, const std::function<void()> &AStep) noexcept;

signals:
    void BaseCurrencyChanged();
    // The quotes were emptied for the base currency.
    void MarketReset();
    // The quotes were emptied for a new base currency: the cached and live ones of that
    // currency are wanted.
    void QuotesOutdated();
    void MarketChanged();
    void SummaryChanged();
    // Ledger rows or weekly plans were stored, changed or removed.
    void LedgerChanged();
    void PlanCalculated();
    void PolicyChanged();
    // LedgerLoading() changed.
    void LedgerLoadingChanged();
    // ImportRunning() changed.
    void ImportRunningChanged();
    // NextUndo() changed.
    void UndoChanged();
    // ExportRunning() changed.
    void ExportRunningChanged();

private:
    // Held while the session announces a change; the outermost one ends the announcement.
    class TAnnouncement
    {
    public:
        explicit TAnnouncement(TVTRPortfolioSession &ASession);
        ~TAnnouncement();
        TAnnouncement(const TAnnouncement &) = delete;
        TAnnouncement &operator=(const TAnnouncement &) = delete;

    private:
        TVTRPortfolioSession &FSession;
    };

    // After a ledger action: reads the ledger again (at once, or in the background for a
    // large one), then a new summary and LedgerChanged.
    void ReloadLedger();
    // True with background work set up and a ledger of DefaultInlineReadRows (or the size
    // given) or more.
    bool LedgerIsLarge() const;
    // Reads the ledger at once, or starts its read in the background.
    void ReadLedger(bool AInBackground);
    // The rows read: a new summary, then LedgerChanged.
    void ApplyLedger(std::shared_ptr<const TVTRLedgerRows> ARows);
    void HandleLedgerRead(const TVTRLedgerReadMessage &AMessage);
    void SetLedgerLoading(bool ALoading);
    void HandleImportDone(TVTRImportDoneMessage &AMessage);
    void HandleExportDone(const TVTRLedgerExportMessage &AMessage);
    void RequireNoImport() const;
    // Refuses what works on the ledger held while it is not the ledger as stored.
    void RequireLedgerCurrent() const;
    // After a delete, an edit or an undo was stored: UndoChanged, then the ledger read again.
    void FollowUndoableChange();
    // Runs what waits for the ledger read under way (an import's end), once it has arrived.
    void RunAfterLedgerRead();
    // As RunFollowUp, after a change was stored.
    void FollowStoredChange(const std::function<void()> &AStep) noexcept;

    TVTRDatabase &FDatabase;
    const IVTRClock &FClock;
    const TVTRRegionalFormat FFormat;
    std::unique_ptr<TVTRTransactionRepository> FTransactions;
    std::unique_ptr<TVTRWeeklyPlanRepository> FPlans;

    TVTRBaseCurrency FBaseCurrency = TVTRBaseCurrency::CAD;
    QString FPortfolioName;
    QString FPolicyVersion;
    TVTRMarketSnapshot FMarketSnapshot;
    // The gold and silver prices (base currency) and the local date of the last plan priced
    // by hand, while they value the portfolio.
    struct TManualPrices
    {
        double GoldPrice = 0;
        double SilverPrice = 0;
        TDateTime Date = 0;
    };
    std::optional<TManualPrices> FManualPrices;
    std::shared_ptr<const TVTRLedgerRows> FLedger;
    bool FLedgerReady = false;
    // A read was asked for and has not succeeded yet.
    bool FLedgerStale = false;
    std::function<void()> FAfterLedgerRead;
    TVTRPortfolioSummary FSummary;
    // The day the summary's year-to-date figures end on.
    TDateTime FSummaryDay = 0;
    // Background work: the mailbox it answers through (null: everything at once), the
    // ledger size from which reads use it, the read whose answer is awaited and the context
    // that read's failure is logged under (empty: it is reported).
    std::shared_ptr<TVTRJobMailbox> FJobMailbox;
    int FInlineReadRows = DefaultInlineReadRows;
    quint64 FLedgerGeneration = 0;
    bool FLedgerLoading = false;
    QString FLoadingFailureContext;
    // The import under way.
    struct TRunningImport
    {
        QString RefreshFailureContext;
        QPointer<QObject> Receiver;
        TImportFinished Finished;
        std::shared_ptr<TVTRRequestProgress> Progress;
    };
    std::optional<TRunningImport> FImport;
    // The export under way; Written is ready once its file is done with.
    struct TRunningExport
    {
        QPointer<QObject> Receiver;
        TExportFinished Finished;
        std::shared_future<void> Written;
    };
    std::optional<TRunningExport> FExport;
    // The deletes and edits of this session, the last one last.
    std::vector<TVTRLedgerUndo> FUndo;
    std::optional<TVTRCalculatedWeeklyPlan> FLastPlan;
    bool FLastPlanUsedLivePrices = true;
    QString FRefreshFailureContext;
    TFailureReporter FReportFailure;
    int FAnnouncementDepth = 0;
    // Inside what follows a stored change.
    bool FAfterStore = false;
    bool FFailureShown = false;
};

} // namespace vtr
