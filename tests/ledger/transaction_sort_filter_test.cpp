/*
 * Checks TVTRTransactionSortFilterModel, the proxy that sorts and searches the rows of a
 * TVTRTransactionListModel. Each test loads a ledger of Stored rows into a list model built for
 * one regional format, wraps it in the proxy and compares the transaction IDs the proxy shows, top
 * to bottom, with a table of expected orders. Sorting ties fall back to the list's newest-first
 * order. The search matches the texts the cells show in that format, either at once or with number
 * texts built in the background. Later tests swap, clear or destroy the list's ledger and check
 * the line that counts shown rows.
 */
#include "ledger_fixture.h"
#include "support/model_texts.h"
#include "support/qt_printers.h"
#include "support/test_values.h"

#include "ledger/transaction_list_model.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_sort_filter_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace vtr {
namespace {

using test::Day;
using test::LedgerOf;
using test::RowTexts;
using test::Stored;
using Column = TVTRTransactionColumn;

// Both formats are shared by every test below; the German one groups thousands with points and
// writes a decimal comma, which the search and count-line cases rely on.
const TVTRRegionalFormat English(QLocale(QLocale::English, QLocale::UnitedStates));
const TVTRRegionalFormat German(QLocale(QLocale::German, QLocale::Germany));

// The transaction IDs of the rows AModel shows, top to bottom.
QList<qint64> ShownIds(const QAbstractItemModel &AModel)
{
    QList<qint64> ids;
    for (int row = 0; row < AModel.rowCount(); ++row)
        ids << AModel.index(row, 0).data(Qt::UserRole).toLongLong();
    return ids;
}

// Seven rows, newest first, whose columns each hold ties, codes in mixed letter case, a
// cash row and a metal row of 0 oz, and amounts whose texts sort otherwise than their
// values ("1,000.00" < "10.00" < "9.00").
std::shared_ptr<const TVTRLedgerRows> MixedLedger()
{
    // IDs fall as the dates do, so the list's own order reads 7 down to 1; IDs 7 and 6 share a
    // day, as do 4 and 3, and the amounts 9 and 100 each appear twice.
    return LedgerOf({
        Stored(7, Day(2026, 7, 10), "BUY", "GOLD", 1, "USD", 9, 12.3, "SGB_CSV", "banana bread"),
        Stored(6, Day(2026, 7, 10), "CONTRIBUTION", "CASH", 0, "CAD", 100, 100, "MANUAL", "Apple"),
        Stored(5, Day(2026, 7, 3), "SELL", "silver", 10.5, "CAD", 10, 10, "MANUAL", "cherry"),
        Stored(4, Day(2026, 6, 30), "BUY", "Gold", 0.25, "CAD", 1000, 1000, "WEEKLY_PLAN", "Apple"),
        Stored(3, Day(2026, 6, 30), "WITHDRAWAL", "CASH", 0, "CAD", 9, 9, "manual", "apple"),
        Stored(2, Day(2026, 6, 1), "BUY", "SILVER", 0.1, "USD", 100, 136, "SGB_CSV", ""),
        Stored(1, Day(2026, 5, 31), "BUY", "GOLD", 0, "CAD", 1500, 1500, "MANUAL", "Zucchini"),
    });
}

TEST(TransactionSortFilterTest, SortsEachColumnByItsValueAndKeepsTheListOrderOnTies)
{
    TVTRTransactionListModel list(English);
    list.SetLedger(MixedLedger());
    TVTRTransactionSortFilterModel model(&list);
    // Fatal mode stops the test at the first break of the item-model contract, and that watch
    // covers every re-sort the cases below trigger.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(ShownIds(model), QList<qint64>({7, 6, 5, 4, 3, 2, 1}));

    struct TCase
    {
        const char *Name;
        int Column;
        Qt::SortOrder Order;
        QList<qint64> Ids;
    };
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    // One after the other on the same model, so each case starts from the order the one
    // before it left: ties must come out in the list's order, not in that one.
    const TCase cases[] = {
        {"date up, same day newest stored first", int(Column::Date), up, {1, 2, 4, 3, 5, 7, 6}},
        {"date down is the list's order", int(Column::Date), down, {7, 6, 5, 4, 3, 2, 1}},
        {"amount up as numbers", int(Column::Amount), up, {7, 3, 5, 6, 2, 4, 1}},
        {"amount down as numbers", int(Column::Amount), down, {1, 4, 6, 2, 5, 7, 3}},
        {"type by its name", int(Column::Type), up, {7, 4, 2, 1, 6, 5, 3}},
        {"type by its name, down", int(Column::Type), down, {3, 5, 6, 7, 4, 2, 1}},
        {"asset, letter case ignored", int(Column::Asset), up, {6, 3, 7, 4, 1, 5, 2}},
        {"asset down", int(Column::Asset), down, {5, 2, 7, 4, 1, 6, 3}},
        {"cash rows before 0 oz of metal", int(Column::FineOunces), up, {6, 3, 1, 2, 4, 7, 5}},
        {"cash rows after every metal row", int(Column::FineOunces), down, {5, 7, 4, 2, 1, 6, 3}},
        {"currency ties in list order", int(Column::Currency), up, {6, 5, 4, 3, 1, 7, 2}},
        {"currency ties in list order, down", int(Column::Currency), down, {7, 2, 6, 5, 4, 3, 1}},
        {"CAD value up", int(Column::AmountCAD), up, {3, 5, 7, 6, 2, 4, 1}},
        {"CAD value down", int(Column::AmountCAD), down, {1, 4, 2, 6, 7, 5, 3}},
        {"source, letter case ignored", int(Column::Source), up, {6, 5, 3, 1, 7, 2, 4}},
        {"description, letter case ignored", int(Column::Description), up, {2, 6, 4, 3, 7, 5, 1}},
        {"description down", int(Column::Description), down, {1, 5, 7, 6, 4, 3, 2}},
        {"no column: the list's order", -1, up, {7, 6, 5, 4, 3, 2, 1}},
        {"no column sorted down: still the list's order", -1, down, {7, 6, 5, 4, 3, 2, 1}},
    };
    // For example, amount up gives 7, 3, 5, 6, 2, 4, 1: rows 7 and 3 both hold 9, and rows 6 and 2
    // both hold 100. In each pair the row higher in the list stays first, and sorting down keeps
    // those pairs in the same order. Cash rows sort below every metal row going up, even one of 0
    // oz, and come after all of them going down.
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // A column of -1 turns sorting off, and the last two cases expect the list's order
        // whatever Order says.
        model.sort(row.Column, row.Order);
        EXPECT_EQ(ShownIds(model), row.Ids);
    }
}

TEST(TransactionSortFilterTest, SortsAThousandAmountsAsNumbers)
{
    // Amounts from 1 to 400 (each about two and a half times), in no order: as texts
    // "100.00" would come before "9.00".
    QList<TVTRTransaction> rows;
    // IDs run from 1000 down to 1 with dates a day earlier per row, so the list keeps the loop's
    // order; amounts repeat, so ties matter in the sorts below.
    for (int i = 0; i < 1000; ++i)
        rows << Stored(1000 - i, Day(2026, 7, 1) - i, "BUY", "GOLD", 1, "CAD", 1 + (i * 7919) % 400,
                       1, "MANUAL", "");
    TVTRTransactionListModel list(English);
    list.SetLedger(LedgerOf(rows));
    TVTRTransactionSortFilterModel model(&list);

    // Row i carries ID 1000 - i, so the row of ID AId sits at index 1000 - AId.
    const auto amountOf = [&](qint64 AId) { return rows.at(1000 - AId).OriginalAmount; };
    QList<qint64> listOrder;
    for (const TVTRTransaction &row : rows)
        listOrder << row.ID;
    QList<qint64> up = listOrder;
    // std::stable_sort starting from the list's order mirrors the proxy's rule that equal amounts
    // keep their list order, which gives the one exact sequence to expect.
    std::stable_sort(up.begin(), up.end(),
                     [&](qint64 A, qint64 B) { return amountOf(A) < amountOf(B); });
    QList<qint64> down = listOrder;
    std::stable_sort(down.begin(), down.end(),
                     [&](qint64 A, qint64 B) { return amountOf(A) > amountOf(B); });
    // The same rows ordered by their texts in the #,##0.00 form the Amount column shows.
    QList<qint64> asTexts = listOrder;
    std::stable_sort(asTexts.begin(), asTexts.end(), [&](qint64 A, qint64 B) {
        return English.FormatFloat(QStringLiteral("#,##0.00"), amountOf(A))
            < English.FormatFloat(QStringLiteral("#,##0.00"), amountOf(B));
    });
    // Guards the test itself: if text order happened to equal numeric order, a proxy that compared
    // strings would pass unnoticed.
    ASSERT_NE(asTexts, up);

    model.sort(int(Column::Amount), Qt::AscendingOrder);
    EXPECT_EQ(ShownIds(model), up);
    // The first row shown must hold the smallest amount, 1 (from i = 0), written with two
    // decimals.
    EXPECT_EQ(model.index(0, int(Column::Amount)).data().toString(), QStringLiteral("1.00"));
    model.sort(int(Column::Amount), Qt::DescendingOrder);
    EXPECT_EQ(ShownIds(model), down);
    EXPECT_EQ(model.index(0, int(Column::Amount)).data().toString(), QStringLiteral("400.00"));
}

// Five rows for the search: "silver" is an asset of one and the description of another.
std::shared_ptr<const TVTRLedgerRows> SearchLedger()
{
    return LedgerOf({
        Stored(5, Day(2026, 7, 10), "BUY", "SILVER", 10, "USD", 335.5, 456.28, "SGB_CSV",
               "Maple leaf"),
        Stored(4, Day(2026, 7, 3), "CONTRIBUTION", "CASH", 0, "CAD", 1500, 1500, "MANUAL",
               "Silver maple fund"),
        Stored(3, Day(2026, 6, 30), "BUY", "GOLD", 0.25, "CAD", 1234.5, 1234.5, "WEEKLY_PLAN",
               "Week 26 – Ünze"),
        Stored(2, Day(2026, 6, 1), "WITHDRAWAL", "CASH", 0, "CAD", 100, 100, "MANUAL", ""),
        Stored(1, Day(2025, 12, 31), "SELL", "GOLD", 1, "CAD", 4015, 4015, "MANUAL", "Bar"),
    });
}

TEST(TransactionSortFilterTest, KeepsTheRowsWhoseShownCellsContainTheText)
{
    struct TCase
    {
        const char *Name;
        const TVTRRegionalFormat *Format;
        QString Text;
        QList<qint64> Ids;
    };
    // Texts are matched against the cells as displayed. A stored 1500 appears as 1,500.00 in the
    // English format, so only the grouped form finds it, and a text spanning two cells, such as a
    // type followed by an asset, finds nothing.
    const TCase cases[] = {
        {"asset and description, any letter case", &English, "silver", {5, 4}},
        {"blanks around the text are ignored", &English, "  MAPLE\t", {5, 4}},
        {"an amount as shown", &English, "1,500", {4}},
        {"an amount as stored is not shown", &English, "1500", {}},
        {"a decimal comma as shown", &German, "1.234,5", {3}},
        {"fine ounces as shown", &English, "0.2500", {3}},
        {"the CAD value", &English, "456.28", {5}},
        {"the type's name", &English, "withdrawal", {2}},
        {"part of a date", &English, "2026-07", {5, 4}},
        {"the currency", &English, "usd", {5}},
        {"the source", &English, "weekly_", {3}},
        {"letters beyond ASCII", &English, "üNZE", {3}},
        {"a text never reaches into the next cell", &English, "buy silver", {}},
        {"no match", &English, "platinum", {}},
        {"empty: every row", &English, "", {5, 4, 3, 2, 1}},
        {"blanks alone: every row", &English, "   ", {5, 4, 3, 2, 1}},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case builds its own list and proxy, so one case's format and search never carry
        // into the next.
        TVTRTransactionListModel list(*row.Format);
        list.SetLedger(SearchLedger());
        TVTRTransactionSortFilterModel model(&list);
        model.SetSearchText(row.Text);
        EXPECT_EQ(ShownIds(model), row.Ids);
        // IsFiltering follows the trimmed text, so blanks alone leave every row shown and report
        // no filter.
        EXPECT_EQ(model.IsFiltering(), !row.Text.trimmed().isEmpty());
    }
}

// Inline, and with the numbers written in the background as for a large ledger.
class TransactionSearchTypingTest : public ::testing::TestWithParam<int>
{
};

TEST_P(TransactionSearchTypingTest, TypingOnAndBackFindsWhatAFreshSearchFinds)
{
    TVTRTransactionListModel list(English);
    list.SetLedger(SearchLedger());
    // The third argument is the number of rows whose number texts are built inline; with 0 every
    // number is left to the background, which is why each step waits below.
    TVTRTransactionSortFilterModel model(&list, nullptr, GetParam());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct TStep
    {
        QString Text;
        QList<qint64> Ids;
    };
    // Each text extends, shortens or replaces the one before, as a user types.
    const TStep steps[] = {
        {"m", {5, 4, 2, 1}},  {"map", {5, 4}},        {"maple", {5, 4}},    {"maple f", {4}},
        {"maple", {5, 4}},    {"ma", {5, 4, 2, 1}},   {"0.", {5, 4, 3, 2}}, {"0.2", {3}},
        {"0.", {5, 4, 3, 2}}, {"1", {5, 4, 3, 2, 1}}, {"15", {1}},          {"", {5, 4, 3, 2, 1}},
        {"bar", {1}},
    };
    // For example, "15" keeps only row 1: its 4,015.00 holds the two digits together, while row
    // 4's 1,500.00 splits them with a comma.
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Text.toStdString());
        model.SetSearchText(step.Text);
        // Waits at most ten seconds until no background answer is outstanding, so each step is
        // compared with the finished result, not a partial one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.SearchPending(); }, 10000));
        EXPECT_EQ(ShownIds(model), step.Ids);
    }
}

// Runs the typing test once with the default inline row count and once with 0. The name tells
// which of the two paths filled in the number texts.
INSTANTIATE_TEST_SUITE_P(NumbersWritten, TransactionSearchTypingTest,
                         ::testing::Values(TVTRTransactionSortFilterModel::DefaultInlineNumberRows,
                                           0),
                         [](const ::testing::TestParamInfo<int> &AInfo) {
                             return AInfo.param == 0 ? "InTheBackground" : "AtOnce";
                         });

TEST(TransactionSortFilterTest, ANumberIsFirstFoundInTheOtherCellsThenInTheNumbersToo)
{
    TVTRTransactionListModel list(English);
    list.SetLedger(SearchLedger());
    // No rows inline: every number text comes from the background.
    TVTRTransactionSortFilterModel model(&list, nullptr, 0);
    QSignalSpy updated(&model, &TVTRTransactionSortFilterModel::SearchUpdated);

    // "2026" is in every date; "1,500" only in an amount.
    model.SetSearchText(QStringLiteral("1,500"));
    EXPECT_TRUE(model.SearchPending());
    EXPECT_EQ(ShownIds(model), QList<qint64>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.SearchPending(); }, 10000));
    EXPECT_EQ(ShownIds(model), QList<qint64>({4}));
    // SearchUpdated fires once, when the background numbers arrive and the row holding 1,500 joins
    // the result.
    EXPECT_EQ(updated.count(), 1);

    // A new ledger needs its own numbers; a late answer for the old one changes nothing.
    model.SetSearchText(QStringLiteral("9,000"));
    // The ledger changes while the search for 9,000 is still pending against the old rows.
    list.SetLedger(LedgerOf({
        Stored(6, Day(2026, 7, 29), "CONTRIBUTION", "CASH", 0, "CAD", 9000, 9000, "MANUAL", ""),
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.SearchPending(); }, 10000));
    // A short extra wait gives any late answer for the old ledger time to arrive, so the check
    // below would see it if it had been applied.
    QTest::qWait(50);
    EXPECT_EQ(ShownIds(model), QList<qint64>({6}));
}

TEST(TransactionSortFilterTest, ANewLedgerIsSortedAndFilteredAsTheOldOne)
{
    TVTRTransactionListModel list(English);
    list.SetLedger(SearchLedger());
    TVTRTransactionSortFilterModel model(&list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.sort(int(Column::Amount), Qt::DescendingOrder);
    model.SetSearchText(QStringLiteral("gold"));
    // Gold rows by amount down: row 1 with 4,015 comes before row 3 with 1,234.50.
    EXPECT_EQ(ShownIds(model), QList<qint64>({1, 3}));

    list.SetLedger(LedgerOf({
        Stored(9, Day(2026, 8, 1), "BUY", "GOLD", 0.1, "CAD", 320, 320, "MANUAL", ""),
        Stored(8, Day(2026, 7, 31), "BUY", "SILVER", 5, "CAD", 250, 250, "MANUAL", "Not gold"),
        Stored(7, Day(2026, 7, 30), "BUY", "GOLD", 1, "CAD", 4100, 4100, "MANUAL", ""),
        Stored(6, Day(2026, 7, 29), "CONTRIBUTION", "CASH", 0, "CAD", 9000, 9000, "MANUAL", ""),
    }));
    // The sort and search carry over to the new ledger: 7 (4,100) and 9 (320) come first, then 8
    // (250), whose description holds the text. The cash row 6 is left out.
    EXPECT_EQ(ShownIds(model), QList<qint64>({7, 9, 8}));
    EXPECT_EQ(RowTexts(model, 0),
              QStringList({"2026-07-30", "Buy", "GOLD", "1.00000000", "4,100.00", "CAD", "4,100.00",
                           "MANUAL", ""}));

    // A null ledger empties the proxy, and loading rows again brings the earlier sort and search
    // back.
    list.SetLedger(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    list.SetLedger(SearchLedger());
    EXPECT_EQ(ShownIds(model), QList<qint64>({1, 3}));

    model.SetSearchText(QString());
    // With no search all five rows show, still by amount down: 4,015, 1,500, 1,234.50, 335.50 and
    // 100 give IDs 1, 4, 3, 5, 2.
    EXPECT_EQ(ShownIds(model), QList<qint64>({1, 4, 3, 5, 2}));
}

TEST(TransactionSortFilterTest, OutlivesItsList)
{
    auto list = std::make_unique<TVTRTransactionListModel>(English);
    list->SetLedger(SearchLedger());
    TVTRTransactionSortFilterModel model(list.get());
    model.sort(int(Column::Description), Qt::AscendingOrder);
    model.SetSearchText(QStringLiteral("ma"));
    ASSERT_EQ(model.rowCount(), 4);

    // Once the list is destroyed the proxy has no rows, and searching and sorting afterwards still
    // run and show none.
    list.reset();
    EXPECT_EQ(model.rowCount(), 0);
    model.SetSearchText(QStringLiteral("map"));
    model.sort(int(Column::Amount), Qt::DescendingOrder);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(TransactionSortFilterTest, ShowingLineCountsInTheUsersFormat)
{
    struct TCase
    {
        const char *Name;
        int Shown;
        int Total;
        const TVTRRegionalFormat *Format;
        QString Text;
    };
    const TCase cases[] = {
        {"thousands grouped", 1204, 100000, &English, "Showing 1,204 of 100,000 transactions"},
        {"grouped with points", 1204, 100000, &German, "Showing 1.204 of 100.000 transactions"},
        {"nothing found", 0, 3, &English, "Showing 0 of 3 transactions"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // TransactionFilterText groups both counts with the format's thousands separator,
        // including a count of 0.
        EXPECT_EQ(TransactionFilterText(row.Shown, row.Total, *row.Format), row.Text);
    }

    struct TShown
    {
        QString Search;
        bool Shown;
    };
    // The count line is shown only when the search holds something besides blanks, the same rule
    // IsFiltering follows.
    const TShown shown[] = {{"", false}, {" \t ", false}, {"gold", true}, {" 1 ", true}};
    for (const TShown &row : shown) {
        SCOPED_TRACE(row.Search.toStdString());
        EXPECT_EQ(TransactionFilterTextShown(row.Search), row.Shown);
    }
}

} // namespace
} // namespace vtr
