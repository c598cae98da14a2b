#pragma once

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
    // The page filling AOwner (which owns it) below the page's header. Its list loads on
    // Activate and on the session's ledger changes, its totals on every new summary.
    // ASession and AServices must outlive the page.
    TVTRTransactionsFrame(QWidget *AOwner, TVTRPortfolioSession &ASession,
                          const TVTRPageServices &AServices);

    void BindShortcuts(TVTRShortcutSet &ASet, int AIndex) override;
    void Activate() override { RefreshData(); }
    // Reloads the list and values the ledger again. Database errors come out.
    void RefreshData();

    // The three toolbar actions; each shows its own messages and errors.
    void AddTransactionClick();
    void ImportSgbCsvClick();
    void DeleteSelectedClick();

private:
    void BuildToolbar();
    void BuildTotals();
    void BuildList();
    // Reloads the list and shows the totals, without valuing the ledger again.
    void LoadList();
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
    QLabel *FGoldOuncesLabel = nullptr;
    QLabel *FSilverOuncesLabel = nullptr;
    QLabel *FCashLabel = nullptr;
    QLabel *FTransactionCountLabel = nullptr;
};

} // namespace vtr
