#pragma once

#include "ledger/ledger_rows.h"

#include <QEvent>
#include <QString>

#include <memory>

namespace vtr {

inline constexpr QEvent::Type WM_LEDGER_READ_DONE = static_cast<QEvent::Type>(QEvent::User + 104);

// A whole-ledger read done beside the UI thread, on its way back: the rows on success,
// otherwise only the error's message.
class TVTRLedgerReadMessage final : public QEvent
{
public:
    TVTRLedgerReadMessage()
        : QEvent(WM_LEDGER_READ_DONE)
    { }

    // Which read this answers, so an answer overtaken by a later change is dropped.
    quint64 Generation = 0;
    std::shared_ptr<const TVTRLedgerRows> Rows;
    // Empty on success.
    QString ErrorMessage;
};

// The job's body: reads the ledger of APortfolioId through a read-only connection of its own
// to the database file ADatabasePath (the engine's write-ahead log lets it read beside the
// application's connection) and always returns its message.
std::unique_ptr<QEvent> ReadLedgerMessage(const QString &ADatabasePath, qint64 APortfolioId,
                                          quint64 AGeneration);

} // namespace vtr
