#include "ui/pages/transactions_frame.h"

#include "core/errors.h"
#include "core/keyboard_shortcuts.h"
#include "import/sgb_import_action.h"
#include "ledger/transaction_list_model.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_repository.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"
#include "session/portfolio_session.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"
#include "ui/page_builders.h"
#include "ui/pages/transaction_edit_form.h"
#include "ui/percent_grid_layout.h"
#include "ui/shortcut_set.h"
#include "ui/theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace vtr {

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
    if (AOwner) {
        CreatePageHeader(AOwner, QStringLiteral("Transactions"),
                         QStringLiteral("Enter contributions and trades, or import Silver Gold "
                                        "Bull trade history."));
        FillRemaining(AOwner, this);
    }
    FollowSessionSignal(FSession, &TVTRPortfolioSession::SummaryChanged, this,
                        &TVTRTransactionsFrame::ShowTotals);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::LedgerChanged, this,
                        &TVTRTransactionsFrame::ShowLedger);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::LedgerLoadingChanged, this,
                        &TVTRTransactionsFrame::FollowLedgerWork);
    FollowSessionSignal(FSession, &TVTRPortfolioSession::ImportRunningChanged, this,
                        &TVTRTransactionsFrame::FollowLedgerWork);
    // The session may be reading a large ledger already. The list shares the ledger held
    // from the start, so showing the page first lays out nothing new.
    FollowLedgerWork();
    FTransactions->SetLedger(FSession.Ledger());
}

void TVTRTransactionsFrame::BuildToolbar()
{
    QWidget *toolbar = CreateSectionPanel(this, 72, 28, 14, 28, 14);
    const auto button = [&](const QString &ACaption, const QString &AName, int ALeft, int AWidth,
                            void (TVTRTransactionsFrame::*AAction)()) {
        TVTRFlatButton *created = CreateActionButton(toolbar, ACaption, ALeft, 14, AWidth);
        created->setObjectName(AName);
        connect(created, &TVTRFlatButton::clicked, this, [this, AAction] { (this->*AAction)(); });
        return created;
    };
    // The window binds the keys the hints name.
    FAddButton = button(QStringLiteral("ADD TRANSACTION"), QStringLiteral("AddTransactionButton"),
                        28, 170, &TVTRTransactionsFrame::AddTransactionClick);
    FAddButton->setToolTip(
        ShortcutHint(QStringLiteral("Add a transaction"), TVTRShortcut::AddTransaction));
    FImportButton = button(QStringLiteral("IMPORT SGB CSV"), QStringLiteral("ImportSgbCsvButton"),
                           210, 160, &TVTRTransactionsFrame::ImportSgbCsvClick);
    FDeleteButton
        = button(QStringLiteral("DELETE SELECTED"), QStringLiteral("DeleteSelectedButton"), 382,
                 170, &TVTRTransactionsFrame::DeleteSelectedClick);
    FDeleteButton->setToolTip(ShortcutHint(QStringLiteral("Delete the selected transaction"),
                                           TVTRShortcut::DeleteTransaction));
    FWorkLabel = CreateShellLabel(toolbar, QString(), 568, 24, 320, 22, 9, TVTRFontStyle::Regular,
                                  ThemeMutedTextColor());
    FWorkLabel->setObjectName(QStringLiteral("LedgerWorkLabel"));
    FWorkLabel->hide();
}

void TVTRTransactionsFrame::BuildTotals()
{
    QWidget *strip = CreateSectionPanel(this, 124, 22, 0, 22, 12);
    auto *grid = new TVTRPercentGridLayout({25, 25, 25, 25}, {100}, strip);
    const auto total = [&](int AColumn, const QString &ACaption, const QString &AName) {
        QWidget *card = CreateCardPanel(strip);
        grid->AddWidget(card, 0, AColumn, QMargins(6, 6, 6, 6));
        CreateShellLabel(card, ACaption, 16, 14, 170, 22, 9, TVTRFontStyle::Bold,
                         ThemeMutedTextColor());
        QLabel *value = CreateShellLabel(card, QStringLiteral("-"), 16, 42, 175, 34, 16,
                                         TVTRFontStyle::Bold, ThemeTextColor());
        value->setObjectName(AName);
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
    FillRemaining(this, area);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *card = CreateCardPanel(area);
    areaLayout->addWidget(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);

    FTransactions = new TVTRTransactionListModel(FServices.Format, this);
    FListView = new QTreeView(card);
    FListView->setObjectName(QStringLiteral("TransactionList"));
    ShowRecordList(FListView, FTransactions);
    FListView->setAllColumnsShowFocus(true);
    FListView->setFont(ThemeFont(9, TVTRFontStyle::Regular));
    StyleGridList(FListView, QStringLiteral("palette(highlight)"),
                  QStringLiteral("palette(highlighted-text)"),
                  QStringLiteral("QTreeView { border: none; }"));
    cardLayout->addWidget(FListView);
}

void TVTRTransactionsFrame::Activate()
{
    ShowLedger();
    FSession.RecalculateSummaryIfDayChanged();
}

void TVTRTransactionsFrame::ShowLedger()
{
    if (FTransactions->Ledger() != FSession.Ledger())
        FTransactions->SetLedger(FSession.Ledger());
    ShowTotals();
}

void TVTRTransactionsFrame::FollowLedgerWork()
{
    const bool importing = FSession.ImportRunning();
    const bool loading = FSession.LedgerLoading();
    FAddButton->setEnabled(!importing);
    FImportButton->setEnabled(!importing);
    FDeleteButton->setEnabled(!importing && !loading);
    if (importing) {
        FWorkLabel->setText(ImportProgressText(0, 0, FServices.Format));
        FProgressWatch.Start(FSession.ImportProgress(), [this](int ADone, int ATotal) {
            FWorkLabel->setText(ImportProgressText(ADone, ATotal, FServices.Format));
        });
    } else {
        FProgressWatch.Stop();
        FWorkLabel->setText(QStringLiteral("Updating the list…"));
    }
    FWorkLabel->setVisible(importing || loading);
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
}

int TVTRTransactionsFrame::SelectedRow() const
{
    const QModelIndexList rows = FListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

qint64 TVTRTransactionsFrame::SelectedTransactionId() const
{
    const int row = SelectedRow();
    return row < 0 ? 0 : FTransactions->TransactionId(row);
}

void TVTRTransactionsFrame::AddTransactionClick()
{
    // The shortcut reaches here with the button disabled.
    if (FSession.ImportRunning())
        return;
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
        FSession.StartSgbImport(
            fileName, FSession.Prices().UsdCadRate, TVTRSgbImportPage::Transactions,
            QStringLiteral("Refreshing transactions after a failed import"), this,
            [this](const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError) {
                RunUserAction(FServices, [&] {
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
        if (!FServices.Dialogs.Confirm(
                TVTRMessageKind::Warning,
                DeleteTransactionQuestion(FTransactions->Transaction(SelectedRow()),
                                          FServices.Format),
                TVTRDefaultAnswer::No))
            return;
        FSession.DeleteTransaction(id);
    });
}

void TVTRTransactionsFrame::BindShortcuts(TVTRShortcutSet &ASet, int AIndex)
{
    ASet.Add(TVTRShortcut::AddTransaction, [this] { AddTransactionClick(); }, {AIndex});
    ASet.Add(TVTRShortcut::DeleteTransaction, [this] { DeleteSelectedClick(); }, {AIndex});
}

} // namespace vtr
