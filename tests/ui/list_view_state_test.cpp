/*
 * Tests ApplyListViewState and ReadListViewState on the header of a QTreeView sorted through a
 * QSortFilterProxyModel. An applied state sets the widths and the sort and reads back equal, and a
 * header click is read as the new sort. A sort column of -1 brings back the source order, and
 * hidden columns and widths of zero or below the minimum are handled. A state that does not fit
 * the header returns false and changes nothing.
 */
#include "ui/list_view_state.h"

#include "support/view_settings_printers.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// A list of four rows under "Date", "Kind" and "Amount" in an order of its own (neither
// sorted by date nor by amount), sorted through a proxy by clicks on its header.
class ListViewStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FModel.setHorizontalHeaderLabels(
            {QStringLiteral("Date"), QStringLiteral("Kind"), QStringLiteral("Amount")});
        struct TRow
        {
            const char *Date;
            const char *Kind;
            int Amount;
        };
        const TRow rows[] = {{"2024-03-01", "BUY", 300},
                             {"2024-01-15", "CONTRIBUTION", 1000},
                             {"2024-02-10", "SELL", 20},
                             {"2024-04-20", "BUY", 4000}};
        for (const TRow &row : rows) {
            auto *amount = new QStandardItem;
            // The amount goes in as a number, so the proxy sorts 20, 300, 1000, 4000 instead of
            // comparing text.
            amount->setData(row.Amount, Qt::DisplayRole);
            FModel.appendRow({new QStandardItem(QString::fromLatin1(row.Date)),
                              new QStandardItem(QString::fromLatin1(row.Kind)), amount});
        }
        FProxy.setSourceModel(&FModel);
        FList.setModel(&FProxy);
        // Otherwise the last column stretches to fill the list, and its width would not be the one
        // applied.
        FList.header()->setStretchLastSection(false);
        // The list's own order until a header click or a remembered state sorts it.
        FList.header()->setSortIndicator(-1, Qt::AscendingOrder);
        FList.setSortingEnabled(true);
        FList.resize(600, 200);
        FList.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
    }

    QHeaderView *Header() { return FList.header(); }

    // The dates top to bottom, as the list shows them.
    QStringList Dates() const
    {
        QStringList dates;
        for (int row = 0; row < FProxy.rowCount(); ++row)
            dates << FProxy.index(row, 0).data().toString();
        return dates;
    }

    QList<int> Widths()
    {
        QList<int> widths;
        for (int column = 0; column < Header()->count(); ++column)
            widths << Header()->sectionSize(column);
        return widths;
    }

    // The source order, which is also what the proxy shows with sort column -1.
    const QStringList FOwnOrder = {QStringLiteral("2024-03-01"), QStringLiteral("2024-01-15"),
                                   QStringLiteral("2024-02-10"), QStringLiteral("2024-04-20")};
    QStandardItemModel FModel;
    QSortFilterProxyModel FProxy;
    QTreeView FList;
};

TEST_F(ListViewStateTest, ARememberedStateSizesTheColumnsSortsTheRowsAndReadsBackTheSame)
{
    ASSERT_EQ(Dates(), FOwnOrder);
    EXPECT_EQ(ReadListViewState(Header()).SortColumn, -1);

    // Sorted by the date column, descending; the ISO dates order correctly as text, so the newest
    // comes first.
    const TVTRListViewState state {{150, 110, 95}, 0, Qt::DescendingOrder};
    ASSERT_TRUE(ApplyListViewState(Header(), state));
    EXPECT_EQ(Widths(), (QList<int> {150, 110, 95}));
    EXPECT_EQ(Dates(),
              (QStringList {QStringLiteral("2024-04-20"), QStringLiteral("2024-03-01"),
                            QStringLiteral("2024-02-10"), QStringLiteral("2024-01-15")}));
    EXPECT_EQ(ReadListViewState(Header()), state);

    // A click on "Kind" sorts by it, and that is what is read.
    QTest::mouseClick(Header()->viewport(), Qt::LeftButton, {},
                      QPoint(Header()->sectionViewportPosition(1) + 20, Header()->height() / 2));
    const TVTRListViewState clicked = ReadListViewState(Header());
    EXPECT_EQ(clicked.SortColumn, 1);
    // Either order is accepted, but the top row must match the order read back: BUY first when
    // ascending, SELL first when descending, with CONTRIBUTION between.
    EXPECT_EQ(FProxy.index(0, 1).data().toString(),
              clicked.SortOrder == Qt::AscendingOrder ? QStringLiteral("BUY")
                                                      : QStringLiteral("SELL"));

    // No sort column: the list's own order again.
    ASSERT_TRUE(ApplyListViewState(Header(), {{150, 110, 95}, -1, Qt::AscendingOrder}));
    EXPECT_EQ(Dates(), FOwnOrder);
    EXPECT_EQ(ReadListViewState(Header()).SortColumn, -1);
}

TEST_F(ListViewStateTest, AHiddenColumnStaysHiddenAndAWidthOfZeroOrBelowTheMinimumIsNotApplied)
{
    // Minimum 30, so the width of 5 applied below is under it.
    Header()->setMinimumSectionSize(30);
    Header()->resizeSection(0, 100);
    Header()->hideSection(1);
    // A hidden column reads as width 0.
    EXPECT_EQ(ReadListViewState(Header()).ColumnWidths, (QList<int> {100, 0, Widths().at(2)}));

    // A width of 0 leaves the date column at 100, a width of 200 does not show the hidden column,
    // and 5 leaves the amount column at the minimum of 30; the state also sorts by amount,
    // ascending.
    ASSERT_TRUE(ApplyListViewState(Header(), {{0, 200, 5}, 2, Qt::AscendingOrder}));
    EXPECT_EQ(Header()->sectionSize(0), 100);
    EXPECT_TRUE(Header()->isSectionHidden(1));
    EXPECT_EQ(Header()->sectionSize(2), 30);
    // Amounts 20, 300, 1000, 4000 in ascending order.
    EXPECT_EQ(Dates(),
              (QStringList {QStringLiteral("2024-02-10"), QStringLiteral("2024-03-01"),
                            QStringLiteral("2024-01-15"), QStringLiteral("2024-04-20")}));
}

// A list whose columns changed since, or a state no header could have written, changes
// nothing.
TEST_F(ListViewStateTest, AStateThatDoesNotFitTheHeaderIsIgnored)
{
    // A known applied state that every rejected case must leave as it is.
    ASSERT_TRUE(ApplyListViewState(Header(), {{120, 120, 120}, 2, Qt::AscendingOrder}));
    const TVTRListViewState before = ReadListViewState(Header());
    const QStringList shown = Dates();
    struct TCase
    {
        const char *Name;
        TVTRListViewState State;
    };
    const TCase cases[] = {
        {"a column fewer", {{80, 90}, 0, Qt::DescendingOrder}},
        {"a column more", {{80, 90, 70, 60}, 0, Qt::DescendingOrder}},
        {"no columns", {{}, -1, Qt::AscendingOrder}},
        {"a negative width", {{80, -90, 70}, 0, Qt::DescendingOrder}},
        {"a sort column past the last", {{80, 90, 70}, 3, Qt::DescendingOrder}},
        {"a sort column below -1", {{80, 90, 70}, -2, Qt::DescendingOrder}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Rejected as a whole: neither a width nor the sort is taken from a state that fails any
        // check.
        EXPECT_FALSE(ApplyListViewState(Header(), row.State));
        EXPECT_EQ(ReadListViewState(Header()), before);
        EXPECT_EQ(Dates(), shown);
    }
}

} // namespace
} // namespace vtr
