/*
 * Serves scripted weekly closes and daily bars over HTTP through a server thread, and logs every
 * request it gets. The setters fill maps under FLock. Each handler takes the same lock, logs its
 * request, and then waits in Pass until its hold lets it through. Only after that does it read the
 * scripted data, so a test can change the script while a request is held and the answer will
 * follow the change. Both holds share FLock and the one condition variable FReleased, which is
 * notified after every allow or release.
 */
#include "fake_market_service.h"

#include "market/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vtr::test {

namespace {

// Both routes are registered under this prefix, so a request to any other path finds no handler
// here.
constexpr const char *BasePath = "/ISAPI/VantrellApi/VantrellApi.dll/api/v1";

// A missing or malformed parameter yields an invalid QDate. That value is still logged and still
// used as a map key.
QDate ReadDate(const httplib::Request &ARequest, const char *AName)
{
    return QDate::fromString(QString::fromStdString(ARequest.get_param_value(AName)),
                             QStringLiteral("yyyy-MM-dd"));
}

void SendJson(httplib::Response &AResponse, const QJsonObject &ABody)
{
    AResponse.status = 200;
    AResponse.set_content(QJsonDocument(ABody).toJson(QJsonDocument::Compact).toStdString(),
                          "application/json");
}

// Zero or negative rates become JSON null: a UsdCad of 1.35 is sent as 1.35, while 0 or -1 are
// sent as null.
QJsonValue NumberOrNull(double AValue)
{
    return AValue > 0 ? QJsonValue(AValue) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The handler lambdas capture this, so they read the service's maps and holds for as long as the
// server can call them.
TVTRFakeMarketService::TVTRFakeMarketService()
{
    FServer.Get(std::string(BasePath) + "/weekly-close",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerWeekly(ARequest, AResponse);
                });
    FServer.Get(std::string(BasePath) + "/daily-bars",
                [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
                    AnswerDaily(ARequest, AResponse);
                });
    // FThread is declared last, so it is destroyed first, before the lock, maps and holds that the
    // handlers use.
    FThread = std::make_unique<TVTRServerThread>(FServer);
}

// Both holds are cleared in the destructor body, which runs before any member, FThread included,
// is destroyed.
TVTRFakeMarketService::~TVTRFakeMarketService()
{
    // A held request would keep the server from stopping.
    ReleaseDaily();
    ReleaseWeekly();
}

// No notify is needed, since holding never lets a waiter proceed. Allowed is not reset, so
// allowances left from earlier still let that many requests through.
void TVTRFakeMarketService::Hold(THold &AHold)
{
    const std::lock_guard lock(FLock);
    AHold.Held = true;
}

// Allowances add up: Allow(h, 1) twice lets two held requests through. The notify comes after the
// lock is dropped, so woken handlers can take FLock at once.
void TVTRFakeMarketService::Allow(THold &AHold, int ACount)
{
    {
        const std::lock_guard lock(FLock);
        AHold.Allowed += ACount;
    }
    FReleased.notify_all();
}

// Allowed is left as it was, so after a later Hold any leftover allowances pass requests without
// waiting.
void TVTRFakeMarketService::Release(THold &AHold)
{
    {
        const std::lock_guard lock(FLock);
        AHold.Held = false;
    }
    FReleased.notify_all();
}

// wait unlocks FLock while blocked and relocks it before returning, so setters and the other kind
// of request can run meanwhile. An allowance is used only if the hold is still on when the request
// wakes. For example, after Hold and Allow(2), Allowed goes from 2 to 1 to 0 over the first two
// requests, and the third waits.
void TVTRFakeMarketService::Pass(std::unique_lock<std::mutex> &ALock, THold &AHold)
{
    FReleased.wait(ALock, [&AHold] { return !AHold.Held || AHold.Allowed > 0; });
    if (AHold.Held)
        --AHold.Allowed;
}

// The daily and weekly holds are separate THold values, but they share FLock and FReleased.
void TVTRFakeMarketService::HoldDaily()
{
    Hold(FDailyHold);
}

void TVTRFakeMarketService::AllowDaily(int ACount)
{
    Allow(FDailyHold, ACount);
}

void TVTRFakeMarketService::ReleaseDaily()
{
    Release(FDailyHold);
}

void TVTRFakeMarketService::HoldWeekly()
{
    Hold(FWeeklyHold);
}

void TVTRFakeMarketService::AllowWeekly(int ACount)
{
    Allow(FWeeklyHold, ACount);
}

void TVTRFakeMarketService::ReleaseWeekly()
{
    Release(FWeeklyHold);
}

// The fixture hands this origin to its market client as the base address.
QString TVTRFakeMarketService::Origin() const
{
    return FThread->Origin();
}

void TVTRFakeMarketService::SetDefaultWeekly(const TWeekly &AWeekly)
{
    const std::lock_guard lock(FLock);
    FDefaultWeekly = AWeekly;
}

// insert replaces any earlier entry for the same Friday.
void TVTRFakeMarketService::SetWeekly(const QDate &AFriday, const TWeekly &AWeekly)
{
    const std::lock_guard lock(FLock);
    FWeekly.insert(AFriday, AWeekly);
}

void TVTRFakeMarketService::SetBars(const QString &ASymbol, std::vector<TBar> ABars)
{
    const std::lock_guard lock(FLock);
    FBars.insert(ASymbol, std::move(ABars));
}

// Applies to the symbol's daily requests unless a block status matches the request's From date.
void TVTRFakeMarketService::SetDailyStatus(const QString &ASymbol, const TDailyStatus &AStatus)
{
    const std::lock_guard lock(FLock);
    FDailyStatus.insert(ASymbol, AStatus);
}

// Replaces the symbol's whole per-day map rather than merging into it.
void TVTRFakeMarketService::SetBlockStatuses(const QString &ASymbol,
                                             const QMap<QDate, TDailyStatus> &AStatuses)
{
    const std::lock_guard lock(FLock);
    FBlockStatuses.insert(ASymbol, AStatuses);
}

// Returns a copy made under the lock, so a test can read it while handlers append.
std::vector<QDate> TVTRFakeMarketService::WeeklyRequests() const
{
    const std::lock_guard lock(FLock);
    return FWeeklyRequests;
}

std::vector<TVTRFakeMarketService::TDailyRequest> TVTRFakeMarketService::DailyRequests() const
{
    const std::lock_guard lock(FLock);
    return FDailyRequests;
}

// Only the logs are cleared; scripted data and holds stay as they are.
void TVTRFakeMarketService::ClearRequests()
{
    const std::lock_guard lock(FLock);
    FWeeklyRequests.clear();
    FDailyRequests.clear();
}

void TVTRFakeMarketService::AnswerWeekly(const httplib::Request &ARequest,
                                         httplib::Response &AResponse)
{
    std::unique_lock lock(FLock);
    const QDate friday = ReadDate(ARequest, "weekEnding");
    // The request is logged before Pass, so a test sees a held request in WeeklyRequests while it
    // still waits.
    FWeeklyRequests.push_back(friday);
    Pass(lock, FWeeklyHold);
    // Looked up after Pass, so scripting done during a hold applies to the held request.
    const TWeekly weekly = FWeekly.value(friday, FDefaultWeekly);
    const QString date = friday.toString(QStringLiteral("yyyy-MM-dd"));

    switch (weekly.Kind) {
    case TWeeklyKind::Failing:
        AResponse.status = 503;
        AResponse.set_content("Service under maintenance", "text/plain");
        return;
    case TWeeklyKind::Pending:
    // Pending and Missing send the same body, and only backfillPending tells them apart.
    case TWeeklyKind::Missing:
        SendJson(AResponse,
                 QJsonObject {
                     {QStringLiteral("ok"), true},
                     {QStringLiteral("available"), false},
                     {QStringLiteral("backfillPending"), weekly.Kind == TWeeklyKind::Pending},
                     {QStringLiteral("weekEnding"), date},
                     {QStringLiteral("message"), weekly.Message},
                 });
        return;
    case TWeeklyKind::Available:
        break;
    }
    // With WithoutSourceDates set, all three sourceDate fields carry no date text.
    const QString source = weekly.WithoutSourceDates ? QString() : date;
    // A valid AnsweredWeekEnding replaces the asked Friday in both weekEnding fields. The asked
    // Friday still picks which TWeekly is used.
    const QString answered = weekly.AnsweredWeekEnding.isValid()
        ? weekly.AnsweredWeekEnding.toString(QStringLiteral("yyyy-MM-dd"))
        : date;
    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), true},
                 {QStringLiteral("available"), true},
                 {QStringLiteral("weekEnding"), answered},
                 {QStringLiteral("data"),
                  QJsonObject {
                      {QStringLiteral("weekEnding"), answered},
                      {QStringLiteral("cacheHit"), true},
                      {QStringLiteral("gold"),
                       QJsonObject {{QStringLiteral("usdClose"), weekly.Gold},
                                    {QStringLiteral("cadClose"), weekly.Gold},
                                    {QStringLiteral("sourceDate"), source}}},
                      {QStringLiteral("silver"),
                       QJsonObject {{QStringLiteral("usdClose"), weekly.Silver},
                                    {QStringLiteral("cadClose"), weekly.Silver},
                                    {QStringLiteral("sourceDate"), source}}},
                      {QStringLiteral("fx"),
                       QJsonObject {{QStringLiteral("usdCad"), weekly.Rate},
                                    {QStringLiteral("sourceDate"), source}}},
                      {QStringLiteral("fetchedUtc"), QStringLiteral("2024-05-10T21:04:05.123Z")},
                  }},
             });
}

void TVTRFakeMarketService::AnswerDaily(const httplib::Request &ARequest,
                                        httplib::Response &AResponse)
{
    std::unique_lock lock(FLock);
    // Currency is logged but does not change the answer.
    TDailyRequest request {QString::fromStdString(ARequest.get_param_value("symbol")),
                           ReadDate(ARequest, "from"), ReadDate(ARequest, "to"),
                           QString::fromStdString(ARequest.get_param_value("currency"))};
    FDailyRequests.push_back(request);
    Pass(lock, FDailyHold);
    // If no block status is keyed by From, the symbol's FDailyStatus is used, and if that is
    // absent too, a default-built status (cache hit, complete). For example, with a block map of
    // {Monday: Failing}, a request from Monday gets 503, and one from Tuesday falls back.
    const TDailyStatus status = FBlockStatuses.value(request.Symbol)
                                    .value(request.From, FDailyStatus.value(request.Symbol));
    if (status.Failing) {
        AResponse.status = 503;
        AResponse.set_content("Daily history offline", "text/plain");
        return;
    }
    QJsonArray rows;
    // An unknown symbol gives an empty list, so the answer is ok with no rows. Both range ends are
    // inclusive.
    for (const TBar &bar : FBars.value(request.Symbol)) {
        if (bar.Date < request.From || bar.Date > request.To)
            continue;
        rows.append(QJsonObject {
            {QStringLiteral("date"), bar.Date.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("open"), bar.Open},
            {QStringLiteral("high"), bar.High},
            {QStringLiteral("low"), bar.Low},
            {QStringLiteral("close"), bar.Close},
            {QStringLiteral("usdCad"), NumberOrNull(bar.UsdCad)},
        });
    }
    SendJson(AResponse,
             QJsonObject {
                 {QStringLiteral("ok"), true},
                 {QStringLiteral("cacheHit"), status.CacheHit},
                 {QStringLiteral("complete"), status.Complete},
                 {QStringLiteral("backfillPending"), status.BackfillPending},
                 {QStringLiteral("data"), rows},
             });
}

} // namespace vtr::test
