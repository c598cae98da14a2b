/*
 * Keeps the active portfolio's transactions in the SQLite ledger. It adds rows after the shared
 * validation rules, deletes and edits them, captures and puts back rows exactly as stored, and
 * replays the ledger into portfolio summaries. Every query is scoped by ActivePortfolioId, read
 * from the connection at each call. FindStoredTransaction captures the fourteen StoredColumns as
 * raw values, and RestoreTransactionValues and RestoreTransaction write them back in that same
 * order. Summaries stream entries in date then id order through ReplayLedgerEntry before valuing
 * them at the given prices and rate.
 */
#include "ledger/transaction_repository.h"

#include "core/errors.h"
#include "ledger/stored_date.h"
#include "ledger/transaction_rules.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <optional>

namespace vtr {

namespace {

// A null pointer fails construction here, so the FConnection reference is always bound.
SQLite::Database &RequireConnection(SQLite::Database *AConnection)
{
    if (!AConnection)
        throw EVTRError(QStringLiteral("A database connection is required."));
    return *AConnection;
}

// Compares with the start of the day after LastStorableDate. Any time on the last storable day
// therefore still counts as storable; only the following days do not.
bool IsBeyondStorableDates(TDateTime AValue)
{
    return AValue >= LastStorableDate() + 1;
}

// The columns a stored row is kept and put back by, in TVTRStoredTransaction::Columns' order.
constexpr const char *StoredColumns[] = {
    "transaction_date",     "transaction_type", "asset_id",   "fine_ounces",
    "transaction_currency", "original_amount",  "fee_amount", "cad_per_usd_rate",
    "amount_cad",           "cash_effect_cad",  "source",     "external_id",
    "description",          "created_utc",
};

// Maps the column's storage class to a QVariant type: NULL to empty, INTEGER to qint64, REAL to
// double, BLOB to QByteArray, TEXT to QString. BindStoredValue maps these back, so each value
// returns with its storage class.
QVariant StoredValue(const SQLite::Column &AColumn)
{
    if (AColumn.isNull())
        return {};
    if (AColumn.isInteger())
        return QVariant::fromValue(static_cast<qint64>(AColumn.getInt64()));
    if (AColumn.isFloat())
        return AColumn.getDouble();
    if (AColumn.isBlob())
        return QByteArray(static_cast<const char *>(AColumn.getBlob()), AColumn.getBytes());
    return QString::fromUtf8(AColumn.getText(), AColumn.getBytes());
}

void BindStoredValue(SQLite::Statement &AStatement, int AIndex, const QVariant &AValue)
{
    // The inverse of StoredValue. Any type it did not produce is bound as text.
    switch (AValue.typeId()) {
    case QMetaType::UnknownType:
        // A bind with no value binds NULL, which is how an empty QVariant is put back.
        AStatement.bind(AIndex);
        break;
    case QMetaType::LongLong:
        AStatement.bind(AIndex, static_cast<int64_t>(AValue.toLongLong()));
        break;
    case QMetaType::Double:
        AStatement.bind(AIndex, AValue.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = AValue.toByteArray();
        AStatement.bind(AIndex, bytes.constData(), static_cast<int>(bytes.size()));
        break;
    }
    default:
        AStatement.bind(AIndex, AValue.toString().toStdString());
    }
}

// Binds the stored columns to the parameters AFirst, AFirst + 1, ...
void BindStoredColumns(TVTRQuery &AQuery, const TVTRStoredTransaction &ARow, int AFirst)
{
    // Checked before any binding, because a Columns list of another length would put values into
    // the wrong columns.
    if (ARow.Columns.size() != static_cast<qsizetype>(std::size(StoredColumns)))
        throw EVTRError(QStringLiteral("The transaction to restore is incomplete."));
    GuardedSql([&] {
        for (int column = 0; column < static_cast<int>(std::size(StoredColumns)); ++column)
            BindStoredValue(AQuery.Statement(), AFirst + column, ARow.Columns.at(column));
    });
}

// The stored columns' names, each between APrefix and ASuffix, separated by commas.
QString StoredColumnList(const QString &APrefix, const QString &ASuffix)
{
    // With prefix "t." and no suffix this gives "t.transaction_date, t.transaction_type, …". With
    // no prefix and suffix " = ?" it gives "transaction_date = ?, …".
    QStringList names;
    for (const char *name : StoredColumns)
        names << APrefix + QLatin1String(name) + ASuffix;
    return names.join(QStringLiteral(", "));
}

} // namespace

TVTRTransactionRepository::TVTRTransactionRepository(SQLite::Database *AConnection,
                                                     const IVTRClock &AClock,
                                                     TVTRRegionalFormat AFormat)
    : FConnection(RequireConnection(AConnection))
    , FClock(AClock)
    , FFormat(std::move(AFormat))
{ }

void TVTRTransactionRepository::ValidateTransaction(const TVTRTransaction &ATransaction) const
{
    // The lambda ignores the ounces argument and always sums the ledger afresh through
    // GetHoldingFineOunces.
    ValidateTransactionRules(ATransaction, FFormat, [this](const QString &AAsset, double) {
        return GetHoldingFineOunces(AAsset);
    });
}

double TVTRTransactionRepository::GetHoldingFineOunces(const QString &AAssetCode) const
{
    // Prepares the query on each call. The portfolio id is read at the same moment, so the sum
    // follows a change of the active portfolio.
    TVTRQuery query(FConnection, HoldingFineOuncesSql);
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection))
        .Bind(":asset_code", AAssetCode.trimmed().toUpper());
    // An asset with no rows yet holds 0.
    return query.Next() ? query.Double("fine_ounces") : 0;
}

qint64 TVTRTransactionRepository::AddTransaction(const TVTRTransaction &ATransaction)
{
    // The rules are checked before the duplicate lookup, so a duplicate returns 0 only after it
    // has also passed them.
    const TVTRTransactionCodes codes
        = ValidateTransactionRules(ATransaction, FFormat, [this](const QString &AAsset, double) {
              return GetHoldingFineOunces(AAsset);
          });

    // The row is stored under "MANUAL" when the source is empty, so that is the source the
    // duplicate check must look under, or a repeat would fail on the unique index instead.
    const QString externalId = ATransaction.ExternalID.trimmed();
    if (!externalId.isEmpty() && ExternalTransactionExists(StoredSource(ATransaction), externalId))
        return 0;

    TVTRQuery insert(FConnection, InsertTransactionSql);
    BindTransactionInsert(insert.Statement(), ActivePortfolioId(FConnection), ATransaction, codes);
    // Any change count other than 1 is reported as an unknown asset code.
    if (insert.Execute() != 1)
        throw EVTRError(QStringLiteral("Asset %1 was not found.").arg(codes.Asset));
    // The rowid of the insert just made on this connection.
    return FConnection.getLastInsertRowid();
}

bool TVTRTransactionRepository::ExternalTransactionExists(const QString &ASource,
                                                          const QString &AExternalID) const
{
    // Both the id and the source are trimmed here, and an empty id never counts as a duplicate.
    const QString externalId = AExternalID.trimmed();
    if (externalId.isEmpty())
        return false;
    TVTRQuery query(FConnection, DuplicateCountSql);
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection))
        .Bind(":source", ASource.trimmed())
        .Bind(":external_id", externalId);
    return query.Next() && query.Int64("duplicate_count") > 0;
}

void TVTRTransactionRepository::DeleteTransaction(qint64 ATransactionId)
{
    // An id at or below zero means nothing is selected and is refused before the database is
    // touched.
    if (ATransactionId <= 0)
        throw EVTRError(QStringLiteral("Select a transaction to delete."));
    TVTRQuery query(FConnection,
                    "DELETE FROM transactions WHERE id = :transaction_id AND portfolio_id = "
                    ":portfolio_id");
    query.Bind(":transaction_id", ATransactionId)
        .Bind(":portfolio_id", ActivePortfolioId(FConnection));
    // The portfolio is part of the condition, so an id from another portfolio, or one already
    // deleted, removes nothing and is reported as a failure.
    if (query.Execute() != 1)
        throw EVTRError(QStringLiteral("The selected transaction could not be deleted."));
}

std::optional<TVTRStoredTransaction>
TVTRTransactionRepository::FindStoredTransaction(qint64 ATransactionID) const
{
    // Selects id and asset code first, then the fourteen stored columns from position 2, which is
    // what FirstStored counts on.
    TVTRQuery query(FConnection,
                    QStringLiteral("SELECT t.id, a.code AS asset_code, %1 FROM transactions t JOIN "
                                   "assets a ON a.id = t.asset_id WHERE t.id = :transaction_id "
                                   "AND t.portfolio_id = :portfolio_id")
                        .arg(StoredColumnList(QStringLiteral("t."), QString())));
    query.Bind(":transaction_id", ATransactionID)
        .Bind(":portfolio_id", ActivePortfolioId(FConnection));
    // No such row in the active portfolio gives nullopt rather than an error.
    if (!query.Next())
        return std::nullopt;

    TVTRStoredTransaction stored;
    SQLite::Statement &statement = query.Statement();
    constexpr int FirstStored = 2;
    // The raw values are taken first, by position, so they can be written back unchanged. The
    // typed record below is read by name from the same result row.
    GuardedSql([&] {
        for (int column = 0; column < static_cast<int>(std::size(StoredColumns)); ++column)
            stored.Columns.append(StoredValue(statement.getColumn(FirstStored + column)));
    });
    // The record as the list reads it: a NULL rate reads as 0, a NULL external id as empty.
    TVTRTransaction &row = stored.Transaction;
    row.ID = query.Int64("id");
    row.TransactionDate = GuardedSql(
        [&] { return ReadStoredTransactionDate(statement.getColumn("transaction_date")); });
    row.TransactionType = query.Text("transaction_type");
    row.AssetCode = query.Text("asset_code");
    row.FineOunces = query.Double("fine_ounces");
    row.TransactionCurrency = query.Text("transaction_currency");
    row.OriginalAmount = query.Double("original_amount");
    row.FeeAmount = query.Double("fee_amount");
    row.CadPerUsdRate = query.Double("cad_per_usd_rate");
    row.AmountCAD = query.Double("amount_cad");
    row.CashEffectCAD = query.Double("cash_effect_cad");
    row.Source = query.Text("source");
    row.ExternalID = query.Text("external_id");
    row.Description = query.Text("description");
    // created_utc goes only into CreatedUtc, besides the raw Columns, as the record has no field
    // for it.
    stored.CreatedUtc = query.Text("created_utc");
    return stored;
}

void TVTRTransactionRepository::ReplaceTransaction(const TVTRTransaction &AEdited,
                                                   const TVTRTransactionCodes &ACodes)
{
    // Rewrites every stored column except created_utc, scoped by both id and active portfolio. The
    // asset is looked up again by its code.
    TVTRQuery update(FConnection,
                     "UPDATE transactions SET transaction_date = :transaction_date, "
                     "transaction_type = :transaction_type, asset_id = (SELECT id FROM assets "
                     "WHERE code = :asset_code), fine_ounces = :fine_ounces, "
                     "transaction_currency = :transaction_currency, original_amount = "
                     ":original_amount, fee_amount = :fee_amount, cad_per_usd_rate = "
                     ":cad_per_usd_rate, amount_cad = :amount_cad, cash_effect_cad = "
                     ":cash_effect_cad, source = :source, external_id = :external_id, "
                     "description = :description WHERE id = :transaction_id AND portfolio_id = "
                     ":portfolio_id");
    // BindTransactionInsert fills the named values this statement shares with the insert and is
    // handed the active portfolio id. The row id is bound after it.
    BindTransactionInsert(update.Statement(), ActivePortfolioId(FConnection), AEdited, ACodes);
    update.Bind(":transaction_id", AEdited.ID);
    if (update.Execute() != 1)
        throw EVTRError(QStringLiteral("The selected transaction could not be changed."));
}

void TVTRTransactionRepository::RestoreTransactionValues(const TVTRStoredTransaction &ARow)
{
    // Positional parameters: the fourteen columns take 1 to 14, then the id takes 15 and the
    // portfolio takes 16.
    TVTRQuery update(FConnection,
                     QStringLiteral("UPDATE transactions SET %1 WHERE id = ? AND portfolio_id = ?")
                         .arg(StoredColumnList(QString(), QStringLiteral(" = ?"))));
    BindStoredColumns(update, ARow, 1);
    // Next is 15, the first parameter after the stored columns.
    constexpr int Next = static_cast<int>(std::size(StoredColumns)) + 1;
    GuardedSql([&] {
        update.Statement().bind(Next, static_cast<int64_t>(ARow.Transaction.ID));
        update.Statement().bind(Next + 1, static_cast<int64_t>(ActivePortfolioId(FConnection)));
    });
    if (update.Execute() != 1)
        throw EVTRError(QStringLiteral("The selected transaction could not be changed."));
}

qint64 TVTRTransactionRepository::RestoreTransaction(const TVTRStoredTransaction &ARow)
{
    // Should the id be taken by now, the row comes back under a new one; nothing else
    // differs.
    TVTRQuery taken(FConnection, "SELECT COUNT(*) AS taken FROM transactions WHERE id = :id");
    taken.Bind(":id", ARow.Transaction.ID);
    // The old id is reused only if it is positive and no row in any portfolio holds it, since the
    // count is not scoped by portfolio.
    const bool reuseId = ARow.Transaction.ID > 0 && !(taken.Next() && taken.Int64("taken") > 0);

    // One "?" for each stored column.
    QStringList places(static_cast<qsizetype>(std::size(StoredColumns)), QStringLiteral("?"));
    TVTRQuery insert(
        FConnection,
        QStringLiteral("INSERT INTO transactions (id, portfolio_id, %1) VALUES (?, ?, %2)")
            .arg(StoredColumnList(QString(), QString()), places.join(QStringLiteral(", "))));
    GuardedSql([&] {
        if (reuseId)
            insert.Statement().bind(1, static_cast<int64_t>(ARow.Transaction.ID));
        else
            insert.Statement().bind(1);
        insert.Statement().bind(2, static_cast<int64_t>(ActivePortfolioId(FConnection)));
    });
    // The stored columns start at parameter 3, after the id and the portfolio.
    BindStoredColumns(insert, ARow, 3);
    insert.Execute();
    // The id the row now has, either the old one or the new one.
    return FConnection.getLastInsertRowid();
}

TVTRLedgerRows TVTRTransactionRepository::LoadLedgerRows() const
{
    return ReadLedgerRows(FConnection, ActivePortfolioId(FConnection));
}

int TVTRTransactionRepository::CountTransactions() const
{
    TVTRQuery query(FConnection,
                    "SELECT COUNT(*) AS row_count FROM transactions WHERE portfolio_id = "
                    ":portfolio_id");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    // A missing result gives 0; the count is narrowed to int.
    return query.Next() ? static_cast<int>(query.Int64("row_count")) : 0;
}

QList<TVTRTransaction> TVTRTransactionRepository::LoadTransactions() const
{
    const TVTRLedgerRows rows = LoadLedgerRows();
    QList<TVTRTransaction> items;
    // Copies every row out of the shared TVTRLedgerRows into plain records, keeping the ledger's
    // order.
    items.reserve(rows.Count());
    for (int row = 0; row < rows.Count(); ++row)
        items.append(rows.Transaction(row));
    return items;
}

TDateTime TVTRTransactionRepository::GetFirstTransactionDate() const
{
    TVTRQuery query(FConnection,
                    "SELECT MIN(transaction_date) AS first_date FROM transactions WHERE "
                    "portfolio_id = :portfolio_id");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    if (!query.Next())
        return 0;
    // MIN over no rows gives NULL, which reads as empty text and so returns 0, as does text that
    // is not an ISO calendar date.
    const QString text = query.Text("first_date").trimmed();
    TDateTime date = 0;
    if (text.isEmpty() || !TryParseIsoCalendarDate(text, date))
        return 0;
    return date;
}

TVTRPortfolioSummary
TVTRTransactionRepository::CalculateSummary(double AGoldPrice, double ASilverPrice,
                                            double AUsdCadRate,
                                            const QString &ADisplayCurrency) const
{
    // Today is the reference for the year-to-date figures, and there is no upper date, so every
    // row is replayed.
    return Summarise(AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency, FClock.TodayValue(),
                     std::nullopt);
}

TVTRPortfolioSummary
TVTRTransactionRepository::CalculateSummaryAsOf(double AGoldPrice, double ASilverPrice,
                                                double AUsdCadRate, const QString &ADisplayCurrency,
                                                TDateTime AAsOfDate) const
{
    // The negated test refuses zero, negative values and NaN alike.
    if (!(AAsOfDate > 0))
        throw EVTRError(QStringLiteral("An as-of date is required for the portfolio summary."));
    // Beyond the last date that can be stored every row is included anyway.
    const TDateTime asOf
        = IsBeyondStorableDates(AAsOfDate) ? LastStorableDate() : DateOf(AAsOfDate);
    // The same date serves as both the year-to-date reference and the inclusive upper bound.
    return Summarise(AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency, asOf, asOf);
}

TVTRPortfolioSummary TVTRTransactionRepository::Summarise(double AGoldPrice, double ASilverPrice,
                                                          double AUsdCadRate,
                                                          const QString &ADisplayCurrency,
                                                          TDateTime AReferenceDate,
                                                          std::optional<TDateTime> AUpToDate) const
{
    TVTRPortfolioSummary summary;
    // The year-to-date window comes from the reference date, not from the rows, so rows before it
    // still count in the holdings.
    const TVTRYearToDate yearToDate = YearToDateOf(AReferenceDate);
    // Each entry is folded into the summary as it is read; only after the last one are holdings
    // valued at the given prices.
    ReadLedgerEntries(AUpToDate, [&](const TVTRLedgerEntry &AEntry) {
        ReplayLedgerEntry(summary, AEntry, yearToDate);
    });
    ValuePortfolioSummary(summary, AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency);
    return summary;
}

void TVTRTransactionRepository::ReadLedgerEntries(
    std::optional<TDateTime> AUpToDate,
    const std::function<void(const TVTRLedgerEntry &)> &AVisit) const
{
    QString sql = QStringLiteral(
        "SELECT   t.transaction_date,  t.transaction_type,  a.code AS asset_code,  "
        "t.fine_ounces,  t.amount_cad,  t.cash_effect_cad FROM transactions t JOIN assets a ON "
        "a.id = t.asset_id WHERE t.portfolio_id = :portfolio_id ");
    // The bound is compared with the ISO text of the date and includes rows on that day.
    if (AUpToDate)
        sql += QStringLiteral("\nAND t.transaction_date <= :as_of_date");
    // Date then id, so rows on the same day replay in id order, which keeps the summary the same
    // from call to call.
    sql += QStringLiteral("\nORDER BY t.transaction_date, t.id");

    TVTRQuery query(FConnection, sql);
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    if (AUpToDate)
        query.Bind(":as_of_date", FormatIsoDate(*AUpToDate));

    // Columns by position and codes as raw bytes: this loop runs once per ledger row for
    // every point of a daily series.
    SQLite::Statement &statement = query.Statement();
    // One entry is reused for every row and each field is overwritten, so AVisit must copy
    // anything it keeps beyond the call.
    TVTRLedgerEntry entry;
    while (query.Next()) {
        // Positions follow the SELECT list: 0 date, 1 type, 2 asset code, 3 ounces, 4 amount, 5
        // cash effect.
        const SQLite::Column date = statement.getColumn(0);
        entry.TransactionDate = ReadStoredTransactionDate(date);
        entry.FirstAsOfDate = FirstAsOfDateOf(StoredText(date), entry.TransactionDate);
        entry.Kind = LedgerKindOf(StoredText(statement.getColumn(1)));
        entry.Asset = LedgerAssetOf(StoredText(statement.getColumn(2)));
        entry.FineOunces = statement.getColumn(3).getDouble();
        entry.AmountCAD = statement.getColumn(4).getDouble();
        entry.CashEffectCAD = statement.getColumn(5).getDouble();
        // Called once per row, in the order of the query, before the next row is read.
        AVisit(entry);
    }
}

} // namespace vtr
