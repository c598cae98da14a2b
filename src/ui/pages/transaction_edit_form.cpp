/*
 * Builds and runs the modal form that turns a hand-typed entry into one ledger row, for adding a
 * row or changing one. Execute and ExecuteEdit create the form, and ExecuteEdit first fills it
 * through ShowEntry. Run shows it modally and hands back the row. TypeChanged and CurrencyChanged
 * keep the asset, ounces and rate fields enabled only where the chosen type and currency use them.
 * SaveClick builds the row from Entry(), passes it to the caller's store function while the form
 * is still open, and decides whether the form closes, stays open or closes with a refusal that Run
 * raises again.
 */
#include "ui/pages/transaction_edit_form.h"

#include "core/errors.h"
#include "core/log.h"
#include "ui/page_builders.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

namespace vtr {

namespace {

// Positions in the combos' item lists as BuildControls fills them: type "Contribution" 0 …
// "Withdrawal" 3, asset "Cash" 0 and "Silver" 2, currency "USD" 1. Reordering those lists means
// changing these too.
constexpr int ContributionIndex = 0;
constexpr int WithdrawalIndex = 3;
constexpr int CashIndex = 0;
constexpr int SilverIndex = 2;
constexpr int UsdIndex = 1;

// Left edge and width shared by every input, so the fields line up in one column to the right of
// their captions.
constexpr int InputLeft = 230;
constexpr int InputWidth = 210;

QComboBox *CreateList(QWidget *AParent, const QString &AName, int ATop, const QStringList &AItems)
{
    auto *combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    combo->addItems(AItems);
    combo->setGeometry(InputLeft, ATop, InputWidth, 28);
    combo->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    return combo;
}

QLineEdit *CreateAmountBox(QWidget *AParent, const QString &AName, int ATop,
                           int AWidth = InputWidth)
{
    QLineEdit *edit = CreateEditBox(AParent, InputLeft, ATop, AWidth);
    edit->setObjectName(AName);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

} // namespace

bool TVTRTransactionEditForm::Execute(QWidget *AOwner, double ADefaultUsdCadRate,
                                      TVTRTransaction &ATransaction,
                                      const TVTRPageServices &AServices, const TStore &AStore)
{
    // Cleared first, so a cancel leaves the caller an empty row and not what it passed in.
    ATransaction = TVTRTransaction();
    // The unique_ptr deletes the form when Execute returns, whether the user saved or cancelled,
    // or a ledger refusal is raised again.
    const std::unique_ptr<TVTRTransactionEditForm> form(
        CreateForEntry(AOwner, ADefaultUsdCadRate, AServices));
    return form->Run(ATransaction, AStore);
}

bool TVTRTransactionEditForm::ExecuteEdit(QWidget *AOwner, double ADefaultUsdCadRate,
                                          const TVTRTransaction &AOriginal,
                                          TVTRTransaction &ATransaction,
                                          const TVTRPageServices &AServices, const TStore &AStore)
{
    ATransaction = TVTRTransaction();
    const std::unique_ptr<TVTRTransactionEditForm> form(
        CreateForEntry(AOwner, ADefaultUsdCadRate, AServices));
    form->setWindowTitle(QStringLiteral("Edit Transaction"));
    form->FStoreContext = QStringLiteral("Editing transaction");
    form->ShowEntry(EntryOfTransaction(AOriginal, AServices.Format));
    return form->Run(ATransaction, AStore);
}

bool TVTRTransactionEditForm::Run(TVTRTransaction &ATransaction, const TStore &AStore)
{
    // Kept before exec(), because SaveClick reads it while the modal loop runs.
    FStore = AStore;
    if (exec() != QDialog::Accepted)
        return false;
    // Filled even when a refusal follows: the caller gets the row it refused along with the
    // exception.
    ATransaction = Transaction();
    if (FRefusal)
        std::rethrow_exception(FRefusal);
    return true;
}

TVTRTransactionEditForm *TVTRTransactionEditForm::CreateForEntry(QWidget *AOwner,
                                                                 double ADefaultUsdCadRate,
                                                                 const TVTRPageServices &AServices)
{
    return new TVTRTransactionEditForm(AOwner, ADefaultUsdCadRate, AServices);
}

TVTRTransactionEditForm::TVTRTransactionEditForm(QWidget *AOwner, double ADefaultUsdCadRate,
                                                 const TVTRPageServices &AServices)
    : QDialog(AOwner ? AOwner->window() : nullptr)
    , FServices(AServices)
    , FDefaultUsdCadRate(ADefaultUsdCadRate)
{
    setObjectName(QStringLiteral("TransactionEditForm"));
    setWindowTitle(QStringLiteral("Add Transaction"));
    setFixedSize(560, 470);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeBackgroundColor());
    setPalette(palette);
    setFont(ThemeFont(10, TVTRFontStyle::Regular));
    // A dialog with a parent opens centred over its window.
    BuildControls();
    // Applies the enabling rules to the starting values: a Contribution in CAD leaves the asset on
    // Cash, and the asset, ounces and rate boxes disabled.
    TypeChanged();
    CurrencyChanged();
}

void TVTRTransactionEditForm::BuildControls()
{
    const auto caption = [this](const QString &AText, int ATop) {
        CreateShellLabel(this, AText, 28, ATop, 180, 24, 10, TVTRFontStyle::Regular,
                         ThemeTextColor());
    };
    caption(QStringLiteral("Transaction date"), 26);
    FDatePicker = new QDateEdit(FServices.Clock.Today(), this);
    FDatePicker->setObjectName(QStringLiteral("TransactionDate"));
    FDatePicker->setCalendarPopup(true);
    // The user's short date, always with the full year.
    FDatePicker->setLocale(FServices.Format.Locale());
    // Every run of "y" in the locale's short date becomes "yyyy". For example, "M/d/yy" turns into
    // "M/d/yyyy".
    FDatePicker->setDisplayFormat(
        FServices.Format.Locale()
            .dateFormat(QLocale::ShortFormat)
            .replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy")));
    FDatePicker->setGeometry(InputLeft, 22, InputWidth, 28);

    caption(QStringLiteral("Transaction type"), 68);
    FTypeCombo = CreateList(this, QStringLiteral("TransactionType"), 64,
                            {QStringLiteral("Contribution"), QStringLiteral("Buy"),
                             QStringLiteral("Sell"), QStringLiteral("Withdrawal")});
    caption(QStringLiteral("Asset"), 110);
    FAssetCombo
        = CreateList(this, QStringLiteral("Asset"), 106,
                     {QStringLiteral("Cash"), QStringLiteral("Gold"), QStringLiteral("Silver")});
    caption(QStringLiteral("Fine ounces"), 152);
    FOuncesEdit = CreateAmountBox(this, QStringLiteral("FineOunces"), 148);
    FOuncesEdit->setText(QStringLiteral("0"));
    caption(QStringLiteral("Transaction currency"), 194);
    FCurrencyCombo = CreateList(this, QStringLiteral("TransactionCurrency"), 190,
                                {QStringLiteral("CAD"), QStringLiteral("USD")});
    caption(QStringLiteral("Actual cash amount"), 236);
    FAmountEdit = CreateAmountBox(this, QStringLiteral("Amount"), 232);
    caption(QStringLiteral("Fees included in amount"), 278);
    FFeeEdit = CreateAmountBox(this, QStringLiteral("Fees"), 274);
    FFeeEdit->setText(QStringLiteral("0"));
    caption(QStringLiteral("CAD per 1 USD"), 320);
    FFxEdit = CreateAmountBox(this, QStringLiteral("CadPerUsd"), 316);
    // Filled from the start while disabled, so switching to USD shows the default rate already
    // there.
    FFxEdit->setText(FormatEntryRate(FDefaultUsdCadRate, FServices.Format));
    caption(QStringLiteral("Description"), 362);
    FDescriptionEdit = CreateEditBox(this, InputLeft, 358, 290);
    FDescriptionEdit->setObjectName(QStringLiteral("Description"));

    FSaveButton = new QPushButton(QStringLiteral("Save"), this);
    FSaveButton->setObjectName(QStringLiteral("SaveButton"));
    FSaveButton->setGeometry(310, 414, 100, 34);
    FSaveButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FCancelButton->setGeometry(420, 414, 100, 34);

    // Tab walks the fields top to bottom.
    QWidget *order[]
        = {FDatePicker, FTypeCombo, FAssetCombo,      FOuncesEdit, FCurrencyCombo, FAmountEdit,
           FFeeEdit,    FFxEdit,    FDescriptionEdit, FSaveButton, FCancelButton};
    // Links each field to the next, from the date down to Cancel.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(FTypeCombo, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    connect(FCurrencyCombo, &QComboBox::currentIndexChanged, this, [this] { CurrencyChanged(); });
    connect(FSaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    // Escape rejects too: Cancel is the cancel button.
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FDatePicker->setFocus();
}

void TVTRTransactionEditForm::TypeChanged()
{
    const int type = FTypeCombo->currentIndex();
    const bool cashOnly = type == ContributionIndex || type == WithdrawalIndex;
    // Contribution and Withdrawal move cash only: the asset is forced to Cash and the ounces to
    // "0".
    if (cashOnly) {
        FAssetCombo->setCurrentIndex(CashIndex);
        FOuncesEdit->setText(QStringLiteral("0"));
    } else if (FAssetCombo->currentIndex() == CashIndex) {
        FAssetCombo->setCurrentIndex(SilverIndex);
    }
    FAssetCombo->setEnabled(!cashOnly);
    FOuncesEdit->setEnabled(!cashOnly);
}

void TVTRTransactionEditForm::CurrencyChanged()
{
    const bool usd = FCurrencyCombo->currentIndex() == UsdIndex;
    // The rate is filled again only when the box was disabled (the currency was CAD) and is blank.
    // A rate typed or shown earlier stays.
    if (usd && !FFxEdit->isEnabled() && FFxEdit->text().trimmed().isEmpty())
        FFxEdit->setText(FormatEntryRate(FDefaultUsdCadRate, FServices.Format));
    FFxEdit->setEnabled(usd);
}

TVTRTransactionEntry TVTRTransactionEditForm::Entry() const
{
    TVTRTransactionEntry entry;
    // The date is widened to a date-time for the entry; ShowEntry narrows it back with
    // DateTimeToDate.
    entry.TransactionDate = DateToDateTime(FDatePicker->date());
    entry.TypeIndex = FTypeCombo->currentIndex();
    entry.AssetIndex = FAssetCombo->currentIndex();
    entry.FineOuncesText = FOuncesEdit->text();
    entry.CurrencyIndex = FCurrencyCombo->currentIndex();
    entry.AmountText = FAmountEdit->text();
    entry.FeeText = FFeeEdit->text();
    entry.RateText = FFxEdit->text();
    entry.DescriptionText = FDescriptionEdit->text();
    return entry;
}

void TVTRTransactionEditForm::ShowEntry(const TVTRTransactionEntry &AEntry)
{
    FDatePicker->setDate(DateTimeToDate(AEntry.TransactionDate));
    // The type is set first, so TypeChanged has already enabled or disabled the asset and ounces
    // before they are filled.
    FTypeCombo->setCurrentIndex(AEntry.TypeIndex);
    FAssetCombo->setCurrentIndex(AEntry.AssetIndex);
    // For a cash-only type the box stays at the "0" TypeChanged put there, whatever the entry
    // holds.
    if (FOuncesEdit->isEnabled())
        FOuncesEdit->setText(AEntry.FineOuncesText);
    FCurrencyCombo->setCurrentIndex(AEntry.CurrencyIndex);
    // A blank rate, as a CAD row may have, leaves the default rate in the box.
    if (!AEntry.RateText.isEmpty())
        FFxEdit->setText(AEntry.RateText);
    FAmountEdit->setText(AEntry.AmountText);
    FFeeEdit->setText(AEntry.FeeText);
    FDescriptionEdit->setText(AEntry.DescriptionText);
}

void TVTRTransactionEditForm::SaveClick()
{
    bool built = false;
    // The flag is set only if BuildTransactionFromEntry returns. When the entry is refused, the
    // failure is shown and the form stays open as typed.
    RunUserAction(FServices, [&] {
        FTransaction = BuildTransactionFromEntry(Entry(), FServices.Format);
        built = true;
    });
    if (!built)
        return;
    // Without a store function the built row is accepted at once.
    if (FStore) {
        try {
            FStore(FTransaction);
        } catch (const EVTRDatabaseError &error) {
            // The entry was fine and the database could not take it; what the user typed
            // stays, for another try once the cause is gone.
            LogException(FStoreContext, error);
            FServices.Dialogs.ShowError(error.Message());
            return;
        } catch (...) {
            // A ledger rule: its message belongs to the page, after the form has closed.
            FRefusal = std::current_exception();
        }
    }
    accept();
}

} // namespace vtr
