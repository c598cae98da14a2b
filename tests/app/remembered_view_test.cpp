#include "main_window_fixture.h"

#include "core/app_info.h"
#include "core/view_settings.h"
#include "ui/pages/portfolio_history_frame.h"
#include "ui/theme.h"

#include "support/test_screens.h"
#include "support/widget_pixels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The window closed by the user and opened again by the next start, in the same data folder.
class RememberedViewTest : public test::MainWindowTest
{
protected:
    void Restart(QScreen *AScreen = nullptr)
    {
        FWindow->close();
        FWindow.reset();
        StartWindow(QString(), AScreen);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    QColor ButtonColor(const QString &AName) const
    {
        return test::RenderedColorAt(Button(AName), QPoint(2, 2));
    }
};

TEST_F(RememberedViewTest, ARestartKeepsTheWindowsPlaceAndSizeAndTheOpenPage)
{
    // Each test starts from a data folder of its own, with nothing remembered.
    const QString settingsPath = TVTRViewSettings::DefaultPath();
    ASSERT_TRUE(QDir::cleanPath(settingsPath).startsWith(QDir::cleanPath(FAppData.Path())));
    ASSERT_FALSE(QFile::exists(settingsPath));

    StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->setGeometry(150, 90, 1400, 900);
    ClickNav(QStringLiteral("Policy"));
    ASSERT_EQ(VisiblePages(), QStringList {QStringLiteral("Policy")});
    const QString database = FWindow->Database()->DatabasePath();

    Restart();
    EXPECT_EQ(FWindow->geometry(), QRect(150, 90, 1400, 900));
    EXPECT_FALSE(FWindow->isMaximized());
    EXPECT_EQ(FWindow->minimumSize(), QSize(1050, 680));
    EXPECT_EQ(VisiblePages(), QStringList {QStringLiteral("Policy")});
    EXPECT_EQ(test::RenderedColorAt(NavButton(QStringLiteral("Policy")), QPoint(3, 3)),
              ThemeSelectedColor());
    EXPECT_TRUE(FDialogs.Shown().empty());

    // In the data folder beside the database, where nothing else keeps it.
    const QFileInfo settings(settingsPath);
    EXPECT_TRUE(settings.exists());
    EXPECT_EQ(settings.fileName(), QStringLiteral("VantrellPlanner.ini"));
    EXPECT_EQ(settings.absoluteDir(), QFileInfo(database).absoluteDir());
    EXPECT_EQ(settings.absoluteDir(), QDir(AppDataDirectory()));

    // Back on the dashboard, which the next start then opens.
    ClickNav(QStringLiteral("Dashboard"));
    Restart();
    EXPECT_EQ(VisiblePages(), QStringList {QStringLiteral("Dashboard")});
}

TEST_F(RememberedViewTest, AWindowClosedMaximizedOpensMaximizedAndRestoresToItsOwnSize)
{
    StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->setGeometry(200, 120, 1300, 850);
    FWindow->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->isMaximized(); }, 5000));

    Restart();
    EXPECT_TRUE(FWindow->isMaximized());
    FWindow->showNormal();
    // The window system answers with the new geometry in its own time.
    const QRect normal(200, 120, 1300, 850);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FWindow->geometry() == normal; }, 5000))
        << testing::PrintToString(FWindow->geometry());
}

// The screens changed between two starts: the window comes back onto one, whole.
TEST_F(RememberedViewTest, APlaceNoScreenHoldsAnyMoreIsBroughtBackOntoAScreen)
{
    QScreen *desktop = QGuiApplication::screens().value(0);
    QScreen *laptop = QGuiApplication::screens().value(test::LaptopScreenIndex);
    ASSERT_NE(laptop, nullptr);
    struct TCase
    {
        const char *Name;
        QRect Remembered;
        // Where the window system opens the window.
        QScreen *OpensOn;
        QScreen *Screen;
        // The size it keeps; empty where it must shrink to the screen.
        QSize Size;
    };
    const TCase cases[] = {
        {"on a screen since removed", QRect(5000, 3000, 1600, 1000), desktop, desktop,
         QSize(1600, 1000)},
        {"larger than the laptop it was left on", QRect(1950, 40, 1600, 1000), laptop, laptop,
         QSize()},
        {"partly below the desktop", QRect(300, 500, 1300, 800), desktop, desktop,
         QSize(1300, 800)},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRViewSettings(TVTRViewSettings::DefaultPath()).WriteWindow({row.Remembered, false});
        StartWindow(QString(), row.OpensOn);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));

        const QRect available = row.Screen->availableGeometry();
        EXPECT_EQ(FWindow->screen(), row.Screen);
        EXPECT_TRUE(available.contains(FWindow->frameGeometry()))
            << testing::PrintToString(FWindow->frameGeometry());
        if (row.Size.isValid()) {
            EXPECT_EQ(FWindow->size(), row.Size);
        } else {
            // As large as the screen allows, and never below the minimum it can hold.
            EXPECT_EQ(FWindow->frameGeometry().size(), available.size());
            EXPECT_EQ(FWindow->minimumSize().width(), 1050);
        }
        FWindow.reset();
    }
}

TEST_F(RememberedViewTest, ARestartKeepsThePerformanceRangeAndChartMode)
{
    StartWindow();
    ClickNav(QStringLiteral("Performance"));
    QTest::mouseClick(Button(QStringLiteral("RangeOneYearButton")), Qt::LeftButton);
    QTest::mouseClick(Button(QStringLiteral("GoldChartButton")), Qt::LeftButton);
    const auto *page = FWindow->findChild<TVTRPortfolioHistoryFrame *>();
    ASSERT_NE(page, nullptr);
    // A load the click started has ended before the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->Series().PerformanceLoading(); }, 30000));

    Restart();
    page = FWindow->findChild<TVTRPortfolioHistoryFrame *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(VisiblePages(), QStringList {QStringLiteral("Performance")});
    EXPECT_EQ(page->Series().SelectedRange(), TVTRPerformanceRange::prOneYear);
    EXPECT_EQ(page->ChartMode(), TVTRPerformanceChartMode::pcmGoldCandles);
    EXPECT_EQ(ButtonColor(QStringLiteral("RangeOneYearButton")), ThemeAccentColor());
    EXPECT_EQ(ButtonColor(QStringLiteral("RangeOneMonthButton")), ThemeCardColor());
    EXPECT_EQ(ButtonColor(QStringLiteral("GoldChartButton")), ThemeAccentColor());
    EXPECT_EQ(ButtonColor(QStringLiteral("PortfolioChartButton")), ThemeMutedSurfaceColor());
}

TEST_F(RememberedViewTest, ARestartKeepsTheTransactionListsColumnsAndSort)
{
    StartWindow();
    ClickNav(QStringLiteral("Transactions"));
    auto *list = FWindow->findChild<QTreeView *>(QStringLiteral("TransactionList"));
    ASSERT_NE(list, nullptr);
    list->header()->resizeSection(8, 333);
    // Sorted by the amount, largest first: the header clicked twice.
    list->header()->setSortIndicator(4, Qt::DescendingOrder);
    // The resize is written once it rests.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return TVTRViewSettings(TVTRViewSettings::DefaultPath())
                       .ReadListView(QStringLiteral("Transactions"))
                       .value_or(TVTRListViewState())
                       .ColumnWidths.value(8)
                == 333;
        },
        5000));

    Restart();
    list = FWindow->findChild<QTreeView *>(QStringLiteral("TransactionList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->header()->sectionSize(8), 333);
    EXPECT_EQ(list->header()->sectionSize(0), 92);
    EXPECT_EQ(list->header()->sortIndicatorSection(), 4);
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

} // namespace
} // namespace vtr
