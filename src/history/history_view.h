#pragma once

#include <QString>

namespace vtr {

// What the weekly-close and daily-performance actions change on the performance page
// besides messages (which go through IVTRDialogs): captions, enabled states, cursors, the
// status and title lines, and when a list must be rebuilt. The page implements it with
// its widgets; tests record the calls.
class IVTRPortfolioHistoryView
{
public:
    virtual ~IVTRPortfolioHistoryView() = default;

    // The hourglass over the page and every control on it while ABusy; otherwise each
    // control shows its own cursor again. Calls nest: busy until as many idle calls came.
    virtual void SetBusyCursor(bool ABusy) = 0;

    // "SAVE WEEKLY CLOSE"
    virtual QString SaveButtonCaption() const = 0;
    virtual void SetSaveButtonCaption(const QString &ACaption) = 0;
    // A disabled button shows the normal cursor.
    virtual void SetSaveButtonEnabled(bool AEnabled) = 0;
    // Recomputes the source line and the save button's state from the current context.
    virtual void UpdateSourceText() = 0;
    // Reloads the list of saved weekly closes from the database.
    virtual void RefreshHistory() = 0;
    // The title line above the saved weekly closes.
    virtual void SetWeeklyTitle(const QString &ATitle) = 0;

    // "REFRESH" of the daily-performance toolbar; ABusy gives it the normal cursor, otherwise
    // the hand cursor.
    virtual QString RefreshButtonCaption() const = 0;
    virtual void SetRefreshButtonCaption(const QString &ACaption, bool ABusy) = 0;
    // The daily-performance status line.
    virtual void SetPerformanceStatus(const QString &AText) = 0;
    // The daily series changed: rebuild the performance list, show the empty-state text
    // exactly when there are no points, and repaint the chart.
    virtual void ShowPerformanceSeries() = 0;
};

} // namespace vtr
