#include "session/market_feed.h"

#include "core/errors.h"
#include "core/log.h"
#include "market/market_client.h"
#include "market/market_text.h"
#include "session/portfolio_session.h"
#include "session/service_messages.h"
#include "storage/database.h"

#include <QTimer>

namespace vtr {

namespace {

// A live cache save that finds the database held by another program is tried again this
// often, for about five seconds in all, each try waiting only the connection's short busy
// timeout.
constexpr int LiveQuotesCacheRetries = 20;
constexpr int LiveQuotesCacheRetryMilliseconds = 250;

} // namespace

TVTRMarketFeed::TVTRMarketFeed(TVTRPortfolioSession &ASession,
                               std::shared_ptr<const TVTRMarketClient> AClient,
                               std::shared_ptr<TVTRJobMailbox> AMailbox,
                               const TVTRRegionalFormat &AFormat, QObject *AParent)
    : QObject(AParent)
    , FSession(ASession)
    , FClient(std::move(AClient))
    , FMailbox(std::move(AMailbox))
    , FFormat(AFormat)
{
    connect(&FSession, &TVTRPortfolioSession::QuotesOutdated, this, [this] {
        // The old currency's quotes are gone; its failures are the status line's to tell.
        try {
            LoadCachedQuotes();
            Refresh();
        } catch (const std::exception &error) {
            LogException(QStringLiteral("Market data after a currency change"), error);
        }
    });
}

TVTRMarketFeed::~TVTRMarketFeed() = default;

void TVTRMarketFeed::StartTimer(int AMinutes)
{
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("MarketRefreshTimer"));
    FTimer->setInterval(AMinutes * 60000);
    connect(FTimer, &QTimer::timeout, this, [this] {
        try {
            Refresh();
        } catch (const std::exception &error) {
            LogException(QStringLiteral("Timed market refresh"), error);
        }
    });
    FTimer->start();
}

void TVTRMarketFeed::Stop() noexcept
{
    FStopped = true;
    if (FTimer)
        FTimer->stop();
}

void TVTRMarketFeed::Refresh()
{
    if (FStopped || FRefreshInProgress)
        return;
    FRefreshInProgress = true;
    emit RefreshStarted();
    try {
        StartBackgroundJob(FMailbox, [client = FClient, currency = FSession.BaseCurrencyCode()] {
            return FetchMarketMessage(*client, currency);
        });
    } catch (const std::exception &error) {
        // No job runs: a refresh stuck "in progress" would block every later one.
        FRefreshInProgress = false;
        emit RefreshEnded();
        emit StatusChanged(RefreshFailedStatus(FSession.MarketSnapshot().HasAnyData()),
                           QString::fromUtf8(error.what()));
        throw;
    }
}

void TVTRMarketFeed::LoadCachedQuotes()
{
    TVTRMarketSnapshot cached;
    if (FSession.Database().TryLoadMarketSnapshot(FSession.BaseCurrencyCode(), cached))
        ShowQuotes(cached, true);
}

void TVTRMarketFeed::HandleMessage(const TVTRMarketMessage &AMessage)
{
    FRefreshInProgress = false;
    emit RefreshEnded();
    if (FStopped)
        return;

    const QString error = AMessage.ErrorMessage.trimmed();
    if (!error.isEmpty()) {
        LogWarn(QStringLiteral("Live market refresh failed: ") + error);
        emit StatusChanged(RefreshFailedStatus(FSession.MarketSnapshot().HasAnyData()), error);
        return;
    }
    if (AMessage.Snapshot.QuoteCurrency.compare(FSession.BaseCurrencyCode(), Qt::CaseInsensitive)
        != 0) {
        // The base currency changed while the request ran: these quotes are for the old
        // one, so they are neither stored nor shown.
        Refresh();
        return;
    }
    StoreLiveQuotes(AMessage.Snapshot, ++FLiveQuotesGeneration, LiveQuotesCacheRetries);
    emit ServiceAnswered();
}

void TVTRMarketFeed::StoreLiveQuotes(const TVTRMarketSnapshot &ASnapshot, quint64 AGeneration,
                                     int ARetriesLeft)
{
    if (FStopped || AGeneration != FLiveQuotesGeneration)
        return;
    try {
        FSession.Database().SaveMarketSnapshot(ASnapshot);
        ShowQuotes(ASnapshot, false);
        return;
    } catch (const EVTRDatabaseBusyError &busy) {
        if (ARetriesLeft > 0) {
            QTimer::singleShot(LiveQuotesCacheRetryMilliseconds, this,
                               [this, ASnapshot, AGeneration, ARetriesLeft] {
                                   StoreLiveQuotes(ASnapshot, AGeneration, ARetriesLeft - 1);
                               });
            return;
        }
        LogException(QStringLiteral("Saving live market cache"), busy);
    } catch (const std::exception &saveError) {
        LogException(QStringLiteral("Saving live market cache"), saveError);
    }
    emit StatusTextChanged(QStringLiteral("Market data received but cache failed"));
}

void TVTRMarketFeed::ShowQuotes(const TVTRMarketSnapshot &ASnapshot, bool AFromCache)
{
    FSession.ApplyMarketSnapshot(ASnapshot);
    const QString warning = ASnapshot.WarningMessage.trimmed();
    emit StatusChanged(
        FormatMarketStatus(FSession.MarketSnapshot().RetrievedUTC, AFromCache, warning, FFormat),
        warning);
}

} // namespace vtr
