#pragma once

#include "support/qt_printers.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <condition_variable>

#include <httplib.h>

#include <memory>
#include <mutex>
#include <vector>

namespace vtr::test {

class TVTRServerThread;

// A market data service on 127.0.0.1 whose weekly closes and daily bars the test scripts,
// and which records every request. Weekly closes of Fridays not scripted are available at
// the default prices; daily bars are served from the scripted list of each symbol, those
// inside the requested range in the list's own order.
class TVTRFakeMarketService
{
public:
    enum class TWeeklyKind {
        Available,
        // Not available yet, the hourly backfill is filling it.
        Pending,
        // Not available and no backfill running.
        Missing,
        // HTTP 503 with a body.
        Failing,
    };

    struct TWeekly
    {
        TWeeklyKind Kind = TWeeklyKind::Available;
        double Gold = 3000;
        double Silver = 40;
        double Rate = 1.35;
        QString Message;
        // Sends the close without its source dates.
        bool WithoutSourceDates = false;
        // Sends the close as that of this day instead of the Friday asked for.
        QDate AnsweredWeekEnding;
    };

    struct TBar
    {
        QDate Date;
        double Open = 0;
        double High = 0;
        double Low = 0;
        double Close = 0;
        // 0 sends null.
        double UsdCad = 0;
    };

    struct TDailyStatus
    {
        bool CacheHit = true;
        bool Complete = true;
        bool BackfillPending = false;
        // Answer every request of the symbol with HTTP 503.
        bool Failing = false;
    };

    struct TDailyRequest
    {
        QString Symbol;
        QDate From;
        QDate To;
        QString Currency;
    };

    TVTRFakeMarketService();
    ~TVTRFakeMarketService();

    QString Origin() const;

    void SetDefaultWeekly(const TWeekly &AWeekly);
    void SetWeekly(const QDate &AFriday, const TWeekly &AWeekly);
    void SetBars(const QString &ASymbol, std::vector<TBar> ABars);
    void SetDailyStatus(const QString &ASymbol, const TDailyStatus &AStatus);
    // Answers the requests of ASymbol that start on one of the days given with that day's
    // status instead, replacing what an earlier call set for the symbol.
    void SetBlockStatuses(const QString &ASymbol, const QMap<QDate, TDailyStatus> &AStatuses);

    // While held, daily-bar requests are recorded and then wait until released, which is how
    // a test keeps a load running for as long as it needs. The service releases them itself
    // when it stops.
    void HoldDaily();
    void ReleaseDaily();
    // While daily requests are held, lets ACount more of them through, one answer each.
    void AllowDaily(int ACount);
    // The same for weekly-close requests.
    void HoldWeekly();
    void AllowWeekly(int ACount);
    void ReleaseWeekly();

    // Fridays asked for, in order.
    std::vector<QDate> WeeklyRequests() const;
    std::vector<TDailyRequest> DailyRequests() const;
    void ClearRequests();

private:
    void AnswerWeekly(const httplib::Request &ARequest, httplib::Response &AResponse);
    void AnswerDaily(const httplib::Request &ARequest, httplib::Response &AResponse);

    httplib::Server FServer;
    mutable std::mutex FLock;
    TWeekly FDefaultWeekly;
    QMap<QDate, TWeekly> FWeekly;
    QMap<QString, std::vector<TBar>> FBars;
    QMap<QString, TDailyStatus> FDailyStatus;
    QMap<QString, QMap<QDate, TDailyStatus>> FBlockStatuses;
    std::vector<QDate> FWeeklyRequests;
    std::vector<TDailyRequest> FDailyRequests;
    // Requests of one kind wait while held, unless some were allowed through.
    struct THold
    {
        bool Held = false;
        int Allowed = 0;
    };
    void Hold(THold &AHold);
    void Allow(THold &AHold, int ACount);
    void Release(THold &AHold);
    // Waits, with FLock held by ALock, until AHold lets one request through.
    void Pass(std::unique_lock<std::mutex> &ALock, THold &AHold);

    std::condition_variable FReleased;
    THold FDailyHold;
    THold FWeeklyHold;
    std::unique_ptr<TVTRServerThread> FThread;
};

} // namespace vtr::test
