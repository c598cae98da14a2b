#include "history/charts.h"

#include "core/money_format.h"
#include "core/palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace vtr {

namespace {

// Above this many points only the first and the last carry a dot, which keeps long ranges
// readable.
constexpr int MaximumDottedPoints = 90;
constexpr int TargetIntervals = 4;
// Spreads narrower than this (a cent) are float noise between amounts that are equal to the
// user; an axis over them would need labels with many decimals that all read alike.
constexpr double SmallestSpread = 0.005;
// Space kept between a year label and the date labels or the year label before it.
constexpr int LabelGap = 8;
// How far below the plot the mouse still reads a value: down through the date labels.
constexpr int ReadoutBelowPlot = 20;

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

TPlot PortfolioPlot(const QSize &ASize)
{
    return {60, 34, std::max(ASize.width() - 18, 80), std::max(ASize.height() - 28, 58)};
}

TPlot CandlePlot(const QSize &ASize)
{
    return {72, 42, std::max(ASize.width() - 18, 96), std::max(ASize.height() - 30, 72)};
}

// The x of the AIndex-th of ACount portfolio points, unrounded: the ends of the plot for
// the first and the last, a single point in the middle.
double PointX(const TPlot &APlot, qsizetype AIndex, qsizetype ACount)
{
    const int width = APlot.Right - APlot.Left;
    return ACount == 1 ? APlot.Left + width / 2
                       : APlot.Left + double(AIndex) / double(ACount - 1) * width;
}

// The centre of the AIndex-th of ACount equal candle slots across the plot, unrounded.
double SlotCentre(const TPlot &APlot, int AIndex, int ACount)
{
    return APlot.Left + (AIndex + 0.5) * (double(APlot.Right - APlot.Left) / ACount);
}

int ValueY(const TPlot &APlot, const TVTRChartAxis &AAxis, double AValue)
{
    return APlot.Bottom
        - Round((AValue - AAxis.Low) / (AAxis.High - AAxis.Low) * (APlot.Bottom - APlot.Top));
}

// ALow..AHigh with headroom: a spread of 8 % either way, or for a single value a band of
// AFraction of it (at least AMinimum) either way.
std::pair<double, double> WithHeadroom(double ALow, double AHigh, double AFraction, double AMinimum)
{
    if (AHigh - ALow < SmallestSpread) {
        const double middle = (ALow + AHigh) / 2;
        const double margin = std::max(std::fabs(middle) * AFraction, AMinimum);
        return {middle - margin, middle + margin};
    }
    const double margin = (AHigh - ALow) * 0.08;
    return {ALow - margin, AHigh + margin};
}

// "#,##0" with at least AMinimum and as many decimals as the axis needs.
QString AxisPattern(const TVTRChartAxis &AAxis, int AMinimum)
{
    const int decimals = std::max(AAxis.Decimals, AMinimum);
    return decimals == 0 ? QStringLiteral("#,##0")
                         : QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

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

QString DateWithYear(TDateTime ADate, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatDate(DateTimeToDate(ADate), QStringLiteral("MMM d, yyyy"));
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

// A horizontal line at every step of the axis from its high (top) to its low (bottom), each
// labelled with its value at the left edge.
void DrawGrid(QPainter &APainter, const TPlot &APlot, const TVTRChartAxis &AAxis,
              const std::function<QString(double)> &ALabel)
{
    if (!(AAxis.Step > 0))
        return;
    // Whole multiples of the step, counted rather than summed, so no drift builds up.
    const double top = std::round(AAxis.High / AAxis.Step);
    const int steps = Round(top - std::round(AAxis.Low / AAxis.Step));
    for (int i = 0; i <= steps; ++i) {
        const double value = (top - i) * AAxis.Step;
        const int y = ValueY(APlot, AAxis, value);
        APainter.setPen(QPen(ThemeBorderColor(), 1));
        APainter.drawLine(APlot.Left, y, APlot.Right, y);
        DrawText(APainter, 4, y - 7, ALabel(value), ThemeMutedTextColor());
    }
}

// The first point or candle of a calendar year after the first year shown.
struct TYearStart
{
    int X = 0;
    int Year = 0;
};

// Collects where each new calendar year starts, fed the drawn dates in the order drawn with
// their x. The service does not promise sorted bars: only a year later than every one before
// counts, so a stray earlier day never names its year again, backwards.
class TYearStarts
{
public:
    void Add(TDateTime ADate, int AX)
    {
        const int year = DateTimeToDate(ADate).year();
        if (FSeen && year > FYear)
            FStarts.push_back({AX, year});
        if (!FSeen || year > FYear)
            FYear = year;
        FSeen = true;
    }
    const std::vector<TYearStart> &Starts() const { return FStarts; }

private:
    bool FSeen = false;
    int FYear = 0;
    std::vector<TYearStart> FStarts;
};

// The first date at the left end under the plot and, when there is a later one, the last
// date ending at the right end. When the two fall in different calendar years, both carry
// their year and each of AYearStarts is labelled centred on its first point, with a short
// tick above, where it keeps clear of the dates and of the year labelled before it.
void DrawDateLabels(QPainter &APainter, const TPlot &APlot, TDateTime AFirst, TDateTime ALast,
                    bool AShowLast, const std::vector<TYearStart> &AYearStarts,
                    const TVTRRegionalFormat &AFormat)
{
    const bool years = AShowLast && DateTimeToDate(AFirst).year() != DateTimeToDate(ALast).year();
    const int y = APlot.Bottom + 5;
    const QString first = years ? DateWithYear(AFirst, AFormat) : ShortDate(AFirst, AFormat);
    DrawText(APainter, APlot.Left, y, first, ThemeMutedTextColor());
    if (!AShowLast)
        return;
    const QString last = years ? DateWithYear(ALast, AFormat) : ShortDate(ALast, AFormat);
    const int lastLeft = APlot.Right - TextWidth(APainter, last);
    DrawText(APainter, lastLeft, y, last, ThemeMutedTextColor());
    if (!years)
        return;

    int freeFrom = APlot.Left + TextWidth(APainter, first) + LabelGap;
    for (const TYearStart &start : AYearStarts) {
        const QString text = QString::number(start.Year);
        const int width = TextWidth(APainter, text);
        const int left = start.X - width / 2;
        if (left < freeFrom || left + width + LabelGap > lastLeft)
            continue;
        APainter.setPen(QPen(ThemeBorderColor(), 1));
        APainter.drawLine(start.X, APlot.Bottom + 1, start.X, APlot.Bottom + 3);
        DrawText(APainter, left, y, text, ThemeMutedTextColor());
        freeFrom = left + width + LabelGap;
    }
}

// A round dot five pixels across centred on APoint. Two rectangles rather than an ellipse:
// the raster engine's small aliased ellipses sit half a pixel off their centre.
void DrawDot(QPainter &APainter, const QPoint &APoint, const QColor &AColor)
{
    APainter.fillRect(QRect(APoint.x() - 1, APoint.y() - 2, 3, 5), AColor);
    APainter.fillRect(QRect(APoint.x() - 2, APoint.y() - 1, 5, 3), AColor);
}

void DrawSeries(QPainter &APainter, const TPlot &APlot, const TVTRPerformancePoints &APoints,
                double TVTRPortfolioPerformancePoint::*AField, const QColor &AColor,
                const TVTRChartAxis &AAxis)
{
    const qsizetype count = APoints.size();
    if (count == 0 || !(AAxis.Low < AAxis.High))
        return;
    const QPen linePen(AColor, 2);
    QPoint previous;
    for (qsizetype i = 0; i < count; ++i) {
        const QPoint current(Round(PointX(APlot, i, count)),
                             ValueY(APlot, AAxis, APoints.at(i).*AField));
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

int DrawableCount(const TVTRDailyBars &ABars)
{
    return static_cast<int>(std::count_if(ABars.begin(), ABars.end(), IsDrawable));
}

// Whether AMouse (relative to the chart's top-left corner) is over the plot's height, down
// through the date labels.
bool OverPlotHeight(const TPlot &APlot, const QPoint &AMouse)
{
    return AMouse.y() >= APlot.Top && AMouse.y() <= APlot.Bottom + ReadoutBelowPlot;
}

QString PortfolioReadout(const QSize &ASize, const TVTRPerformancePoints &APoints,
                         const QString &ABaseCurrency, const TVTRRegionalFormat &AFormat,
                         const QPoint &AMouse)
{
    const qsizetype count = APoints.size();
    const TPlot plot = PortfolioPlot(ASize);
    if (count == 0 || !OverPlotHeight(plot, AMouse))
        return {};
    const double reach = count == 1 ? 0 : double(plot.Right - plot.Left) / double(count - 1) / 2;
    if (AMouse.x() < plot.Left - reach || AMouse.x() > plot.Right + reach)
        return {};
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < count; ++i)
        if (std::fabs(PointX(plot, i, count) - AMouse.x())
            < std::fabs(PointX(plot, nearest, count) - AMouse.x()))
            nearest = i;
    const TVTRPortfolioPerformancePoint &point = APoints.at(nearest);
    return QStringLiteral("%1\nPortfolio value %2\nNet invested %3")
        .arg(FormatIsoDate(point.PerformanceDate),
             FormatBaseAmount(point.TotalMarketValue, ABaseCurrency, AFormat),
             FormatBaseAmount(point.NetContributions, ABaseCurrency, AFormat));
}

QString CandleReadout(const QSize &ASize, const TVTRDailyBars &ABars, const QString &ABaseCurrency,
                      const TVTRRegionalFormat &AFormat, const QPoint &AMouse)
{
    const int count = DrawableCount(ABars);
    const TPlot plot = CandlePlot(ASize);
    if (count == 0 || !OverPlotHeight(plot, AMouse) || AMouse.x() < plot.Left
        || AMouse.x() > plot.Right)
        return {};
    const TVTRDailyBar *nearest = nullptr;
    double distance = 0;
    int k = 0;
    for (const TVTRDailyBar &bar : ABars) {
        if (!IsDrawable(bar))
            continue;
        const double d = std::fabs(SlotCentre(plot, k, count) - AMouse.x());
        if (!nearest || d < distance) {
            nearest = &bar;
            distance = d;
        }
        ++k;
    }
    const auto money
        = [&](double AAmount) { return FormatBaseAmount(AAmount, ABaseCurrency, AFormat); };
    return QStringLiteral("%1\nO %2  H %3  L %4  C %5")
        .arg(FormatIsoDate(nearest->BarDate), money(nearest->OpenPrice), money(nearest->HighPrice),
             money(nearest->LowPrice), money(nearest->ClosePrice));
}

} // namespace

TVTRChartAxis RoundChartAxis(double ALow, double AHigh, bool AFloorAtZero)
{
    if (AFloorAtZero)
        ALow = std::max(ALow, 0.0);
    const double range = AHigh - ALow;
    if (!std::isfinite(ALow) || !std::isfinite(AHigh) || !std::isfinite(range) || !(range > 0))
        return {ALow, AHigh, 0, 0};

    // The candidates span the powers of ten either side of the range's own quarter, which
    // always holds one step giving three to five intervals of the range itself; rounding the
    // bounds out to whole steps may add a sixth.
    const int power = static_cast<int>(std::floor(std::log10(range / TargetIntervals)));
    TVTRChartAxis best;
    int bestMiss = 0;
    for (int p = power - 1; p <= power + 1; ++p) {
        // A negative power divides by an exact power of ten, as 0.1 itself is not exact.
        const double scale = std::pow(10.0, std::abs(p));
        for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            const double step = p < 0 ? mantissa / scale : mantissa * scale;
            // A bound a rounding error past a multiple is taken as that multiple.
            const double first = std::floor(ALow / step + 1e-9);
            const double last = std::ceil(AHigh / step - 1e-9);
            const int miss = std::abs(Round(last - first) - TargetIntervals);
            // Adding 0 turns a -0 bound into 0, which no label should show with a sign.
            const double low = first * step + 0.0;
            const double high = last * step + 0.0;
            if (best.Step > 0
                && (miss > bestMiss || (miss == bestMiss && high - low >= best.High - best.Low)))
                continue;
            const int decimals = std::max(0, -p + (mantissa == 2.5 ? 1 : 0));
            best = {low, high, step, decimals};
            bestMiss = miss;
        }
    }
    return best;
}

void PaintChartMessage(QPainter &APainter, const QRect &AArea, const QString &AText)
{
    APainter.save();
    const auto restore = qScopeGuard([&] { APainter.restore(); });
    BeginChart(APainter, AArea);
    DrawText(APainter, 18, 18, AText, ThemeMutedTextColor());
}

void PaintPortfolioChart(QPainter &APainter, const QRect &AArea,
                         const TVTRPerformancePoints &APoints, const QString &ABaseCurrency,
                         const TVTRRegionalFormat &AFormat)
{
    if (APoints.isEmpty()) {
        PaintChartMessage(
            APainter, AArea,
            QStringLiteral("Daily portfolio value and net invested capital will appear here."));
        return;
    }
    APainter.save();
    const auto restore = qScopeGuard([&] { APainter.restore(); });
    BeginChart(APainter, AArea);

    const TPlot plot = PortfolioPlot(AArea.size());
    const qsizetype count = APoints.size();
    double low = APoints.constFirst().TotalMarketValue;
    double high = low;
    TYearStarts years;
    for (qsizetype i = 0; i < count; ++i) {
        const TVTRPortfolioPerformancePoint &point = APoints.at(i);
        low = std::min({low, point.TotalMarketValue, point.NetContributions});
        high = std::max({high, point.TotalMarketValue, point.NetContributions});
        years.Add(point.PerformanceDate, Round(PointX(plot, i, count)));
    }
    // Net invested capital below zero must stay visible; otherwise an axis below zero would
    // show amounts nobody has. Less than half a cent below zero is the noise of adding
    // amounts in binary, not a withdrawal beyond the contributions.
    const bool floorAtZero = low > -SmallestSpread;
    const auto [headLow, headHigh] = WithHeadroom(low, high, 0.05, 1.0);
    const TVTRChartAxis axis = RoundChartAxis(headLow, headHigh, floorAtZero);

    const QString prefix = CurrencyPrefix(ABaseCurrency);
    const QString pattern = AxisPattern(axis, 0);
    DrawGrid(APainter, plot, axis,
             [&](double AValue) { return prefix + AFormat.FormatFloat(pattern, AValue); });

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
               ThemeTealColor(), axis);
    DrawSeries(APainter, plot, APoints, &TVTRPortfolioPerformancePoint::NetContributions,
               ThemeAccentDarkColor(), axis);

    DrawDateLabels(APainter, plot, APoints.constFirst().PerformanceDate,
                   APoints.constLast().PerformanceDate, count >= 2, years.Starts(), AFormat);
}

void PaintCandleChart(QPainter &APainter, const QRect &AArea, const TVTRDailyBars &ABars,
                      const QString &AMetalName, const QString &ABaseCurrency,
                      const TVTRRegionalFormat &AFormat)
{
    const int count = DrawableCount(ABars);
    if (count == 0) {
        PaintChartMessage(APainter, AArea,
                          AMetalName
                              + QStringLiteral(" candlesticks will appear as the hourly "
                                               "backfill adds OHLC data."));
        return;
    }
    APainter.save();
    const auto restore = qScopeGuard([&] { APainter.restore(); });
    BeginChart(APainter, AArea);

    const TPlot plot = CandlePlot(AArea.size());
    double low = 0;
    double high = 0;
    const TVTRDailyBar *first = nullptr;
    const TVTRDailyBar *last = nullptr;
    for (const TVTRDailyBar &bar : ABars) {
        if (!IsDrawable(bar))
            continue;
        low = first ? std::min(low, bar.LowPrice) : bar.LowPrice;
        high = first ? std::max(high, bar.HighPrice) : bar.HighPrice;
        if (!first)
            first = &bar;
        last = &bar;
    }
    const auto [headLow, headHigh] = WithHeadroom(low, high, 0.02, 0.01);
    // A price axis below zero would show prices that cannot exist.
    const TVTRChartAxis axis = RoundChartAxis(headLow, headHigh, true);
    if (!(axis.High > axis.Low))
        return;

    const QString prefix = CurrencyPrefix(ABaseCurrency);
    const QString pattern = AxisPattern(axis, 2);
    DrawGrid(APainter, plot, axis,
             [&](double AValue) { return prefix + AFormat.FormatFloat(pattern, AValue); });

    const double slot = static_cast<double>(plot.Right - plot.Left) / count;
    const int bodyWidth = std::clamp(Round(slot * 0.62), 1, 12);
    const int half = bodyWidth / 2;
    const int rightPart = std::max(bodyWidth - half, 1);
    const auto y = [&](double APrice) { return ValueY(plot, axis, APrice); };
    TYearStarts years;
    int k = 0;
    for (const TVTRDailyBar &bar : ABars) {
        if (!IsDrawable(bar))
            continue;
        const int x = Round(SlotCentre(plot, k, count));
        years.Add(bar.BarDate, x);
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

    const auto money
        = [&](double AAmount) { return FormatBaseAmount(AAmount, ABaseCurrency, AFormat); };
    DrawText(APainter, plot.Left, 23,
             QStringLiteral("Latest %1  O %2  H %3  L %4  C %5")
                 .arg(ShortDate(last->BarDate, AFormat), money(last->OpenPrice),
                      money(last->HighPrice), money(last->LowPrice), money(last->ClosePrice)),
             ThemeMutedTextColor());

    DrawDateLabels(APainter, plot, first->BarDate, last->BarDate,
                   DateOf(last->BarDate) > DateOf(first->BarDate), years.Starts(), AFormat);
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

QString PerformanceChartReadout(const QRect &AArea, TVTRPerformanceChartMode AMode,
                                const TVTRPerformancePoints &APoints,
                                const TVTRDailyBars &AGoldBars, const TVTRDailyBars &ASilverBars,
                                const QString &ABaseCurrency, const TVTRRegionalFormat &AFormat,
                                QPoint AMouse)
{
    if (!AArea.contains(AMouse))
        return {};
    const QPoint mouse = AMouse - AArea.topLeft();
    switch (AMode) {
    case TVTRPerformanceChartMode::pcmGoldCandles:
        return CandleReadout(AArea.size(), AGoldBars, ABaseCurrency, AFormat, mouse);
    case TVTRPerformanceChartMode::pcmSilverCandles:
        return CandleReadout(AArea.size(), ASilverBars, ABaseCurrency, AFormat, mouse);
    default:
        return PortfolioReadout(AArea.size(), APoints, ABaseCurrency, AFormat, mouse);
    }
}

} // namespace vtr
