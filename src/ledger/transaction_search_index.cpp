#include "ledger/transaction_search_index.h"

#include "ledger/transaction_list_text.h"

#include <algorithm>
#include <initializer_list>

namespace vtr {

namespace {

// Ends every cell's text in a layer. No cell holds it: the ledger's texts come from typed
// fields and from imports, which replace it.
constexpr QChar CellEnd = QChar(u'\0');

// Characters a row's texts hold per row beyond the description, to reserve the buffers.
constexpr qsizetype WordsPerRow = 48;
constexpr qsizetype NumbersPerRow = 32;

} // namespace

TVTRTransactionSearchIndex::TVTRTransactionSearchIndex(
    std::shared_ptr<const TVTRLedgerRows> ALedger, TVTRRegionalFormat AFormat)
    : FLedger(ALedger ? std::move(ALedger) : std::make_shared<const TVTRLedgerRows>())
    , FFormat(std::move(AFormat))
{
    const int count = FLedger->Count();
    FWords.Starts.reserve(std::size_t(count) + 1);
    FWords.Text.reserve(qsizetype(count) * WordsPerRow);
    QString row;
    for (int i = 0; i < count; ++i) {
        const TVTRTransaction transaction = FLedger->Transaction(i);
        row.resize(0);
        for (const TVTRTransactionColumn column :
             {TVTRTransactionColumn::Date, TVTRTransactionColumn::Type,
              TVTRTransactionColumn::Asset, TVTRTransactionColumn::Currency,
              TVTRTransactionColumn::Source, TVTRTransactionColumn::Description}) {
            row += TransactionCellText(transaction, column, FFormat);
            row += CellEnd;
        }
        FWords.Starts.push_back(FWords.Text.size());
        // Folded row by row: folding may change a text's length, and the starts must
        // point into the folded buffer.
        FWords.Text += row.toCaseFolded();
    }
    FWords.Starts.push_back(FWords.Text.size());
}

bool TVTRTransactionSearchIndex::CouldBeNumber(const QString &AFolded) const
{
    const QString decimal = FFormat.DecimalSeparator();
    const QString group = FFormat.ThousandSeparator();
    return std::all_of(AFolded.begin(), AFolded.end(), [&](QChar ACh) {
        return (ACh >= QLatin1Char('0') && ACh <= QLatin1Char('9')) || ACh == QLatin1Char('-')
            || decimal.contains(ACh) || group.contains(ACh);
    });
}

const TVTRTransactionSearchIndex::TLayer &TVTRTransactionSearchIndex::NumberLayer()
{
    if (FNumbers)
        return *FNumbers;
    auto numbers = std::make_unique<TLayer>();
    const int count = FLedger->Count();
    numbers->Starts.reserve(std::size_t(count) + 1);
    numbers->Text.reserve(qsizetype(count) * NumbersPerRow);
    const QStringList &codes = FLedger->Codes();
    // Only the fields these three cells are made of.
    TVTRTransaction transaction;
    for (int i = 0; i < count; ++i) {
        transaction.AssetCode = codes.at(FLedger->AssetIndex(i));
        transaction.FineOunces = FLedger->FineOunces(i);
        transaction.OriginalAmount = FLedger->OriginalAmount(i);
        transaction.AmountCAD = FLedger->AmountCAD(i);
        numbers->Starts.push_back(numbers->Text.size());
        // Digits, "-" and separators have no letter case: nothing to fold.
        for (const TVTRTransactionColumn column :
             {TVTRTransactionColumn::FineOunces, TVTRTransactionColumn::Amount,
              TVTRTransactionColumn::AmountCAD}) {
            numbers->Text += TransactionCellText(transaction, column, FFormat);
            numbers->Text += CellEnd;
        }
    }
    numbers->Starts.push_back(numbers->Text.size());
    FNumbers = std::move(numbers);
    return *FNumbers;
}

void TVTRTransactionSearchIndex::Scan(const TLayer &ALayer, const QStringMatcher &AMatcher,
                                      std::vector<char> &AFound)
{
    const QStringView text(ALayer.Text);
    qsizetype at = AMatcher.indexIn(text, 0);
    while (at >= 0) {
        const auto next = std::upper_bound(ALayer.Starts.begin(), ALayer.Starts.end(), at);
        AFound[std::size_t(next - ALayer.Starts.begin() - 1)] = 1;
        // One find per row is enough; the rest of the row need not be read.
        at = next == ALayer.Starts.end() ? -1 : AMatcher.indexIn(text, *next);
    }
}

bool TVTRTransactionSearchIndex::RowContains(const TLayer &ALayer, int ARow,
                                             const QStringMatcher &AMatcher)
{
    const qsizetype start = ALayer.Starts[std::size_t(ARow)];
    const qsizetype end = ALayer.Starts[std::size_t(ARow) + 1];
    return AMatcher.indexIn(QStringView(ALayer.Text).sliced(start, end - start)) >= 0;
}

std::vector<int> TVTRTransactionSearchIndex::Find(const QString &AText)
{
    const QString folded = AText.toCaseFolded();
    const int count = FLedger->Count();
    std::vector<int> found;
    if (folded.isEmpty()) {
        found.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            found[std::size_t(i)] = i;
    } else if (!folded.contains(CellEnd)) {
        const bool numbers = CouldBeNumber(folded);
        const TLayer *numberLayer = numbers ? &NumberLayer() : nullptr;
        const QStringMatcher matcher(folded);
        // A row that contains this text contains every part of it, so only the rows the
        // previous text found can still match.
        if (!FLastFolded.isEmpty() && folded.contains(FLastFolded)) {
            for (const int row : FLastFound) {
                if (RowContains(FWords, row, matcher)
                    || (numberLayer && RowContains(*numberLayer, row, matcher)))
                    found.push_back(row);
            }
        } else {
            std::vector<char> hit(std::size_t(count), 0);
            Scan(FWords, matcher, hit);
            if (numberLayer)
                Scan(*numberLayer, matcher, hit);
            for (int i = 0; i < count; ++i) {
                if (hit[std::size_t(i)])
                    found.push_back(i);
            }
        }
    }
    FLastFolded = folded;
    FLastFound = found;
    return found;
}

} // namespace vtr
