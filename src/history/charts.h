#pragma once

#include "core/performance_choices.h"
#include "core/regional_format.h"
#include "history/performance_series.h"
#include "market/market_records.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// The performance page's chart area, painted from scratch on every repaint from plain
// data, so that a widget paints it in the application and tests paint it into a QImage.
// Coordinates below are pixels of AArea, with its top-left corner as the origin; the
// painter's state is restored afterwards. Money labels use ABaseCurrency's prefix and
// AFormat's separators; dates use AFormat's short month names.
//
// The value axis runs between round bounds with a grid line and a label at every round
// step, so that the labels read as the numbers a person would pick. Under the plot, the
// first and the last date are labelled; when they fall in different calendar years both
// carry the year, and each new year is labelled at its first point or candle where the
// label has room.
namespace vtr {

// A value axis: Low and High are whole multiples of Step, which is 1, 2, 2.5 or 5 times a
// power of ten. Decimals is how many decimal places a label needs to show every multiple
// of Step exactly, so that neighbouring labels never read the same.
struct TVTRChartAxis
{
    double Low = 0;
    double High = 0;
    double Step = 0;
    int Decimals = 0;
};

// The axis with about four steps (three to six) whose bounds enclose ALow..AHigh, the range
// to show with its headroom already added. With AFloorAtZero a negative ALow is taken as 0
// first. A range that is empty, reversed or not finite (after that floor) has no steps: the
// result is ALow and AHigh as given with Step 0.
TVTRChartAxis RoundChartAxis(double ALow, double AHigh, bool AFloorAtZero);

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

// What the chart PaintPerformanceChart paints with the same arguments shows under the mouse
// at AMouse (in the coordinates AArea is given in): the point or candle nearest to it
// across, as "2024-01-05\nPortfolio value CA$1,234.00\nNet invested CA$1,000.00" for the
// portfolio or "2024-01-05\nO US$2,040.00  H US$2,061.50  L US$2,031.10  C US$2,050.25" for
// a candle, in FormatBaseAmount. Empty when nothing is drawn, when AMouse is outside AArea, above
// the plot or more than 20 pixels below it (the date labels' row still reads), or further
// across than half a step beyond the first or the last point (for one point: outside the
// plot's width; for candles: outside the slots, which fill the plot's width).
QString PerformanceChartReadout(const QRect &AArea, TVTRPerformanceChartMode AMode,
                                const TVTRPerformancePoints &APoints,
                                const TVTRDailyBars &AGoldBars, const TVTRDailyBars &ASilverBars,
                                const QString &ABaseCurrency, const TVTRRegionalFormat &AFormat,
                                QPoint AMouse);

// AText alone at the top left of the card, in the muted colour: what a chart says while it
// has nothing to draw, such as while its data is still loading.
void PaintChartMessage(QPainter &APainter, const QRect &AArea, const QString &AText);

} // namespace vtr
