#pragma once

#include "core/record_table_model.h"
#include "core/regional_format.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction.h"

#include <memory>

namespace vtr {

// The ledger as the Transactions page lists it: one row per transaction in the ledger's
// order (newest first) and the nine columns of TVTRTransactionColumn. It shares the ledger
// it is given instead of copying it, so a large ledger is held once, and a cell's text is
// made only when a view asks for it.
// DisplayRole gives TransactionCellText, TextAlignmentRole right alignment for the
// numbers and left for the rest, and Qt::UserRole the row's transaction ID (qint64).
// Captions and widths: "Date" 92, "Type" 100, "Asset" 80, "Fine oz" 95, "Amount" 105,
// "Currency" 72, "CAD Value" 105, "Source" 90, "Description" 260.
class TVTRTransactionListModel : public TVTRRecordTableModel
{
    Q_OBJECT

public:
    explicit TVTRTransactionListModel(TVTRRegionalFormat AFormat, QObject *AParent = nullptr);

    // Replaces every row at once (a model reset); null empties the list.
    void SetLedger(std::shared_ptr<const TVTRLedgerRows> ALedger);
    const std::shared_ptr<const TVTRLedgerRows> &Ledger() const { return FLedger; }
    // The regional format the cells are written in.
    const TVTRRegionalFormat &Format() const { return FFormat; }
    // The ID of the transaction in ARow; 0 outside the list.
    qint64 TransactionId(int ARow) const;
    // The row's record; ARow must be a row of the list.
    TVTRTransaction Transaction(int ARow) const { return FLedger->Transaction(ARow); }

protected:
    int RecordCount() const override;
    QString CellText(int ARow, int AColumn) const override;
    QVariant RowKey(int ARow) const override;

private:
    TVTRRegionalFormat FFormat;
    std::shared_ptr<const TVTRLedgerRows> FLedger;
};

} // namespace vtr
