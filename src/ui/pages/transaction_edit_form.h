#pragma once

#include "ledger/transaction.h"
#include "ledger/transaction_entry.h"
#include "ui/pages/page_services.h"

#include <QDialog>

#include <exception>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vtr {

// The "Add Transaction" dialog: a fixed 560 x 470 form of nine fields that returns one
// ledger row entered by hand; titled "Edit Transaction" and filled with a stored row, it
// returns that row changed. It checks the entry alone (BuildTransactionFromEntry); a
// failure is shown through the page services' dialogs and the form stays open. It never
// writes to the database: the page stores the row, through a function it hands in, and
// applies the ledger's rules.
class TVTRTransactionEditForm : public QDialog
{
    Q_OBJECT

public:
    // Stores the row the user saved; runs while the form is still open.
    using TStore = std::function<void(const TVTRTransaction &)>;

    // Clears ATransaction, shows the form modally over AOwner's window and returns true
    // with ATransaction filled once the user saved and AStore stored the row, false when
    // the user cancelled. ADefaultUsdCadRate (CAD per 1 USD) is offered for a USD entry.
    //
    // When storing fails (AStore raises EVTRDatabaseError: a locked database, a full disk)
    // the failure is logged under "Adding transaction" and shown, and the form stays open
    // with the entry as typed, to be saved again or cancelled. Any other error of AStore is
    // the ledger refusing the row: the form closes and the error comes out of Execute, for
    // the page to show. AServices must outlive the call.
    static bool Execute(QWidget *AOwner, double ADefaultUsdCadRate, TVTRTransaction &ATransaction,
                        const TVTRPageServices &AServices, const TStore &AStore);

    // As Execute, with the form titled "Edit Transaction" and filled with AOriginal's values
    // (EntryOfTransaction), under the same enabling rules; a database failure is logged
    // under "Editing transaction". ATransaction gets the entry as saved, without an ID.
    static bool ExecuteEdit(QWidget *AOwner, double ADefaultUsdCadRate,
                            const TVTRTransaction &AOriginal, TVTRTransaction &ATransaction,
                            const TVTRPageServices &AServices, const TStore &AStore);

    // The form in its initial state, not yet shown; owned by the caller.
    static TVTRTransactionEditForm *CreateForEntry(QWidget *AOwner, double ADefaultUsdCadRate,
                                                   const TVTRPageServices &AServices);

    // The row built when the user saved.
    const TVTRTransaction &Transaction() const { return FTransaction; }
    // The controls' contents as the record is built from them.
    TVTRTransactionEntry Entry() const;
    // Puts AEntry into the controls, as the user would: the type first, so its enabling
    // rules run before the asset and the fine ounces are set.
    void ShowEntry(const TVTRTransactionEntry &AEntry);

private:
    TVTRTransactionEditForm(QWidget *AOwner, double ADefaultUsdCadRate,
                            const TVTRPageServices &AServices);

    void BuildControls();
    void TypeChanged();
    void CurrencyChanged();
    void SaveClick();
    // Shows the form modally and hands its outcome over, as Execute describes.
    bool Run(TVTRTransaction &ATransaction, const TStore &AStore);

    TVTRPageServices FServices;
    double FDefaultUsdCadRate = 0;
    TVTRTransaction FTransaction;
    // Set by Execute; without it Save closes the form as soon as the row is built.
    TStore FStore;
    // What a failure to store is logged under.
    QString FStoreContext = QStringLiteral("Adding transaction");
    // The ledger's refusal of the saved row, raised again once the form has closed.
    std::exception_ptr FRefusal;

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
