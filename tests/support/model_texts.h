#pragma once

#include <QAbstractItemModel>
#include <QStringList>

namespace vtr::test {

// The texts users read in row ARow of a flat model, left to right (DisplayRole).
inline QStringList RowTexts(const QAbstractItemModel &AModel, int ARow)
{
    QStringList texts;
    for (int column = 0; column < AModel.columnCount(); ++column)
        texts << AModel.index(ARow, column).data().toString();
    return texts;
}

// The column captions of a flat model, left to right.
inline QStringList HeaderTexts(const QAbstractItemModel &AModel)
{
    QStringList texts;
    for (int column = 0; column < AModel.columnCount(); ++column)
        texts << AModel.headerData(column, Qt::Horizontal).toString();
    return texts;
}

} // namespace vtr::test
