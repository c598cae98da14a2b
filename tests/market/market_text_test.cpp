/*
 * Checks the text that market data turns into: the retrieved time, the four market-bar cells, and
 * the status line. Tests that convert times pin the process to Eastern time with
 * TVTRScopedTimeZone, so converting UTC to local time gives fixed answers. Number and month
 * formats come from a TVTRRegionalFormat built around a QLocale. Table-driven rows pair each input
 * with the exact expected text, and SCOPED_TRACE names the row that failed.
 */
#include "market/market_text.h"

#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <optional>

namespace vtr {
namespace {

TEST(MarketText, RetrievedTimeReadsInLocalTimeOnATwelveHourClock)
{
    const test::TVTRScopedTimeZone zone(test::EasternTimeZone);
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    const TVTRRegionalFormat french(QLocale(QLocale::French, QLocale::France));
    struct TRow
    {
        const char *Utc;
        const char *English;
    };
    // July is four hours behind UTC and January five. For example, 18:05Z becomes 2:05 pm, 04:30Z
    // becomes 12:30 am (the midnight hour shows as 12), and 17:07Z in January becomes 12:07 pm.
    const TRow rows[] = {
        {"2026-07-17T18:05:00Z", "Jul 17, 2:05 pm"},
        {"2026-07-17T13:05:59Z", "Jul 17, 9:05 am"},
        {"2026-07-17T04:30:00Z", "Jul 17, 12:30 am"},
        {"2026-07-17T16:00:00Z", "Jul 17, 12:00 pm"},
        // The local day is still the sixteenth.
        {"2026-07-17T03:59:00Z", "Jul 16, 11:59 pm"},
        {"2026-01-02T17:07:00Z", "Jan 2, 12:07 pm"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Utc);
        TDateTime utc = 0;
        ASSERT_TRUE(TryParseIsoUtc(QString::fromLatin1(row.Utc), utc));
        EXPECT_EQ(FormatRetrievedTime(utc, english), QString::fromLatin1(row.English));
    }
    TDateTime july = 0;
    ASSERT_TRUE(TryParseIsoUtc(QStringLiteral("2026-07-17T18:05:00Z"), july));
    // Only the month name follows the French locale. The day-first order and the "2:05 pm" clock
    // stay the same.
    EXPECT_EQ(FormatRetrievedTime(july, french),
              french.Locale().monthName(7, QLocale::ShortFormat) + QStringLiteral(" 17, 2:05 pm"));
}

TEST(MarketText, RetrievedTimeWithoutAValueIsJustNow)
{
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Zero and negative times both count as missing and read "just now".
    EXPECT_EQ(FormatRetrievedTime(0, english), QStringLiteral("just now"));
    EXPECT_EQ(FormatRetrievedTime(-3, english), QStringLiteral("just now"));
}

// What a cell shows: its text, or "(kept)" when it keeps the text it had.
QStringList CellTexts(const TVTRMarketBarQuotes &AQuotes)
{
    // A cell left empty (nullopt) keeps the text it already had. The cells are always read in the
    // order gold, silver, ratio, exchange.
    QStringList texts;
    for (const std::optional<QString> &cell :
         {AQuotes.Gold, AQuotes.Silver, AQuotes.Ratio, AQuotes.Exchange})
        texts << cell.value_or(QStringLiteral("(kept)"));
    return texts;
}

TEST(MarketText, ResetQuotesNameTheBaseCurrencyOnlyOnTheMetals)
{
    // The metal cells end with the base currency, while the ratio and rate cells end with a bare
    // em dash.
    EXPECT_EQ(CellTexts(MarketBarResetQuotes(QStringLiteral("CAD"))),
              (QStringList {QStringLiteral("GOLD \u2014 CAD"), QStringLiteral("SILVER \u2014 CAD"),
                            QStringLiteral("G/S RATIO \u2014"), QStringLiteral("USD/CAD \u2014")}));
}

TEST(MarketText, BarQuotesShowOnlyTheQuotesASnapshotHas)
{
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    const TVTRRegionalFormat german(QLocale(QLocale::German, QLocale::Germany));
    const QString kept = QStringLiteral("(kept)");
    struct TRow
    {
        const char *Name;
        TVTRMarketSnapshot Snapshot;
        const TVTRRegionalFormat &Format;
        QStringList Cells;
    };
    const auto snapshot = [](const char *ACurrency, bool AHasGold, double AGold, bool AHasSilver,
                             double ASilver, bool AHasRate, double ARate) {
        TVTRMarketSnapshot result;
        result.QuoteCurrency = QString::fromLatin1(ACurrency);
        result.HasGoldPrice = AHasGold;
        result.GoldPrice = AGold;
        result.HasSilverPrice = AHasSilver;
        result.SilverPrice = ASilver;
        result.HasUSDCADRate = AHasRate;
        result.USDCADRate = ARate;
        return result;
    };
    // The ratio is gold over silver: 3300 / 40 = 82.50, and 2412.5 / 30.15 ≈ 80.0166, shown as
    // 80,02. The rate always has four decimals, so 1.36789 becomes 1,3679. The currency prefix
    // follows the quote currency, CA$ or US$, in every locale shown.
    const TRow rows[] = {
        {"every quote",
         snapshot("CAD", true, 3300, true, 40, true, 1.365),
         english,
         {QStringLiteral("GOLD CA$3,300.00"), QStringLiteral("SILVER CA$40.00"),
          QStringLiteral("G/S RATIO 82.50"), QStringLiteral("USD/CAD 1.3650")}},
        {"decimal comma",
         snapshot("USD", true, 2412.5, true, 30.15, true, 1.36789),
         german,
         {QStringLiteral("GOLD US$2.412,50"), QStringLiteral("SILVER US$30,15"),
          QStringLiteral("G/S RATIO 80,02"), QStringLiteral("USD/CAD 1,3679")}},
        {"gold only: no ratio",
         snapshot("CAD", true, 3300, false, 0, false, 0),
         english,
         {QStringLiteral("GOLD CA$3,300.00"), kept, kept, kept}},
        {"silver only: no ratio",
         snapshot("CAD", false, 0, true, 40, false, 0),
         english,
         {kept, QStringLiteral("SILVER CA$40.00"), kept, kept}},
        // A silver price flagged but not above 0 would divide by zero.
        {"zero silver price",
         snapshot("CAD", true, 3300, true, 0, false, 0),
         english,
         {QStringLiteral("GOLD CA$3,300.00"), QStringLiteral("SILVER CA$0.00"), kept, kept}},
        {"rate only",
         snapshot("CAD", false, 0, false, 0, true, 1.4),
         english,
         {kept, kept, kept, QStringLiteral("USD/CAD 1.4000")}},
        {"no data",
         snapshot("CAD", false, 3300, false, 40, false, 1.4),
         english,
         {kept, kept, kept, kept}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CellTexts(FormatMarketBarQuotes(row.Snapshot, row.Format)), row.Cells);
    }
}

TEST(MarketText, MarketStatusSaysWhereTheQuotesCameFromAndWhetherTheRefreshWasPartial)
{
    const test::TVTRScopedTimeZone zone(test::EasternTimeZone);
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    TDateTime retrieved = 0;
    ASSERT_TRUE(TryParseIsoUtc(QStringLiteral("2026-07-17T18:05:00Z"), retrieved));
    struct TRow
    {
        const char *Name;
        TDateTime Retrieved;
        bool FromCache;
        QString Warning;
        QString Status;
    };
    // A warning adds "partial refresh" only to a live quote, not to a cached one. A warning made
    // only of whitespace counts as no warning, and a zero retrieval time reads "just now".
    const TRow rows[] = {
        {"live", retrieved, false, QString(), QStringLiteral("Updated live spot Jul 17, 2:05 pm")},
        {"cached", retrieved, true, QString(), QStringLiteral("Cached live spot Jul 17, 2:05 pm")},
        {"live with a warning", retrieved, false, QStringLiteral("Silver unavailable"),
         QStringLiteral("Updated live spot Jul 17, 2:05 pm - partial refresh")},
        {"cached with a warning", retrieved, true, QStringLiteral("Silver unavailable"),
         QStringLiteral("Cached live spot Jul 17, 2:05 pm")},
        {"blank warning", retrieved, false, QStringLiteral("  \t"),
         QStringLiteral("Updated live spot Jul 17, 2:05 pm")},
        {"no fetch time", 0, false, QString(), QStringLiteral("Updated live spot just now")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FormatMarketStatus(row.Retrieved, row.FromCache, row.Warning, english),
                  row.Status);
    }
}

} // namespace
} // namespace vtr
