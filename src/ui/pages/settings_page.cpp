/*
 * Builds the settings page, whose one card holds the base-currency combo, a note, three fixed
 * provider lines and a save button. The combo follows the session: it is loaded from the session's
 * base currency at start and again on each BaseCurrencyChanged. Saving, by the button or by the
 * shortcut from BindShortcuts, runs SaveBaseCurrency inside RunUserAction. SaveBaseCurrency hands
 * the chosen name to the confirming currency-change flow. When the user declines, the combo is set
 * back to the session's currency.
 */
#include "ui/pages/settings_page.h"

#include "core/keyboard_shortcuts.h"
#include "session/currency_change_flow.h"
#include "session/portfolio_session.h"
#include "storage/base_currency_change.h"
#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/shortcut_set.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLabel>

namespace vtr {

namespace {

// Fixed heights for the scroll host and the card strip. The save button's top of 354 lies within
// the 460-pixel strip.
constexpr int ContentHeight = 620;
constexpr int CardStripHeight = 460;

// A fixed line: the caption and its bold value.
void CreateProviderLine(QWidget *ACard, const QString &ACaption, const QString &AValue, int ATop,
                        int AValueWidth)
{
    // The caption starts at x 22 and the value at x 250, the same left edge as the currency combo,
    // so every value lines up under it.
    CreateShellLabel(ACard, ACaption, 22, ATop, 200, 24, 10, TVTRFontStyle::Regular,
                     ThemeTextColor());
    CreateShellLabel(ACard, AValue, 250, ATop, AValueWidth, 24, 10, TVTRFontStyle::Bold,
                     ThemeTextColor());
}

} // namespace

TVTRSettingsPage::TVTRSettingsPage(QWidget *APage, TVTRPortfolioSession &ASession,
                                   const TVTRPageServices &AServices)
    : QWidget(APage)
    , FServices(AServices)
    , FSession(ASession)
{
    setObjectName(QStringLiteral("SettingsPage"));
    QWidget *content = CreatePageScrollHost(this, ContentHeight);
    CreatePageHeader(content, QStringLiteral("Portfolio Settings"),
                     QStringLiteral("Control portfolio presentation currency and data providers."));
    QWidget *strip = CreateSectionPanel(content, CardStripHeight, 28, 0, 28, 20);
    QWidget *card = CreateFilledCard(strip);

    CreateShellLabel(card, QStringLiteral("Portfolio Currency"), 22, 18, 400, 28, 13,
                     TVTRFontStyle::Bold, ThemeTextColor());
    CreateShellLabel(card, QStringLiteral("Base currency"), 22, 66, 200, 24, 10,
                     TVTRFontStyle::Regular, ThemeTextColor());
    // The combo is not editable, so its text is always one of BaseCurrencyItems.
    FComboBaseCurrency = new QComboBox(card);
    FComboBaseCurrency->setObjectName(QStringLiteral("ComboBaseCurrency"));
    FComboBaseCurrency->setEditable(false);
    FComboBaseCurrency->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    FComboBaseCurrency->addItems(BaseCurrencyItems());
    FComboBaseCurrency->setGeometry(250, 62, 180, 28);

    QLabel *note = CreateWrappedLabel(
        card,
        QStringLiteral("Changing the base currency changes how portfolio totals, gains, "
                       "recommendations, and projections are displayed. Original transaction "
                       "currencies and recorded transaction-date exchange rates will remain "
                       "unchanged."),
        22, 110, 720, 70, 9, ThemeMutedTextColor());
    StretchWithParent(note, 22);

    CreateProviderLine(card, QStringLiteral("Market price provider"),
                       QStringLiteral("Vantrell API"), 216, 240);
    CreateProviderLine(card, QStringLiteral("Exchange-rate provider"),
                       QStringLiteral("Server-side Bank of Canada FX"), 254, 300);
    CreateProviderLine(card, QStringLiteral("Canonical exchange rate"),
                       QStringLiteral("Canadian dollars per 1 US dollar"), 292, 330);

    FSaveSettingsButton = CreateActionButton(card, QStringLiteral("SAVE SETTINGS"), 22, 354, 180);
    FSaveSettingsButton->setObjectName(QStringLiteral("SaveSettingsButton"));
    // The window binds Ctrl+S while this page is shown.
    FSaveSettingsButton->setToolTip(
        ShortcutHint(QStringLiteral("Save the settings"), TVTRShortcut::Save));
    connect(FSaveSettingsButton, &TVTRFlatButton::clicked, this, [this] { SaveBaseCurrency(); });
    // This load gives the combo the session's currency at start. After that, the connection below
    // keeps it in step with every change the session announces.
    LoadBaseCurrencyIntoCombo();
    connect(&FSession, &TVTRPortfolioSession::BaseCurrencyChanged, this,
            [this] { LoadBaseCurrencyIntoCombo(); });
    // With no parent page the page is built but not stretched to fill it.
    if (APage)
        FillRemaining(APage, this);
}

void TVTRSettingsPage::LoadBaseCurrencyIntoCombo()
{
    FComboBaseCurrency->setCurrentIndex(BaseCurrencyItemIndex(FSession.BaseCurrencyCode()));
}

void TVTRSettingsPage::SaveBaseCurrency()
{
    RunUserAction(FServices, QStringLiteral("Changing portfolio currency"), [this] {
        // An index below zero means no item is chosen, and an empty name is passed on instead of
        // the text.
        const QString chosen = FComboBaseCurrency->currentIndex() < 0
            ? QString()
            : FComboBaseCurrency->currentText();
        // Declining leaves the session's currency as it was, so the combo is put back to it rather
        // than showing an unsaved choice.
        if (ChangeBaseCurrencyAfterConfirming(FSession, FServices.Dialogs, chosen)
            == TVTRCurrencyChangeOutcome::Declined)
            LoadBaseCurrencyIntoCombo();
    });
}

void TVTRSettingsPage::BindShortcuts(TVTRShortcutSet &ASet, int AIndex)
{
    // The Save shortcut runs the same save as the button and is tied to the page index AIndex in
    // the set.
    ASet.Add(TVTRShortcut::Save, [this] { SaveBaseCurrency(); }, {AIndex});
}

} // namespace vtr
