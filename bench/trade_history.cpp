/*
 * Supplies both sides of the import benchmark. SgbTradeHistory writes a dealer CSV export as
 * bytes. ReadStoredRows captures the ledger rows added after a given id. InsertWithOneCommitEach
 * replays those same values through one prepared statement into another database. That statement
 * runs with no explicit transaction, so SQLite's autocommit commits each insert on its own.
 */
#include "trade_history.h"

#include <QDateTime>

#include <SQLiteCpp/Statement.h>

namespace vtr::bench {

QByteArray SgbTradeHistory(int ARows)
{
    QByteArray text = "Date,Type,Metal,Quantity,Unit Price,Fees,Total,Currency,Trade ID,"
                      "Description\r\n";
    const QDateTime start(QDate(2019, 1, 1), QTime(9, 0));
    for (int i = 0; i < ARows; ++i) {
        // Row i is dated i hours after 09:00 on the first day. For example, i=15 lands on
        // 2019-01-02 00:00:00.
        const QByteArray date = start.addSecs(qint64(i) * 3600)
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toLatin1();
        // Multiples of 3 leave the Trade ID field empty; i=4 gets "SGB-100004".
        const QByteArray id = i % 3 == 0 ? QByteArray() : "SGB-" + QByteArray::number(100000 + i);
        // Multiples of 7 (0, 7, 14 and so on) are in USD and the rest in CAD.
        const QByteArray currency = i % 7 == 0 ? "USD" : "CAD";
        QByteArray line;
        // The order decides overlaps. Multiples of 5 are deposits, so 55 is a deposit rather than
        // a sale, and the sales are 11, 22, 33 and so on.
        if (i % 5 == 0) {
            // The line starts with a comma because the date is prepended later. "1,000.00" is
            // quoted because it contains a comma, and it lands in Total with Metal, Quantity, Unit
            // Price and Fees left empty.
            line = ",Deposit,,,,,\"1,000.00\"," + currency + "," + id + ",E-transfer";
        } else if (i % 11 == 0) {
            // A sale gives Metal and Quantity, leaves price and fees empty, and writes its Total
            // in parentheses.
            line = ",Sell,Silver,0.5,,,(15.25)," + currency + "," + id + ",Sold silver";
        } else if (i % 2 == 0) {
            // A gold purchase gives Unit Price (i=2 gives 2602) and Fees but leaves Total empty.
            // Its description is quoted because it contains a comma.
            line = ",Buy,Gold,0.1," + QByteArray::number(2600 + i % 50) + ",4.95,," + currency + ","
                + id + ",\"Gold Maple, 1/10 oz\"";
        } else {
            // A silver purchase gives only a quoted Total, for example "151.25" for i=1.
            line = ",Buy,Silver,5,,,\"" + QByteArray::number(150 + i % 13) + ".25\"," + currency
                + "," + id + ",Silver rounds #" + QByteArray::number(i);
        }
        text += date + line + "\r\n";
    }
    return text;
}

std::vector<TVTRStoredRow> ReadStoredRows(SQLite::Database &AConnection, int64_t AAfterId)
{
    SQLite::Statement select(
        AConnection,
        "SELECT transaction_date, transaction_type, asset_id, fine_ounces, transaction_currency, "
        "original_amount, fee_amount, cad_per_usd_rate, amount_cad, cash_effect_cad, source, "
        "external_id, description FROM transactions WHERE id > ? ORDER BY id");
    // With the default AAfterId of 0, every row is read.
    select.bind(1, AAfterId);
    std::vector<TVTRStoredRow> rows;
    while (select.executeStep()) {
        // A NULL text or number reads as empty or 0, as the stored row means.
        rows.push_back({select.getColumn(0).getString(), select.getColumn(1).getString(),
                        select.getColumn(2).getInt64(), select.getColumn(3).getDouble(),
                        select.getColumn(4).getString(), select.getColumn(5).getDouble(),
                        select.getColumn(6).getDouble(), select.getColumn(7).getDouble(),
                        select.getColumn(8).getDouble(), select.getColumn(9).getDouble(),
                        select.getColumn(10).getString(), select.getColumn(11).getString(),
                        select.getColumn(12).getString()});
    }
    return rows;
}

void InsertWithOneCommitEach(SQLite::Database &AConnection, const std::vector<TVTRStoredRow> &ARows)
{
    SQLite::Statement insert(
        AConnection,
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
        "fine_ounces, transaction_currency, original_amount, fee_amount, cad_per_usd_rate, "
        "amount_cad, cash_effect_cad, source, external_id, description) VALUES (1, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TVTRStoredRow &row : ARows) {
        // Resetting first lets the statement that ran for the previous row accept new bindings.
        insert.reset();
        // bindNoCopy does not copy the text. The strings belong to ARows' elements, which outlive
        // each exec within this call.
        insert.bindNoCopy(1, row.Date);
        insert.bindNoCopy(2, row.Type);
        insert.bind(3, row.AssetId);
        insert.bind(4, row.FineOunces);
        insert.bindNoCopy(5, row.Currency);
        insert.bind(6, row.OriginalAmount);
        insert.bind(7, row.FeeAmount);
        // A rate of 0 or less is stored as NULL. ReadStoredRows reads a NULL rate back as 0, so a
        // copied row keeps its NULL.
        if (row.CadPerUsdRate > 0)
            insert.bind(8, row.CadPerUsdRate);
        else
            insert.bind(8);
        insert.bind(9, row.AmountCAD);
        insert.bind(10, row.CashEffectCAD);
        insert.bindNoCopy(11, row.Source);
        // Rows without an id of their source stay out of the unique index on ids.
        if (row.ExternalID.empty())
            insert.bind(12);
        else
            insert.bindNoCopy(12, row.ExternalID);
        insert.bindNoCopy(13, row.Description);
        insert.exec();
    }
}

} // namespace vtr::bench
