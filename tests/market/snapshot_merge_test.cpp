/*
 * Checks how MergeMarketSnapshot folds an incoming TVTRMarketSnapshot into the one already held.
 * Each test builds a full current snapshot with FullSnapshot, merges a partial incoming one into
 * it, and then checks the fields. When the currency matches, ignoring case, the quotes the
 * incoming snapshot lacks survive. When the currency differs, the stored quotes are dropped.
 */
#include "market/snapshot_merge.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Every quote is present and every time is set, so a test can tell which fields the merge kept and
// which it replaced. The warning text lets a test see whether the incoming warning replaces it.
TVTRMarketSnapshot FullSnapshot(const QString &ACurrency)
{
    TVTRMarketSnapshot snapshot;
    snapshot.QuoteCurrency = ACurrency;
    snapshot.HasGoldPrice = true;
    snapshot.GoldPrice = 3300;
    snapshot.GoldQuoteUTC = 46220.5;
    snapshot.HasSilverPrice = true;
    snapshot.SilverPrice = 40;
    snapshot.SilverQuoteUTC = 46220.5;
    snapshot.HasUSDCADRate = true;
    snapshot.USDCADRate = 1.37;
    snapshot.USDCADRateDate = 46220.25;
    snapshot.RetrievedUTC = 46220.5;
    snapshot.WarningMessage = QStringLiteral("old warning");
    return snapshot;
}

TEST(SnapshotMerge, QuotesTheNewSnapshotLacksStayAsTheyWere)
{
    TVTRMarketSnapshot current = FullSnapshot(QStringLiteral("CAD"));
    TVTRMarketSnapshot incoming;
    // Lower case is deliberate: the merge still treats this as the same currency and keeps the
    // stored spelling.
    incoming.QuoteCurrency = QStringLiteral("cad");
    incoming.HasGoldPrice = true;
    incoming.GoldPrice = 3400;
    incoming.GoldQuoteUTC = 46221.25;
    incoming.RetrievedUTC = 46221.5;

    MergeMarketSnapshot(current, incoming);

    EXPECT_EQ(current.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_TRUE(current.HasGoldPrice);
    EXPECT_EQ(current.GoldPrice, 3400);
    EXPECT_EQ(current.GoldQuoteUTC, 46221.25);
    EXPECT_TRUE(current.HasSilverPrice);
    EXPECT_EQ(current.SilverPrice, 40);
    EXPECT_EQ(current.SilverQuoteUTC, 46220.5);
    EXPECT_TRUE(current.HasUSDCADRate);
    EXPECT_EQ(current.USDCADRate, 1.37);
    EXPECT_EQ(current.USDCADRateDate, 46220.25);
    EXPECT_EQ(current.RetrievedUTC, 46221.5);
    // The incoming snapshot has no warning, and the old warning does not carry over.
    EXPECT_EQ(current.WarningMessage, QString());
}

TEST(SnapshotMerge, AnOlderSnapshotDoesNotMoveTheRetrievedTimeBack)
{
    TVTRMarketSnapshot current = FullSnapshot(QStringLiteral("CAD"));
    TVTRMarketSnapshot incoming;
    incoming.QuoteCurrency = QStringLiteral("CAD");
    incoming.HasUSDCADRate = true;
    incoming.USDCADRate = 1.36;
    // Earlier than the current 46220.5, so the retrieved time must stay where it is even though
    // the rate is taken.
    incoming.RetrievedUTC = 46219;
    incoming.WarningMessage = QStringLiteral("rate only");

    MergeMarketSnapshot(current, incoming);

    EXPECT_EQ(current.USDCADRate, 1.36);
    EXPECT_EQ(current.GoldPrice, 3300);
    EXPECT_EQ(current.RetrievedUTC, 46220.5);
    EXPECT_EQ(current.WarningMessage, QStringLiteral("rate only"));
}

TEST(SnapshotMerge, AnotherCurrencyStartsFromAnEmptySnapshot)
{
    TVTRMarketSnapshot current = FullSnapshot(QStringLiteral("CAD"));
    TVTRMarketSnapshot incoming;
    // A different currency, so the stored CAD quotes are dropped rather than merged.
    incoming.QuoteCurrency = QStringLiteral("USD");
    incoming.HasSilverPrice = true;
    incoming.SilverPrice = 29;
    incoming.RetrievedUTC = 46219;

    MergeMarketSnapshot(current, incoming);

    // The incoming spelling becomes the snapshot's currency, and the quotes it lacks end up absent
    // with zero values.
    EXPECT_EQ(current.QuoteCurrency, QStringLiteral("USD"));
    EXPECT_FALSE(current.HasGoldPrice);
    EXPECT_EQ(current.GoldPrice, 0);
    EXPECT_TRUE(current.HasSilverPrice);
    EXPECT_EQ(current.SilverPrice, 29);
    EXPECT_FALSE(current.HasUSDCADRate);
    EXPECT_EQ(current.USDCADRate, 0);
    // The CAD snapshot's later fetch time belongs to quotes that are gone.
    EXPECT_EQ(current.RetrievedUTC, 46219);
}

} // namespace
} // namespace vtr
