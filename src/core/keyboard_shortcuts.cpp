/*
 * Holds the single shortcut table and derives every lookup from it. ShortcutKeys and ShortcutHint
 * search the list KeyboardShortcuts builds, and PageShortcut maps a navigation index to one of the
 * page entries.
 */
#include "core/keyboard_shortcuts.h"

#include "core/errors.h"

#include <iterator>

namespace vtr {

QList<TVTRKeyboardShortcut> KeyboardShortcuts()
{
    // Each call builds a new list. The entry order is the About dialog's listing order, with the
    // pages first.
    return {
        {TVTRShortcut::Dashboard, QStringLiteral("Ctrl+1"), QStringLiteral("Dashboard")},
        {TVTRShortcut::WeeklyPlan, QStringLiteral("Ctrl+2"), QStringLiteral("Weekly Plan")},
        {TVTRShortcut::Transactions, QStringLiteral("Ctrl+3"), QStringLiteral("Transactions")},
        {TVTRShortcut::Performance, QStringLiteral("Ctrl+4"), QStringLiteral("Performance")},
        {TVTRShortcut::Policy, QStringLiteral("Ctrl+5"), QStringLiteral("Policy")},
        {TVTRShortcut::PortfolioSettings, QStringLiteral("Ctrl+6"),
         QStringLiteral("Portfolio Settings")},
        {TVTRShortcut::AddTransaction, QStringLiteral("Ctrl+N"),
         QStringLiteral("Add a transaction (Transactions)")},
        {TVTRShortcut::DeleteTransaction, QStringLiteral("Del"),
         QStringLiteral("Delete the selected transaction")},
        {TVTRShortcut::UndoChange, QStringLiteral("Ctrl+Z"),
         QStringLiteral("Undo the last delete or edit (Transactions)")},
        {TVTRShortcut::FindTransactions, QStringLiteral("Ctrl+F"),
         QStringLiteral("Find transactions (Transactions)")},
        {TVTRShortcut::CalculatePlan, QStringLiteral("Enter"),
         QStringLiteral("Calculate the plan (Weekly Plan inputs)")},
        {TVTRShortcut::Save, QStringLiteral("Ctrl+S"),
         QStringLiteral("Save (Policy, Portfolio Settings)")},
        {TVTRShortcut::Refresh, QStringLiteral("F5"),
         QStringLiteral("Refresh the market (and the daily series)")},
    };
}

QString ShortcutKeys(TVTRShortcut AShortcut)
{
    // A linear search of a freshly built table. An enumerator without a row here falls through to
    // the throw, so any lookup of it throws.
    for (const TVTRKeyboardShortcut &entry : KeyboardShortcuts())
        if (entry.Shortcut == AShortcut)
            return entry.Keys;
    throw EVTRError(QStringLiteral("Unknown keyboard shortcut."));
}

TVTRShortcut PageShortcut(int APageIndex)
{
    // Must stay in navigation order: index 2 gives Transactions, whose keys are Ctrl+3.
    static constexpr TVTRShortcut Pages[] = {
        TVTRShortcut::Dashboard,   TVTRShortcut::WeeklyPlan, TVTRShortcut::Transactions,
        TVTRShortcut::Performance, TVTRShortcut::Policy,     TVTRShortcut::PortfolioSettings,
    };
    // Guards the array read, so -1 or 6 throw instead of reading outside Pages.
    if (APageIndex < 0 || APageIndex >= static_cast<int>(std::size(Pages)))
        throw EVTRError(QStringLiteral("There is no page %1.").arg(APageIndex));
    return Pages[APageIndex];
}

QString ShortcutHint(const QString &AAction, TVTRShortcut AShortcut)
{
    // ShortcutHint("Refresh", TVTRShortcut::Refresh) gives "Refresh (F5)". The throw for an
    // unknown shortcut passes through to the caller.
    return AAction + QStringLiteral(" (") + ShortcutKeys(AShortcut) + QLatin1Char(')');
}

} // namespace vtr
