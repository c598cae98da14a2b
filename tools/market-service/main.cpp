// vantrell-market-service: the local stand-in of the market data service. It answers the
// planner's four requests from a seeded synthetic history and logs every request to
// standard output. SIGINT or SIGTERM stop it.
#include "market_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

using vtr::service::TVTRServiceOptions;

// Serializes every PrintLine call, so lines from the server's request logger (run on the server's
// worker threads) and from the main thread never interleave mid-line.
std::mutex OutputLock;

// Converts the text to the local 8-bit encoding and writes it and a newline while holding
// OutputLock, so each line reaches the stream whole.
void PrintLine(const QString &ALine, std::FILE *AStream = stdout)
{
    const std::lock_guard lock(OutputLock);
    std::fputs(ALine.toLocal8Bit().constData(), AStream);
    std::fputc('\n', AStream);
    // Lines must show up at once even when standard output is a file or a pipe.
    std::fflush(AStream);
}

bool ReadInteger(const QString &AText, qint64 AMinimum, qint64 AMaximum, qint64 &AValue)
{
    bool ok = false;
    AValue = AText.toLongLong(&ok);
    return ok && AValue >= AMinimum && AValue <= AMaximum;
}

// Carries the parsed settings from ParseCommandLine to main. The Port default is always
// overwritten from --port, whose own default text is "8787".
struct TCommandLine
{
    QString Host;
    int Port = vtr::service::DefaultServicePort;
    TVTRServiceOptions Options;
};

// Returns false after printing help or an error; AExitCode tells which.
bool ParseCommandLine(const QStringList &AArguments, TCommandLine &ALine, int &AExitCode)
{
    // --help is declared as an ordinary option, so its text goes through PrintLine with exit code
    // 0 below instead of the parser ending the process itself.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the Vantrell market data service. Answers /health, "
                       "/current-prices,\n"
                       "/weekly-close and /daily-bars below %1 from a seeded,\n"
                       "deterministic synthetic history of gold, silver and USD/CAD.")
            .arg(QLatin1String(vtr::service::ServiceBasePath)));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    // Defaults are given as text and checked by ReadInteger later. A port of 0 is accepted and
    // means "let the system pick a free port" at bind time in main.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port to listen on (default 8787)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the synthetic history (default %1).")
                                      .arg(vtr::service::DefaultServiceSeed),
                                  QStringLiteral("number"),
                                  QString::number(vtr::service::DefaultServiceSeed));
    const QCommandLineOption version(
        QStringLiteral("service-version"),
        QStringLiteral("Version the health answer reports (default %1).")
            .arg(QLatin1String(vtr::service::DefaultServiceVersion)),
        QStringLiteral("version"), QString::fromLatin1(vtr::service::DefaultServiceVersion));
    const QCommandLineOption unhealthy(
        QStringLiteral("unhealthy"), QStringLiteral("Fault: the health answer reports a failure."));
    // Has no default value, so only isSet tells whether the fault was asked for. A status of 0 in
    // the options means normal answers.
    const QCommandLineOption httpStatus(
        QStringLiteral("http-status"),
        QStringLiteral("Fault: answer every request with this HTTP status (200-599)."),
        QStringLiteral("code"));
    const QCommandLineOption httpBody(
        QStringLiteral("http-body"),
        QStringLiteral("Body sent with --http-status (default: none)."), QStringLiteral("text"));
    const QCommandLineOption invalidJson(
        QStringLiteral("invalid-json"),
        QStringLiteral("Fault: answer every request with truncated JSON."));
    const QCommandLineOption delay(QStringLiteral("delay-ms"),
                                   QStringLiteral("Fault: wait this long before every answer."),
                                   QStringLiteral("milliseconds"), QStringLiteral("0"));
    const QCommandLineOption weeklyPending(
        QStringLiteral("weekly-pending"),
        QStringLiteral("Fault: weekly closes are not available yet, backfill pending."));
    const QCommandLineOption dailyIncomplete(
        QStringLiteral("daily-incomplete"),
        QStringLiteral("Fault: daily ranges are reported incomplete and lack their last days."));
    parser.addOptions({help, port, host, seed, version, unhealthy, httpStatus, httpBody,
                       invalidJson, delay, weeklyPending, dailyIncomplete});

    // Prints the error followed by the full help text to standard error, sets exit code 2 and
    // returns false, so each "return fail(...)" ends parsing at the first problem.
    const auto fail = [&](const QString &AMessage) {
        PrintLine(AMessage + QStringLiteral("\n\n") + parser.helpText(), stderr);
        AExitCode = 2;
        return false;
    };
    // parse() reports errors by returning false instead of ending the process, which keeps the
    // exit code under this function's control.
    if (!parser.parse(AArguments))
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        PrintLine(parser.helpText());
        AExitCode = 0;
        return false;
    }

    // Reused as the scratch value for the port, the status and the delay in turn.
    qint64 number = 0;
    if (!ReadInteger(parser.value(port), 0, 65535, number))
        return fail(QStringLiteral("--port must be a number from 0 to 65535."));
    ALine.Port = static_cast<int>(number);
    ALine.Host = parser.value(host);
    bool seedOk = false;
    // seedOk stays false when the text is not a whole number that fits an unsigned 64-bit value.
    ALine.Options.Seed = parser.value(seed).toULongLong(&seedOk);
    if (!seedOk)
        return fail(QStringLiteral("--seed must be a non-negative whole number."));
    ALine.Options.Version = parser.value(version);
    ALine.Options.Unhealthy = parser.isSet(unhealthy);
    if (parser.isSet(httpStatus)) {
        // An informational 1xx status would leave the client waiting for the real answer.
        if (!ReadInteger(parser.value(httpStatus), 200, 599, number))
            return fail(QStringLiteral("--http-status must be a number from 200 to 599."));
        ALine.Options.HttpStatus = static_cast<int>(number);
    }
    // The body check runs after the status is read. HttpBody is then assigned unconditionally,
    // since value() of an unset option is empty and an empty body means none.
    if (parser.isSet(httpBody) && !parser.isSet(httpStatus))
        return fail(QStringLiteral("--http-body needs --http-status."));
    ALine.Options.HttpBody = parser.value(httpBody);
    ALine.Options.InvalidJson = parser.isSet(invalidJson);
    // The default text "0" means no delay. The upper bound of 600000 ms is ten minutes.
    if (!ReadInteger(parser.value(delay), 0, 600000, number))
        return fail(QStringLiteral("--delay-ms must be a number from 0 to 600000."));
    ALine.Options.DelayMs = static_cast<int>(number);
    ALine.Options.WeeklyPending = parser.isSet(weeklyPending);
    ALine.Options.DailyIncomplete = parser.isSet(dailyIncomplete);
    return true;
}

// Builds the fault summary for the startup line. For example, HttpStatus 503 with an empty body
// gives "HTTP 503 without body", and no active fault gives "none".
QString ActiveFaults(const TVTRServiceOptions &AOptions)
{
    QStringList faults;
    if (AOptions.Unhealthy)
        faults << QStringLiteral("unhealthy");
    if (AOptions.HttpStatus > 0)
        faults << QStringLiteral("HTTP %1%2")
                      .arg(AOptions.HttpStatus)
                      .arg(AOptions.HttpBody.isEmpty() ? QStringLiteral(" without body")
                                                       : QStringLiteral(" with body"));
    if (AOptions.InvalidJson)
        faults << QStringLiteral("invalid JSON");
    if (AOptions.DelayMs > 0)
        faults << QStringLiteral("delay %1 ms").arg(AOptions.DelayMs);
    if (AOptions.WeeklyPending)
        faults << QStringLiteral("weekly closes pending");
    if (AOptions.DailyIncomplete)
        faults << QStringLiteral("daily ranges incomplete");
    return faults.isEmpty() ? QStringLiteral("none") : faults.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object is needed for arguments() and the parser. No Qt event loop is run;
    // listen_after_bind blocks the main thread instead.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrell-market-service"));
    const QStringList arguments = QCoreApplication::arguments();
    TCommandLine line;
    int exitCode = 0;
    // exitCode is 0 after --help and 2 after a command-line error.
    if (!ParseCommandLine(arguments, line, exitCode))
        return exitCode;

    // Blocked before any thread starts, so only the waiter below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads created later, the server's workers and the waiter, inherit this mask, so SIGINT and
    // SIGTERM stay pending until sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the server so that it is destroyed after it. Mount's handlers keep a pointer
    // to the service.
    vtr::service::TVTRMarketService service(line.Options);
    httplib::Server server;
    service.Mount(server);
    // Runs once per answered request with the final response, so fault answers are logged with
    // their forced status and body size too.
    server.set_logger([](const httplib::Request &ARequest, const httplib::Response &AResponse) {
        // One arg() call: a request target may hold "%2"-like escapes of its own.
        PrintLine(QStringLiteral("%1 %2 %3 %4 -> %5 (%6 bytes)")
                      .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                           QString::fromStdString(ARequest.remote_addr),
                           QString::fromStdString(ARequest.method),
                           QString::fromStdString(ARequest.target),
                           QString::number(AResponse.status),
                           QString::number(AResponse.body.size())));
    });

    int port = line.Port;
    const std::string host = line.Host.toStdString();
    // For port 0, bind_to_any_port returns the chosen port, or -1 on failure, and that value is
    // kept in port for the startup line. Otherwise bind_to_port returns whether binding worked.
    const bool bound
        = port == 0 ? (port = server.bind_to_any_port(host)) > 0 : server.bind_to_port(host, port);
    if (!bound) {
        // Reports the port as requested on the command line, not the one attempted by
        // bind_to_any_port.
        PrintLine(QStringLiteral("vantrell-market-service: cannot listen on %1:%2.")
                      .arg(line.Host)
                      .arg(line.Port),
                  stderr);
        return 1;
    }

    // Blocks in sigwait until SIGINT or SIGTERM arrives. Shutdown first releases answers still
    // sleeping in their fault delay, then stop makes listen_after_bind return in the main thread.
    std::thread waiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        service.Shutdown();
        server.stop();
    });

    // Uses the bound port, so a request for port 0 shows the real one. The final two-argument
    // arg() fills %5 and %6 at once.
    PrintLine(QStringLiteral("vantrell-market-service listening on http://%1:%2%3 (seed %4, "
                             "version %5, faults: %6)")
                  .arg(line.Host)
                  .arg(port)
                  .arg(QLatin1String(vtr::service::ServiceBasePath))
                  .arg(line.Options.Seed)
                  .arg(line.Options.Version, ActiveFaults(line.Options)));
    // Blocks until stop() is called from the waiter or the server fails.
    const bool listened = server.listen_after_bind();

    // The server can also end on its own; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // Waits until the waiter has finished Shutdown and stop before the service and server are
    // destroyed.
    waiter.join();
    PrintLine(QStringLiteral("vantrell-market-service stopped."));
    // Exit code 1 when listen_after_bind reported a failure.
    return listened ? 0 : 1;
}
