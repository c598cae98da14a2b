#pragma once

#include "ledger/portfolio_summary.h"
#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "ui/pages/page_services.h"

#include <QWidget>

#include <SQLiteCpp/Database.h>

#include <memory>

class QLabel;
class QTreeView;

namespace vtr {

class TVTRFlatButton;
class TVTRTransactionListModel;

// The Transactions page below its header: the toolbar (ADD TRANSACTION, IMPORT SGB CSV,
// DELETE SELECTED), the four totals and the ledger list, newest first. It owns its own
// transaction and weekly-plan repositories on the shared connection; the main window keeps
// its valuation context up to date and reads its summary for the Dashboard.
//
// Every action shows its errors in an error box and leaves the page usable, showing the
// ledger as it is after the failure. UI thread only.
class TVTRTransactionsFrame : public QWidget
{
    Q_OBJECT

public:
    // The page as a child of AOwner (which owns it), with display currency "CAD" and prices
    // and rate at 0. It loads nothing: the owner calls RefreshData. AConnection and
    // AServices must outlive the page; a null connection throws EVTRError "A database
    // connection is required.".
    static TVTRTransactionsFrame *CreateForDatabase(QWidget *AOwner, SQLite::Database *AConnection,
                                                    const TVTRPageServices &AServices);

    // Reloads the list, recomputes the summary and updates the totals. Database errors
    // come out.
    void RefreshData();
    // The valuation context: prices per troy ounce in ADisplayCurrency, CAD per 1 USD (also
    // the dialog's default rate and the rate of the CSV import). The currency is trimmed and
    // upper-cased, anything but "CAD" or "USD" being "CAD". Recomputes the summary and the
    // totals without reloading the list. Database errors come out.
    void SetMarketContext(double AGoldPrice, double ASilverPrice, double AUsdCadRate,
                          const QString &ADisplayCurrency);
    // The last summary computed, valued in the display currency.
    const TVTRPortfolioSummary &CurrentSummary() const { return FCurrentSummary; }
    const QString &DisplayCurrency() const { return FDisplayCurrency; }

    // The three toolbar actions; each shows its own messages and errors.
    void AddTransactionClick();
    void ImportSgbCsvClick();
    void DeleteSelectedClick();

signals:
    // After a transaction was added or deleted or an import ran to its end, once the page
    // itself has been refreshed.
    void OnPortfolioChanged();

private:
    TVTRTransactionsFrame(QWidget *AOwner, SQLite::Database &AConnection,
                          const TVTRPageServices &AServices);

    void BuildToolbar();
    void BuildTotals();
    void BuildList();
    void RecalculateSummary();
    void RefreshAndNotify();
    // The ID of the selected row; 0 when none is selected.
    // The list row selected, -1 when none is.
    int SelectedRow() const;
    qint64 SelectedTransactionId() const;

    TVTRPageServices FServices;
    SQLite::Database &FConnection;
    std::unique_ptr<TVTRTransactionRepository> FRepository;
    std::unique_ptr<TVTRWeeklyPlanRepository> FPlanRepository;
    TVTRPortfolioSummary FCurrentSummary;
    double FGoldPrice = 0;
    double FSilverPrice = 0;
    double FUsdCadRate = 0;
    QString FDisplayCurrency = QStringLiteral("CAD");

    TVTRTransactionListModel *FTransactions = nullptr;
    QTreeView *FListView = nullptr;
    QLabel *FGoldOuncesLabel = nullptr;
    QLabel *FSilverOuncesLabel = nullptr;
    QLabel *FCashLabel = nullptr;
    QLabel *FTransactionCountLabel = nullptr;
};

} // namespace vtr
