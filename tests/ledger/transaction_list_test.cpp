/*
 * Checks what TVTRTransactionListModel shows for a ledger: the nine column headers, each cell's
 * text in US and German number formats, the row's id under Qt::UserRole, right alignment of the
 * numeric columns, and a reset when the ledger is cleared. Also checks the totals texts that
 * TransactionTotalsTexts builds from a portfolio summary, a row count, a display currency and a
 * regional format.
 */
#include "ledger_fixture.h"
#include "support/model_texts.h"
#include "support/qt_printers.h"
#include "support/test_values.h"

#include "ledger/transaction_list_model.h"
#include "ledger/transaction_list_text.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vtr {
namespace {

using test::Day;
using test::HeaderTexts;
using test::LedgerOf;
using test::RowTexts;
using test::Stored;

// English gives comma thousands and a decimal point; German gives dot thousands and a decimal
// comma.
const TVTRRegionalFormat English(QLocale(QLocale::English, QLocale::UnitedStates));
const TVTRRegionalFormat German(QLocale(QLocale::German, QLocale::Germany));

TEST(TransactionListTest, ModelShowsEachRowsCellsAndCarriesItsId)
{
    TVTRTransactionListModel model(English);
    // The tester checks the model's invariants on every change and fails the test at once if one
    // breaks.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 9);

    EXPECT_EQ(HeaderTexts(model),
              QStringList({"Date", "Type", "Asset", "Fine oz", "Amount", "Currency", "CAD Value",
                           "Source", "Description"}));

    // Rows keep the ledger's order, not id order: row 0 is id 12. The half-day added to the first
    // date does not show in its Date cell.
    model.SetLedger(LedgerOf({
        Stored(12, Day(2026, 7, 3) + 0.5, "BUY", "GOLD", 0.1, "USD", 350, 472.5, "SGB_CSV",
               "Gold 1/10 oz"),
        Stored(11, Day(2026, 7, 1), "SELL", "SILVER", 1234.5, "CAD", 51234.567, 51234.567, "MANUAL",
               ""),
        Stored(7, Day(2026, 6, 30), "CONTRIBUTION", "CASH", 0, "CAD", 1250, 1250, "WEEKLY_PLAN",
               "Week 26 – contribution"),
    }));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(RowTexts(model, 0),
              QStringList({"2026-07-03", "Buy", "GOLD", "0.10000000", "350.00", "USD", "472.50",
                           "SGB_CSV", "Gold 1/10 oz"}));
    EXPECT_EQ(RowTexts(model, 1),
              QStringList({"2026-07-01", "Sell", "SILVER", "1234.50000000", "51,234.57", "CAD",
                           "51,234.57", "MANUAL", ""}));
    // The cash row's Fine oz cell is empty, not 0.00000000.
    EXPECT_EQ(RowTexts(model, 2),
              QStringList({"2026-06-30", "Contribution", "CASH", "", "1,250.00", "CAD", "1,250.00",
                           "WEEKLY_PLAN", "Week 26 – contribution"}));

    // The id is carried in Qt::UserRole on any column, here the Description column.
    EXPECT_EQ(model.index(1, 8).data(Qt::UserRole).toLongLong(), 11);
    EXPECT_EQ(model.TransactionId(2), 7);
    // A row past the end gives id 0.
    EXPECT_EQ(model.TransactionId(3), 0);

    // Each header's alignment must equal its column's cell alignment. Only Fine oz, Amount and CAD
    // Value are right-aligned.
    QList<int> rightAligned;
    for (int column = 0; column < model.columnCount(); ++column) {
        const auto alignment
            = model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        if (alignment & Qt::AlignRight)
            rightAligned << column;
        EXPECT_EQ(
            model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            alignment);
    }
    EXPECT_EQ(rightAligned, QList<int>({3, 4, 6}));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clearing the ledger resets the model exactly once and leaves no rows.
    model.SetLedger(nullptr);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(TransactionListTest, CellsUseTheUsersSeparators)
{
    TVTRTransactionListModel model(German);
    // The lower-case asset code is shown as given.
    model.SetLedger(LedgerOf({Stored(3, Day(2026, 7, 1), "BUY", "silver", 12.5, "USD", 1234.5,
                                     1666.575, "MANUAL", "")}));
    // The date stays in ISO form while the numbers take German separators.
    EXPECT_EQ(RowTexts(model, 0),
              QStringList({"2026-07-01", "Buy", "silver", "12,50000000", "1.234,50", "USD",
                           "1.666,58", "MANUAL", ""}));
}

TEST(TransactionListTest, TotalsShowOuncesTheCashInTheDisplayCurrencyAndTheRowCount)
{
    struct TCase
    {
        const char *Name;
        double Gold;
        double Silver;
        double Cash;
        int Count;
        const char *Currency;
        const TVTRRegionalFormat *Format;
        QStringList Texts;
    };
    // Ounces are rounded to 8 decimals, so 10.123456789 shows as 10.12345679. Negative cash is
    // shown in parentheses. The currency symbol stays a prefix even in German format, where only
    // the separators change.
    const TCase cases[] = {
        {"nothing yet", 0, 0, 0, 0, "CAD", &English, {"0.00000000", "0.00000000", "CA$0.00", "0"}},
        {"negative cash",
         1.5,
         10.123456789,
         -125,
         4,
         "CAD",
         &English,
         {"1.50000000", "10.12345679", "CA$(125.00)", "4"}},
        {"US dollars",
         0.25,
         0,
         98765.432,
         12,
         "USD",
         &English,
         {"0.25000000", "0.00000000", "US$98,765.43", "12"}},
        {"decimal comma",
         0.25,
         0,
         1234.5,
         2,
         "CAD",
         &German,
         {"0,25000000", "0,00000000", "CA$1.234,50", "2"}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRPortfolioSummary summary;
        summary.GoldFineOunces = row.Gold;
        summary.SilverFineOunces = row.Silver;
        summary.CashBalance = row.Cash;
        const TVTRTransactionTotalsTexts texts
            = TransactionTotalsTexts(summary, row.Count, QLatin1String(row.Currency), *row.Format);
        EXPECT_EQ(QStringList({texts.GoldFineOunces, texts.SilverFineOunces, texts.OpportunityCash,
                               texts.TransactionCount}),
                  row.Texts);
    }
}

} // namespace
} // namespace vtr
