/*
 * Checks the table model for weekly plan history: nine fixed columns whose header and cell texts
 * come from the plan fields, a PlanIdRole that gives each row's plan ID from any column, and
 * per-column text alignment. QAbstractItemModelTester in fatal mode checks the model's signals and
 * index consistency while SetPlans replaces the rows.
 */
#include "planning/plan_history_model.h"

#include "support/model_texts.h"
#include "support/qt_printers.h"
#include "support/test_values.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace vtr {
namespace {

const TVTRRegionalFormat English(QLocale(QStringLiteral("en_US")));

// The ID doubles as the day in July 2026, so Plan(10) gets 2026-07-10.
TVTRWeeklyPlanRecord Plan(qint64 AID, const char *AStatus)
{
    TVTRWeeklyPlanRecord plan;
    plan.ID = AID;
    plan.PlanDate = test::Day(2026, 7, int(AID));
    plan.BaseCurrency = QStringLiteral("CAD");
    plan.ContributionAmount = 200;
    plan.RecommendedGoldAmount = 120;
    plan.ActualGoldAmount = 100;
    plan.Status = QString::fromLatin1(AStatus);
    return plan;
}

TEST(WeeklyPlanHistoryModel, RowsCarryCellsIdsAndAlignment)
{
    TVTRWeeklyPlanHistoryModel model(English);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 9);

    model.SetPlans({Plan(17, "AWAITING_CSV"), Plan(10, "COMPLETED")});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(test::HeaderTexts(model),
              QStringList({"Plan date", "Contribution", "Plan gold", "Actual gold", "Gold variance",
                           "Plan silver", "Actual silver", "Silver variance", "Status"}));
    // Rows keep the given order, so row 1 is plan 10; its gold variance 100 - 120 shows as
    // CA$-20.00, and silver amounts left at zero show CA$0.00.
    EXPECT_EQ(test::RowTexts(model, 1),
              QStringList({"2026-07-10", "CA$200.00", "CA$120.00", "CA$100.00", "CA$-20.00",
                           "CA$0.00", "CA$0.00", "CA$0.00", "Completed"}));
    // An awaiting plan shows a dash instead of an actual amount.
    EXPECT_EQ(model.index(0, 3).data().toString(), "-");
    EXPECT_EQ(model.index(0, 0).data(TVTRWeeklyPlanHistoryModel::PlanIdRole).toLongLong(), 17);
    EXPECT_EQ(model.index(1, 8).data(TVTRWeeklyPlanHistoryModel::PlanIdRole).toLongLong(), 10);

    // Only the horizontal bits are compared, so any vertical alignment the model adds does not
    // matter.
    const auto alignment = [&](int AColumn) {
        return model.index(0, AColumn).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
            & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignLeft);
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ(alignment(column), Qt::AlignRight) << column;
    EXPECT_EQ(alignment(8), Qt::AlignLeft);

    // An empty list clears every row.
    model.SetPlans({});
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace vtr
