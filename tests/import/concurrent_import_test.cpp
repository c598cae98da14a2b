/*
 * Checks how the importer behaves when a second connection writes to the same database while an
 * import is running. TBeforeInsert installs an SQLite trace hook on the import's own connection
 * and runs a callback just as a chosen insert into transactions starts, so the other writer acts
 * at a fixed point inside the import. The first test has another repository store a row during the
 * import, either one from the file or a different sale, and checks the counts and the stored
 * order. The second has another connection hold a write lock, then checks that the rest of the
 * rows are rejected and that a later import accepts them.
 */
#include "import_fixture.h"

#include "core/app_info.h"

#include "import/csv_reading.h"
#include "import/sgb_importer.h"

#include <sqlite3.h>

#include <functional>
#include <string_view>

namespace vtr {
namespace {

using test::EnglishCanada;

// Gold moves +2, -1, -1 across B-1, S-2 and S-4, and B-3 buys silver. Each ID is the last cell of
// its line, and FileRow finds rows by that.
const QByteArray TradeFile = "Date,Type,Metal,Quantity,Total,ID\n"
                             "2024-07-01,Buy,Gold,2,5600.00,B-1\n"
                             "2024-07-02,Sell,Gold,1,2900.00,S-2\n"
                             "2024-07-03,Buy,Silver,10,320.00,B-3\n"
                             "2024-07-04,Sell,Gold,1,2950.00,S-4\n";

// Runs AOnInsert once, just before the import's insert number AInsertNumber (from 1)
// begins, on the statement-start hook of the import's connection: the moment after the
// duplicate check, when another planner may still store the same row.
class TBeforeInsert
{
public:
    TBeforeInsert(SQLite::Database &AConnection, int AInsertNumber, std::function<void()> AOnInsert)
        : FHandle(AConnection.getHandle())
        , FInsertNumber(AInsertNumber)
        , FOnInsert(std::move(AOnInsert))
    {
        // SQLITE_TRACE_STMT makes SQLite call OnStatement as each statement starts on this
        // connection, with this object as context. A connection has one trace callback, so a
        // second TBeforeInsert on the same connection replaces this one.
        sqlite3_trace_v2(FHandle, SQLITE_TRACE_STMT, &TBeforeInsert::OnStatement, this);
    }
    // A zero mask turns tracing off, so the hook cannot reach this object after it is destroyed.
    ~TBeforeInsert() { sqlite3_trace_v2(FHandle, 0, nullptr, nullptr); }

    // The hook holds this object's address, so a copy would share one registration and the copy's
    // destructor would remove it.
    TBeforeInsert(const TBeforeInsert &) = delete;
    TBeforeInsert &operator=(const TBeforeInsert &) = delete;

    // The inserts the import began, stored or not.
    int InsertsSeen() const { return FInsertsSeen; }

private:
    // For SQLITE_TRACE_STMT the last argument is the statement's unexpanded SQL text. The count
    // rises only for inserts into transactions, because of the short-circuit, so with
    // AInsertNumber 2 the callback runs as the second such insert begins. SQLite expects the
    // return value to be zero.
    static int OnStatement(unsigned, void *AContext, void *, void *ASql)
    {
        auto *self = static_cast<TBeforeInsert *>(AContext);
        const std::string_view sql(static_cast<const char *>(ASql));
        if (sql.starts_with("INSERT INTO transactions")
            && ++self->FInsertsSeen == self->FInsertNumber)
            self->FOnInsert();
        return 0;
    }

    sqlite3 *FHandle;
    int FInsertNumber;
    int FInsertsSeen = 0;
    std::function<void()> FOnInsert;
};

class ConcurrentImportTest : public test::ImportTest
{
protected:
    // The data row of TradeFile with this id, as the import converts it.
    static TVTRTransaction FileRow(const char *AExternalID)
    {
        // The header is resolved the way the import resolves it. The matching line is parsed as
        // row 0 in the English-Canada format. An unknown id fails the test and returns a default
        // row.
        const QStringList lines = CsvTextToLines(TradeFile);
        const TVTRSgbColumnMap columns = ResolveColumns(SplitCsvLine(lines.first()));
        for (const QString &line : lines) {
            // The header ends in ",ID", so it never matches a data id.
            if (line.endsWith(QLatin1Char(',') + QString::fromLatin1(AExternalID)))
                return ParseTradeRow(SplitCsvLine(line), columns, line, 0, EnglishCanada());
        }
        ADD_FAILURE() << AExternalID;
        return {};
    }
};

TEST_F(ConcurrentImportTest, RowsAnotherPlannerStoresMeanwhileAreDuplicates)
{
    const struct
    {
        const char *Name;
        // The other planner stores its row just before this insert of the import.
        int InsertNumber;
        TVTRTransaction OtherRow;
        int Imported;
        int Skipped;
        QString ErrorMessage;
        const char *ExpectedIds;
    } cases[] = {
        {"the first purchase", 1, FileRow("B-1"), 3, 1, QString(), "B-1 S-2 B-3 S-4"},
        {"a sale", 2, FileRow("S-2"), 3, 1, QString(), "B-1 S-2 B-3 S-4"},
        {"the last sale", 4, FileRow("S-4"), 3, 1, QString(), "B-1 S-2 B-3 S-4"},
        // Not a duplicate, but it sells gold the import has counted on: its last sale is
        // measured against what the ledger holds by then, not what the import carried.
        {"a sale of its own", 3,
         [] {
             // M-9 copies S-2 under another ID and source, so the duplicate check does not match
             // it. Gold then runs B-1 +2, S-2 -1, M-9 -1 = 0 before S-4, whose sale of 1 is
             // rejected: 3 imported, 0 skipped, 1 rejected.
             TVTRTransaction sale = FileRow("S-2");
             sale.ExternalID = QStringLiteral("M-9");
             sale.Source = QStringLiteral("MANUAL");
             return sale;
         }(),
         3, 0,
         QStringLiteral("First rejected rows:\r\n2024-07-04 GOLD: The sale exceeds the available "
                        "gold holding of 0.00000000 fine oz.\r\n"),
         "B-1 S-2 M-9 B-3"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case starts from an empty table, so rows from the previous case cannot turn into
        // duplicates.
        ExecSql(Connection(), "DELETE FROM transactions");

        // A separate connection to the same file, with a 5000 ms busy timeout so its write waits
        // for a lock instead of failing at once.
        SQLite::Database other(FDatabase.DatabasePath().toStdString(), SQLite::OPEN_READWRITE,
                               5000);
        TVTRTransactionRepository otherPlanner(&other, FClock, EnglishCanada());
        // The other planner's row is stored from inside the hook, after the import's duplicate
        // check. For B-1, S-2 and S-4 the import must then count its own insert as skipped, not
        // store the row twice.
        const TBeforeInsert race(Connection(), row.InsertNumber,
                                 [&] { otherPlanner.AddTransaction(row.OtherRow); });

        const TVTRImportResult result = Import(WriteFile("concurrent.csv", TradeFile), 1.35);
        EXPECT_EQ(result.RowsRead, 4);
        EXPECT_EQ(result.RowsImported, row.Imported);
        EXPECT_EQ(result.RowsSkipped, row.Skipped);
        // Every row read ends up imported, skipped or rejected, so rejected is the remainder.
        EXPECT_EQ(result.RowsRejected, 4 - row.Imported - row.Skipped);
        EXPECT_EQ(result.ErrorMessage, row.ErrorMessage);
        // Ordering by id gives storing order, so M-9 shows up where it was added mid-import, just
        // before B-3.
        EXPECT_EQ(Single("SELECT group_concat(external_id, ' ') FROM (SELECT external_id FROM "
                         "transactions ORDER BY id)"),
                  row.ExpectedIds);
    }
}

TEST_F(ConcurrentImportTest, ALockTakenByAnotherProgramRejectsTheRestWithoutTryingThem)
{
    const QString file = WriteFile("trades.csv", TradeFile);
    // This connection has no busy timeout. Its BEGIN IMMEDIATE in the hook takes the write lock
    // and keeps it until the ROLLBACK below.
    SQLite::Database other(AppDatabasePath().toStdString(), SQLite::OPEN_READWRITE);
    TVTRImportResult held;
    {
        // The lock is taken as the second insert starts, so B-1 is already stored and S-2 meets a
        // locked database.
        TBeforeInsert lock(Connection(), 2, [&] { other.exec("BEGIN IMMEDIATE"); });
        held = Import(file);
        // Exactly two inserts begin: after the lock is met, B-3 and S-4 are rejected without an
        // insert, all three with the same message.
        EXPECT_EQ(lock.InsertsSeen(), 2) << held.ErrorMessage.toStdString();
    }
    EXPECT_EQ(held.RowsImported, 1);
    EXPECT_EQ(held.RowsRejected, 3);
    EXPECT_EQ(held.ErrorMessage.count(QStringLiteral("Another program is using the Vantrell "
                                                     "Planner database")),
              3);
    // Releasing the lock lets the next import write again.
    other.exec("ROLLBACK");

    // The same file again: B-1 is already stored and is skipped, and the three rows rejected
    // before are now imported.
    const TVTRImportResult later = Import(file);
    EXPECT_EQ(later.RowsImported, 3);
    EXPECT_EQ(later.RowsSkipped, 1);
    EXPECT_EQ(later.RowsRejected, 0);
}

} // namespace
} // namespace vtr
