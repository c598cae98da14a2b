/*
 * Serves HTTP requests on its own thread for tests, through one handler for every GET. The handler
 * strips the API base path, records the request and waits while its route is held. It then answers
 * with the reply set for path plus query, else for the path alone, else a 404 with no body. Route
 * and answer maps are shared with the test thread under FLock. Hold, ReleaseOne, Release and
 * ReleaseAll change route state and wake waiting handlers through FReleased, and the destructor
 * sets FStopping and wakes them before the thread goes.
 */
#include "scripted_market_service.h"

#include "market/market_client.h"
#include "market/test_server.h"

#include <chrono>
#include <sstream>

namespace vtr::test {

TVTRScriptedMarketService::TVTRScriptedMarketService()
{
    const std::string base = ApiBasePath;
    FServer.Get(".*", [this, base](const httplib::Request &ARequest, httplib::Response &AResponse) {
        std::string path = ARequest.path;
        // rfind at position 0 is a prefix test; a path without the base prefix is kept whole.
        if (path.rfind(base, 0) == 0)
            path.erase(0, base.size());
        std::unique_lock lock(FLock);
        // operator[] creates a route for a path never set up, so every request is recorded.
        TRoute &route = FRoutes[path];
        route.Requests << QString::fromStdString(ARequest.target);
        // Bounded, so a test that forgets to release still ends.
        FReleased.wait_for(lock, std::chrono::seconds(20),
                           [&] { return FStopping || !route.Held || route.Passes > 0; });
        // A pass is spent only while held; Release clears Held, so its requests spend nothing.
        if (route.Held && route.Passes > 0)
            --route.Passes;
        // The query is what the target holds beyond the path, for example "?currency=USD" from
        // "/current-prices?currency=USD".
        const std::string query = ARequest.target.substr(ARequest.path.size());
        const auto exact = FAnswers.find(path + query);
        // With no answer set, operator[] inserts a default TAnswer, so the reply is status 404
        // with an empty body.
        const TAnswer answer = exact != FAnswers.end() ? exact->second : FAnswers[path];
        // Unlocked before writing the reply, so other requests and the test's calls are not
        // blocked meanwhile.
        lock.unlock();
        AResponse.status = answer.Status;
        if (!answer.Body.empty())
            AResponse.set_content(answer.Body, "application/json");
    });
    FThread = std::make_unique<TVTRServerThread>(FServer);
}

TVTRScriptedMarketService::~TVTRScriptedMarketService()
{
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
    }
    // With FStopping set, every waiting handler's predicate holds, so none waits out its 20 second
    // bound after being woken.
    FReleased.notify_all();
    FThread.reset();
}

QString TVTRScriptedMarketService::Origin() const
{
    return FThread->Origin();
}

void TVTRScriptedMarketService::SetAnswer(const std::string &APath, int AStatus,
                                          const std::string &ABody)
{
    const std::lock_guard lock(FLock);
    FAnswers[APath] = {AStatus, ABody};
}

void TVTRScriptedMarketService::Hold(const std::string &APath)
{
    const std::lock_guard lock(FLock);
    FRoutes[APath].Held = true;
}

void TVTRScriptedMarketService::ReleaseOne(const std::string &APath)
{
    {
        const std::lock_guard lock(FLock);
        // Passes add up, so a release given before a request arrives lets the next request
        // through.
        ++FRoutes[APath].Passes;
    }
    FReleased.notify_all();
}

void TVTRScriptedMarketService::Release(const std::string &APath)
{
    {
        const std::lock_guard lock(FLock);
        FRoutes[APath].Held = false;
        // Leftover passes are dropped, so a later Hold starts with none.
        FRoutes[APath].Passes = 0;
    }
    FReleased.notify_all();
}

void TVTRScriptedMarketService::ReleaseAll()
{
    {
        const std::lock_guard lock(FLock);
        for (auto &route : FRoutes)
            route.second.Held = false;
    }
    FReleased.notify_all();
}

QStringList TVTRScriptedMarketService::Requests(const std::string &APath) const
{
    const std::lock_guard lock(FLock);
    const auto found = FRoutes.find(APath);
    // Returns a copy taken under the lock, so the caller may read it while requests arrive.
    return found == FRoutes.end() ? QStringList() : found->second.Requests;
}

int TVTRScriptedMarketService::RequestCount(const std::string &APath) const
{
    return static_cast<int>(Requests(APath).size());
}

std::string TVTRScriptedMarketService::HealthBody(const std::string &AVersion, bool ABackfill)
{
    std::ostringstream body;
    body << R"({"ok":true,"service":"Vantrell API","version":")" << AVersion
         << R"(","database":"ok","dailyHistoryEnabled":true,"dailyBackfillEnabled":)"
         << (ABackfill ? "true" : "false") << R"(,"metalsApiKeyConfigured":true})";
    return body.str();
}

std::string TVTRScriptedMarketService::PricesBody(const std::string &ACurrency,
                                                  const std::string &AFetchedUtc, double AGold,
                                                  double ASilver, double AUsdCad)
{
    return CurrentPricesBody(ACurrency, AFetchedUtc, AGold, ASilver, AUsdCad);
}

} // namespace vtr::test
