/*
 * Maps the Performance page's range and chart-mode enums to and from the text codes that are
 * stored in files. Two constant tables hold the pairs, and one pair of generic helpers searches
 * them. CodeOf looks up an enum value. ValueOf trims the text and then looks for an exact match.
 * Both search linearly over at most five entries.
 */
#include "core/performance_choices.h"

#include <array>
#include <utility>

namespace vtr {

namespace {

// Written to files: a code, once released, is never changed or given to another choice.
constexpr std::array<std::pair<TVTRPerformanceRange, const char *>, 5> RangeCodes = {{
    {TVTRPerformanceRange::prOneMonth, "1M"},
    {TVTRPerformanceRange::prThreeMonths, "3M"},
    {TVTRPerformanceRange::prYearToDate, "YTD"},
    {TVTRPerformanceRange::prOneYear, "1Y"},
    {TVTRPerformanceRange::prAll, "ALL"},
}};

constexpr std::array<std::pair<TVTRPerformanceChartMode, const char *>, 3> ChartModeCodes = {{
    {TVTRPerformanceChartMode::pcmPortfolio, "Portfolio"},
    {TVTRPerformanceChartMode::pcmGoldCandles, "GoldCandles"},
    {TVTRPerformanceChartMode::pcmSilverCandles, "SilverCandles"},
}};

template<typename TEnum, std::size_t N>
QString CodeOf(const std::array<std::pair<TEnum, const char *>, N> &ACodes, TEnum AValue)
{
    // A value missing from the table, such as an integer cast outside the enum, falls through to
    // the empty text.
    for (const auto &[value, code] : ACodes)
        if (value == AValue)
            return QLatin1String(code);
    return QString();
}

template<typename TEnum, std::size_t N>
std::optional<TEnum> ValueOf(const std::array<std::pair<TEnum, const char *>, N> &ACodes,
                             const QString &ACode)
{
    // Surrounding blanks are the only thing forgiven. The comparison is case-sensitive, so "ytd"
    // or "all" gives nothing.
    const QString code = ACode.trimmed();
    for (const auto &[value, text] : ACodes)
        if (code == QLatin1String(text))
            return value;
    return std::nullopt;
}

} // namespace

QString PerformanceRangeCode(TVTRPerformanceRange ARange)
{
    return CodeOf(RangeCodes, ARange);
}

std::optional<TVTRPerformanceRange> PerformanceRangeFromCode(const QString &ACode)
{
    return ValueOf(RangeCodes, ACode);
}

QString ChartModeCode(TVTRPerformanceChartMode AMode)
{
    return CodeOf(ChartModeCodes, AMode);
}

std::optional<TVTRPerformanceChartMode> ChartModeFromCode(const QString &ACode)
{
    return ValueOf(ChartModeCodes, ACode);
}

} // namespace vtr
