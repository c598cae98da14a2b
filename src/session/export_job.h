#pragma once

#include "ledger/ledger_rows.h"

#include <QEvent>
#include <QString>

#include <future>
#include <memory>

namespace vtr {

inline constexpr QEvent::Type WM_LEDGER_EXPORT_DONE = static_cast<QEvent::Type>(QEvent::User + 106);

// A ledger export written beside the UI thread, on its way back.
class TVTRLedgerExportMessage final : public QEvent
{
public:
    TVTRLedgerExportMessage()
        : QEvent(WM_LEDGER_EXPORT_DONE)
    { }

    QString FileName;
    // Empty when the file was written.
    QString ErrorMessage;
};

// The job's body: writes ALedger to AFileName (WriteLedgerCsv), logs a failure under
// "Exporting the ledger", sets AWritten once the file is done with, and always returns its
// message.
std::unique_ptr<QEvent>
WriteLedgerExportMessage(const QString &AFileName,
                         const std::shared_ptr<const TVTRLedgerRows> &ALedger,
                         std::promise<void> &AWritten);

} // namespace vtr
