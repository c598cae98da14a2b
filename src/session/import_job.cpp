/*
 * Runs one dealer-CSV import from start to finish away from the UI thread. It opens a connection
 * of its own, builds the transaction and plan repositories on it, and hands both to
 * ImportSgbCsvAndCompletePlan.
 */
#include "session/import_job.h"

#include "core/clock.h"
#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "storage/database.h"

namespace vtr {

std::unique_ptr<TVTRImportDoneMessage> RunImportJob(const TVTRImportJob &AJob)
{
    auto message = std::make_unique<TVTRImportDoneMessage>();
    try {
        const std::unique_ptr<SQLite::Database> connection
            = TVTRDatabase::OpenJobConnection(AJob.DatabasePath, true);
        // Storing rows never asks the day; the repository only needs a clock to exist.
        const TVTRSystemClock clock;
        TVTRTransactionRepository transactions(connection.get(), clock, AJob.Format);
        TVTRWeeklyPlanRepository plans(connection.get());
        message->Outcome = ImportSgbCsvAndCompletePlan(*connection, transactions, plans,
                                                       AJob.FileName, AJob.CadPerUsdRate, AJob.Page,
                                                       AJob.Format, AJob.Progress.get());
    } catch (...) {
        // Exceptions of every type are captured in the message for the receiving side; the
        // connection is released by unwinding.
        message->Error = std::current_exception();
    }
    return message;
}

} // namespace vtr
