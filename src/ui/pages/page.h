#pragma once

namespace vtr {

class TVTRShortcutSet;

// What the window asks of each of its six pages when it navigates.
class IVTRPage
{
public:
    virtual ~IVTRPage() = default;

    // The page is about to be shown: it brings itself up to date first, so it never shows
    // stale data. Errors come out, and the window then keeps the page shown before.
    virtual void Activate() = 0;
    // The page is now the one shown.
    virtual void Shown() { }
    // Adds the keys of the page's own actions to ASet, bound to its index AIndex, so they
    // act only while it is shown. The actions show their own errors.
    virtual void BindShortcuts(TVTRShortcutSet &ASet, int AIndex)
    {
        static_cast<void>(ASet);
        static_cast<void>(AIndex);
    }
};

} // namespace vtr
