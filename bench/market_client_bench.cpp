#include "market/market_client.h"
#include "market_service.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// The Performance page asks for years of daily bars on the UI thread, which waits for
// the request and the reading of every row. The local service answers over loopback, so
// the figure is mostly the client's own work.
void FetchDailyBarsEightYears(benchmark::State &AState)
{
    vtr::service::TVTRMarketService service(vtr::service::TVTRServiceOptions {}, [] {
        return QDateTime(QDate(2026, 7, 17), QTime(15, 0), Qt::UTC);
    });
    httplib::Server server;
    service.Mount(server);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const vtr::TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(12, 0)));
    const vtr::TVTRMarketClient client(clock, QStringLiteral("http://127.0.0.1:%1").arg(port));
    const vtr::TDateTime from = vtr::DateToDateTime(QDate(2018, 1, 1));
    const vtr::TDateTime to = vtr::DateToDateTime(QDate(2026, 7, 17));
    vtr::TVTRDailyBarsStatus status;
    qsizetype bars = 0;
    for (auto _ : AState) {
        bars = client.FetchDailyBars(QStringLiteral("XAU"), from, to, QStringLiteral("CAD"), status)
                   .size();
        benchmark::DoNotOptimize(bars);
    }
    AState.SetItemsProcessed(AState.iterations() * bars);
    AState.counters["bars"] = static_cast<double>(bars);

    server.stop();
    listener.join();
}
BENCHMARK(FetchDailyBarsEightYears)->Unit(benchmark::kMillisecond);

} // namespace
