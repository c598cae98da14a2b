#include "ledger/transaction_repository.h"

#include "core/errors.h"
#include "ledger/stored_date.h"
#include "ledger/transaction_rules.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <optional>

namespace vtr {

namespace {

SQLite::Database &RequireConnection(SQLite::Database *AConnection)
{
    if (!AConnection)
        throw EVTRError(QStringLiteral("A database connection is required."));
    return *AConnection;
}

bool IsBeyondStorableDates(TDateTime AValue)
{
    return AValue >= LastStorableDate() + 1;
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
    ValidateTransactionRules(ATransaction, FFormat, [this](const QString &AAsset, double) {
        return GetHoldingFineOunces(AAsset);
    });
}

double TVTRTransactionRepository::GetHoldingFineOunces(const QString &AAssetCode) const
{
    TVTRQuery query(FConnection, HoldingFineOuncesSql);
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection))
        .Bind(":asset_code", AAssetCode.trimmed().toUpper());
    return query.Next() ? query.Double("fine_ounces") : 0;
}

qint64 TVTRTransactionRepository::AddTransaction(const TVTRTransaction &ATransaction)
{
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
    if (insert.Execute() != 1)
        throw EVTRError(QStringLiteral("Asset %1 was not found.").arg(codes.Asset));
    return FConnection.getLastInsertRowid();
}

bool TVTRTransactionRepository::ExternalTransactionExists(const QString &ASource,
                                                          const QString &AExternalID) const
{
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
    if (ATransactionId <= 0)
        throw EVTRError(QStringLiteral("Select a transaction to delete."));
    TVTRQuery query(FConnection,
                    "DELETE FROM transactions WHERE id = :transaction_id AND portfolio_id = "
                    ":portfolio_id");
    query.Bind(":transaction_id", ATransactionId)
        .Bind(":portfolio_id", ActivePortfolioId(FConnection));
    if (query.Execute() != 1)
        throw EVTRError(QStringLiteral("The selected transaction could not be deleted."));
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
    return query.Next() ? static_cast<int>(query.Int64("row_count")) : 0;
}

QList<TVTRTransaction> TVTRTransactionRepository::LoadTransactions() const
{
    const TVTRLedgerRows rows = LoadLedgerRows();
    QList<TVTRTransaction> items;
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
    return Summarise(AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency, FClock.TodayValue(),
                     std::nullopt);
}

TVTRPortfolioSummary
TVTRTransactionRepository::CalculateSummaryAsOf(double AGoldPrice, double ASilverPrice,
                                                double AUsdCadRate, const QString &ADisplayCurrency,
                                                TDateTime AAsOfDate) const
{
    if (!(AAsOfDate > 0))
        throw EVTRError(QStringLiteral("An as-of date is required for the portfolio summary."));
    // Beyond the last date that can be stored every row is included anyway.
    const TDateTime asOf
        = IsBeyondStorableDates(AAsOfDate) ? LastStorableDate() : DateOf(AAsOfDate);
    return Summarise(AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency, asOf, asOf);
}

TVTRPortfolioSummary TVTRTransactionRepository::Summarise(double AGoldPrice, double ASilverPrice,
                                                          double AUsdCadRate,
                                                          const QString &ADisplayCurrency,
                                                          TDateTime AReferenceDate,
                                                          std::optional<TDateTime> AUpToDate) const
{
    TVTRPortfolioSummary summary;
    const TVTRYearToDate yearToDate = YearToDateOf(AReferenceDate);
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
    if (AUpToDate)
        sql += QStringLiteral("\nAND t.transaction_date <= :as_of_date");
    sql += QStringLiteral("\nORDER BY t.transaction_date, t.id");

    TVTRQuery query(FConnection, sql);
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));
    if (AUpToDate)
        query.Bind(":as_of_date", FormatIsoDate(*AUpToDate));

    // Columns by position and codes as raw bytes: this loop runs once per ledger row for
    // every point of a daily series.
    SQLite::Statement &statement = query.Statement();
    TVTRLedgerEntry entry;
    while (query.Next()) {
        const SQLite::Column date = statement.getColumn(0);
        entry.TransactionDate = ReadStoredTransactionDate(date);
        entry.FirstAsOfDate = FirstAsOfDateOf(StoredText(date), entry.TransactionDate);
        entry.Kind = LedgerKindOf(StoredText(statement.getColumn(1)));
        entry.Asset = LedgerAssetOf(StoredText(statement.getColumn(2)));
        entry.FineOunces = statement.getColumn(3).getDouble();
        entry.AmountCAD = statement.getColumn(4).getDouble();
        entry.CashEffectCAD = statement.getColumn(5).getDouble();
        AVisit(entry);
    }
}

} // namespace vtr
