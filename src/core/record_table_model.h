#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace vtr {

// How a column of text and a column of numbers align, header and cells alike.
inline constexpr Qt::Alignment TextColumnAlignment = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment NumberColumnAlignment = Qt::AlignRight | Qt::AlignVCenter;

// One column of a record list: its header caption, its width in logical pixels (for the view
// that shows it) and the alignment of its header and cells.
struct TVTRTableColumn
{
    QString Caption;
    int Width = 0;
    Qt::Alignment Alignment = TextColumnAlignment;
};

// The plumbing every read-only record list shares: a flat table with the columns given at
// construction. The header gives each column's caption (DisplayRole) and alignment
// (TextAlignmentRole); a cell gives CellText (DisplayRole), its column's alignment
// (TextAlignmentRole) and its row's RowKey (Qt::UserRole). Subclasses keep the records, report
// their count through RecordCount and reset the model (beginResetModel / endResetModel) when
// they replace them. UI thread only.
class TVTRRecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TVTRRecordTableModel(QList<TVTRTableColumn> AColumns, QObject *AParent = nullptr);

    const QList<TVTRTableColumn> &Columns() const { return FColumns; }
    // The column's width in logical pixels; 0 outside the columns.
    int ColumnWidth(int AColumn) const;

    // Without the base class's checks through rowCount and columnCount: a sorted view asks
    // for two indexes per comparison, millions of them on a large list.
    QModelIndex index(int ARow, int AColumn,
                      const QModelIndex &AParent = QModelIndex()) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

    // The cell texts of AColumn among which its widest is, for a view that sizes the column
    // to its values: every cell's text unless a subclass knows where its widest are (the
    // largest and the smallest amount). Empty outside the columns.
    virtual QStringList WidestTextCandidates(int AColumn) const;

protected:
    // The number of rows.
    virtual int RecordCount() const = 0;
    // The text of a cell; called only with ARow and AColumn inside the table.
    virtual QString CellText(int ARow, int AColumn) const = 0;
    // What Qt::UserRole gives for every cell of ARow (usually the record's ID); called only
    // with ARow inside the table.
    virtual QVariant RowKey(int ARow) const = 0;

private:
    QList<TVTRTableColumn> FColumns;
};

} // namespace vtr
