#pragma once

#include "core/base_currency.h"
#include "core/job_mailbox.h"
#include "core/regional_format.h"
#include "market/market_records.h"

#include <QObject>
#include <QString>

#include <memory>

namespace vtr {

class TVTRJobInbox;
class TVTRMarketClient;
class TVTRMarketMessage;
class TVTRPortfolioSession;

// The live market of a session: the cached quotes at start, a background refresh on demand
// and on a timer, and the status line that goes with them. A live answer in the session's
// base currency is cached in the database and then handed to the session; an answer to a
// request of the old currency (the currency changed while it ran) is dropped and the new one
// asked for. A new base currency shows its cached quotes and asks for live ones at once.
//
// Its signals say what a market bar shows: a refresh running, its status text and hint. The
// results of its jobs come back through a job inbox, which hands them to HandleMessage.
// UI thread only.
class TVTRMarketFeed : public QObject
{
    Q_OBJECT

public:
    // ASession and AFormat must outlive the feed; AClient is shared with the jobs, which may
    // outlive it, and so may AInbox: a result that arrives after the feed is gone is dropped.
    TVTRMarketFeed(TVTRPortfolioSession &ASession, std::shared_ptr<const TVTRMarketClient> AClient,
                   TVTRJobInbox &AInbox, const TVTRRegionalFormat &AFormat,
                   QObject *AParent = nullptr);
    ~TVTRMarketFeed() override;

    // Refreshes every AMinutes minutes from now on.
    void StartTimer(int AMinutes);
    bool RefreshInProgress() const { return FRefreshInProgress; }

    // Starts one background refresh unless one runs. A job that
    // cannot be started is told in the status line and thrown.
    void Refresh();
    // Shows the cached quotes of the base currency, if any, with the cache's status line.
    // Database errors come out.
    void LoadCachedQuotes();
    // A refresh's result, as the inbox hands it over.
    void HandleMessage(const TVTRMarketMessage &AMessage);

signals:
    void RefreshStarted();
    // The refresh ended, whatever its outcome.
    void RefreshEnded();
    void StatusChanged(const QString &AText, const QString &AHint);
    // The status text alone, its hint kept.
    void StatusTextChanged(const QString &AText);
    // The service answered a refresh with quotes.
    void ServiceAnswered();

private:
    // Caches live quotes, then shows them. While another program holds the database the
    // save is tried again a little later, ARetriesLeft more times, instead of making the
    // window wait for the lock; quotes of a newer answer (AGeneration behind
    // FLiveQuotesGeneration) end the retries.
    void StoreLiveQuotes(const TVTRMarketSnapshot &ASnapshot, quint64 AGeneration,
                         int ARetriesLeft);
    void ShowQuotes(const TVTRMarketSnapshot &ASnapshot, bool AFromCache);

    TVTRPortfolioSession &FSession;
    std::shared_ptr<const TVTRMarketClient> FClient;
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    const TVTRRegionalFormat &FFormat;
    bool FRefreshInProgress = false;
    // The currency the running (or last) refresh asked for.
    TVTRBaseCurrency FRequestedCurrency = TVTRBaseCurrency::CAD;
    // Counts the live answers received, so a late cache retry never stores older quotes
    // over newer ones.
    quint64 FLiveQuotesGeneration = 0;
};

} // namespace vtr
