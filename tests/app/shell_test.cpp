#include "main_window_fixture.h"

#include "ui/flat_button.h"
#include "ui/theme.h"

#include "support/test_screens.h"
#include "support/widget_pixels.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace vtr {
namespace {

using test::PageNames;

class ShellTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartWindow();
    }

    // The navigation buttons in page order, found by the captions users read.
    QList<TVTRFlatButton *> NavButtons() const
    {
        QList<TVTRFlatButton *> buttons;
        for (const QString &name : PageNames) {
            TVTRFlatButton *found = nullptr;
            for (TVTRFlatButton *button : FWindow->findChildren<TVTRFlatButton *>())
                if (button->text() == QStringLiteral("   ") + name)
                    found = button;
            buttons << found;
        }
        return buttons;
    }

    // Names of the navigation buttons painted in the selected colour.
    QStringList HighlightedButtons() const
    {
        QStringList names;
        for (TVTRFlatButton *button : NavButtons())
            if (button && test::RenderedColorAt(button, QPoint(3, 3)) == ThemeSelectedColor())
                names << button->text().trimmed();
        return names;
    }

    // A visible label or button showing AText.
    QWidget *VisibleLabel(const QString &AText) const
    {
        for (QWidget *widget : FWindow->findChildren<QWidget *>())
            if (WidgetText(widget) == AText && widget->isVisible())
                return widget;
        return nullptr;
    }

    QRect GeometryInWindow(const QWidget *AWidget) const
    {
        return QRect(AWidget->mapTo(FWindow.get(), QPoint(0, 0)), AWidget->size());
    }
};

TEST_F(ShellTest, StartsOnTheDashboardWithOnlyItsButtonHighlighted)
{
    EXPECT_EQ(VisiblePages(), QStringList {QStringLiteral("Dashboard")});
    EXPECT_EQ(HighlightedButtons(), QStringList {QStringLiteral("Dashboard")});
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(ShellTest, EachNavigationButtonShowsItsPageAndMovesTheHighlight)
{
    const QList<TVTRFlatButton *> buttons = NavButtons();
    // Out of order, and back to the first, so every transition restyles the rail.
    for (int index : {3, 1, 5, 2, 4, 0}) {
        SCOPED_TRACE(PageNames[index].toStdString());
        ASSERT_NE(buttons[index], nullptr);
        QTest::mouseClick(buttons[index], Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_EQ(VisiblePages(), QStringList {PageNames[index]});
        EXPECT_EQ(HighlightedButtons(), QStringList {PageNames[index]});
        EXPECT_TRUE(FWindow->findChildren<QTabBar *>().isEmpty());
        EXPECT_TRUE(FWindow->findChildren<QTabWidget *>().isEmpty());
    }
}

TEST_F(ShellTest, IndexesOutsideTheSixPagesChangeNothing)
{
    FWindow->ShowPage(TMainForm::TransactionsPageIndex);
    for (int index : {-1, 6, 100}) {
        SCOPED_TRACE(index);
        FWindow->ShowPage(index);
        EXPECT_EQ(VisiblePages(), QStringList {QStringLiteral("Transactions")});
        EXPECT_EQ(HighlightedButtons(), QStringList {QStringLiteral("Transactions")});
    }
}

TEST_F(ShellTest, WindowRefusesToShrinkBelowItsMinimum)
{
    EXPECT_EQ(FWindow->size(), QSize(1280, 820));
    FWindow->resize(900, 500);
    EXPECT_EQ(FWindow->size(), QSize(1050, 680));
    FWindow->resize(1000, 900);
    EXPECT_EQ(FWindow->size(), QSize(1050, 900));
}

// Opens its window on the screen each test names.
class WindowOnScreenTest : public test::MainWindowTest
{
};

// A 1920 x 1080 laptop panel at 150 % has 1280 x 693 logical pixels without its task bar:
// less than the window's 820 of height, but room for its minimum.
TEST_F(WindowOnScreenTest, OnAScreenTooSmallForItTheWindowFitsWithItsRailWhole)
{
    QScreen *laptop = QGuiApplication::screens().value(test::LaptopScreenIndex);
    ASSERT_NE(laptop, nullptr);
    StartWindow(QString(), laptop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    const QRect available = laptop->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1280, 693));
    EXPECT_EQ(FWindow->screen(), laptop);
    EXPECT_TRUE(available.contains(FWindow->frameGeometry()));
    EXPECT_EQ(FWindow->minimumSize(), QSize(1050, 680));
    QWidget *about = nullptr;
    for (TVTRFlatButton *button : FWindow->findChildren<TVTRFlatButton *>())
        if (button->text() == QStringLiteral("ABOUT / DIAGNOSTICS"))
            about = button;
    for (QWidget *label : {Widget(QStringLiteral("ReleaseStatus")), about}) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(WidgetText(label).toStdString());
        EXPECT_TRUE(label->isVisible());
        const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
        EXPECT_TRUE(available.contains(onScreen));
        EXPECT_TRUE(FWindow->rect().contains(
            QRect(label->mapTo(FWindow.get(), QPoint(0, 0)), label->size())));
    }
}

// Whether the focus moving from AFrom to ATo (rectangles on the page) runs against
// reading order: back up the page, or back to the left within a row. A control may sit
// up to one caption row higher than the one before it when it is further right, as a check
// box beside a row of boxes does.
bool RunsBack(const QRect &AFrom, const QRect &ATo)
{
    const bool sameRow = ATo.top() <= AFrom.bottom() && ATo.bottom() >= AFrom.top();
    if (sameRow)
        return ATo.right() < AFrom.left();
    if (ATo.bottom() >= AFrom.top())
        return false;
    return ATo.bottom() < AFrom.top() - 40 || ATo.left() < AFrom.right();
}

// Where AWidget sits on APage as laid out, wherever its scroll areas are scrolled to.
QRect LaidOutRect(const QWidget *AWidget, const QWidget *APage)
{
    QPoint position = AWidget->mapTo(APage, QPoint(0, 0));
    for (const QWidget *parent = AWidget->parentWidget(); parent && parent != APage;
         parent = parent->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent))
            position
                += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    return QRect(position, AWidget->size());
}

// Walks the Tab order of every page once round; each control the focus reaches must look
// different with the focus than without it, and the round must run through the rail,
// REFRESH of the market bar, the page in reading order and the About link last.
TEST_F(ShellTest, EveryTabStopOfEveryPageShowsWhereTheFocusIs)
{
    ASSERT_TRUE(WaitForDiagnostics());
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    const QList<TVTRFlatButton *> buttons = NavButtons();
    QWidget *refresh = Widget(QStringLiteral("RefreshMarketButton"));
    QWidget *about = VisibleLabel(QStringLiteral("ABOUT / DIAGNOSTICS"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_NE(about, nullptr);
    // Where the window's chain starts and ends, which is where Tab first lands.
    QList<QWidget *> chain;
    for (QWidget *next = FWindow->nextInFocusChain(); next != FWindow.get();
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
            chain << next;
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.first(), buttons[0]);
    EXPECT_EQ(chain.last(), about);
    for (int index = 0; index < TMainForm::PageCount; ++index) {
        SCOPED_TRACE(PageNames[index].toStdString());
        FWindow->ShowPage(index);
        ASSERT_NE(buttons[index], nullptr);
        buttons[index]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(buttons[index], Qt::Key_Tab);
        QWidget *first = QApplication::focusWidget();
        ASSERT_NE(first, nullptr);
        std::set<QWidget *> seen;
        QList<QWidget *> order;
        for (QWidget *stop = first; stop && seen.insert(stop).second;
             stop = QApplication::focusWidget()) {
            SCOPED_TRACE(std::string(stop->metaObject()->className()) + " "
                         + stop->objectName().toStdString() + " " + WidgetText(stop).toStdString());
            ASSERT_LT(seen.size(), 400u) << "the Tab order never comes round";
            order << stop;
            const QImage focused = stop->grab().toImage();
            stop->clearFocus();
            const QImage unfocused = stop->grab().toImage();
            EXPECT_NE(focused, unfocused);
            stop->setFocus(Qt::TabFocusReason);
            // A date picker takes Tab from one part of the date to the next before it lets
            // the focus go.
            for (int presses = 0; presses < 5 && QApplication::focusWidget() == stop; ++presses)
                QTest::keyClick(stop, Qt::Key_Tab);
        }
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_GT(seen.size(), 8u);

        // The round as it reads from the first navigation button.
        const qsizetype start = order.indexOf(buttons[0]);
        ASSERT_GE(start, 0);
        order = order.mid(start) + order.mid(0, start);
        ASSERT_GT(order.size(), TMainForm::PageCount + 2);
        for (int button = 0; button < TMainForm::PageCount; ++button)
            EXPECT_EQ(order[button], buttons[button]) << "stop " << button;
        EXPECT_EQ(order[TMainForm::PageCount], refresh);
        EXPECT_EQ(order.last(), about);
        QWidget *page = nullptr;
        for (QWidget *widget : FWindow->findChildren<QWidget *>())
            if (widget->accessibleName() == PageNames[index])
                page = widget;
        ASSERT_NE(page, nullptr);
        const QList<QWidget *> pageStops
            = order.mid(TMainForm::PageCount + 1, order.size() - TMainForm::PageCount - 2);
        ASSERT_FALSE(pageStops.isEmpty());
        for (qsizetype stop = 0; stop < pageStops.size(); ++stop) {
            SCOPED_TRACE(pageStops[stop]->objectName().toStdString() + " "
                         + WidgetText(pageStops[stop]).toStdString());
            EXPECT_TRUE(page->isAncestorOf(pageStops[stop]));
            if (stop > 0) {
                EXPECT_FALSE(RunsBack(LaidOutRect(pageStops[stop - 1], page),
                                      LaidOutRect(pageStops[stop], page)))
                    << "after " << pageStops[stop - 1]->metaObject()->className() << " "
                    << pageStops[stop - 1]->objectName().toStdString() << " "
                    << WidgetText(pageStops[stop - 1]).toStdString();
            }
        }
    }
}

TEST_F(ShellTest, WeeklyPlanAndTransactionsPagesCarryTheirHeaders)
{
    struct TRow
    {
        int Index;
        QString Title;
        QString Subtitle;
    };
    const TRow rows[] = {
        {TMainForm::WeeklyPlanPageIndex, QStringLiteral("Weekly Plan"),
         QStringLiteral("Use the current portfolio, policy bands, contribution, and reference "
                        "prices to calculate this week's purchase plan.")},
        {TMainForm::TransactionsPageIndex, QStringLiteral("Transactions"),
         QStringLiteral("Enter contributions and trades, or import Silver Gold Bull trade "
                        "history.")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Title.toStdString());
        FWindow->ShowPage(row.Index);
        QWidget *title = VisibleLabel(row.Title);
        QWidget *subtitle = VisibleLabel(row.Subtitle);
        ASSERT_NE(title, nullptr);
        ASSERT_NE(subtitle, nullptr);
        // The page area starts below the 58-pixel market bar, right of the 210-pixel rail.
        EXPECT_EQ(GeometryInWindow(title).topLeft(), QPoint(210 + 28, 58 + 24));
        EXPECT_EQ(GeometryInWindow(subtitle).topLeft(), QPoint(210 + 28, 58 + 58));
    }
}

TEST_F(ShellTest, MarketBarSpansTheWidthAboveTheRailAndThePages)
{
    struct TRow
    {
        QString Name;
        QRect Geometry;
    };
    // Grid 1280 wide with 10 pixels of inner spacing each side: 1260 shared 14/14/14/14/34/10.
    const TRow rows[] = {
        {QStringLiteral("GoldTicker"), QRect(10 + 8, 4, 176 - 16, 57 - 8)},
        {QStringLiteral("SilverTicker"), QRect(186 + 8, 4, 177 - 16, 57 - 8)},
        {QStringLiteral("RatioTicker"), QRect(363 + 8, 4, 176 - 16, 57 - 8)},
        {QStringLiteral("ExchangeTicker"), QRect(539 + 8, 4, 177 - 16, 57 - 8)},
        {QStringLiteral("MarketStatus"), QRect(716 + 8, 4, 428 - 16, 57 - 8)},
        {QStringLiteral("RefreshMarketButton"), QRect(1144 + 6, 10, 126 - 12, 57 - 20)},
    };
    // The button keeps its accent while a refresh runs, but it is checked at rest.
    ASSERT_TRUE(WaitForMarketRefresh());
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        QWidget *cell = Widget(row.Name);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isVisible());
        EXPECT_EQ(GeometryInWindow(cell), row.Geometry);
    }
    EXPECT_EQ(Label(QStringLiteral("MarketStatus"))->alignment(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(640, 57)), ThemeBorderColor());
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(640, 1)), ThemeCardColor());
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(1150 + 2, 10 + 2)), ThemeAccentColor());
    // Rail: white, 210 wide, from below the bar to the bottom; pages to its right.
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(205, 60)), ThemeCardColor());
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(205, 815)), ThemeCardColor());
    EXPECT_EQ(test::RenderedColorAt(FWindow.get(), QPoint(215, 60)), ThemeBackgroundColor());
}

TEST_F(ShellTest, RailHoldsLogoButtonsStatusLineAndAboutLink)
{
    const QList<TVTRFlatButton *> buttons = NavButtons();
    for (int index = 0; index < PageNames.size(); ++index) {
        SCOPED_TRACE(PageNames[index].toStdString());
        ASSERT_NE(buttons[index], nullptr);
        EXPECT_EQ(GeometryInWindow(buttons[index]), QRect(16, 58 + 112 + 50 * index, 178, 40));
        EXPECT_EQ(buttons[index]->cursor().shape(), Qt::PointingHandCursor);
    }
    struct TRow
    {
        QString Text;
        QPoint Position;
        QColor Color;
    };
    const int bottomStrip = 820 - 72;
    // The status line's text follows the health check; see the diagnostics tests.
    ASSERT_TRUE(WaitForDiagnostics());
    const TRow rows[] = {
        {QStringLiteral("VANTRELL"), QPoint(20, 58 + 18), ThemeTextColor()},
        {QStringLiteral("PLANNER"), QPoint(20, 58 + 43), ThemeTealColor()},
        {Text(QStringLiteral("ReleaseStatus")), QPoint(20, bottomStrip + 12),
         ThemeMutedTextColor()},
        {QStringLiteral("ABOUT / DIAGNOSTICS"), QPoint(20, bottomStrip + 37), ThemeTealColor()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        QWidget *label = VisibleLabel(row.Text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(GeometryInWindow(label).topLeft(), row.Position);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.Color);
    }
    EXPECT_EQ(VisibleLabel(QStringLiteral("ABOUT / DIAGNOSTICS"))->cursor().shape(),
              Qt::PointingHandCursor);
}

} // namespace
} // namespace vtr
