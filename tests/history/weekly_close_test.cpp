/*
 * Tests the weekly-close feature: the Friday date helpers, the portfolio-activity check, and a
 * controller that either saves one picked Friday or syncs every Friday since the first ledger row
 * against a fake market service. Fixture tests start from HistoryTest's database, clock, dialogs
 * and view fakes, and SetUp builds a CAD controller. Most tests then add a three-row ledger and
 * pass a portfolio context before calling SaveWeeklyClose or SyncWeeklyCloses. Assertions read
 * back what the controller left behind: the dates the fake service was asked for, rows in
 * portfolio_snapshots, the dialogs shown, and the ordered view events and weekly title.
 */
#include "history_fixture.h"

#include "history/weekly_close.h"

#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;
using TWeekly = test::TVTRFakeMarketService::TWeekly;
using TWeeklyKind = test::TVTRFakeMarketService::TWeeklyKind;

// Prefix of every weekly title the view receives. Tests append the status part to it, so the
// spaces and the bar must match exactly.
const QString Title = QStringLiteral("  SAVED WEEKLY CLOSES  |  ");

// Builds a fake weekly answer of the given kind. The default prices and rate equal SetContext's
// defaults, so a test only overrides what it checks.
TWeekly Answer(TWeeklyKind AKind, double AGold = 3000, double ASilver = 40, double ARate = 1.35)
{
    TWeekly answer;
    answer.Kind = AKind;
    answer.Gold = AGold;
    answer.Silver = ASilver;
    answer.Rate = ARate;
    return answer;
}

// Each clock reads 23:59, so a late hour must not carry the helper into the next day. A Friday
// maps to itself, and other days step back; for example, Thursday 9 May 2024 goes back six days to
// 3 May.
TEST(FridayHelpersTest, MostRecentFridayStepsBackAcrossMonthAndYearEnds)
{
    struct TCase
    {
        QDate Today;
        QDate Expected;
    };
    // The cases cross a year end and both a leap February (3 March 2024 goes back to 1 March) and
    // a non-leap February (3 March 2022 goes back to 25 February).
    const TCase cases[] = {
        {QDate(2024, 5, 10), QDate(2024, 5, 10)}, // a Friday is its own
        {QDate(2024, 5, 9), QDate(2024, 5, 3)},
        {QDate(2022, 1, 1), QDate(2021, 12, 31)}, // Saturday after a year-end Friday
        {QDate(2024, 1, 4), QDate(2023, 12, 29)},
        {QDate(2022, 3, 3), QDate(2022, 2, 25)},
        {QDate(2024, 3, 3), QDate(2024, 3, 1)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Today.toString(Qt::ISODate).toStdString());
        const TVTRFixedClock clock(QDateTime(c.Today, QTime(23, 59)));
        EXPECT_EQ(FormatIsoDate(MostRecentFriday(clock)), c.Expected.toString(Qt::ISODate));
    }
}

// Day values count days, with a fraction for the time of day. Wednesday 29 December 2021 goes
// forward two days to the 31st, and Monday 26 February 2024 goes forward four days through the
// 29th to 1 March.
TEST(FridayHelpersTest, FirstFridayOnOrAfterStepsForwardAcrossMonthAndYearEnds)
{
    struct TCase
    {
        TDateTime Date;
        QDate Expected;
    };
    const TCase cases[] = {
        {Day(2024, 5, 3), QDate(2024, 5, 3)},
        {Day(2024, 5, 3) + 0.75, QDate(2024, 5, 3)}, // the time of day does not count
        {Day(2021, 12, 29), QDate(2021, 12, 31)},
        {Day(2022, 1, 1), QDate(2022, 1, 7)},
        {Day(2024, 2, 26), QDate(2024, 3, 1)},
        {Day(2024, 4, 27), QDate(2024, 5, 3)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(FormatIsoDate(c.Date).toStdString());
        EXPECT_EQ(FormatIsoDate(FirstFridayOnOrAfter(c.Date)), c.Expected.toString(Qt::ISODate));
    }
}

// Activity means holdings or cash flows, not valuations. Even 1e-9 oz of gold counts. A cash
// balance of 1e-8 lies within the tolerance, but an overdraft of -2e-8 lies beyond it. A market
// value with contributions alone does not count.
TEST(WeeklyCloseHelpersTest, ActivityNeedsMetalOrCashFlowsBeyondTheTolerance)
{
    struct TCase
    {
        const char *Name;
        TVTRPortfolioSummary Summary;
        bool Active;
    };
    // Starts from a default summary and applies one change, so each case differs from the empty
    // one only in the fields it sets.
    const auto with = [](auto AChange) {
        TVTRPortfolioSummary summary;
        AChange(summary);
        return summary;
    };
    const TCase cases[] = {
        {"empty", {}, false},
        {"a trace of gold", with([](auto &s) { s.GoldFineOunces = 1e-9; }), true},
        {"silver", with([](auto &s) { s.SilverFineOunces = 5; }), true},
        {"cash within the tolerance", with([](auto &s) { s.CashBalanceCAD = 1e-8; }), false},
        {"an overdraft", with([](auto &s) { s.CashBalanceCAD = -2e-8; }), true},
        {"a realised loss", with([](auto &s) { s.RealizedGainCAD = -0.01; }), true},
        {"net contributions", with([](auto &s) { s.NetContributionsCAD = 100; }), true},
        {"valuations alone", with([](auto &s) {
             s.TotalMarketValue = 100;
             s.ContributionsCAD = 100;
         }),
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HasPortfolioActivity(c.Summary), c.Active);
    }
}

// A ledger whose first row is on Wednesday 3 April 2024, and a controller whose context
// shows it (today is Friday 10 May 2024). The Fridays since are 5, 12, 19 and 26 April and
// 3 and 10 May.
class WeeklyCloseTest : public test::HistoryTest
{
protected:
    // The base SetUp must run first, because the controller is built from the base fixture's
    // Services().
    void SetUp() override
    {
        HistoryTest::SetUp();
        FController
            = std::make_unique<TVTRWeeklyCloseController>(Services(), QStringLiteral("CAD"));
    }

    // A contribution on the first day, a gold buy a day later and a silver buy a week later. With
    // the default Wednesday start, the first Friday is 5 April.
    void AddLedger(TDateTime AFirst = Day(2024, 4, 3))
    {
        Add(Row(AFirst, "CONTRIBUTION", "CASH", 0, 10000));
        Add(Row(AFirst + 1, "BUY", "GOLD", 1, 3000));
        Add(Row(AFirst + 7, "BUY", "SILVER", 100, 4000));
    }

    // Computes the summary from the whole ledger at the given prices. It hands the controller that
    // summary together with the same prices, currency, source and snapshot date. The tests pass a
    // snapshot date only on the manual path.
    void SetContext(const char *ACurrency = "CAD", const char *ASource = "SERVER",
                    double AGold = 3000, double ASilver = 40, double ARate = 1.35,
                    TDateTime ASnapshotDate = 0)
    {
        const QString currency = QString::fromLatin1(ACurrency);
        FController->SetPortfolioContext(
            FTransactions->CalculateSummary(AGold, ASilver, ARate, currency), AGold, ASilver, ARate,
            currency, QString::fromLatin1(ASource), ASnapshotDate);
    }

    void Active()
    {
        AddLedger();
        SetContext();
    }

    // Single yields text, so std::stoi parses the count back into an int.
    int RowCount() { return std::stoi(Single("SELECT COUNT(*) FROM portfolio_snapshots")); }

    // AFriday is an ISO date string. AColumns is pasted into the query text, so it may be an SQL
    // expression such as a || concatenation.
    std::string Stored(const char *AFriday, const char *AColumns)
    {
        const std::string sql = std::string("SELECT ") + AColumns
            + " FROM portfolio_snapshots WHERE snapshot_date = '" + AFriday + "'";
        return Single(sql.c_str());
    }

    // Writes a snapshot directly, bypassing the controller. Its marker prices of 1111 and 11 and
    // its rate of 1.3 let later checks tell a pre-stored row from one the controller wrote.
    void Store(TDateTime AFriday, const char *ASource)
    {
        TVTRPortfolioSnapshot s;
        s.SnapshotDate = AFriday;
        s.BaseCurrency = QStringLiteral("CAD");
        s.PriceSource = QString::fromLatin1(ASource);
        s.GoldSpotPrice = 1111;
        s.SilverSpotPrice = 11;
        s.UsdCadRate = 1.3;
        s.GoldSourceDate = s.SilverSourceDate = s.FxSourceDate = AFriday;
        FSnapshots->SaveSnapshot(s);
    }

    // Dates the fake service was asked for, in request order. Tests compare whole vectors, so the
    // direction of the walk is part of what is checked.
    std::vector<QDate> Requests() { return FService.WeeklyRequests(); }

    std::unique_ptr<TVTRWeeklyCloseController> FController;
};

// With no ledger rows the context shows no activity. Neither a save nor a forced sync reaches the
// view, dialogs or service, LastWeeklySyncCheck stays 0, and the source text asks for
// transactions.
TEST_F(WeeklyCloseTest, NothingHappensWithoutPortfolioActivity)
{
    SetContext();
    FController->SaveWeeklyClose(Day(2024, 5, 10));
    FController->SyncWeeklyCloses(true);
    EXPECT_TRUE(FDialogs.Shown().empty());
    EXPECT_TRUE(FView.Events.isEmpty());
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(FController->LastWeeklySyncCheck(), 0);
    EXPECT_EQ(FController->SourceText(Day(2024, 5, 10)),
              QStringLiteral("Enter transactions before saving a weekly close."));
}

// Saturday 4 May is not a Friday, and Friday 17 May lies after today, 10 May. Each shows exactly
// one warning, and nothing else reaches the view or the service.
TEST_F(WeeklyCloseTest, APickedDateThatIsNoPastFridayOnlyWarns)
{
    Active();
    struct TCase
    {
        TDateTime Picked;
        const char *Warning;
    };
    const TCase cases[] = {
        {Day(2024, 5, 4), "Weekly-close snapshots must use a Friday date."},
        {Day(2024, 5, 17), "A future weekly-close date cannot be saved."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Warning);
        // Clearing the dialogs per case makes the size check count only this case's dialog.
        FDialogs.Clear();
        FController->SaveWeeklyClose(c.Picked);
        ASSERT_EQ(FDialogs.Shown().size(), 1u);
        EXPECT_EQ(FDialogs.Shown().front().Kind, TVTRMessageKind::Warning);
        EXPECT_EQ(FDialogs.Shown().front().Text, QString::fromLatin1(c.Warning));
    }
    EXPECT_TRUE(FView.Events.isEmpty());
    EXPECT_TRUE(Requests().empty());
}

// The context is USD at 2200/30/1.36, but the service answers 10 May with 2250.5/29.75/1.3725. The
// stored row follows the service's answer. The +0.4 time part of the picked date still results in
// a request for 10 May.
TEST_F(WeeklyCloseTest, SavingTodaysFridayStoresTheValuationAtTheServerClose)
{
    AddLedger();
    SetContext("USD", "SERVER", 2200, 30, 1.36);
    FService.SetWeekly(QDate(2024, 5, 10), Answer(TWeeklyKind::Available, 2250.5, 29.75, 1.3725));

    FController->SaveWeeklyClose(Day(2024, 5, 10) + 0.4);

    EXPECT_EQ(Requests(), std::vector<QDate> {QDate(2024, 5, 10)});
    EXPECT_EQ(FDialogs.Texts(),
              QStringList {QStringLiteral("The weekly-close snapshot was saved.")});
    // The order of events is checked too: the caption and button change before the view goes busy,
    // and the history reloads before the view goes idle. The caption is restored before the source
    // text is refreshed.
    EXPECT_EQ(FView.Events,
              (QStringList {
                  QStringLiteral("save caption FETCHING..."),
                  QStringLiteral("save disabled"),
                  QStringLiteral("busy"),
                  QStringLiteral("history"),
                  QStringLiteral("idle"),
                  QStringLiteral("save caption SAVE WEEKLY CLOSE"),
                  QStringLiteral("source text"),
              }));

    // The expected values are recomputed as of 10 May at the service's prices, not the context's,
    // so they match what the controller stored.
    const TVTRPortfolioSummary expected = FTransactions->CalculateSummaryAsOf(
        2250.5, 29.75, 1.3725, QStringLiteral("USD"), Day(2024, 5, 10));
    QList<TVTRPortfolioSnapshot> items;
    FSnapshots->LoadSnapshots(&items, QStringLiteral("USD"), 52);
    ASSERT_EQ(items.size(), 1);
    const TVTRPortfolioSnapshot &s = items.first();
    EXPECT_EQ(s.PriceSource, QStringLiteral("SERVER"));
    EXPECT_EQ(s.GoldSpotPrice, 2250.5);
    EXPECT_EQ(s.UsdCadRate, 1.3725);
    EXPECT_EQ(s.FxSourceDate, Day(2024, 5, 10));
    // A server-path save marks the row as a market cache hit; the manual save below stores 0 in
    // that column.
    EXPECT_TRUE(s.MarketCacheHit);
    EXPECT_EQ(s.SilverFineOunces, 100);
    EXPECT_EQ(s.GoldCostBase, expected.GoldCostBase);
    EXPECT_EQ(s.CashBalance, expected.CashBalance);
    EXPECT_EQ(s.TotalMarketValue, expected.TotalMarketValue);
    EXPECT_EQ(s.SilverUnrealizedGain, expected.SilverUnrealizedGain);
    EXPECT_EQ(s.CashAllocationPercent, expected.CashAllocationPercent);
}

// A manual context with a snapshot date offers that Friday's fallback prices in the source text,
// even with the lowercase "manual". Other Fridays get the general hint. A rate of 0 makes the save
// fail with an error before any row is written, and the caption and busy flag end up back at rest.
TEST_F(WeeklyCloseTest, TheManualPathSavesWithoutARequestOnlyWithARate)
{
    AddLedger();
    SetContext("CAD", "manual", 3100, 41, 0, Day(2024, 5, 3) + 0.5);
    EXPECT_EQ(FController->SourceText(Day(2024, 5, 3)),
              QStringLiteral("Manual fallback ready for 2024-05-03  |  Gold CA$3,100.00  |  Silver "
                             "CA$41.00"));
    EXPECT_EQ(FController->SourceText(Day(2024, 4, 26)),
              QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                             "performance uses historical closes."));

    FController->SaveWeeklyClose(Day(2024, 5, 3));
    EXPECT_EQ(FDialogs.Texts(),
              QStringList {
                  QStringLiteral("A USD/CAD rate is required to save the manual weekly close.")});
    EXPECT_EQ(FDialogs.Shown().front().Kind, TVTRMessageKind::Error);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("SAVE WEEKLY CLOSE"));
    EXPECT_FALSE(FView.Busy);

    FDialogs.Clear();
    // This time the snapshot date is midnight on 3 May rather than noon; the stored source dates
    // read 2024-05-03 either way.
    SetContext("CAD", "MANUAL", 3100, 41, 1.36, Day(2024, 5, 3));
    FController->SaveWeeklyClose(Day(2024, 5, 3));
    EXPECT_EQ(FDialogs.Texts(),
              QStringList {QStringLiteral("The weekly-close snapshot was saved.")});
    EXPECT_TRUE(Requests().empty());
    // The manual row keeps the context's prices and rate, uses the Friday for all three source
    // dates, and records no cache hit. Its fetch time is the clock's UTC now.
    EXPECT_EQ(Stored("2024-05-03",
                     "price_source || ' ' || gold_spot_price || ' ' || "
                     "silver_spot_price || ' ' || usd_cad_rate || ' ' || "
                     "gold_source_date || ' ' || silver_source_date || ' ' || "
                     "fx_source_date || ' ' || market_cache_hit"),
              "MANUAL 3100.0 41.0 1.36 2024-05-03 2024-05-03 2024-05-03 0");
    EXPECT_EQ(Stored("2024-05-03", "market_fetched_utc"),
              FormatIsoUtc(FClock.NowUtc()).toStdString());

    // Another Friday is fetched from the service.
    FController->SaveWeeklyClose(Day(2024, 4, 26));
    // The manual context covers only its own Friday; 26 April still goes to the service and is
    // stored as SERVER.
    EXPECT_EQ(Requests(), std::vector<QDate> {QDate(2024, 4, 26)});
    EXPECT_EQ(Stored("2024-04-26", "price_source"), "SERVER");
}

// 29 March is a past Friday but comes before the first ledger row on 3 April, so nothing is saved.
TEST_F(WeeklyCloseTest, AFridayBeforeTheFirstTransactionIsRefused)
{
    Active();
    FController->SaveWeeklyClose(Day(2024, 3, 29));
    EXPECT_EQ(FDialogs.Texts(),
              QStringList {QStringLiteral(
                  "There were no portfolio transactions on or before the selected Friday.")});
    EXPECT_EQ(RowCount(), 0);
}

// The first save stores 3 May at 3000. With the default answer now 3500, a second save asks before
// it replaces the row. "No" keeps 3000 and restores the caption. "Yes" overwrites in place, so the
// table still holds one row.
TEST_F(WeeklyCloseTest, ReplacingAStoredFridayNeedsAYes)
{
    Active();
    FController->SaveWeeklyClose(Day(2024, 5, 3));
    FService.SetDefaultWeekly(Answer(TWeeklyKind::Available, 3500));
    FDialogs.Clear();

    FDialogs.QueueAnswer(false);
    FController->SaveWeeklyClose(Day(2024, 5, 3));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_TRUE(FDialogs.Shown().front().Question);
    EXPECT_EQ(FDialogs.Shown().front().Text,
              QStringLiteral("A portfolio snapshot already exists for May 3, 2024.\n\nReplace it "
                             "with the newly calculated weekly-close values?"));
    EXPECT_EQ(Stored("2024-05-03", "gold_spot_price"), "3000.0");
    EXPECT_EQ(FView.SaveCaption, QStringLiteral("SAVE WEEKLY CLOSE"));

    FDialogs.Clear();
    FDialogs.QueueAnswer(true);
    FController->SaveWeeklyClose(Day(2024, 5, 3));
    EXPECT_EQ(FDialogs.Texts().last(), QStringLiteral("The weekly-close snapshot was updated."));
    EXPECT_EQ(Stored("2024-05-03", "gold_spot_price"), "3500.0");
    EXPECT_EQ(RowCount(), 1);
}

// A pending answer with a message shows that message, and a missing one shows a stock backfill
// notice, both as information. A failing service shows its HTTP error as an error. Every case
// saves no row and ends with the view idle, the caption restored and the source text refreshed.
TEST_F(WeeklyCloseTest, AnUnavailableOrFailedCloseIsReportedAndNothingIsSaved)
{
    Active();
    struct TCase
    {
        const char *Name;
        TWeekly Answer;
        TVTRMessageKind Kind;
        QString Text;
    };
    TWeekly pending = Answer(TWeeklyKind::Pending);
    pending.Message = QStringLiteral("The weekly close for 2024-05-03 is still being filled.");
    const TCase cases[] = {
        {"with the service's message", pending, TVTRMessageKind::Information, pending.Message},
        {"without a message", Answer(TWeeklyKind::Missing), TVTRMessageKind::Information,
         QStringLiteral("The selected weekly close is still being filled by the hourly historical "
                        "backfill process.")},
        {"a failing service", Answer(TWeeklyKind::Failing), TVTRMessageKind::Error,
         QStringLiteral("Vantrell API returned HTTP 503: Service under maintenance")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FDialogs.Clear();
        // Clearing the events makes the last three checked below belong to this case.
        FView.Events.clear();
        FService.SetWeekly(QDate(2024, 5, 3), c.Answer);
        FController->SaveWeeklyClose(Day(2024, 5, 3));
        ASSERT_EQ(FDialogs.Shown().size(), 1u);
        EXPECT_EQ(FDialogs.Shown().front().Kind, c.Kind);
        EXPECT_EQ(FDialogs.Shown().front().Text, c.Text);
        EXPECT_EQ(RowCount(), 0);
        EXPECT_EQ(
            FView.Events.mid(FView.Events.size() - 3),
            (QStringList {QStringLiteral("idle"), QStringLiteral("save caption SAVE WEEKLY CLOSE"),
                          QStringLiteral("source text")}));
    }
}

// A full pass asks for every Friday from the latest back to the first one on or after the first
// ledger row. A Wednesday 3 April start gives six Fridays from 10 May down to 5 April, and a
// Friday 12 April start gives five. Each one is added, so the title reads "N added, 0 recent
// refreshed".
TEST_F(WeeklyCloseTest, TheSyncWalksFromTheLatestFridayBackToTheFirst)
{
    struct TCase
    {
        const char *Name;
        TDateTime First;
        std::vector<QDate> Requested;
    };
    const TCase cases[] = {
        {"a Wednesday start begins two days later",
         Day(2024, 4, 3),
         {QDate(2024, 5, 10), QDate(2024, 5, 3), QDate(2024, 4, 26), QDate(2024, 4, 19),
          QDate(2024, 4, 12), QDate(2024, 4, 5)}},
        {"a Friday start includes that Friday",
         Day(2024, 4, 12),
         {QDate(2024, 5, 10), QDate(2024, 5, 3), QDate(2024, 4, 26), QDate(2024, 4, 19),
          QDate(2024, 4, 12)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both tables are emptied, so each case sees only its own ledger and stores from scratch.
        Exec("DELETE FROM transactions; DELETE FROM portfolio_snapshots");
        FService.ClearRequests();
        AddLedger(c.First);
        SetContext();
        TVTRWeeklyCloseController controller(Services(), QStringLiteral("CAD"));
        // The new controller takes the summary FController computed from this case's ledger.
        controller.SetPortfolioContext(FController->CurrentSummary(), 3000, 40, 1.35,
                                       QStringLiteral("CAD"), QStringLiteral("SERVER"), 0);
        controller.SyncWeeklyCloses(false);
        EXPECT_EQ(Requests(), c.Requested);
        EXPECT_EQ(RowCount(), static_cast<int>(c.Requested.size()));
        EXPECT_EQ(FView.WeeklyTitle,
                  Title + QStringLiteral("%1 added, 0 recent refreshed").arg(c.Requested.size()));
        // A completed pass records the clock's local now as its check time and clears the loading
        // flag.
        EXPECT_EQ(controller.LastWeeklySyncCheck(), FClock.NowLocal());
        EXPECT_FALSE(controller.WeeklySyncLoading());
    }
}

TEST_F(WeeklyCloseTest, EverySyncedFridayHoldsTheAsOfSummaryAtItsClose)
{
    // Sales on both sides of a year end, a withdrawal, and a different close each Friday.
    Add(Row(Day(2023, 11, 28), "CONTRIBUTION", "CASH", 0, 20000));
    Add(Row(Day(2023, 11, 29), "BUY", "GOLD", 2, 5000));
    Add(Row(Day(2023, 12, 6), "BUY", "SILVER", 300, 9000));
    Add(Row(Day(2023, 12, 20), "SELL", "GOLD", 0.5, 1500));
    Add(Row(Day(2024, 1, 10), "SELL", "SILVER", 50, 1400));
    Add(Row(Day(2024, 2, 14), "WITHDRAWAL", "CASH", 0, 800));
    Add(Row(Day(2024, 3, 8), "BUY", "GOLD", 0.25, 700));
    // Each Friday gets prices derived from its date. For example, 5 January 2024 gives gold
    // 2000+5=2005, silver 20+5/4=21.25 and a rate of 1.3+1/100=1.31. A row stored with another
    // Friday's prices or summary would therefore disagree.
    for (QDate friday(2023, 12, 1); friday <= QDate(2024, 5, 10); friday = friday.addDays(7))
        FService.SetWeekly(friday,
                           Answer(TWeeklyKind::Available, 2000 + friday.dayOfYear(),
                                  20 + friday.day() / 4.0, 1.3 + friday.month() / 100.0));
    SetContext("USD");
    FController->SyncWeeklyCloses(false);

    QList<TVTRPortfolioSnapshot> items;
    FSnapshots->LoadSnapshots(&items, QStringLiteral("USD"), 52);
    // The first row, on Tuesday 28 November, makes 1 December the first Friday; from there to 10
    // May inclusive there are 24 Fridays.
    ASSERT_EQ(items.size(), 24);
    for (const TVTRPortfolioSnapshot &s : items) {
        SCOPED_TRACE(FormatIsoDate(s.SnapshotDate).toStdString());
        // Recomputing as of each stored date at its stored prices checks that sales, the
        // withdrawal and the later buy count only from the day they happened.
        const TVTRPortfolioSummary expected
            = FTransactions->CalculateSummaryAsOf(s.GoldSpotPrice, s.SilverSpotPrice, s.UsdCadRate,
                                                  QStringLiteral("USD"), s.SnapshotDate);
        EXPECT_EQ(s.GoldFineOunces, expected.GoldFineOunces);
        EXPECT_EQ(s.SilverFineOunces, expected.SilverFineOunces);
        EXPECT_EQ(s.GoldCostBase, expected.GoldCostBase);
        EXPECT_EQ(s.SilverCostBase, expected.SilverCostBase);
        EXPECT_EQ(s.CashBalance, expected.CashBalance);
        EXPECT_EQ(s.RealizedGain, expected.RealizedGain);
        EXPECT_EQ(s.GoldMarketValue, expected.GoldMarketValue);
        EXPECT_EQ(s.SilverMarketValue, expected.SilverMarketValue);
        EXPECT_EQ(s.TotalMarketValue, expected.TotalMarketValue);
        EXPECT_EQ(s.GoldUnrealizedGain, expected.GoldUnrealizedGain);
        EXPECT_EQ(s.SilverUnrealizedGain, expected.SilverUnrealizedGain);
        EXPECT_EQ(s.GoldAllocationPercent, expected.GoldAllocationPercent);
        EXPECT_EQ(s.CashAllocationPercent, expected.CashAllocationPercent);
    }
}

// After a full pass every Friday is stored. A forced later pass asks again only for 10 May, 3 May
// and 26 April, and overwrites them with the new 3600 answer, while 19 April keeps 3000. The pass
// first shows a "checking cached Fridays..." title.
TEST_F(WeeklyCloseTest, LaterSyncsFetchOnlyTheThreeMostRecentFridays)
{
    Active();
    FController->SyncWeeklyCloses(false);
    FService.ClearRequests();
    FService.SetDefaultWeekly(Answer(TWeeklyKind::Available, 3600));
    FView.Events.clear();

    FController->SyncWeeklyCloses(true);
    EXPECT_EQ(Requests(),
              (std::vector<QDate> {QDate(2024, 5, 10), QDate(2024, 5, 3), QDate(2024, 4, 26)}));
    EXPECT_EQ(FView.WeeklyTitle, Title + QStringLiteral("3 recent Fridays refreshed"));
    EXPECT_EQ(FView.Events.first(),
              QStringLiteral("title ") + Title + QStringLiteral("checking cached Fridays..."));
    EXPECT_TRUE(FView.Events.contains(QStringLiteral("history")));
    EXPECT_EQ(Stored("2024-04-26", "gold_spot_price"), "3600.0");
    EXPECT_EQ(Stored("2024-04-19", "gold_spot_price"), "3000.0");
}

// Manual rows are pre-stored on 3 May, a recent Friday, and on 12 April, an older one. The sync
// asks for the three recent Fridays and the unstored 19 and 5 April, but skips 12 April. Adding 10
// May, 26 April, 19 April and 5 April makes "4 added", and replacing 3 May makes "1 recent
// refreshed".
TEST_F(WeeklyCloseTest, ManualClosesAreReplacedOnlyOnTheRecentFridays)
{
    Active();
    Store(Day(2024, 5, 3), "MANUAL");
    Store(Day(2024, 4, 12), "MANUAL");
    FController->SyncWeeklyCloses(false);
    EXPECT_EQ(Stored("2024-05-03", "price_source || ' ' || gold_spot_price"), "SERVER 3000.0");
    EXPECT_EQ(Stored("2024-04-12", "price_source || ' ' || gold_spot_price"), "MANUAL 1111.0");
    EXPECT_EQ(Requests(),
              (std::vector<QDate> {QDate(2024, 5, 10), QDate(2024, 5, 3), QDate(2024, 4, 26),
                                   QDate(2024, 4, 19), QDate(2024, 4, 5)}));
    EXPECT_EQ(FView.WeeklyTitle, Title + QStringLiteral("4 added, 1 recent refreshed"));
}

// Title priority: Fridays waiting for backfill win, with "Friday" or "Fridays" by count. Otherwise
// the title gives the recent refresh count, or "up to date" when no recent Friday got a close.
TEST_F(WeeklyCloseTest, TheTitleReportsWhatThePassMet)
{
    struct TCase
    {
        const char *Name;
        // Fridays stored before the pass.
        std::vector<TDateTime> Stored;
        std::vector<std::pair<QDate, TWeeklyKind>> Answers;
        QString Title;
    };
    const std::vector<TDateTime> all = {Day(2024, 4, 5),  Day(2024, 4, 12), Day(2024, 4, 19),
                                        Day(2024, 4, 26), Day(2024, 5, 3),  Day(2024, 5, 10)};
    const TCase cases[] = {
        {"one Friday waiting",
         {},
         {{QDate(2024, 5, 10), TWeeklyKind::Pending}},
         Title + QStringLiteral("1 Friday waiting for hourly backfill")},
        {"two Fridays waiting win over added ones",
         {},
         {{QDate(2024, 5, 10), TWeeklyKind::Pending}, {QDate(2024, 4, 12), TWeeklyKind::Pending}},
         Title + QStringLiteral("2 Fridays waiting for hourly backfill")},
        {"one recent Friday refreshed",
         all,
         {{QDate(2024, 5, 10), TWeeklyKind::Missing}, {QDate(2024, 5, 3), TWeeklyKind::Missing}},
         Title + QStringLiteral("1 recent Friday refreshed")},
        {"nothing new",
         all,
         {{QDate(2024, 5, 10), TWeeklyKind::Missing},
          {QDate(2024, 5, 3), TWeeklyKind::Missing},
          {QDate(2024, 4, 26), TWeeklyKind::Missing}},
         Title + QStringLiteral("up to date")},
    };
    AddLedger();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Exec("DELETE FROM portfolio_snapshots");
        for (TDateTime friday : c.Stored)
            Store(friday, "SERVER");
        // A fresh fake service per case keeps answers and request logs apart. The client and the
        // services bundle are rebuilt around it, and everything else comes from the fixture.
        test::TVTRFakeMarketService service;
        for (const auto &[friday, kind] : c.Answers)
            service.SetWeekly(friday, Answer(kind));
        const TVTRMarketClient client(FClock, service.Origin(), 5000, 5000);
        TVTRPortfolioHistoryServices services
            = {*FSnapshots, *FTransactions, client,  FClock,        FFormat,
               FDialogs,    FView,          nullptr, LedgerSource()};
        TVTRWeeklyCloseController controller(services, QStringLiteral("CAD"));
        PassContext(controller);
        controller.SyncWeeklyCloses(false);
        EXPECT_EQ(FView.WeeklyTitle, c.Title);
    }
    // None of these passes shows a dialog; the sync reports through the title.
    EXPECT_TRUE(FDialogs.Shown().empty());
}

// The failure on 26 April stops the pass after 10 May and 3 May have been stored. No dialog
// appears, the history still reloads, and the title carries the service's error.
TEST_F(WeeklyCloseTest, AFailingRequestDefersThePassAndKeepsWhatWasSaved)
{
    Active();
    FService.SetWeekly(QDate(2024, 4, 26), Answer(TWeeklyKind::Failing));
    FController->SyncWeeklyCloses(false);
    EXPECT_EQ(FView.WeeklyTitle,
              Title
                  + QStringLiteral(
                      "sync deferred: Vantrell API returned HTTP 503: Service under maintenance"));
    EXPECT_EQ(Requests(),
              (std::vector<QDate> {QDate(2024, 5, 10), QDate(2024, 5, 3), QDate(2024, 4, 26)}));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_TRUE(FView.Events.contains(QStringLiteral("history")));
    EXPECT_TRUE(FDialogs.Shown().empty());

    // A close sent without its source dates is an invalid answer too.
    Exec("DELETE FROM portfolio_snapshots");
    // A default-built answer replaces the failing one for 26 April, so 3 May's undated answer is
    // the first invalid one the forced pass meets. Only 10 May is stored before the pass defers.
    FService.SetWeekly(QDate(2024, 4, 26), TWeekly());
    TWeekly undated;
    undated.WithoutSourceDates = true;
    FService.SetWeekly(QDate(2024, 5, 3), undated);
    FController->SyncWeeklyCloses(true);
    EXPECT_EQ(
        FView.WeeklyTitle,
        Title + QStringLiteral("sync deferred: Server weekly-close source dates are required."));
    EXPECT_EQ(RowCount(), 1);
}

// Each answer for 3 May names a different week ending. The sync defers with a message naming both
// dates. The 10 May row stored earlier stays, and nothing with the 9999 marker price is stored,
// whether under 3 May or under the answered date.
TEST_F(WeeklyCloseTest, ACloseOfAnotherDayThanTheFridayAskedForStoresNothing)
{
    struct TRow
    {
        const char *Name;
        QDate Answered;
    };
    const TRow rows[] = {
        {"the week before", QDate(2024, 4, 26)},
        {"a Thursday", QDate(2024, 5, 2)},
        {"a Friday to come", QDate(2099, 1, 2)},
    };
    Active();
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        Exec("DELETE FROM portfolio_snapshots");
        TWeekly wrong;
        wrong.Gold = 9999;
        wrong.AnsweredWeekEnding = row.Answered;
        FService.SetWeekly(QDate(2024, 5, 3), wrong);
        FController->SyncWeeklyCloses(true);
        EXPECT_EQ(FView.WeeklyTitle,
                  Title
                      + QStringLiteral("sync deferred: The Vantrell API returned the weekly close "
                                       "of %1 when 2024-05-03 was asked for.")
                            .arg(row.Answered.toString(Qt::ISODate)));
        // Only the Friday answered before it is stored, under its own date.
        EXPECT_EQ(Single("SELECT group_concat(snapshot_date) FROM portfolio_snapshots"),
                  "2024-05-10");
        EXPECT_EQ(Single("SELECT COUNT(*) FROM portfolio_snapshots WHERE gold_spot_price = 9999"),
                  "0");
    }
}

// A pending 10 May followed by a failing 3 May defers the pass but leaves WeeklyBackfillPending
// set. The retry therefore waits five minutes rather than fifteen. At 299000 ms (4 minutes 59
// seconds) an unforced sync asks for nothing; one second later it asks for both again.
TEST_F(WeeklyCloseTest, AFailureAfterAFridayWaitingForBackfillDefersForFiveMinutesOnly)
{
    Active();
    FService.SetWeekly(QDate(2024, 5, 10), Answer(TWeeklyKind::Pending));
    FService.SetWeekly(QDate(2024, 5, 3), Answer(TWeeklyKind::Failing));
    FController->SyncWeeklyCloses(false);
    EXPECT_EQ(FView.WeeklyTitle,
              Title
                  + QStringLiteral(
                      "sync deferred: Vantrell API returned HTTP 503: Service under maintenance"));
    EXPECT_EQ(Requests(), (std::vector<QDate> {QDate(2024, 5, 10), QDate(2024, 5, 3)}));
    EXPECT_TRUE(FController->WeeklyBackfillPending());
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(FDialogs.Shown().empty());

    FService.ClearRequests();
    FClock.Advance((4 * 60 + 59) * 1000);
    FController->SyncWeeklyCloses(false);
    EXPECT_TRUE(Requests().empty());
    FClock.Advance(1000);
    FController->SyncWeeklyCloses(false);
    EXPECT_EQ(Requests(), (std::vector<QDate> {QDate(2024, 5, 10), QDate(2024, 5, 3)}));
}

TEST_F(WeeklyCloseTest, AnUnreachableServiceDefersWithTheTransportMessage)
{
    Active();
    // A port that was just free: nothing listens there.
    QString origin;
    {
        test::TVTRFakeMarketService closed;
        origin = closed.Origin();
    }
    const TVTRMarketClient client(FClock, origin, 2000, 2000);
    TVTRPortfolioHistoryServices services
        = {*FSnapshots, *FTransactions, client,  FClock,        FFormat,
           FDialogs,    FView,          nullptr, LedgerSource()};
    TVTRWeeklyCloseController controller(services, QStringLiteral("CAD"));
    controller.SetPortfolioContext(FController->CurrentSummary(), 3000, 40, 1.35,
                                   QStringLiteral("CAD"), QStringLiteral("SERVER"), 0);
    controller.SyncWeeklyCloses(false);
    const QString prefix = Title + QStringLiteral("sync deferred: ");
    // The transport text itself is not pinned; the checks require only that some message follows
    // the prefix and that backfill is not marked pending.
    EXPECT_TRUE(FView.WeeklyTitle.startsWith(prefix)) << FView.WeeklyTitle.toStdString();
    EXPECT_GT(FView.WeeklyTitle.size(), prefix.size());
    EXPECT_FALSE(controller.WeeklyBackfillPending());
    EXPECT_EQ(RowCount(), 0);
}

// Unforced syncs are gated on the time since the last check: 15 minutes after a complete pass, or
// 5 minutes after a pass that met a pending Friday. Forcing skips the gate. Each case builds a new
// controller, so its first pass sets its own check time.
TEST_F(WeeklyCloseTest, UnforcedSyncsWaitFifteenMinutesOrFiveWhileABackfillRuns)
{
    struct TCase
    {
        const char *Name;
        bool Pending;
        int Minutes;
        bool Force;
        bool Runs;
    };
    const TCase cases[] = {
        {"10 minutes after a complete pass", false, 10, false, false},
        {"14 minutes 59 after a complete pass", false, 14, false, false},
        {"15 minutes after a complete pass", false, 15, false, true},
        {"4 minutes after a pass that met a backfill", true, 4, false, false},
        {"5 minutes after a pass that met a backfill", true, 5, false, true},
        {"forced at once", false, 0, true, true},
    };
    Active();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Earlier cases advanced the clock, so each case resets it to 10 May before its first
        // pass.
        SetToday(2024, 5, 10);
        FService.SetWeekly(QDate(2024, 5, 10),
                           Answer(c.Pending ? TWeeklyKind::Pending : TWeeklyKind::Available));
        TVTRWeeklyCloseController controller(Services(), QStringLiteral("CAD"));
        controller.SetPortfolioContext(FController->CurrentSummary(), 3000, 40, 1.35,
                                       QStringLiteral("CAD"), QStringLiteral("SERVER"), 0);
        controller.SyncWeeklyCloses(false);
        EXPECT_EQ(controller.WeeklyBackfillPending(), c.Pending);
        const TDateTime firstCheck = controller.LastWeeklySyncCheck();
        FView.WeeklyTitle = QStringLiteral("unchanged");
        FService.ClearRequests();

        // The 14-minute case gets 59 more seconds, which leaves it one second short of fifteen
        // minutes.
        FClock.Advance(c.Minutes * 60000LL + (c.Minutes == 14 ? 59000 : 0));
        controller.SyncWeeklyCloses(c.Force);
        EXPECT_EQ(!Requests().empty(), c.Runs);
        EXPECT_EQ(FView.WeeklyTitle != QStringLiteral("unchanged"), c.Runs);
        // With no time advanced, a forced run records the same instant again, so the check time is
        // compared only when the clock moved.
        if (c.Minutes > 0) {
            EXPECT_EQ(controller.LastWeeklySyncCheck() != firstCheck, c.Runs);
        }
    }
}

// With the snapshot table gone, the sync throws EVTRDatabaseError to the caller. Even so, the
// loading flag is cleared and the check time is recorded.
TEST_F(WeeklyCloseTest, ADatabaseErrorEndsTheSyncAndReachesTheCaller)
{
    Active();
    Exec("DROP TABLE portfolio_snapshots");
    EXPECT_THROW(FController->SyncWeeklyCloses(false), EVTRDatabaseError);
    EXPECT_FALSE(FController->WeeklySyncLoading());
    EXPECT_EQ(FController->LastWeeklySyncCheck(), FClock.NowLocal());
}

// 10 May is pre-stored as manual, and a trigger rejects 19 April, the fourth Friday the pass
// stores. After the error, 10 May still holds its manual 1111, and no other Friday is stored. The
// history is not reloaded, and no dialog appears.
TEST_F(WeeklyCloseTest, ADatabaseErrorPartWayThroughThePassStoresNoneOfIt)
{
    Active();
    Store(Day(2024, 5, 10), "MANUAL");
    // The pass stores the Fridays latest first; the engine refuses the fourth.
    Exec("CREATE TRIGGER refuse_one_friday BEFORE INSERT ON portfolio_snapshots WHEN "
         "NEW.snapshot_date = '2024-04-19' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    FView.Events.clear();
    EXPECT_EQ(test::ErrorOf([&] { FController->SyncWeeklyCloses(false); }),
              QStringLiteral("refused by the test"));
    EXPECT_EQ(Single("SELECT group_concat(snapshot_date || ' ' || price_source || ' ' || "
                     "gold_spot_price) FROM portfolio_snapshots"),
              "2024-05-10 MANUAL 1111.0");
    EXPECT_FALSE(FView.Events.contains(QStringLiteral("history")));
    EXPECT_FALSE(FController->WeeklySyncLoading());
    EXPECT_TRUE(FDialogs.Shown().empty());

    // Nothing of the failed pass is lost for good: the next one fetches every Friday again.
    Exec("DROP TRIGGER refuse_one_friday");
    FService.ClearRequests();
    FController->SyncWeeklyCloses(true);
    // With the trigger gone, a forced pass asks for all six Fridays. It adds five, and it counts
    // the manual 10 May row as the one recent Friday refreshed.
    EXPECT_EQ(Requests().size(), 6u);
    EXPECT_EQ(RowCount(), 6);
    EXPECT_EQ(FView.WeeklyTitle, Title + QStringLiteral("5 added, 1 recent refreshed"));
}

} // namespace
} // namespace vtr
