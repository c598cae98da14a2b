/*
 * Tests the navigation rail built from six page names and an initial release status line. The
 * fixture owns one shown rail and finds each page's button by its caption, three spaces then the
 * page name, so Selected can report which buttons are painted with ThemeSelectedColor. One test
 * drives UpdateNavButtons through valid and out-of-range indices on the same rail in sequence; the
 * other checks that only SetReleaseStatus replaces the status tooltip while SetReleaseStatusText
 * keeps it.
 */
#include "ui/navigation_rail.h"

#include "ui/flat_button.h"
#include "ui/theme.h"

#include "support/qt_printers.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

// Order matters: UpdateNavButtons takes an index into this list, and Selected reports pages in the
// same order.
const QStringList PageNames = {
    QStringLiteral("Dashboard"),    QStringLiteral("Weekly Plan"),
    QStringLiteral("Transactions"), QStringLiteral("Performance"),
    QStringLiteral("Policy"),       QStringLiteral("Portfolio Settings"),
};

class NavigationRailTest : public ::testing::Test
{
protected:
    NavigationRailTest()
    {
        FRail.resize(210, 760);
        FRail.show();
    }

    // Matches the rail's caption format, three spaces followed by the page name; returns null when
    // no button carries that caption.
    TVTRFlatButton *NavButton(const QString &APageName) const
    {
        for (TVTRFlatButton *button : FRail.findChildren<TVTRFlatButton *>())
            if (button->text() == QStringLiteral("   ") + APageName)
                return button;
        return nullptr;
    }

    // The pages whose buttons carry the selected colour.
    QStringList Selected() const
    {
        QStringList pages;
        for (const QString &name : PageNames)
            if (NavButton(name)->palette().color(QPalette::Window) == ThemeSelectedColor())
                pages << name;
        return pages;
    }

    QLabel *ReleaseStatus() const
    {
        return FRail.findChild<QLabel *>(QStringLiteral("ReleaseStatus"));
    }

    // A member, so it is built before the fixture constructor body sizes and shows it; the second
    // argument is the initial release status the hint test checks first.
    TVTRNavigationRail FRail {PageNames, QStringLiteral("RC1  |  Database ready")};
};

TEST_F(NavigationRailTest, UpdateNavButtonsSelectsExactlyThePageItIsGiven)
{
    struct TRow
    {
        const char *Name;
        int Index;
        QStringList Selected;
    };
    // Indices -1 and 6 fall just outside the six pages and must clear every highlight rather than
    // wrap or clamp to an end page.
    const TRow rows[] = {
        {"first", 0, {QStringLiteral("Dashboard")}},
        {"last", 5, {QStringLiteral("Portfolio Settings")}},
        {"middle", 3, {QStringLiteral("Performance")}},
        {"back to an earlier one", 1, {QStringLiteral("Weekly Plan")}},
        {"below the pages", -1, {}},
        {"past the pages", 6, {}},
    };
    // Rows run in order on one rail, so every row also checks the previous highlight went.
    FRail.UpdateNavButtons(4);
    // Starting from Policy at index 4, the first row also proves that selecting Dashboard removes
    // the Policy highlight.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FRail.UpdateNavButtons(row.Index);
        EXPECT_EQ(Selected(), row.Selected);
    }
}

TEST_F(NavigationRailTest, ReleaseStatusHintChangesOnlyWithAStatusThatCarriesOne)
{
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRNavigationRail &)> Act;
        QString Status;
        QString Hint;
    };
    const TRow rows[] = {
        {"status with hint",
         [](TVTRNavigationRail &rail) {
             rail.SetReleaseStatus(QStringLiteral("RC1  |  System ready"),
                                   QStringLiteral("SQLite integrity: ok"));
         },
         QStringLiteral("RC1  |  System ready"), QStringLiteral("SQLite integrity: ok")},
        {"status text only",
         [](TVTRNavigationRail &rail) {
             rail.SetReleaseStatusText(QStringLiteral("RC1  |  Checking API..."));
         },
         QStringLiteral("RC1  |  Checking API..."), QStringLiteral("Connection refused")},
        {"status with an empty hint",
         [](TVTRNavigationRail &rail) {
             rail.SetReleaseStatus(QStringLiteral("RC1  |  Database ready"), QString());
         },
         QStringLiteral("RC1  |  Database ready"), QString()},
    };
    // Before any call the label shows the text passed to the rail's constructor.
    EXPECT_EQ(ReleaseStatus()->text(), QStringLiteral("RC1  |  Database ready"));
    // Each row starts from a failed health check whose error is the hint.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FRail.SetReleaseStatus(QStringLiteral("RC1  |  API unavailable"),
                               QStringLiteral("Connection refused"));
        row.Act(FRail);
        EXPECT_EQ(ReleaseStatus()->text(), row.Status);
        // The text-only row keeps Connection refused from the reset as its tooltip, while the
        // empty-hint row clears it.
        EXPECT_EQ(ReleaseStatus()->toolTip(), row.Hint);
    }
}

} // namespace
} // namespace vtr
