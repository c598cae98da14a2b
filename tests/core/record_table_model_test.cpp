/*
 * Checks TVTRRecordTableModel through TFruitModel, a minimal subclass. The subclass supplies the
 * record count, each cell's text and each row's key, while the base class keeps the column
 * captions, widths and alignments it was built with. A QAbstractItemModelTester in fatal mode
 * watches each model. The tables pin what headerData and data return for each role, and for
 * sections or indexes outside the table.
 */
#include "core/record_table_model.h"

#include "support/qt_printers.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Spelled out rather than taken from the header, so a changed constant shows.
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

// The record listed per row; ID becomes the row key and is never shown as a column.
struct TFruit
{
    qint64 ID;
    QString Name;
    int Count;
};

// The smallest record list: a name and a count per fruit, keyed by the fruit's ID.
class TFruitModel final : public TVTRRecordTableModel
{
public:
    // Each column is a caption, a width and an alignment; the model's column count comes from this
    // list, here 2.
    TFruitModel()
        : TVTRRecordTableModel(
            {{QStringLiteral("Fruit"), 120, Left}, {QStringLiteral("Count"), 60, Right}})
    { }

    void SetFruits(const QList<TFruit> &AFruits)
    {
        // Resetting around the swap tells views and the tester that every row may have changed, so
        // the tester checks the model again.
        beginResetModel();
        FFruits = AFruits;
        endResetModel();
    }

protected:
    int RecordCount() const override { return int(FFruits.size()); }
    QString CellText(int ARow, int AColumn) const override
    {
        return AColumn == 0 ? FFruits.at(ARow).Name : QString::number(FFruits.at(ARow).Count);
    }
    // The key is the fruit's ID, returned for whichever column of the row is asked, as the
    // UserRole rows show.
    QVariant RowKey(int ARow) const override { return FFruits.at(ARow).ID; }

private:
    QList<TFruit> FFruits;
};

TEST(RecordTableModel, HeaderGivesCaptionsAlignmentsAndWidths)
{
    TFruitModel model;
    // In fatal mode the tester stops the test at the first inconsistency it finds instead of only
    // reporting it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    struct TRow
    {
        const char *Name;
        int Section;
        Qt::Orientation Orientation;
        int Role;
        QVariant Expected;
    };
    // Only the display and alignment roles have header data; sections past either end and vertical
    // headers give an empty QVariant.
    const TRow rows[] = {
        {"first caption", 0, Qt::Horizontal, Qt::DisplayRole, QStringLiteral("Fruit")},
        {"second caption", 1, Qt::Horizontal, Qt::DisplayRole, QStringLiteral("Count")},
        {"left header", 0, Qt::Horizontal, Qt::TextAlignmentRole, QVariant::fromValue(Left)},
        {"right header", 1, Qt::Horizontal, Qt::TextAlignmentRole, QVariant::fromValue(Right)},
        {"no other role", 0, Qt::Horizontal, Qt::ToolTipRole, QVariant()},
        {"past the last column", 2, Qt::Horizontal, Qt::DisplayRole, QVariant()},
        {"before the first column", -1, Qt::Horizontal, Qt::DisplayRole, QVariant()},
        {"no row headers", 0, Qt::Vertical, Qt::DisplayRole, QVariant()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(model.headerData(row.Section, row.Orientation, row.Role), row.Expected);
    }

    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.ColumnWidth(0), 120);
    EXPECT_EQ(model.ColumnWidth(1), 60);
    // A column outside the list has width 0 rather than failing.
    EXPECT_EQ(model.ColumnWidth(2), 0);
    EXPECT_EQ(model.ColumnWidth(-1), 0);
}

TEST(RecordTableModel, CellsGiveTextAlignmentAndRowKey)
{
    TFruitModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    model.SetFruits({{7, QStringLiteral("Apple"), 3}, {42, QStringLiteral("Pear"), 11}});
    ASSERT_EQ(model.rowCount(), 2);

    struct TRow
    {
        const char *Name;
        int Row;
        int Column;
        int Role;
        QVariant Expected;
    };
    // Alignment follows the column, not the row. UserRole gives the row key from any column: 7 for
    // Apple from column 1, and 42 for Pear from column 0.
    const TRow rows[] = {
        {"name text", 0, 0, Qt::DisplayRole, QStringLiteral("Apple")},
        {"count text", 1, 1, Qt::DisplayRole, QStringLiteral("11")},
        {"left cell", 1, 0, Qt::TextAlignmentRole, QVariant::fromValue(Left)},
        {"right cell", 0, 1, Qt::TextAlignmentRole, QVariant::fromValue(Right)},
        {"key of the first row", 0, 1, Qt::UserRole, QVariant(qint64(7))},
        {"key of the second row", 1, 0, Qt::UserRole, QVariant(qint64(42))},
        {"no other role", 0, 0, Qt::ToolTipRole, QVariant()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(model.index(row.Row, row.Column).data(row.Role), row.Expected);
    }

    // A flat table: nothing below a row, and nothing outside it.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
    // An invalid index also gives an empty QVariant.
    EXPECT_EQ(model.data(QModelIndex()), QVariant());
}

} // namespace
} // namespace vtr
