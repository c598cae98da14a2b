#pragma once

#include "synthetic_history.h"

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The local stand-in of the market data service: the four read-only requests of the
// planner's market data client, answered from a synthetic history, plus fault modes for
// tests and demonstrations.
namespace vtr::service {

inline constexpr const char *ServiceBasePath = "/ISAPI/VantrellApi/VantrellApi.dll/api/v1";
inline constexpr int DefaultServicePort = 8787;
inline constexpr std::uint64_t DefaultServiceSeed = 20180101;
inline constexpr const char *DefaultServiceVersion = "1.3.1";

struct TVTRServiceOptions
{
    std::uint64_t Seed = DefaultServiceSeed;
    // The version the health answer reports.
    QString Version = QString::fromLatin1(DefaultServiceVersion);
    // The health answer reports a failure.
    bool Unhealthy = false;
    // Every request is answered with this status (0: normal answers) and HttpBody,
    // which may be empty.
    int HttpStatus = 0;
    QString HttpBody;
    // Every request is answered 200 with a truncated JSON body.
    bool InvalidJson = false;
    // Every answer waits this long first.
    int DelayMs = 0;
    // Weekly closes are not available yet; the backfill is said to be filling them.
    bool WeeklyPending = false;
    // Daily ranges are reported incomplete with the backfill pending, and lack their
    // most recent days.
    bool DailyIncomplete = false;
};

class TVTRMarketService
{
public:
    // The current UTC date-time; the system clock unless a test fixes it.
    using TNow = std::function<QDateTime()>;

    explicit TVTRMarketService(
        TVTRServiceOptions AOptions, TNow ANow = [] { return QDateTime::currentDateTimeUtc(); });

    // Registers the requests on AServer, which must not outlive this service.
    void Mount(httplib::Server &AServer);

    // Releases answers still waiting out their delay, so the server can stop promptly.
    void Shutdown();

    const TVTRServiceOptions &Options() const { return FOptions; }

private:
    bool ApplyFaults(const httplib::Request &ARequest, httplib::Response &AResponse);
    void AnswerHealth(const httplib::Request &ARequest, httplib::Response &AResponse);
    void AnswerCurrentPrices(const httplib::Request &ARequest, httplib::Response &AResponse);
    void AnswerWeeklyClose(const httplib::Request &ARequest, httplib::Response &AResponse);
    void AnswerDailyBars(const httplib::Request &ARequest, httplib::Response &AResponse);

    TVTRServiceOptions FOptions;
    TNow FNow;
    TVTRSyntheticHistory FHistory;
    std::mutex FStopLock;
    std::condition_variable FStopSignal;
    bool FStopping = false;
};

} // namespace vtr::service
