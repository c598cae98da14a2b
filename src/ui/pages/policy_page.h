#pragma once

#include "storage/policy_form.h"
#include "ui/pages/page.h"
#include "ui/pages/page_services.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vtr {

class TVTRFlatButton;
class TVTRPortfolioSession;

// The Investment Policy page: the policy's details (version, weekly contribution,
// rebalance method, routine-sales preference), the allocation bands of gold, silver and
// opportunity cash with the cash floor, and SAVE POLICY. The page only turns texts into
// numbers; the rules and their messages are the policy store's.
//
// The controls show the stored policy from the start. The policy is stored through the
// session, so whatever shows it follows before the page confirms. ASession must outlive the
// page; database errors of the start come out of the constructor. UI thread only.
class TVTRPolicyPage : public QWidget, public IVTRPage
{
    Q_OBJECT

public:
    // The page filling APage (which owns it).
    TVTRPolicyPage(QWidget *APage, TVTRPortfolioSession &ASession,
                   const TVTRPageServices &AServices);

    void BindShortcuts(TVTRShortcutSet &ASet, int AIndex) override;
    void Activate() override { LoadPolicyIntoControls(); }

    // Fills the controls from the stored policy, discarding unsaved edits. Errors of the
    // store come out unchanged.
    void LoadPolicyIntoControls();

    // The click of SAVE POLICY: reads the boxes (the first that does not read stops the
    // save with "<field> must contain a valid number."), stores the policy, logs
    // "Investment policy saved as version <v>." and confirms with
    // "The investment policy was saved.". A failure to store is logged with the context
    // "Saving investment policy" and shown in an error box; the controls stay as the user
    // left them. What fails in the views that follow the new policy the session reports.
    void SavePolicyFromControls();

private:
    void ShowForm(const TVTRPolicyForm &AForm);
    TVTRPolicyForm ReadForm() const;

    TVTRPageServices FServices;
    TVTRPortfolioSession &FSession;

    // Widgets belong to the page; these are views of them.
    QLineEdit *FEdtPolicyVersion = nullptr;
    QLineEdit *FEdtWeeklyContribution = nullptr;
    QComboBox *FComboRebalanceMethod = nullptr;
    QCheckBox *FChkAvoidRoutineSales = nullptr;
    QLineEdit *FEdtGoldMinimum = nullptr;
    QLineEdit *FEdtGoldTarget = nullptr;
    QLineEdit *FEdtGoldMaximum = nullptr;
    QLineEdit *FEdtSilverMinimum = nullptr;
    QLineEdit *FEdtSilverTarget = nullptr;
    QLineEdit *FEdtSilverMaximum = nullptr;
    QLineEdit *FEdtCashMinimum = nullptr;
    QLineEdit *FEdtCashTarget = nullptr;
    QLineEdit *FEdtCashMaximum = nullptr;
    QLineEdit *FEdtCashAbsoluteMinimum = nullptr;
    TVTRFlatButton *FSavePolicyButton = nullptr;
};

} // namespace vtr
