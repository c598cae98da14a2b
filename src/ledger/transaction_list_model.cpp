#include "ledger/transaction_list_model.h"

#include "ledger/transaction_list_text.h"

namespace vtr {

namespace {

QList<TVTRTableColumn> TransactionColumns()
{
    QList<TVTRTableColumn> columns;
    for (int index = 0; index < TransactionColumnCount; ++index) {
        const auto column = TVTRTransactionColumn(index);
        columns.append({TransactionColumnCaption(column), TransactionColumnWidth(column),
                        IsTransactionColumnRightAligned(column) ? NumberColumnAlignment
                                                                : TextColumnAlignment});
    }
    return columns;
}

} // namespace

TVTRTransactionListModel::TVTRTransactionListModel(TVTRRegionalFormat AFormat, QObject *AParent)
    : TVTRRecordTableModel(TransactionColumns(), AParent)
    , FFormat(std::move(AFormat))
{ }

void TVTRTransactionListModel::SetTransactions(QList<TVTRTransaction> ATransactions)
{
    beginResetModel();
    FTransactions = std::move(ATransactions);
    endResetModel();
}

qint64 TVTRTransactionListModel::TransactionId(int ARow) const
{
    return ARow >= 0 && ARow < FTransactions.size() ? FTransactions.at(ARow).ID : 0;
}

int TVTRTransactionListModel::RecordCount() const
{
    return int(FTransactions.size());
}

QString TVTRTransactionListModel::CellText(int ARow, int AColumn) const
{
    return TransactionCellText(FTransactions.at(ARow), TVTRTransactionColumn(AColumn), FFormat);
}

QVariant TVTRTransactionListModel::RowKey(int ARow) const
{
    return QVariant::fromValue(FTransactions.at(ARow).ID);
}

} // namespace vtr
