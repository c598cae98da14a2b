#include "ledger_fixture.h"

#include "ledger/ledger_replay.h"

#include <cmath>
#include <optional>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::ExpectSummary;
using test::InsertStoredRow;

class LedgerReplayTest : public test::LedgerTest
{
protected:
    SQLite::Database &Connection() { return FDatabase.Connection(); }

    std::vector<TVTRLedgerEntry> Entries()
    {
        std::vector<TVTRLedgerEntry> entries;
        Repository().ReadLedgerEntries(
            std::nullopt, [&](const TVTRLedgerEntry &AEntry) { entries.push_back(AEntry); });
        return entries;
    }

    double ContributionsAsOf(TDateTime ADay)
    {
        return Repository()
            .CalculateSummaryAsOf(0, 0, 0, QStringLiteral("CAD"), ADay)
            .ContributionsCAD;
    }
};

TEST_F(LedgerReplayTest, ARowJoinsOnTheFirstDayWhoseAsOfSummaryIncludesIt)
{
    struct TCase
    {
        const char *Stored;
        // The day the year-to-date figures count the row on.
        TDateTime Calendar;
        TDateTime FirstAsOf;
    };
    const TCase cases[] = {
        {"2024-05-07", Day(2024, 5, 7), Day(2024, 5, 7)},
        {"2024-05-07T10:00:00", Day(2024, 5, 7), Day(2024, 5, 8)},
        {"2024-05-07T00:00:00.000Z", Day(2024, 5, 7), Day(2024, 5, 8)},
        {"2024-05-07 ", Day(2024, 5, 7), Day(2024, 5, 8)},
        {"2024-12-31T08:00:00-05:00", Day(2024, 12, 31), Day(2025, 1, 1)},
        // A leading blank sorts before every date.
        {" 2024-05-07", Day(2024, 5, 7), Day(1899, 12, 31)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Stored);
        Exec("DELETE FROM transactions");
        InsertStoredRow(Connection(), c.Stored, "CONTRIBUTION", "CASH", 0, 100);
        const std::vector<TVTRLedgerEntry> entries = Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(FormatIsoDate(entries[0].TransactionDate), FormatIsoDate(c.Calendar));
        EXPECT_EQ(entries[0].FirstAsOfDate, c.FirstAsOf);
        EXPECT_EQ(ContributionsAsOf(c.FirstAsOf), 100);
        if (c.FirstAsOf > 1) {
            EXPECT_EQ(ContributionsAsOf(c.FirstAsOf - 1), 0);
        }
    }
}

// Every field of every day, year-to-date figures included, on the weekday closes around a
// year end.
TEST_F(LedgerReplayTest, EveryDayEqualsTheAsOfSummaryOfThatDay)
{
    AddOtherPortfolio();
    test::AddReplayLedger(Repository(), Connection());
    // Stored with leading blanks, these rows sort before every date: the as-of summaries
    // include both from the start, but count the sale in the year to date only from its
    // own date, 20 February 2024.
    InsertStoredRow(Connection(), " 2023-11-15", "BUY", "GOLD", 1, 2000);
    InsertStoredRow(Connection(), " 2024-02-20", "SELL", "GOLD", 0.5, 1260);

    TVTRLedgerReplay replay(Entries());
    int n = 0;
    for (const QDate &date : test::TradingDays(QDate(2023, 11, 27), QDate(2024, 3, 8))) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const TDateTime day = DateToDateTime(date);
        const double gold = 2600 + 11.5 * std::sin(n / 7.0);
        const double silver = 29 + std::cos(n / 5.0);
        const double rate = 1.31 + 0.0007 * (n % 13);
        ++n;
        TVTRPortfolioSummary replayed = replay.AdvanceTo(day);
        ValuePortfolioSummary(replayed, gold, silver, rate, QStringLiteral("CAD"));
        ExpectSummary(
            replayed,
            Repository().CalculateSummaryAsOf(gold, silver, rate, QStringLiteral("CAD"), day));
    }

    // The ledger meets the cases it is meant to: sales on 1 January, on 9 January and the
    // early one on 20 February count in 2024, the Friday sale with a time part does not.
    const TVTRPortfolioSummary end = replay.AdvanceTo(Day(2024, 3, 8));
    EXPECT_EQ(end.RealizedDisposalCountYtd, 3);
    const TVTRPortfolioSummary firstWorkday
        = Repository().CalculateSummaryAsOf(0, 0, 0, QStringLiteral("CAD"), Day(2024, 1, 2));
    EXPECT_EQ(firstWorkday.RealizedDisposalCountYtd, 1);
}

} // namespace
} // namespace vtr
