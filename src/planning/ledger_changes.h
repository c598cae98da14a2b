#pragma once

#include "core/errors.h"
#include "core/regional_format.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction.h"
#include "ledger/transaction_repository.h"

#include <QList>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <optional>

// Deleting and editing a ledger row by hand, and taking either back. Each runs in one
// database transaction on AConnection, rolled back before the error is thrown again, and
// keeps the weekly plans consistent with the ledger: a plan's contribution and the dealer
// purchases that completed a plan change only where the plan's figures stay true. The
// repositories must work on AConnection, and no transaction may be open on it. UI thread
// only.
namespace vtr {

class TVTRWeeklyPlanRepository;

// What takes one delete or edit back: the row as it was before.
struct TVTRLedgerUndo
{
    enum class TKind { Delete, Edit };
    TKind Kind = TKind::Delete;
    TVTRStoredTransaction Row;
    // For a delete: the plans whose contribution the row was, linked to it again.
    QList<qint64> ContributionOfPlans;
    // For a delete of a dealer purchase: the completed plan its time stamp placed it in (0:
    // none), which it must fall in again when it comes back.
    qint64 PurchaseOfPlan = 0;
};

// An undo that can never succeed: the row it would take back is gone.
class EVTRUndoGoneError : public EVTRError
{
public:
    using EVTRError::EVTRError;
};

// Deletes the ledger transaction ATransactionID (TVTRTransactionRepository::DeleteTransaction),
// except the contribution of a plan that awaits its dealer CSV: that plan would go on
// claiming a contribution the ledger no longer holds, so the delete is refused with a
// message that names the plan and the way to undo it (AwaitingPlanContributionMessage).
// Returns what restores the row.
TVTRLedgerUndo DeleteLedgerTransaction(SQLite::Database &AConnection,
                                       TVTRWeeklyPlanRepository &APlans,
                                       TVTRTransactionRepository &ATransactions,
                                       qint64 ATransactionID);

// Stores AEdited over the row AEdited.ID, which keeps its id, its time stamp, its source and
// its external id (where it came from does not change). Refused, with nothing changed:
// - "The selected transaction could not be changed." when the row is gone;
// - for the contribution of a weekly plan, any change but its description;
// - for a dealer purchase that completed a plan, a change of its type, asset, fine ounces or
//   CAD value, which the plan's actual purchases were taken from;
// - the ledger's rules as adding a row applies them (a sale measured against today's whole
//   holding without the row's old values), with their messages;
// - a change that leaves a sale short of the metal held on its own date
//   (RequireSalesStayCovered). ALedger is the ledger as stored, newest first.
// Returns what takes the edit back; nothing when the row is stored as it was.
std::optional<TVTRLedgerUndo> EditLedgerTransaction(SQLite::Database &AConnection,
                                                    TVTRWeeklyPlanRepository &APlans,
                                                    TVTRTransactionRepository &ATransactions,
                                                    const TVTRLedgerRows &ALedger,
                                                    const TVTRTransaction &AEdited);

// Takes AUndo back on the ledger ALedger (as stored): an edited row gets its stored values
// back, a deleted row comes back exactly as it was, under its own id, and the plans whose
// contribution it was point at it again. Refused, with the rule's message and nothing
// changed, where the ledger as it is now would break a rule by it: the checks of an edit,
// and for a deleted row those of adding it, including a dealer or plan row whose external
// id the ledger holds again, and a dealer purchase whose time stamp would now place it in a
// plan completed without it. Throws EVTRUndoGoneError when an edited row is no longer there.
// Returns the row's id.
qint64 UndoLedgerChange(SQLite::Database &AConnection, TVTRWeeklyPlanRepository &APlans,
                        TVTRTransactionRepository &ATransactions, const TVTRLedgerRows &ALedger,
                        const TVTRLedgerUndo &AUndo);

// What the UNDO control shows: "UNDO" with nothing to undo, otherwise "UNDO DELETE " or
// "UNDO EDIT " followed by the row as it comes back: its date, type, asset and amount as
// the list shows them, e.g. "UNDO DELETE 2026-12-13 Buy SILVER 1,500.00".
QString LedgerUndoCaption(const TVTRLedgerUndo *AUndo, const TVTRRegionalFormat &AFormat);

} // namespace vtr
