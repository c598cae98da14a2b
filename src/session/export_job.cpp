/*
 * Writes the ledger CSV away from the UI thread and packs the outcome into a Qt event. Any
 * exception becomes error text in the message instead of escaping the function.
 */
#include "session/export_job.h"

#include "core/log.h"
#include "ledger/ledger_export.h"

namespace vtr {

std::unique_ptr<QEvent>
WriteLedgerExportMessage(const QString &AFileName,
                         const std::shared_ptr<const TVTRLedgerRows> &ALedger,
                         std::promise<void> &AWritten)
{
    auto message = std::make_unique<TVTRLedgerExportMessage>();
    message->FileName = AFileName;
    try {
        WriteLedgerCsv(AFileName, *ALedger);
    } catch (const std::exception &error) {
        LogException(QStringLiteral("Exporting the ledger"), error);
        message->ErrorMessage = QString::fromUtf8(error.what());
    } catch (...) {
        message->ErrorMessage = QStringLiteral("An unexpected error occurred.");
    }
    // The promise is set after success and after failure alike, so anyone waiting on its future is
    // released either way.
    AWritten.set_value();
    return message;
}

} // namespace vtr
