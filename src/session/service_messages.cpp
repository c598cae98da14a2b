/*
 * Job bodies that call the market client once and pack either its answer or the error text into a
 * QEvent of the matching type, for the UI thread.
 */
#include "session/service_messages.h"

#include "market/market_client.h"

namespace vtr {

namespace {

QString UnexpectedJobError()
{
    return QStringLiteral("An unexpected error occurred.");
}

} // namespace

std::unique_ptr<QEvent> FetchMarketMessage(const TVTRMarketClient &AClient,
                                           const QString &ACurrency)
{
    auto message = std::make_unique<TVTRMarketMessage>();
    try {
        message->Snapshot = AClient.FetchCurrentPrices(ACurrency);
    } catch (const std::exception &error) {
        message->ErrorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        message->ErrorMessage = UnexpectedJobError();
    }
    return message;
}

std::unique_ptr<QEvent> FetchDiagnosticsMessage(const TVTRMarketClient &AClient)
{
    auto message = std::make_unique<TVTRDiagnosticsMessage>();
    // A std::exception keeps its what() text; anything else gets the fixed text, so a message is
    // returned in every case.
    try {
        message->Health = AClient.FetchApiHealth();
    } catch (const std::exception &error) {
        // Health is set back to a default report, so the receiver finds an empty report next to
        // the error.
        message->Health = TVTRApiHealth();
        message->ErrorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        message->Health = TVTRApiHealth();
        message->ErrorMessage = UnexpectedJobError();
    }
    return message;
}

} // namespace vtr
