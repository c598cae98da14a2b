#pragma once

#include "ui/pages/page_services.h"

#include <QWidget>

#include <functional>

class QComboBox;

namespace vtr {

class TVTRDatabase;
class TVTRFlatButton;

// The Portfolio Settings page: the base currency combo ("CAD", "USD"), a note on what a
// change affects, the three fixed data-provider lines and SAVE SETTINGS.
//
// ADatabase must outlive the page. ACurrencyChanged runs right after a new base currency
// is stored and logged, before the page confirms: it is where the window puts its market
// display, caption and quotes on the new currency; an error it throws fails the change
// like any other. UI thread only.
class TVTRSettingsPage : public QWidget
{
    Q_OBJECT

public:
    TVTRSettingsPage(const TVTRPageServices &AServices, TVTRDatabase &ADatabase,
                     std::function<void()> ACurrencyChanged, QWidget *AParent = nullptr);

    // Selects the stored base currency ("CAD" when it matches no item). Errors of the
    // store come out unchanged.
    void LoadBaseCurrencyIntoCombo();

    // The click of SAVE SETTINGS. The currency already stored is only reported; any other
    // is stored after a Yes to the warning, and a No puts the stored one back into the
    // combo. A failure is logged with the context "Changing portfolio currency" and shown
    // in an error box.
    void SaveBaseCurrency();

private:
    TVTRPageServices FServices;
    TVTRDatabase &FDatabase;
    std::function<void()> FCurrencyChanged;

    // Widgets belong to the page; these are views of them.
    QComboBox *FComboBaseCurrency = nullptr;
    TVTRFlatButton *FSaveSettingsButton = nullptr;
};

} // namespace vtr
