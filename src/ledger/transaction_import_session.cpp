#include "ledger/transaction_import_session.h"

#include "core/errors.h"
#include "ledger/transaction_repository.h"
#include "ledger/transaction_rules.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

#include <cfloat>
#include <cmath>

namespace vtr {

namespace {

SQLite::Statement &Prepared(SQLite::Database &AConnection,
                            std::optional<SQLite::Statement> &AStatement, const char *ASql)
{
    if (!AStatement)
        GuardedSql([&] { AStatement.emplace(AConnection, ASql); });
    return *AStatement;
}

// A statement left stepped would keep its read transaction, and with it an old view of
// the ledger, open between rows; every run ends with a reset, also when it fails.
class TResetOnExit
{
public:
    explicit TResetOnExit(SQLite::Statement &AStatement)
        : FStatement(AStatement)
    {
        FStatement.tryReset();
    }
    ~TResetOnExit() { FStatement.tryReset(); }

    TResetOnExit(const TResetOnExit &) = delete;
    TResetOnExit &operator=(const TResetOnExit &) = delete;

private:
    SQLite::Statement &FStatement;
};

} // namespace

TVTRTransactionImportSession::TVTRTransactionImportSession(
    const TVTRTransactionRepository &ARepository)
    : FConnection(ARepository.FConnection)
    , FFormat(ARepository.FFormat)
{ }

TVTRTransactionImportSession::~TVTRTransactionImportSession() = default;

qint64 TVTRTransactionImportSession::StoreTransaction(const TVTRTransaction &ATransaction)
{
    const QString source = StoredSource(ATransaction);
    const QString externalId = ATransaction.ExternalID.trimmed();
    if (IsDuplicate(source, externalId))
        return 0;

    const TVTRTransactionCodes codes = ValidateTransactionRules(
        ATransaction, FFormat, [this](const QString &AAsset, double AFineOunces) {
            return HoldingForSale(AAsset, AFineOunces);
        });

    const qint64 portfolioId = PortfolioId();
    SQLite::Statement &insert = Prepared(FConnection, FInsert, InsertTransactionSql);
    int changed = 0;
    {
        TResetOnExit reset(insert);
        BindTransactionInsert(insert, portfolioId, ATransaction, codes);
        try {
            changed = insert.exec();
        } catch (const SQLite::Exception &error) {
            insert.tryReset();
            // Another planner stored the row between the check above and this insert.
            if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE
                && IsDuplicate(source, externalId))
                return 0;
            ThrowDatabaseError(error);
        }
    }
    if (changed != 1)
        throw EVTRError(QStringLiteral("Asset %1 was not found.").arg(codes.Asset));
    const qint64 id = FConnection.getLastInsertRowid();

    const double change = HoldingChangeOf(ATransaction, codes);
    if (change != 0) {
        THolding &holding = HoldingOf(codes.Asset);
        if (holding.Known) {
            // The same addition the holding query makes for this row.
            holding.FineOunces += change;
            holding.Magnitude += std::fabs(change);
            ++holding.Changes;
        }
    }
    return id;
}

qint64 TVTRTransactionImportSession::PortfolioId()
{
    // Read at the first row that needs it rather than up front: without the setting every
    // row is refused with the missing-portfolio sentence, as AddTransaction refuses it.
    if (!FPortfolioId)
        FPortfolioId = ActivePortfolioId(FConnection);
    return *FPortfolioId;
}

bool TVTRTransactionImportSession::IsDuplicate(const QString &ASource, const QString &AExternalID)
{
    if (AExternalID.isEmpty())
        return false;
    const qint64 portfolioId = PortfolioId();
    SQLite::Statement &query = Prepared(FConnection, FDuplicateCount, DuplicateCountSql);
    return GuardedSql([&] {
        TResetOnExit reset(query);
        query.bind(":portfolio_id", static_cast<int64_t>(portfolioId));
        query.bind(":source", ASource.toStdString());
        query.bind(":external_id", AExternalID.toStdString());
        return query.executeStep() && query.getColumn(0).getInt64() > 0;
    });
}

double TVTRTransactionImportSession::HoldingForSale(const QString &AAsset, double AFineOunces)
{
    if (OthersCommittedSinceLastLook()) {
        FGold.Known = false;
        FSilver.Known = false;
    }
    THolding &holding = HoldingOf(AAsset);
    if (!holding.Known) {
        ReadHolding(AAsset, holding);
        return holding.FineOunces;
    }
    // Summing the ledger adds the same numbers, but not always in the same order, so the
    // carried value may differ from it in the last bits. Where that could turn the
    // decision, or shows in a refusal's message, the ledger is summed again.
    const double drift = holding.Changes == 0
        ? 0
        : 1e-12 + 4 * DBL_EPSILON * (holding.Changes + 1) * holding.Magnitude;
    if (AFineOunces > holding.FineOunces + SaleTolerance - drift)
        ReadHolding(AAsset, holding);
    return holding.FineOunces;
}

void TVTRTransactionImportSession::ReadHolding(const QString &AAsset, THolding &AHolding)
{
    const qint64 portfolioId = PortfolioId();
    SQLite::Statement &query = Prepared(FConnection, FHolding, HoldingFineOuncesSql);
    const double fineOunces = GuardedSql([&] {
        TResetOnExit reset(query);
        query.bind(":portfolio_id", static_cast<int64_t>(portfolioId));
        query.bind(":asset_code", AAsset.toStdString());
        return query.executeStep() ? query.getColumn(0).getDouble() : 0.0;
    });
    AHolding.Known = true;
    AHolding.FineOunces = fineOunces;
    AHolding.Magnitude = std::fabs(fineOunces);
    AHolding.Changes = 0;
}

// The engine counts the commits of every other connection; this connection's own do not
// change the count. Looked at before a holding is read, so a commit that lands after the
// read shows at the next look.
bool TVTRTransactionImportSession::OthersCommittedSinceLastLook()
{
    SQLite::Statement &query = Prepared(FConnection, FDataVersion, "PRAGMA data_version");
    const qint64 version = GuardedSql([&] {
        TResetOnExit reset(query);
        return query.executeStep() ? static_cast<qint64>(query.getColumn(0).getInt64()) : 0;
    });
    const bool changed = FDataVersionSeen && *FDataVersionSeen != version;
    FDataVersionSeen = version;
    return changed;
}

TVTRTransactionImportSession::THolding &
TVTRTransactionImportSession::HoldingOf(const QString &AAsset)
{
    return AAsset == QLatin1String("GOLD") ? FGold : FSilver;
}

} // namespace vtr
