/*
 * Provides a loopback HTTP server for the market-data tests. CurrentPricesBody builds the JSON
 * body that a current-price reply carries. TVTRServerThread runs an httplib server on its own
 * thread from construction to destruction. TVTRScriptedServer registers one catch-all GET handler
 * that logs each request and answers with whatever SetAnswer last stored, optionally holding the
 * reply until Release. All of the scripted server's shared state sits behind FLock, because the
 * handler runs on server threads while the test reads and writes from its own.
 */
#include "test_server.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtr::test {

// Example: ("CAD", t, 3500, 0, 1.37) gives
// {"ok":true,"data":{"currency":"CAD","fetchedUtc":"t","gold":{"price":3500},"fx":{"usdCad":1.37}}},
// and the zero silver price leaves its key out.
std::string CurrentPricesBody(const std::string &ACurrency, const std::string &AFetchedUtc,
                              double AGold, double ASilver, double AUsdCad)
{
    std::ostringstream body;
    body << R"({"ok":true,"data":{"currency":")" << ACurrency << R"(","fetchedUtc":")"
         << AFetchedUtc << '"';
    if (AGold > 0)
        body << R"(,"gold":{"price":)" << AGold << '}';
    if (ASilver > 0)
        body << R"(,"silver":{"price":)" << ASilver << '}';
    if (AUsdCad > 0)
        body << R"(,"fx":{"usdCad":)" << AUsdCad << '}';
    body << "}}";
    return body.str();
}

int UnusedLoopbackPort()
{
    // Binding to port 0 lets the system choose a free port; getsockname reads which one before the
    // socket is closed again.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

TVTRServerThread::TVTRServerThread(httplib::Server &AServer)
    : FServer(AServer)
{
    // Binding in the constructor means the port is known and the socket is ready before any test
    // sends a request.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        throw std::runtime_error("The test server could not bind to 127.0.0.1.");
    // The socket already listens, so requests queue up until the loop below runs.
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    // stop() only takes effect once the loop runs; without this wait it could be missed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FServer.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TVTRServerThread::~TVTRServerThread()
{
    // stop() must come first: listen_after_bind() only returns once the server is stopped, so
    // join() alone would wait forever.
    FServer.stop();
    FThread.join();
}

QString TVTRServerThread::Origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

TVTRScriptedServer::TVTRScriptedServer()
{
    // The pattern ".*" matches every path, so one handler serves all GET requests. It is
    // registered before the server thread is created.
    FServer.Get(".*", [this](const httplib::Request &ARequest, httplib::Response &AResponse) {
        std::unique_lock lock(FLock);
        FRequests.push_back({ARequest.method, ARequest.target, ARequest.headers});
        // A copy, so a SetAnswer during a held reply affects only later requests.
        const TAnswer answer = FAnswer;
        // wait_for releases FLock while it waits, so SetAnswer, Release and the request queries
        // stay usable. FRelease is never reset, so after one Release every held answer returns at
        // once.
        if (answer.Hold)
            FReleased.wait_for(lock, std::chrono::seconds(4), [this] { return FRelease; });
        // The lock is dropped before the response is filled, so other requests are not kept
        // waiting on it.
        lock.unlock();
        AResponse.status = answer.Status;
        if (!answer.Body.empty())
            AResponse.set_content(answer.Body, answer.ContentType);
    });
    FThread = std::make_unique<TVTRServerThread>(FServer);
}

TVTRScriptedServer::~TVTRScriptedServer()
{
    // Release comes first so that no handler is still waiting on FReleased when the server thread
    // is stopped and joined.
    Release();
    FThread.reset();
}

void TVTRScriptedServer::SetAnswer(TAnswer AAnswer)
{
    const std::lock_guard lock(FLock);
    FAnswer = std::move(AAnswer);
}

// Keeps the default application/json content type.
void TVTRScriptedServer::SetAnswer(int AStatus, std::string ABody, bool AHold)
{
    TAnswer answer;
    answer.Status = AStatus;
    answer.Body = std::move(ABody);
    answer.Hold = AHold;
    SetAnswer(std::move(answer));
}

void TVTRScriptedServer::Release()
{
    {
        const std::lock_guard lock(FLock);
        FRelease = true;
    }
    // Notified after the lock is dropped, so the woken handlers can take it at once.
    FReleased.notify_all();
}

std::vector<TVTRScriptedServer::TRequest> TVTRScriptedServer::Requests() const
{
    const std::lock_guard lock(FLock);
    // A copy taken under the lock, which the test can inspect while requests keep arriving.
    return FRequests;
}

size_t TVTRScriptedServer::RequestCount() const
{
    const std::lock_guard lock(FLock);
    return FRequests.size();
}

} // namespace vtr::test
