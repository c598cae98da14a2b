#include "ui/shortcut_set.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace vtr {

TVTRShortcutSet::TVTRShortcutSet(QWidget *AWindow, TRunner ARunner)
    : QObject(AWindow)
    , FWindow(AWindow)
    , FRunner(std::move(ARunner))
{ }

void TVTRShortcutSet::Add(TVTRShortcut AShortcut, TAction AAction, QList<int> APages)
{
    auto *shortcut = new QShortcut(
        QKeySequence::fromString(ShortcutKeys(AShortcut), QKeySequence::PortableText), FWindow);
    connect(shortcut, &QShortcut::activated, this,
            [this, action = std::move(AAction)] { FRunner(action); });
    if (!APages.isEmpty())
        FBound.push_back({shortcut, std::move(APages)});
}

void TVTRShortcutSet::ShowPage(int APage)
{
    for (const TBound &bound : FBound)
        bound.Shortcut->setEnabled(bound.Pages.contains(APage));
}

void ArrangeRailTabOrder(QWidget *AWindow, QWidget *ALastRailButton, QWidget *ARefresh,
                         QWidget *AAbout)
{
    // The chain is a ring through the window: the link is first moved behind the buttons so
    // that moving it on behind the page's last control changes the ring, which Qt leaves as
    // it is when the link already follows that control round the window.
    QWidget::setTabOrder(ALastRailButton, AAbout);
    QWidget::setTabOrder(ALastRailButton, ARefresh);
    QWidget *last = ARefresh;
    for (QWidget *next = ARefresh->nextInFocusChain(); next != AWindow;
         next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus)
            last = next;
    QWidget::setTabOrder(last, AAbout);
}

} // namespace vtr
