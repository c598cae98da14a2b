/*
 * Creates and checks the SQLite file layout of the application. CreateSchema runs the fixed list
 * of table, index and seed statements in one transaction and binds the schema id into the metadata
 * row. VerifySchemaId later reads that row back and throws a database error carrying a
 * delete-and-restart message when the id differs. CountUserTables and TableExists query
 * sqlite_master to tell an empty file from one already laid out. CreationStatementCount and
 * CreationStatement expose the statement list by index.
 */
#include "storage/schema.h"

#include "core/errors.h"
#include "storage/sql.h"

#include <iterator>

namespace vtr {

namespace {

// The file format: executed verbatim and in this order on a database without user
// tables. sqlite_master keeps these texts exactly as written here.
// clang-format off
const char *const CreationStatements[] = {
    "CREATE TABLE app_metadata (  metadata_key TEXT PRIMARY KEY,  metadata_value TEXT NOT NULL)",
    "CREATE TABLE app_settings (  setting_key TEXT PRIMARY KEY,  setting_value TEXT NOT NULL)",
    "CREATE TABLE portfolios (  id INTEGER PRIMARY KEY AUTOINCREMENT,  name TEXT NOT NULL,  base_currency TEXT NOT NULL DEFAULT 'CAD',  created_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  updated_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  CHECK (base_currency IN ('CAD', 'USD')))",
    "CREATE UNIQUE INDEX ux_portfolios_name ON portfolios(name)",
    "CREATE TABLE assets (  id INTEGER PRIMARY KEY AUTOINCREMENT,  code TEXT NOT NULL,  name TEXT NOT NULL,  asset_type TEXT NOT NULL,  display_order INTEGER NOT NULL DEFAULT 0,  is_active INTEGER NOT NULL DEFAULT 1,  CHECK (asset_type IN ('METAL', 'CASH')),  CHECK (is_active IN (0, 1)))",
    "CREATE UNIQUE INDEX ux_assets_code ON assets(code)",
    "CREATE TABLE portfolio_policy (  portfolio_id INTEGER PRIMARY KEY,  policy_version TEXT NOT NULL,  weekly_contribution_amount REAL NOT NULL DEFAULT 200.00,  rebalance_method TEXT NOT NULL DEFAULT     'NEW_CONTRIBUTIONS',  avoid_routine_sales INTEGER NOT NULL DEFAULT 1,  created_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  updated_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  FOREIGN KEY (portfolio_id)     REFERENCES portfolios(id) ON DELETE CASCADE,  CHECK (weekly_contribution_amount >= 0),  CHECK (    rebalance_method IN (      'NEW_CONTRIBUTIONS',      'ACTIVE_REBALANCE'    )  ),  CHECK (avoid_routine_sales IN (0, 1)))",
    "CREATE TABLE portfolio_allocations (  portfolio_id INTEGER NOT NULL,  asset_id INTEGER NOT NULL,  target_percent REAL NOT NULL,  minimum_percent REAL NOT NULL,  maximum_percent REAL NOT NULL,  absolute_minimum_percent REAL,  PRIMARY KEY (portfolio_id, asset_id),  FOREIGN KEY (portfolio_id)     REFERENCES portfolios(id) ON DELETE CASCADE,  FOREIGN KEY (asset_id)     REFERENCES assets(id) ON DELETE CASCADE,  CHECK (target_percent BETWEEN 0 AND 100),  CHECK (minimum_percent BETWEEN 0 AND 100),  CHECK (maximum_percent BETWEEN 0 AND 100),  CHECK (minimum_percent <= target_percent),  CHECK (target_percent <= maximum_percent),  CHECK (    absolute_minimum_percent IS NULL OR     absolute_minimum_percent BETWEEN 0 AND 100  ))",
    "CREATE TABLE exchange_rates (  id INTEGER PRIMARY KEY AUTOINCREMENT,  rate_date TEXT NOT NULL,  from_currency TEXT NOT NULL,  to_currency TEXT NOT NULL,  rate REAL NOT NULL,  source TEXT NOT NULL,  retrieved_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  is_manual INTEGER NOT NULL DEFAULT 0,  CHECK (from_currency IN ('CAD', 'USD')),  CHECK (to_currency IN ('CAD', 'USD')),  CHECK (from_currency <> to_currency),  CHECK (rate > 0),  CHECK (is_manual IN (0, 1)),  UNIQUE (    rate_date,    from_currency,    to_currency,    source  ))",
    "CREATE INDEX ix_exchange_rates_lookup ON exchange_rates (  from_currency,  to_currency,  rate_date)",
    "CREATE TABLE market_price_cache (  symbol TEXT NOT NULL,  quote_currency TEXT NOT NULL,  source TEXT NOT NULL,  price REAL NOT NULL,  change_amount REAL,  change_percent REAL,  quote_utc TEXT,  retrieved_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  PRIMARY KEY (    symbol,    quote_currency,    source  ),  CHECK (symbol IN ('XAU', 'XAG')),  CHECK (quote_currency IN ('CAD', 'USD')),  CHECK (price > 0))",
    "CREATE INDEX ix_market_price_cache_lookup ON market_price_cache (  quote_currency,  symbol)",
    "CREATE TABLE transactions (  id INTEGER PRIMARY KEY AUTOINCREMENT,  portfolio_id INTEGER NOT NULL,  transaction_date TEXT NOT NULL,  transaction_type TEXT NOT NULL,  asset_id INTEGER NOT NULL,  fine_ounces REAL NOT NULL DEFAULT 0,  transaction_currency TEXT NOT NULL,  original_amount REAL NOT NULL,  fee_amount REAL NOT NULL DEFAULT 0,  cad_per_usd_rate REAL,  amount_cad REAL NOT NULL,  cash_effect_cad REAL NOT NULL,  source TEXT NOT NULL DEFAULT 'MANUAL',  external_id TEXT,  description TEXT NOT NULL DEFAULT '',  created_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  FOREIGN KEY (portfolio_id)     REFERENCES portfolios(id) ON DELETE CASCADE,  FOREIGN KEY (asset_id)     REFERENCES assets(id) ON DELETE RESTRICT,  CHECK (transaction_type IN (    'BUY',    'SELL',    'CONTRIBUTION',    'WITHDRAWAL'  )),  CHECK (fine_ounces >= 0),  CHECK (transaction_currency IN ('CAD', 'USD')),  CHECK (original_amount > 0),  CHECK (fee_amount >= 0),  CHECK (amount_cad > 0),  CHECK (    transaction_currency = 'CAD' OR     cad_per_usd_rate > 0  ))",
    "CREATE INDEX ix_transactions_portfolio_date ON transactions (  portfolio_id,  transaction_date,  id)",
    "CREATE UNIQUE INDEX ux_transactions_external ON transactions (  portfolio_id,  source,  external_id) WHERE external_id IS NOT NULL",
    "CREATE TABLE weekly_plans (  id INTEGER PRIMARY KEY AUTOINCREMENT,  portfolio_id INTEGER NOT NULL,  plan_date TEXT NOT NULL,  base_currency TEXT NOT NULL,  contribution_transaction_id INTEGER,  contribution_amount REAL NOT NULL DEFAULT 0,  usd_cad_rate REAL,  gold_spot_price REAL NOT NULL,  silver_spot_price REAL NOT NULL,  gold_premium_per_ounce REAL NOT NULL DEFAULT 0,  silver_premium_per_ounce REAL NOT NULL DEFAULT 0,  current_gold_value REAL NOT NULL,  current_silver_value REAL NOT NULL,  current_cash_value REAL NOT NULL,  recommended_gold_amount REAL NOT NULL,  recommended_silver_amount REAL NOT NULL,  recommended_cash_retained REAL NOT NULL,  estimated_gold_fine_ounces REAL NOT NULL DEFAULT 0,  estimated_silver_fine_ounces REAL NOT NULL DEFAULT 0,  projected_gold_percent REAL NOT NULL,  projected_silver_percent REAL NOT NULL,  projected_cash_percent REAL NOT NULL,  actual_gold_amount_cad REAL NOT NULL DEFAULT 0,  actual_silver_amount_cad REAL NOT NULL DEFAULT 0,  actual_gold_fine_ounces REAL NOT NULL DEFAULT 0,  actual_silver_fine_ounces REAL NOT NULL DEFAULT 0,  status TEXT NOT NULL,  created_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  implemented_utc TEXT,  completed_utc TEXT,  FOREIGN KEY (portfolio_id)     REFERENCES portfolios(id) ON DELETE CASCADE,  FOREIGN KEY (contribution_transaction_id)     REFERENCES transactions(id) ON DELETE SET NULL,  CHECK (base_currency IN ('CAD', 'USD')),  CHECK (contribution_amount >= 0),  CHECK (gold_spot_price > 0),  CHECK (silver_spot_price > 0),  CHECK (gold_premium_per_ounce >= 0),  CHECK (silver_premium_per_ounce >= 0),  CHECK (recommended_gold_amount >= 0),  CHECK (recommended_silver_amount >= 0),  CHECK (recommended_cash_retained >= 0),  CHECK (status IN ('AWAITING_CSV', 'COMPLETED')))",
    "CREATE INDEX ix_weekly_plans_portfolio_status ON weekly_plans (  portfolio_id,  status,  plan_date,  id)",
    "CREATE TABLE portfolio_snapshots (  id INTEGER PRIMARY KEY AUTOINCREMENT,  portfolio_id INTEGER NOT NULL,  snapshot_date TEXT NOT NULL,  base_currency TEXT NOT NULL,  price_source TEXT NOT NULL,  gold_spot_price REAL NOT NULL,  silver_spot_price REAL NOT NULL,  usd_cad_rate REAL,  gold_source_date TEXT NOT NULL,  silver_source_date TEXT NOT NULL,  fx_source_date TEXT NOT NULL,  market_fetched_utc TEXT,  market_cache_hit INTEGER NOT NULL DEFAULT 0,  gold_fine_ounces REAL NOT NULL DEFAULT 0,  silver_fine_ounces REAL NOT NULL DEFAULT 0,  gold_cost_base REAL NOT NULL DEFAULT 0,  silver_cost_base REAL NOT NULL DEFAULT 0,  cash_balance REAL NOT NULL DEFAULT 0,  realized_gain REAL NOT NULL DEFAULT 0,  gold_market_value REAL NOT NULL DEFAULT 0,  silver_market_value REAL NOT NULL DEFAULT 0,  total_market_value REAL NOT NULL DEFAULT 0,  gold_unrealized_gain REAL NOT NULL DEFAULT 0,  silver_unrealized_gain REAL NOT NULL DEFAULT 0,  gold_allocation_percent REAL NOT NULL DEFAULT 0,  silver_allocation_percent REAL NOT NULL DEFAULT 0,  cash_allocation_percent REAL NOT NULL DEFAULT 0,  created_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  updated_utc TEXT NOT NULL DEFAULT     (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),  FOREIGN KEY (portfolio_id)     REFERENCES portfolios(id) ON DELETE CASCADE,  CHECK (base_currency IN ('CAD', 'USD')),  CHECK (price_source IN ('SERVER', 'MANUAL')),  CHECK (gold_spot_price > 0),  CHECK (silver_spot_price > 0),  CHECK (gold_fine_ounces >= 0),  CHECK (silver_fine_ounces >= 0),  UNIQUE (    portfolio_id,    snapshot_date,    base_currency  ))",
    "CREATE INDEX ix_portfolio_snapshots_history ON portfolio_snapshots (  portfolio_id,  base_currency,  snapshot_date,  id)",
    "INSERT INTO app_metadata (  metadata_key,  metadata_value) VALUES (  'development_schema_id',  :schema_id)",
    "INSERT INTO portfolios (  name,  base_currency) VALUES (  'Main Portfolio',  'CAD')",
    "INSERT INTO app_settings (  setting_key,  setting_value) SELECT   'active_portfolio_id',  CAST(id AS TEXT) FROM portfolios WHERE name = 'Main Portfolio'",
    "INSERT INTO app_settings (  setting_key,  setting_value) VALUES (  'market_price_provider',  'VANTRELL_API')",
    "INSERT INTO app_settings (  setting_key,  setting_value) VALUES (  'exchange_rate_provider',  'VANTRELL_API')",
    "INSERT INTO app_settings (  setting_key,  setting_value) VALUES (  'market_refresh_minutes',  '5')",
    "INSERT INTO assets (  code,  name,  asset_type,  display_order) VALUES (  'GOLD',  'Gold',  'METAL',  10)",
    "INSERT INTO assets (  code,  name,  asset_type,  display_order) VALUES (  'SILVER',  'Silver',  'METAL',  20)",
    "INSERT INTO assets (  code,  name,  asset_type,  display_order) VALUES (  'CASH',  'Opportunity Cash',  'CASH',  30)",
    "INSERT INTO portfolio_policy (  portfolio_id,  policy_version,  weekly_contribution_amount,  rebalance_method,  avoid_routine_sales) SELECT   id,  '1.0',  200.00,  'NEW_CONTRIBUTIONS',  1 FROM portfolios WHERE name = 'Main Portfolio'",
    "INSERT INTO portfolio_allocations (  portfolio_id,  asset_id,  target_percent,  minimum_percent,  maximum_percent,  absolute_minimum_percent) SELECT   p.id,  a.id,  40.00,  35.00,  45.00,  NULL FROM portfolios p CROSS JOIN assets a WHERE p.name = 'Main Portfolio' AND a.code = 'GOLD'",
    "INSERT INTO portfolio_allocations (  portfolio_id,  asset_id,  target_percent,  minimum_percent,  maximum_percent,  absolute_minimum_percent) SELECT   p.id,  a.id,  40.00,  35.00,  50.00,  NULL FROM portfolios p CROSS JOIN assets a WHERE p.name = 'Main Portfolio' AND a.code = 'SILVER'",
    "INSERT INTO portfolio_allocations (  portfolio_id,  asset_id,  target_percent,  minimum_percent,  maximum_percent,  absolute_minimum_percent) SELECT   p.id,  a.id,  20.00,  15.00,  25.00,  10.00 FROM portfolios p CROSS JOIN assets a WHERE p.name = 'Main Portfolio' AND a.code = 'CASH'",
};
// clang-format on

} // namespace

// A file holding only SQLite's own tables, such as the sqlite_sequence that the AUTOINCREMENT
// columns here create, counts 0. After CreateSchema it counts 11, one for each CREATE TABLE in the
// list.
int CountUserTables(SQLite::Database &ADatabase)
{
    TVTRQuery query(ADatabase,
                    "SELECT COUNT(*) AS table_count FROM sqlite_master WHERE type = 'table' AND "
                    "name NOT LIKE 'sqlite_%'");
    // COUNT(*) yields one row; the 0 fallback covers a query that yields none.
    return query.Next() ? static_cast<int>(query.Int64("table_count")) : 0;
}

// Looks up the exact name among tables only, so an index or view with that name does not count.
bool TableExists(SQLite::Database &ADatabase, const QString &ATableName)
{
    TVTRQuery query(ADatabase,
                    "SELECT COUNT(*) AS table_count FROM sqlite_master WHERE type = 'table' AND "
                    "name = :table_name");
    // The name is bound rather than spliced into the SQL text, so quotes in ATableName cannot
    // change the query.
    query.Bind(":table_name", ATableName);
    // No row, or a count of 0, reads as false.
    return query.Next() && query.Int64("table_count") > 0;
}

QString ReadSchemaId(SQLite::Database &ADatabase)
{
    // Checked first, so a file without the metadata table reads as a missing id rather than
    // querying a table that is not there.
    if (!TableExists(ADatabase, QStringLiteral("app_metadata")))
        return {};
    TVTRQuery query(ADatabase,
                    "SELECT metadata_value FROM app_metadata WHERE metadata_key = "
                    "'development_schema_id'");
    // No matching row gives an empty id, which VerifySchemaId compares like any other id.
    return query.Next() ? query.Text("metadata_value") : QString();
}

QString SchemaMismatchMessage(const QString &ADatabasePath)
{
    // Lines are separated by CRLF pairs, giving a heading, a blank line, the instruction, the path
    // on a line of its own, a blank line and the closing sentence.
    return QStringLiteral("This development database does not match the current Vantrell "
                          "Planner schema.\r\n\r\nClose the application and delete:\r\n")
        + ADatabasePath + QStringLiteral("\r\n") + QStringLiteral("\r\n")
        + QStringLiteral("The application will create a fresh database the next time it "
                         "runs.");
}

void VerifySchemaId(SQLite::Database &ADatabase, const QString &ADatabasePath)
{
    // The comparison ignores letter case, so an id stored in another case still matches. A file
    // that lacks the metadata table or the id row fails here just like one holding a different id.
    if (ReadSchemaId(ADatabase).compare(QLatin1String(ExpectedSchemaId), Qt::CaseInsensitive) != 0)
        throw EVTRDatabaseError(SchemaMismatchMessage(ADatabasePath));
}

// The seeded policy and allocations meet ValidatePolicy's rules: targets 40 + 40 + 20 = 100, each
// minimum at or below its target and each target at or below its maximum, and a cash floor of 10
// below the cash minimum of 15.
void CreateSchema(SQLite::Database &ADatabase)
{
    // Commit comes only after the loop, so a statement that throws leaves the loop before Commit
    // is reached.
    TVTRTransactionGuard transaction(ADatabase);
    // Order matters. Each CREATE TABLE precedes the indexes and inserts that use it, and the
    // assets are inserted before the allocation rows that cross-join them with the portfolio. The
    // portfolio row also precedes the settings, policy and allocation rows that select its id by
    // name.
    for (const char *statement : CreationStatements) {
        TVTRQuery query(ADatabase, statement);
        // Only the app_metadata insert has a parameter. The colons in the strftime formats sit
        // inside quoted literals and are not parameters, so every other statement runs with
        // nothing bound.
        if (query.Statement().getBindParameterCount() > 0)
            query.Bind(":schema_id", ExpectedSchemaId);
        query.Execute();
    }
    transaction.Commit();
}

// Taken from the array's size, so adding a statement to the list changes the count with no other
// edit.
int CreationStatementCount()
{
    return static_cast<int>(std::size(CreationStatements));
}

// The caller keeps AIndex between 0 and CreationStatementCount() - 1; the entry is read straight
// from the array.
QString CreationStatement(int AIndex)
{
    // Returns the text exactly as it appears in the list, with :schema_id still unbound.
    return QString::fromUtf8(CreationStatements[AIndex]);
}

} // namespace vtr
