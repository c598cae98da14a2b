#pragma once

#include "core/date_time.h"
#include "planning/weekly_plan_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The weekly plan history as a CSV file that reads the same on every machine: UTF-8 with a
// byte-order mark, a fixed header line, one line per plan in the given order, numbers in
// the fixed "en-CA" notation, texts in double quotes with inner quotes doubled, and CR LF
// after every line, the last included.
namespace vtr {

// The whole file's bytes.
QByteArray WeeklyPlanHistoryCsv(const QList<TVTRWeeklyPlanRecord> &APlans);

// Writes WeeklyPlanHistoryCsv(APlans) to AFileName through a temporary file renamed over
// it, so a failed write leaves an existing file as it was and no partial file behind.
// Throws EVTRFileError "The weekly plan history could not be written to <file> (<reason>);
// free some space on that disk or choose another folder, then export again." when the file
// cannot be written, <reason> being the system's (for example "No space left on device").
void WriteWeeklyPlanHistoryCsv(const QString &AFileName, const QList<TVTRWeeklyPlanRecord> &APlans);

// The file name proposed for an export made on AToday (days since 1899-12-30, the time of
// day ignored): "Vantrell_Weekly_Plans_yyyy-mm-dd.csv".
QString WeeklyPlanHistoryExportFileName(TDateTime AToday);

// What the user is told after an export to AFileName: "Weekly plan history exported to:",
// a line break (CR LF), then the file's full path in the platform's notation (a relative
// name is taken from the current folder).
QString WeeklyPlanHistoryExportedText(const QString &AFileName);

} // namespace vtr
