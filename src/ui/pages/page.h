#pragma once

namespace vtr {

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
};

} // namespace vtr
