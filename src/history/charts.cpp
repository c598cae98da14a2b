#include "history/charts.h"

#include "core/palette.h"
#include "history/weekly_close.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vtr {

namespace {

// Above this many points only the first and the last carry a dot, which keeps long ranges
// readable.
constexpr int MaximumDottedPoints = 90;
constexpr int GridSteps = 4;

int Round(double AValue)
{
    return static_cast<int>(std::lround(AValue));
}

struct TPlot
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Text whose cell has its top-left corner at (AX, AY).
void DrawText(QPainter &APainter, int AX, int AY, const QString &AText, const QColor &AColor)
{
    APainter.setPen(AColor);
    APainter.drawText(QPoint(AX, AY + QFontMetrics(APainter.font()).ascent()), AText);
}

int TextWidth(const QPainter &APainter, const QString &AText)
{
    return QFontMetrics(APainter.font()).horizontalAdvance(AText);
}

QString ShortDate(TDateTime ADate, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatDate(DateTimeToDate(ADate), QStringLiteral("MMM d"));
}

// Fills the area in the card colour with the chart font, and leaves the painter's origin
// at the area's top-left corner and its drawing clipped to the area.
void BeginChart(QPainter &APainter, const QRect &AArea)
{
    APainter.translate(AArea.topLeft());
    APainter.setClipRect(QRect(QPoint(0, 0), AArea.size()));
    APainter.setRenderHint(QPainter::Antialiasing, false);
    APainter.fillRect(QRect(QPoint(0, 0), AArea.size()), ThemeCardColor());
    APainter.setFont(ThemeFont(8, TVTRFontStyle::Regular));
    APainter.setBrush(Qt::NoBrush);
}

// Five horizontal lines at quarter steps from AHigh (top) to ALow (bottom), each labelled
// with its value at the left edge.
void DrawGrid(QPainter &APainter, const TPlot &APlot, double ALow, double AHigh,
              const std::function<QString(double)> &ALabel)
{
    for (int i = 0; i <= GridSteps; ++i) {
        const int y
            = APlot.Top + Round(static_cast<double>(i) / GridSteps * (APlot.Bottom - APlot.Top));
        APainter.setPen(QPen(ThemeBorderColor(), 1));
        APainter.drawLine(APlot.Left, y, APlot.Right, y);
        DrawText(APainter, 4, y - 7, ALabel(AHigh - (AHigh - ALow) * i / GridSteps),
                 ThemeMutedTextColor());
    }
}

// The first date at the left end under the plot and, when there is a later one, the last
// date ending at the right end.
void DrawDateLabels(QPainter &APainter, const TPlot &APlot, TDateTime AFirst, TDateTime ALast,
                    bool AShowLast, const TVTRRegionalFormat &AFormat)
{
    DrawText(APainter, APlot.Left, APlot.Bottom + 5, ShortDate(AFirst, AFormat),
             ThemeMutedTextColor());
    if (!AShowLast)
        return;
    const QString last = ShortDate(ALast, AFormat);
    DrawText(APainter, APlot.Right - TextWidth(APainter, last), APlot.Bottom + 5, last,
             ThemeMutedTextColor());
}

// A round dot five pixels across centred on APoint. Two rectangles rather than an ellipse:
// the raster engine's small aliased ellipses sit half a pixel off their centre.
void DrawDot(QPainter &APainter, const QPoint &APoint, const QColor &AColor)
{
    APainter.fillRect(QRect(APoint.x() - 1, APoint.y() - 2, 3, 5), AColor);
    APainter.fillRect(QRect(APoint.x() - 2, APoint.y() - 1, 5, 3), AColor);
}

void DrawSeries(QPainter &APainter, const TPlot &APlot, const TVTRPerformancePoints &APoints,
                double TVTRPortfolioPerformancePoint::*AField, const QColor &AColor, double ALow,
                double AHigh)
{
    const qsizetype count = APoints.size();
    if (count == 0 || !(ALow < AHigh))
        return;
    const QPen linePen(AColor, 2);
    const int width = APlot.Right - APlot.Left;
    QPoint previous;
    for (qsizetype i = 0; i < count; ++i) {
        const int x = count == 1 ? APlot.Left + width / 2
                                 : APlot.Left + Round(double(i) / double(count - 1) * width);
        const double value = APoints.at(i).*AField;
        const int y
            = APlot.Bottom - Round((value - ALow) / (AHigh - ALow) * (APlot.Bottom - APlot.Top));
        const QPoint current(x, y);
        if (i > 0) {
            APainter.setPen(linePen);
            APainter.drawLine(previous, current);
        }
        if (count <= MaximumDottedPoints || i == 0 || i == count - 1)
            DrawDot(APainter, current, AColor);
        previous = current;
    }
}

bool IsDrawable(const TVTRDailyBar &ABar)
{
    return ABar.OpenPrice > 0 && ABar.HighPrice > 0 && ABar.LowPrice > 0 && ABar.ClosePrice > 0;
}

} // namespace

void PaintPortfolioChart(QPainter &APainter, const QRect &AArea,
                         const TVTRPerformancePoints &APoints, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat)
{
    APainter.save();
    const auto restore = qScopeGuard([&] { APainter.restore(); });
    BeginChart(APainter, AArea);
    if (APoints.isEmpty()) {
        DrawText(APainter, 18, 18,
                 QStringLiteral("Daily portfolio value and net invested capital will appear here."),
                 ThemeMutedTextColor());
        return;
    }

    const TPlot plot {60, 34, std::max(AArea.width() - 18, 80), std::max(AArea.height() - 28, 58)};
    double low = APoints.constFirst().TotalMarketValue;
    double high = low;
    for (const TVTRPortfolioPerformancePoint &point : APoints) {
        low = std::min({low, point.TotalMarketValue, point.NetContributions});
        high = std::max({high, point.TotalMarketValue, point.NetContributions});
    }
    // Not floored at zero: net invested capital below zero must stay visible.
    const double margin = high == low ? std::max(std::fabs(high) * 0.05, 1.0) : (high - low) * 0.08;
    low -= margin;
    high += margin;

    const QString prefix = BaseCurrencyPrefix(ABaseCurrency);
    DrawGrid(APainter, plot, low, high, [&](double AValue) {
        return prefix + AFormat.FormatFloat(QStringLiteral("#,##0"), AValue);
    });

    int x = plot.Left;
    const std::pair<QString, QColor> legend[] = {
        {QStringLiteral("Portfolio value"), ThemeTealColor()},
        {QStringLiteral("Net invested"), ThemeAccentDarkColor()},
    };
    for (const auto &[caption, color] : legend) {
        APainter.fillRect(QRect(x, 8, 10, 10), color);
        DrawText(APainter, x + 14, 5, caption, ThemeMutedTextColor());
        x += TextWidth(APainter, caption) + 22;
    }

    DrawSeries(APainter, plot, APoints, &TVTRPortfolioPerformancePoint::TotalMarketValue,
               ThemeTealColor(), low, high);
    DrawSeries(APainter, plot, APoints, &TVTRPortfolioPerformancePoint::NetContributions,
               ThemeAccentDarkColor(), low, high);

    DrawDateLabels(APainter, plot, APoints.constFirst().PerformanceDate,
                   APoints.constLast().PerformanceDate, APoints.size() >= 2, AFormat);
}

void PaintCandleChart(QPainter &APainter, const QRect &AArea, const TVTRDailyBars &ABars,
                      const QString &AMetalName, const QString &ABaseCurrency,
                      const TVTRRegionalFormat &AFormat)
{
    APainter.save();
    const auto restore = qScopeGuard([&] { APainter.restore(); });
    BeginChart(APainter, AArea);

    int count = 0;
    double low = 0;
    double high = 0;
    const TVTRDailyBar *first = nullptr;
    const TVTRDailyBar *last = nullptr;
    for (const TVTRDailyBar &bar : ABars) {
        if (!IsDrawable(bar))
            continue;
        low = count == 0 ? bar.LowPrice : std::min(low, bar.LowPrice);
        high = count == 0 ? bar.HighPrice : std::max(high, bar.HighPrice);
        if (!first)
            first = &bar;
        last = &bar;
        ++count;
    }
    if (count == 0) {
        DrawText(APainter, 18, 18,
                 AMetalName
                     + QStringLiteral(" candlesticks will appear as the hourly backfill adds "
                                      "OHLC data."),
                 ThemeMutedTextColor());
        return;
    }

    const TPlot plot {72, 42, std::max(AArea.width() - 18, 96), std::max(AArea.height() - 30, 72)};
    const double margin
        = high == low ? std::max(std::fabs(high) * 0.02, 0.01) : (high - low) * 0.08;
    // A price axis below zero would show prices that cannot exist.
    low = std::max(0.0, low - margin);
    high += margin;
    const double range = high - low;
    if (!(range > 0))
        return;

    const QString prefix = BaseCurrencyPrefix(ABaseCurrency);
    DrawGrid(APainter, plot, low, high, [&](double AValue) {
        return prefix + AFormat.FormatFloat(QStringLiteral("#,##0.00"), AValue);
    });

    const double slot = static_cast<double>(plot.Right - plot.Left) / count;
    const int bodyWidth = std::clamp(Round(slot * 0.62), 1, 12);
    const int half = bodyWidth / 2;
    const int rightPart = std::max(bodyWidth - half, 1);
    const auto y = [&](double APrice) {
        return plot.Bottom - Round((APrice - low) / range * (plot.Bottom - plot.Top));
    };
    int k = 0;
    for (const TVTRDailyBar &bar : ABars) {
        if (!IsDrawable(bar))
            continue;
        const int x = plot.Left + Round((k + 0.5) * slot);
        const QColor color
            = bar.ClosePrice >= bar.OpenPrice ? ThemePositiveColor() : ThemeNegativeColor();
        APainter.setPen(QPen(color, 1));
        APainter.drawLine(x, y(bar.HighPrice), x, y(bar.LowPrice));
        const int openY = y(bar.OpenPrice);
        const int closeY = y(bar.ClosePrice);
        const int bodyTop = std::min(openY, closeY);
        int bodyBottom = std::max(openY, closeY);
        // An unchanged day still shows a body.
        if (bodyBottom == bodyTop)
            ++bodyBottom;
        APainter.fillRect(QRect(QPoint(x - half, bodyTop), QPoint(x + rightPart - 1, bodyBottom)),
                          color);
        ++k;
    }

    APainter.setFont(ThemeFont(8, TVTRFontStyle::Bold));
    DrawText(APainter, plot.Left, 8,
             AMetalName + QStringLiteral(" daily OHLC \u2014 ") + ABaseCurrency, ThemeTextColor());
    APainter.setFont(ThemeFont(8, TVTRFontStyle::Regular));

    const auto money = [&](double AAmount) { return FormatMoney(AAmount, ABaseCurrency, AFormat); };
    DrawText(APainter, plot.Left, 23,
             QStringLiteral("Latest %1  O %2  H %3  L %4  C %5")
                 .arg(ShortDate(last->BarDate, AFormat), money(last->OpenPrice),
                      money(last->HighPrice), money(last->LowPrice), money(last->ClosePrice)),
             ThemeMutedTextColor());

    DrawDateLabels(APainter, plot, first->BarDate, last->BarDate,
                   DateOf(last->BarDate) > DateOf(first->BarDate), AFormat);
}

void PaintPerformanceChart(QPainter &APainter, const QRect &AArea, TVTRPerformanceChartMode AMode,
                           const TVTRPerformancePoints &APoints, const TVTRDailyBars &AGoldBars,
                           const TVTRDailyBars &ASilverBars, const QString &ABaseCurrency,
                           const TVTRRegionalFormat &AFormat)
{
    switch (AMode) {
    case TVTRPerformanceChartMode::pcmGoldCandles:
        PaintCandleChart(APainter, AArea, AGoldBars, QStringLiteral("Gold"), ABaseCurrency,
                         AFormat);
        return;
    case TVTRPerformanceChartMode::pcmSilverCandles:
        PaintCandleChart(APainter, AArea, ASilverBars, QStringLiteral("Silver"), ABaseCurrency,
                         AFormat);
        return;
    default:
        PaintPortfolioChart(APainter, AArea, APoints, ABaseCurrency, AFormat);
        return;
    }
}

} // namespace vtr
