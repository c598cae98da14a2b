#include "ledger/transaction_sort_filter_model.h"

#include "core/job_mailbox.h"
#include "core/log.h"
#include "ledger/transaction.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_search_index.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vtr {

namespace {

template<class T> int Order(const T &ALeft, const T &ARight)
{
    return ALeft < ARight ? -1 : (ARight < ALeft ? 1 : 0);
}

// By index of ATexts: its place among them in the order of their folded texts, equal
// folded texts sharing a place.
std::vector<int> RanksOf(const QStringList &ATexts)
{
    QStringList folded;
    folded.reserve(ATexts.size());
    for (const QString &text : ATexts)
        folded.append(text.toCaseFolded());
    std::vector<int> order(std::size_t(folded.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int ALeft, int ARight) { return folded.at(ALeft) < folded.at(ARight); });
    std::vector<int> ranks(order.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && folded.at(order[i]) != folded.at(order[i - 1]))
            ++rank;
        ranks[std::size_t(order[i])] = rank;
    }
    return ranks;
}

// The numbers of a ledger, written on a job's thread for a search.
class TNumbersWritten : public QEvent
{
public:
    static QEvent::Type EventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    TNumbersWritten(std::shared_ptr<const TVTRLedgerRows> ALedger,
                    std::shared_ptr<const TVTRTransactionSearchIndex::TLayer> ANumbers)
        : QEvent(EventType())
        , Ledger(std::move(ALedger))
        , Numbers(std::move(ANumbers))
    { }

    std::shared_ptr<const TVTRLedgerRows> Ledger;
    // Null when writing them failed.
    std::shared_ptr<const TVTRTransactionSearchIndex::TLayer> Numbers;
};

} // namespace

TVTRTransactionSortFilterModel::TVTRTransactionSortFilterModel(TVTRTransactionListModel *ASource,
                                                               QObject *AParent,
                                                               int AInlineNumberRows)
    : QSortFilterProxyModel(AParent)
    , FInlineNumberRows(AInlineNumberRows)
    , FMailbox(std::make_shared<TVTRJobMailbox>(this))
{
    setSourceModel(ASource);
}

TVTRTransactionSortFilterModel::~TVTRTransactionSortFilterModel()
{
    FMailbox->Close();
    // Numbers still being written are wanted by nobody, but their thread must not outlive
    // what it uses (the log, the process's statics).
    FMailbox->WaitUntilIdle(std::chrono::seconds(10));
}

void TVTRTransactionSortFilterModel::setSourceModel(QAbstractItemModel *ASource)
{
    if (FList)
        disconnect(FList, nullptr, this, nullptr);
    DropLedgerCaches();
    FList = qobject_cast<TVTRTransactionListModel *>(ASource);
    // Before the base class's own handling of the reset, which filters and sorts the new
    // rows: by then nothing made for the old ledger may be left.
    if (FList)
        connect(FList, &QAbstractItemModel::modelAboutToBeReset, this,
                &TVTRTransactionSortFilterModel::DropLedgerCaches);
    QSortFilterProxyModel::setSourceModel(ASource);
}

void TVTRTransactionSortFilterModel::DropLedgerCaches()
{
    FSearch.reset();
    FFound = {};
    FSortKeys.reset();
}

void TVTRTransactionSortFilterModel::SetSearchText(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text == FSearchText)
        return;
    FSearchText = text;
    if (FSearchText.isEmpty()) {
        FSearch.reset();
        FFound = {};
    } else if (FList) {
        UpdateFound();
    }
    // Rebuilt whole, filtered and sorted again, as a layout change: filtering the shown rows
    // again removes and inserts them range by range, each range moving every row after
    // it, which takes seconds on a large ledger whose rows alternate in and out.
    invalidate();
}

void TVTRTransactionSortFilterModel::UpdateFound() const
{
    const std::shared_ptr<const TVTRLedgerRows> &ledger = FList->Ledger();
    if (!FSearch || FSearch->Ledger() != ledger)
        FSearch = std::make_unique<TVTRTransactionSearchIndex>(ledger, FList->Format());
    // Writing every number of a large ledger takes longer than a frame: the other cells are
    // searched meanwhile.
    bool withoutNumbers = false;
    if (ledger->Count() >= FInlineNumberRows && FSearch->NeedsNumbers(FSearchText)) {
        withoutNumbers = true;
        if (FNumbersFor != ledger.get()) {
            try {
                StartBackgroundJob(FMailbox, [ledger, format = FList->Format()] {
                    std::shared_ptr<const TVTRTransactionSearchIndex::TLayer> numbers;
                    try {
                        numbers = TVTRTransactionSearchIndex::BuildNumberLayer(ledger, format);
                    } catch (const std::exception &error) {
                        LogException(QStringLiteral("Writing the ledger's numbers for a search"),
                                     &error);
                    }
                    return std::make_unique<TNumbersWritten>(ledger, std::move(numbers));
                });
                FNumbersFor = ledger.get();
            } catch (const std::system_error &) {
                // No thread to write them on: they are written here.
                withoutNumbers = false;
            }
        }
    }
    FFound.assign(std::size_t(ledger->Count()), 0);
    for (const int row : FSearch->Find(FSearchText, withoutNumbers))
        FFound[std::size_t(row)] = 1;
}

bool TVTRTransactionSortFilterModel::SearchPending() const
{
    if (!FList || !IsFiltering())
        return false;
    // A new ledger is searched when its rows are first asked for; this asks now.
    if (!FSearch || FSearch->Ledger() != FList->Ledger())
        UpdateFound();
    return FNumbersFor && FSearch->Ledger().get() == FNumbersFor
        && FSearch->NeedsNumbers(FSearchText);
}

void TVTRTransactionSortFilterModel::customEvent(QEvent *AEvent)
{
    if (AEvent->type() != TNumbersWritten::EventType()) {
        QSortFilterProxyModel::customEvent(AEvent);
        return;
    }
    const auto &written = *static_cast<TNumbersWritten *>(AEvent);
    if (written.Ledger.get() != FNumbersFor)
        return;
    FNumbersFor = nullptr;
    // Not wanted any more: the search was cleared or the ledger changed.
    if (!written.Numbers || !FSearch || FSearch->Ledger() != written.Ledger)
        return;
    FSearch->SetNumberLayer(written.Numbers);
    if (FSearchText.isEmpty())
        return;
    UpdateFound();
    invalidate();
    emit SearchUpdated();
}

bool TVTRTransactionSortFilterModel::filterAcceptsRow(int ASourceRow,
                                                      const QModelIndex &ASourceParent) const
{
    if (!FList || FSearchText.isEmpty() || ASourceParent.isValid())
        return true;
    if (!FSearch || FSearch->Ledger() != FList->Ledger())
        UpdateFound();
    return ASourceRow >= 0 && std::size_t(ASourceRow) < FFound.size()
        && FFound[std::size_t(ASourceRow)];
}

void TVTRTransactionSortFilterModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    // The base class reverses the source's order for column -1 sorted down.
    QSortFilterProxyModel::sort(AColumn, AColumn < 0 ? Qt::AscendingOrder : AOrder);
}

const TVTRTransactionSortFilterModel::TSortKeys &TVTRTransactionSortFilterModel::SortKeys() const
{
    const std::shared_ptr<const TVTRLedgerRows> &ledger = FList->Ledger();
    if (FSortKeys && FSortKeys->Ledger == ledger)
        return *FSortKeys;
    auto keys = std::make_unique<TSortKeys>();
    keys->Ledger = ledger;
    const QStringList &codes = ledger->Codes();
    keys->CodeRanks = RanksOf(codes);
    QStringList typeNames;
    typeNames.reserve(codes.size());
    keys->ShowsOunces.reserve(std::size_t(codes.size()));
    for (const QString &code : codes) {
        typeNames.append(TransactionTypeDisplayName(code));
        keys->ShowsOunces.push_back(IsMetalAsset(code) ? 1 : 0);
    }
    keys->TypeRanks = RanksOf(typeNames);
    FSortKeys = std::move(keys);
    return *FSortKeys;
}

int TVTRTransactionSortFilterModel::Compare(int ALeft, int ARight, int AColumn) const
{
    const TVTRLedgerRows &ledger = *FList->Ledger();
    // The stored numbers first: they need nothing made for the ledger, and this runs some
    // two million times to sort a large one.
    switch (TVTRTransactionColumn(AColumn)) {
    case TVTRTransactionColumn::Date:
        return Order(ledger.TransactionDate(ALeft), ledger.TransactionDate(ARight));
    case TVTRTransactionColumn::Amount:
        return Order(ledger.OriginalAmount(ALeft), ledger.OriginalAmount(ARight));
    case TVTRTransactionColumn::AmountCAD:
        return Order(ledger.AmountCAD(ALeft), ledger.AmountCAD(ARight));
    default:
        break;
    }

    const TSortKeys &keys = SortKeys();
    const auto codeOrder
        = [&](const std::vector<int> &ARanks, int (TVTRLedgerRows::*AIndex)(int) const) {
              return Order(ARanks[std::size_t((ledger.*AIndex)(ALeft))],
                           ARanks[std::size_t((ledger.*AIndex)(ARight))]);
          };
    // An empty cell below every number.
    const auto ounces = [&](int ARow) {
        return keys.ShowsOunces[std::size_t(ledger.AssetIndex(ARow))]
            ? ledger.FineOunces(ARow)
            : -std::numeric_limits<double>::infinity();
    };
    switch (TVTRTransactionColumn(AColumn)) {
    case TVTRTransactionColumn::Type:
        return codeOrder(keys.TypeRanks, &TVTRLedgerRows::TypeIndex);
    case TVTRTransactionColumn::Asset:
        return codeOrder(keys.CodeRanks, &TVTRLedgerRows::AssetIndex);
    case TVTRTransactionColumn::FineOunces:
        return Order(ounces(ALeft), ounces(ARight));
    case TVTRTransactionColumn::Currency:
        return codeOrder(keys.CodeRanks, &TVTRLedgerRows::CurrencyIndex);
    case TVTRTransactionColumn::Source:
        return codeOrder(keys.CodeRanks, &TVTRLedgerRows::SourceIndex);
    case TVTRTransactionColumn::Description: {
        QStringList &descriptions = FSortKeys->Descriptions;
        if (descriptions.isEmpty()) {
            descriptions.reserve(ledger.Count());
            for (int row = 0; row < ledger.Count(); ++row)
                descriptions.append(ledger.Description(row).toCaseFolded());
        }
        return Order(descriptions.at(ALeft), descriptions.at(ARight));
    }
    default:
        return 0;
    }
}

bool TVTRTransactionSortFilterModel::lessThan(const QModelIndex &ALeft,
                                              const QModelIndex &ARight) const
{
    if (!FList)
        return QSortFilterProxyModel::lessThan(ALeft, ARight);
    const int order = Compare(ALeft.row(), ARight.row(), ALeft.column());
    if (order != 0)
        return order < 0;
    // Sorting down, the base class asks whether the right row is less than the left one;
    // equal rows answer by their place in the list so that either way it is kept.
    return sortOrder() == Qt::AscendingOrder ? ALeft.row() < ARight.row()
                                             : ALeft.row() > ARight.row();
}

} // namespace vtr
