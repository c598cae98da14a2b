#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the planner writes its CSV reports so that they read the same on every machine:
// UTF-8 with a byte-order mark (spreadsheets take the file for UTF-8 then), fields joined by
// commas, texts in double quotes with inner quotes doubled, numbers bare, and CR LF after
// every line, the last included.
namespace vtr {

// AText in double quotes, each quote inside doubled.
QString CsvQuoted(const QString &AText);

// Adds AFields, joined by commas and followed by CR LF, to AText. Fields are written as
// given: texts must already be CsvQuoted.
void AppendCsvLine(QString &AText, const QStringList &AFields);

// The file's bytes for AText, the lines already ended: the byte-order mark, then UTF-8.
QByteArray CsvReportBytes(const QString &AText);

// Writes ABytes to AFileName through a temporary file in the same folder renamed over it,
// so a failed write leaves an existing file as it was and no partial file behind. Throws
// EVTRFileError "<ASubject> could not be written to <file> (<reason>); free some space on
// that disk or choose another folder, then export again." when the file cannot be written,
// <reason> being the system's (for example "No space left on device") and ASubject naming
// what was exported ("The weekly plan history").
void WriteReportFile(const QString &AFileName, const QByteArray &ABytes, const QString &ASubject);

} // namespace vtr
