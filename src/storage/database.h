#pragma once

#include "core/clock.h"
#include "market/market_records.h"
#include "storage/policy_settings.h"

#include <QString>

#include <SQLiteCpp/Database.h>

#include <memory>

namespace vtr {

// Owns the application's single SQLite connection and everything that must happen
// before a page may touch the data: opening with fixed engine settings, creating or
// verifying the schema, a full integrity check and one backup per calendar day.
// UI thread only; the connection is never shared across threads.
class TVTRDatabase
{
public:
    // Resolves the paths and creates the data folder (with missing parents); throws
    // EVTRFileError when it cannot be created. The connection stays closed until
    // Initialize. AClock decides "today" for the daily backup and "now" for the cache; it
    // must outlive this.
    explicit TVTRDatabase(const IVTRClock &AClock);
    ~TVTRDatabase();

    TVTRDatabase(const TVTRDatabase &) = delete;
    TVTRDatabase &operator=(const TVTRDatabase &) = delete;

    // Opens the file and runs the start-up steps in order. Opening errors, the schema
    // identity error and the integrity error propagate; a failed backup only sets
    // BackupStatus and is logged.
    void Initialize();

    // The open connection; throws EVTRDatabaseError before Initialize has opened it.
    SQLite::Database &Connection() const;
    // A connection of its own to the initialized file at ADatabasePath, for one background
    // job on its thread (the file's write-ahead log lets it work beside the application's
    // connection): the same engine settings, waiting up to JobBusyTimeoutMilliseconds for a
    // lock, since no window waits on it. Any thread; throws EVTRDatabaseError.
    static std::unique_ptr<SQLite::Database> OpenJobConnection(const QString &ADatabasePath,
                                                               bool AWritable);
    const QString &DatabasePath() const { return FDatabasePath; }
    const QString &BackupDirectory() const { return FBackupDirectory; }
    const QString &IntegrityStatus() const { return FIntegrityStatus; }
    const QString &LastBackupPath() const { return FLastBackupPath; }
    const QString &BackupStatus() const { return FBackupStatus; }

    // The stored schema identity (empty when there is none).
    QString CurrentSchemaId() const;

    // Active portfolio, base currency and investment policy
    //
    // Each operation below reads the active portfolio afresh and throws EVTRError "No
    // active portfolio is configured." when the setting is missing or 0 (all except
    // GetMarketRefreshMinutes). Refusals are EVTRError with one user-readable sentence;
    // engine failures are EVTRDatabaseError. Base currencies are "CAD" or "USD".

    qint64 GetActivePortfolioId() const;
    // Throws "The active portfolio could not be found." when there is no row or no name.
    QString GetActivePortfolioName() const;
    // Trimmed and upper-cased; "CAD" when the portfolio row is missing.
    QString GetBaseCurrency() const;
    // Accepts "CAD" or "USD" in any letter case and with blanks; anything else throws
    // "Base currency must be CAD or USD.". Stored amounts are not converted.
    void SetBaseCurrency(const QString &ACurrencyCode);
    // Throws when the portfolio has no policy row; nothing is validated. A missing band
    // stays 0, and so does a cash floor stored as NULL.
    TVTRPolicySettings LoadPolicy() const;
    // ValidatePolicy, then the policy row and the three bands in one transaction: on any
    // failure the stored policy and bands stay exactly as they were.
    // AFormat prints the target total of the refusal in the user's separators.
    void SavePolicy(const TVTRPolicySettings &APolicy,
                    const TVTRRegionalFormat &AFormat = TVTRRegionalFormat());
    // Empty when there is no policy row.
    QString GetPolicyVersion() const;
    // Number of band rows of the active portfolio.
    int GetAllocationCount() const;
    // The market refresh interval in minutes, 1 to 1440; 5 when the setting is missing or
    // not a whole number.
    int GetMarketRefreshMinutes() const;

    // Market price cache
    // The last good quotes, so prices show and the portfolio is valued while the market
    // data service cannot be reached. Prices are kept per metal and quote currency (the
    // latest save wins); USD/CAD rates are kept per rate date, so they accumulate.

    // Stores the parts of ASnapshot that are present (its Has flags), all in one
    // transaction; a snapshot without data writes nothing. Throws EVTRDatabaseError after
    // rolling back, so a failed save leaves the cache as it was.
    void SaveMarketSnapshot(const TVTRMarketSnapshot &ASnapshot);
    // Fills ASnapshot from the cached prices of AQuoteCurrency ("CAD" or "USD", any case,
    // blanks ignored) and the newest cached rate by rate date, whatever the currency;
    // RetrievedUTC becomes the latest fetch time among the rows used. A row dated more than
    // a day after the clock's now (a rate date, quote or fetch time) is passed over, so the
    // newest row not in the future wins. True when anything was found. Throws EVTRError "Market
    // quote currency must be CAD or USD." for any other currency, and EVTRDatabaseError.
    bool TryLoadMarketSnapshot(const QString &AQuoteCurrency, TVTRMarketSnapshot &ASnapshot) const;

    static constexpr int BackupRetentionCount = 10;
    // How long a statement waits for a lock another program holds on the file. Start-up,
    // before the window shows, may wait for a tool that is finishing with the file; once the
    // window is up every statement runs on its thread, which must never freeze, so a locked
    // database fails at once with EVTRDatabaseBusyError and the user is asked to try again.
    static constexpr int StartupBusyTimeoutMilliseconds = 5000;
    static constexpr int BusyTimeoutMilliseconds = 50;
    static constexpr int JobBusyTimeoutMilliseconds = 5000;

private:
    void ConfigureConnection();
    QString RunIntegrityCheck();
    QString CreateDailyBackup();
    void PruneBackups(int AKeep);

    const IVTRClock &FClock;
    std::unique_ptr<SQLite::Database> FConnection;
    QString FDatabasePath;
    QString FBackupDirectory;
    QString FIntegrityStatus;
    QString FLastBackupPath;
    QString FBackupStatus;
};

} // namespace vtr
