/*
 * Builds the answer to one background ledger read: its own connection to the database file, the
 * portfolio's rows shared read-only on success, or the text of whatever was thrown.
 */
#include "session/ledger_read.h"

#include "storage/database.h"

namespace vtr {

std::unique_ptr<QEvent> ReadLedgerMessage(const QString &ADatabasePath, qint64 APortfolioId,
                                          quint64 AGeneration)
{
    auto message = std::make_unique<TVTRLedgerReadMessage>();
    // The generation is set before anything can fail, so an error answer is still matched to the
    // read it belongs to.
    message->Generation = AGeneration;
    try {
        const std::unique_ptr<SQLite::Database> connection
            = TVTRDatabase::OpenJobConnection(ADatabasePath, false);
        message->Rows
            = std::make_shared<const TVTRLedgerRows>(ReadLedgerRows(*connection, APortfolioId));
    } catch (const std::exception &error) {
        message->ErrorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        message->ErrorMessage = QStringLiteral("An unexpected error occurred.");
    }
    return message;
}

} // namespace vtr
