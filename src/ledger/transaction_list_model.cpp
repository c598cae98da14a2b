#include "ledger/transaction_list_model.h"

#include "ledger/transaction_list_text.h"

namespace vtr {

namespace {

QVariant Alignment(TVTRTransactionColumn AColumn)
{
    const Qt::Alignment horizontal
        = IsTransactionColumnRightAligned(AColumn) ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(Qt::Alignment(horizontal | Qt::AlignVCenter));
}

} // namespace

TVTRTransactionListModel::TVTRTransactionListModel(TVTRRegionalFormat AFormat, QObject *AParent)
    : QAbstractTableModel(AParent)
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

int TVTRTransactionListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FTransactions.size());
}

int TVTRTransactionListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : TransactionColumnCount;
}

QVariant TVTRTransactionListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const auto column = TVTRTransactionColumn(AIndex.column());
    switch (ARole) {
    case Qt::DisplayRole:
        return TransactionCellText(FTransactions.at(AIndex.row()), column, FFormat);
    case Qt::TextAlignmentRole:
        return Alignment(column);
    case Qt::UserRole:
        return QVariant::fromValue(FTransactions.at(AIndex.row()).ID);
    default:
        return QVariant();
    }
}

QVariant TVTRTransactionListModel::headerData(int ASection, Qt::Orientation AOrientation,
                                              int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= TransactionColumnCount)
        return QVariant();
    const auto column = TVTRTransactionColumn(ASection);
    switch (ARole) {
    case Qt::DisplayRole:
        return TransactionColumnCaption(column);
    case Qt::TextAlignmentRole:
        return Alignment(column);
    default:
        return QVariant();
    }
}

} // namespace vtr
