/*
 * Checks that the TVTRLedgerRows returned by LoadLedgerRows gives the same answers as the
 * repository working on the stored table: whole-ledger summaries, the first transaction date, the
 * entries handed to an as-of visitor, and each row's fields in newest-first order. Each test
 * builds the mixed ledger first and only then loads the rows, so the asserted counts and positions
 * depend on that order. Append is also checked as a way to rebuild the same rows one transaction
 * at a time.
 */
#include "ledger_fixture.h"

#include "support/qt_printers.h"
#include "support/test_values.h"

#include "ledger/ledger_rows.h"
#include "ledger/transaction_repository.h"

#include <gtest/gtest.h>

#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;

class LedgerRowsTest : public test::LedgerTest
{
protected:
    // A ledger that exercises the replay's order: sales at average cost, two rows on one
    // day, a USD row, and rows stored by hand with a time and with blanks before the date.
    void AddMixedLedger()
    {
        // Seven rows go in through Add and two as raw stored text below, giving the nine rows the
        // tests count.
        Add(Row(Day(2025, 1, 6), "CONTRIBUTION", "CASH", 0, 5000));
        Add(Row(Day(2025, 1, 7), "BUY", "GOLD", 1, 2000));
        Add(Row(Day(2025, 1, 7), "BUY", "SILVER", 40, 1200));
        // Stored in USD at 1.41 CAD per USD, so the loaded AmountCAD is 900 × 1.41 = 1269.
        TVTRTransaction usd = Row(Day(2025, 3, 2), "BUY", "GOLD", 0.5, 900);
        usd.TransactionCurrency = QStringLiteral("USD");
        usd.CadPerUsdRate = 1.41;
        usd.FeeAmount = 12.5;
        usd.Source = QStringLiteral("SGB_CSV");
        usd.ExternalID = QStringLiteral("SGB-17");
        usd.Description = QStringLiteral("Gold ½ oz — Maple");
        Add(usd);
        Add(Row(Day(2025, 6, 30), "SELL", "GOLD", 0.75, 2100));
        Add(Row(Day(2026, 2, 3), "WITHDRAWAL", "CASH", 0, 300));
        Add(Row(Day(2026, 5, 4), "SELL", "SILVER", 10, 420));
        // Its time part makes this row join the as-of figures on 2 March 2026, a day after its
        // calendar date.
        test::InsertStoredRow(FDatabase.Connection(), "2026-03-01T18:00:00", "CONTRIBUTION", "CASH",
                              0, 77);
        // The leading blank makes the text sort before every date, so the row comes last in
        // newest-first order yet still reads back as 1 April 2026.
        test::InsertStoredRow(FDatabase.Connection(), " 2026-04-01", "CONTRIBUTION", "CASH", 0, 11);
    }
};

TEST_F(LedgerRowsTest, ValuesExactlyAsTheStoredLedgerIsSummarised)
{
    AddMixedLedger();
    const TVTRLedgerRows rows = Repository().LoadLedgerRows();
    ASSERT_EQ(rows.Count(), 9);
    struct TCase
    {
        double Gold;
        double Silver;
        double Rate;
        const char *Currency;
    };
    // Covers CAD display, USD at 1.37, and USD with a zero rate, where converted amounts become 0.
    // Summarise gets the fixture clock's today so that its year-to-date figures use the same day
    // as CalculateSummary.
    for (const TCase &c :
         {TCase {3100, 41, 1.37, "CAD"}, TCase {2300, 30.5, 1.37, "USD"}, TCase {0, 0, 0, "USD"}}) {
        SCOPED_TRACE(c.Currency);
        test::ExpectSummary(rows.Summarise(c.Gold, c.Silver, c.Rate,
                                           QString::fromLatin1(c.Currency), FClock.TodayValue()),
                            Repository().CalculateSummary(c.Gold, c.Silver, c.Rate,
                                                          QString::fromLatin1(c.Currency)));
    }
    EXPECT_EQ(rows.FirstTransactionDate(), Repository().GetFirstTransactionDate());
}

TEST_F(LedgerRowsTest, HandsOverTheRowsEachAsOfDayIncludes)
{
    AddMixedLedger();
    const TVTRLedgerRows rows = Repository().LoadLedgerRows();
    // Flattens each visited entry into numbers, with the enums cast through int, so one EXPECT_EQ
    // compares everything either source handed over and the order it came in.
    const auto entries = [&](const auto &ARead, std::optional<TDateTime> AUpTo) {
        std::vector<std::vector<double>> seen;
        ARead(AUpTo, [&](const TVTRLedgerEntry &AEntry) {
            seen.push_back({AEntry.TransactionDate, AEntry.FirstAsOfDate, double(int(AEntry.Kind)),
                            double(int(AEntry.Asset)), AEntry.FineOunces, AEntry.AmountCAD,
                            AEntry.CashEffectCAD});
        });
        return seen;
    };
    // Both adapters take the same arguments, so entries() drives the rows object and the
    // repository in the same way.
    const auto fromRows = [&](auto AUpTo, const auto &AVisit) { rows.VisitEntries(AUpTo, AVisit); };
    const auto fromStore
        = [&](auto AUpTo, const auto &AVisit) { Repository().ReadLedgerEntries(AUpTo, AVisit); };
    // The days around the rows stored by hand: the time makes its row join a day late.
    for (const std::optional<TDateTime> upTo :
         {std::optional<TDateTime>(), std::optional<TDateTime>(Day(2025, 1, 7)),
          std::optional<TDateTime>(Day(2026, 3, 1)), std::optional<TDateTime>(Day(2026, 3, 2)),
          std::optional<TDateTime>(Day(2026, 3, 31))}) {
        SCOPED_TRACE(upTo ? FormatIsoDate(*upTo).toStdString() : std::string("every row"));
        const auto expected = entries(fromStore, upTo);
        // Keeps the comparison from passing on two empty lists; every listed day includes at least
        // the 6 January 2025 contribution.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(entries(fromRows, upTo), expected);
    }
}

TEST_F(LedgerRowsTest, RowsComeBackAsStoredNewestFirst)
{
    AddMixedLedger();
    // Rows of the other portfolio are left out, so the count stays nine.
    test::LedgerTest::AddOtherPortfolio(); // never read
    const TVTRLedgerRows rows = Repository().LoadLedgerRows();
    ASSERT_EQ(rows.Count(), 9);
    // Newest first by the stored text, so the row with blanks before its date comes last; on
    // 7 January the silver purchase was stored last.
    EXPECT_EQ(rows.Transaction(0).TransactionType, QStringLiteral("SELL"));
    // By stored text, 0 is the 4 May 2026 sale, 1 the 18:00 contribution, 4 the USD buy, 5 and 6
    // the two 7 January buys, and 8 the blank-prefixed row.
    EXPECT_EQ(rows.Transaction(5).AssetCode, QStringLiteral("SILVER"));
    EXPECT_EQ(rows.Transaction(6).AssetCode, QStringLiteral("GOLD"));
    // On equal dates the row with the higher ID, stored later, comes first.
    EXPECT_GT(rows.ID(5), rows.ID(6));
    EXPECT_EQ(rows.Transaction(8).TransactionDate, Day(2026, 4, 1));

    const TVTRTransaction usd = rows.Transaction(4);
    EXPECT_EQ(usd.TransactionDate, Day(2025, 3, 2));
    EXPECT_EQ(usd.TransactionCurrency, QStringLiteral("USD"));
    EXPECT_EQ(usd.CadPerUsdRate, 1.41);
    EXPECT_EQ(usd.FeeAmount, 12.5);
    EXPECT_EQ(usd.AmountCAD, 900 * 1.41);
    EXPECT_EQ(usd.Source, QStringLiteral("SGB_CSV"));
    EXPECT_EQ(usd.ExternalID, QStringLiteral("SGB-17"));
    EXPECT_EQ(usd.Description, QStringLiteral("Gold ½ oz — Maple"));
    // A NULL external id and a hand-written row's default source.
    EXPECT_EQ(rows.Transaction(1).ExternalID, QString());
    // Index 1 is the hand-inserted 18:00 contribution: its NULL external id reads back as an empty
    // string, and its source is the default MANUAL.
    EXPECT_EQ(rows.Transaction(1).Source, QStringLiteral("MANUAL"));

    // Appending each loaded transaction to an empty rows object must keep ID, type, description
    // and cash effect at the same positions.
    TVTRLedgerRows copied;
    for (int row = 0; row < rows.Count(); ++row)
        copied.Append(rows.Transaction(row));
    for (int row = 0; row < rows.Count(); ++row) {
        const TVTRTransaction a = rows.Transaction(row);
        const TVTRTransaction b = copied.Transaction(row);
        EXPECT_EQ(b.ID, a.ID);
        EXPECT_EQ(b.TransactionType, a.TransactionType);
        EXPECT_EQ(b.Description, a.Description);
        EXPECT_EQ(b.CashEffectCAD, a.CashEffectCAD);
    }
}

} // namespace
} // namespace vtr
