#include "market/market_text.h"

#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(MarketText, QuotePricesKeepTheSignAndBaseAmountsUseParentheses)
{
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    const TVTRRegionalFormat german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatQuotePrice(31.2, QStringLiteral("USD"), english), QStringLiteral("US$31.20"));
    EXPECT_EQ(FormatQuotePrice(3312.456, QStringLiteral("cad"), german),
              QStringLiteral("CA$3.312,46"));
    EXPECT_EQ(FormatQuotePrice(-5, QStringLiteral("CAD"), english), QStringLiteral("CA$-5.00"));
    EXPECT_EQ(FormatBaseAmount(-1234.5, QStringLiteral("CAD"), english),
              QStringLiteral("CA$(1,234.50)"));
    EXPECT_EQ(FormatBaseAmount(1234.5, QStringLiteral("usd"), german),
              QStringLiteral("US$1.234,50"));
}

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
    EXPECT_EQ(FormatRetrievedTime(july, french),
              french.Locale().monthName(7, QLocale::ShortFormat) + QStringLiteral(" 17, 2:05 pm"));
}

TEST(MarketText, RetrievedTimeWithoutAValueIsJustNow)
{
    const TVTRRegionalFormat english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatRetrievedTime(0, english), QStringLiteral("just now"));
    EXPECT_EQ(FormatRetrievedTime(-3, english), QStringLiteral("just now"));
}

} // namespace
} // namespace vtr
