#include "ledger/transaction_search_index.h"

#include "ledger/transaction_list_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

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
    // A code's cells read the same on every row that has it: each is written and folded
    // once, through the function that writes the list's cells.
    QStringList types;
    QStringList assets;
    QStringList currencies;
    QStringList sources;
    for (const QString &code : FLedger->Codes()) {
        TVTRTransaction coded;
        coded.TransactionType = code;
        coded.AssetCode = code;
        coded.TransactionCurrency = code;
        coded.Source = code;
        types << TransactionCellText(coded, TVTRTransactionColumn::Type, FFormat).toCaseFolded();
        assets << TransactionCellText(coded, TVTRTransactionColumn::Asset, FFormat).toCaseFolded();
        currencies
            << TransactionCellText(coded, TVTRTransactionColumn::Currency, FFormat).toCaseFolded();
        sources
            << TransactionCellText(coded, TVTRTransactionColumn::Source, FFormat).toCaseFolded();
    }

    const int count = FLedger->Count();
    FWords.Starts.reserve(std::size_t(count) + 1);
    FWords.Text.reserve(qsizetype(count) * WordsPerRow);
    QString &text = FWords.Text;
    TVTRTransaction dated;
    QString dateText;
    for (int row = 0; row < count; ++row) {
        FWords.Starts.push_back(text.size());
        // Rows of one day stand together; "yyyy-mm-dd" has no letter case.
        const TDateTime date = FLedger->TransactionDate(row);
        if (row == 0 || date != dated.TransactionDate) {
            dated.TransactionDate = date;
            dateText = TransactionCellText(dated, TVTRTransactionColumn::Date, FFormat);
        }
        text += dateText;
        text += CellEnd;
        text += types.at(FLedger->TypeIndex(row));
        text += CellEnd;
        text += assets.at(FLedger->AssetIndex(row));
        text += CellEnd;
        text += currencies.at(FLedger->CurrencyIndex(row));
        text += CellEnd;
        text += sources.at(FLedger->SourceIndex(row));
        text += CellEnd;
        // The description as stored is its cell's text; every row has its own.
        text += FLedger->Description(row).toCaseFolded();
        text += CellEnd;
    }
    text.squeeze();
    FWords.Starts.push_back(text.size());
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

std::shared_ptr<const TVTRTransactionSearchIndex::TLayer>
TVTRTransactionSearchIndex::BuildNumberLayer(const std::shared_ptr<const TVTRLedgerRows> &ALedger,
                                             const TVTRRegionalFormat &AFormat)
{
    auto numbers = std::make_shared<TLayer>();
    const int count = ALedger->Count();
    numbers->Starts.reserve(std::size_t(count) + 1);
    numbers->Text.reserve(qsizetype(count) * NumbersPerRow);
    QString &text = numbers->Text;
    const QStringList &codes = ALedger->Codes();

    // Formatting a number costs far more than finding it written already, and a ledger's
    // values repeat: the usual coin and bar weights, the weekly contribution.
    QHash<double, QString> ounceTexts;
    QHash<double, QString> amountTexts;
    QHash<double, QString> cadTexts;
    TVTRTransaction transaction;
    const auto cell
        = [&](QHash<double, QString> &ATexts, double AValue, TVTRTransactionColumn AColumn) {
              const auto known = ATexts.constFind(AValue);
              if (known != ATexts.constEnd())
                  return *known;
              const QString shown = TransactionCellText(transaction, AColumn, AFormat);
              // Only values equal to themselves can be found again.
              if (std::isfinite(AValue))
                  ATexts.insert(AValue, shown);
              return shown;
          };
    for (int row = 0; row < count; ++row) {
        numbers->Starts.push_back(text.size());
        // Only the fields these three cells are made of. Digits, "-" and separators have no
        // letter case: nothing to fold.
        transaction.AssetCode = codes.at(ALedger->AssetIndex(row));
        transaction.FineOunces = ALedger->FineOunces(row);
        transaction.OriginalAmount = ALedger->OriginalAmount(row);
        transaction.AmountCAD = ALedger->AmountCAD(row);
        // A cash row's ounces are not shown, whatever is stored.
        text += IsMetalAsset(transaction.AssetCode)
            ? cell(ounceTexts, transaction.FineOunces, TVTRTransactionColumn::FineOunces)
            : TransactionCellText(transaction, TVTRTransactionColumn::FineOunces, AFormat);
        text += CellEnd;
        text += cell(amountTexts, transaction.OriginalAmount, TVTRTransactionColumn::Amount);
        text += CellEnd;
        text += cell(cadTexts, transaction.AmountCAD, TVTRTransactionColumn::AmountCAD);
        text += CellEnd;
    }
    text.squeeze();
    numbers->Starts.push_back(text.size());
    return numbers;
}

bool TVTRTransactionSearchIndex::NeedsNumbers(const QString &AText) const
{
    const QString folded = AText.toCaseFolded();
    return !FNumbers && !folded.isEmpty() && CouldBeNumber(folded);
}

void TVTRTransactionSearchIndex::SetNumberLayer(std::shared_ptr<const TLayer> ANumbers)
{
    FNumbers = std::move(ANumbers);
    // What was found without them is no start for narrowing.
    FLastFolded.clear();
    FLastFound.clear();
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

std::vector<int> TVTRTransactionSearchIndex::Find(const QString &AText, bool AWithoutNumbers)
{
    const QString folded = AText.toCaseFolded();
    const int count = FLedger->Count();
    std::vector<int> found;
    bool missing = false;
    if (folded.isEmpty()) {
        found.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            found[std::size_t(i)] = i;
    } else if (!folded.contains(CellEnd)) {
        const bool numbers = CouldBeNumber(folded);
        if (numbers && !FNumbers && !AWithoutNumbers)
            FNumbers = BuildNumberLayer(FLedger, FFormat);
        const TLayer *numberLayer = numbers ? FNumbers.get() : nullptr;
        missing = numbers && !numberLayer;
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
    FLastFolded = missing ? QString() : folded;
    FLastFound = missing ? std::vector<int>() : found;
    return found;
}

} // namespace vtr
