#pragma once

#include "core/regional_format.h"
#include "ledger/transaction.h"

#include <QAbstractTableModel>
#include <QList>

namespace vtr {

// The ledger as the Transactions page lists it: one row per transaction in the order
// given (the repository's newest first) and the nine columns of TVTRTransactionColumn.
// DisplayRole gives TransactionCellText, TextAlignmentRole right alignment for the
// numbers and left for the rest, and Qt::UserRole the row's transaction ID (qint64).
class TVTRTransactionListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TVTRTransactionListModel(TVTRRegionalFormat AFormat, QObject *AParent = nullptr);

    // Replaces every row at once (a model reset).
    void SetTransactions(QList<TVTRTransaction> ATransactions);
    const QList<TVTRTransaction> &Transactions() const { return FTransactions; }
    // The ID of the transaction in ARow; 0 outside the list.
    qint64 TransactionId(int ARow) const;

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    TVTRRegionalFormat FFormat;
    QList<TVTRTransaction> FTransactions;
};

} // namespace vtr
