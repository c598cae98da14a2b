#pragma once

#include <QList>
#include <QString>

namespace vtr {

// The keyboard shortcuts of the main window. The window binds them, the buttons they stand
// for name them in their hover hints, and the About dialog lists them, all from this one
// table, so a key changed here changes everywhere at once.
enum class TVTRShortcut {
    Dashboard,
    WeeklyPlan,
    Transactions,
    Performance,
    Policy,
    PortfolioSettings,
    AddTransaction,
    DeleteTransaction,
    UndoChange,
    FindTransactions,
    CalculatePlan,
    Save,
    Refresh,
};

struct TVTRKeyboardShortcut
{
    TVTRShortcut Shortcut;
    // The keys as QKeySequence reads and writes them in portable text: "Ctrl+N", "F5".
    QString Keys;
    // What pressing them does, and where it works when not everywhere.
    QString Action;
};

// Every shortcut in the order the About dialog lists them: the six pages, then the
// actions of the pages.
QList<TVTRKeyboardShortcut> KeyboardShortcuts();

// The keys of AShortcut, for example "Ctrl+N".
QString ShortcutKeys(TVTRShortcut AShortcut);

// The shortcut that shows the page at APageIndex (0 Dashboard .. 5 Portfolio Settings, the
// navigation order): Ctrl+1 .. Ctrl+6. An index outside 0..5 throws EVTRError.
TVTRShortcut PageShortcut(int APageIndex);

// A hover hint naming the shortcut after what the control does: AAction followed by the
// keys in parentheses, for example "Add a transaction (Ctrl+N)".
QString ShortcutHint(const QString &AAction, TVTRShortcut AShortcut);

} // namespace vtr
