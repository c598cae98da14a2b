/*
 * Implements the flat, read-only table model that record lists derive from. It owns the column
 * descriptions and answers Qt's model queries itself. Only the row count, the cell text and the
 * row key are left to the subclass. index checks its bounds directly against RecordCount and the
 * column list. data and headerData map each role to a caption, an alignment, or the subclass's
 * text or key.
 */
#include "core/record_table_model.h"

namespace vtr {

TVTRRecordTableModel::TVTRRecordTableModel(QList<TVTRTableColumn> AColumns, QObject *AParent)
    : QAbstractTableModel(AParent)
    , FColumns(std::move(AColumns))
{ }

int TVTRRecordTableModel::ColumnWidth(int AColumn) const
{
    // The check comes first because QList::at requires a valid position. Any column outside the
    // list gets width 0.
    return AColumn >= 0 && AColumn < FColumns.size() ? FColumns.at(AColumn).Width : 0;
}

QModelIndex TVTRRecordTableModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    // A valid parent would mean a child of a cell, which this flat table never has. Out-of-range
    // rows or columns give the invalid index.
    if (AParent.isValid() || ARow < 0 || AColumn < 0 || AColumn >= FColumns.size()
        || ARow >= RecordCount())
        return {};
    return createIndex(ARow, AColumn);
}

int TVTRRecordTableModel::rowCount(const QModelIndex &AParent) const
{
    // Only the invisible root has rows. A cell's children count 0, which keeps the table flat for
    // views that walk trees.
    return AParent.isValid() ? 0 : RecordCount();
}

int TVTRRecordTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TVTRRecordTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    // An index from another model, or one outside the current row and column counts, is refused
    // here. This keeps the in-table precondition of CellText and RowKey.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
        return CellText(AIndex.row(), AIndex.column());
    case Qt::TextAlignmentRole:
        // The alignment is wrapped as a Qt::Alignment value, the same for every cell of the
        // column.
        return QVariant::fromValue(FColumns.at(AIndex.column()).Alignment);
    case Qt::UserRole:
        // Every cell of the row gives the same key, so any cell leads back to the record.
        return RowKey(AIndex.row());
    default:
        return QVariant();
    }
}

QVariant TVTRRecordTableModel::headerData(int ASection, Qt::Orientation AOrientation,
                                          int ARole) const
{
    // Only horizontal sections inside the column list have a caption or alignment. Any other
    // request gets an empty QVariant.
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= FColumns.size())
        return QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
        return FColumns.at(ASection).Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FColumns.at(ASection).Alignment);
    default:
        return QVariant();
    }
}

QStringList TVTRRecordTableModel::WidestTextCandidates(int AColumn) const
{
    QStringList texts;
    if (AColumn < 0 || AColumn >= FColumns.size())
        return texts;
    // One text per row, so the list is empty for a table with no records and grows with
    // RecordCount.
    const int count = RecordCount();
    texts.reserve(count);
    for (int row = 0; row < count; ++row)
        texts.append(CellText(row, AColumn));
    return texts;
}

} // namespace vtr
