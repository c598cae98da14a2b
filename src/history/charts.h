#pragma once

#include "core/regional_format.h"
#include "history/performance_series.h"
#include "market/market_records.h"

#include <QRect>
#include <QString>

class QPainter;

// The performance page's chart area, painted from scratch on every repaint from plain
// data, so that a widget paints it in the application and tests paint it into a QImage.
// Coordinates below are pixels of AArea, with its top-left corner as the origin; the
// painter's state is restored afterwards. Money labels use ABaseCurrency's prefix and
// AFormat's separators; dates use AFormat's short month names.
namespace vtr {

enum class TVTRPerformanceChartMode { pcmPortfolio, pcmGoldCandles, pcmSilverCandles };

// The daily portfolio value against the net invested capital, APoints oldest first. With no
// points it shows what will appear there instead.
void PaintPortfolioChart(QPainter &APainter, const QRect &AArea,
                         const TVTRPerformancePoints &APoints, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat);

// One candle per drawable bar (all four prices above 0), in the order given; AMetalName
// ("Gold" or "Silver") titles the chart. With no drawable bar it shows what will appear
// there instead.
void PaintCandleChart(QPainter &APainter, const QRect &AArea, const TVTRDailyBars &ABars,
                      const QString &AMetalName, const QString &ABaseCurrency,
                      const TVTRRegionalFormat &AFormat);

// The chart AMode selects: gold candles, silver candles, or (any other mode) the portfolio.
void PaintPerformanceChart(QPainter &APainter, const QRect &AArea, TVTRPerformanceChartMode AMode,
                           const TVTRPerformancePoints &APoints, const TVTRDailyBars &AGoldBars,
                           const TVTRDailyBars &ASilverBars, const QString &ABaseCurrency,
                           const TVTRRegionalFormat &AFormat);

} // namespace vtr
