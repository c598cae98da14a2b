#include "core/regional_format.h"

#include <benchmark/benchmark.h>

namespace {

// Every amount on screen goes through FormatFloat; a page of lists formats thousands.
void FormatFloatMoney(benchmark::State &AState)
{
    const vtr::TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    const QString pattern = QStringLiteral("#,##0.00;(#,##0.00)");
    double value = -123456.789;
    for (auto _ : AState) {
        benchmark::DoNotOptimize(format.FormatFloat(pattern, value));
        value += 17.31;
    }
    AState.SetItemsProcessed(AState.iterations());
}
BENCHMARK(FormatFloatMoney);

} // namespace
