/*
 * Reads the active portfolio id from app_settings, and fails instead of returning 0 when none is
 * set.
 */
#include "storage/active_portfolio.h"

#include "core/errors.h"
#include "storage/sql.h"

namespace vtr {

qint64 ActivePortfolioId(SQLite::Database &AConnection)
{
    TVTRQuery query(AConnection,
                    "SELECT CAST(setting_value AS INTEGER) AS portfolio_id FROM app_settings WHERE "
                    "setting_key = 'active_portfolio_id'");
    // A missing row and a stored 0 both end up as 0 here.
    const qint64 id = query.Next() ? query.Int64("portfolio_id") : 0;
    if (id == 0)
        throw EVTRError(QStringLiteral("No active portfolio is configured."));
    return id;
}

} // namespace vtr
