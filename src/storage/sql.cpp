/*
 * Routes every SQLiteCpp call that can fail through GuardedSql, so any SQLite::Exception reaches
 * callers only as the error ThrowDatabaseError picks for it. TVTRQuery prepares one statement and
 * binds values by parameter name. It then steps rows with Next or runs once with Execute, and
 * reads columns by name. TVTRTransactionGuard issues BEGIN when built and COMMIT in Commit, and
 * rolls back in its destructor when Commit never succeeded.
 */
#include "storage/sql.h"

#include "core/errors.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

#include <utility>

namespace vtr {

namespace {

SQLite::Statement Prepare(SQLite::Database &ADatabase, const std::string &ASql)
{
    // A statement that fails to prepare, for example over a missing table, fails like any other
    // engine call.
    return GuardedSql([&] { return SQLite::Statement(ADatabase, ASql); });
}

} // namespace

QString DatabaseBusyMessage()
{
    return QStringLiteral("Another program is using the Vantrell Planner database, so nothing "
                          "was changed. Try again in a moment.");
}

QString DiskFullMessage()
{
    return QStringLiteral("The disk that holds the Vantrell Planner data is full, so nothing "
                          "was changed. Free some disk space, then try again.");
}

void ThrowDatabaseError(const SQLite::Exception &AError)
{
    // Busy and locked both mean another connection holds the database, so both become the
    // retryable busy error.
    switch (AError.getErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EVTRDatabaseBusyError(DatabaseBusyMessage());
    case SQLITE_FULL:
        throw EVTRDatabaseError(DiskFullMessage());
    default:
        // Any other code keeps the engine's own text, decoded from UTF-8.
        throw EVTRDatabaseError(QString::fromUtf8(AError.what()));
    }
}

int ExecSql(SQLite::Database &ADatabase, const char *ASql)
{
    return GuardedSql([&] { return ADatabase.exec(ASql); });
}

TVTRQuery::TVTRQuery(SQLite::Database &ADatabase, const char *ASql)
    : FStatement(Prepare(ADatabase, ASql))
{ }

TVTRQuery::TVTRQuery(SQLite::Database &ADatabase, const QString &ASql)
    : FStatement(Prepare(ADatabase, ASql.toStdString()))
{ }

TVTRQuery &TVTRQuery::Bind(const char *AName, const QString &AValue)
{
    GuardedSql([&] { FStatement.bind(AName, AValue.toStdString()); });
    return *this;
}

TVTRQuery &TVTRQuery::Bind(const char *AName, const char *AValue)
{
    // Routed through the QString overload so a C string binds as text.
    return Bind(AName, QString::fromUtf8(AValue));
}

TVTRQuery &TVTRQuery::Bind(const char *AName, double AValue)
{
    GuardedSql([&] { FStatement.bind(AName, AValue); });
    return *this;
}

TVTRQuery &TVTRQuery::Bind(const char *AName, qint64 AValue)
{
    GuardedSql([&] { FStatement.bind(AName, static_cast<int64_t>(AValue)); });
    return *this;
}

TVTRQuery &TVTRQuery::Bind(const char *AName, int AValue)
{
    // Widened to 64 bits so every integer binds through one path.
    return Bind(AName, static_cast<qint64>(AValue));
}

TVTRQuery &TVTRQuery::BindNull(const char *AName)
{
    GuardedSql([&] { FStatement.bind(AName); });
    return *this;
}

TVTRQuery &TVTRQuery::Bind(const char *AName, const std::optional<double> &AValue)
{
    // An empty optional binds NULL; a value binds as a double.
    return AValue ? Bind(AName, *AValue) : BindNull(AName);
}

bool TVTRQuery::Next()
{
    return GuardedSql([&] { return FStatement.executeStep(); });
}

int TVTRQuery::Execute()
{
    return GuardedSql([&] { return FStatement.exec(); });
}

void TVTRQuery::Reset()
{
    GuardedSql([&] { FStatement.reset(); });
}

bool TVTRQuery::IsNull(const char *AColumn) const
{
    return GuardedSql([&] { return FStatement.getColumn(AColumn).isNull(); });
}

QString TVTRQuery::Text(const char *AColumn) const
{
    return GuardedSql([&] {
        const SQLite::Column column = FStatement.getColumn(AColumn);
        // A NULL column yields "" and so an empty QString. getBytes gives the exact length, so the
        // text is decoded without relying on a terminating zero.
        const char *text = column.getText("");
        return QString::fromUtf8(text, column.getBytes());
    });
}

double TVTRQuery::Double(const char *AColumn) const
{
    return GuardedSql([&] { return FStatement.getColumn(AColumn).getDouble(); });
}

qint64 TVTRQuery::Int64(const char *AColumn) const
{
    return GuardedSql(
        [&] { return static_cast<qint64>(FStatement.getColumn(AColumn).getInt64()); });
}

TVTRTransactionGuard::TVTRTransactionGuard(SQLite::Database &ADatabase)
    : FDatabase(ADatabase)
{
    // FOpen is set only after BEGIN succeeds. If BEGIN throws, the constructor fails, no
    // destructor runs and no ROLLBACK is sent.
    ExecSql(FDatabase, "BEGIN");
    FOpen = true;
}

TVTRTransactionGuard::~TVTRTransactionGuard()
{
    // After a successful Commit there is nothing to roll back.
    if (!FOpen)
        return;
    try {
        // Calls exec directly rather than ExecSql, and catches everything, because a destructor
        // must not throw.
        FDatabase.exec("ROLLBACK");
    } catch (...) {
        // The engine may already have rolled back on its own after the failure.
    }
}

void TVTRTransactionGuard::Commit()
{
    // If COMMIT throws, FOpen stays true and the destructor rolls the transaction back.
    ExecSql(FDatabase, "COMMIT");
    FOpen = false;
}

} // namespace vtr
