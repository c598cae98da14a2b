#pragma once

#include "support/qt_printers.h"

#include <QString>
#include <QStringList>

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vtr::test {

class TVTRServerThread;

// An in-process stand-in for the market data service on 127.0.0.1 whose answers the test
// sets per request path ("/health", "/current-prices", ...). A path can be held: its
// requests then wait until the test releases it, which is how a test keeps a background
// request running for as long as it needs.
class TVTRScriptedMarketService
{
public:
    TVTRScriptedMarketService();
    ~TVTRScriptedMarketService();

    TVTRScriptedMarketService(const TVTRScriptedMarketService &) = delete;
    TVTRScriptedMarketService &operator=(const TVTRScriptedMarketService &) = delete;

    QString Origin() const;

    // The answer to every later request of APath (below the API base path). An answer set
    // for a path with its query, such as "/current-prices?currency=USD", wins over one
    // for the path alone.
    void SetAnswer(const std::string &APath, int AStatus, const std::string &ABody);
    // Requests of APath wait from now on until they are released.
    void Hold(const std::string &APath);
    // Lets one waiting (or the next) request of a held APath through; APath stays held.
    void ReleaseOne(const std::string &APath);
    void Release(const std::string &APath);
    void ReleaseAll();

    // Path and query of each request of APath received so far, in order.
    QStringList Requests(const std::string &APath) const;
    int RequestCount(const std::string &APath) const;

    // Bodies the tests use.
    static std::string HealthBody(const std::string &AVersion, bool ABackfill = true);
    // "currency" and "fetchedUtc" with gold, silver and fx objects for each price above 0.
    static std::string PricesBody(const std::string &ACurrency, const std::string &AFetchedUtc,
                                  double AGold, double ASilver, double AUsdCad);

private:
    struct TAnswer
    {
        int Status = 404;
        std::string Body;
    };

    struct TRoute
    {
        bool Held = false;
        int Passes = 0;
        QStringList Requests;
    };

    httplib::Server FServer;
    mutable std::mutex FLock;
    std::condition_variable FReleased;
    bool FStopping = false;
    std::map<std::string, TRoute> FRoutes;
    std::map<std::string, TAnswer> FAnswers;
    std::unique_ptr<TVTRServerThread> FThread;
};

} // namespace vtr::test
