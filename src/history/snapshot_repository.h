#pragma once

#include "core/date_time.h"
#include "history/portfolio_snapshot.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <SQLiteCpp/Database.h>

namespace vtr {

// Stores and reads the weekly-close snapshots of the active portfolio, at most one per
// portfolio, Friday and base currency. Holds nothing but the connection: the active
// portfolio is read afresh on every call, and rows of other portfolios are never read or
// changed.
//
// Every operation throws EVTRError "No active portfolio is configured." when the setting is
// missing or 0; engine failures (a violated CHECK, a locked file) are EVTRDatabaseError.
// UI thread only.
class TVTRPortfolioSnapshotRepository
{
public:
    // AConnection: the application's open connection, not owned; it must outlive this
    // object. Server snapshots that an earlier version dated on the Thursday before their
    // Friday are corrected here, once per construction (see FixThursdaySnapshots); a
    // failure of that correction propagates and no repository is made. A null connection
    // throws EVTRError "A database connection is required.".
    explicit TVTRPortfolioSnapshotRepository(SQLite::Database *AConnection);

    // Whether the active portfolio has a snapshot on the calendar date of ASnapshotDate in
    // ABaseCurrency (trimmed, letter case ignored).
    bool SnapshotExists(TDateTime ASnapshotDate, const QString &ABaseCurrency) const;

    // The calendar dates on which the active portfolio has a snapshot in ABaseCurrency
    // (trimmed, letter case ignored): SnapshotExists(d, ABaseCurrency) is true exactly when
    // the set holds DateTimeToDate(d). One query, for callers that ask about many Fridays.
    QSet<QDate> StoredSnapshotDates(const QString &ABaseCurrency) const;

    // ValidateSnapshot, then inserts the snapshot or replaces every stored value of the one
    // with the same portfolio, Friday and currency, which keeps its id and creation time.
    // ASnapshot.ID is ignored. Never asks: callers that must confirm a replacement call
    // SnapshotExists first.
    void SaveSnapshot(const TVTRPortfolioSnapshot &ASnapshot);

    // SaveSnapshot for each of ASnapshots in order, in one transaction: either every one is
    // stored or, when any fails, none is and the stored snapshots stay as they were. Every
    // snapshot is validated before anything is written, so an invalid one throws the
    // EVTRError of ValidateSnapshot and stores nothing. An empty list does nothing. Must not
    // be called while a transaction is open on the connection.
    void SaveSnapshots(const QList<TVTRPortfolioSnapshot> &ASnapshots);

    // Clears *AItems and fills it with the newest AMaximumCount snapshots (at least 1) of the
    // active portfolio in ABaseCurrency (trimmed, letter case ignored), oldest first. A null
    // AItems throws EVTRError "A destination list is required.". A stored fetch time that is
    // not ISO 8601 throws EVTRConvertError; *AItems then holds the rows read before it.
    void LoadSnapshots(QList<TVTRPortfolioSnapshot> *AItems, const QString &ABaseCurrency,
                       int AMaximumCount) const;

    // The rules a snapshot must meet to be stored, tested in a fixed order; throws EVTRError
    // with the sentence of the first one broken. Zero ounces and zero or negative cash,
    // cost bases and gains are accepted.
    static void ValidateSnapshot(const TVTRPortfolioSnapshot &ASnapshot);

private:
    // Deletes every server snapshot dated on a Thursday whose portfolio and currency already
    // have one on the following Friday, then moves the remaining server Thursday snapshots
    // (and their source dates) one day later. Manual snapshots are never touched, and once
    // no server snapshot sits on a Thursday both statements change nothing.
    void FixThursdaySnapshots();

    SQLite::Database &FConnection;
};

} // namespace vtr
