#pragma once

#include "ledger/ledger_rows.h"
#include "ledger/transaction_list_model.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vtr {

class TVTRJobMailbox;
class TVTRTransactionSearchIndex;

// The Transactions list as the page shows it: the rows of a TVTRTransactionListModel sorted
// by one of its columns and narrowed to those that contain a search text.
//
// Sorting compares the stored values, never the texts: dates and the three numbers as
// numbers, the other columns as the text shown, letter case ignored (the type by its
// display name). A cash row's empty "Fine oz" comes before every metal row's ounces when
// sorting up, after them when sorting down. Rows that compare equal stay in the list's own
// order, newest first, whichever way the column is sorted. Sort column -1, the default, is
// the list's own order.
//
// Filtering keeps the rows of which at least one of the nine cells, as shown, contains the
// search text (trimmed), letter case ignored. A new ledger in the source (a model reset)
// is sorted and filtered as the one before it was.
//
// UI thread only.
class TVTRTransactionSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int DefaultInlineNumberRows = 20000;
    explicit TVTRTransactionSortFilterModel(TVTRTransactionListModel *ASource,
                                            QObject *AParent = nullptr,
                                            int AInlineNumberRows = DefaultInlineNumberRows);
    ~TVTRTransactionSortFilterModel() override;

    // Keeps only the rows containing AText, trimmed; an empty text shows every row.
    void SetSearchText(const QString &AText);
    // The search text in force, trimmed.
    const QString &SearchText() const { return FSearchText; }
    // True while a search text narrows the list.
    bool IsFiltering() const { return !FSearchText.isEmpty(); }
    // True while the rows shown for the search text wait for the ledger's numbers.
    bool SearchPending() const;

signals:
    // The numbers a search waited for arrived, and the rows are filtered again.
    void SearchUpdated();

public:
    // A negative AColumn restores the list's own order, whatever AOrder says.
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;
    // Only a TVTRTransactionListModel is sorted and filtered as described; any other model
    // is shown unsorted and unfiltered.
    void setSourceModel(QAbstractItemModel *ASource) override;

protected:
    void customEvent(QEvent *AEvent) override;
    bool filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const override;
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override;

private:
    // What sorting needs beyond the stored numbers, made once per ledger: the order of
    // the distinct codes, letter case ignored, and the folded descriptions.
    struct TSortKeys
    {
        std::shared_ptr<const TVTRLedgerRows> Ledger;
        // By code index: its place among the codes' texts and among the type names.
        std::vector<int> CodeRanks;
        std::vector<int> TypeRanks;
        // By code index: whether a row with this asset shows its ounces.
        std::vector<char> ShowsOunces;
        // By row, made the first time the descriptions are compared.
        QStringList Descriptions;
    };

    const TSortKeys &SortKeys() const;
    int Compare(int ALeft, int ARight, int AColumn) const;
    void UpdateFound() const;
    void DropLedgerCaches();

    // Null once the list is destroyed: the base class then shows an empty model.
    QPointer<TVTRTransactionListModel> FList;
    QString FSearchText;
    // Made for the search text and the list's ledger when a row is first asked about;
    // dropped when the search text is cleared or the ledger goes.
    mutable std::unique_ptr<TVTRTransactionSearchIndex> FSearch;
    // By source row: whether it contains the search text; for FSearch's ledger.
    mutable std::vector<char> FFound;
    mutable std::unique_ptr<TSortKeys> FSortKeys;
    int FInlineNumberRows = DefaultInlineNumberRows;
    // Where the numbers written in the background come back to, and the ledger they are
    // being written for (null: none are).
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    mutable const TVTRLedgerRows *FNumbersFor = nullptr;
};

} // namespace vtr
