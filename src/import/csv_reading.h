#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Turning the text of a dealer trade-history CSV file into values. The dealer's column set
// changes between exports, so columns are found by alternative header names and numbers,
// dates, types, metals and currencies are recognised from several notations. Plain
// functions without state; the import run builds transactions from them.
namespace vtr {

// The 0-based cell index of each known column in the header, -1 when the file has none.
// "amount" stands apart: it is a metal quantity on a metal row and a cash total on a cash
// row.
struct TVTRSgbColumnMap
{
    qint32 DateIndex = -1;
    qint32 TypeIndex = -1;
    qint32 AssetIndex = -1;
    qint32 QuantityIndex = -1;
    qint32 AmountIndex = -1;
    qint32 TotalIndex = -1;
    qint32 PriceIndex = -1;
    qint32 FeeIndex = -1;
    qint32 CurrencyIndex = -1;
    qint32 IdIndex = -1;
    qint32 DescriptionIndex = -1;
};

// The lines of a file's bytes: a file that starts with the byte-order mark of UTF-16 or
// UTF-32 (either byte order) is decoded as that, damaged code units becoming U+FFFD;
// otherwise a UTF-8 byte-order mark at the start is dropped and the rest is read as UTF-8
// when it is valid UTF-8 and otherwise as Windows-1252, each byte a character of its own,
// so rows that differ in any byte never read alike. In every case NUL characters
// become U+FFFD; lines end at CR LF, LF or CR (also inside quotes, so a quoted value cannot
// span lines). A break at the very end does not start another line. Lines that are blank
// before the first other line are dropped, so the header comes first.
QStringList CsvTextToLines(const QByteArray &AContent);
// CsvTextToLines of a whole file. Throws EVTRFileError "The selected CSV file could not be
// read." when it cannot be opened or read.
QStringList ReadCsvFileLines(const QString &AFileName);

// The cells of one line, split at commas outside double quotes. A quote toggles quoting and
// is dropped, two quotes inside quotes stand for one. Cells are not trimmed; a line gives
// at least one cell and a trailing comma a final empty one.
QStringList SplitCsvLine(const QString &ALine);

// The comparable form of a header name: trimmed, lower case, letters and decimal digits
// only ("Transaction Date", "transaction_date" and "TRANSACTION-DATE" all become
// "transactiondate").
QString NormalizeHeaderName(const QString &AName);

// Each known column's index: the leftmost header cell whose normalised name is one of the
// column's accepted names.
TVTRSgbColumnMap ResolveColumns(const QStringList &AHeaderCells);

// The cell at AIndex, trimmed; empty when the index is negative or the row is shorter.
QString GetCellValue(const QStringList &ACells, int AIndex);

// Reads a money or quantity cell: "CA$" and "US$" (any case), "$", ",", "(", ")" and spaces
// are dropped, so commas always group thousands; then a number with a period for decimals
// (an exponent allowed) or, failing that, in AFormat's notation. A text wrapped in
// parentheses is negative. Only numbers of magnitude below 1e15 are accepted: beyond it no
// real trade lies, and products of quantity, price and rate stay finite.
bool TryParseCsvNumber(const QString &AText, double &AValue, const TVTRRegionalFormat &AFormat);
// Throws EVTRConvertError "<label> is not a valid number: <text>", also for empty text.
double ParseCsvNumber(const QString &AText, const QString &ALabel,
                      const TVTRRegionalFormat &AFormat);
// ADefault when the trimmed text is empty or not a number.
double ParseCsvNumberOrDefault(const QString &AText, double ADefault,
                               const TVTRRegionalFormat &AFormat);

// A local date-time from a date cell (enclosing quotes and line breaks ignored). Tried in
// order: "yyyy-mm-dd" optionally followed by "[ T]hh:nn:ss" and "[.,]zzz", taken as
// written whatever follows; ISO 8601, converted from its zone (UTC when it names none) to
// the process's local time; a date and time, then a date, in AFormat's notations (years
// of four digits only, so a two-digit year never lands in the wrong century). A reading
// that comes out at 0 or less (midnight of 30 December 1899 or earlier) names no date and
// is refused. Throws EVTRConvertError "Transaction date is not recognized by timestamp
// parser v2: <text>".
TDateTime ParseTimestamp(const QString &AText, const TVTRRegionalFormat &AFormat);

// "WITHDRAWAL", "CONTRIBUTION", "SELL" or "BUY" from words in free text, tested in that
// order without regard to case; empty when none is found.
QString RecognizeTransactionType(const QString &AText);
// "CASH" for a "CONTRIBUTION" or "WITHDRAWAL"; otherwise "SILVER" or "GOLD" from the text
// (silver wins when both are named); empty when neither is.
QString RecognizeAssetCode(const QString &AText, const QString &ATransactionType);
// "USD" when the text names US dollars, "CAD" otherwise (also for empty text).
QString RecognizeCurrency(const QString &AText);

// 64-bit FNV-1a of the trimmed line's UTF-8 bytes as 16 upper-case hexadecimal digits: the
// identity of a row that has no id cell.
QString RowFingerprint(const QString &ALine);

// The header cells, trimmed, joined with ", ", for messages.
QString JoinHeaderNames(const QStringList &AHeaderCells);

} // namespace vtr
