/*
 * Exercises the daily performance series: the captions and start dates of the ranges, how a load
 * splits its range into month-sized requests per metal, how it pairs gold and silver closes with
 * the ledger into points, and how it reports the result in the fake view's status line. The
 * fixture builds one TVTRPerformanceSeries on the shared history services with CAD as base
 * currency. Each test adds ledger rows and serves bars through the fake market service before
 * calling LoadDailyPerformance. Later tests cover the cache and backfill flags, failures that keep
 * the previous series, loss formatting, the fifteen-minute reload rule and agreement with the
 * as-of summary.
 */
#include "history_fixture.h"

#include "history/performance_series.h"
#include "history/weekly_close.h"

#include <cmath>
#include <vector>

namespace vtr {
namespace {

using test::Bar;
using test::Day;
using test::Row;
using test::WeekdayBars;
using TDailyStatus = test::TVTRFakeMarketService::TDailyStatus;

// Each named range has its own caption, and the out-of-range value 9 falls back to a caption of
// its own.
TEST(PerformanceRangeTest, CaptionsNameEachRange)
{
    EXPECT_EQ(RangeCaption(TVTRPerformanceRange::prOneMonth), QStringLiteral("1 month"));
    EXPECT_EQ(RangeCaption(TVTRPerformanceRange::prThreeMonths), QStringLiteral("3 months"));
    EXPECT_EQ(RangeCaption(TVTRPerformanceRange::prYearToDate), QStringLiteral("year to date"));
    EXPECT_EQ(RangeCaption(TVTRPerformanceRange::prOneYear), QStringLiteral("1 year"));
    EXPECT_EQ(RangeCaption(TVTRPerformanceRange::prAll), QStringLiteral("all history"));
    // A value outside the named ranges still gets a caption, "daily", and not an empty string.
    EXPECT_EQ(RangeCaption(static_cast<TVTRPerformanceRange>(9)), QStringLiteral("daily"));
}

TEST(PerformanceRangeTest, StartDatesClampMonthsAndNeverPrecedeTheFirstTransaction)
{
    using R = TVTRPerformanceRange;
    // End is the last day of the range, First the first transaction (0 for none) and Start the
    // expected first day.
    struct TCase
    {
        const char *Name;
        R Range;
        TDateTime End;
        TDateTime First;
        QDate Start;
    };
    // Month arithmetic clamps to the month's last day: one month back from 31 March gives 29
    // February in 2024 and 28 February in 2023, three months back from 31 May 2024 gives 29
    // February, and one year back from 29 February 2024 gives 28 February 2023. A first
    // transaction later than that start becomes the start, as 14 June and 30 April show. A First
    // of 0 sets no floor, and an unknown range acts as one month.
    const TCase cases[] = {
        {"one month from March 31 in a leap year", R::prOneMonth, Day(2024, 3, 31), Day(2020, 1, 1),
         QDate(2024, 2, 29)},
        {"one month from March 31", R::prOneMonth, Day(2023, 3, 31), Day(2020, 1, 1),
         QDate(2023, 2, 28)},
        {"three months from May 31", R::prThreeMonths, Day(2024, 5, 31), Day(2020, 1, 1),
         QDate(2024, 2, 29)},
        {"one year from February 29", R::prOneYear, Day(2024, 2, 29), Day(2020, 1, 1),
         QDate(2023, 2, 28)},
        {"year to date on December 31 (loaded on January 1)", R::prYearToDate, Day(2023, 12, 31),
         Day(2020, 1, 1), QDate(2023, 1, 1)},
        {"year to date after a later first transaction", R::prYearToDate, Day(2023, 12, 31),
         Day(2023, 6, 14), QDate(2023, 6, 14)},
        {"one year after a first transaction 10 days ago", R::prOneYear, Day(2024, 5, 9),
         Day(2024, 4, 30), QDate(2024, 4, 30)},
        {"all history", R::prAll, Day(2024, 5, 9), Day(2018, 3, 7) + 0.6, QDate(2018, 3, 7)},
        {"no first transaction", R::prOneMonth, Day(2024, 5, 9), 0, QDate(2024, 4, 9)},
        {"an unknown range is one month", static_cast<R>(9), Day(2024, 5, 9) + 0.5, Day(2020, 1, 1),
         QDate(2024, 4, 9)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The comparison goes through ISO text so that a failure prints a readable date and not a
        // day number.
        EXPECT_EQ(FormatIsoDate(RangeStartDate(c.Range, c.End, c.First)),
                  c.Start.toString(Qt::ISODate));
        // The start never carries a time part: a First of 7 March 2018 plus 0.6 of a day, or an
        // End half a day into 9 May, still gives a whole day equal to its own floor.
        EXPECT_EQ(RangeStartDate(c.Range, c.End, c.First),
                  std::floor(RangeStartDate(c.Range, c.End, c.First)));
    }
}

// Today is Friday 10 May 2024, so the ranges end on Thursday 9 May.
class PerformanceSeriesTest : public test::HistoryTest
{
protected:
    // The base setup runs first so that Services() is ready when the series is built on it.
    void SetUp() override
    {
        HistoryTest::SetUp();
        // Each test gets a fresh series with CAD as its base currency.
        FSeries = std::make_unique<TVTRPerformanceSeries>(Services(), QStringLiteral("CAD"));
    }

    // 10,000 contributed on 2 January 2023, 1 oz gold for 3,000 and 100 oz silver for 3,000.
    void AddLedger()
    {
        // Two buys of 3,000 leave 4,000 of the 10,000 in cash, which the valuation tests count on.
        Add(Row(Day(2023, 1, 2), "CONTRIBUTION", "CASH", 0, 10000));
        Add(Row(Day(2023, 1, 3), "BUY", "GOLD", 1, 3000));
        Add(Row(Day(2023, 1, 4), "BUY", "SILVER", 100, 3000));
    }

    // There are 23 weekdays from 9 April to 9 May 2024: 16 in April and 7 in May. That is the size
    // of every one-month series below.
    void ServeMonth(double AGold = 3200, double ASilver = 41)
    {
        FService.SetBars(QStringLiteral("XAU"),
                         WeekdayBars(QDate(2024, 4, 9), QDate(2024, 5, 9), AGold));
        FService.SetBars(QStringLiteral("XAG"),
                         WeekdayBars(QDate(2024, 4, 9), QDate(2024, 5, 9), ASilver));
    }

    // Turns each point's PerformanceDate into a QDate so that whole lists of days can be compared
    // at once.
    std::vector<QDate> PointDates() const
    {
        std::vector<QDate> dates;
        for (const TVTRPortfolioPerformancePoint &point : FSeries->Points())
            dates.push_back(DateTimeToDate(point.PerformanceDate));
        return dates;
    }

    std::unique_ptr<TVTRPerformanceSeries> FSeries;
};

// The range runs from 9 May 2023 to 9 May 2024. It is cut into twelve blocks of at most 31 days,
// all of gold first and then all of silver.
TEST_F(PerformanceSeriesTest, OneYearIsFetchedInTwelveBlocksPerMetalOldestFirst)
{
    AddLedger();
    // The padded lower-case code reaches the service as "USD", so the series trims and upper-cases
    // it.
    FSeries->SetBaseCurrency(QStringLiteral(" usd"));
    FSeries->SetSelectedRange(TVTRPerformanceRange::prOneYear);
    // No bars are served in this test; it checks only what was asked for.
    FSeries->LoadDailyPerformance(true);

    const auto requests = FService.DailyRequests();
    // The series reports the same count of requests that the fake service received.
    ASSERT_EQ(requests.size(), 24u);
    EXPECT_EQ(FSeries->LastRequestCount(), 24);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &request = requests[i];
        EXPECT_EQ(request.Symbol, i < 12 ? QStringLiteral("XAU") : QStringLiteral("XAG"));
        EXPECT_EQ(request.Currency, QStringLiteral("USD"));
        EXPECT_LE(request.From.daysTo(request.To), 30);
        // The first block of each metal starts at the range start, and each later block starts on
        // the day after the one before it ended, so no day is fetched twice or skipped.
        const QDate from = i % 12 == 0 ? QDate(2023, 5, 9) : requests[i - 1].To.addDays(1);
        EXPECT_EQ(request.From, from);
        // The twelfth block of each metal ends exactly on the range end.
        if (i % 12 == 11) {
            EXPECT_EQ(request.To, QDate(2024, 5, 9));
        }
    }
}

TEST_F(PerformanceSeriesTest, ALoadBuildsTheSeriesAndReportsItInTheStatusLine)
{
    AddLedger();
    ServeMonth();
    FSeries->LoadDailyPerformance(true);

    EXPECT_TRUE(FDialogs.Shown().empty());
    // One point is made for each of the 23 weekdays served.
    ASSERT_EQ(FSeries->Points().size(), 23);
    EXPECT_EQ(PointDates().front(), QDate(2024, 4, 9));
    EXPECT_EQ(PointDates().back(), QDate(2024, 5, 9));
    EXPECT_EQ(FSeries->GoldDailyBars().size(), 23);
    EXPECT_TRUE(FSeries->PerformanceLoaded());
    EXPECT_FALSE(FSeries->PerformanceNeedsRefresh());
    EXPECT_FALSE(FSeries->PerformanceLoading());
    // A successful load stamps its check with the clock's current time, which the fifteen-minute
    // reload rule then counts from.
    EXPECT_EQ(FSeries->LastPerformanceCheck(), FClock.NowLocal());
    EXPECT_EQ(FSeries->LastValuationCount(), 23);

    // 1 oz at 3,200, 100 oz at 41 and 4,000 cash against 10,000 invested.
    const TVTRPortfolioPerformancePoint &last = FSeries->Points().last();
    EXPECT_EQ(last.GoldPrice, 3200);
    EXPECT_EQ(last.SilverPrice, 41);
    EXPECT_EQ(last.UsdCadRate, 1.35);
    // 1 × 3,200 + 100 × 41 + 4,000 cash = 11,300, a gain of 1,300 or 13.00% on the 10,000
    // contributed.
    EXPECT_EQ(last.TotalMarketValue, 11300);
    EXPECT_EQ(last.NetContributions, 10000);
    EXPECT_EQ(FView.Status,
              QStringLiteral("1 month | 23 closes available | cached | latest May 9: "
                             "CA$11,300.00, gain CA$1,300.00 (13.00%)"));
    // The order matters to the page: the caption turns to LOADING and the busy mark is set before
    // any request, and the caption goes back to REFRESH only after the new series and its final
    // status line.
    EXPECT_EQ(FView.Events,
              (QStringList {
                  QStringLiteral("refresh caption LOADING..."),
                  QStringLiteral("status Loading 1 month of daily closes..."),
                  QStringLiteral("busy"),
                  QStringLiteral("series"),
                  QStringLiteral("status ") + FView.Status,
                  QStringLiteral("idle"),
                  QStringLiteral("refresh caption REFRESH"),
              }));
    EXPECT_FALSE(FView.RefreshBusy);
}

TEST_F(PerformanceSeriesTest, TheQualifierFollowsTheServicesFlags)
{
    struct TCase
    {
        const char *Name;
        TDailyStatus Gold;
        TDailyStatus Silver;
        const char *Qualifier;
    };
    // An empty status means cached and complete. Gold and silver take turns to break that, so each
    // metal's flags are shown to count.
    const TCase cases[] = {
        {"every answer cached and complete", {}, {}, "cached"},
        {"one answer from the source", {}, {false, true, false}, "cache updated"},
        {"an incomplete range", {true, false, false}, {}, "hourly backfill in progress"},
        {"a backfill running", {}, {true, true, true}, "hourly backfill in progress"},
    };
    AddLedger();
    ServeMonth();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FService.SetDailyStatus(QStringLiteral("XAU"), c.Gold);
        FService.SetDailyStatus(QStringLiteral("XAG"), c.Silver);
        // The same series is reloaded for each case, and the qualifier reflects only the latest
        // load's flags.
        FSeries->LoadDailyPerformance(false);
        // Field 2 of the " | " separated line is the qualifier, as in "1 month | 23 closes
        // available | cached | ...".
        EXPECT_EQ(FView.Status.section(QStringLiteral(" | "), 2, 2),
                  QString::fromLatin1(c.Qualifier));
    }
}

// Three months are three blocks per metal: the load is cached only when every block was,
// complete only when every block was, and waits for the backfill when any block does,
// whichever block of which metal said so. A load that met the backfill is due again at
// once; one that was only incomplete is not.
TEST_F(PerformanceSeriesTest, TheFlagsCombineEveryBlockOfBothMetals)
{
    // These are the starts of the three blocks that cover 9 February to 9 May 2024. 9 February to
    // 10 March is 30 days, so the next block begins on 11 March, and the one after that on 11
    // April.
    const QDate blocks[] = {QDate(2024, 2, 9), QDate(2024, 3, 11), QDate(2024, 4, 11)};
    const TDailyStatus fromSource {false, true, false};
    const TDailyStatus incomplete {true, false, false};
    const TDailyStatus filling {true, true, true};
    struct TFlags
    {
        bool AllCacheHit;
        bool Complete;
        bool BackfillPending;
    };
    struct TCase
    {
        const char *Name;
        // Statuses are keyed by block start, and any block not listed answers cached and complete.
        QMap<QDate, TDailyStatus> Gold;
        QMap<QDate, TDailyStatus> Silver;
        TFlags Expected;
        const char *Qualifier;
    };
    // clang-format off
    const TCase cases[] = {
        {"every block cached and complete", {}, {}, {true, true, false}, "cached"},
        {"the middle gold block from the source", {{blocks[1], fromSource}}, {},
         {false, true, false}, "cache updated"},
        {"the first silver block from the source", {}, {{blocks[0], fromSource}},
         {false, true, false}, "cache updated"},
        {"only the first gold block incomplete", {{blocks[0], incomplete}}, {},
         {true, false, false}, "hourly backfill in progress"},
        {"only the middle silver block incomplete", {}, {{blocks[1], incomplete}},
         {true, false, false}, "hourly backfill in progress"},
        {"only the first gold block still being filled", {{blocks[0], filling}}, {},
         {true, true, true}, "hourly backfill in progress"},
        {"the last silver block filling, a gold block from the source",
         {{blocks[1], fromSource}}, {{blocks[2], filling}},
         {false, true, true}, "hourly backfill in progress"},
    };
    // clang-format on
    AddLedger();
    FService.SetBars(QStringLiteral("XAU"),
                     WeekdayBars(QDate(2024, 2, 9), QDate(2024, 5, 9), 3200));
    FService.SetBars(QStringLiteral("XAG"), WeekdayBars(QDate(2024, 2, 9), QDate(2024, 5, 9), 41));
    FSeries->SetSelectedRange(TVTRPerformanceRange::prThreeMonths);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FService.SetBlockStatuses(QStringLiteral("XAU"), c.Gold);
        FService.SetBlockStatuses(QStringLiteral("XAG"), c.Silver);
        // Requests are cleared so that each case sees only the six blocks of its own load.
        FService.ClearRequests();
        FSeries->LoadDailyPerformance(true);

        std::vector<QDate> starts;
        for (const auto &request : FService.DailyRequests())
            starts.push_back(request.From);
        // The three gold blocks come first and then the same three for silver, whatever status any
        // of them returns.
        EXPECT_EQ(starts,
                  (std::vector<QDate> {blocks[0], blocks[1], blocks[2], blocks[0], blocks[1],
                                       blocks[2]}));
        EXPECT_TRUE(FSeries->PerformanceLoaded());
        EXPECT_EQ(FSeries->LastPerformanceAllCacheHit(), c.Expected.AllCacheHit);
        EXPECT_EQ(FSeries->LastPerformanceComplete(), c.Expected.Complete);
        EXPECT_EQ(FSeries->LastPerformanceBackfillPending(), c.Expected.BackfillPending);
        EXPECT_EQ(FView.Status.section(QStringLiteral(" | "), 2, 2),
                  QString::fromLatin1(c.Qualifier));
        // The clock does not move between loads, so a reload is due only through a pending
        // backfill; an incomplete range alone does not make one due.
        EXPECT_EQ(FSeries->ReloadDue(), c.Expected.BackfillPending);
    }
    EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(PerformanceSeriesTest, PairingSurvivesUnsortedAndDuplicatedBarsAndSkipsUnusableDays)
{
    AddLedger();
    FService.SetBars(QStringLiteral("XAU"),
                     {
                         Bar(QDate(2024, 5, 8), 3300), Bar(QDate(2024, 5, 6), 3100),
                         Bar(QDate(2024, 5, 7), 3150),
                         Bar(QDate(2024, 5, 6), 3120), // the later duplicate wins
                         Bar(QDate(2024, 5, 9), 3400, 0), // no USD/CAD rate
                         Bar(QDate(2024, 5, 3), 3000), // no silver bar
                         Bar(QDate(2024, 5, 2), 2990), // silver close 0
                     });
    FService.SetBars(QStringLiteral("XAG"),
                     {
                         Bar(QDate(2024, 5, 9), 45), Bar(QDate(2024, 5, 8), 44),
                         Bar(QDate(2024, 5, 2), 0), Bar(QDate(2024, 5, 7), 43),
                         Bar(QDate(2024, 5, 6), 40),
                         Bar(QDate(2024, 5, 6), 42), // the later duplicate wins
                         Bar(QDate(2024, 5, 8), 46), // the later duplicate wins
                     });
    FSeries->LoadDailyPerformance(true);

    // 9 May is dropped because its gold bar has no rate, 3 May because it has no silver bar, and 2
    // May because its silver close is 0. The remaining days come out sorted even though they were
    // sent out of order.
    EXPECT_EQ(PointDates(),
              (std::vector<QDate> {QDate(2024, 5, 6), QDate(2024, 5, 7), QDate(2024, 5, 8)}));
    const TVTRPerformancePoints &points = FSeries->Points();
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].GoldPrice, 3120);
    EXPECT_EQ(points[0].SilverPrice, 42);
    // The later duplicates of 6 May give 1 oz at 3,120 plus 100 oz at 42 plus 4,000 cash.
    EXPECT_EQ(points[0].TotalMarketValue, 3120 + 4200 + 4000);
    EXPECT_EQ(points[2].GoldPrice, 3300);
    EXPECT_EQ(points[2].SilverPrice, 46);
    // The candle charts keep the bars as the service sent them.
    EXPECT_EQ(FSeries->GoldDailyBars().size(), 7);
    EXPECT_EQ(FSeries->GoldDailyBars().first().ClosePrice, 3300);
}

TEST_F(PerformanceSeriesTest, DaysBeforeTheFirstTransactionAddNoPoint)
{
    // The only ledger row is dated 7 May, so the earlier weekdays of the month have no holdings to
    // value.
    Add(Row(Day(2024, 5, 7), "CONTRIBUTION", "CASH", 0, 500));
    ServeMonth();
    FSeries->LoadDailyPerformance(true);
    // Only 7, 8 and 9 May produce points, although the month range itself starts on 9 April.
    EXPECT_EQ(PointDates(),
              (std::vector<QDate> {QDate(2024, 5, 7), QDate(2024, 5, 8), QDate(2024, 5, 9)}));
    // Only the days from the first transaction on were asked for.
    EXPECT_EQ(FService.DailyRequests().front().From, QDate(2024, 5, 7));
}

TEST_F(PerformanceSeriesTest, LoadsThatCannotStartFailWithTheirMessage)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Arrange;
        bool ShowErrors;
        QString Message;
    };
    // The first case has an empty ledger. The second adds a row dated today, 10 May, while the
    // range ends on 9 May, so no completed close follows it. Rows from a case stay for the next
    // one, so the order of the cases matters.
    const TCase cases[] = {
        {"no transactions", [] {}, true,
         QStringLiteral("Enter at least one transaction before loading performance.")},
        {"the first transaction today",
         [&] { Add(Row(Day(2024, 5, 10), "CONTRIBUTION", "CASH", 0, 500)); }, false,
         QStringLiteral("There is no completed daily-close period after the first transaction.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Dialogs are cleared per case so that only this case's box is counted.
        FDialogs.Clear();
        c.Arrange();
        FSeries->LoadDailyPerformance(c.ShowErrors);
        EXPECT_EQ(FView.Status, c.Message);
        // A box is shown only when the load was asked to show errors, while the status line
        // carries the message either way.
        EXPECT_EQ(FDialogs.Texts(), c.ShowErrors ? QStringList {c.Message} : QStringList {});
        // Both failures happen before any request is made, and the page is put back to REFRESH and
        // not busy.
        EXPECT_TRUE(FService.DailyRequests().empty());
        EXPECT_FALSE(FSeries->PerformanceLoading());
        EXPECT_EQ(FView.RefreshCaption, QStringLiteral("REFRESH"));
        EXPECT_FALSE(FView.Busy);
    }
}

TEST_F(PerformanceSeriesTest, ARangeWithoutPairsIsAnErrorUnlessTheBackfillIsRunning)
{
    AddLedger();
    FService.SetBars(QStringLiteral("XAU"),
                     WeekdayBars(QDate(2024, 4, 9), QDate(2024, 5, 9), 3200));

    // Only gold bars exist, so no day has both closes.
    FSeries->LoadDailyPerformance(true);
    const QString noMatch
        = QStringLiteral("No matching gold and silver daily closes were returned for this range.");
    EXPECT_EQ(FView.Status, noMatch);
    EXPECT_EQ(FDialogs.Texts(), QStringList {noMatch});
    EXPECT_FALSE(FSeries->PerformanceLoaded());
    EXPECT_TRUE(FSeries->PerformanceNeedsRefresh());
    // The series is still handed to the view even though the load failed, so the candle chart can
    // draw its gold bars.
    EXPECT_TRUE(FView.Events.contains(QStringLiteral("series")));
    // The candle chart still has its bars.
    EXPECT_EQ(FSeries->GoldDailyBars().size(), 23);

    FDialogs.Clear();
    // Without gold bars and with a silver status that the load reads as a running backfill, the
    // missing pairs are reported as a wait. No box is shown and a reload is due.
    FService.SetBars(QStringLiteral("XAU"), {});
    FService.SetDailyStatus(QStringLiteral("XAG"), TDailyStatus {false, false, true});
    FSeries->LoadDailyPerformance(true);
    EXPECT_EQ(FView.Status,
              QStringLiteral("Daily performance history is still being filled by the "
                             "hourly server backfill. Refresh later."));
    EXPECT_TRUE(FDialogs.Shown().empty());
    EXPECT_TRUE(FSeries->LastPerformanceBackfillPending());
    EXPECT_FALSE(FSeries->LastPerformanceComplete());
    EXPECT_FALSE(FSeries->PerformanceLoaded());
    EXPECT_TRUE(FSeries->ReloadDue());
}

TEST_F(PerformanceSeriesTest, AFailingRequestLeavesThePreviousSeriesUntouched)
{
    AddLedger();
    ServeMonth();
    FSeries->LoadDailyPerformance(true);
    const TVTRPerformancePoints before = FSeries->Points();
    ASSERT_FALSE(before.isEmpty());

    ServeMonth(5000, 60);
    // This four-flag status makes the fake service fail the silver request with an HTTP 503
    // message.
    FService.SetDailyStatus(QStringLiteral("XAG"), TDailyStatus {false, false, true, true});
    FSeries->SetSelectedRange(TVTRPerformanceRange::prThreeMonths);
    // The range changes to three months here, yet the failed load leaves both the range's data and
    // the flags from the first load.
    FSeries->LoadDailyPerformance(true);

    const QString message = QStringLiteral("Vantrell API returned HTTP 503: Daily history offline");
    EXPECT_EQ(FView.Status, message);
    EXPECT_EQ(FDialogs.Texts(), QStringList {message});
    // The points and the gold bars from the one-month load survive unchanged, while 5,000 and 60
    // were what the failed load would have shown.
    ASSERT_EQ(FSeries->Points().size(), before.size());
    EXPECT_EQ(FSeries->Points().last().GoldPrice, before.last().GoldPrice);
    EXPECT_EQ(FSeries->GoldDailyBars().last().ClosePrice, 3200);
    EXPECT_TRUE(FSeries->PerformanceLoaded());
    EXPECT_TRUE(FSeries->LastPerformanceAllCacheHit());
    EXPECT_TRUE(FSeries->LastPerformanceComplete());
    EXPECT_FALSE(FSeries->LastPerformanceBackfillPending());
    EXPECT_EQ(FView.RefreshCaption, QStringLiteral("REFRESH"));
}

TEST_F(PerformanceSeriesTest, LossesShowInParenthesesInTheStatusAndSelectionTexts)
{
    // All 10,000 goes into 1 oz of gold, so there is no cash and silver is worth 0.
    Add(Row(Day(2024, 1, 2), "CONTRIBUTION", "CASH", 0, 10000));
    Add(Row(Day(2024, 1, 3), "BUY", "GOLD", 1, 10000));
    FService.SetBars(QStringLiteral("XAU"),
                     {Bar(QDate(2024, 5, 8), 9950), Bar(QDate(2024, 5, 9), 9875)});
    FService.SetBars(QStringLiteral("XAG"),
                     {Bar(QDate(2024, 5, 8), 30), Bar(QDate(2024, 5, 9), 31)});
    FSeries->LoadDailyPerformance(true);

    // At 9,875 the loss is 125, 1.25% of 10,000. Losses are written in parentheses, for the amount
    // and for the percent.
    EXPECT_EQ(FView.Status,
              QStringLiteral("1 month | 2 closes available | cached | latest May 9: "
                             "CA$9,875.00, gain CA$(125.00) ((1.25)%)"));
    // Index 1 is the second point, 9 May, and selecting it replaces the status with that day's
    // breakdown.
    FSeries->SelectPerformancePoint(1);
    EXPECT_EQ(FView.Status,
              QStringLiteral("2024-05-09 | Gold CA$9,875.00 | Silver CA$0.00 | Cash "
                             "CA$0.00 | Net invested CA$10,000.00 | Gain CA$(125.00) "
                             "((1.25)%)"));
    // The out-of-range indexes 2 and -1 leave the 9 May breakdown in place.
    FSeries->SelectPerformancePoint(2);
    FSeries->SelectPerformancePoint(-1);
    EXPECT_TRUE(FView.Status.startsWith(QStringLiteral("2024-05-09 | ")));

    // Marking stale replaces the line and raises the refresh flag without reloading.
    FSeries->MarkPerformanceStale();
    EXPECT_EQ(FView.Status,
              QStringLiteral("Transactions changed. Refresh the daily performance chart."));
    EXPECT_TRUE(FSeries->PerformanceNeedsRefresh());
}

TEST_F(PerformanceSeriesTest, ShowingThePageAgainReloadsAfterFifteenMinutes)
{
    AddLedger();
    ServeMonth();
    // A series that has never loaded is due at once.
    EXPECT_TRUE(FSeries->ReloadDue());
    FSeries->LoadDailyPerformance(false);
    // The clock is in milliseconds: at 14 minutes 59 seconds after the load no reload is due, and
    // one second later, at 15 minutes, it is.
    FClock.Advance((14 * 60 + 59) * 1000);
    EXPECT_FALSE(FSeries->ReloadDue());
    FClock.Advance(1000);
    EXPECT_TRUE(FSeries->ReloadDue());

    FSeries->LoadDailyPerformance(false);
    // A stale mark makes a reload due at once, even right after a load.
    FSeries->MarkPerformanceStale();
    EXPECT_TRUE(FSeries->ReloadDue());

    // Clear empties the points and bars and drops both the loaded flag and the refresh flag.
    FSeries->Clear();
    EXPECT_TRUE(FSeries->Points().isEmpty());
    EXPECT_TRUE(FSeries->GoldDailyBars().isEmpty());
    EXPECT_FALSE(FSeries->PerformanceLoaded());
    EXPECT_FALSE(FSeries->PerformanceNeedsRefresh());
    FSeries->UpdatePerformanceStatus();
    EXPECT_EQ(FView.Status, QStringLiteral("Daily closes have not been loaded."));
}

// The series replays the ledger once across all days; every point must be what the as-of
// summary of its day gives. The closes are weekday ones, so weekend and holiday rows are
// caught up on the next close, the year ends between two closes, and rows stored with a
// time part join one day after their date as the as-of summary has them.
TEST_F(PerformanceSeriesTest, EveryPointEqualsTheAsOfSummaryOfItsDay)
{
    // The replay ledger is written straight through the transactions store on the fixture's
    // connection.
    test::AddReplayLedger(*FTransactions, Connection());

    TVTRDailyBars gold;
    TVTRDailyBars silver;
    int n = 0;
    // Trading days only, so weekends and holidays fall between bars. Each price is a smooth
    // function of the bar's index so that every day differs, and the rate cycles through 97 steps.
    for (const QDate &day : test::TradingDays(QDate(2023, 11, 20), QDate(2024, 3, 8))) {
        TVTRDailyBar g;
        g.BarDate = DateToDateTime(day);
        g.ClosePrice = 2300 + 17.25 * std::sin(n / 9.0) + n * 0.4;
        g.USDCADRate = 1.25 + 0.0003 * (n % 97);
        gold.append(g);
        TVTRDailyBar s = g;
        s.ClosePrice = 29 + std::cos(n / 5.0);
        silver.append(s);
        ++n;
    }

    // The check is repeated in both base currencies, since the conversion rate enters the values
    // differently.
    for (const QString &currency : {QStringLiteral("CAD"), QStringLiteral("USD")}) {
        SCOPED_TRACE(currency.toStdString());
        // The build is called directly on ledger rows and bars, without the service or the view.
        const TVTRPerformanceSeriesBuild build
            = BuildPerformancePoints(FTransactions->LoadLedgerRows(), gold, silver, currency);
        // Every bar is valued, including days that give no point.
        EXPECT_EQ(build.Valuations, gold.size());
        // The bars start on 20 November, yet the first point is 1 December 2023, because earlier
        // days show no portfolio activity.
        EXPECT_EQ(DateTimeToDate(build.Points.first().PerformanceDate), QDate(2023, 12, 1));
        qsizetype next = 0;
        for (qsizetype i = 0; i < gold.size(); ++i) {
            const TVTRDailyBar &g = gold.at(i);
            const TVTRPortfolioSummary expected = FTransactions->CalculateSummaryAsOf(
                g.ClosePrice, silver.at(i).ClosePrice, g.USDCADRate, currency, g.BarDate);
            // A day is skipped only when its as-of summary shows no activity, which is how the
            // build decides too, so points and days stay aligned.
            if (!HasPortfolioActivity(expected))
                continue;
            ASSERT_LT(next, build.Points.size());
            const TVTRPortfolioPerformancePoint &p = build.Points.at(next++);
            SCOPED_TRACE(FormatIsoDate(g.BarDate).toStdString());
            // Each point carries its bar's own date, exactly, including the time part if it has
            // one.
            ASSERT_EQ(p.PerformanceDate, g.BarDate);
            EXPECT_EQ(p.GoldMarketValue, expected.GoldMarketValue);
            EXPECT_EQ(p.SilverMarketValue, expected.SilverMarketValue);
            EXPECT_EQ(p.CashBalance, expected.CashBalance);
            EXPECT_EQ(p.TotalMarketValue, expected.TotalMarketValue);
            EXPECT_EQ(p.NetContributions, expected.NetContributions);
            EXPECT_EQ(p.InvestmentGain, expected.InvestmentGain);
            EXPECT_EQ(p.InvestmentReturnPercent, expected.InvestmentReturnPercent);
        }
        // The build makes no points beyond those matched to days with activity.
        EXPECT_EQ(next, build.Points.size());
    }
}

} // namespace
} // namespace vtr
