#pragma once

#include "core/errors.h"

#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <utility>

// A thin layer over SQLiteCpp that speaks QString and turns every engine failure into
// EVTRDatabaseError carrying the engine's message, so callers see one error family.
namespace vtr {

// Throws the error a user is shown for an engine failure. A database another program holds
// and a full disk say what happened and what to do (the first as EVTRDatabaseBusyError, so
// a caller can try again later); any other failure is EVTRDatabaseError with the engine's
// own message.
[[noreturn]] void ThrowDatabaseError(const SQLite::Exception &AError);

// The sentences of the two failures above.
QString DatabaseBusyMessage();
QString DiskFullMessage();

// Runs AAction and returns what it returns, turning an engine failure (SQLite::Exception)
// into the error ThrowDatabaseError throws for it. For work on SQLiteCpp statements that
// are kept prepared across calls, which TVTRQuery does not do.
template<typename F> auto GuardedSql(F &&AAction) -> decltype(AAction())
{
    try {
        return std::forward<F>(AAction)();
    } catch (const SQLite::Exception &error) {
        ThrowDatabaseError(error);
    }
}

// Runs ASql (one or more statements without parameters); returns the changed rows.
int ExecSql(SQLite::Database &ADatabase, const char *ASql);

// One prepared statement with named parameters (":name").
class TVTRQuery
{
public:
    TVTRQuery(SQLite::Database &ADatabase, const char *ASql);
    TVTRQuery(SQLite::Database &ADatabase, const QString &ASql);

    TVTRQuery &Bind(const char *AName, const QString &AValue);
    TVTRQuery &Bind(const char *AName, const char *AValue);
    TVTRQuery &Bind(const char *AName, double AValue);
    TVTRQuery &Bind(const char *AName, qint64 AValue);
    TVTRQuery &Bind(const char *AName, int AValue);
    TVTRQuery &BindNull(const char *AName);
    // NULL when the optional is empty.
    TVTRQuery &Bind(const char *AName, const std::optional<double> &AValue);

    // Steps to the next row; false when there is none.
    bool Next();
    // Runs a statement that returns no rows; the number of rows it changed.
    int Execute();
    // Makes the statement ready to run again from its start, so one preparation serves many
    // rows; the bound values stay until they are bound anew.
    void Reset();

    bool IsNull(const char *AColumn) const;
    QString Text(const char *AColumn) const;
    double Double(const char *AColumn) const;
    qint64 Int64(const char *AColumn) const;

    SQLite::Statement &Statement() { return FStatement; }

private:
    SQLite::Statement FStatement;
};

// Holds a database transaction open until Commit(); destruction without a commit rolls
// it back, so an exception between the two leaves the database as it was.
class TVTRTransactionGuard
{
public:
    explicit TVTRTransactionGuard(SQLite::Database &ADatabase);
    ~TVTRTransactionGuard();

    TVTRTransactionGuard(const TVTRTransactionGuard &) = delete;
    TVTRTransactionGuard &operator=(const TVTRTransactionGuard &) = delete;

    void Commit();

private:
    SQLite::Database &FDatabase;
    bool FOpen = false;
};

} // namespace vtr
