/*
 * Holds the ledger list compactly. Each row keeps its numbers directly, its type, asset, currency
 * and source as 16-bit indexes into one list of distinct codes, and its external id and
 * description as spans into one UTF-8 buffer. ReadLedgerRows fills it from SQLite newest first,
 * and Append adds a row built in memory. Transaction rebuilds a full row for display, while
 * EntryOf reduces a row to what the summary replay needs. VisitEntries and Summarise walk the rows
 * backwards, oldest first, which is the replay order.
 */
#include "ledger/ledger_rows.h"

#include "core/errors.h"
#include "ledger/stored_date.h"
#include "storage/sql.h"

#include <sqlite3.h>

#include <SQLiteCpp/Exception.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vtr {

namespace {

// The columns in the order the query names them.
enum TColumn {
    // These values must follow the SELECT's column order in ReadLedgerRows; change both together.
    IdColumn,
    DateColumn,
    TypeColumn,
    AssetColumn,
    FineOuncesColumn,
    CurrencyColumn,
    OriginalAmountColumn,
    FeeColumn,
    RateColumn,
    AmountCadColumn,
    CashEffectColumn,
    SourceColumn,
    ExternalIdColumn,
    DescriptionColumn,
};

} // namespace

TVTRTransaction TVTRLedgerRows::Transaction(int ARow) const
{
    // FRows is indexed without a check, so ARow must lie between 0 and Count() - 1.
    const TRow &row = FRows[static_cast<std::size_t>(ARow)];
    TVTRTransaction item;
    item.ID = row.ID;
    item.TransactionDate = row.TransactionDate;
    item.TransactionType = FCodes.at(row.Type);
    item.AssetCode = FCodes.at(row.Asset);
    item.FineOunces = row.FineOunces;
    item.TransactionCurrency = FCodes.at(row.Currency);
    item.OriginalAmount = row.OriginalAmount;
    item.FeeAmount = row.FeeAmount;
    item.CadPerUsdRate = row.CadPerUsdRate;
    item.AmountCAD = row.AmountCAD;
    item.CashEffectCAD = row.CashEffectCAD;
    item.Source = FCodes.at(row.Source);
    item.ExternalID = TextOf(row.ExternalID);
    item.Description = TextOf(row.Description);
    return item;
}

quint16 TVTRLedgerRows::InternCode(const QString &ACode)
{
    // A linear search finds a code already held, so each distinct code is stored only once.
    const qsizetype found = FCodes.indexOf(ACode);
    if (found >= 0)
        return static_cast<quint16>(found);
    // Indexes run from 0 to 65535: once 65536 codes are held, a new one throws instead of wrapping
    // to an index that is already in use.
    if (FCodes.size() > std::numeric_limits<quint16>::max())
        throw EVTRDatabaseError(QStringLiteral("The ledger holds too many distinct codes."));
    FCodes.append(ACode);
    return static_cast<quint16>(FCodes.size() - 1);
}

TVTRLedgerRows::TTextSpan TVTRLedgerRows::KeepText(std::string_view AText)
{
    // Spans keep a 32-bit start and length, so the buffer is refused past 4294967295 bytes before
    // anything is appended; an empty text gets a zero-length span.
    if (FText.size() + AText.size() > std::numeric_limits<quint32>::max())
        throw EVTRDatabaseError(QStringLiteral("The ledger's texts are too large to list."));
    const TTextSpan span {static_cast<quint32>(FText.size()), static_cast<quint32>(AText.size())};
    FText.append(AText);
    return span;
}

void TVTRLedgerRows::Append(const TVTRTransaction &ARow)
{
    TRow row;
    row.ID = ARow.ID;
    row.TransactionDate = DateOf(ARow.TransactionDate);
    // A row added here takes its transaction date as its first as-of date; a row read from the
    // database derives it from the stored text.
    row.FirstAsOfDate = row.TransactionDate;
    const QByteArray type = ARow.TransactionType.toUtf8();
    // Kind and LedgerAsset are worked out once from the text, beside the interned code, so the
    // replay needs no string comparison.
    row.Kind = LedgerKindOf(std::string_view(type.constData(), std::size_t(type.size())));
    row.Type = InternCode(ARow.TransactionType);
    const QByteArray asset = ARow.AssetCode.toUtf8();
    row.LedgerAsset = LedgerAssetOf(std::string_view(asset.constData(), std::size_t(asset.size())));
    row.Asset = InternCode(ARow.AssetCode);
    row.FineOunces = ARow.FineOunces;
    row.Currency = InternCode(ARow.TransactionCurrency);
    row.OriginalAmount = ARow.OriginalAmount;
    row.FeeAmount = ARow.FeeAmount;
    row.CadPerUsdRate = ARow.CadPerUsdRate;
    row.AmountCAD = ARow.AmountCAD;
    row.CashEffectCAD = ARow.CashEffectCAD;
    row.Source = InternCode(ARow.Source);
    const QByteArray externalId = ARow.ExternalID.toUtf8();
    row.ExternalID = KeepText({externalId.constData(), std::size_t(externalId.size())});
    const QByteArray description = ARow.Description.toUtf8();
    row.Description = KeepText({description.constData(), std::size_t(description.size())});
    FRows.push_back(row);
}

TDateTime TVTRLedgerRows::FirstTransactionDate() const
{
    // Rows run newest first, so the last one holds the earliest date; an empty ledger gives 0.
    return FRows.empty() ? 0 : FRows.back().TransactionDate;
}

TVTRLedgerEntry TVTRLedgerRows::EntryOf(const TRow &ARow) const
{
    TVTRLedgerEntry entry;
    entry.TransactionDate = ARow.TransactionDate;
    entry.FirstAsOfDate = ARow.FirstAsOfDate;
    entry.Kind = ARow.Kind;
    entry.Asset = ARow.LedgerAsset;
    entry.FineOunces = ARow.FineOunces;
    entry.AmountCAD = ARow.AmountCAD;
    entry.CashEffectCAD = ARow.CashEffectCAD;
    return entry;
}

QString TVTRLedgerRows::TextOf(TTextSpan ASpan) const
{
    return QString::fromUtf8(FText.data() + ASpan.Start, static_cast<qsizetype>(ASpan.Length));
}

void TVTRLedgerRows::VisitEntries(std::optional<TDateTime> AUpToDate,
                                  const std::function<void(const TVTRLedgerEntry &)> &AVisit) const
{
    // With AUpToDate, rows are skipped by their first as-of date rather than their transaction
    // date, which keeps the as-of summaries' choice of rows.
    for (auto row = FRows.rbegin(); row != FRows.rend(); ++row) {
        if (AUpToDate && row->FirstAsOfDate > *AUpToDate)
            continue;
        AVisit(EntryOf(*row));
    }
}

// Every row is replayed with the year-to-date period of AToday, and the result is then valued at
// the given prices and rate.
TVTRPortfolioSummary TVTRLedgerRows::Summarise(double AGoldPrice, double ASilverPrice,
                                               double AUsdCadRate, const QString &ADisplayCurrency,
                                               TDateTime AToday) const
{
    TVTRPortfolioSummary summary;
    const TVTRYearToDate yearToDate = YearToDateOf(AToday);
    for (auto row = FRows.rbegin(); row != FRows.rend(); ++row)
        ReplayLedgerEntry(summary, EntryOf(*row), yearToDate);
    ValuePortfolioSummary(summary, AGoldPrice, ASilverPrice, AUsdCadRate, ADisplayCurrency);
    return summary;
}

QString LedgerNotReadyMessage()
{
    return QStringLiteral("The ledger is still being read. Try again in a moment.");
}

TVTRLedgerRows ReadLedgerRows(SQLite::Database &AConnection, qint64 APortfolioId)
{
    // The engine's own calls, a column at a time: this loop runs once per ledger row, and a
    // library column object per cell cost more than reading it.
    sqlite3 *const handle = AConnection.getHandle();
    // Reports the connection's current error message, with AResult as the code, through
    // ThrowDatabaseError.
    const auto fail = [handle](int AResult) {
        ThrowDatabaseError(SQLite::Exception(sqlite3_errmsg(handle), AResult));
    };
    sqlite3_stmt *prepared = nullptr;
    // The list's order; a summary replays it backwards, which is its own order by date text
    // and id.
    const int result = sqlite3_prepare_v2(
        handle,
        "SELECT t.id, t.transaction_date, t.transaction_type, a.code, t.fine_ounces, "
        "t.transaction_currency, t.original_amount, t.fee_amount, t.cad_per_usd_rate, "
        "t.amount_cad, t.cash_effect_cad, t.source, t.external_id, t.description FROM "
        "transactions t JOIN assets a ON a.id = t.asset_id WHERE t.portfolio_id = ?1 ORDER BY "
        "t.transaction_date DESC, t.id DESC",
        -1, &prepared, nullptr);
    // The statement is finalised on every exit, including a throw from fail; finalising the null
    // handle a failed prepare leaves is a no-op in SQLite.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(prepared,
                                                                           &sqlite3_finalize);
    if (result != SQLITE_OK)
        fail(result);
    // ?1 is the portfolio id, so only that portfolio's rows are read.
    sqlite3_bind_int64(prepared, 1, APortfolioId);

    TVTRLedgerRows ledger;
    // Codes by their stored bytes: a handful of distinct values over the whole ledger, so a
    // plain scan finds them sooner than hashing would.
    std::vector<std::pair<std::string, quint16>> codeIndexes;
    // A code seen before is found by its raw bytes, which saves a UTF-8 decode and a list search
    // for each cell.
    const auto intern = [&](std::string_view AText) -> quint16 {
        for (const auto &[bytes, index] : codeIndexes)
            if (bytes == AText)
                return index;
        const quint16 index
            = ledger.InternCode(QString::fromUtf8(AText.data(), qsizetype(AText.size())));
        // The bytes are copied: the column's go with the next row.
        codeIndexes.emplace_back(std::string(AText), index);
        return index;
    };

    // The view points into SQLite's own buffer, which is valid only until the next step; a NULL
    // cell gives an empty view. The text is fetched before its byte count, the order SQLite
    // requires.
    const auto text = [prepared](int AColumn) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(prepared, AColumn));
        return bytes ? std::string_view(bytes, std::size_t(sqlite3_column_bytes(prepared, AColumn)))
                     : std::string_view();
    };
    const auto number
        = [prepared](int AColumn) { return sqlite3_column_double(prepared, AColumn); };
    int step = SQLITE_ROW;
    // Rows are read until the step stops returning one; any end other than SQLITE_DONE is an
    // error.
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        TVTRLedgerRows::TRow row;
        row.ID = sqlite3_column_int64(prepared, IdColumn);
        const std::string_view date = text(DateColumn);
        row.TransactionDate = ReadStoredTransactionDate(date);
        // The first as-of date comes from the stored text, so it can precede the transaction date
        // when that text sorts early.
        row.FirstAsOfDate = FirstAsOfDateOf(date, row.TransactionDate);
        const std::string_view type = text(TypeColumn);
        row.Kind = LedgerKindOf(type);
        row.Type = intern(type);
        const std::string_view asset = text(AssetColumn);
        row.LedgerAsset = LedgerAssetOf(asset);
        row.Asset = intern(asset);
        row.FineOunces = number(FineOuncesColumn);
        row.Currency = intern(text(CurrencyColumn));
        row.OriginalAmount = number(OriginalAmountColumn);
        row.FeeAmount = number(FeeColumn);
        // A NULL rate reads as 0 and a NULL external id as empty text.
        row.CadPerUsdRate = number(RateColumn);
        row.AmountCAD = number(AmountCadColumn);
        row.CashEffectCAD = number(CashEffectColumn);
        row.Source = intern(text(SourceColumn));
        // Both texts are copied into the buffer at once, because their views expire at the next
        // step.
        row.ExternalID = ledger.KeepText(text(ExternalIdColumn));
        row.Description = ledger.KeepText(text(DescriptionColumn));
        ledger.FRows.push_back(row);
    }
    if (step != SQLITE_DONE)
        fail(step);
    // Trims the spare capacity left by growing during the read, since the list is kept for as long
    // as it is shown.
    ledger.FRows.shrink_to_fit();
    ledger.FText.shrink_to_fit();
    return ledger;
}

} // namespace vtr
