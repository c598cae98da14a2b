#pragma once

#include "ledger/transaction.h"
#include "ledger/transaction_entry.h"
#include "ui/pages/page_services.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vtr {

// The "Add Transaction" dialog: a fixed 560 x 470 form of nine fields that returns one
// ledger row entered by hand. It checks the entry alone (BuildTransactionFromEntry); a
// failure is shown through the page services' dialogs and the form stays open. It never
// writes to the database: the page stores the row and applies the ledger's rules.
class TVTRTransactionEditForm : public QDialog
{
    Q_OBJECT

public:
    // Clears ATransaction, shows the form modally over AOwner's window and returns true
    // with ATransaction filled when the user saved, false when the user cancelled.
    // ADefaultUsdCadRate (CAD per 1 USD) is offered for a USD entry. AServices must
    // outlive the call.
    static bool Execute(QWidget *AOwner, double ADefaultUsdCadRate, TVTRTransaction &ATransaction,
                        const TVTRPageServices &AServices);

    // The form in its initial state, not yet shown; owned by the caller.
    static TVTRTransactionEditForm *CreateForEntry(QWidget *AOwner, double ADefaultUsdCadRate,
                                                   const TVTRPageServices &AServices);

    // The row built when the user saved.
    const TVTRTransaction &Transaction() const { return FTransaction; }
    // The controls' contents as the record is built from them.
    TVTRTransactionEntry Entry() const;

private:
    TVTRTransactionEditForm(QWidget *AOwner, double ADefaultUsdCadRate,
                            const TVTRPageServices &AServices);

    void BuildControls();
    void TypeChanged();
    void CurrencyChanged();
    void SaveClick();

    TVTRPageServices FServices;
    double FDefaultUsdCadRate = 0;
    TVTRTransaction FTransaction;

    QDateEdit *FDatePicker = nullptr;
    QComboBox *FTypeCombo = nullptr;
    QComboBox *FAssetCombo = nullptr;
    QLineEdit *FOuncesEdit = nullptr;
    QComboBox *FCurrencyCombo = nullptr;
    QLineEdit *FAmountEdit = nullptr;
    QLineEdit *FFeeEdit = nullptr;
    QLineEdit *FFxEdit = nullptr;
    QLineEdit *FDescriptionEdit = nullptr;
    QPushButton *FSaveButton = nullptr;
    QPushButton *FCancelButton = nullptr;
};

} // namespace vtr
