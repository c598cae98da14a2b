#include "session/market_feed.h"

#include "core/errors.h"
#include "core/log.h"
#include "market/market_client.h"
#include "market/market_text.h"
#include "session/job_inbox.h"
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
                               TVTRJobInbox &AInbox, const TVTRRegionalFormat &AFormat,
                               QObject *AParent)
    : QObject(AParent)
    , FSession(ASession)
    , FClient(std::move(AClient))
    , FMailbox(AInbox.Mailbox())
    , FFormat(AFormat)
{
    AInbox.Handle(WM_MARKET_REFRESH_DONE, this, [this](QEvent &AEvent) {
        HandleMessage(static_cast<const TVTRMarketMessage &>(AEvent));
    });
    connect(&FSession, &TVTRPortfolioSession::QuotesOutdated, this, [this] {
        // The old currency's quotes are gone: the new one's cache, then its live quotes, each
        // tried whatever the other does. The status line tells a refresh that cannot start;
        // a cache that cannot be read only costs the wait for the live quotes.
        RunLoggingFailure(QStringLiteral("Cached market data after a currency change"),
                          [this] { LoadCachedQuotes(); });
        RunLoggingFailure(QStringLiteral("Market refresh after a currency change"),
                          [this] { Refresh(); });
    });
}

TVTRMarketFeed::~TVTRMarketFeed() = default;

void TVTRMarketFeed::StartTimer(int AMinutes)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("MarketRefreshTimer"));
    timer->setInterval(AMinutes * 60000);
    connect(timer, &QTimer::timeout, this, [this] {
        // The status line tells a refresh that cannot start.
        RunLoggingFailure(QStringLiteral("Timed market refresh"), [this] { Refresh(); });
    });
    timer->start();
}

void TVTRMarketFeed::Refresh()
{
    if (FRefreshInProgress)
        return;
    FRefreshInProgress = true;
    FRequestedCurrency = FSession.BaseCurrency();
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
    if (FRequestedCurrency != FSession.BaseCurrency()) {
        // The base currency changed while the request ran: whatever it brought is of the old
        // one, so it is neither stored nor shown, and the new one is asked for.
        Refresh();
        return;
    }

    const QString error = AMessage.ErrorMessage.trimmed();
    if (!error.isEmpty()) {
        LogWarn(QStringLiteral("Live market refresh failed: ") + error);
        emit StatusChanged(RefreshFailedStatus(FSession.MarketSnapshot().HasAnyData()), error);
        return;
    }
    if (AMessage.Snapshot.QuoteCurrency.compare(FSession.BaseCurrencyCode(), Qt::CaseInsensitive)
        != 0) {
        // Quotes in another currency than asked for would value the portfolio wrongly.
        const QString wrong
            = QStringLiteral("The Vantrell API answered in %1 when %2 was asked for.")
                  .arg(AMessage.Snapshot.QuoteCurrency, FSession.BaseCurrencyCode());
        LogWarn(QStringLiteral("Live market refresh failed: ") + wrong);
        emit StatusChanged(RefreshFailedStatus(FSession.MarketSnapshot().HasAnyData()), wrong);
        return;
    }
    StoreLiveQuotes(AMessage.Snapshot, ++FLiveQuotesGeneration, LiveQuotesCacheRetries);
    emit ServiceAnswered();
}

void TVTRMarketFeed::StoreLiveQuotes(const TVTRMarketSnapshot &ASnapshot, quint64 AGeneration,
                                     int ARetriesLeft)
{
    // Newer quotes, or a new base currency, make these of no use.
    if (AGeneration != FLiveQuotesGeneration
        || ASnapshot.QuoteCurrency.compare(FSession.BaseCurrencyCode(), Qt::CaseInsensitive) != 0)
        return;
    try {
        FSession.Database().SaveMarketSnapshot(ASnapshot);
    } catch (const EVTRDatabaseBusyError &busy) {
        if (ARetriesLeft > 0) {
            QTimer::singleShot(LiveQuotesCacheRetryMilliseconds, this,
                               [this, ASnapshot, AGeneration, ARetriesLeft] {
                                   StoreLiveQuotes(ASnapshot, AGeneration, ARetriesLeft - 1);
                               });
            return;
        }
        LogException(QStringLiteral("Saving live market cache"), busy);
        emit StatusTextChanged(QStringLiteral("Market data received but cache failed"));
        return;
    } catch (const std::exception &saveError) {
        LogException(QStringLiteral("Saving live market cache"), saveError);
        emit StatusTextChanged(QStringLiteral("Market data received but cache failed"));
        return;
    }
    ShowQuotes(ASnapshot, false);
}

void TVTRMarketFeed::ShowQuotes(const TVTRMarketSnapshot &ASnapshot, bool AFromCache)
{
    // The quotes are merged and shown before the portfolio is valued at them; only that
    // can fail here, and the quotes stay.
    RunLoggingFailure(QStringLiteral("Valuing the portfolio at new market data"),
                      [&] { FSession.ApplyMarketSnapshot(ASnapshot); });
    const QString warning = ASnapshot.WarningMessage.trimmed();
    emit StatusChanged(
        FormatMarketStatus(FSession.MarketSnapshot().RetrievedUTC, AFromCache, warning, FFormat),
        warning);
}

} // namespace vtr
