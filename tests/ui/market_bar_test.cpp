/*
 * Tests the market bar's refresh button and status label through table-driven rows, each applying
 * a short sequence of calls and then checking what a user would see. The first test builds a fresh
 * bar per row, finds the button by object name, runs the row's action, and checks caption, enabled
 * state and cursor before clicking and counting RefreshRequested emissions. The second test reuses
 * one bar and puts it back into a failed refresh before each row, so the tooltip left over from
 * that reset shows whether a call replaced or kept the hint.
 */
#include "ui/market_bar.h"

#include "ui/flat_button.h"

#include "support/qt_printers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

TEST(MarketBarTest, RefreshIsBusyWhileARefreshRunsAndClickableOnceRestored)
{
    // One scenario: Act is applied to a freshly shown bar, and the remaining fields are what the
    // button must then show; Requests is how many RefreshRequested signals a single click must
    // produce, 0 while the button is disabled.
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRMarketBar &)> Act;
        QString Caption;
        bool Enabled;
        Qt::CursorShape Cursor;
        int Requests;
    };
    const TRow rows[] = {
        {"at rest", [](TVTRMarketBar &) {}, QStringLiteral("REFRESH"), true, Qt::PointingHandCursor,
         1},
        {"refresh running", [](TVTRMarketBar &bar) { bar.ShowRefreshInProgress(); },
         QStringLiteral("WAIT"), false, Qt::ArrowCursor, 0},
        {"restored",
         [](TVTRMarketBar &bar) {
             bar.ShowRefreshInProgress();
             bar.RestoreRefreshButton();
         },
         QStringLiteral("REFRESH"), true, Qt::PointingHandCursor, 1},
        {"running again after a restore",
         [](TVTRMarketBar &bar) {
             bar.ShowRefreshInProgress();
             bar.RestoreRefreshButton();
             bar.ShowRefreshInProgress();
         },
         QStringLiteral("WAIT"), false, Qt::ArrowCursor, 0},
        // A result arrives whatever happened, so restoring must work from any state.
        {"restored without running", [](TVTRMarketBar &bar) { bar.RestoreRefreshButton(); },
         QStringLiteral("REFRESH"), true, Qt::PointingHandCursor, 1},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // A new bar for each row, so no row inherits button state from the one before it.
        TVTRMarketBar bar;
        bar.resize(1280, 58);
        // Shown at a realistic size so the button is laid out and can receive the simulated click.
        bar.show();
        auto *button = bar.findChild<TVTRFlatButton *>(QStringLiteral("RefreshMarketButton"));
        ASSERT_NE(button, nullptr);
        row.Act(bar);
        EXPECT_EQ(button->text(), row.Caption);
        EXPECT_EQ(button->isEnabled(), row.Enabled);
        EXPECT_EQ(button->cursor().shape(), row.Cursor);
        // The spy is attached after Act, so only the click below is counted and nothing the setup
        // may have emitted.
        QSignalSpy requests(&bar, &TVTRMarketBar::RefreshRequested);
        // Point (10, 10) lies inside the button; a disabled button ignores the click, which is why
        // the WAIT rows expect 0 requests.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(requests.count(), row.Requests);
    }
}

TEST(MarketBarTest, StatusHintChangesOnlyWithAStatusThatCarriesOne)
{
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRMarketBar &)> Act;
        QString Status;
        QString Hint;
    };
    const QString error = QStringLiteral("The market data service could not be reached.");
    const TRow rows[] = {
        {"status with hint",
         [&](TVTRMarketBar &bar) {
             bar.SetMarketStatus(QStringLiteral("Refresh failed - using cached data"), error);
         },
         QStringLiteral("Refresh failed - using cached data"), error},
        {"status text only",
         [](TVTRMarketBar &bar) {
             bar.SetStatusText(QStringLiteral("Market data received but cache failed"));
         },
         QStringLiteral("Market data received but cache failed"), error},
        {"refresh running", [](TVTRMarketBar &bar) { bar.ShowRefreshInProgress(); },
         QStringLiteral("Refreshing market data..."), error},
        {"reset", [](TVTRMarketBar &bar) { bar.ResetQuotes(QStringLiteral("CAD")); },
         QStringLiteral("Market data not loaded"), error},
        {"status with an empty hint",
         [](TVTRMarketBar &bar) {
             bar.SetMarketStatus(QStringLiteral("Updated live spot just now"), QString());
         },
         QStringLiteral("Updated live spot just now"), QString()},
    };
    // One bar is shared by all rows; the reset at the top of the loop returns it to a known failed
    // state each time.
    TVTRMarketBar bar;
    auto *status = bar.findChild<QLabel *>(QStringLiteral("MarketStatus"));
    ASSERT_NE(status, nullptr);
    // Each row starts from a failed refresh whose error is the hint.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        bar.SetMarketStatus(QStringLiteral("Refresh failed - using cached data"), error);
        row.Act(bar);
        EXPECT_EQ(status->text(), row.Status);
        // Only SetMarketStatus replaces the hint, even with an empty one; SetStatusText,
        // ShowRefreshInProgress and ResetQuotes change the text but leave the error as the
        // tooltip.
        EXPECT_EQ(status->toolTip(), row.Hint);
    }
}

} // namespace
} // namespace vtr
