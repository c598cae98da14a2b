/*
 * Carries out the confirm-then-store sequence for a base currency choice. It validates the chosen
 * code, compares it with the currency read from the store, and asks the user through ADialogs.
 * Only after a Yes does it change the currency through the session and report success.
 */
#include "session/currency_change_flow.h"

#include "core/errors.h"
#include "session/portfolio_session.h"
#include "storage/base_currency_change.h"
#include "storage/database.h"

namespace vtr {

TVTRCurrencyChangeOutcome ChangeBaseCurrencyAfterConfirming(TVTRPortfolioSession &ASession,
                                                            IVTRDialogs &ADialogs,
                                                            const QString &AChosenCode)
{
    if (AChosenCode.trimmed().isEmpty())
        throw EVTRError(NoCurrencySelectedMessage());
    // The stored currency, read again: a store that cannot be read fails the change before
    // the user is asked anything.
    const TVTRBaseCurrency stored = ParseBaseCurrency(ASession.Database().GetBaseCurrency());
    const QString oldCode = CurrencyCode(stored);
    // Both sides are compared after parsing, so any spelling that parses to the stored currency
    // counts as already in use, and nothing is written.
    if (ParseBaseCurrency(AChosenCode) == stored) {
        ADialogs.ShowInformation(CurrencyAlreadyInUseMessage(AChosenCode));
        return TVTRCurrencyChangeOutcome::AlreadyInUse;
    }
    if (!ADialogs.Confirm(TVTRMessageKind::Warning, CurrencyChangeQuestion(oldCode, AChosenCode)))
        return TVTRCurrencyChangeOutcome::Declined;
    // If the store fails here, the exception leaves before the success message is shown.
    ASession.ChangeBaseCurrency(ParseBaseCurrency(AChosenCode));
    ADialogs.ShowInformation(CurrencyUpdatedMessage(AChosenCode));
    return TVTRCurrencyChangeOutcome::Changed;
}

} // namespace vtr
