#pragma once

#include "core/regional_format.h"
#include "import/import_result.h"

#include <QString>

#include <SQLiteCpp/Database.h>

namespace vtr {

class TVTRRequestProgress;
class TVTRTransactionRepository;
class TVTRWeeklyPlanRepository;

// The page that runs an import; each words the completed plan in its own way.
enum class TVTRSgbImportPage {
    Transactions,
    WeeklyPlan,
};

struct TVTRSgbImportOutcome
{
    TVTRImportResult Result;
    // The weekly plan the new purchases completed; 0 when none was.
    qint64 CompletedPlanID = 0;
    // The Weekly Plan page's status line after the import; empty when it stays as it was
    // (always on the Transactions page).
    QString StatusText;
    // The information box: the import's summary, then the completed plan's sentence.
    QString MessageText;
};

// The sentence that tells why plan APlanID still waits after an import that rejected
// ARejectedRows rows (at least 1).
QString WithheldCompletionText(qint64 APlanID, int ARejectedRows);
// The sentence that tells why the awaiting plan still waits after an import whose rows were
// stored but whose completion of the plan failed with AReason.
QString FailedCompletionText(const QString &AReason);

// The whole "import the dealer CSV" action of a page: imports AFileName into the ledger
// through ATransactions (rows committed one by one), then, when no row that could be a gold
// or silver purchase was rejected, completes the oldest awaiting weekly plan with the
// dealer-imported buys the ledger holds for it (CompleteWeeklyPlanAfterImport), in its own
// database transaction. A run with such a rejected row completes nothing and says so
// (WithheldCompletionText) when a plan waits.
// ACadPerUsdRate (CAD per 1 USD, 0 when unknown) applies to the file's USD rows; AFormat is
// the user's notation. Both repositories must work on AConnection, with no transaction open
// on it.
//
// Throws the import's file-level errors before anything is stored. A completion that fails
// after the rows were kept (a lock, a full disk) leaves the plan waiting and is told after
// the import's summary (FailedCompletionText), so the rows stored are not reported as lost.
// AProgress, when given, counts the rows tried (see ImportFile).
TVTRSgbImportOutcome ImportSgbCsvAndCompletePlan(SQLite::Database &AConnection,
                                                 TVTRTransactionRepository &ATransactions,
                                                 TVTRWeeklyPlanRepository &APlans,
                                                 const QString &AFileName, double ACadPerUsdRate,
                                                 TVTRSgbImportPage APage,
                                                 const TVTRRegionalFormat &AFormat,
                                                 TVTRRequestProgress *AProgress = nullptr);

} // namespace vtr
