#pragma once

#include "core/date_time.h"
#include "ledger/ledger_rows.h"

#include <QByteArray>
#include <QString>

// The whole ledger as a CSV report, written as the planner's CSV reports are (see
// core/csv_report.h): a header line, then one line per transaction in the ledger's order
// (newest first) with its ID and the Transactions list's nine columns as shown, except
// that numbers are in the fixed notation without thousands separators: "Fine oz" with 8
// decimals (empty for a cash row), "Amount" and "CAD Value" with 2. Texts are quoted.
//
// A report, not a backup: the dealer trade-history import refuses it, because its date
// column is headed "Date (yyyy-mm-dd)", which that import does not take for a date.
namespace vtr {

// The whole file's bytes.
QByteArray LedgerCsv(const TVTRLedgerRows &ALedger);

// Writes LedgerCsv(ALedger) to AFileName through a temporary file renamed over it, so a
// failed write leaves an existing file as it was and no partial file behind. Throws
// EVTRFileError "The ledger could not be written to <file> (<reason>); free some space on
// that disk or choose another folder, then export again." when the file cannot be written,
// <reason> being the system's.
void WriteLedgerCsv(const QString &AFileName, const TVTRLedgerRows &ALedger);

// The file name proposed for an export made on AToday (days since 1899-12-30, the time of
// day ignored): "Vantrell_Ledger_yyyy-mm-dd.csv".
QString LedgerExportFileName(TDateTime AToday);

// What the user is told after an export to AFileName: "Ledger exported to:", a line break
// (CR LF), then the file's full path in the platform's notation (a relative name is taken
// from the current folder).
QString LedgerExportedText(const QString &AFileName);

} // namespace vtr
