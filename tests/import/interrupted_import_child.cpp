// Runs one dealer import in a process of its own and kills that process from inside the
// database engine just as it starts writing the row after the first <rows to keep>, so a
// test sees what a crash or a killed process leaves behind.
//
// Usage: interrupted_import_child <csv file> <rows to keep> [job]; LOCALAPPDATA names the
// application folder whose database receives the rows. With "job" the import runs as the
// window's background job does, through a connection of its own. Returns 0 only when the
// import ran to its end without being killed.

#include "core/clock.h"
#include "import/sgb_importer.h"
#include "ledger/transaction_repository.h"
#include "session/import_job.h"
#include "storage/database.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

struct TKillSwitch
{
    int RowsToKeep = 0;
    int RowsStarted = 0;
};

void OnRowChange(void *AKillSwitch, int AOperation, const char *, const char *ATable, sqlite3_int64)
{
    auto *killSwitch = static_cast<TKillSwitch *>(AKillSwitch);
    if (AOperation == SQLITE_INSERT && std::strcmp(ATable, "transactions") == 0
        && ++killSwitch->RowsStarted > killSwitch->RowsToKeep)
        std::raise(SIGKILL);
}

TKillSwitch KillSwitch;

// Every connection opened from here on, the job's own included, carries the kill switch.
int WatchConnection(sqlite3 *AConnection, const char **, const sqlite3_api_routines *)
{
    sqlite3_update_hook(AConnection, OnRowChange, &KillSwitch);
    return SQLITE_OK;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "job") == 0))
        return 2;
    QCoreApplication application(argc, argv);
    vtr::TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(9, 30)));
    vtr::TVTRDatabase database(clock);
    database.Initialize();

    KillSwitch.RowsToKeep = std::atoi(argv[2]);
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (argc == 4) {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchConnection));
        vtr::TVTRImportJob job;
        job.DatabasePath = database.DatabasePath();
        job.FileName = file;
        job.CadPerUsdRate = 1.35;
        const auto done = vtr::RunImportJob(job);
        return done->Error ? 1 : 0;
    }
    sqlite3_update_hook(database.Connection().getHandle(), OnRowChange, &KillSwitch);

    vtr::TVTRTransactionRepository repository(&database.Connection(), clock);
    vtr::TVTRSilverGoldBullImporter().ImportFile(&repository, file, 1.35);
    return 0;
}
