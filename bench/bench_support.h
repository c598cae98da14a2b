#pragma once

#include "core/dialogs.h"
#include "market_service.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// What the benchmark programs share: their main, the ten years of history the market figures
// run over, the local market data service and a dialog interface that stays silent.
namespace vtr::bench {

// Ten years of history, from the first day of the local service's synthetic market; "today"
// is the day after, so "all history" ends on the last of the ten years.
inline const QDate TenYearsFirstDay(2018, 1, 1);
inline const QDate TenYearsLastDay(2027, 12, 31);
inline constexpr int TenYearsLedgerRows = 5000;

// The date of row ARow of a TenYearsLedgerRows-row ledger spread evenly over the ten years.
QDate TenYearsLedgerDay(int ARow);
// The date of row ARow of an ARows-row ledger spread evenly over the ten years.
QDate TenYearsSpreadDay(int ARow, int ARows);

// Runs the benchmarks named on the command line on the offscreen platform inside a
// TApplication: QGuiApplication for the library figures, QApplication for the pages, which
// need widgets. ABeforeExit runs after the last benchmark while the application still
// exists, for what the benchmarks kept between them. Returns main's exit code (1 for an
// unrecognised argument).
template<class TApplication>
int RunBenchmarks(int AArgc, char **AArgv, const std::function<void()> &ABeforeExit = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(AArgc, AArgv);
    ::benchmark::Initialize(&AArgc, AArgv);
    if (::benchmark::ReportUnrecognizedArguments(AArgc, AArgv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    if (ABeforeExit)
        ABeforeExit();
    ::benchmark::Shutdown();
    return 0;
}

// The local market data service on a free loopback port, its "now" the day after the ten
// years at 15:00 UTC, each answer held back ADelayMs, counting the requests it answers. When
// it could not be started, Failure() says why and a benchmark skips with that message.
class TVTRLocalMarketService
{
public:
    explicit TVTRLocalMarketService(int ADelayMs = 0);
    ~TVTRLocalMarketService();

    // Empty while the service is serving.
    const std::string &Failure() const { return FFailure; }
    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    int Requests() const { return FRequests.load(); }

private:
    service::TVTRMarketService FService;
    httplib::Server FServer;
    std::atomic<int> FRequests {0};
    std::atomic<bool> FEnded {false};
    int FPort = 0;
    std::string FFailure;
    std::thread FThread;
};

// Answers every question with No and every file dialog with no file; keeps the last message.
class TVTRSilentDialogs final : public IVTRDialogs
{
public:
    void ShowMessage(TVTRMessageKind, const QString &AText) override { Shown = AText; }
    bool Confirm(TVTRMessageKind, const QString &, TVTRDefaultAnswer) override { return false; }
    QString ChooseOpenFile(const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return {};
    }
    QString Shown;
};

} // namespace vtr::bench
