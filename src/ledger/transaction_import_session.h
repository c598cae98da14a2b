#pragma once

#include "core/regional_format.h"
#include "ledger/transaction.h"

#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>

namespace vtr {

class TVTRTransactionRepository;

// Stores the rows of one import into the ledger of the active portfolio, each with the
// refusals, stored values and commit of TVTRTransactionRepository::AddTransaction, at the
// cost of a purchase for every row: its statements are prepared once, the active portfolio
// is read once (at the first row), and the holding of each metal is read once and then
// carried forward as rows are stored, so a sale does not sum the whole ledger again.
//
// What another connection commits meanwhile (a second planner importing the same file,
// say) is noticed before the next sale is checked, and the holding is read afresh then.
//
// Lives for one import only, on the UI thread, and must go before the connection. No
// database transaction may be open on the connection: each stored row commits on its own,
// so a failure or a killed process keeps the rows stored so far.
class TVTRTransactionImportSession
{
public:
    // Works on ARepository's connection with its regional format (for the holding printed
    // in a refused sale); ARepository must outlive the session.
    explicit TVTRTransactionImportSession(const TVTRTransactionRepository &ARepository);
    ~TVTRTransactionImportSession();

    TVTRTransactionImportSession(const TVTRTransactionImportSession &) = delete;
    TVTRTransactionImportSession &operator=(const TVTRTransactionImportSession &) = delete;

    // Returns 0 without writing when the active portfolio already holds a row with this
    // source and external id, looked for before the row is checked: a sale stored by an
    // earlier import would otherwise be measured against the holding it already reduced.
    // A row the unique external-id index refuses because another connection stored it
    // meanwhile is such a row too. Otherwise validates and stores the row as AddTransaction
    // does and returns its new id. Throws what AddTransaction throws: EVTRError "No active
    // portfolio is configured.", the validation sentences, "Asset %1 was not found." and
    // EVTRDatabaseError with the engine's message.
    qint64 StoreTransaction(const TVTRTransaction &ATransaction);

private:
    // The holding of one metal as of the last read, plus what this session stored since.
    struct THolding
    {
        bool Known = false;
        double FineOunces = 0;
        // The sum of the magnitudes that went into FineOunces: how far carrying forward
        // may drift from summing the ledger again by rounding.
        double Magnitude = 0;
        int Changes = 0;
    };

    qint64 PortfolioId();
    bool IsDuplicate(const QString &ASource, const QString &AExternalID);
    double HoldingForSale(const QString &AAsset, double AFineOunces);
    void ReadHolding(const QString &AAsset, THolding &AHolding);
    bool OthersCommittedSinceLastLook();
    THolding &HoldingOf(const QString &AAsset);

    SQLite::Database &FConnection;
    TVTRRegionalFormat FFormat;
    std::optional<qint64> FPortfolioId;
    std::optional<SQLite::Statement> FDuplicateCount;
    std::optional<SQLite::Statement> FInsert;
    std::optional<SQLite::Statement> FHolding;
    std::optional<SQLite::Statement> FDataVersion;
    std::optional<qint64> FDataVersionSeen;
    THolding FGold;
    THolding FSilver;
};

} // namespace vtr
