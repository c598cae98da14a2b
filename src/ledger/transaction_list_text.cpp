/*
 * Writes the ledger rows and portfolio totals as the Transactions page shows them.
 * TransactionCellText is the single per-column formatter. The row summary, and through it the
 * delete question, are built from its cells, so they read exactly as the list does. The filter
 * line and the totals format counts and balances with the same regional format.
 */
#include "ledger/transaction_list_text.h"

#include "core/money_format.h"

#include <QStringList>

namespace vtr {

namespace {

// Eight decimals with no grouping, shared by the fine-ounces cells and the metal totals.
const QString Ounces = QStringLiteral("0.00000000");
// Grouped, with two decimals: 1500 becomes "1,500.00", the separators being those of the format.
const QString Amount = QStringLiteral("#,##0.00");

} // namespace

QString TransactionCellText(const TVTRTransaction &ATransaction, TVTRTransactionColumn AColumn,
                            const TVTRRegionalFormat &AFormat)
{
    const TVTRTransaction &t = ATransaction;
    switch (AColumn) {
    case TVTRTransactionColumn::Date:
        return FormatIsoDate(t.TransactionDate);
    case TVTRTransactionColumn::Type:
        return TransactionTypeDisplayName(t.TransactionType);
    case TVTRTransactionColumn::Asset:
        return t.AssetCode;
    case TVTRTransactionColumn::FineOunces:
        // A cash row shows an empty cell rather than "0.00000000".
        return IsMetalAsset(t.AssetCode) ? AFormat.FormatFloat(Ounces, t.FineOunces) : QString();
    case TVTRTransactionColumn::Amount:
        return AFormat.FormatFloat(Amount, t.OriginalAmount);
    case TVTRTransactionColumn::Currency:
        return t.TransactionCurrency;
    case TVTRTransactionColumn::AmountCAD:
        return AFormat.FormatFloat(Amount, t.AmountCAD);
    case TVTRTransactionColumn::Source:
        return t.Source;
    case TVTRTransactionColumn::Description:
        return t.Description;
    }
    // Reached only for a value outside the named columns, such as an out-of-range int cast to the
    // enum.
    return QString();
}

QString TransactionRowSummary(const TVTRTransaction &ATransaction,
                              const TVTRRegionalFormat &AFormat)
{
    QStringList cells;
    // Five of the nine columns, in list order, leaving out fine ounces, CAD value, source and
    // description.
    for (const TVTRTransactionColumn column :
         {TVTRTransactionColumn::Date, TVTRTransactionColumn::Type, TVTRTransactionColumn::Asset,
          TVTRTransactionColumn::Amount, TVTRTransactionColumn::Currency})
        cells << TransactionCellText(ATransaction, column, AFormat);
    return cells.join(QLatin1Char(' '));
}

QString DeleteTransactionQuestion(const TVTRTransaction &ATransaction,
                                  const TVTRRegionalFormat &AFormat)
{
    // The blank lines use CR LF pairs.
    return QStringLiteral("Delete the selected transaction?\r\n\r\nPortfolio holdings and cost "
                          "base will be recalculated.\r\n\r\n")
        + TransactionRowSummary(ATransaction, AFormat);
}

QString TransactionFilterText(int AShown, int ATotal, const TVTRRegionalFormat &AFormat)
{
    // Grouped with no decimals: 100000 becomes "100,000".
    const QString count = QStringLiteral("#,##0");
    return QStringLiteral("Showing %1 of %2 transactions")
        .arg(AFormat.FormatFloat(count, AShown), AFormat.FormatFloat(count, ATotal));
}

bool TransactionFilterTextShown(const QString &ASearchText)
{
    return !ASearchText.trimmed().isEmpty();
}

TVTRTransactionTotalsTexts TransactionTotalsTexts(const TVTRPortfolioSummary &ASummary,
                                                  int ATransactionCount,
                                                  const QString &ADisplayCurrency,
                                                  const TVTRRegionalFormat &AFormat)
{
    TVTRTransactionTotalsTexts texts;
    texts.GoldFineOunces = AFormat.FormatFloat(Ounces, ASummary.GoldFineOunces);
    texts.SilverFineOunces = AFormat.FormatFloat(Ounces, ASummary.SilverFineOunces);
    texts.OpportunityCash = FormatBaseAmount(ASummary.CashBalance, ADisplayCurrency, AFormat);
    // Unlike the filter line's counts, this uses QString::number, so it has no thousands
    // separator.
    texts.TransactionCount = QString::number(ATransactionCount);
    return texts;
}

} // namespace vtr
