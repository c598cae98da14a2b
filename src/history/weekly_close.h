#pragma once

#include "core/clock.h"
#include "core/date_time.h"
#include "core/regional_format.h"
#include "history/history_services.h"
#include "history/portfolio_snapshot.h"
#include "history/request_progress.h"
#include "ledger/portfolio_summary.h"
#include "market/market_records.h"

#include <QList>
#include <QString>

namespace vtr {

// Today's local date when it is a Friday, else the latest Friday before it.
TDateTime MostRecentFriday(const IVTRClock &AClock);
// The calendar date of ADate when it is a Friday, else the first Friday after it.
TDateTime FirstFridayOnOrAfter(TDateTime ADate);

// True when the summary holds metal, or cash, realised gains or net contributions beyond
// 1e-8 CAD either way. A summary with no transactions behind it shows no activity.
bool HasPortfolioActivity(const TVTRPortfolioSummary &ASummary);

// A snapshot (ID 0) of ASummary valued at AClose: dated on the close's WeekEnding, in
// ABaseCurrency, with ASource trimmed and upper-cased. The amounts are the summary's
// display-currency fields, which must already be in ABaseCurrency.
TVTRPortfolioSnapshot BuildSnapshot(const TVTRPortfolioSummary &ASummary,
                                    const TVTRWeeklyClose &AClose, const QString &ASource,
                                    const QString &ABaseCurrency);

// Turns Friday weekly closes into stored snapshots for the performance page: the user's
// "SAVE WEEKLY CLOSE" and the background sync that keeps every Friday since the first
// transaction stored and the three most recent ones fresh. Holds the page's valuation
// context. Runs on the UI thread; each action works out what to request, hands the requests
// to the runner of its services (which may run them on another thread while the page goes
// on) and stores and shows the answers when they are back. Talks to the user only through
// the dialogs and the view of its services.
class TVTRWeeklyCloseController
{
public:
    // ABaseCurrency: the portfolio's base currency until the first SetPortfolioContext. The
    // context starts with no summary (so nothing can be saved or synced), source "SERVER"
    // and the most recent Friday.
    TVTRWeeklyCloseController(const TVTRPortfolioHistoryServices &AServices,
                              const QString &ABaseCurrency);

    // The dashboard's valuation: the summary at today's prices, the gold and silver prices
    // behind it and the USD/CAD rate (CAD per 1 USD, 0 when unknown), all in
    // ABaseCurrency; APriceSource "SERVER" (live quotes) or "MANUAL" (the weekly-close
    // prices the user entered, dated ASnapshotDate). Codes are kept trimmed and upper-cased;
    // the snapshot date becomes the day of ASnapshotDate for a manual source with a date,
    // otherwise the most recent Friday.
    void SetPortfolioContext(const TVTRPortfolioSummary &ASummary, double AGoldPrice,
                             double ASilverPrice, double AUsdCadRate, const QString &ABaseCurrency,
                             const QString &APriceSource, TDateTime ASnapshotDate);

    const TVTRPortfolioSummary &CurrentSummary() const { return FCurrentSummary; }
    double CurrentGoldPrice() const { return FCurrentGoldPrice; }
    double CurrentSilverPrice() const { return FCurrentSilverPrice; }
    double CurrentUsdCadRate() const { return FCurrentUsdCadRate; }
    const QString &CurrentBaseCurrency() const { return FCurrentBaseCurrency; }
    const QString &CurrentPriceSource() const { return FCurrentPriceSource; }
    TDateTime CurrentSnapshotDate() const { return FCurrentSnapshotDate; }

    // Whether "SAVE WEEKLY CLOSE" may run: the current summary shows activity.
    bool SaveEnabled() const;
    // Whether the date picked would be saved from the manual prices instead of the service:
    // a manual source with both prices above 0, dated on the day of APickedDate.
    bool ManualPathApplies(TDateTime APickedDate) const;
    // "Manual fallback ready for <date>  |  Gold <money>  |  Silver <money>".
    QString ManualFallbackText() const;
    // The header's source line for APickedDate.
    QString SourceText(TDateTime APickedDate) const;

    // Values the portfolio as of the Friday APickedDate at its close (from the service, or
    // the manual prices when ManualPathApplies) and stores it, asking before it replaces a
    // stored snapshot. Does nothing while a save runs. Every problem ends as a warning,
    // information or error box; nothing escapes. The save button and the cursor are
    // restored in every case once the answer is stored or the fetch has failed.
    void SaveWeeklyClose(TDateTime APickedDate);
    // A save waits for its request: the save button must stay disabled.
    bool SaveRunning() const { return FSaveRunning; }

    // Fetches and stores the closes of every Friday since the first transaction that has no
    // snapshot yet, and of the three most recent Fridays in any case. Whether a Friday has a
    // snapshot is asked again when its answer is stored, so an older Friday the user saved
    // while the requests ran is left alone. Unless AForce, does nothing within 15 minutes of
    // the last sync (5 when that one met a Friday still being filled). A failed request (or a
    // fetch that gave no answer or could not be started) ends the pass and shows the deferral
    // title; what was saved stays. The answers of a pass are stored in one transaction, so a
    // database error stores none of them; it propagates to the caller (or, for requests run in
    // the background, out of the runner's step) after the sync state is reset. While requests
    // run in the background, the title adds how many Fridays are answered (" 87 of 522").
    void SyncWeeklyCloses(bool AForce);

    bool WeeklySyncLoading() const { return FWeeklySyncLoading; }
    bool WeeklyBackfillPending() const { return FWeeklyBackfillPending; }
    // Local date-time the last sync ended; 0 before the first.
    TDateTime LastWeeklySyncCheck() const { return FLastWeeklySyncCheck; }

private:
    QString FormatMoney(double AAmount) const;
    TVTRWeeklyClose ManualWeeklyClose(TDateTime AFriday) const;
    void SaveWeeklyCloseSteps(TDateTime AFriday, const TVTRWeeklyClose &AClose,
                              const QString &ASource, const QString &ABaseCurrency);

    // One Friday the sync asks for, and whether it is one of the recent Fridays that are
    // fetched again even when stored.
    struct TSyncFriday
    {
        TDateTime Friday = 0;
        bool Recent = false;
    };
    // What the service answered for the Fridays of one pass, in the order asked.
    struct TSyncAnswers
    {
        QList<TVTRWeeklyClose> Closes;
        bool Deferred = false;
        QString Deferral;
    };
    void StartSyncPass(TDateTime AFirstTransactionDate);
    void ApplySyncPass(const QList<TSyncFriday> &AFridays, const TSyncAnswers &AAnswers,
                       const QString &ABaseCurrency);

    TVTRPortfolioHistoryServices FServices;

    TVTRPortfolioSummary FCurrentSummary;
    double FCurrentGoldPrice = 0;
    double FCurrentSilverPrice = 0;
    double FCurrentUsdCadRate = 0;
    QString FCurrentBaseCurrency;
    QString FCurrentPriceSource;
    TDateTime FCurrentSnapshotDate = 0;

    bool FSaveRunning = false;
    bool FWeeklySyncLoading = false;
    bool FWeeklyBackfillPending = false;
    TDateTime FLastWeeklySyncCheck = 0;
    TVTRProgressWatch FSyncProgress;
};

} // namespace vtr
