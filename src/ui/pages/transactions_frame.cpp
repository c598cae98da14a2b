/*
 * Runs the Transactions page: a toolbar of ledger actions, four totals cards, a search box and a
 * sortable list of the session's ledger. Session signals drive every refresh: a new ledger goes
 * into the list model, a new summary into the cards, and busy flags (loading, import, export) into
 * which buttons work. Undo availability is reflected in the undo caption. Each action first checks
 * the busy flags again, because shortcuts, Enter and double clicks can reach it with its button
 * disabled. It then runs inside RunUserAction. Adding and editing go through the transaction form,
 * whose store function writes through the session while the form is still open.
 */
#include "ui/pages/transactions_frame.h"

#include "core/errors.h"
#include "core/keyboard_shortcuts.h"
#include "import/sgb_import_action.h"
#include "ledger/ledger_export.h"
#include "ledger/transaction_list_model.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_repository.h"
#include "ledger/transaction_sort_filter_model.h"
#include "planning/ledger_changes.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"
#include "ui/button_flow.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"
#include "ui/list_view_state.h"
#include "ui/page_builders.h"
#include "ui/pages/transaction_edit_form.h"
#include "ui/percent_grid_layout.h"
#include "ui/shortcut_set.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace vtr {

namespace {

constexpr int ToolbarHeight = 72;
constexpr int ToolbarButtonTop = 14;
constexpr int ToolbarButtonHeight = 40;
// One toolbar row is a button plus a 12 px gap: 40 + 12 = 52, so a spilled second row starts at 14
// + 52 = 66.
constexpr int ToolbarRowStep = ToolbarButtonHeight + 12;
constexpr int ToolbarGap = 12;
constexpr int ToolbarMargin = 28;

} // namespace

TVTRTransactionsFrame::TVTRTransactionsFrame(QWidget *AOwner, TVTRPortfolioSession &ASession,
                                             const TVTRPageServices &AServices)
    // Placed in AOwner below the header only once built, so the header comes first there.
    : QWidget(nullptr)
    , FServices(AServices)
    , FSession(ASession)
{
    setObjectName(QStringLiteral("TransactionsFrame"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeBackgroundColor());
    setPalette(palette);
    BuildToolbar();
    BuildTotals();
    BuildList();
    // Without an owner the frame gets no page header and is not placed anywhere.
    if (AOwner) {
        CreatePageHeader(AOwner, QStringLiteral("Transactions"),
                         QStringLiteral("Enter contributions and trades, or import Silver Gold "
                                        "Bull trade history."));
        FillRemaining(AOwner, this);
    }
    // Each signal keeps one part of the page current. The busy flags of loading, importing and
    // exporting all lead to FollowLedgerWork, which also refreshes undo.
    FollowSessionSignal(FSession, &TVTRPortfolioSession::SummaryChanged, this,
                        &TVTRTransactionsFrame::ShowTotals);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::LedgerChanged, this,
                        &TVTRTransactionsFrame::ShowLedger);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::LedgerLoadingChanged, this,
                        &TVTRTransactionsFrame::FollowLedgerWork);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::ImportRunningChanged, this,
                        &TVTRTransactionsFrame::FollowLedgerWork);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::UndoChanged, this,
                        &TVTRTransactionsFrame::FollowUndo);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::ExportRunningChanged, this,
                        &TVTRTransactionsFrame::FollowLedgerWork);
    // The session may be reading a large ledger already. The list shares the ledger held
    // from the start, so showing the page first lays out nothing new.
    FollowLedgerWork();
    FollowUndo();
    // Handed the ledger the session already holds, so ShowLedger later finds it unchanged and does
    // not reset the model.
    FTransactions->SetLedger(FSession.Ledger());
}

void TVTRTransactionsFrame::BuildToolbar()
{
    FToolbar = CreateSectionPanel(this, ToolbarHeight, 28, 14, 28, 14);
    // The filter lets the toolbar's resizes lay out the last three buttons again.
    FToolbar->installEventFilter(this);
    const auto button = [&](const QString &ACaption, const QString &AName, int ALeft, int AWidth,
                            void (TVTRTransactionsFrame::*AAction)()) {
        TVTRFlatButton *created
            = CreateActionButton(FToolbar, ACaption, ALeft, ToolbarButtonTop, AWidth);
        created->setObjectName(AName);
        // Every toolbar click goes through the member function given, just as the shortcuts bound
        // in BindShortcuts do.
        connect(created, &TVTRFlatButton::clicked, this, [this, AAction] { (this->*AAction)(); });
        return created;
    };
    // The window binds the keys the hints name.
    FAddButton = button(QStringLiteral("ADD TRANSACTION"), QStringLiteral("AddTransactionButton"),
                        28, 170, &TVTRTransactionsFrame::AddTransactionClick);
    FAddButton->setToolTip(
        ShortcutHint(QStringLiteral("Add a transaction"), TVTRShortcut::AddTransaction));
    // Add, Import and Delete keep fixed places at the left. Only Edit, Export and Undo move in
    // PlaceToolbarButtons.
    FImportButton = button(QStringLiteral("IMPORT SGB CSV"), QStringLiteral("ImportSgbCsvButton"),
                           210, 160, &TVTRTransactionsFrame::ImportSgbCsvClick);
    FDeleteButton
        = button(QStringLiteral("DELETE SELECTED"), QStringLiteral("DeleteSelectedButton"), 382,
                 170, &TVTRTransactionsFrame::DeleteSelectedClick);
    FDeleteButton->setToolTip(ShortcutHint(QStringLiteral("Delete the selected transaction"),
                                           TVTRShortcut::DeleteTransaction));
    FEditButton = button(QStringLiteral("EDIT SELECTED"), QStringLiteral("EditSelectedButton"), 564,
                         150, &TVTRTransactionsFrame::EditSelectedClick);
    FEditButton->setToolTip(
        QStringLiteral("Edit the selected transaction (Enter or a double click on its row)"));
    FExportButton = button(QStringLiteral("EXPORT CSV"), QStringLiteral("ExportCsvButton"), 726,
                           130, &TVTRTransactionsFrame::ExportCsvClick);
    FExportButton->setToolTip(QStringLiteral("Write every transaction to a CSV file"));
    FUndoButton = button(QStringLiteral("UNDO"), QStringLiteral("UndoButton"), 868, 90,
                         &TVTRTransactionsFrame::UndoClick);
    FUndoButton->setToolTip(
        ShortcutHint(QStringLiteral("Undo the last delete or edit"), TVTRShortcut::UndoChange));
}

void TVTRTransactionsFrame::PlaceToolbarButtons()
{
    // The undo caption names the row it brings back, so its width follows the caption.
    const int undoWidth = std::max(
        90, QFontMetrics(FUndoButton->font()).horizontalAdvance(FUndoButton->text()) + 32);
    TVTRButtonFlow flow;
    // The preferred spots of Edit, Export and Undo, matching the ones BuildToolbar used.
    flow.Places = {QRect(564, ToolbarButtonTop, 150, ToolbarButtonHeight),
                   QRect(726, ToolbarButtonTop, 130, ToolbarButtonHeight),
                   QRect(868, ToolbarButtonTop, undoWidth, ToolbarButtonHeight)};
    // Buttons that would pass the right margin go to the spill row, starting at the left margin,
    // one row step down.
    flow.RightLimit = FToolbar->width() - ToolbarMargin;
    flow.SpillRows = {QPoint(ToolbarMargin, ToolbarButtonTop + ToolbarRowStep)};
    flow.RowStep = ToolbarRowStep;
    flow.Gap = ToolbarGap;
    const QList<QRect> places = FlowButtons(flow);
    TVTRFlatButton *const buttons[] = {FEditButton, FExportButton, FUndoButton};
    int bottom = 0;
    for (qsizetype index = 0; index < places.size(); ++index) {
        buttons[index]->setGeometry(places.at(index));
        // QRect::bottom() is top + height - 1, so +1 gives the true lower edge. A spilled row at
        // 66 ends at 106, and the toolbar grows to 106 + 14 = 120.
        bottom = std::max(bottom, places.at(index).bottom() + 1);
    }
    const int height = std::max(ToolbarHeight, bottom + ToolbarButtonTop);
    // Set only on a change, since a new height resizes the toolbar and comes back here through the
    // event filter.
    if (FToolbar->height() != height)
        FToolbar->setFixedHeight(height);
}

bool TVTRTransactionsFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FToolbar && AEvent->type() == QEvent::Resize)
        PlaceToolbarButtons();
    if (AWatched == FListView && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // Enter with a selected row opens the editor and is consumed. Without a selection the key
        // goes on to the list as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectedRow() >= 0) {
            EditSelectedClick();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TVTRTransactionsFrame::BuildTotals()
{
    QWidget *strip = CreateSectionPanel(this, 124, 22, 0, 22, 12);
    // Four equal columns in one row, one card each.
    auto *grid = new TVTRPercentGridLayout({25, 25, 25, 25}, {100}, strip);
    const auto total = [&](int AColumn, const QString &ACaption, const QString &AName) {
        QWidget *card = CreateCardPanel(strip);
        grid->AddWidget(card, 0, AColumn, QMargins(6, 6, 6, 6));
        CreateShellLabel(card, ACaption, 16, 14, 170, 22, 9, TVTRFontStyle::Bold,
                         ThemeMutedTextColor());
        QLabel *value = CreateShellLabel(card, QStringLiteral("-"), 16, 42, 175, 34, 16,
                                         TVTRFontStyle::Bold, ThemeTextColor());
        value->setObjectName(AName);
        // The value label follows the card's width, keeping a 16 px margin.
        StretchWithParent(value, 16);
        return value;
    };
    FGoldOuncesLabel = total(0, QStringLiteral("Gold Fine Ounces"), QStringLiteral("GoldOunces"));
    FSilverOuncesLabel
        = total(1, QStringLiteral("Silver Fine Ounces"), QStringLiteral("SilverOunces"));
    FCashLabel = total(2, QStringLiteral("Opportunity Cash"), QStringLiteral("OpportunityCash"));
    FTransactionCountLabel
        = total(3, QStringLiteral("Transactions"), QStringLiteral("TransactionCount"));
}

void TVTRTransactionsFrame::BuildList()
{
    auto *area = new QWidget(this);
    area->setContentsMargins(28, 0, 28, 24);
    // The area takes all the frame's space below the toolbar and totals.
    FillRemaining(this, area);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(8);

    // The search box and what the list shows, above the list's card.
    auto *searchRow = new QHBoxLayout();
    searchRow->setSpacing(14);
    FSearchEdit = new QLineEdit(area);
    FSearchEdit->setObjectName(QStringLiteral("TransactionSearch"));
    FSearchEdit->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    FSearchEdit->setFixedSize(300, 28);
    FSearchEdit->setPlaceholderText(
        ShortcutHint(QStringLiteral("Find transactions"), TVTRShortcut::FindTransactions));
    FSearchEdit->setClearButtonEnabled(true);
    FSearchEdit->setToolTip(
        QStringLiteral("Shows the transactions with this text in any column: type, asset, source, "
                       "description, or an amount as the list shows it"));
    searchRow->addWidget(FSearchEdit);
    // Shown only while a search filters the list; ShowTotals sets its text.
    FShowingLabel = CreateShellLabel(area, QString(), 0, 0, 260, 22, 9, TVTRFontStyle::Bold,
                                     ThemeTextColor());
    FShowingLabel->setObjectName(QStringLiteral("ShowingLabel"));
    FShowingLabel->setMinimumWidth(260);
    FShowingLabel->hide();
    searchRow->addWidget(FShowingLabel);
    // Shown only while the ledger is busy; FollowLedgerWork sets its text.
    FWorkLabel = CreateShellLabel(area, QString(), 0, 0, 320, 22, 9, TVTRFontStyle::Regular,
                                  ThemeMutedTextColor());
    FWorkLabel->setObjectName(QStringLiteral("LedgerWorkLabel"));
    FWorkLabel->setMinimumWidth(320);
    FWorkLabel->hide();
    searchRow->addWidget(FWorkLabel);
    searchRow->addStretch(1);
    areaLayout->addLayout(searchRow);
    connect(FSearchEdit, &QLineEdit::textChanged, this, [this] { FollowSearch(); });

    QWidget *card = CreateCardPanel(area);
    areaLayout->addWidget(card, 1);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);

    FTransactions = new TVTRTransactionListModel(FServices.Format, this);
    // The view shows the sort-and-filter model. Rows taken from the view are mapped back to the
    // list model before use.
    FShownTransactions = new TVTRTransactionSortFilterModel(FTransactions, this);
    // The numbers of a large ledger come to a search late: the count follows them.
    connect(FShownTransactions, &TVTRTransactionSortFilterModel::SearchUpdated, this,
            [this] { ShowTotals(); });
    FListView = new QTreeView(card);
    FListView->setObjectName(QStringLiteral("TransactionList"));
    ShowRecordList(FListView, FTransactions, FShownTransactions);
    FListView->setAllColumnsShowFocus(true);
    FListView->setFont(ThemeFont(9, TVTRFontStyle::Regular));
    StyleGridList(FListView, QStringLiteral("palette(highlight)"),
                  QStringLiteral("palette(highlighted-text)"),
                  QStringLiteral("QTreeView { border: none; }"));
    // Newest first until a header is clicked; a click sorts by that column, the next one
    // the other way.
    FListView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    FListView->header()->setSortIndicatorShown(true);
    FListView->setSortingEnabled(true);
    // Not "activated", which some styles emit on a single click.
    connect(FListView, &QTreeView::doubleClicked, this, [this] { EditSelectedClick(); });
    // Run after sorting is enabled, so a saved column order and sort replace the defaults set
    // above.
    RememberListView();
    FListView->installEventFilter(this);
    cardLayout->addWidget(FListView);
}

void TVTRTransactionsFrame::RememberListView()
{
    // No view settings: the columns start with their defaults each time and nothing is saved.
    if (!FServices.ViewSettings)
        return;
    QHeaderView *header = FListView->header();
    if (const auto state = FServices.ViewSettings->ReadListView(QStringLiteral("Transactions")))
        ApplyListViewState(header, *state);
    // A drag resizes a column many times a second: it is written once it rests.
    auto *resized = new QTimer(this);
    resized->setSingleShot(true);
    resized->setInterval(400);
    const auto write = [this, header] {
        FServices.ViewSettings->WriteListView(QStringLiteral("Transactions"),
                                              ReadListViewState(header));
    };
    connect(resized, &QTimer::timeout, this, write);
    // Each resize restarts the single-shot timer, so a drag ends in one write 400 ms after the
    // last move.
    connect(header, &QHeaderView::sectionResized, resized, qOverload<>(&QTimer::start));
    // A sort change is written at once, since it comes one click at a time.
    connect(header, &QHeaderView::sortIndicatorChanged, this, write);
}

void TVTRTransactionsFrame::Activate()
{
    // The page may have been hidden while the ledger changed. Its current state is shown before
    // the summary is checked for a new day.
    ShowLedger();
    FSession.RecalculateSummaryIfDayChanged();
}

void TVTRTransactionsFrame::ShowLedger()
{
    // A pointer comparison: the model is reset only when the session holds a different ledger
    // object.
    if (FTransactions->Ledger() != FSession.Ledger())
        FTransactions->SetLedger(FSession.Ledger());
    ShowTotals();
}

void TVTRTransactionsFrame::FollowLedgerWork()
{
    const bool importing = FSession.ImportRunning();
    const bool loading = FSession.LedgerLoading();
    const bool exporting = FSession.ExportRunning();
    // An import blocks every action. A load blocks the actions that use rows or the stored ledger,
    // and Add stays enabled. An export blocks only another export.
    FAddButton->setEnabled(!importing);
    FImportButton->setEnabled(!importing);
    FDeleteButton->setEnabled(!importing && !loading);
    FEditButton->setEnabled(!importing && !loading);
    FExportButton->setEnabled(!importing && !loading && !exporting);
    FollowUndo();
    // During an import the label follows the session's import progress and starts from 0 of 0.
    if (importing) {
        FWorkLabel->setText(ImportProgressText(0, 0, FServices.Format));
        FProgressWatch.Start(FSession.ImportProgress(), [this](int ADone, int ATotal) {
            FWorkLabel->setText(ImportProgressText(ADone, ATotal, FServices.Format));
        });
    } else {
        FProgressWatch.Stop();
        // Loading takes precedence over exporting in the text. When both run, the label reads
        // "Updating the list…".
        FWorkLabel->setText(loading ? QStringLiteral("Updating the list…")
                                    : QStringLiteral("Exporting the ledger…"));
    }
    // Hidden when no work runs. The text set just above is then never seen.
    FWorkLabel->setVisible(importing || loading || exporting);
}

void TVTRTransactionsFrame::ShowTotals()
{
    const TVTRTransactionTotalsTexts totals
        = TransactionTotalsTexts(FSession.Summary(), FTransactions->rowCount(),
                                 FSession.BaseCurrencyCode(), FServices.Format);
    FGoldOuncesLabel->setText(totals.GoldFineOunces);
    FSilverOuncesLabel->setText(totals.SilverFineOunces);
    FCashLabel->setText(totals.OpportunityCash);
    FTransactionCountLabel->setText(totals.TransactionCount);
    // While a search filters, the label compares the rows shown with all rows.
    const bool filtered = TransactionFilterTextShown(FShownTransactions->SearchText());
    if (filtered)
        FShowingLabel->setText(TransactionFilterText(FShownTransactions->rowCount(),
                                                     FTransactions->rowCount(), FServices.Format));
    FShowingLabel->setVisible(filtered);
}

void TVTRTransactionsFrame::FollowUndo()
{
    const TVTRLedgerUndo *undo = FSession.NextUndo();
    // The caption names the change it would undo, so the toolbar is laid out again for its new
    // width.
    FUndoButton->setText(LedgerUndoCaption(undo, FServices.Format));
    // Disabled with nothing to undo, and while an import or a load runs.
    FUndoButton->setEnabled(undo && !FSession.ImportRunning() && !FSession.LedgerLoading());
    PlaceToolbarButtons();
}

void TVTRTransactionsFrame::FollowSearch()
{
    FShownTransactions->SetSearchText(FSearchEdit->text());
    ShowTotals();
}

void TVTRTransactionsFrame::FocusSearch()
{
    FSearchEdit->setFocus(Qt::ShortcutFocusReason);
    FSearchEdit->selectAll();
}

int TVTRTransactionsFrame::SelectedRow() const
{
    const QModelIndexList rows = FListView->selectionModel()->selectedRows();
    // Only the first selected row counts. It is mapped through the sort and filter to a list model
    // row; -1 means nothing is selected.
    return rows.isEmpty() ? -1 : FShownTransactions->mapToSource(rows.first()).row();
}

qint64 TVTRTransactionsFrame::SelectedTransactionId() const
{
    const int row = SelectedRow();
    // 0 stands for "no selection". DeleteSelectedClick treats any id of 0 or less as that.
    return row < 0 ? 0 : FTransactions->TransactionId(row);
}

void TVTRTransactionsFrame::AddTransactionClick()
{
    // The shortcut reaches here with the button disabled.
    if (FSession.ImportRunning())
        return;
    // The store function adds the row through the session while the form is open. A database
    // failure keeps the form open. Any other failure closes it and comes out of Execute into
    // RunUserAction.
    RunUserAction(FServices, [this] {
        TVTRTransaction transaction;
        if (!TVTRTransactionEditForm::Execute(
                this, FSession.Prices().UsdCadRate, transaction, FServices,
                [this](const TVTRTransaction &ARow) { FSession.AddTransaction(ARow); }))
            return;
    });
}

void TVTRTransactionsFrame::ImportSgbCsvClick()
{
    RunUserAction(FServices, [this] {
        const QString fileName = FServices.Dialogs.ChooseOpenFile(
            QStringLiteral("Select Silver Gold Bull trade-history CSV"),
            QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*"));
        if (fileName.isEmpty())
            return;
        // The import runs in the session. The callback receives either an outcome or an error.
        FSession.StartSgbImport(
            fileName, FSession.Prices().UsdCadRate, TVTRSgbImportPage::Transactions,
            QStringLiteral("Refreshing transactions after a failed import"), this,
            [this](const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError) {
                RunUserAction(FServices, [&] {
                    // The error is raised again inside RunUserAction, so a failed import is shown
                    // like any other failed action. AOutcome is read only when there is no error.
                    if (AError)
                        std::rethrow_exception(AError);
                    FServices.Dialogs.ShowInformation(AOutcome->MessageText);
                });
            });
    });
}

void TVTRTransactionsFrame::DeleteSelectedClick()
{
    // The shortcut reaches here with the button disabled.
    if (FSession.LedgerLoading() || FSession.ImportRunning())
        return;
    RunUserAction(FServices, [this] {
        const qint64 id = SelectedTransactionId();
        if (id <= 0) {
            FServices.Dialogs.ShowInformation(QStringLiteral("Select a transaction to delete."));
            return;
        }
        // Refused before the question: no answer would make this delete go ahead.
        if (const qint64 planId = FSession.Plans().FindAwaitingPlanOfContribution(id); planId > 0)
            throw EVTRError(AwaitingPlanContributionMessage(planId));
        // The question describes the selected row and defaults to No, so a stray Enter keeps the
        // row.
        if (!FServices.Dialogs.Confirm(
                TVTRMessageKind::Warning,
                DeleteTransactionQuestion(FTransactions->Transaction(SelectedRow()),
                                          FServices.Format),
                TVTRDefaultAnswer::No))
            return;
        FSession.DeleteTransaction(id);
    });
}

void TVTRTransactionsFrame::EditSelectedClick()
{
    // A double click or Enter reaches here with the button disabled.
    if (FSession.LedgerLoading() || FSession.ImportRunning())
        return;
    RunUserAction(FServices, [this] {
        const int row = SelectedRow();
        if (row < 0) {
            FServices.Dialogs.ShowInformation(QStringLiteral("Select a transaction to edit."));
            return;
        }
        // A copy: the form's store function needs the original's ID after the dialog has run.
        const TVTRTransaction original = FTransactions->Transaction(row);
        TVTRTransaction edited;
        TVTRTransactionEditForm::ExecuteEdit(this, FSession.Prices().UsdCadRate, original, edited,
                                             FServices,
                                             [this, &original](const TVTRTransaction &AEntered) {
                                                 TVTRTransaction changed = AEntered;
                                                 // The form returns the entry without an ID. The
                                                 // original's ID is put back so the session changes
                                                 // that row rather than adding one.
                                                 changed.ID = original.ID;
                                                 // Runs while the modal form is open and before
                                                 // ExecuteEdit returns, so the reference to original
                                                 // is still valid.
                                                 FSession.EditTransaction(changed);
                                             });
    });
}

void TVTRTransactionsFrame::ExportCsvClick()
{
    // The button waits while the ledger shown is not the one stored.
    if (FSession.ExportRunning() || FSession.LedgerLoading() || FSession.ImportRunning())
        return;
    // The context names the action, for failures that RunUserAction handles.
    RunUserAction(FServices, QStringLiteral("Exporting the ledger"), [this] {
        const QString fileName = FServices.Dialogs.ChooseSaveFile(
            QStringLiteral("Export the ledger"),
            QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*"), QStringLiteral("csv"),
            LedgerExportFileName(FServices.Clock.TodayValue()));
        if (fileName.isEmpty())
            return;
        FSession.StartLedgerExport(
            fileName, this, [this](const QString &AFileName, const QString &AError) {
                // An empty error text means the file was written.
                if (AError.isEmpty())
                    FServices.Dialogs.ShowInformation(LedgerExportedText(AFileName));
                else
                    FServices.Dialogs.ShowError(AError);
            });
    });
}

void TVTRTransactionsFrame::UndoClick()
{
    // The shortcut reaches here with the button disabled.
    if (!FSession.NextUndo() || FSession.LedgerLoading() || FSession.ImportRunning())
        return;
    // The session picks the change to undo: the one whose caption FollowUndo showed.
    RunUserAction(FServices, [this] { FSession.UndoLastChange(); });
}

void TVTRTransactionsFrame::BindShortcuts(TVTRShortcutSet &ASet, int AIndex)
{
    // Every shortcut is bound for page AIndex only. Enter and double click on the list are handled
    // by the frame itself, not here.
    ASet.Add(TVTRShortcut::AddTransaction, [this] { AddTransactionClick(); }, {AIndex});
    ASet.Add(TVTRShortcut::DeleteTransaction, [this] { DeleteSelectedClick(); }, {AIndex});
    ASet.Add(TVTRShortcut::UndoChange, [this] { UndoClick(); }, {AIndex});
    ASet.Add(TVTRShortcut::FindTransactions, [this] { FocusSearch(); }, {AIndex});
}

} // namespace vtr
