// Runs one dealer import in a process of its own and kills that process from inside the
// database engine just as it starts writing the row after the first <rows to keep>, so a
// test sees what a crash or a killed process leaves behind.
//
// Usage: interrupted_import_child <csv file> <rows to keep>; LOCALAPPDATA names the
// application folder whose database receives the rows. Returns 0 only when the import ran to
// its end without being killed.

#include "core/clock.h"
#include "import/sgb_importer.h"
#include "ledger/transaction_repository.h"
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication application(argc, argv);
    vtr::TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(9, 30)));
    vtr::TVTRDatabase database(clock);
    database.Initialize();

    TKillSwitch killSwitch;
    killSwitch.RowsToKeep = std::atoi(argv[2]);
    sqlite3_update_hook(database.Connection().getHandle(), OnRowChange, &killSwitch);

    vtr::TVTRTransactionRepository repository(&database.Connection(), clock);
    vtr::TVTRSilverGoldBullImporter().ImportFile(&repository, QString::fromLocal8Bit(argv[1]),
                                                 1.35);
    return 0;
}
