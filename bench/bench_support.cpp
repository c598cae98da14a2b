/*
 * Gives ledger rows their dates across the ten years and runs the local market data service on a
 * loopback port for the benchmarks. The constructor binds the port, starts the listening thread
 * and waits until the service is serving or has failed. The destructor stops that thread.
 */
#include "bench_support.h"

#include <chrono>

namespace vtr::bench {

QDate TenYearsLedgerDay(int ARow)
{
    return TenYearsSpreadDay(ARow, TenYearsLedgerRows);
}

QDate TenYearsSpreadDay(int ARow, int ARows)
{
    // qint64 keeps ARow times the span from overflowing, and ARows must be above zero. The span is
    // 3652 days, so row 2500 of 5000 falls 1826 days in, and row 4999 lands on the last day.
    return TenYearsFirstDay.addDays(qint64(ARow) * (TenYearsFirstDay.daysTo(TenYearsLastDay) + 1)
                                    / ARows);
}

TVTRLocalMarketService::TVTRLocalMarketService(int ADelayMs)
    : FService(
        [ADelayMs] {
            service::TVTRServiceOptions options;
            options.DelayMs = ADelayMs;
            return options;
        }(),
        [] { return QDateTime(TenYearsLastDay.addDays(1), QTime(15, 0), Qt::UTC); })
{
    FService.Mount(FServer);
    FServer.set_logger(
        [this](const httplib::Request &, const httplib::Response &) { FRequests.fetch_add(1); });
    // A result of zero or less means no port was bound, and then no thread is started.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    if (FPort <= 0) {
        FFailure = "The local market data service could not bind to 127.0.0.1.";
        return;
    }
    FThread = std::thread([this] {
        FServer.listen_after_bind();
        FEnded = true;
    });
    // FEnded lets the wait end early when listening stops at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FServer.is_running() && !FEnded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!FServer.is_running())
        FFailure = FEnded ? "The local market data service stopped as soon as it started."
                          : "The local market data service did not start within 10 seconds.";
}

TVTRLocalMarketService::~TVTRLocalMarketService()
{
    // Answers still waiting out their delay would keep stop() waiting for them.
    FService.Shutdown();
    if (!FThread.joinable())
        return;
    // stop() only reaches a loop that runs, so one that starts late is waited for.
    while (!FServer.is_running() && !FEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FServer.stop();
    FThread.join();
}

} // namespace vtr::bench
