#pragma once

#include <QString>

#include <SQLiteCpp/Database.h>

// The database file format: eleven tables, eight indexes, the seed rows of a fresh
// database and the schema identity by which a foreign database is refused. There are no
// migrations: a database carries the current identity or start-up fails.
namespace vtr {

inline constexpr const char *ExpectedSchemaId = "VTR-DEV-2026-07-17-06";

// Tables besides SQLite's own.
int CountUserTables(SQLite::Database &ADatabase);
bool TableExists(SQLite::Database &ADatabase, const QString &ATableName);
// The stored identity, or empty when there is no app_metadata table or no identity row.
QString ReadSchemaId(SQLite::Database &ADatabase);
// Throws EVTRDatabaseError with SchemaMismatchMessage unless the stored identity equals
// ExpectedSchemaId, letter case ignored.
void VerifySchemaId(SQLite::Database &ADatabase, const QString &ADatabasePath);
QString SchemaMismatchMessage(const QString &ADatabasePath);
// Runs every creation statement in one transaction; on failure nothing is left behind.
void CreateSchema(SQLite::Database &ADatabase);

int CreationStatementCount();
QString CreationStatement(int AIndex);

} // namespace vtr
