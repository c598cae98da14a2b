#pragma once

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <functional>

namespace vtr::bench {

// A database file in a temporary folder with the real schema and a generated ledger of the
// seeded portfolio: weekly-style contributions, gold and silver purchases and, now and
// then, a sale or a withdrawal; no sale sells more than was bought and the cash balance
// never goes below zero. ADateOf gives the date of row i (rows in date order).
// Adds ARows generated rows of the seeded portfolio to AConnection, which holds the real
// schema, in one transaction.
void FillSyntheticLedger(SQLite::Database &AConnection, int ARows,
                         const std::function<QDate(int)> &ADateOf);

class TVTRSyntheticLedger
{
public:
    TVTRSyntheticLedger(int ARows, const std::function<QDate(int)> &ADateOf);

    SQLite::Database &Connection() { return FConnection; }

private:
    QTemporaryDir FFolder;
    SQLite::Database FConnection;
};

} // namespace vtr::bench
