#pragma once

#include "core/performance_choices.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace vtr {

// The largest pixel value (a coordinate, a size or a column width) a remembered view may
// hold, in logical pixels; anything larger is taken as a damaged file.
inline constexpr int RememberedPixelLimit = 100000;

// The main window as the user left it.
struct TVTRRememberedWindow
{
    // The client area (without the window system's frame) in logical pixels, as it was the
    // last time the window was neither maximized nor full screen.
    QRect Geometry;
    bool Maximized = false;

    bool operator==(const TVTRRememberedWindow &) const = default;
};

// How the user arranged a list's columns.
struct TVTRListViewState
{
    // One width per column, in the model's column order, in logical pixels; 0 for a column
    // that was hidden, which then keeps whatever width it has.
    QList<int> ColumnWidths;
    // The column the list is sorted by; -1 for the list's own order.
    int SortColumn = -1;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;

    bool operator==(const TVTRListViewState &) const = default;
};

// How the user left the window: its place and size, the open page, the Performance page's
// range and chart mode, and the columns and sort of lists. They are kept in an INI file of
// their own beside the database, never in the registry or the home folder, so that the data
// folder alone carries them.
//
// A value that is missing, unreadable or out of its range reads as nothing remembered; a
// group (the window's geometry, one list) reads as nothing when any of its parts is bad, so
// that half of a damaged group is never applied. A write that fails is logged and otherwise
// ignored: forgetting the view is never worth interrupting the user. Every write is flushed
// to the file at once. UI thread only.
class TVTRViewSettings
{
public:
    // "VantrellPlanner.ini" in the folder of AppDatabasePath().
    static QString DefaultPath();

    // Reads and writes the INI file APath, which need not exist yet; the first write creates
    // it and its missing folders.
    explicit TVTRViewSettings(const QString &APath);
    ~TVTRViewSettings();

    TVTRViewSettings(const TVTRViewSettings &) = delete;
    TVTRViewSettings &operator=(const TVTRViewSettings &) = delete;

    const QString &Path() const { return FPath; }

    // Positions may be negative (a screen left of or above the primary one); sizes are
    // above 0; all within RememberedPixelLimit.
    std::optional<TVTRRememberedWindow> ReadWindow() const;
    void WriteWindow(const TVTRRememberedWindow &AWindow) noexcept;

    // The name the window gave the page that was open (RememberedPageName); empty when none
    // is remembered. The window decides whether it still knows the name.
    QString ReadOpenPage() const;
    void WriteOpenPage(const QString &APageName) noexcept;

    // Kept as the choices' codes (PerformanceRangeCode, ChartModeCode).
    std::optional<TVTRPerformanceRange> ReadPerformanceRange() const;
    void WritePerformanceRange(TVTRPerformanceRange ARange) noexcept;
    std::optional<TVTRPerformanceChartMode> ReadChartMode() const;
    void WriteChartMode(TVTRPerformanceChartMode AMode) noexcept;

    // AListName names one list for good ("Transactions"): letters, digits and "_" only; any
    // other name is never remembered. A state reads as nothing without any column, with a
    // width outside 0..RememberedPixelLimit, or with a sort column that is neither -1 nor one
    // of its columns.
    std::optional<TVTRListViewState> ReadListView(const QString &AListName) const;
    void WriteListView(const QString &AListName, const TVTRListViewState &AState) noexcept;

private:
    // Runs ASetValues and flushes what it set to the file; a failure is logged with AWhat
    // ("the window's place").
    void Write(const QString &AWhat, const std::function<void()> &ASetValues) noexcept;

    QString FPath;
    std::unique_ptr<QSettings> FSettings;
};

// The name the open page APageIndex (0 Dashboard .. 5 Portfolio Settings, the navigation
// order) is remembered by. A name stays with its page for good, so that a page moved in the
// rail still opens the page that was open. Empty outside 0..5.
QString RememberedPageName(int APageIndex);
// The page remembered as AName; -1 for a name no page has.
int RememberedPageIndex(const QString &AName);

} // namespace vtr
