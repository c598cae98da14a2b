/*
 * Lists a shared TVTRLedgerRows through TVTRRecordTableModel. The base asks RecordCount, CellText
 * and RowKey, and this class answers each from FLedger, which SetLedger swaps inside a model
 * reset. FLedger is kept non-null from construction on, so those answers need no null check.
 */
#include "ledger/transaction_list_model.h"

#include "ledger/transaction_list_text.h"

namespace vtr {

namespace {

// In the order of TVTRTransactionColumn, which CellText is handed.
QList<TVTRTableColumn> TransactionColumns()
{
    constexpr Qt::Alignment Left = TextColumnAlignment;
    constexpr Qt::Alignment Right = NumberColumnAlignment;
    // Each entry is caption, width and alignment. The position must match TVTRTransactionColumn,
    // because CellText turns the column number straight into that enum.
    return {
        {QStringLiteral("Date"), 92, Left},         {QStringLiteral("Type"), 100, Left},
        {QStringLiteral("Asset"), 80, Left},        {QStringLiteral("Fine oz"), 95, Right},
        {QStringLiteral("Amount"), 105, Right},     {QStringLiteral("Currency"), 72, Left},
        {QStringLiteral("CAD Value"), 105, Right},  {QStringLiteral("Source"), 90, Left},
        {QStringLiteral("Description"), 260, Left},
    };
}

} // namespace

// Starts with an empty ledger rather than null, so a view can ask for rows before SetLedger is
// called.
TVTRTransactionListModel::TVTRTransactionListModel(TVTRRegionalFormat AFormat, QObject *AParent)
    : TVTRRecordTableModel(TransactionColumns(), AParent)
    , FFormat(std::move(AFormat))
    , FLedger(std::make_shared<const TVTRLedgerRows>())
{ }

void TVTRTransactionListModel::SetLedger(std::shared_ptr<const TVTRLedgerRows> ALedger)
{
    beginResetModel();
    // Null is replaced by an empty ledger, keeping FLedger non-null. The reset brackets the swap
    // so views drop every cached row.
    FLedger = ALedger ? std::move(ALedger) : std::make_shared<const TVTRLedgerRows>();
    endResetModel();
}

qint64 TVTRTransactionListModel::TransactionId(int ARow) const
{
    // Bounds-checked, unlike Transaction and RowKey, so callers may pass -1 for no selection and
    // get 0.
    return ARow >= 0 && ARow < FLedger->Count() ? FLedger->ID(ARow) : 0;
}

int TVTRTransactionListModel::RecordCount() const
{
    return FLedger->Count();
}

QString TVTRTransactionListModel::CellText(int ARow, int AColumn) const
{
    return TransactionCellText(FLedger->Transaction(ARow), TVTRTransactionColumn(AColumn), FFormat);
}

QVariant TVTRTransactionListModel::RowKey(int ARow) const
{
    return QVariant::fromValue(FLedger->ID(ARow));
}

} // namespace vtr
