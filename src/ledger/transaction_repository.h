#pragma once

#include "core/clock.h"
#include "core/date_time.h"
#include "core/regional_format.h"
#include "ledger/ledger_rows.h"
#include "ledger/portfolio_summary.h"
#include "ledger/transaction.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>

namespace vtr {

struct TVTRTransactionCodes;

// A ledger row exactly as stored, so that a change can be taken back to the last bit.
struct TVTRStoredTransaction
{
    // The row as a record, read as the list reads it.
    TVTRTransaction Transaction;
    // When the row was first stored: it decides which weekly plan a dealer purchase belongs
    // to.
    QString CreatedUtc;
    // Every column but the id and the portfolio, as the engine holds it.
    QList<QVariant> Columns;
};

// Validates, stores, lists and deletes the ledger rows of the active portfolio and computes
// the portfolio summary from them. Holds nothing but the connection and the clock: the
// active portfolio is read afresh on every call, so a change made through one instance is
// seen at once by all others. Rows of other portfolios are never read, changed or deleted.
//
// Every operation that touches rows throws EVTRError "No active portfolio is configured."
// when the setting is missing or 0. Refusals are EVTRError with one user-readable sentence;
// engine failures (a violated check or unique index, a locked file) are EVTRDatabaseError
// with the engine's message. No operation opens a database transaction of its own, so a
// caller may run several inside its own. UI thread only.
class TVTRTransactionRepository
{
public:
    // AConnection: the application's open connection, not owned, never opened, closed or
    // configured here; it and AClock ("today" for CalculateSummary) must outlive this
    // object. A null connection throws EVTRError "A database connection is required.".
    // AFormat prints the holding in a refused sale with the user's separators.
    TVTRTransactionRepository(SQLite::Database *AConnection, const IVTRClock &AClock,
                              TVTRRegionalFormat AFormat = TVTRRegionalFormat());

    // Tests the rules in a fixed order on the trimmed, upper-cased codes and throws the
    // sentence of the first one broken. A sale is measured against today's whole holding
    // of its metal, whatever its own date, with a tolerance of 1e-8 oz.
    void ValidateTransaction(const TVTRTransaction &ATransaction) const;

    // Fine ounces bought minus sold of one metal ("GOLD", "SILVER"; trimmed, letter case
    // ignored) over every stored row, whatever its date.
    double GetHoldingFineOunces(const QString &AAssetCode) const;

    // Validates and stores one row, converting the amount to CAD (OriginalAmount times
    // CadPerUsdRate for USD) and deriving its cash effect; AmountCAD and CashEffectCAD of
    // the argument are ignored. Returns the new row id, or 0 without writing when a row
    // with the same source ("MANUAL" when empty) and external id is already stored.
    qint64 AddTransaction(const TVTRTransaction &ATransaction);

    // True when the active portfolio holds a row with this source (compared exactly) and
    // external id, both trimmed; false without a query for an empty external id.
    bool ExternalTransactionExists(const QString &ASource, const QString &AExternalID) const;

    // Deletes one row of the active portfolio. Throws "Select a transaction to delete." for
    // an id of 0 or less and "The selected transaction could not be deleted." when the
    // active portfolio has no such row.
    void DeleteTransaction(qint64 ATransactionId);

    // The row ATransactionID of the active portfolio as stored; nothing when there is none.
    std::optional<TVTRStoredTransaction> FindStoredTransaction(qint64 ATransactionID) const;

    // Stores AEdited over the row AEdited.ID of the active portfolio, every value derived as
    // AddTransaction derives it from ACodes (ValidateTransactionRules' answer), the row's id
    // and time stamp kept. The ledger's rules are the caller's. Throws "The selected
    // transaction could not be changed." when the active portfolio has no such row.
    void ReplaceTransaction(const TVTRTransaction &AEdited, const TVTRTransactionCodes &ACodes);
    // Puts every stored value of ARow back over the row of its id, as it was before a
    // change; the same refusal as ReplaceTransaction.
    void RestoreTransactionValues(const TVTRStoredTransaction &ARow);
    // Stores ARow again as it was before it was deleted: every value, under its own id
    // unless that id has been taken since, in the active portfolio. Returns the row's id.
    qint64 RestoreTransaction(const TVTRStoredTransaction &ARow);

    const TVTRRegionalFormat &Format() const { return FFormat; }

    // Every row of the active portfolio, newest date first and, on one date, the most
    // recently stored first, in one query. A stored date that is not ISO 8601 text throws
    // EVTRDatabaseError.
    TVTRLedgerRows LoadLedgerRows() const;
    // How many rows the active portfolio holds.
    int CountTransactions() const;
    // LoadLedgerRows, each row as a record.
    QList<TVTRTransaction> LoadTransactions() const;

    // The calendar date of the earliest row; 0 when there is none or its text is not a
    // date.
    TDateTime GetFirstTransactionDate() const;

    // The summary of the whole ledger; the year-to-date figures end today. Prices are per
    // troy ounce in ADisplayCurrency; AUsdCadRate (CAD per 1 USD) matters only for "USD".
    TVTRPortfolioSummary CalculateSummary(double AGoldPrice, double ASilverPrice,
                                          double AUsdCadRate,
                                          const QString &ADisplayCurrency) const;
    // The summary of the rows dated on or before the calendar date of AAsOfDate, which is
    // also the reference date of the year-to-date figures. Throws "An as-of date is
    // required for the portfolio summary." when AAsOfDate is 0 or less.
    TVTRPortfolioSummary CalculateSummaryAsOf(double AGoldPrice, double ASilverPrice,
                                              double AUsdCadRate, const QString &ADisplayCurrency,
                                              TDateTime AAsOfDate) const;

    // Hands every ledger row of the active portfolio to AVisit in replay order (by stored
    // date text, then in the order stored), with one query; with AUpToDate only the rows
    // that CalculateSummaryAsOf of that day includes. A stored date that is not ISO 8601
    // text throws EVTRDatabaseError.
    void ReadLedgerEntries(std::optional<TDateTime> AUpToDate,
                           const std::function<void(const TVTRLedgerEntry &)> &AVisit) const;

private:
    // Stores the rows of one import on this repository's connection and format.
    friend class TVTRTransactionImportSession;

    TVTRPortfolioSummary Summarise(double AGoldPrice, double ASilverPrice, double AUsdCadRate,
                                   const QString &ADisplayCurrency, TDateTime AReferenceDate,
                                   std::optional<TDateTime> AUpToDate) const;

    SQLite::Database &FConnection;
    const IVTRClock &FClock;
    TVTRRegionalFormat FFormat;
};

} // namespace vtr
