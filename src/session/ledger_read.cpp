#include "session/ledger_read.h"

#include <SQLiteCpp/Database.h>

namespace vtr {

namespace {

// The worker may wait for a writer that is finishing; the window does not wait for it.
constexpr int ReaderBusyTimeoutMilliseconds = 5000;

} // namespace

std::unique_ptr<QEvent> ReadLedgerMessage(const QString &ADatabasePath, qint64 APortfolioId,
                                          quint64 AGeneration)
{
    auto message = std::make_unique<TVTRLedgerReadMessage>();
    message->Generation = AGeneration;
    try {
        SQLite::Database connection(ADatabasePath.toStdString(), SQLite::OPEN_READONLY,
                                    ReaderBusyTimeoutMilliseconds);
        message->Rows
            = std::make_shared<const TVTRLedgerRows>(ReadLedgerRows(connection, APortfolioId));
    } catch (const std::exception &error) {
        message->ErrorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        message->ErrorMessage = QStringLiteral("An unexpected error occurred.");
    }
    return message;
}

} // namespace vtr
