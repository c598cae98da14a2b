#pragma once

#include "history/request_progress.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeView;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;
class TVTRTransactionListModel;
class TVTRTransactionSortFilterModel;

// The Transactions page below its header: the toolbar (ADD TRANSACTION, IMPORT SGB CSV,
// DELETE SELECTED, then EDIT SELECTED, EXPORT CSV and UNDO, which move to a second row when
// the page is too narrow for them), the four totals, a search box and the ledger list,
// newest first unless a column header sorts it. The totals are the session's summary in the
// base currency and describe the whole ledger whatever the search shows; the list follows
// the session's ledger changes.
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

    // The toolbar actions; each shows its own messages and errors.
    void AddTransactionClick();
    void ImportSgbCsvClick();
    void DeleteSelectedClick();
    // Also a double click or Enter on a row.
    void EditSelectedClick();
    // Has the session write the ledger report; its message comes when the file is written.
    void ExportCsvClick();

    void UndoClick();
    // Puts the focus in the search box, its text selected.
    void FocusSearch();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildToolbar();
    void BuildTotals();
    void BuildList();
    // Places the toolbar's buttons after the first three as far as the toolbar's width
    // allows, the rest on a row below, and makes the toolbar as high as they need.
    void PlaceToolbarButtons();
    // The list's columns and sort as the user left them, and kept as the user changes them.
    void RememberListView();
    // The UNDO button's caption and state follow the session's next undo.
    void FollowUndo();
    // The search text filters the list; the line below says how many rows it shows.
    void FollowSearch();
    // Shows the session's ledger in the list, unless it shows it already, and the totals.
    void ShowLedger();
    // While an import runs, the toolbar's actions wait and the progress shows; while the
    // session reads the ledger again, a delete or an edit waits (the row selected may be
    // gone); while an export is written, EXPORT CSV waits and the page says so.
    void FollowLedgerWork();
    // The four totals: the session's summary and the list's row count.
    void ShowTotals();
    // The ledger row (of the list's model) selected, -1 when none is.
    int SelectedRow() const;
    // The ID of the selected row; 0 when none is selected.
    qint64 SelectedTransactionId() const;

    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;

    TVTRTransactionListModel *FTransactions = nullptr;
    // The list as shown: sorted by the header clicked and filtered by the search text.
    TVTRTransactionSortFilterModel *FShownTransactions = nullptr;
    QTreeView *FListView = nullptr;
    QWidget *FToolbar = nullptr;
    TVTRFlatButton *FAddButton = nullptr;
    TVTRFlatButton *FImportButton = nullptr;
    TVTRFlatButton *FDeleteButton = nullptr;
    TVTRFlatButton *FEditButton = nullptr;
    TVTRFlatButton *FExportButton = nullptr;
    TVTRFlatButton *FUndoButton = nullptr;
    QLineEdit *FSearchEdit = nullptr;
    QLabel *FShowingLabel = nullptr;
    QLabel *FWorkLabel = nullptr;

    TVTRProgressWatch FProgressWatch;
    QLabel *FGoldOuncesLabel = nullptr;
    QLabel *FSilverOuncesLabel = nullptr;
    QLabel *FCashLabel = nullptr;
    QLabel *FTransactionCountLabel = nullptr;
};

} // namespace vtr
