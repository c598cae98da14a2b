#pragma once

#include "support/qt_printers.h"

#include <QString>

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtr::test {

// The market data service's answer to a current-price request in ACurrency fetched at
// AFetchedUtc (ISO 8601); a value of 0 leaves that quote out.
std::string CurrentPricesBody(const std::string &ACurrency, const std::string &AFetchedUtc,
                              double AGold, double ASilver, double AUsdCad);

// A port on 127.0.0.1 that nothing listens on right now (the system's pick, released again).
int UnusedLoopbackPort();

// Runs an httplib server on 127.0.0.1 at a port the system picks, on a thread of its own,
// from construction until destruction. Routes are registered before the server starts.
class TVTRServerThread
{
public:
    explicit TVTRServerThread(httplib::Server &AServer);
    ~TVTRServerThread();

    TVTRServerThread(const TVTRServerThread &) = delete;
    TVTRServerThread &operator=(const TVTRServerThread &) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>"
    QString Origin() const;

private:
    httplib::Server &FServer;
    int FPort = -1;
    std::thread FThread;
};

// A stand-in market data service that answers every GET with the answer the test set,
// and records each request it received.
class TVTRScriptedServer
{
public:
    struct TAnswer
    {
        int Status = 200;
        std::string Body;
        std::string ContentType = "application/json";
        // Keep the answer back until Release() (or a few seconds), to provoke time-outs.
        bool Hold = false;
    };

    struct TRequest
    {
        std::string Method;
        std::string Target;
        httplib::Headers Headers;
    };

    TVTRScriptedServer();
    ~TVTRScriptedServer();

    QString Origin() const { return FThread->Origin(); }

    void SetAnswer(TAnswer AAnswer);
    // AHold: the answer waits until Release.
    void SetAnswer(int AStatus, std::string ABody, bool AHold = false);
    void Release();

    std::vector<TRequest> Requests() const;
    size_t RequestCount() const;

private:
    httplib::Server FServer;
    mutable std::mutex FLock;
    std::condition_variable FReleased;
    bool FRelease = false;
    TAnswer FAnswer;
    std::vector<TRequest> FRequests;
    std::unique_ptr<TVTRServerThread> FThread;
};

} // namespace vtr::test
