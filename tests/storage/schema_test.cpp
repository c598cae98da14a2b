/*
 * Checks the database file that TVTRDatabase::Initialize creates, inside the fresh temporary app
 * data folder AppDataTest gives each test. Each test creates or prepares the file, then either
 * reopens it through SQLiteCpp to query sqlite_master and the seeded rows directly, or calls
 * Initialize again and compares the message it throws. Together the tests pin the seed contents,
 * the exact creation texts, the refusal of files with another identity, the rollback of a failed
 * creation and the table constraints.
 */
#include "storage/schema.h"

#include "core/app_info.h"
#include "core/clock.h"
#include "core/errors.h"
#include "storage/database.h"
#include "support/temp_app_data.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace vtr {
namespace {

class SchemaTest : public test::AppDataTest
{
protected:
    // Every database a test builds uses this same fixed clock, so what Initialize produces does
    // not depend on when the test runs.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22))};

    // A fresh database, initialised and closed again.
    void CreateFresh()
    {
        TVTRDatabase database(FClock);
        database.Initialize();
    }

    // Opens read-write without OPEN_CREATE, so a missing file throws here instead of quietly
    // becoming a new empty database.
    static SQLite::Database Open(const QString &APath)
    {
        return SQLite::Database(APath.toStdString(), SQLite::OPEN_READWRITE);
    }

    // Returns the first column of the first row as text; a query with no rows yields "<no row>",
    // so a missing seed row shows as a readable mismatch instead of an exception.
    static std::string Single(SQLite::Database &ADb, const char *ASql)
    {
        SQLite::Statement query(ADb, ASql);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("<no row>");
    }

    // The message Initialize fails with, or empty when it succeeds.
    QString InitializeError()
    {
        // Only EVTRError is caught; any other exception escapes to GoogleTest, which fails the
        // test.
        try {
            TVTRDatabase database(FClock);
            database.Initialize();
        } catch (const EVTRError &error) {
            return error.Message();
        }
        return {};
    }
};

TEST_F(SchemaTest, FreshDatabaseHoldsTheFormatAndSeedRows)
{
    CreateFresh();
    SQLite::Database db = Open(AppDatabasePath());

    EXPECT_EQ(CountUserTables(db), 11);
    // SQLite creates the indexes behind PRIMARY KEY and UNIQUE itself and gives them NULL sql, so
    // this 8 counts only explicit CREATE INDEX statements.
    EXPECT_EQ(
        Single(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"),
        "8");
    EXPECT_EQ(
        Single(
            db,
            "SELECT metadata_value FROM app_metadata WHERE metadata_key = 'development_schema_id'"),
        "VTR-DEV-2026-07-17-06");
    EXPECT_EQ(Single(db, "SELECT name || '/' || base_currency FROM portfolios"),
              "Main Portfolio/CAD");
    EXPECT_EQ(Single(db, "SELECT COUNT(*) FROM portfolios"), "1");
    // Comparing typeof as well as the value catches the active portfolio id being stored as an
    // integer instead of text.
    EXPECT_EQ(Single(db,
                     "SELECT typeof(setting_value) || ':' || setting_value FROM app_settings "
                     "WHERE setting_key = 'active_portfolio_id'"),
              "text:" + Single(db, "SELECT id FROM portfolios"));
    // The ordered subquery fixes the order group_concat joins the rows in, so the expected string
    // is stable.
    EXPECT_EQ(Single(db,
                     "SELECT group_concat(setting_key || '=' || setting_value, ';') FROM "
                     "(SELECT * FROM app_settings WHERE setting_key <> 'active_portfolio_id' "
                     "ORDER BY setting_key)"),
              "exchange_rate_provider=VANTRELL_API;market_price_provider=VANTRELL_API;"
              "market_refresh_minutes=5");
    EXPECT_EQ(Single(db,
                     "SELECT group_concat(code || ',' || name || ',' || asset_type || ',' || "
                     "display_order, ';') FROM (SELECT * FROM assets ORDER BY display_order)"),
              "GOLD,Gold,METAL,10;SILVER,Silver,METAL,20;CASH,Opportunity Cash,CASH,30");
    EXPECT_EQ(Single(db,
                     "SELECT policy_version || ',' || weekly_contribution_amount || ',' || "
                     "rebalance_method || ',' || avoid_routine_sales FROM portfolio_policy"),
              "1.0,200.0,NEW_CONTRIBUTIONS,1");
    // REAL columns print with ".0", and IFNULL turns a missing absolute minimum into "null"; only
    // CASH carries one.
    EXPECT_EQ(Single(db,
                     "SELECT group_concat(a.code || ':' || pa.minimum_percent || '/' || "
                     "pa.target_percent || '/' || pa.maximum_percent || '/' || "
                     "IFNULL(pa.absolute_minimum_percent, 'null'), ';') FROM "
                     "portfolio_allocations pa JOIN assets a ON a.id = pa.asset_id"),
              "GOLD:35.0/40.0/45.0/null;SILVER:35.0/40.0/50.0/null;CASH:15.0/20.0/25.0/10.0");
    // The targets must add up to a whole portfolio: 40 + 40 + 20 = 100.
    EXPECT_EQ(Single(db, "SELECT SUM(target_percent) FROM portfolio_allocations"), "100.0");
}

TEST_F(SchemaTest, StoredCreationTextsAreTheStatementsVerbatim)
{
    CreateFresh();
    SQLite::Database db = Open(AppDatabasePath());
    // sqlite_sequence is left out because SQLite adds it on its own for AUTOINCREMENT tables, so
    // no statement in the list matches it; rowid order is the order the entries were added.
    SQLite::Statement query(
        db,
        "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name <> 'sqlite_sequence' "
        "ORDER BY rowid");
    QStringList stored;
    while (query.executeStep())
        stored << QString::fromStdString(query.getColumn(0).getString());

    QStringList expected;
    // Only CREATE statements leave a row in sqlite_master; the other 13 of the 32 leave none and
    // are skipped.
    for (int i = 0; i < CreationStatementCount(); ++i) {
        if (CreationStatement(i).startsWith(QStringLiteral("CREATE")))
            expected << CreationStatement(i);
    }
    EXPECT_EQ(CreationStatementCount(), 32);
    // 19 is the 11 tables plus the 8 explicit indexes counted in the first test.
    EXPECT_EQ(expected.size(), 19);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(CreationStatement(0),
              QStringLiteral("CREATE TABLE app_metadata (  metadata_key TEXT PRIMARY KEY,  "
                             "metadata_value TEXT NOT NULL)"));

    // The statements are the file format: a digest of the reviewed texts, taken apart from
    // the code, catches an accidental edit to any of them (spacing included).
    QStringList all;
    for (int i = 0; i < CreationStatementCount(); ++i)
        all << CreationStatement(i);
    // Joining with '\n' before hashing makes any change to the count or order of the statements
    // alter the digest as well; an intended format change means recomputing this expected digest
    // from the new texts.
    EXPECT_EQ(
        QCryptographicHash::hash(all.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
            .toHex(),
        QByteArray("caa48531417ed5ebefbcf8291a8f72b9a5e5e440dea79eb9d85886de15f31d22"));
}

TEST_F(SchemaTest, ZeroByteFileReceivesTheSchema)
{
    // SQLite treats a zero-length file as an empty database, so Initialize must handle it like a
    // missing file and create the full schema.
    test::WriteFileBytes(AppDatabasePath(), QByteArray());
    CreateFresh();
    SQLite::Database db = Open(AppDatabasePath());
    EXPECT_EQ(CountUserTables(db), 11);
}

TEST_F(SchemaTest, IdentityDifferingOnlyInCaseIsAccepted)
{
    CreateFresh();
    {
        SQLite::Database db = Open(AppDatabasePath());
        // Lowercases every metadata value, the identity included, so a clean Initialize proves the
        // identity comparison ignores case.
        db.exec("UPDATE app_metadata SET metadata_value = lower(metadata_value)");
    }
    EXPECT_EQ(InitializeError(), QString());
}

TEST_F(SchemaTest, ForeignDatabasesAreRefusedAndLeftUntouched)
{
    struct TCase
    {
        const char *Name;
        const char *Setup;
    };
    // Each case is a database the application did not make: no metadata table, a metadata table
    // without the identity row, and a different identity.
    const TCase cases[] = {
        {"a user table but no app_metadata", "CREATE TABLE notes (body TEXT)"},
        {"app_metadata without the identity row",
         "CREATE TABLE app_metadata (metadata_key TEXT PRIMARY KEY, metadata_value TEXT)"},
        {"another identity",
         "CREATE TABLE app_metadata (metadata_key TEXT PRIMARY KEY, metadata_value TEXT);"
         "INSERT INTO app_metadata VALUES ('development_schema_id', 'VTR-DEV-2026-07-17-05')"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case starts from a new file; mkpath restores the folder, since OPEN_CREATE makes
        // the file but not its directory.
        QFile::remove(AppDatabasePath());
        QDir().mkpath(AppDataDirectory());
        {
            SQLite::Database db(AppDatabasePath().toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(row.Setup);
        }
        // Keeping the raw bytes lets the test prove a refusal writes nothing at all to the file.
        const QByteArray before = test::ReadFileBytes(AppDatabasePath());

        // The message uses \r\n line breaks and names the exact path the user must delete.
        EXPECT_EQ(InitializeError(),
                  QStringLiteral("This development database does not match the current Vantrell "
                                 "Planner schema.\r\n\r\nClose the application and delete:\r\n")
                      + AppDatabasePath()
                      + QStringLiteral("\r\n\r\nThe application will create a fresh database the "
                                       "next time it runs."));
        EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), before);
    }
}

TEST_F(SchemaTest, FailedCreationLeavesNoTablesSoTheNextStartTriesAgain)
{
    QDir().mkpath(AppDataDirectory());
    {
        // A view is not a table, so creation runs, and then trips over the view's name.
        SQLite::Database db(AppDatabasePath().toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE VIEW app_settings AS SELECT 1 AS setting_key");
    }
    // Creation fails because the name app_settings is already taken by the view.
    EXPECT_NE(InitializeError(), QString());
    {
        SQLite::Database db = Open(AppDatabasePath());
        // No tables after the failure shows creation is all or nothing, so once the obstacle is
        // gone the next Initialize builds the full schema, as the last steps show.
        EXPECT_EQ(CountUserTables(db), 0);
        db.exec("DROP VIEW app_settings");
    }
    EXPECT_EQ(InitializeError(), QString());
    SQLite::Database db = Open(AppDatabasePath());
    EXPECT_EQ(CountUserTables(db), 11);
}

TEST_F(SchemaTest, ConstraintsGuardTheFileFormat)
{
    CreateFresh();
    SQLite::Database db = Open(AppDatabasePath());
    db.exec("PRAGMA foreign_keys = ON");

    // Each breaks one rule: gold's minimum 45 above its target 40, a target 46 above the maximum
    // 45, a maximum of 101, a negative absolute minimum, a base currency other than CAD, an
    // unknown transaction type, and a USD transaction with a zero CAD-per-USD rate.
    const char *rejected[] = {
        "UPDATE portfolio_allocations SET minimum_percent = 45 WHERE target_percent = 40 AND "
        "maximum_percent = 45",
        "UPDATE portfolio_allocations SET target_percent = 46 WHERE maximum_percent = 45",
        "UPDATE portfolio_allocations SET maximum_percent = 101",
        "UPDATE portfolio_allocations SET absolute_minimum_percent = -1",
        "UPDATE portfolios SET base_currency = 'EUR'",
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
        "transaction_currency, original_amount, amount_cad, cash_effect_cad) VALUES "
        "(1, '2024-01-05', 'GIFT', 3, 'CAD', 10, 10, 10)",
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
        "transaction_currency, original_amount, amount_cad, cash_effect_cad, cad_per_usd_rate) "
        "VALUES (1, '2024-01-05', 'BUY', 1, 'USD', 10, 10, -10, 0)",
    };
    for (const char *statement : rejected) {
        SCOPED_TRACE(statement);
        EXPECT_THROW(db.exec(statement), SQLite::Exception);
    }

    const char *insert
        = "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
          "transaction_currency, original_amount, amount_cad, cash_effect_cad, source, "
          "external_id) "
          "VALUES (1, '2024-01-05', 'CONTRIBUTION', 3, 'CAD', 10, 10, 10, 'SGB_CSV', %1)";
    // %1 is filled once with NULL and once with a quoted id, giving two rows that differ only in
    // external_id.
    const std::string withNull
        = QString::fromLatin1(insert).arg(QStringLiteral("NULL")).toStdString();
    const std::string withId
        = QString::fromLatin1(insert).arg(QStringLiteral("'T-1'")).toStdString();
    // Repeated NULL external ids are accepted while a repeated 'T-1' from the same source throws,
    // so only rows that carry an id are held unique.
    EXPECT_NO_THROW(db.exec(withNull));
    EXPECT_NO_THROW(db.exec(withNull));
    EXPECT_NO_THROW(db.exec(withId));
    EXPECT_THROW(db.exec(withId), SQLite::Exception);
}

} // namespace
} // namespace vtr
