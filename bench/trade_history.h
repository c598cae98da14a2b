#pragma once

#include <QByteArray>

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

// The dealer's trade-history export the import figures run over, and the rows an import
// stores as plain values, so SQLite's own speed at storing them can stand beside it.
namespace vtr::bench {

// A dealer export of ARows rows, one an hour from 1 January 2019: deposits, gold and silver
// purchases in CAD and now and then in USD, and small sales of what was bought. A third of
// the rows have no trade id, so they are known by their fingerprint.
QByteArray SgbTradeHistory(int ARows);

// One stored ledger row, every column's value worked out, the asset by its id.
struct TVTRStoredRow
{
    std::string Date;
    std::string Type;
    int64_t AssetId = 0;
    double FineOunces = 0;
    std::string Currency;
    double OriginalAmount = 0;
    double FeeAmount = 0;
    double CadPerUsdRate = 0;
    double AmountCAD = 0;
    double CashEffectCAD = 0;
    std::string Source;
    std::string ExternalID;
    std::string Description;
};

// The ledger rows of AConnection with an id above AAfterId, in id order.
std::vector<TVTRStoredRow> ReadStoredRows(SQLite::Database &AConnection, int64_t AAfterId = 0);

// SQLite's own speed for ARows: one prepared insert, rebound for every row, each row
// committed on its own like an import commits it.
void InsertWithOneCommitEach(SQLite::Database &AConnection,
                             const std::vector<TVTRStoredRow> &ARows);

} // namespace vtr::bench
