#pragma once

#include "core/dialogs.h"

#include <QString>

namespace vtr {

class TVTRPortfolioSession;

enum class TVTRCurrencyChangeOutcome {
    // The chosen currency is the one in use; the user was told so.
    AlreadyInUse,
    // The user answered No to the warning: the stored currency stays.
    Declined,
    Changed,
};

// SAVE SETTINGS of the Portfolio Settings page with AChosenCode ("CAD" or "USD", empty when
// none is chosen, which throws EVTRError "Select CAD or USD."): the currency in use is only
// reported; any other is stored through the session after a Yes to the warning, and then
// confirmed. Errors of the store come out.
TVTRCurrencyChangeOutcome ChangeBaseCurrencyAfterConfirming(TVTRPortfolioSession &ASession,
                                                            IVTRDialogs &ADialogs,
                                                            const QString &AChosenCode);

} // namespace vtr
