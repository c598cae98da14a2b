/*
 * Answers four GET requests below ServiceBasePath with JSON built from a seeded
 * TVTRSyntheticHistory, and can inject fault answers. Mount installs a pre-routing hook that sends
 * every request through ApplyFaults first; when a fault answers, routing stops there, otherwise
 * the request reaches one of the Answer methods. Each Answer method checks its query parameters,
 * replying with a 400 JSON error carrying ok false, then reads days from FHistory and converts
 * US-dollar prices to Canadian ones with that day's rate. The injected FNow clock decides what
 * "now" and "today" are in every answer. FStopLock, FStopping and FStopSignal let Shutdown cut
 * delays short.
 */
#include "market_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace vtr::service {

namespace {

using THandled = httplib::Server::HandlerResponse;

constexpr const char *JsonContentType = "application/json; charset=utf-8";
// How many of the most recent days an incomplete daily range lacks.
constexpr qsizetype MissingRecentDays = 5;

QString IsoDate(const QDate &ADate)
{
    return ADate.toString(QStringLiteral("yyyy-MM-dd"));
}

// Converts to UTC first, then formats with milliseconds and a trailing Z, so a local-time input
// still yields a UTC stamp.
QString IsoUtc(const QDateTime &AUtc)
{
    return AUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Strict "yyyy-mm-dd"; an invalid QDate otherwise.
QDate ReadDate(const std::string &AText)
{
    // The pattern demands exactly four, two and two digits, so a one-digit month or a trailing
    // time is rejected. fromString then rejects impossible dates such as month 13, which also
    // yields an invalid QDate.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = QString::fromStdString(AText);
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// A missing parameter yields an empty string, which then fails the callers' checks. Trimming and
// uppercasing let " cad" match "CAD".
QString Param(const httplib::Request &ARequest, const char *AName)
{
    return QString::fromStdString(ARequest.get_param_value(AName)).trimmed().toUpper();
}

void SendJson(httplib::Response &AResponse, const QJsonObject &ABody, int AStatus = 200)
{
    AResponse.status = AStatus;
    AResponse.set_content(QJsonDocument(ABody).toJson(QJsonDocument::Compact).toStdString(),
                          JsonContentType);
}

void SendError(httplib::Response &AResponse, int AStatus, const QString &AMessage)
{
    SendJson(AResponse,
             QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), AMessage}},
             AStatus);
}

// Exact comparison; callers pass values already uppercased by Param.
bool IsCurrency(const QString &ACode)
{
    return ACode == QLatin1String("CAD") || ACode == QLatin1String("USD");
}

QString MetalsProvider(std::uint64_t ASeed)
{
    return QStringLiteral("Synthetic metals history (seed %1)").arg(ASeed);
}

QString FxProvider(std::uint64_t ASeed)
{
    return QStringLiteral("Synthetic USD/CAD history (seed %1)").arg(ASeed);
}

} // namespace

// FHistory is initialised from FOptions.Seed. This works because members initialise in declaration
// order and FOptions is declared before FHistory.
TVTRMarketService::TVTRMarketService(TVTRServiceOptions AOptions, TNow ANow)
    : FOptions(std::move(AOptions))
    , FNow(std::move(ANow))
    , FHistory(FOptions.Seed)
{ }

// The pre-routing hook runs for every request, unknown paths included; returning Handled skips
// routing entirely. Every handler captures this, so the service must outlive the server.
void TVTRMarketService::Mount(httplib::Server &AServer)
{
    const std::string base = ServiceBasePath;
    AServer.set_pre_routing_handler(
        [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
            return ApplyFaults(ARequest, AResponse) ? THandled::Handled : THandled::Unhandled;
        });
    AServer.Get(base + "/health",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerHealth(ARequest, AResponse);
                });
    AServer.Get(base + "/current-prices",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerCurrentPrices(ARequest, AResponse);
                });
    AServer.Get(base + "/weekly-close",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerWeeklyClose(ARequest, AResponse);
                });
    AServer.Get(base + "/daily-bars",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerDailyBars(ARequest, AResponse);
                });
}

// The flag is set under FStopLock, so a delayed request checking the predicate cannot miss it. The
// notification then wakes every request already waiting.
void TVTRMarketService::Shutdown()
{
    {
        const std::lock_guard lock(FStopLock);
        FStopping = true;
    }
    FStopSignal.notify_all();
}

bool TVTRMarketService::ApplyFaults(const httplib::Request &, httplib::Response &AResponse)
{
    // The wait ends early once FStopping is set, and after Shutdown every later delay returns at
    // once. The delay applies before the other faults and before normal answers alike.
    if (FOptions.DelayMs > 0) {
        std::unique_lock lock(FStopLock);
        FStopSignal.wait_for(lock, std::chrono::milliseconds(FOptions.DelayMs),
                             [this] { return FStopping; });
    }
    // The forced status answers every path, unknown ones included. With an empty HttpBody, no
    // content is set at all.
    if (FOptions.HttpStatus > 0) {
        AResponse.status = FOptions.HttpStatus;
        if (!FOptions.HttpBody.isEmpty()) {
            // A body whose first non-blank character is '{' is labelled as JSON; any other body is
            // labelled as plain text.
            const bool json = FOptions.HttpBody.trimmed().startsWith(QLatin1Char('{'));
            AResponse.set_content(FOptions.HttpBody.toStdString(),
                                  json ? JsonContentType : "text/plain; charset=utf-8");
        }
        return true;
    }
    if (FOptions.InvalidJson) {
        // Cut off in the middle of a number, as a dropped connection would leave it.
        AResponse.set_content(R"({"ok": true, "data": {"currency": "CAD", "gold": {"price": 31)",
                              JsonContentType);
        return true;
    }
    return false;
}

void TVTRMarketService::AnswerHealth(const httplib::Request &, httplib::Response &AResponse)
{
    // An unhealthy service still answers with HTTP 200; only the ok and database fields report the
    // failure.
    const bool healthy = !FOptions.Unhealthy;
    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), healthy},
                 {QStringLiteral("service"), QStringLiteral("Vantrell Market Service (local)")},
                 {QStringLiteral("version"), FOptions.Version},
                 {QStringLiteral("database"),
                  healthy ? QStringLiteral("ok (synthetic history, seed %1)").arg(FOptions.Seed)
                          : QStringLiteral("unavailable (simulated fault)")},
                 {QStringLiteral("dailyHistoryEnabled"), true},
                 {QStringLiteral("dailyBackfillEnabled"), true},
                 {QStringLiteral("metalsApiKeyConfigured"), false},
                 {QStringLiteral("checkedUtc"), IsoUtc(FNow())},
             });
}

void TVTRMarketService::AnswerCurrentPrices(const httplib::Request &ARequest,
                                            httplib::Response &AResponse)
{
    const QString currency = Param(ARequest, "currency");
    if (!IsCurrency(currency))
        return SendError(AResponse, 400, QStringLiteral("currency must be CAD or USD."));
    const QDateTime now = FNow().toUTC();
    // LastOnOrBefore steps back from a weekend to Friday. It returns nothing for dates before the
    // history starts, which produces the 503.
    const std::optional<TVTRSyntheticDay> last = FHistory.LastOnOrBefore(now.date());
    if (!last)
        return SendError(AResponse, 503, QStringLiteral("No market data is available yet."));

    // Quotes drift around the last close and hold still within a minute, the same for
    // every run with the same seed.
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    // Mixes the seed with the minute number so that each minute gets its own sequence. Repeating a
    // request within the same minute therefore reproduces the same quotes.
    std::mt19937_64 random(FOptions.Seed
                           ^ (static_cast<std::uint64_t>(minute) * 0x9E3779B97F4A7C15ULL));
    // Takes the top 53 bits into [0, 1), maps that to [-1, 1) and exponentiates, so drift(0.004)
    // multiplies by at most about 0.4% either way. For example, unit 0.75 gives exp(0.002), about
    // 1.002.
    const auto drift = [&random](double AScale) {
        const double unit = static_cast<double>(random() >> 11) / 9007199254740992.0;
        return std::exp(AScale * (2.0 * unit - 1.0));
    };
    // The draws happen in a fixed order: gold, then silver, then rate. Reordering them changes
    // every quote for a given seed and minute.
    const double goldUsd = RoundTo(last->GoldClose * drift(0.004), 2);
    const double silverUsd = RoundTo(last->SilverClose * drift(0.007), 3);
    // CAD prices come from the already rounded USD price and rate, rounded again. For example,
    // 2000.00 × 1.35000 gives 2700.00.
    const double rate = RoundTo(last->UsdCad * drift(0.0015), 5);
    const bool inCad = currency == QLatin1String("CAD");
    // updatedAt is the start of the current minute, while fetchedUtc carries the exact time.
    const QString updated = IsoUtc(QDateTime::fromSecsSinceEpoch(minute * 60, Qt::UTC));

    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), true},
                 {QStringLiteral("data"),
                  QJsonObject {
                      {QStringLiteral("currency"), currency},
                      {QStringLiteral("fetchedUtc"), IsoUtc(now)},
                      {QStringLiteral("gold"),
                       QJsonObject {
                           {QStringLiteral("price"), inCad ? RoundTo(goldUsd * rate, 2) : goldUsd},
                           {QStringLiteral("updatedAt"), updated}}},
                      {QStringLiteral("silver"),
                       QJsonObject {{QStringLiteral("price"),
                                     inCad ? RoundTo(silverUsd * rate, 3) : silverUsd},
                                    {QStringLiteral("updatedAt"), updated}}},
                      {QStringLiteral("fx"),
                       QJsonObject {{QStringLiteral("usdCad"), rate},
                                    {QStringLiteral("updatedAt"), updated}}},
                  }},
             });
}

void TVTRMarketService::AnswerWeeklyClose(const httplib::Request &ARequest,
                                          httplib::Response &AResponse)
{
    const QDate friday = ReadDate(ARequest.get_param_value("weekEnding"));
    if (!friday.isValid())
        return SendError(AResponse, 400,
                         QStringLiteral("weekEnding must be a date as yyyy-mm-dd."));
    if (friday.dayOfWeek() != Qt::Friday)
        return SendError(AResponse, 400, QStringLiteral("weekEnding must be a Friday."));

    // A missing weekly close is still a successful answer with ok true and HTTP 200. Only
    // available false, backfillPending and the message tell it apart.
    const auto unavailable = [&](bool ABackfillPending, const QString &AMessage) {
        SendJson(AResponse,
                 QJsonObject {
                     {QStringLiteral("ok"), true},
                     {QStringLiteral("available"), false},
                     {QStringLiteral("backfillPending"), ABackfillPending},
                     {QStringLiteral("weekEnding"), IsoDate(friday)},
                     {QStringLiteral("message"), AMessage},
                 });
    };
    // Checked before the date, so even a past Friday with stored data reports the backfill as
    // pending.
    if (FOptions.WeeklyPending)
        return unavailable(true,
                           QStringLiteral("The weekly close for %1 is still being filled "
                                          "by the hourly backfill.")
                               .arg(IsoDate(friday)));
    // A Friday that has not come yet by this service's clock (the planner's may run ahead
    // of UTC) has no close so far.
    if (friday > FNow().toUTC().date())
        return unavailable(
            false,
            QStringLiteral("The weekly close for %1 is not available yet.").arg(IsoDate(friday)));
    // Day returns nothing only for dates before the history's first date here, since a Friday is a
    // weekday and the check above keeps future dates out.
    const std::optional<TVTRSyntheticDay> day = FHistory.Day(friday);
    if (!day)
        return unavailable(false,
                           QStringLiteral("No weekly close is stored for %1; the history "
                                          "starts on %2.")
                               .arg(IsoDate(friday), IsoDate(TVTRSyntheticHistory::FirstDate())));

    const QString date = IsoDate(friday);
    // cadClose uses 2 decimals for gold and 3 for silver, matching how the history rounds each
    // metal's USD closes.
    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), true},
                 {QStringLiteral("available"), true},
                 {QStringLiteral("backfillPending"), false},
                 {QStringLiteral("weekEnding"), date},
                 {QStringLiteral("message"), QString()},
                 {QStringLiteral("data"),
                  QJsonObject {
                      {QStringLiteral("weekEnding"), date},
                      {QStringLiteral("cacheHit"), true},
                      {QStringLiteral("gold"),
                       QJsonObject {
                           {QStringLiteral("usdClose"), day->GoldClose},
                           {QStringLiteral("cadClose"), RoundTo(day->GoldClose * day->UsdCad, 2)},
                           {QStringLiteral("sourceDate"), date}}},
                      {QStringLiteral("silver"),
                       QJsonObject {
                           {QStringLiteral("usdClose"), day->SilverClose},
                           {QStringLiteral("cadClose"), RoundTo(day->SilverClose * day->UsdCad, 3)},
                           {QStringLiteral("sourceDate"), date}}},
                      {QStringLiteral("fx"),
                       QJsonObject {{QStringLiteral("usdCad"), day->UsdCad},
                                    {QStringLiteral("sourceDate"), date}}},
                      {QStringLiteral("sources"),
                       QJsonObject {{QStringLiteral("metals"), MetalsProvider(FOptions.Seed)},
                                    {QStringLiteral("fx"), FxProvider(FOptions.Seed)}}},
                      {QStringLiteral("fetchedUtc"), IsoUtc(FNow())},
                  }},
             });
}

void TVTRMarketService::AnswerDailyBars(const httplib::Request &ARequest,
                                        httplib::Response &AResponse)
{
    // Parameters are read first and checked in a fixed order (symbol, currency, dates, then
    // order), so only the first problem is reported.
    const QString symbol = Param(ARequest, "symbol");
    const QString currency = Param(ARequest, "currency");
    const QDate from = ReadDate(ARequest.get_param_value("from"));
    const QDate to = ReadDate(ARequest.get_param_value("to"));
    if (symbol != QLatin1String("XAU") && symbol != QLatin1String("XAG"))
        return SendError(AResponse, 400, QStringLiteral("symbol must be XAU or XAG."));
    if (!IsCurrency(currency))
        return SendError(AResponse, 400, QStringLiteral("currency must be CAD or USD."));
    if (!from.isValid() || !to.isValid())
        return SendError(AResponse, 400,
                         QStringLiteral("from and to must be dates as yyyy-mm-dd."));
    if (from > to)
        return SendError(AResponse, 400, QStringLiteral("from must not be after to."));

    // Nothing exists after today; a range reaching further is complete without it.
    std::vector<TVTRSyntheticDay> days = FHistory.Range(from, std::min(to, FNow().toUTC().date()));
    // A range starting before the history's first date is marked incomplete, because its earliest
    // days are absent rather than empty.
    bool complete = from >= TVTRSyntheticHistory::FirstDate();
    bool cacheHit = true;
    bool backfillPending = false;
    if (FOptions.DailyIncomplete) {
        // Drops the last five rows, or every row when there are fewer. For example, 12 rows become
        // 7.
        days.resize(days.size() - std::min<size_t>(days.size(), MissingRecentDays));
        complete = false;
        cacheHit = false;
        backfillPending = true;
    }

    const bool gold = symbol == QLatin1String("XAU");
    const bool inCad = currency == QLatin1String("CAD");
    const int decimals = gold ? 2 : 3;
    const QString metals = MetalsProvider(FOptions.Seed);
    const QString fx = FxProvider(FOptions.Seed);
    QJsonArray rows;
    for (const TVTRSyntheticDay &day : days) {
        // Indices 0 to 3 hold open, high, low and close, in that order, for usd, cad and quoted
        // alike.
        const double usd[4]
            = {gold ? day.GoldOpen : day.SilverOpen, gold ? day.GoldHigh : day.SilverHigh,
               gold ? day.GoldLow : day.SilverLow, gold ? day.GoldClose : day.SilverClose};
        double cad[4];
        for (int i = 0; i < 4; ++i)
            cad[i] = RoundTo(usd[i] * day.UsdCad, decimals);
        // Only the unsuffixed fields follow the requested currency; both the USD and CAD sets
        // appear in every row regardless.
        const double *quoted = inCad ? cad : usd;
        const QString date = IsoDate(day.Date);
        rows.append(QJsonObject {
            {QStringLiteral("date"), date},
            {QStringLiteral("open"), quoted[0]},
            {QStringLiteral("high"), quoted[1]},
            {QStringLiteral("low"), quoted[2]},
            {QStringLiteral("close"), quoted[3]},
            {QStringLiteral("openUsd"), usd[0]},
            {QStringLiteral("highUsd"), usd[1]},
            {QStringLiteral("lowUsd"), usd[2]},
            {QStringLiteral("closeUsd"), usd[3]},
            {QStringLiteral("openCad"), cad[0]},
            {QStringLiteral("highCad"), cad[1]},
            {QStringLiteral("lowCad"), cad[2]},
            {QStringLiteral("closeCad"), cad[3]},
            {QStringLiteral("usdCad"), day.UsdCad},
            {QStringLiteral("fxSourceDate"), date},
            {QStringLiteral("metalsProvider"), metals},
            {QStringLiteral("fxProvider"), fx},
        });
    }
    // from and to echo the requested dates, not the range after it was clamped to today.
    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), true},
                 {QStringLiteral("symbol"), symbol},
                 {QStringLiteral("currency"), currency},
                 {QStringLiteral("cacheHit"), cacheHit},
                 {QStringLiteral("complete"), complete},
                 {QStringLiteral("backfillPending"), backfillPending},
                 {QStringLiteral("from"), IsoDate(from)},
                 {QStringLiteral("to"), IsoDate(to)},
                 {QStringLiteral("data"), rows},
             });
}

} // namespace vtr::service
