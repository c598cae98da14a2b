#pragma once

#include "history/request_progress.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QLabel;
class QTreeView;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;
class TVTRTransactionListModel;

// The Transactions page below its header: the toolbar (ADD TRANSACTION, IMPORT SGB CSV,
// DELETE SELECTED), the four totals and the ledger list, newest first. The totals are the
// session's summary in the base currency; the list follows the session's ledger changes.
//
// Every action runs through the session, shows its errors in an error box and leaves the
// page usable, showing the ledger as it is after the failure. UI thread only.
class TVTRTransactionsFrame : public QWidget, public IVTRPage
{
    Q_OBJECT

public:
    // The page filling AOwner (which owns it) below the page's header. Its list shows the
    // session's ledger from the first Activate on and follows its changes, its totals follow
    // every new summary; while an import runs, its progress shows and the toolbar waits.
    // ASession and AServices must outlive the page.
    TVTRTransactionsFrame(QWidget *AOwner, TVTRPortfolioSession &ASession,
                          const TVTRPageServices &AServices);

    void BindShortcuts(TVTRShortcutSet &ASet, int AIndex) override;
    // Shows the session's ledger; reads nothing.
    void Activate() override;

    // The three toolbar actions; each shows its own messages and errors.
    void AddTransactionClick();
    void ImportSgbCsvClick();
    void DeleteSelectedClick();

private:
    void BuildToolbar();
    void BuildTotals();
    void BuildList();
    // Shows the session's ledger in the list, unless it shows it already, and the totals.
    void ShowLedger();
    // While an import runs, the toolbar's actions wait and the progress shows; while the
    // session reads the ledger again, a delete waits (the row selected may be gone).
    void FollowLedgerWork();
    // The four totals: the session's summary and the list's row count.
    void ShowTotals();
    // The list row selected, -1 when none is.
    int SelectedRow() const;
    // The ID of the selected row; 0 when none is selected.
    qint64 SelectedTransactionId() const;

    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;

    TVTRTransactionListModel *FTransactions = nullptr;
    QTreeView *FListView = nullptr;
    TVTRFlatButton *FAddButton = nullptr;
    TVTRFlatButton *FImportButton = nullptr;
    TVTRFlatButton *FDeleteButton = nullptr;
    QLabel *FWorkLabel = nullptr;
    TVTRProgressWatch FProgressWatch;
    QLabel *FGoldOuncesLabel = nullptr;
    QLabel *FSilverOuncesLabel = nullptr;
    QLabel *FCashLabel = nullptr;
    QLabel *FTransactionCountLabel = nullptr;
};

} // namespace vtr
