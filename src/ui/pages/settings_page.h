#pragma once

#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QComboBox;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;

// The Portfolio Settings page: the base currency combo ("CAD", "USD"), a note on what a
// change affects, the three fixed data-provider lines and SAVE SETTINGS.
//
// The combo shows the session's currency from the start. A new currency is stored through
// the session, so every view follows it before the page confirms. ASession must outlive the
// page. UI thread only.
class TVTRSettingsPage : public QWidget, public IVTRPage
{
    Q_OBJECT

public:
    // The page filling APage (which owns it).
    TVTRSettingsPage(QWidget *APage, TVTRPortfolioSession &ASession,
                     const TVTRPageServices &AServices);

    void BindShortcuts(TVTRShortcutSet &ASet, int AIndex) override;
    void Activate() override { LoadBaseCurrencyIntoCombo(); }
    // Selects the session's base currency, discarding an unsaved choice.
    void LoadBaseCurrencyIntoCombo();

    // The click of SAVE SETTINGS (ChangeBaseCurrencyAfterConfirming); a No to the warning
    // puts the stored currency back into the combo. A failure is logged with the context "Changing
    // portfolio currency" and shown in an error box.
    void SaveBaseCurrency();

private:
    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;

    // Widgets belong to the page; these are views of them.
    QComboBox *FComboBaseCurrency = nullptr;
    TVTRFlatButton *FSaveSettingsButton = nullptr;
};

} // namespace vtr
