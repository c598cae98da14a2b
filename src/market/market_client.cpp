#include "market/market_client.h"

#include "core/app_info.h"
#include "core/elided_text.h"
#include "market/json_reading.h"
#include "market/market_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace vtr {

namespace {

using TSteadyClock = std::chrono::steady_clock;

// Long enough to recognise a redirect target in a message, short enough for one line.
constexpr qsizetype LongestShownUrl = 200;

std::once_flag CurlInitOnce;
CURLcode CurlInitResult = CURLE_OK;

// curl_global_init is not thread-safe itself, and the first request may come from any
// thread.
void EnsureCurlInitialized()
{
    std::call_once(CurlInitOnce, [] { CurlInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (CurlInitResult != CURLE_OK)
        throw EVTRHttpError(QString::fromUtf8(curl_easy_strerror(CurlInitResult)));
}

struct TCurlDeleter
{
    void operator()(CURL *AHandle) const { curl_easy_cleanup(AHandle); }
    void operator()(curl_slist *AList) const { curl_slist_free_all(AList); }
};

// State shared with libcurl's callbacks during one transfer.
struct TTransfer
{
    CURL *Handle = nullptr;
    QByteArray Body;
    TSteadyClock::time_point Started;
    // Time the redirects followed so far spent before their requests went out.
    qint64 EarlierConnectMs = 0;
    qint64 ResponseTimeoutMs = 0;
    qint64 ElapsedMs = 0;
    bool TimedOut = false;
    bool TooLarge = false;
};

size_t AppendBody(char *AData, size_t ASize, size_t ACount, void *ATransfer)
{
    auto &transfer = *static_cast<TTransfer *>(ATransfer);
    const size_t bytes = ASize * ACount;
    if (transfer.Body.size() + static_cast<qint64>(bytes) > ApiMaxResponseBytes) {
        transfer.TooLarge = true;
        return 0;
    }
    transfer.Body.append(AData, static_cast<qsizetype>(bytes));
    return bytes;
}

// libcurl has one time-out for the whole transfer; the response time-out starts only once
// the connection (with its TLS handshake) stands and the request goes out, so it is
// enforced here. A connection reused by a redirect stands at once. Over a chain of
// redirects the response time-out bounds the time of all requests together.
int CheckResponseDeadline(void *ATransfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<TTransfer *>(ATransfer);
    curl_off_t readyUs = 0;
    curl_easy_getinfo(transfer.Handle, CURLINFO_PRETRANSFER_TIME_T, &readyUs);
    if (readyUs <= 0)
        return 0;
    const qint64 elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 TSteadyClock::now() - transfer.Started)
                                 .count();
    if (elapsedMs - transfer.EarlierConnectMs - readyUs / 1000 <= transfer.ResponseTimeoutMs)
        return 0;
    transfer.TimedOut = true;
    transfer.ElapsedMs = elapsedMs;
    return 1;
}

void SetOption(CURL *AHandle, CURLoption AOption, long AValue)
{
    curl_easy_setopt(AHandle, AOption, AValue);
}

[[noreturn]] void Fail(const char *AMessage)
{
    throw EVTRMarketDataError(QString::fromUtf8(AMessage));
}

QJsonObject ParseObject(const QString &ABody, const char *AInvalidMessage)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(ABody.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        Fail(AInvalidMessage);
    return document.object();
}

bool IsCurrency(const QString &ACode)
{
    return ACode == QLatin1String("CAD") || ACode == QLatin1String("USD");
}

QString NormalizedOrigin(const QString &AOrigin)
{
    QString origin = AOrigin.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

// One quote of the current-price answer: AMember's AValueKey and its "updatedAt" time
// (ADefaultTime when the answer gives none). A member that is not an object leaves the
// quote absent; a value of 0 or less is present but unusable, one above 0 outside ARange
// is unreadable.
void ReadQuote(const QJsonValue &AData, const char *AMember, const char *AValueKey,
               TVTRPlausibleRange ARange, TDateTime ADefaultTime, bool &AHas, double &AValue,
               TDateTime &ATime)
{
    const QJsonValue quote = AData[QLatin1String(AMember)];
    if (!quote.isObject())
        return;
    AValue = JsonNumber(quote, AValueKey, ARange);
    ATime = ParseApiTimestamp(JsonText(quote, "updatedAt"), ADefaultTime);
    AHas = AValue > 0;
}

// The service's clock may run a little ahead of ours, but not by more than a day: a time
// beyond that is a broken answer, and stored it would outrank every later genuine quote.
bool IsTooFarAhead(TDateTime AUtc, const IVTRClock &AClock)
{
    return AUtc > AClock.NowUtc() + 1;
}

// A code the service sent, fit for a one-line message: unprintable characters as "\\u"
// and four hex digits, and at most a few characters before an ellipsis.
QString ShownCode(const QString &ACode)
{
    constexpr int MaxShown = 8;
    const QList<uint> points = ACode.toUcs4();
    QString shown;
    for (qsizetype i = 0; i < points.size() && i < MaxShown; ++i) {
        const char32_t point = points[i];
        if (QChar::isPrint(point))
            shown += QString::fromUcs4(&point, 1);
        else
            shown += QStringLiteral("\\u%1").arg(uint(point), 4, 16, QLatin1Char('0'));
    }
    if (points.size() > MaxShown)
        shown += QChar(0x2026);
    return shown;
}

// Same scheme, host and port; a port left out is the scheme's own.
bool IsSameOrigin(const QUrl &ALeft, const QUrl &ARight)
{
    const auto defaultPort = [](const QUrl &AUrl) {
        return AUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    };
    return ALeft.scheme().compare(ARight.scheme(), Qt::CaseInsensitive) == 0
        && ALeft.host().compare(ARight.host(), Qt::CaseInsensitive) == 0
        && ALeft.port(defaultPort(ALeft)) == ARight.port(defaultPort(ARight));
}

} // namespace

QString ApiOriginFromEnvironment()
{
    const QString origin = NormalizedOrigin(qEnvironmentVariable(ApiOriginVariable));
    return origin.isEmpty() ? QString::fromLatin1(DefaultApiOriginText) : origin;
}

TVTRMarketClient::TVTRMarketClient(const IVTRClock &AClock)
    : TVTRMarketClient(AClock, ApiOriginFromEnvironment())
{ }

TVTRMarketClient::TVTRMarketClient(const IVTRClock &AClock, const QString &AOrigin,
                                   int AConnectTimeoutMs, int AResponseTimeoutMs)
    : FClock(AClock)
    , FApiBaseUrl(NormalizedOrigin(AOrigin) + QLatin1String(ApiBasePath))
    , FConnectTimeoutMs(AConnectTimeoutMs)
    , FResponseTimeoutMs(AResponseTimeoutMs)
{ }

QString TVTRMarketClient::ApiGet(const QString &AUrl) const
{
    EnsureCurlInitialized();
    const std::unique_ptr<CURL, TCurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw EVTRHttpError(QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
    CURL *curl = handle.get();

    // An empty "Accept:" removes the one header libcurl would add on its own.
    const std::unique_ptr<curl_slist, TCurlDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    const QByteArray url = AUrl.toUtf8();
    const QByteArray userAgent = QByteArrayLiteral("VantrellPlanner/") + VersionText;
    char errorText[CURL_ERROR_SIZE] = {};
    TTransfer transfer;
    transfer.Handle = curl;
    transfer.ResponseTimeoutMs = FResponseTimeoutMs;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    SetOption(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Signals would disturb other threads; several requests may run at once.
    SetOption(curl, CURLOPT_NOSIGNAL, 1L);
    SetOption(curl, CURLOPT_CONNECTTIMEOUT_MS, FConnectTimeoutMs);
    // A backstop: the connection and the response each stay within their own limit.
    SetOption(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(FConnectTimeoutMs) + FResponseTimeoutMs);
    SetOption(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckResponseDeadline);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ApiMaxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one by one, so that none leads away from the service's
    // own origin: another host's prices must never be taken for the service's.
    SetOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
    SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);

    const QUrl origin(FApiBaseUrl);
    long status = 0;
    // The response time-out bounds the whole call, however many redirects it follows.
    transfer.Started = TSteadyClock::now();
    for (int redirects = 0;; ++redirects) {
        transfer.Body.clear();
        const CURLcode result = curl_easy_perform(curl);
        if (result != CURLE_OK) {
            if (transfer.TimedOut)
                throw EVTRHttpError(
                    QStringLiteral(
                        "Operation timed out after %1 milliseconds with %2 bytes received")
                        .arg(transfer.ElapsedMs)
                        .arg(transfer.Body.size()));
            if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
                throw EVTRHttpError(QString::fromUtf8(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED)));
            throw EVTRHttpError(
                QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result)));
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        const char *location = nullptr;
        if (status < 300 || status > 399
            || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
            break;
        const QString next = QString::fromUtf8(location);
        if (!IsSameOrigin(QUrl(next), origin))
            throw EVTRMarketDataError(QStringLiteral("The Vantrell API redirected the request to "
                                                     "another origin (%1); the redirect was not "
                                                     "followed.")
                                          .arg(ElidedText(next, LongestShownUrl)));
        if (redirects == ApiMaxRedirects)
            throw EVTRHttpError(
                QStringLiteral("Maximum (%1) redirects followed").arg(ApiMaxRedirects));
        curl_off_t readyUs = 0;
        curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &readyUs);
        transfer.EarlierConnectMs += readyUs / 1000;
        // libcurl copies the text, so the next round may reuse the buffer.
        curl_easy_setopt(curl, CURLOPT_URL, next.toUtf8().constData());
    }
    // Whatever charset the response declares, the service speaks UTF-8.
    const QString body = QString::fromUtf8(transfer.Body);
    if (status >= 200 && status <= 299)
        return body;
    if (body.trimmed().isEmpty())
        throw EVTRMarketDataError(QStringLiteral("Vantrell API returned HTTP %1.").arg(status));
    throw EVTRMarketDataError(
        QStringLiteral("Vantrell API returned HTTP %1: %2").arg(status).arg(body));
}

TVTRApiHealth TVTRMarketClient::FetchApiHealth() const
{
    TVTRApiHealth health;
    const QJsonObject root = ParseObject(ApiGet(FApiBaseUrl + QLatin1String("/health")),
                                         "The Vantrell API returned invalid health-check JSON.");
    health.OK = JsonFlagOrDefault(root, "ok", false);
    health.ServiceName = JsonText(root, "service");
    health.Version = JsonText(root, "version");
    health.DatabaseStatus = JsonText(root, "database");
    health.DailyHistoryEnabled = JsonFlagOrDefault(root, "dailyHistoryEnabled", false);
    health.DailyBackfillEnabled = JsonFlagOrDefault(root, "dailyBackfillEnabled", false);
    health.MetalsApiKeyConfigured = JsonFlagOrDefault(root, "metalsApiKeyConfigured", false);
    health.CheckedUTC = FClock.NowUtc();
    if (!health.OK)
        Fail("The Vantrell API health check reported a failure.");
    return health;
}

TVTRMarketSnapshot TVTRMarketClient::FetchCurrentPrices(const QString &ACurrency) const
{
    const QString currency = ACurrency.trimmed().toUpper();
    if (!IsCurrency(currency))
        Fail("Market quote currency must be CAD or USD.");

    const QJsonObject root = ParseObject(
        ApiGet(QStringLiteral("%1/current-prices?currency=%2").arg(FApiBaseUrl, currency)),
        "The Vantrell API returned invalid current-price JSON.");
    if (!JsonFlag(root, "ok"))
        Fail("The Vantrell API rejected the current-price request.");
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        Fail("The current-price response does not contain a data object.");

    TVTRMarketSnapshot snapshot;
    // Blanks around a code never carry meaning, and the cache only takes a bare code.
    snapshot.QuoteCurrency = JsonText(data, "currency").trimmed().toUpper();
    if (snapshot.QuoteCurrency.isEmpty())
        snapshot.QuoteCurrency = currency;
    // Quotes in another currency than asked for are of no use to the caller, and taken as
    // they are they would be stored and shown as the wrong currency's.
    if (snapshot.QuoteCurrency != currency)
        throw EVTRMarketDataError(QStringLiteral("The Vantrell API answered in %1 instead of %2.")
                                      .arg(ShownCode(snapshot.QuoteCurrency), currency));
    snapshot.RetrievedUTC = ParseApiTimestamp(JsonText(data, "fetchedUtc"), FClock.NowUtc());

    ReadQuote(data, "gold", "price", PlausiblePrice, snapshot.RetrievedUTC, snapshot.HasGoldPrice,
              snapshot.GoldPrice, snapshot.GoldQuoteUTC);
    ReadQuote(data, "silver", "price", PlausiblePrice, snapshot.RetrievedUTC,
              snapshot.HasSilverPrice, snapshot.SilverPrice, snapshot.SilverQuoteUTC);
    ReadQuote(data, "fx", "usdCad", PlausibleUsdCadRate, snapshot.RetrievedUTC,
              snapshot.HasUSDCADRate, snapshot.USDCADRate, snapshot.USDCADRateDate);
    if (IsTooFarAhead(snapshot.RetrievedUTC, FClock) || IsTooFarAhead(snapshot.GoldQuoteUTC, FClock)
        || IsTooFarAhead(snapshot.SilverQuoteUTC, FClock)
        || IsTooFarAhead(snapshot.USDCADRateDate, FClock))
        Fail("The Vantrell API returned invalid current-price JSON.");
    if (!snapshot.HasAnyData())
        Fail("The current-price response contains no usable market data.");
    return snapshot;
}

TVTRWeeklyClose TVTRMarketClient::FetchWeeklyClose(TDateTime AWeekEnding,
                                                   const QString &ACurrency) const
{
    const TDateTime friday = DateOf(AWeekEnding);
    if (IsoWeekday(friday) != 5)
        Fail("The weekly-close date must be a Friday.");
    if (friday > FClock.TodayValue())
        Fail("A future weekly-close date cannot be requested.");
    const QString currency = ACurrency.trimmed().toUpper();
    if (!IsCurrency(currency))
        Fail("Weekly-close currency must be CAD or USD.");

    // No currency in the request: the answer carries both closes.
    const QJsonObject root = ParseObject(ApiGet(QStringLiteral("%1/weekly-close?weekEnding=%2")
                                                    .arg(FApiBaseUrl, FormatIsoDate(friday))),
                                         "The Vantrell API returned invalid weekly-close JSON.");
    if (!JsonFlag(root, "ok"))
        Fail("The Vantrell API rejected the weekly-close request.");

    TVTRWeeklyClose close;
    close.Available = JsonFlagOrDefault(root, "available", true);
    close.BackfillPending = JsonFlag(root, "backfillPending");
    close.StatusMessage = JsonText(root, "message");
    close.WeekEnding = ParseApiDate(JsonText(root, "weekEnding"));
    close.QuoteCurrency = currency;
    if (!close.Available) {
        if (close.WeekEnding <= 0)
            close.WeekEnding = friday;
        return close;
    }

    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        Fail("The weekly-close response does not contain a data object.");
    close.WeekEnding = ParseApiDate(JsonText(data, "weekEnding"));
    close.CacheHit = JsonFlag(data, "cacheHit");

    const QJsonValue gold = data[QLatin1String("gold")];
    const QJsonValue silver = data[QLatin1String("silver")];
    const QJsonValue fx = data[QLatin1String("fx")];
    if (!gold.isObject() || !silver.isObject() || !fx.isObject())
        Fail("The weekly-close response is incomplete.");
    close.GoldUSDPrice = JsonNumber(gold, "usdClose", PlausiblePrice);
    close.GoldCADPrice = JsonNumber(gold, "cadClose", PlausiblePrice);
    close.GoldSourceDate = ParseApiDate(JsonText(gold, "sourceDate"));
    close.SilverUSDPrice = JsonNumber(silver, "usdClose", PlausiblePrice);
    close.SilverCADPrice = JsonNumber(silver, "cadClose", PlausiblePrice);
    close.SilverSourceDate = ParseApiDate(JsonText(silver, "sourceDate"));
    close.USDCADRate = JsonNumber(fx, "usdCad", PlausibleUsdCadRate);
    close.FxSourceDate = ParseApiDate(JsonText(fx, "sourceDate"));

    const bool inUsd = currency == QLatin1String("USD");
    close.GoldPrice = inUsd ? close.GoldUSDPrice : close.GoldCADPrice;
    close.SilverPrice = inUsd ? close.SilverUSDPrice : close.SilverCADPrice;

    const QJsonValue sources = data[QLatin1String("sources")];
    if (sources.isObject()) {
        close.MetalsProvider = JsonText(sources, "metals");
        close.FxProvider = JsonText(sources, "fx");
    }
    close.FetchedUTC = ParseApiTimestamp(JsonText(data, "fetchedUtc"), FClock.NowUtc());
    if (IsTooFarAhead(close.FetchedUTC, FClock))
        Fail("The Vantrell API returned invalid weekly-close JSON.");
    if (close.WeekEnding <= 0)
        close.WeekEnding = friday;
    if (close.GoldPrice <= 0 || close.SilverPrice <= 0 || close.USDCADRate <= 0)
        Fail("The weekly-close response contains invalid prices or FX data.");
    // Closes are stored under the Friday they belong to: a close of another day would
    // replace that Friday's snapshot, or store one for a day that has not come yet.
    if (DateOf(close.WeekEnding) != friday)
        throw EVTRMarketDataError(
            QStringLiteral(
                "The Vantrell API returned the weekly close of %1 when %2 was asked for.")
                .arg(FormatIsoDate(close.WeekEnding), FormatIsoDate(friday)));
    return close;
}

TVTRDailyBars TVTRMarketClient::FetchDailyBars(const QString &ASymbol, TDateTime AStartDate,
                                               TDateTime AEndDate, const QString &ACurrency,
                                               TVTRDailyBarsStatus &AStatus) const
{
    AStatus = TVTRDailyBarsStatus();
    const QString symbol = ASymbol.trimmed().toUpper();
    const QString currency = ACurrency.trimmed().toUpper();
    if (symbol != QLatin1String("XAU") && symbol != QLatin1String("XAG"))
        Fail("Daily-bar symbol must be XAU or XAG.");
    if (!IsCurrency(currency))
        Fail("Daily-bar currency must be CAD or USD.");
    const TDateTime startDate = DateOf(AStartDate);
    const TDateTime endDate = DateOf(AEndDate);
    if (startDate <= 0)
        Fail("A daily-bar start date is required.");
    if (startDate > endDate)
        Fail("The daily-bar end date cannot be before the start date.");

    const QJsonObject root
        = ParseObject(ApiGet(QStringLiteral("%1/daily-bars?symbol=%2&from=%3&to=%4&currency=%5")
                                 .arg(FApiBaseUrl, symbol, FormatIsoDate(startDate),
                                      FormatIsoDate(endDate), currency)),
                      "The Vantrell API returned invalid daily-bar JSON.");
    if (!JsonFlag(root, "ok"))
        Fail("The Vantrell API rejected the daily-bar request.");

    TVTRDailyBarsStatus status;
    status.CacheHit = JsonFlag(root, "cacheHit");
    status.Complete = JsonFlagOrDefault(root, "complete", status.CacheHit);
    status.BackfillPending = JsonFlag(root, "backfillPending");
    status.FromDate = ParseApiDate(JsonText(root, "from"));
    status.ToDate = ParseApiDate(JsonText(root, "to"));

    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isArray())
        Fail("The daily-bar response does not contain a data array.");
    const QJsonArray rows = data.toArray();
    TVTRDailyBars bars;
    bars.reserve(rows.size());
    for (const QJsonValue row : rows) {
        if (!row.isObject())
            Fail("The daily-bar response contains an invalid row.");
        TVTRDailyBar bar;
        bar.BarDate = ParseApiDate(JsonText(row, "date"));
        bar.OpenPrice = JsonNumber(row, "open", PlausiblePrice);
        bar.HighPrice = JsonNumber(row, "high", PlausiblePrice);
        bar.LowPrice = JsonNumber(row, "low", PlausiblePrice);
        bar.ClosePrice = JsonNumber(row, "close", PlausiblePrice);
        bar.OpenUSD = JsonOptionalNumber(row, "openUsd", PlausiblePrice);
        bar.HighUSD = JsonOptionalNumber(row, "highUsd", PlausiblePrice);
        bar.LowUSD = JsonOptionalNumber(row, "lowUsd", PlausiblePrice);
        bar.CloseUSD = JsonOptionalNumber(row, "closeUsd", PlausiblePrice);
        bar.OpenCAD = JsonOptionalNumber(row, "openCad", PlausiblePrice);
        bar.HighCAD = JsonOptionalNumber(row, "highCad", PlausiblePrice);
        bar.LowCAD = JsonOptionalNumber(row, "lowCad", PlausiblePrice);
        bar.CloseCAD = JsonOptionalNumber(row, "closeCad", PlausiblePrice);
        bar.USDCADRate = JsonOptionalNumber(row, "usdCad", PlausibleUsdCadRate);
        bar.FxSourceDate = ParseApiDate(JsonText(row, "fxSourceDate"));
        bar.MetalsProvider = JsonText(row, "metalsProvider");
        bar.FxProvider = JsonText(row, "fxProvider");
        if (bar.BarDate <= 0)
            Fail("The daily-bar response contains an invalid date.");
        // A day that has not come yet has no close: such a row is a broken answer, and kept
        // it would stand as the latest close of every chart and series. It is passed over
        // like a cached quote from the future.
        if (bar.BarDate > FClock.TodayValue())
            continue;
        bars.append(std::move(bar));
    }
    AStatus = status;
    return bars;
}

} // namespace vtr
