/*
 * Tests the Performance page on its own in a host widget and, in the last two tests, inside the
 * real main window. The page fixture wires it to a fresh database, a session, a transaction
 * repository, a fake market service with weekday bars, a fixed clock, scripted dialogs and a job
 * mailbox that runs its loads and syncs. Tests add ledger rows, call Start to build and show the
 * page, pass a context as the dashboard would, and wait until idle before reading labels, list
 * models, button colours, cursors and chart pixels. Chart pixels are compared with what the chart
 * painters draw for the same data, and TearDown fails the test if the page reported an uncaught
 * error.
 */
#include "support/qt_printers.h"

#include "core/errors.h"
#include "core/view_settings.h"
#include "history/charts.h"
#include "history/fake_market_service.h"
#include "history/request_runner.h"
#include "history/snapshot_repository.h"
#include "history/step_receiver.h"
#include "ledger/ledger_fixture.h"
#include "main_window_fixture.h"
#include "session/portfolio_session.h"
#include "support/model_texts.h"
#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"
#include "support/widget_pixels.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"
#include "ui/pages/portfolio_history_frame.h"
#include "ui/theme.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;
using TBar = test::TVTRFakeMarketService::TBar;

using test::TVTRStepReceiver;

// One bar per Monday-to-Friday day from AFrom to ATo inclusive; 9 April to 9 May 2024 gives 23
// bars, the 23 closes the tests expect.
std::vector<TBar> WeekdayBars(const QDate &AFrom, const QDate &ATo, double AClose)
{
    std::vector<TBar> bars;
    int step = 0;
    // step counts weekend days too, so whether a bar opens high or low depends on its calendar
    // day, not its place among the bars.
    for (QDate day = AFrom; day <= ATo; day = day.addDays(1), ++step)
        if (day.dayOfWeek() <= 5) {
            // Alternating rises and falls, so both candle colours show.
            const double open = step % 2 ? AClose * 0.98 : AClose * 1.02;
            // The values go in as date, open, AClose × 1.03, AClose × 0.97, AClose and 1.35; for
            // 3200 that is 3136 or 3264 open, 3296 high, 3104 low.
            bars.push_back(TBar {day, open, AClose * 1.03, AClose * 0.97, AClose, 1.35});
        }
    return bars;
}

// The page alone on a fresh database in a host widget, with a fake market service whose
// daily bars cover 9 April to 9 May 2024, en-CA texts and scripted dialogs. Today is
// Friday 10 May 2024, 10:00.
class PerformancePageTest : public test::AppDataTest
{
protected:
    // The database is initialized before the session and the repository take its connection; bars
    // are set for both metals, since a load asks for each.
    void SetUp() override
    {
        FDatabase.Initialize();
        FSession = std::make_unique<TVTRPortfolioSession>(FDatabase, FClock, FFormat);
        FTransactions
            = std::make_unique<TVTRTransactionRepository>(&FDatabase.Connection(), FClock);
        FService.SetBars(QStringLiteral("XAU"),
                         WeekdayBars(QDate(2024, 4, 9), QDate(2024, 5, 9), 3200));
        FService.SetBars(QStringLiteral("XAG"),
                         WeekdayBars(QDate(2024, 4, 9), QDate(2024, 5, 9), 41));
    }

    // Order matters: the page goes first, the mailbox is closed, and held daily requests are
    // released so no job stays blocked; only then can the wait end within 30 s.
    void TearDown() override
    {
        FHost.reset();
        FMailbox->Close();
        FService.ReleaseDaily();
        EXPECT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(30)));
        EXPECT_TRUE(FUncaught.empty());
    }

    // The host's layout keeps a 6-pixel margin, so this page is 1188 x 800; activating the layout
    // places it at once, so geometry checks right after Start see final sizes.
    void Start()
    {
        FHost = std::make_unique<QWidget>();
        FHost->resize(1200, 812);
        // The page dies with its host, which is why tests that reset FHost also set FPage to null.
        FPage = TVTRPortfolioHistoryFrame::Create(FHost.get(), *FSession, FServices, FMailbox,
                                                  FClient);
        FHost->show();
        FHost->layout()->activate();
    }

    // 10,000 contributed in January, 1 oz gold for 3,000 and 100 oz silver for 3,000.
    void AddLedger()
    {
        // Leaves 10,000 - 3,000 - 3,000 = 4,000 in cash.
        FSession->AddTransaction(Row(Day(2024, 1, 2), "CONTRIBUTION", "CASH", 0, 10000));
        FSession->AddTransaction(Row(Day(2024, 1, 3), "BUY", "GOLD", 1, 3000));
        FSession->AddTransaction(Row(Day(2024, 1, 4), "BUY", "SILVER", 100, 3000));
    }

    // What the dashboard passes: the ledger at 3,250 and 42 with live prices.
    void PassContext(const QString &ACurrency = QStringLiteral("CAD"))
    {
        // The summary values the ledger at 3,250 gold, 42 silver and 1.36 USD/CAD, and the same
        // numbers reach the page as its prices, with SERVER as their source and today as their
        // date.
        FPage->SetPortfolioContext(FTransactions->CalculateSummary(3250, 42, 1.36, ACurrency), 3250,
                                   42, 1.36, ACurrency, QStringLiteral("SERVER"),
                                   FClock.TodayValue());
    }

    // Idle needs all three at once: no daily load, no weekly sync and no running mailbox job;
    // false after 30 s.
    bool WaitUntilIdle()
    {
        return QTest::qWaitFor(
            [&] {
                return !FPage->Series().PerformanceLoading()
                    && !FPage->WeeklyCloses().WeeklySyncLoading() && FMailbox->RunningJobs() == 0;
            },
            30000);
    }

    template<typename T> T *Find(const char *AName) const
    {
        // A missing child adds a failure naming AName, and the null pointer is still returned.
        T *widget = FPage->findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    TVTRFlatButton *Button(const char *AName) const { return Find<TVTRFlatButton>(AName); }
    QString Text(const char *AName) const { return Find<QLabel>(AName)->text(); }
    QWidget *Chart() const { return Find<QWidget>("Chart"); }

    // What the painters draw for the page's data in AMode, at the chart's size.
    QImage Painted(TVTRPerformanceChartMode AMode) const
    {
        // The same painter and the same series data the page uses, on a transparent image of the
        // chart's size, give the expected picture for comparing with Shown pixel by pixel.
        QImage image(Chart()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PaintPerformanceChart(painter, image.rect(), AMode, FPage->Series().Points(),
                              FPage->Series().GoldDailyBars(), FPage->Series().SilverDailyBars(),
                              FPage->Series().BaseCurrency(), FFormat);
        return image;
    }

    QImage Shown() const
    {
        // Converted to the premultiplied format Painted uses, since QImage equality also compares
        // formats.
        return Chart()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    QAbstractItemModel *Model(const char *AList) const { return Find<QTreeView>(AList)->model(); }

    QColor ButtonColor(const char *AName) const
    {
        // Reads the button's rendered colour two pixels in from its top-left corner, which tells
        // its highlight state.
        return test::RenderedColorAt(Button(AName), QPoint(2, 2));
    }

    // Friday 10 May 2024, 10:00; tests move it forward with Advance.
    TVTRFixedClock FClock {QDateTime(QDate(2024, 5, 10), QTime(10, 0))};
    TVTRDatabase FDatabase {FClock};
    std::unique_ptr<TVTRPortfolioSession> FSession;
    std::unique_ptr<TVTRTransactionRepository> FTransactions;
    test::TVTRFakeMarketService FService;
    std::shared_ptr<const TVTRMarketClient> FClient
        = std::make_shared<const TVTRMarketClient>(FClock, FService.Origin(), 5000, 5000);
    TVTRRegionalFormat FFormat {QLocale(QStringLiteral("en_CA"))};
    test::TVTRScriptedDialogs FDialogs;
    std::vector<QString> FUncaught;
    // Gathers every error the page hands to its services, with ? for a null one, so TearDown can
    // expect none.
    TVTRPageServices FServices {FClock, FFormat, FDialogs, [this](const std::exception *AError) {
                                    FUncaught.push_back(AError ? QString::fromUtf8(AError->what())
                                                               : QStringLiteral("?"));
                                }};
    TVTRStepReceiver FReceiver;
    // Shared, so the page and the test hold the same mailbox; its results go to FReceiver.
    std::shared_ptr<TVTRJobMailbox> FMailbox = std::make_shared<TVTRJobMailbox>(&FReceiver);
    std::unique_ptr<QWidget> FHost;
    // Not owned; null until Start and again after the host is destroyed.
    TVTRPortfolioHistoryFrame *FPage = nullptr;
};

// Without transactions the page starts no sync and no load: the service gets no request, Save
// stays off in the muted colour, and the chart still paints the empty portfolio chart.
TEST_F(PerformancePageTest, ANewDatabaseShowsAnIdlePageThatCannotSave)
{
    Start();
    EXPECT_EQ(Text("SourceLabel"),
              QStringLiteral("Enter transactions before saving a weekly close."));
    // The picker starts on today's date.
    EXPECT_EQ(Find<QDateEdit>("DatePicker")->text(), QStringLiteral("2024-05-10"));
    PassContext();
    // A sync or load the context started would have made its request by the time no job runs.
    ASSERT_TRUE(WaitUntilIdle());

    EXPECT_FALSE(Button("SaveButton")->isEnabled());
    EXPECT_EQ(ButtonColor("SaveButton"), ThemeMutedSurfaceColor());
    EXPECT_EQ(Text("SourceLabel"),
              QStringLiteral("Enter transactions before saving a weekly close."));
    EXPECT_EQ(FMailbox->RunningJobs(), 0);
    EXPECT_TRUE(FService.WeeklyRequests().empty());
    EXPECT_TRUE(FService.DailyRequests().empty());
    EXPECT_EQ(FPage->PerformanceStatusText(), QStringLiteral("Daily closes have not been loaded."));
    EXPECT_EQ(Text("WeeklyTitleLabel"), QStringLiteral("  SAVED WEEKLY CLOSES"));
    EXPECT_EQ(Model("WeeklyHistoryList")->rowCount(), 0);
    EXPECT_TRUE(Find<QLabel>("EmptyLabel")->isVisible());
    EXPECT_FALSE(Find<QTreeView>("PerformanceList")->isVisible());
    EXPECT_EQ(Text("EmptyLabel"),
              QStringLiteral("Daily performance will load from transaction "
                             "history and cached market closes."));
    // The empty chart, and not a blank area.
    const QImage shown = Shown();
    EXPECT_EQ(shown, Painted(TVTRPerformanceChartMode::pcmPortfolio));
    // The centre pixel is not transparent, so the chart area really painted something.
    EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::transparent));
}

// One month before yesterday gives the 23 weekday closes, listed newest first; the weekly sync
// stored each Friday from the first transaction's week, 5 January, to 10 May, which is 19 Fridays.
TEST_F(PerformancePageTest, AContextWithTransactionsLoadsOneMonthNewestFirstAndEachChartPaints)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());

    EXPECT_TRUE(Button("SaveButton")->isEnabled());
    EXPECT_EQ(ButtonColor("SaveButton"), ThemeAccentColor());
    EXPECT_EQ(Text("SourceLabel"),
              QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                             "performance uses historical closes."));
    const auto daily = FService.DailyRequests();
    ASSERT_FALSE(daily.empty());
    // The one-month load spans 9 April to 9 May, ending the day before the fixed today.
    EXPECT_EQ(daily.front().From, QDate(2024, 4, 9));
    EXPECT_EQ(daily.front().To, QDate(2024, 5, 9));
    ASSERT_EQ(FPage->Series().Points().size(), 23);
    EXPECT_TRUE(FPage->PerformanceStatusText().startsWith(
        QStringLiteral("1 month | 23 closes available | cached | latest May 9: ")))
        << FPage->PerformanceStatusText().toStdString();
    EXPECT_EQ(Button("PerformanceRefreshButton")->text(), QStringLiteral("REFRESH"));
    EXPECT_EQ(FPage->cursor().shape(), Qt::ArrowCursor);
    // The one-month range is the highlighted default when nothing was remembered.
    EXPECT_EQ(ButtonColor("RangeOneMonthButton"), ThemeAccentColor());
    EXPECT_EQ(ButtonColor("RangeAllButton"), ThemeCardColor());

    QAbstractItemModel *list = Model("PerformanceList");
    ASSERT_EQ(list->rowCount(), 23);
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("2024-05-09"));
    EXPECT_EQ(list->index(22, 0).data().toString(), QStringLiteral("2024-04-09"));
    EXPECT_TRUE(Find<QTreeView>("PerformanceList")->isVisible());
    EXPECT_FALSE(Find<QLabel>("EmptyLabel")->isVisible());

    // The sync stored every Friday since the first transaction, oldest at the top.
    QAbstractItemModel *weekly = Model("WeeklyHistoryList");
    ASSERT_EQ(weekly->rowCount(), 19);
    EXPECT_EQ(weekly->index(0, 0).data().toString(), QStringLiteral("2024-01-05"));
    EXPECT_EQ(weekly->index(18, 0).data().toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(Text("WeeklyTitleLabel"),
              QStringLiteral("  SAVED WEEKLY CLOSES  |  19 added, 0 recent refreshed"));

    struct TCase
    {
        const char *Button;
        TVTRPerformanceChartMode Mode;
    };
    // The button for each chart mode, clicked in turn, with the mode it must select.
    const TCase cases[] = {{"GoldChartButton", TVTRPerformanceChartMode::pcmGoldCandles},
                           {"SilverChartButton", TVTRPerformanceChartMode::pcmSilverCandles},
                           {"PortfolioChartButton", TVTRPerformanceChartMode::pcmPortfolio}};
    std::vector<QImage> images;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Button);
        QTest::mouseClick(Button(c.Button), Qt::LeftButton);
        EXPECT_EQ(FPage->ChartMode(), c.Mode);
        EXPECT_EQ(ButtonColor(c.Button), ThemeAccentColor());
        const QImage shown = Shown();
        // Each mode's shown pixels match what its painter draws for the page's data.
        EXPECT_EQ(shown, Painted(c.Mode));
        images.push_back(shown);
    }
    // The three pictures differ pairwise, so each mode draws something of its own.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_NE(images[1], images[2]);
    // Leaving the gold mode mutes its button again.
    EXPECT_EQ(ButtonColor("GoldChartButton"), ThemeMutedSurfaceColor());

    // Selecting a row describes its point in the status line.
    Find<QTreeView>("PerformanceList")->setCurrentIndex(list->index(0, 0));
    // Row 0 is 9 May, and the status line now describes that point.
    EXPECT_TRUE(FPage->PerformanceStatusText().startsWith(QStringLiteral("2024-05-09 | Gold ")))
        << FPage->PerformanceStatusText().toStdString();
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformancePageTest, TheRangeAndChartModeLeftLastTimeAreChosenBeforeTheFirstLoad)
{
    // A settings file in the test's app-data folder, handed to the page through FServices before
    // Start, so the page reads it when built.
    TVTRViewSettings settings(QDir(FAppData.Path()).filePath(QStringLiteral("view.ini")));
    settings.WritePerformanceRange(TVTRPerformanceRange::prThreeMonths);
    settings.WriteChartMode(TVTRPerformanceChartMode::pcmSilverCandles);
    FServices.ViewSettings = &settings;
    AddLedger();
    Start();
    EXPECT_EQ(ButtonColor("RangeThreeMonthButton"), ThemeAccentColor());
    EXPECT_EQ(ButtonColor("RangeOneMonthButton"), ThemeCardColor());
    EXPECT_EQ(ButtonColor("SilverChartButton"), ThemeAccentColor());
    // Nothing loads before a context arrives.
    EXPECT_TRUE(FService.DailyRequests().empty());

    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    // One load, of three months from yesterday: three blocks per metal, and not first the
    // month a page without remembered choices loads.
    const auto daily = FService.DailyRequests();
    // Six requests, three monthly blocks for each of the two metals, starting 9 February, three
    // months before 9 May.
    ASSERT_EQ(daily.size(), 6u);
    EXPECT_EQ(daily.front().From, QDate(2024, 2, 9));
    EXPECT_TRUE(FPage->PerformanceStatusText().startsWith(QStringLiteral("3 months | ")))
        << FPage->PerformanceStatusText().toStdString();
    // The remembered silver mode paints from the first load.
    EXPECT_EQ(Shown(), Painted(TVTRPerformanceChartMode::pcmSilverCandles));

    // What the user chooses next is what the next start chooses.
    QTest::mouseClick(Button("RangeAllButton"), Qt::LeftButton);
    QTest::mouseClick(Button("PortfolioChartButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntilIdle());
    // A fresh reader of the same file proves the choices were written out, not only held in
    // memory.
    const TVTRViewSettings reread(settings.Path());
    EXPECT_EQ(reread.ReadPerformanceRange(), TVTRPerformanceRange::prAll);
    EXPECT_EQ(reread.ReadChartMode(), TVTRPerformanceChartMode::pcmPortfolio);
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformancePageTest, WhileALoadWaitsTheRangesAreRefusedAndTheChartModesStillSwitch)
{
    AddLedger();
    Start();
    FService.HoldDaily();
    PassContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));

    // The window keeps handling events meanwhile; the page shows the load.
    EXPECT_TRUE(FPage->Series().PerformanceLoading());
    // While a load waits, the refresh button reads LOADING... and the page shows the wait cursor.
    EXPECT_EQ(Button("PerformanceRefreshButton")->text(), QStringLiteral("LOADING..."));
    EXPECT_EQ(FPage->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(FPage->PerformanceStatusText(), QStringLiteral("Loading 1 month of daily closes..."));

    QTest::mouseClick(Button("RangeThreeMonthButton"), Qt::LeftButton);
    QTest::mouseClick(Button("PerformanceRefreshButton"), Qt::LeftButton);
    // Neither the range click nor the refresh click took effect while loading: the range is still
    // one month and its highlight stays.
    EXPECT_EQ(FPage->Series().SelectedRange(), TVTRPerformanceRange::prOneMonth);
    EXPECT_EQ(ButtonColor("RangeThreeMonthButton"), ThemeCardColor());
    EXPECT_EQ(ButtonColor("RangeOneMonthButton"), ThemeAccentColor());

    // Chart modes switch even during the load.
    QTest::mouseClick(Button("SilverChartButton"), Qt::LeftButton);
    EXPECT_EQ(FPage->ChartMode(), TVTRPerformanceChartMode::pcmSilverCandles);

    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(FPage->Series().Points().size(), 23);
    EXPECT_EQ(Button("PerformanceRefreshButton")->text(), QStringLiteral("REFRESH"));
    EXPECT_EQ(FPage->cursor().shape(), Qt::ArrowCursor);
    // One load of one month: a block per metal.
    EXPECT_EQ(FService.DailyRequests().size(), 2u);
    EXPECT_TRUE(FDialogs.Shown().empty());

    // Once idle, a range click loads that range.
    QTest::mouseClick(Button("RangeThreeMonthButton"), Qt::LeftButton);
    // Once idle, the same range click is accepted and starts its load.
    EXPECT_EQ(FPage->Series().SelectedRange(), TVTRPerformanceRange::prThreeMonths);
    EXPECT_EQ(ButtonColor("RangeThreeMonthButton"), ThemeAccentColor());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(FPage->PerformanceStatusText().startsWith(QStringLiteral("3 months | ")))
        << FPage->PerformanceStatusText().toStdString();
}

// While a new range loads, the chart shows the loading message rather than the old range's
// picture, and a failed load shows its reason and is due for another try.
TEST_F(PerformancePageTest, ANewRangeShowsItIsLoadingInsteadOfTheOldChart)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    // The one-month portfolio picture, kept to compare with what is shown later.
    const QImage oneMonth = Painted(TVTRPerformanceChartMode::pcmPortfolio);
    ASSERT_EQ(Shown(), oneMonth);

    // The chart area saying AText instead of drawing a chart.
    const auto messageChart = [&](const QString &AText) {
        QImage image(Chart()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PaintChartMessage(painter, image.rect(), AText);
        return image;
    };
    // Rebuilt on each call from the page's current loading text.
    const auto loadingChart = [&] { return messageChart(FPage->Series().LoadingText()); };
    FService.HoldDaily();
    QTest::mouseClick(Button("RangeAllButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));
    EXPECT_TRUE(FPage->Series().LoadingText().startsWith(
        QStringLiteral("Loading all history of daily closes...")));
    // The old one-month chart is gone while all history loads.
    EXPECT_EQ(Shown(), loadingChart());
    // The candle charts belong to the old range as well.
    QTest::mouseClick(Button("GoldChartButton"), Qt::LeftButton);
    // The gold candles show the loading message as well.
    EXPECT_EQ(Shown(), loadingChart());
    QTest::mouseClick(Button("PortfolioChartButton"), Qt::LeftButton);

    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(Shown(), Painted(TVTRPerformanceChartMode::pcmPortfolio));

    // Loading the shown range again keeps its chart up meanwhile.
    FService.HoldDaily();
    // Cleared, so the wait below sees only the refresh's own requests.
    FService.ClearRequests();
    QTest::mouseClick(Button("PerformanceRefreshButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));
    // Reloading the range already shown keeps its chart up meanwhile.
    EXPECT_EQ(Shown(), Painted(TVTRPerformanceChartMode::pcmPortfolio));
    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());

    // A range whose load fails does not show the range before under its highlight: the chart
    // says why, and showing the page again tries the range once more.
    test::TVTRFakeMarketService::TDailyStatus failing;
    failing.Failing = true;
    // Only gold's daily closes fail, and that is enough for the three-month load to fail.
    FService.SetDailyStatus(QStringLiteral("XAU"), failing);
    QTest::mouseClick(Button("RangeThreeMonthButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntilIdle());
    const QString failure = FPage->Series().ChartMessage();
    EXPECT_FALSE(failure.isEmpty());
    // The failure text is both the chart's message and the status line.
    EXPECT_EQ(failure, FPage->PerformanceStatusText());
    EXPECT_EQ(Shown(), messageChart(failure));
    // ReloadDue marks the failed range for another load when the page is shown again.
    EXPECT_TRUE(FPage->Series().ReloadDue());
}

TEST_F(PerformancePageTest, TheChartTellsTheDateAndAmountsUnderTheMouse)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    const QPoint middle(Chart()->width() / 2, Chart()->height() / 2);
    // Computed by the same readout function at the chart's centre, so the test checks that the
    // tooltip carries it, not its wording.
    const QString expected = PerformanceChartReadout(
        Chart()->rect(), TVTRPerformanceChartMode::pcmPortfolio, FPage->Series().Points(),
        FPage->Series().GoldDailyBars(), FPage->Series().SilverDailyBars(), QStringLiteral("CAD"),
        FFormat, middle);
    // Guards the premise: the centre lies on a portfolio point.
    ASSERT_TRUE(expected.contains(QStringLiteral("Portfolio value CA$"))) << expected.toStdString();

    QTest::mouseMove(Chart(), middle);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QToolTip::isVisible() && QToolTip::text() == expected; }, 5000))
        << QToolTip::text().toStdString();
    // Over the legend nothing is read out.
    QTest::mouseMove(Chart(), QPoint(middle.x(), 4));
    // Four pixels from the top lies on the legend, where the tooltip must go away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QToolTip::isVisible(); }, 5000));
}

// Amounts of CA$9,999,999.99 either way: a portfolio worth that much after a loss as large,
// on nearly twice that invested.
TEST_F(PerformancePageTest, AtTheDefaultSizeTheListsShowWholeAmounts)
{
    // 19,999,999.98 in, then 13,199,999.99 for gold and 4,100,000 for silver, leaving 2,699,999.99
    // cash; at 3,200 and 41 the value is 3,200,000 + 4,100,000 + 2,699,999.99 = 9,999,999.99, a
    // loss of the same amount.
    FSession->AddTransaction(Row(Day(2024, 1, 2), "CONTRIBUTION", "CASH", 0, 19999999.98));
    FSession->AddTransaction(Row(Day(2024, 1, 3), "BUY", "GOLD", 1000, 13199999.99));
    FSession->AddTransaction(Row(Day(2024, 1, 4), "BUY", "SILVER", 100000, 4100000));
    Start();
    // The page's size in the window at its default 1280 x 820.
    FHost->resize(QSize(1058, 750) + QSize(12, 12));
    // Resized after Start, so the lists are laid out at the window's page size before any data
    // arrives.
    FHost->layout()->activate();
    FPage->SetPortfolioContext(FTransactions->CalculateSummary(3200, 41, 1.35, "CAD"), 3200, 41,
                               1.35, QStringLiteral("CAD"), QStringLiteral("SERVER"),
                               FClock.TodayValue());
    ASSERT_TRUE(WaitUntilIdle());
    // Lets the queued layout and resize events run, so column widths are final before they are
    // measured.
    QCoreApplication::processEvents();

    for (const char *name : {"PerformanceList", "WeeklyHistoryList"}) {
        SCOPED_TRACE(name);
        const QTreeView *list = Find<QTreeView>(name);
        // The lists must use the whole-text delegate, whose IsTextCut tells whether a cell's text
        // is cut at its current width.
        const auto *cells = qobject_cast<const TVTRWholeTextDelegate *>(list->itemDelegate());
        ASSERT_NE(cells, nullptr);
        const QAbstractItemModel *model = list->model();
        ASSERT_GT(model->rowCount(), 0);
        for (int column = 0; column < model->columnCount(); ++column)
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex cell = model->index(row, column);
                // Every cell in every column, headers named in the message when one is cut.
                EXPECT_FALSE(cells->IsTextCut(*list, cell))
                    << cell.data().toString().toStdString() << " in "
                    << model->headerData(column, Qt::Horizontal).toString().toStdString();
            }
        if (list->objectName() == QLatin1String("PerformanceList")) {
            // Row 0, the newest day, holds both the value and the loss in parentheses.
            const QStringList texts = test::RowTexts(*model, 0);
            EXPECT_TRUE(texts.contains(QStringLiteral("CA$9,999,999.99")))
                << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("CA$(9,999,999.99)")))
                << texts.join(u'|').toStdString();
        }
        // Every column fits across the list: nothing is out of sight to the right.
        int total = 0;
        for (int column = 0; column < model->columnCount(); ++column)
            total += list->columnWidth(column);
        // The column widths added up must fit the viewport, so no column needs scrolling to.
        EXPECT_LE(total, list->viewport()->width());
    }
}

TEST_F(PerformancePageTest, ABaseCurrencyChangeReloadsInTheNewCurrencyAndTheWeeklyListFollows)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    ASSERT_EQ(Model("WeeklyHistoryList")->rowCount(), 19);
    // Column 4 shows CAD amounts before the change.
    EXPECT_TRUE(Model("PerformanceList")->index(0, 4).data().toString().startsWith("CA$"));

    // One close saved in USD earlier; the CAD ones stay behind.
    TVTRPortfolioSnapshot usd;
    // A USD close saved straight through the repository, which only the USD weekly list may show.
    usd.SnapshotDate = Day(2024, 3, 1);
    usd.BaseCurrency = QStringLiteral("USD");
    usd.PriceSource = QStringLiteral("MANUAL");
    usd.GoldSpotPrice = 2100;
    usd.SilverSpotPrice = 23;
    usd.UsdCadRate = 1.35;
    usd.GoldSourceDate = usd.SilverSourceDate = usd.FxSourceDate = usd.SnapshotDate;
    usd.TotalMarketValue = 8000;
    TVTRPortfolioSnapshotRepository(&FDatabase.Connection()).SaveSnapshot(usd);
    // Requests cleared and loads held, so the checks below see the emptied page before any USD
    // answer, and every later request is a USD one.
    FService.ClearRequests();
    FService.HoldDaily();
    FSession->ChangeBaseCurrency(TVTRBaseCurrency::USD);
    // The currency is passed in lower case; the requests below still ask for USD.
    PassContext(QStringLiteral("usd"));
    // Emptied at once, and the weekly list switched to the (still empty) USD closes.
    EXPECT_TRUE(FPage->Series().Points().isEmpty());
    EXPECT_EQ(Model("PerformanceList")->rowCount(), 0);
    EXPECT_TRUE(Find<QLabel>("EmptyLabel")->isVisible());
    // The reload in USD has already started and waits on the held service.
    EXPECT_TRUE(FPage->Series().PerformanceLoading());

    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());
    const auto daily = FService.DailyRequests();
    ASSERT_FALSE(daily.empty());
    for (const auto &request : daily)
        EXPECT_EQ(request.Currency, QStringLiteral("USD"));
    ASSERT_EQ(FPage->Series().Points().size(), 23);
    EXPECT_TRUE(Model("PerformanceList")->index(0, 4).data().toString().startsWith("US$"));
    QAbstractItemModel *weekly = Model("WeeklyHistoryList");
    // Only the one USD close; the 19 CAD closes stay out of the USD list.
    ASSERT_EQ(weekly->rowCount(), 1);
    EXPECT_EQ(weekly->index(0, 0).data().toString(), QStringLiteral("2024-03-01"));
    // The MANUAL source shows as Manual.
    EXPECT_EQ(weekly->index(0, 1).data().toString(), QStringLiteral("Manual"));
    EXPECT_EQ(weekly->index(0, 5).data().toString(), QStringLiteral("US$8,000.00"));
}

TEST_F(PerformancePageTest, ManualPricesOfAFridayShowTheFallbackOnlyForThatFriday)
{
    AddLedger();
    Start();
    // A source of " manual " with spaces and lower case still counts as manual, and the point
    // during 3 May moves the picker to that Friday.
    FPage->SetPortfolioContext(FTransactions->CalculateSummary(3250, 42, 1.36, "CAD"), 3250, 42,
                               1.36, QStringLiteral("CAD"), QStringLiteral(" manual "),
                               Day(2024, 5, 3) + 0.5);
    auto *picker = Find<QDateEdit>("DatePicker");
    EXPECT_EQ(picker->text(), QStringLiteral("2024-05-03"));
    EXPECT_EQ(Text("SourceLabel"),
              QStringLiteral("Manual fallback ready for 2024-05-03  |  Gold CA$3,250.00  |  "
                             "Silver CA$42.00"));

    // Another Friday drops the fallback text for the general one.
    picker->setDate(QDate(2024, 4, 26));
    EXPECT_EQ(Text("SourceLabel"),
              QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                             "performance uses historical closes."));
    picker->setDate(QDate(2024, 5, 3));
    EXPECT_TRUE(Text("SourceLabel").startsWith(QStringLiteral("Manual fallback ready for")));
    // Waits, so no sync is left running for TearDown.
    ASSERT_TRUE(WaitUntilIdle());
}

TEST_F(PerformancePageTest, TheChartAndWeeklyPanelFollowTheClientHeightWithinTheirBounds)
{
    Start();
    struct TCase
    {
        int ClientHeight;
        int Chart;
        int Weekly;
    };
    // Below about 560 pixels the chart gives way (to 150 at least), and below that the weekly
    // list, so the weekly panel's title line stays on the page.
    const TCase cases[] = {{1000, 360, 185}, {800, 336, 168}, {562, 270, 145},
                           {500, 208, 145},  {400, 150, 103}, {330, 150, 70}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.ClientHeight);
        // The host keeps a 6-pixel margin around the page.
        FHost->resize(1200, c.ClientHeight + 12);
        FHost->layout()->activate();
        // The page fills the host less the 6-pixel margin on each side.
        ASSERT_EQ(FPage->height(), c.ClientHeight);
        // From 1000 down to 562 the chart shrinks from 360 to 270; at 400 and below it stays at
        // 150 and the weekly panel gives way instead, to 70 at 330.
        EXPECT_EQ(Chart()->height(), c.Chart);
        const QWidget *weekly = Find<QWidget>("WeeklyPanel");
        EXPECT_EQ(weekly->height(), c.Weekly);
        const QWidget *title = Find<QWidget>("WeeklyTitleLabel");
        // The title's bottom edge stays on the page at every height.
        EXPECT_LE(title->mapTo(FPage, QPoint(0, title->height())).y(), c.ClientHeight);
        // The weekly list starts under its title line, not over it.
        EXPECT_EQ(Find<QWidget>("WeeklyHistoryList")->y(), title->y() + title->height());
        // The weekly panel starts below the chart's last row, never over it.
        EXPECT_GE(weekly->y(), Chart()->geometry().bottom() + 1);
    }
}

TEST_F(PerformancePageTest, ALongWeeklyTitleIsCutToThePanelAndWholeInItsTooltip)
{
    AddLedger();
    // A failing weekly sync, which gives the title a long deferred-sync tail.
    test::TVTRFakeMarketService::TWeekly failing;
    failing.Kind = test::TVTRFakeMarketService::TWeeklyKind::Failing;
    FService.SetDefaultWeekly(failing);
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    const QString whole = FPage->WeeklyTitleText();
    ASSERT_TRUE(whole.startsWith(QStringLiteral("  SAVED WEEKLY CLOSES  |  sync deferred: ")))
        << whole.toStdString();
    const QLabel *title = Find<QLabel>("WeeklyTitleLabel");

    // The page is then 318 wide, less than the title needs, as the next line asserts.
    FHost->resize(330, 812);
    FHost->layout()->activate();
    ASSERT_GT(title->fontMetrics().horizontalAdvance(whole), title->width());
    EXPECT_NE(title->text(), whole);
    // The cut title ends with an ellipsis and fits the label.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    // The tooltip keeps the whole text while the label is cut.
    EXPECT_EQ(title->toolTip(), whole);

    // Wide again, the title is whole.
    FHost->resize(1600, 812);
    FHost->layout()->activate();
    // Widening restores the whole title, so cutting follows the current width.
    EXPECT_EQ(title->text(), whole);
}

TEST_F(PerformancePageTest, ANarrowPageKeepsTheDatePickerAtItsLeftLimit)
{
    Start();
    struct TCase
    {
        int Width;
        int Picker;
        int Button;
    };
    // Wide: the button 18 from the right edge, the picker 10 to its left.
    const TCase cases[]
        = {{1200, 1200 - 18 - 160 - 10 - 118, 1200 - 18 - 160}, {600, 390, 390 + 118 + 10}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Width);
        // The extra 12 is the host's margin, so the page itself is c.Width wide.
        FHost->resize(c.Width + 12, 812);
        FHost->layout()->activate();
        EXPECT_EQ(Find<QDateEdit>("DatePicker")->x(), c.Picker);
        EXPECT_EQ(Button("SaveButton")->x(), c.Button);
    }
}

// Showing the page again within 14 minutes of its load restores the status line and loads nothing;
// a 15th minute makes it load again.
TEST_F(PerformancePageTest, ReturningWithinFourteenMinutesOnlyRewritesTheStatusLine)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    const QString status = FPage->PerformanceStatusText();
    const std::size_t requests = FService.DailyRequests().size();

    // Selecting a row changes the status line, so restoring it can be seen.
    Find<QTreeView>("PerformanceList")->setCurrentIndex(Model("PerformanceList")->index(3, 0));
    ASSERT_NE(FPage->PerformanceStatusText(), status);
    // 14 × 60,000 ms is 14 minutes.
    FClock.Advance(14 * 60000);
    FPage->ActivatePage();
    ASSERT_TRUE(WaitUntilIdle());
    // The status text is back to the load's summary, with no new request.
    EXPECT_EQ(FPage->PerformanceStatusText(), status);
    EXPECT_EQ(FService.DailyRequests().size(), requests);

    // One more minute, 15 in all, makes the same activation reload.
    FClock.Advance(60000);
    FPage->ActivatePage();
    EXPECT_EQ(Button("PerformanceRefreshButton")->text(), QStringLiteral("LOADING..."));
    ASSERT_TRUE(WaitUntilIdle());
    // The reload asks for as many blocks as the first load did.
    EXPECT_EQ(FService.DailyRequests().size(), 2 * requests);
}

TEST_F(PerformancePageTest, ALedgerChangeMarksTheLoadedSeriesStale)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    const std::size_t requests = FService.DailyRequests().size();

    FSession->AddTransaction(Row(Day(2024, 5, 6), "CONTRIBUTION", "CASH", 0, 500));
    // The new context marks the series stale and says so, but starts no load.
    PassContext();
    EXPECT_EQ(FPage->PerformanceStatusText(),
              QStringLiteral("Transactions changed. Refresh the daily performance chart."));
    EXPECT_TRUE(FPage->Series().PerformanceNeedsRefresh());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(FService.DailyRequests().size(), requests);

    // Showing the page loads the stale series again.
    FPage->ActivatePage();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(FService.DailyRequests().size(), 2 * requests);
    EXPECT_FALSE(FPage->Series().PerformanceNeedsRefresh());
}

TEST_F(PerformancePageTest, ALedgerChangeWhileALoadWaitsLeavesTheSeriesStaleForTheNextVisit)
{
    AddLedger();
    Start();
    FService.HoldDaily();
    PassContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));

    // The load worked out its range before this contribution.
    FSession->AddTransaction(Row(Day(2024, 5, 6), "CONTRIBUTION", "CASH", 0, 500));
    PassContext();
    // The waiting load keeps its status while the ledger changes under it.
    EXPECT_EQ(FPage->PerformanceStatusText(), QStringLiteral("Loading 1 month of daily closes..."));

    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(FPage->Series().Points().size(), 23);
    // The load finished with its range worked out before the change, so the series is stale as
    // soon as it lands.
    EXPECT_EQ(FPage->PerformanceStatusText(),
              QStringLiteral("Transactions changed. Refresh the daily performance chart."));
    EXPECT_TRUE(FPage->Series().PerformanceNeedsRefresh());
    const std::size_t requests = FService.DailyRequests().size();

    FPage->ActivatePage();
    ASSERT_TRUE(WaitUntilIdle());
    // The next visit loads again and clears the stale mark.
    EXPECT_EQ(FService.DailyRequests().size(), 2 * requests);
    EXPECT_FALSE(FPage->Series().PerformanceNeedsRefresh());
    EXPECT_TRUE(FPage->PerformanceStatusText().startsWith(
        QStringLiteral("1 month | 23 closes available | ")))
        << FPage->PerformanceStatusText().toStdString();
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformancePageTest, WhileBusyEveryControlShowsTheBusyCursorAndGetsItsOwnBackAfter)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    // The cursor each control shows when the page is idle.
    QList<QWidget *> controls = FPage->findChildren<QWidget *>();
    controls.prepend(FPage);
    // QPointer turns a control destroyed later into null, which the check below catches.
    std::vector<std::pair<QPointer<QWidget>, Qt::CursorShape>> idle;
    for (QWidget *control : controls)
        idle.emplace_back(control, control->cursor().shape());
    EXPECT_EQ(Button("SaveButton")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Button("PerformanceRefreshButton")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Button("RangeAllButton")->cursor().shape(), Qt::PointingHandCursor);
    const auto expectEveryControl = [&](const char *AWhen, bool ABusy) {
        for (const auto &[control, shape] : idle) {
            ASSERT_FALSE(control.isNull());
            SCOPED_TRACE(std::string(AWhen) + ": " + control->metaObject()->className() + " "
                         + control->objectName().toStdString());
            EXPECT_EQ(control->cursor().shape(), ABusy ? Qt::WaitCursor : shape);
        }
    };

    FService.HoldDaily();
    QTest::mouseClick(Button("PerformanceRefreshButton"), Qt::LeftButton);
    // Waits until the weekly sync is over, so only the held daily load keeps the page busy.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !FService.DailyRequests().empty() && !FPage->WeeklyCloses().WeeklySyncLoading();
        },
        10000));
    // Every control shows the wait cursor while the load waits.
    expectEveryControl("loading", true);
    // The rest of the window keeps its cursor.
    EXPECT_EQ(FHost->cursor().shape(), Qt::ArrowCursor);

    // A save that starts and ends while the load waits changes its button's own cursor, but
    // the button shows the busy cursor until the load has ended too.
    FDialogs.QueueAnswer(true);
    QTest::mouseClick(Button("SaveButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FPage->WeeklyCloses().SaveRunning(); }, 10000));
    // Two dialogs: the question the queued yes answered, then the result message.
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown().back().Text,
              QStringLiteral("The weekly-close snapshot was updated."));
    // The finished save does not bring back its button's cursor while the load still waits.
    expectEveryControl("saved while loading", true);

    FService.ReleaseDaily();
    ASSERT_TRUE(WaitUntilIdle());
    // Once the load ends, every control gets back the cursor it showed when idle.
    expectEveryControl("idle again", false);
    EXPECT_EQ(Button("SaveButton")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Button("PerformanceRefreshButton")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PerformancePageTest, ASaveShowsFetchingUntilItsCloseIsStored)
{
    AddLedger();
    Start();
    PassContext();
    ASSERT_TRUE(WaitUntilIdle());
    FDialogs.QueueAnswer(true);

    QTest::mouseClick(Button("SaveButton"), Qt::LeftButton);
    // The button reads FETCHING... and is disabled right after the click.
    EXPECT_EQ(Button("SaveButton")->text(), QStringLiteral("FETCHING..."));
    EXPECT_FALSE(Button("SaveButton")->isEnabled());
    // A context update meanwhile does not turn the button back on.
    PassContext();
    EXPECT_FALSE(Button("SaveButton")->isEnabled());
    // Up to 10 s for the save to store its close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FPage->WeeklyCloses().SaveRunning(); }, 10000));
    EXPECT_EQ(Button("SaveButton")->text(), QStringLiteral("SAVE WEEKLY CLOSE"));
    // After the save, the button has its own text back and is enabled.
    EXPECT_TRUE(Button("SaveButton")->isEnabled());
    ASSERT_EQ(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown().back().Text,
              QStringLiteral("The weekly-close snapshot was updated."));
}

TEST_F(PerformancePageTest, DestroyingThePageWhileALoadWaitsEndsCleanly)
{
    AddLedger();
    Start();
    FService.HoldDaily();
    PassContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));

    FHost.reset();
    // The page died with its host.
    FPage = nullptr;
    FService.ReleaseDaily();
    // The released load finishes in the mailbox with no page left to take its result.
    ASSERT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(30)));
    // The step arrives at the receiver and finds its page gone.
    QCoreApplication::sendPostedEvents(&FReceiver);
    // The late result opened no dialog.
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformancePageTest, AClosedMailboxDropsTheAnswerOfALoadThatOutlivesIt)
{
    AddLedger();
    Start();
    FService.HoldDaily();
    PassContext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FService.DailyRequests().empty(); }, 10000));

    // The window's shutdown: the mailbox closes first, then the pages go.
    FMailbox->Close();
    FHost.reset();
    FPage = nullptr;
    FService.ReleaseDaily();
    ASSERT_TRUE(FMailbox->WaitUntilIdle(std::chrono::seconds(30)));
    // The result of the load that outlived the closed mailbox was thrown away.
    EXPECT_GE(FMailbox->DiscardedResults(), 1);
}

// The page inside the real window.
class PerformanceWindowTest : public test::MainWindowTest
{
};

TEST_F(PerformanceWindowTest, ShowingThePageReloadsItsSavedWeeklyCloses)
{
    test::TTestMainForm &window = StartWindow();
    auto *list = window.findChild<QTreeView *>(QStringLiteral("WeeklyHistoryList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 0);

    TVTRPortfolioSnapshot close;
    close.SnapshotDate = Day(2026, 7, 10);
    close.BaseCurrency = window.Database()->GetBaseCurrency();
    close.PriceSource = QStringLiteral("SERVER");
    close.GoldSpotPrice = 3300;
    close.SilverSpotPrice = 38;
    close.UsdCadRate = 1.37;
    close.GoldSourceDate = close.SilverSourceDate = close.FxSourceDate = close.SnapshotDate;
    // Saved straight through a repository, behind the page's back.
    TVTRPortfolioSnapshotRepository(&window.Database()->Connection()).SaveSnapshot(close);

    // Showing the page reads the saved closes again and lists the new one.
    window.ShowPage(TMainForm::PerformancePageIndex);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("2026-07-10"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformanceWindowTest, ClosingTheWindowWhileALoadWaitsEndsCleanly)
{
    test::TTestMainForm &window = StartWindow();
    TVTRTransactionRepository transactions(&window.Database()->Connection(), FClock);
    // Held first: the new row's valuation reaches the page, which may start its load at once.
    FService.Hold("/daily-bars");
    window.Session().AddTransaction(Row(Day(2026, 6, 1), "CONTRIBUTION", "CASH", 0, 5000));
    auto *page = window.findChild<TVTRPortfolioHistoryFrame *>();
    ASSERT_NE(page, nullptr);
    const QString currency = window.Database()->GetBaseCurrency();
    // Passes the context by hand, as the dashboard would, with the prices 3300, 38 and 1.37.
    page->SetPortfolioContext(transactions.CalculateSummary(3300, 38, 1.37, currency), 3300, 38,
                              1.37, currency, QStringLiteral("SERVER"), FClock.TodayValue());
    ASSERT_TRUE(WaitForRequests("/daily-bars", 1));
    EXPECT_EQ(Button(QStringLiteral("PerformanceRefreshButton"))->text(),
              QStringLiteral("LOADING..."));

    // Copied before the window goes, so the mailbox can still be waited on after it.
    const std::shared_ptr<TVTRJobMailbox> mailbox = window.JobMailbox();
    FWindow.reset();
    // Frees every held path, so the load left behind can end.
    FService.ReleaseAll();
    ASSERT_TRUE(mailbox->WaitUntilIdle(std::chrono::seconds(30)));
    // Its result was thrown away, since the window had closed the mailbox.
    EXPECT_GE(mailbox->DiscardedResults(), 1);
}

} // namespace
} // namespace vtr
