#pragma once

#include <QString>

#include <optional>

// The choices the Performance page offers besides its data: the range of the daily series
// and what its chart draws. Each has a code that stays the same when the enums are
// reordered or extended, so that a code written to a file today reads as the same choice in
// a later version.
namespace vtr {

enum class TVTRPerformanceRange { prOneMonth, prThreeMonths, prYearToDate, prOneYear, prAll };

enum class TVTRPerformanceChartMode { pcmPortfolio, pcmGoldCandles, pcmSilverCandles };

// "1M", "3M", "YTD", "1Y", "ALL"; empty for a value outside the enum.
QString PerformanceRangeCode(TVTRPerformanceRange ARange);
// The range of ACode (exact, surrounding spaces ignored); nothing for any other text.
std::optional<TVTRPerformanceRange> PerformanceRangeFromCode(const QString &ACode);

// "Portfolio", "GoldCandles", "SilverCandles"; empty for a value outside the enum.
QString ChartModeCode(TVTRPerformanceChartMode AMode);
// The chart mode of ACode (exact, surrounding spaces ignored); nothing for any other text.
std::optional<TVTRPerformanceChartMode> ChartModeFromCode(const QString &ACode);

} // namespace vtr
