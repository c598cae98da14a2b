#include "synthetic_ledger.h"

#include "storage/schema.h"
#include "storage/sql.h"

#include <SQLiteCpp/Statement.h>

namespace vtr::bench {

// FConnection's initializer reads FFolder. This works only because FFolder is declared first in
// the class and so is constructed first.
TVTRSyntheticLedger::TVTRSyntheticLedger(int ARows, const std::function<QDate(int)> &ADateOf)
    : FConnection(FFolder.filePath(QStringLiteral("ledger.db")).toStdString(),
                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    ExecSql(FConnection, "PRAGMA journal_mode = WAL");
    ExecSql(FConnection, "PRAGMA synchronous = NORMAL");
    ExecSql(FConnection, "PRAGMA foreign_keys = ON");
    // The schema must exist before the fill, because every insert selects its asset id from the
    // assets table.
    CreateSchema(FConnection);
    FillSyntheticLedger(FConnection, ARows, ADateOf);
}

void FillSyntheticLedger(SQLite::Database &AConnection, int ARows,
                         const std::function<QDate(int)> &ADateOf)
{
    // All ARows inserts share this one transaction, which is committed only after the loop.
    TVTRTransactionGuard transaction(AConnection);
    SQLite::Statement insert(
        AConnection,
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
        "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
        "cash_effect_cad) SELECT 1, ?, ?, id, ?, 'CAD', ?, ?, ? FROM assets WHERE code = ?");
    for (int i = 0; i < ARows; ++i) {
        const char *type = "BUY";
        // Even rows are gold at 0.1 oz and odd rows silver at 10 oz. For example, i=3 costs
        // 320+3=323 and i=4 costs 250+4=254.
        const char *asset = i % 2 ? "SILVER" : "GOLD";
        double ounces = i % 2 ? 10 : 0.1;
        double amount = i % 2 ? 320 + i % 7 : 250 + i % 11;
        double effect = -amount;
        // The checks run in order, so a multiple of 5 is always a contribution. i=17 is a sale of
        // 5 oz of silver for 323/2+15=176.5. The first withdrawal is i=97.
        if (i % 5 == 0) {
            // More than the four purchases that follow cost at most, so the cash balance
            // never goes below zero: a weekly plan refuses a portfolio with negative cash.
            type = "CONTRIBUTION";
            asset = "CASH";
            ounces = 0;
            amount = 1500;
            effect = amount;
        } else if (i % 17 == 0) {
            type = "SELL";
            ounces /= 2;
            amount = amount / 2 + 15;
            effect = amount;
        } else if (i % 97 == 0) {
            type = "WITHDRAWAL";
            asset = "CASH";
            ounces = 0;
            amount = 100;
            effect = -amount;
        }
        // The bind order follows the placeholders: date, type, ounces, original amount, CAD amount
        // (the same value, since the currency is the literal CAD), cash effect, then the asset
        // code in the WHERE clause.
        insert.bind(1, ADateOf(i).toString(Qt::ISODate).toStdString());
        insert.bind(2, type);
        insert.bind(3, ounces);
        insert.bind(4, amount);
        insert.bind(5, amount);
        insert.bind(6, effect);
        insert.bind(7, asset);
        insert.exec();
        // Resetting lets the same prepared statement run again with the next row's bindings.
        insert.reset();
    }
    transaction.Commit();
}

} // namespace vtr::bench
