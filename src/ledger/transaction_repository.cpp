#include "ledger/transaction_repository.h"

#include "core/errors.h"
#include "ledger/transaction_rules.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <QDate>

#include <cmath>
#include <optional>
#include <string_view>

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

bool ReadDigits(const char *AText, int ACount, int &AValue)
{
    AValue = 0;
    for (int i = 0; i < ACount; ++i) {
        if (AText[i] < '0' || AText[i] > '9')
            return false;
        AValue = AValue * 10 + (AText[i] - '0');
    }
    return true;
}

// The calendar date a stored ISO 8601 text names, without any time-zone shift. The plain
// "yyyy-mm-dd" every row is written with is read directly: the summary reads thousands of
// rows per call.
bool TryReadStoredDate(const char *AText, int ABytes, TDateTime &ADate)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (ABytes == 10 && AText[4] == '-' && AText[7] == '-' && ReadDigits(AText, 4, year)
        && ReadDigits(AText + 5, 2, month) && ReadDigits(AText + 8, 2, day)) {
        const QDate date(year, month, day);
        ADate = DateToDateTime(date);
        return ADate > 0;
    }
    return TryParseIsoCalendarDate(QString::fromUtf8(AText, ABytes), ADate);
}

TDateTime ReadStoredDate(const SQLite::Column &AColumn)
{
    const char *text = AColumn.getText("");
    const int bytes = AColumn.getBytes();
    TDateTime date = 0;
    if (!TryReadStoredDate(text, bytes, date))
        throw EVTRDatabaseError(
            QStringLiteral("The stored transaction date \"%1\" is not a valid date.")
                .arg(QString::fromUtf8(text, bytes)));
    return date;
}

std::string_view ColumnText(const SQLite::Column &AColumn)
{
    const char *text = AColumn.getText("");
    return {text, static_cast<std::size_t>(AColumn.getBytes())};
}

std::string_view Latin1View(const QByteArray &AText)
{
    return {AText.constData(), static_cast<std::size_t>(AText.size())};
}

// The first day whose as-of summary includes a row stored as AText, which reads as
// ACalendarDate. That summary keeps the rows whose text is not above the day's
// "yyyy-mm-dd" in the engine's byte order (which std::string_view shares), so a date
// followed by a time joins a day late and text with leading blanks sorts before every day.
TDateTime FirstAsOfDateOf(std::string_view AText, TDateTime ACalendarDate)
{
    // Ten bytes that read as a date are that date's own text: the row of almost every call.
    if (AText.size() == 10)
        return ACalendarDate;
    const QByteArray own = FormatIsoDate(ACalendarDate).toLatin1();
    if (AText.substr(0, own.size()) == Latin1View(own))
        return ACalendarDate + 1;
    TDateTime low = 1;
    // One past the last day: no day includes the row.
    TDateTime high = LastStorableDate() + 1;
    while (low < high) {
        const TDateTime middle = std::floor((low + high) / 2);
        if (Latin1View(FormatIsoDate(middle).toLatin1()) >= AText)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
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

QList<TVTRTransaction> TVTRTransactionRepository::LoadTransactions() const
{
    TVTRQuery query(FConnection,
                    "SELECT   t.id,  t.transaction_date,  t.transaction_type,  a.code AS "
                    "asset_code,  t.fine_ounces,  t.transaction_currency,  t.original_amount,  "
                    "t.fee_amount,  t.cad_per_usd_rate,  t.amount_cad,  t.cash_effect_cad,  "
                    "t.source,  t.external_id,  t.description FROM transactions t JOIN assets a "
                    "ON a.id = t.asset_id WHERE t.portfolio_id = :portfolio_id ORDER BY "
                    "t.transaction_date DESC, t.id DESC");
    query.Bind(":portfolio_id", ActivePortfolioId(FConnection));

    QList<TVTRTransaction> items;
    while (query.Next()) {
        TVTRTransaction item;
        item.ID = query.Int64("id");
        item.TransactionDate = ReadStoredDate(query.Statement().getColumn("transaction_date"));
        item.TransactionType = query.Text("transaction_type");
        item.AssetCode = query.Text("asset_code");
        item.FineOunces = query.Double("fine_ounces");
        item.TransactionCurrency = query.Text("transaction_currency");
        item.OriginalAmount = query.Double("original_amount");
        item.FeeAmount = query.Double("fee_amount");
        // A NULL rate reads as 0 and a NULL external id as empty text.
        item.CadPerUsdRate = query.Double("cad_per_usd_rate");
        item.AmountCAD = query.Double("amount_cad");
        item.CashEffectCAD = query.Double("cash_effect_cad");
        item.Source = query.Text("source");
        item.ExternalID = query.Text("external_id");
        item.Description = query.Text("description");
        items.append(std::move(item));
    }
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
        entry.TransactionDate = ReadStoredDate(date);
        entry.FirstAsOfDate = FirstAsOfDateOf(ColumnText(date), entry.TransactionDate);
        entry.Kind = LedgerKindOf(ColumnText(statement.getColumn(1)));
        entry.Asset = LedgerAssetOf(ColumnText(statement.getColumn(2)));
        entry.FineOunces = statement.getColumn(3).getDouble();
        entry.AmountCAD = statement.getColumn(4).getDouble();
        entry.CashEffectCAD = statement.getColumn(5).getDouble();
        AVisit(entry);
    }
}

} // namespace vtr
