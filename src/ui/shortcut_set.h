#pragma once

#include "core/keyboard_shortcuts.h"

#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QShortcut;
class QWidget;

namespace vtr {

// The keyboard shortcuts of a window: each runs its action through the window's runner
// (which reports the action's errors). A shortcut bound to pages takes its key only while
// one of them is shown; disabled, it leaves the key to the control with the focus, so
// Delete still deletes text in a box of another page. UI thread only.
class TVTRShortcutSet final : public QObject
{
public:
    using TAction = std::function<void()>;
    using TRunner = std::function<void(const TAction &)>;

    // The shortcuts act on AWindow (and its children), which owns the set.
    TVTRShortcutSet(QWidget *AWindow, TRunner ARunner);

    // AShortcut runs AAction; with APages, only while one of those pages is shown.
    void Add(TVTRShortcut AShortcut, TAction AAction, QList<int> APages = {});
    // Page APage is shown now.
    void ShowPage(int APage);

private:
    struct TBound
    {
        QShortcut *Shortcut;
        QList<int> Pages;
    };
    QWidget *FWindow;
    TRunner FRunner;
    std::vector<TBound> FBound;
};

// Tab runs through the rail of AWindow up to ALastRailButton, then ARefresh, then every
// control after it in the window's focus chain (the page shown), and AAbout last. The
// window is built in the order bar, rail, pages, with AAbout among the rail's controls.
void ArrangeRailTabOrder(QWidget *AWindow, QWidget *ALastRailButton, QWidget *ARefresh,
                         QWidget *AAbout);

} // namespace vtr
