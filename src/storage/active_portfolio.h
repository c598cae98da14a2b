#pragma once

#include <QtGlobal>

#include <SQLiteCpp/Database.h>

// The one place that tells which portfolio every repository and the database object work
// on. It is read afresh on every call and never cached, so a change of the setting is
// seen at once by every caller.
namespace vtr {

// The id stored under "active_portfolio_id". Throws EVTRError "No active portfolio is
// configured." when the setting is missing or reads as 0 (which is also what a
// non-numeric text casts to); engine failures come out as EVTRDatabaseError.
qint64 ActivePortfolioId(SQLite::Database &AConnection);

} // namespace vtr
