/*
 * Tests TVTRWholeTextDelegate through a QTreeView set up by ShowRecordList over a two-column text
 * model. A cell whose text is cut shows its whole text as a tooltip, and a whole one shows none.
 * KeepColumnsFitted widens columns to their widest text while the list has room, falls back to the
 * model's widths when it has not, and refits when rows are reset.
 */
#include "core/record_table_model.h"
#include "ui/list_cells.h"
#include "ui/page_builders.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Rows of texts under two columns: "Date" (80) and "Amount" (70).
class TTextModel final : public TVTRRecordTableModel
{
public:
    TTextModel()
        : TVTRRecordTableModel(
            {{QStringLiteral("Date"), 80}, {QStringLiteral("Amount"), 70, NumberColumnAlignment}})
    { }

    // A model reset, so the list drops its rows and fitted columns are worked out again from the
    // new texts.
    void SetRows(QList<QStringList> ARows)
    {
        beginResetModel();
        FRows = std::move(ARows);
        endResetModel();
    }

protected:
    int RecordCount() const override { return static_cast<int>(FRows.size()); }
    QString CellText(int ARow, int AColumn) const override { return FRows.at(ARow).at(AColumn); }
    QVariant RowKey(int ARow) const override { return ARow; }

private:
    QList<QStringList> FRows;
};

class ListCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShowRecordList(&FList, &FModel);
        // The first amount is far too long for 70 pixels and the second fits, giving one cut cell
        // and one whole cell.
        FModel.SetRows({{QStringLiteral("2024-01-05"), QStringLiteral("CA$9,999,999.99")},
                        {QStringLiteral("2024-01-06"), QStringLiteral("CA$1.00")}});
        FList.resize(600, 200);
        FList.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
    }

    void TearDown() override { QToolTip::hideText(); }

    const TVTRWholeTextDelegate &Delegate() const
    {
        // The delegate ShowRecordList installed; the cast yields null for any other delegate.
        return *qobject_cast<const TVTRWholeTextDelegate *>(FList.itemDelegate());
    }

    // The tooltip shown after the mouse rests over the cell.
    QString ToolTipOver(const QModelIndex &AIndex)
    {
        // A tooltip goes on a timer; the one shown before must be gone first.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        const QPoint at = FList.visualRect(AIndex).center();
        // Sends the tooltip event that the mouse resting there would cause, without moving the
        // mouse or waiting for the hover delay.
        QHelpEvent event(QEvent::ToolTip, at, FList.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(FList.viewport(), &event);
        // An empty string stands for no tooltip shown.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    TTextModel FModel;
    QTreeView FList;
};

TEST_F(ListCellsTest, ACutCellShowsItsWholeTextAsItsTooltipAndAWholeOneNone)
{
    const QModelIndex longAmount = FModel.index(0, 1);
    const QModelIndex shortAmount = FModel.index(1, 1);
    ASSERT_TRUE(Delegate().IsTextCut(FList, longAmount));
    EXPECT_EQ(ToolTipOver(longAmount), QStringLiteral("CA$9,999,999.99"));
    EXPECT_FALSE(Delegate().IsTextCut(FList, shortAmount));
    EXPECT_EQ(ToolTipOver(shortAmount), QString());

    // Widened by hand, the same cell is whole and has no tooltip any more.
    FList.setColumnWidth(1, 300);
    EXPECT_FALSE(Delegate().IsTextCut(FList, longAmount));
    EXPECT_EQ(ToolTipOver(longAmount), QString());
}

TEST_F(ListCellsTest, FittedColumnsGrowToTheirWidestTextWithinTheListAndNeverBelowTheirWidths)
{
    KeepColumnsFitted(&FList);
    struct TCase
    {
        const char *Name;
        int ListWidth;
        bool Whole;
    };
    // Wide, narrow, then wide again: the columns must follow the list's width both ways, not only
    // grow.
    const TCase cases[] = {
        {"room for every text", 600, true},
        {"too narrow: the model's widths", 120, false},
        {"wide again", 500, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FList.resize(c.ListWidth, 200);
        // Lets the list handle the resize before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_GE(FList.columnWidth(0), 80);
        EXPECT_GE(FList.columnWidth(1), 70);
        EXPECT_EQ(Delegate().IsTextCut(FList, FModel.index(0, 1)), !c.Whole);
        if (c.Whole)
            EXPECT_LE(FList.columnWidth(0) + FList.columnWidth(1), FList.viewport()->width());
        else
            EXPECT_EQ(FList.columnWidth(1), 70);
    }

    // New rows refit the columns to their texts: short ones bring back the model's widths.
    FModel.SetRows({{QStringLiteral("2024-01-05"), QStringLiteral("CA$1.00")}});
    // Read with no event processing, so the refit happens as the model resets.
    EXPECT_EQ(FList.columnWidth(1), 70);
    FModel.SetRows({{QStringLiteral("2024-01-05"), QStringLiteral("CA$99,999,999,999.99")}});
    EXPECT_FALSE(Delegate().IsTextCut(FList, FModel.index(0, 1)));
}

} // namespace
} // namespace vtr
