/*
 * Checks the texts and roles of two history list models under the en-CA format. The weekly model
 * keeps snapshots in the order given and renders source and money in the chosen currency. The
 * performance model shows points newest first and maps each row back to its position in the list.
 * QAbstractItemModelTester runs in fatal mode, so any break of the model contract aborts the test.
 */
#include "support/qt_printers.h"

#include "history/history_list_models.h"
#include "support/model_texts.h"
#include "support/test_values.h"

#include <QAbstractItemModelTester>
#include <QLocale>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::Day;
using test::HeaderTexts;
using test::RowTexts;

const TVTRRegionalFormat Format {QLocale(QStringLiteral("en_CA"))};

// Silver, cash and gains are fixed, and the total is derived: for gold 3200, that is 3200 + 4100 −
// 250.5 = 7049.50. Unrealized shows 200 − 1300 = −1100 as CA$(1,100.00).
TVTRPortfolioSnapshot Snapshot(qint64 AId, TDateTime ADate, const char *ASource, double AGold)
{
    TVTRPortfolioSnapshot s;
    s.ID = AId;
    s.SnapshotDate = ADate;
    s.PriceSource = QString::fromLatin1(ASource);
    s.GoldMarketValue = AGold;
    s.SilverMarketValue = 4100;
    s.CashBalance = -250.5;
    s.TotalMarketValue = AGold + 4100 - 250.5;
    s.GoldUnrealizedGain = 200;
    s.SilverUnrealizedGain = -1300;
    return s;
}

TEST(WeeklyHistoryModelTest, RowsKeepTheGivenOrderWithSourceAndMoneyTexts)
{
    TVTRWeeklyHistoryModel model(Format);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetSnapshots({Snapshot(7, Day(2024, 4, 26), "SERVER", 3200),
                        Snapshot(9, Day(2024, 5, 3), "manual", 3250)},
                       QStringLiteral("CAD"));

    EXPECT_EQ(HeaderTexts(model),
              (QStringList {"Week", "Source", "Gold", "Silver", "Cash", "Total", "Unrealized"}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(RowTexts(model, 0),
              (QStringList {"2024-04-26", "API", "CA$3,200.00", "CA$4,100.00", "CA$(250.50)",
                            "CA$7,049.50", "CA$(1,100.00)"}));
    EXPECT_EQ(RowTexts(model, 1)[1], QStringLiteral("Manual"));
    // UserRole holds the snapshot ID on any column, so row 1 column 3 gives 9.
    EXPECT_EQ(model.index(1, 3).data(Qt::UserRole).toLongLong(), 9);
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    // A second call replaces both the rows and the currency, so USD values show with US$.
    model.SetSnapshots({Snapshot(3, Day(2024, 5, 3), "SERVER", 100)}, QStringLiteral("USD"));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(RowTexts(model, 0)[2], QStringLiteral("US$100.00"));
}

TEST(PerformanceListModelTest, TheNewestPointComesFirstAndRemembersItsPosition)
{
    TVTRPerformancePoints points;
    for (int day = 6; day <= 8; ++day) {
        TVTRPortfolioPerformancePoint point;
        point.PerformanceDate = Day(2024, 5, day);
        // The values come from day 8 for row 0: gold 3008, total 7018, gain −482, and return −6.5
        // + 0.08 = −6.42, shown as (6.42)%.
        point.GoldMarketValue = 3000 + day;
        point.SilverMarketValue = 4000;
        point.CashBalance = 10;
        point.TotalMarketValue = 7010 + day;
        point.NetContributions = 7500;
        point.InvestmentGain = -490 + day;
        point.InvestmentReturnPercent = -6.5 + day / 100.0;
        points.append(point);
    }
    TVTRPerformanceListModel model(Format);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetPoints(points, QStringLiteral("CAD"));

    EXPECT_EQ(HeaderTexts(model),
              (QStringList {"Date", "Gold", "Silver", "Cash", "Portfolio", "Net Invested", "Gain",
                            "Return"}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(RowTexts(model, 0),
              (QStringList {"2024-05-08", "CA$3,008.00", "CA$4,000.00", "CA$10.00", "CA$7,018.00",
                            "CA$7,500.00", "CA$(482.00)", "(6.42)%"}));
    EXPECT_EQ(RowTexts(model, 2)[0], QStringLiteral("2024-05-06"));
    // PointIndex turns a display row into a list position: row 0 is the last point (2), and a row
    // past the end gives −1.
    EXPECT_EQ(model.PointIndex(0), 2);
    EXPECT_EQ(model.PointIndex(2), 0);
    EXPECT_EQ(model.PointIndex(3), -1);
    // Here UserRole carries the point's list position, not an ID.
    EXPECT_EQ(model.index(0, 4).data(Qt::UserRole).toLongLong(), 2);
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model.index(0, 7).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    // An empty list leaves no rows, and the tester checks the reset.
    model.SetPoints({}, QStringLiteral("CAD"));
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace vtr
