/*
 * Builds the Investment Policy form on one card inside a scroll host, with every control placed at
 * absolute pixel positions. It loads the stored policy at construction and on every Activate, and
 * saves it through SAVE POLICY or the page's Save shortcut. Data crosses between the controls and
 * the store only as TVTRPolicyForm texts. ShowForm and ReadForm copy it field by field, and
 * PolicyToForm and PolicyFromForm convert it using the regional format. Loading reads the database
 * directly, while saving goes through the session.
 */
#include "ui/pages/policy_page.h"

#include "core/keyboard_shortcuts.h"
#include "session/portfolio_session.h"
#include "storage/database.h"
#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/shortcut_set.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace vtr {

namespace {

// Fixed pixel heights: the card's controls sit at absolute positions down to SAVE POLICY at top
// 520, so these bound what fits on the page.
constexpr int ContentHeight = 730;
constexpr int CardStripHeight = 610;

// A regular 10-point caption, 24 pixels high. Callers place it 4 pixels below the top of its box
// so the two line up, for example caption 64 beside box 60.
QLabel *CreateCaption(QWidget *ACard, const QString &ACaption, int ALeft, int ATop, int AWidth)
{
    return CreateShellLabel(ACard, ACaption, ALeft, ATop, AWidth, 24, 10, TVTRFontStyle::Regular,
                            ThemeTextColor());
}

// A bold 13-point heading at the card's left margin of 22, 400 pixels wide.
QLabel *CreateSectionTitle(QWidget *ACard, const QString &ATitle, int ATop)
{
    return CreateShellLabel(ACard, ATitle, 22, ATop, 400, 28, 13, TVTRFontStyle::Bold,
                            ThemeTextColor());
}

// The object name lets the box be found by name in the widget tree.
QLineEdit *CreateNamedBox(QWidget *ACard, const char *AName, int ALeft, int ATop, int AWidth)
{
    QLineEdit *box = CreateEditBox(ACard, ALeft, ATop, AWidth);
    box->setObjectName(QLatin1String(AName));
    return box;
}

// One row of the band grid: the asset's name and its minimum, target and maximum boxes.
struct TBandRow
{
    QLineEdit *Minimum;
    QLineEdit *Target;
    QLineEdit *Maximum;
};

// Places the asset's bold caption at left 22 and three 100-pixel boxes under the Minimum, Target
// and Maximum headers at lefts 220, 350 and 480. The boxes sit 6 pixels above the caption, so a
// caption at 310 gives boxes at 304. The names follow Edt<AName><column>, so "Gold" yields
// EdtGoldMinimum, EdtGoldTarget and EdtGoldMaximum.
TBandRow CreateBandRow(QWidget *ACard, const QString &AAsset, const char *AName, int ACaptionTop,
                       int ACaptionWidth)
{
    CreateShellLabel(ACard, AAsset, 22, ACaptionTop, ACaptionWidth, 24, 10, TVTRFontStyle::Bold,
                     ThemeTextColor());
    const int boxTop = ACaptionTop - 6;
    const QString name = QLatin1String(AName);
    TBandRow row {CreateEditBox(ACard, 220, boxTop, 100), CreateEditBox(ACard, 350, boxTop, 100),
                  CreateEditBox(ACard, 480, boxTop, 100)};
    row.Minimum->setObjectName(QStringLiteral("Edt") + name + QStringLiteral("Minimum"));
    row.Target->setObjectName(QStringLiteral("Edt") + name + QStringLiteral("Target"));
    row.Maximum->setObjectName(QStringLiteral("Edt") + name + QStringLiteral("Maximum"));
    return row;
}

// Gold and silver have no floor; the mark stands in that column.
void CreateNoFloorMark(QWidget *ACard, int ATop)
{
    CreateShellLabel(ACard, QStringLiteral("\u2014"), 650, ATop, 40, 24, 10, TVTRFontStyle::Regular,
                     ThemeMutedTextColor());
}

} // namespace

TVTRPolicyPage::TVTRPolicyPage(QWidget *APage, TVTRPortfolioSession &ASession,
                               const TVTRPageServices &AServices)
    : QWidget(APage)
    , FServices(AServices)
    , FSession(ASession)
{
    setObjectName(QStringLiteral("PolicyPage"));
    // All later controls go on the card inside this host, which scrolls through a fixed
    // ContentHeight.
    QWidget *content = CreatePageScrollHost(this, ContentHeight);
    CreatePageHeader(
        content, QStringLiteral("Investment Policy"),
        QStringLiteral("Configure contribution rules, targets, and acceptable ranges."));
    QWidget *strip = CreateSectionPanel(content, CardStripHeight, 28, 0, 28, 20);
    QWidget *card = CreateFilledCard(strip);

    CreateSectionTitle(card, QStringLiteral("Policy Details"), 18);
    CreateCaption(card, QStringLiteral("Policy version"), 22, 64, 210);
    FEdtPolicyVersion = CreateNamedBox(card, "EdtPolicyVersion", 250, 60, 180);
    CreateCaption(card, QStringLiteral("Weekly contribution"), 22, 104, 210);
    FEdtWeeklyContribution = CreateNamedBox(card, "EdtWeeklyContribution", 250, 100, 180);
    // Right-aligned like the other amounts, so digits line up as the user types.
    FEdtWeeklyContribution->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CreateCaption(card, QStringLiteral("Rebalance method"), 22, 144, 210);
    FComboRebalanceMethod = new QComboBox(card);
    FComboRebalanceMethod->setObjectName(QStringLiteral("ComboRebalanceMethod"));
    FComboRebalanceMethod->setEditable(false);
    FComboRebalanceMethod->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    // The form carries only the combo's index (RebalanceMethodIndex), so the order of these items
    // is what the stored method means.
    FComboRebalanceMethod->addItems(RebalanceMethodItems());
    FComboRebalanceMethod->setGeometry(250, 140, 270, 28);
    FChkAvoidRoutineSales
        = new QCheckBox(QStringLiteral("Avoid routine sales when rebalancing"), card);
    FChkAvoidRoutineSales->setObjectName(QStringLiteral("ChkAvoidRoutineSales"));
    FChkAvoidRoutineSales->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    FChkAvoidRoutineSales->setGeometry(250, 182, 350, 24);

    CreateSectionTitle(card, QStringLiteral("Allocation Bands"), 228);
    // The column headers share top 270 and line up with the band boxes below them.
    const auto columnHeader = [card](const QString &ACaption, int ALeft, int AWidth) {
        CreateShellLabel(card, ACaption, ALeft, 270, AWidth, 24, 9, TVTRFontStyle::Bold,
                         ThemeMutedTextColor());
    };
    columnHeader(QStringLiteral("Asset"), 22, 160);
    columnHeader(QStringLiteral("Minimum %"), 220, 110);
    columnHeader(QStringLiteral("Target %"), 350, 110);
    columnHeader(QStringLiteral("Maximum %"), 480, 110);
    // Only cash gets a box in this column; the gold and silver rows get the muted mark at left 650
    // instead.
    columnHeader(QStringLiteral("Absolute floor %"), 610, 140);

    const TBandRow gold = CreateBandRow(card, QStringLiteral("Gold"), "Gold", 310, 160);
    CreateNoFloorMark(card, 310);
    const TBandRow silver = CreateBandRow(card, QStringLiteral("Silver"), "Silver", 352, 160);
    CreateNoFloorMark(card, 352);
    const TBandRow cash = CreateBandRow(card, QStringLiteral("Opportunity Cash"), "Cash", 394, 170);
    // The cash floor box sits 6 pixels above the cash caption at 394, in the floor column, like
    // the other band boxes.
    FEdtCashAbsoluteMinimum = CreateNamedBox(card, "EdtCashAbsoluteMinimum", 620, 388, 100);
    // Only the row's pointers are kept; the card owns the boxes.
    FEdtGoldMinimum = gold.Minimum;
    FEdtGoldTarget = gold.Target;
    FEdtGoldMaximum = gold.Maximum;
    FEdtSilverMinimum = silver.Minimum;
    FEdtSilverTarget = silver.Target;
    FEdtSilverMaximum = silver.Maximum;
    FEdtCashMinimum = cash.Minimum;
    FEdtCashTarget = cash.Target;
    FEdtCashMaximum = cash.Maximum;

    QLabel *note = CreateWrappedLabel(
        card,
        QStringLiteral("Targets must total exactly 100%. The recommendation engine will load these "
                       "values from SQLite rather than use hard-coded targets."),
        22, 444, 720, 52, 9, ThemeMutedTextColor());
    StretchWithParent(note, 22);

    FSavePolicyButton = CreateActionButton(card, QStringLiteral("SAVE POLICY"), 22, 520, 170);
    FSavePolicyButton->setObjectName(QStringLiteral("SavePolicyButton"));
    // The window binds Ctrl+S while this page is shown.
    FSavePolicyButton->setToolTip(
        ShortcutHint(QStringLiteral("Save the policy"), TVTRShortcut::Save));
    // The click goes straight to SavePolicyFromControls, which catches its own errors.
    connect(FSavePolicyButton, &TVTRFlatButton::clicked, this,
            [this] { SavePolicyFromControls(); });
    // This runs outside RunUserAction, so a database error here leaves the constructor instead of
    // showing a box.
    LoadPolicyIntoControls();
    if (APage)
        FillRemaining(APage, this);
}

void TVTRPolicyPage::LoadPolicyIntoControls()
{
    // Reads the database directly rather than through the session, turning numbers into texts in
    // the user's regional format.
    ShowForm(PolicyToForm(FSession.Database().LoadPolicy(), FServices.Format));
}

void TVTRPolicyPage::SavePolicyFromControls()
{
    // Everything runs under RunUserAction. A parse error from PolicyFromForm or a store error from
    // SavePolicy is logged under this context and shown, and the confirmation box appears only
    // when both succeed. The boxes are not reloaded, so they keep the user's texts after a
    // failure.
    RunUserAction(FServices, QStringLiteral("Saving investment policy"), [this] {
        const TVTRPolicySettings policy = PolicyFromForm(ReadForm(), FServices.Format);
        FSession.SavePolicy(policy);
        FServices.Dialogs.ShowInformation(PolicySavedMessage());
    });
}

void TVTRPolicyPage::ShowForm(const TVTRPolicyForm &AForm)
{
    FEdtPolicyVersion->setText(AForm.PolicyVersion);
    FEdtWeeklyContribution->setText(AForm.WeeklyContribution);
    // The combo takes the stored index as it is, so it relies on RebalanceMethodItems being in the
    // order PolicyToForm expects.
    FComboRebalanceMethod->setCurrentIndex(AForm.RebalanceMethodIndex);
    FChkAvoidRoutineSales->setChecked(AForm.AvoidRoutineSales);
    FEdtGoldMinimum->setText(AForm.GoldMinimum);
    FEdtGoldTarget->setText(AForm.GoldTarget);
    FEdtGoldMaximum->setText(AForm.GoldMaximum);
    FEdtSilverMinimum->setText(AForm.SilverMinimum);
    FEdtSilverTarget->setText(AForm.SilverTarget);
    FEdtSilverMaximum->setText(AForm.SilverMaximum);
    FEdtCashMinimum->setText(AForm.CashMinimum);
    FEdtCashTarget->setText(AForm.CashTarget);
    FEdtCashMaximum->setText(AForm.CashMaximum);
    FEdtCashAbsoluteMinimum->setText(AForm.CashAbsoluteMinimum);
}

TVTRPolicyForm TVTRPolicyPage::ReadForm() const
{
    // Copies the raw texts only; whether they read as numbers is decided later in PolicyFromForm.
    TVTRPolicyForm form;
    form.PolicyVersion = FEdtPolicyVersion->text();
    form.WeeklyContribution = FEdtWeeklyContribution->text();
    form.RebalanceMethodIndex = FComboRebalanceMethod->currentIndex();
    form.AvoidRoutineSales = FChkAvoidRoutineSales->isChecked();
    form.GoldMinimum = FEdtGoldMinimum->text();
    form.GoldTarget = FEdtGoldTarget->text();
    form.GoldMaximum = FEdtGoldMaximum->text();
    form.SilverMinimum = FEdtSilverMinimum->text();
    form.SilverTarget = FEdtSilverTarget->text();
    form.SilverMaximum = FEdtSilverMaximum->text();
    form.CashMinimum = FEdtCashMinimum->text();
    form.CashTarget = FEdtCashTarget->text();
    form.CashMaximum = FEdtCashMaximum->text();
    form.CashAbsoluteMinimum = FEdtCashAbsoluteMinimum->text();
    return form;
}

void TVTRPolicyPage::BindShortcuts(TVTRShortcutSet &ASet, int AIndex)
{
    // Takes the same path as the button, so the shortcut gets the same parsing, logging and error
    // box.
    ASet.Add(TVTRShortcut::Save, [this] { SavePolicyFromControls(); }, {AIndex});
}

} // namespace vtr
