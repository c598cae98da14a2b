#pragma once

#include "core/date_time.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction.h"

#include <QString>
#include <QStringList>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtr {

// The whole ledger of one portfolio held in memory, read once per change and shared by
// whatever derives from it: the summary, the Transactions list, the daily series. A row is a
// small fixed record: its codes (type, asset, currency, source) are indexes into a handful of
// texts kept once, its external id and description sit in one UTF-8 buffer, so a ledger of
// 100,000 rows costs a few megabytes, not one heap string per cell.
//
// Rows are in the list's order, newest date first and, on one date, the most recently stored
// first: the reverse of the order a summary replays them in. Immutable once read, so one
// thread may read it while another reads its own; shared through std::shared_ptr.
class TVTRLedgerRows
{
public:
    int Count() const { return static_cast<int>(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }

    // The row's stored id; ARow must be a row of the ledger.
    qint64 ID(int ARow) const { return FRows[static_cast<std::size_t>(ARow)].ID; }
    // The row as a record, every field as stored (a NULL rate reads as 0, a NULL external id
    // as empty text).
    TVTRTransaction Transaction(int ARow) const;
    // The row as a replay sees it; ARow must be a row of the ledger.
    TVTRLedgerEntry Entry(int ARow) const { return EntryOf(FRows[static_cast<std::size_t>(ARow)]); }

    // The row's fields as stored, for a caller that compares or searches many rows and
    // would only waste time building a record per row; ARow must be a row of the ledger.
    // TransactionDate is the calendar date (days since 1899-12-30, no time of day).
    TDateTime TransactionDate(int ARow) const { return RowAt(ARow).TransactionDate; }
    double FineOunces(int ARow) const { return RowAt(ARow).FineOunces; }
    double OriginalAmount(int ARow) const { return RowAt(ARow).OriginalAmount; }
    double AmountCAD(int ARow) const { return RowAt(ARow).AmountCAD; }
    QString Description(int ARow) const { return TextOf(RowAt(ARow).Description); }
    // The row's type, asset, currency and source as indexes into Codes(): the ledger keeps
    // each distinct code text once, so rows with equal codes have equal indexes.
    int TypeIndex(int ARow) const { return RowAt(ARow).Type; }
    int AssetIndex(int ARow) const { return RowAt(ARow).Asset; }
    int CurrencyIndex(int ARow) const { return RowAt(ARow).Currency; }
    int SourceIndex(int ARow) const { return RowAt(ARow).Source; }
    // Every distinct code text of the ledger (a few dozen at most), as stored.
    const QStringList &Codes() const { return FCodes; }

    // The calendar date of the oldest row; 0 for an empty ledger.
    TDateTime FirstTransactionDate() const;

    // Hands every row to AVisit oldest first, in the order a summary replays them; with
    // AUpToDate only the rows that the as-of summary of that day includes.
    void VisitEntries(std::optional<TDateTime> AUpToDate,
                      const std::function<void(const TVTRLedgerEntry &)> &AVisit) const;

    // The summary of the whole ledger at these prices (per troy ounce in ADisplayCurrency),
    // its year-to-date figures ending on AToday: what TVTRTransactionRepository's
    // CalculateSummary gives on the same rows, without a query.
    TVTRPortfolioSummary Summarise(double AGoldPrice, double ASilverPrice, double AUsdCadRate,
                                   const QString &ADisplayCurrency, TDateTime AToday) const;

    // Adds ARow after the others (so rows must come newest first), its codes and texts as
    // they are and its date as it is stored: a plain "yyyy-mm-dd".
    void Append(const TVTRTransaction &ARow);

    // Builds the ledger from the rows of a query; see ReadLedgerRows.
    friend TVTRLedgerRows ReadLedgerRows(SQLite::Database &AConnection, qint64 APortfolioId);

private:
    struct TTextSpan
    {
        quint32 Start = 0;
        quint32 Length = 0;
    };
    struct TRow
    {
        qint64 ID = 0;
        TDateTime TransactionDate = 0;
        TDateTime FirstAsOfDate = 0;
        double FineOunces = 0;
        double OriginalAmount = 0;
        double FeeAmount = 0;
        double CadPerUsdRate = 0;
        double AmountCAD = 0;
        double CashEffectCAD = 0;
        TTextSpan ExternalID;
        TTextSpan Description;
        // Indexes into FCodes.
        quint16 Type = 0;
        quint16 Asset = 0;
        quint16 Currency = 0;
        quint16 Source = 0;
        TVTRLedgerKind Kind = TVTRLedgerKind::Other;
        TVTRLedgerAsset LedgerAsset = TVTRLedgerAsset::Other;
    };

    const TRow &RowAt(int ARow) const { return FRows[static_cast<std::size_t>(ARow)]; }
    TVTRLedgerEntry EntryOf(const TRow &ARow) const;
    quint16 InternCode(const QString &ACode);
    TTextSpan KeepText(std::string_view AText);
    QString TextOf(TTextSpan ASpan) const;

    std::vector<TRow> FRows;
    // The distinct code texts of the ledger, each kept once.
    QStringList FCodes;
    // The external ids and descriptions, UTF-8, one after the other.
    std::string FText;
};

// Why the ledger cannot be used yet: it is being read, or an import is storing into it.
QString LedgerNotReadyMessage();

// Reads every row of the portfolio APortfolioId in one query, columns by position. Throws
// EVTRDatabaseError for a stored date that is not ISO 8601 text, and the engine's errors.
// Safe on any thread that owns AConnection.
TVTRLedgerRows ReadLedgerRows(SQLite::Database &AConnection, qint64 APortfolioId);

} // namespace vtr
