#include "synthetic_ledger.h"

#include "core/regional_format.h"
#include "ledger/ledger_export.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction_list_model.h"
#include "ledger/transaction_list_text.h"
#include "ledger/transaction_search_index.h"
#include "ledger/transaction_sort_filter_model.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

// The Transactions list of a 100,000-row ledger sorted and searched, each change beside a
// floor measured in the same iteration: a fresh list model over the same rows with every
// cell's text made once, which is what showing the list would cost if every cell were
// shown. "ratio" is the change's time over the floor's; the goal is 1 or less.
namespace {

using namespace vtr;
using Column = TVTRTransactionColumn;

constexpr int LedgerRows = 100000;
// The rows a list view asks for after a change: one screen of them.
constexpr int ScreenRows = 40;

const TVTRRegionalFormat &Format()
{
    static const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    return format;
}

// Building 100,000 rows takes longer than the measurement; they are built once.
std::shared_ptr<const TVTRLedgerRows> Ledger()
{
    static const std::shared_ptr<const TVTRLedgerRows> ledger = [] {
        bench::TVTRSyntheticLedger file(
            LedgerRows, [](int ARow) { return QDate(2019, 1, 1).addDays(ARow / 2); });
        // The synthetic ledger's rows belong to the seeded portfolio.
        return std::make_shared<const TVTRLedgerRows>(ReadLedgerRows(file.Connection(), 1));
    }();
    return ledger;
}

double SecondsOf(const std::function<void()> &AAction)
{
    const auto start = std::chrono::steady_clock::now();
    AAction();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every cell of the first ARows rows, as a view showing them asks for them.
void ReadCells(const QAbstractItemModel &AModel, int ARows)
{
    const int rows = std::min(ARows, AModel.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < AModel.columnCount(); ++column)
            benchmark::DoNotOptimize(AModel.index(row, column).data());
}

// The same rows with every amount, CAD value and weight its own, so that no number's text
// can be reused for another: the most a search for a number can cost.
std::shared_ptr<const TVTRLedgerRows> DistinctNumbersLedger()
{
    static const std::shared_ptr<const TVTRLedgerRows> ledger = [] {
        auto rows = std::make_shared<TVTRLedgerRows>();
        for (int i = 0; i < Ledger()->Count(); ++i) {
            TVTRTransaction row = Ledger()->Transaction(i);
            row.OriginalAmount += i * 0.01;
            row.AmountCAD = row.OriginalAmount * 1.37;
            if (row.FineOunces > 0)
                row.FineOunces += i * 1e-7;
            rows->Append(row);
        }
        return std::shared_ptr<const TVTRLedgerRows>(std::move(rows));
    }();
    return ledger;
}

double FloorSeconds(const std::shared_ptr<const TVTRLedgerRows> &ALedger)
{
    return SecondsOf([&] {
        TVTRTransactionListModel list(Format());
        list.SetLedger(ALedger);
        ReadCells(list, list.rowCount());
    });
}

// The list and its sorted, filtered view, set up as ASetUp leaves them, with the view's
// rows already arranged as a shown list's are.
struct TShownList
{
    TShownList(const std::shared_ptr<const TVTRLedgerRows> &ALedger,
               const std::function<void(TVTRTransactionSortFilterModel &)> &ASetUp)
    {
        List.SetLedger(ALedger);
        ASetUp(View);
        ReadCells(View, ScreenRows);
    }

    TVTRTransactionListModel List {Format()};
    TVTRTransactionSortFilterModel View {&List};
};

// Each iteration times AChange on a list set up by ASetUp (untimed), then the floor.
void MeasureChange(benchmark::State &AState,
                   const std::function<void(TVTRTransactionSortFilterModel &)> &ASetUp,
                   const std::function<void(TVTRTransactionSortFilterModel &)> &AChange,
                   const std::shared_ptr<const TVTRLedgerRows> &ALedger = Ledger())
{
    double changeSeconds = 0;
    double floorSeconds = 0;
    int shown = 0;
    for (auto _ : AState) {
        TShownList list(ALedger, ASetUp);
        const double change = SecondsOf([&] {
            AChange(list.View);
            ReadCells(list.View, ScreenRows);
        });
        shown = list.View.rowCount();
        floorSeconds += FloorSeconds(ALedger);
        changeSeconds += change;
        AState.SetIterationTime(change);
    }
    const double iterations = double(AState.iterations());
    AState.counters["change_ms"] = changeSeconds * 1000 / iterations;
    AState.counters["floor_ms"] = floorSeconds * 1000 / iterations;
    AState.counters["ratio"] = changeSeconds / floorSeconds;
    AState.counters["rows_shown"] = shown;
}

void Unsorted(TVTRTransactionSortFilterModel &) { }

void SortAmountUp(benchmark::State &AState)
{
    MeasureChange(AState, Unsorted, [](TVTRTransactionSortFilterModel &AView) {
        AView.sort(int(Column::Amount), Qt::AscendingOrder);
    });
}

void SortAmountDownAfterUp(benchmark::State &AState)
{
    MeasureChange(
        AState,
        [](TVTRTransactionSortFilterModel &AView) {
            AView.sort(int(Column::Amount), Qt::AscendingOrder);
        },
        [](TVTRTransactionSortFilterModel &AView) {
            AView.sort(int(Column::Amount), Qt::DescendingOrder);
        });
}

void SortDateUp(benchmark::State &AState)
{
    MeasureChange(AState, Unsorted, [](TVTRTransactionSortFilterModel &AView) {
        AView.sort(int(Column::Date), Qt::AscendingOrder);
    });
}

void FilterSilverFromNone(benchmark::State &AState)
{
    MeasureChange(AState, Unsorted, [](TVTRTransactionSortFilterModel &AView) {
        AView.SetSearchText(QStringLiteral("silver"));
    });
}

// "s" finds the silver, cash and sale rows; "si" only the silver ones.
void FilterOneMoreKeystroke(benchmark::State &AState)
{
    MeasureChange(
        AState,
        [](TVTRTransactionSortFilterModel &AView) { AView.SetSearchText(QStringLiteral("s")); },
        [](TVTRTransactionSortFilterModel &AView) { AView.SetSearchText(QStringLiteral("si")); });
}

// A number: the ledger's amounts and ounces are written for the search the first time, on
// the rows whose numbers are all distinct. The window waits only for the other cells to be
// searched ("change_ms", the ratio); the numbers are written beside it and the rows found
// again when they arrive ("complete_ms", with "complete_ratio" to the floor).
void FilterAmountFromNone(benchmark::State &AState)
{
    double changeSeconds = 0;
    double completeSeconds = 0;
    double floorSeconds = 0;
    int shown = 0;
    for (auto _ : AState) {
        TShownList list(DistinctNumbersLedger(), Unsorted);
        const auto start = std::chrono::steady_clock::now();
        list.View.SetSearchText(QStringLiteral("1,5"));
        ReadCells(list.View, ScreenRows);
        const double change
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        while (list.View.SearchPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ReadCells(list.View, ScreenRows);
        completeSeconds
            += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        shown = list.View.rowCount();
        floorSeconds += FloorSeconds(DistinctNumbersLedger());
        changeSeconds += change;
        AState.SetIterationTime(change);
    }
    const double iterations = double(AState.iterations());
    AState.counters["change_ms"] = changeSeconds * 1000 / iterations;
    AState.counters["complete_ms"] = completeSeconds * 1000 / iterations;
    AState.counters["floor_ms"] = floorSeconds * 1000 / iterations;
    AState.counters["ratio"] = changeSeconds / floorSeconds;
    AState.counters["complete_ratio"] = completeSeconds / floorSeconds;
    AState.counters["rows_shown"] = shown;
}

void ClearFilter(benchmark::State &AState)
{
    MeasureChange(
        AState,
        [](TVTRTransactionSortFilterModel &AView) {
            AView.SetSearchText(QStringLiteral("silver"));
        },
        [](TVTRTransactionSortFilterModel &AView) { AView.SetSearchText(QString()); });
}

BENCHMARK(SortAmountUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(SortAmountDownAfterUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(SortDateUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(FilterSilverFromNone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(FilterOneMoreKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(FilterAmountFromNone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// The whole ledger written as the CSV report, beside the same floor.
void ExportLedger(benchmark::State &AState)
{
    const QString file = QDir::temp().filePath(QStringLiteral("vantrell_ledger_bench.csv"));
    double exportSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : AState) {
        const double written = SecondsOf([&] { WriteLedgerCsv(file, *Ledger()); });
        floorSeconds += FloorSeconds(Ledger());
        exportSeconds += written;
        AState.SetIterationTime(written);
    }
    QFile::remove(file);
    const double iterations = double(AState.iterations());
    AState.counters["export_ms"] = exportSeconds * 1000 / iterations;
    AState.counters["floor_ms"] = floorSeconds * 1000 / iterations;
    AState.counters["ratio"] = exportSeconds / floorSeconds;
}
BENCHMARK(ExportLedger)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ClearFilter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The search alone, a keystroke that extends the text: trying only the rows the shorter
// text found ("narrowed") beside reading every row again ("scanned").
void SearchNarrowedNextToScanned(benchmark::State &AState)
{
    TVTRTransactionSearchIndex search(Ledger(), Format());
    double narrowedSeconds = 0;
    double scannedSeconds = 0;
    for (auto _ : AState) {
        search.Find(QStringLiteral("s"));
        const double narrowed = SecondsOf([&] { search.Find(QStringLiteral("si")); });
        // A text the next does not extend, so it reads every row.
        search.Find(QStringLiteral("x"));
        const double scanned = SecondsOf([&] { search.Find(QStringLiteral("si")); });
        narrowedSeconds += narrowed;
        scannedSeconds += scanned;
        AState.SetIterationTime(narrowed);
    }
    const double iterations = double(AState.iterations());
    AState.counters["narrowed_ms"] = narrowedSeconds * 1000 / iterations;
    AState.counters["scanned_ms"] = scannedSeconds * 1000 / iterations;
    AState.counters["ratio"] = narrowedSeconds / scannedSeconds;
}
BENCHMARK(SearchNarrowedNextToScanned)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
