/*
 * Tests the history charts by painting them into images and into a device that records text.
 * Painted fills a black RGB32 image and gives a QPainter and the full rectangle to a painting
 * lambda. The pixel helpers find theme colours in regions, and AllCard asserts that a region is
 * all card colour. TTextRecorder's engine throws drawing away and keeps each text item with its
 * cell's top-left corner, pen colour and weight, so tests compare labels and places exactly. The
 * tests cover the portfolio and candle charts, the dispatch by chart mode, axis rounding, the
 * mouse readout and a plain chart message.
 */
#include "support/qt_printers.h"

#include "core/palette.h"
#include "history/charts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <vector>

namespace vtr {
namespace {

// The labels expected below, such as "CA$1,000" and "Jan 2", follow from this English (Canada)
// format.
const TVTRRegionalFormat Format(QLocale(QStringLiteral("en_CA")));

// A portfolio point ADay days after a fixed base date.
TVTRPortfolioPerformancePoint Point(int ADay, double ATotal, double ANet)
{
    TVTRPortfolioPerformancePoint point;
    point.PerformanceDate = DateToDateTime(QDate(2024, 1, 1).addDays(ADay));
    point.TotalMarketValue = ATotal;
    point.NetContributions = ANet;
    return point;
}

// A daily bar ADay days after the same base date; a price of zero makes the bar undrawable in the
// tests below.
TVTRDailyBar Candle(int ADay, double AOpen, double AHigh, double ALow, double AClose)
{
    TVTRDailyBar bar;
    bar.BarDate = DateToDateTime(QDate(2024, 1, 1).addDays(ADay));
    bar.OpenPrice = AOpen;
    bar.HighPrice = AHigh;
    bar.LowPrice = ALow;
    bar.ClosePrice = AClose;
    return bar;
}

// The black fill shows which pixels the chart painted: the card and everything on it differ from
// untouched pixels.
template<typename F> QImage Painted(QSize ASize, F &&APaint)
{
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    APaint(painter, QRect(QPoint(0, 0), ASize));
    return image;
}

// One text a painter drew: its cell's top-left corner (as the painters place texts), its
// colour and its weight.
struct TDrawnText
{
    QString Text;
    QPoint At;
    QColor Color;
    bool Bold = false;

    // Defaulted equality lets EXPECT_EQ compare text, position, colour and weight at once; PrintTo
    // gives readable failure output.
    bool operator==(const TDrawnText &) const = default;
};

void PrintTo(const TDrawnText &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.Text.toStdString() << "\" at (" << AText.At.x() << ", " << AText.At.y()
             << ") " << AText.Color.name().toStdString() << (AText.Bold ? " bold" : "");
}

// A paint device that draws nothing and records every text painted on it, so that a test
// reads what a chart says and where, instead of decoding glyphs from pixels.
class TTextRecorder final : public QPaintDevice
{
public:
    explicit TTextRecorder(QSize ASize)
        : FSize(ASize)
    {
        // The engine measures each text's ascent on this device, so it needs a pointer back to it.
        FEngine.Device = this;
    }

    // QPaintDevice::paintEngine is const, which is why FEngine is mutable.
    QPaintEngine *paintEngine() const override { return &FEngine; }
    const std::vector<TDrawnText> &Texts() const { return FEngine.Texts; }
    // The width of AText in the charts' regular font on this device.
    int WidthOf(const QString &AText) const
    {
        // Uses the same theme font and device as the charts, so expected x positions of
        // right-aligned or centred labels match the painter's own sums.
        return QFontMetrics(ThemeFont(8, TVTRFontStyle::Regular), this).horizontalAdvance(AText);
    }

protected:
    // A fixed 96 dpi screen with a pixel ratio of 1. Millimetres are pixels × 25.4 / 96, written
    // as × 254 / 960 in integers.
    int metric(PaintDeviceMetric AMetric) const override
    {
        switch (AMetric) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmWidthMM:
            return FSize.width() * 254 / 960;
        case PdmHeightMM:
            return FSize.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class TEngine final : public QPaintEngine
    {
    public:
        // Claims every feature, so QPainter has nothing to emulate and hands text straight to
        // drawTextItem.
        TEngine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Keeps the pen for the text colour and the transform, because drawTextItem gets its
        // baseline in painter coordinates.
        void updateState(const QPaintEngineState &AState) override
        {
            if (AState.state() & DirtyPen)
                FPen = AState.pen();
            if (AState.state() & DirtyTransform)
                FTransform = AState.transform();
        }
        // Pixmaps, paths and polygons are dropped; only text is recorded.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &ABaseline, const QTextItem &AItem) override
        {
            // The baseline is mapped to device coordinates, and the font's ascent is subtracted to
            // give the top of the text cell, which is how the charts place texts. Both values are
            // rounded so positions compare as whole pixels.
            const QPointF baseline = FTransform.map(ABaseline);
            const int ascent = QFontMetrics(AItem.font(), Device).ascent();
            Texts.push_back({AItem.text(),
                             QPoint(static_cast<int>(std::lround(baseline.x())),
                                    static_cast<int>(std::lround(baseline.y())) - ascent),
                             FPen.color(), AItem.font().bold()});
        }
        Type type() const override { return User; }

        const QPaintDevice *Device = nullptr;
        std::vector<TDrawnText> Texts;

    private:
        QPen FPen;
        QTransform FTransform;
    };

    QSize FSize;
    mutable TEngine FEngine;
};

// The inner scope ends the painter before the recorded texts are read.
template<typename F> std::vector<TDrawnText> TextsPainted(QSize ASize, F &&APaint)
{
    TTextRecorder recorder(ASize);
    {
        QPainter painter(&recorder);
        APaint(painter, QRect(QPoint(0, 0), ASize));
    }
    return recorder.Texts();
}

QImage Portfolio(QSize ASize, const TVTRPerformancePoints &APoints)
{
    return Painted(ASize, [&](QPainter &APainter, const QRect &AArea) {
        PaintPortfolioChart(APainter, AArea, APoints, QStringLiteral("CAD"), Format);
    });
}

QImage Candles(QSize ASize, const TVTRDailyBars &ABars, const char *AMetal = "Gold")
{
    return Painted(ASize, [&](QPainter &APainter, const QRect &AArea) {
        PaintCandleChart(APainter, AArea, ABars, QString::fromLatin1(AMetal), QStringLiteral("CAD"),
                         Format);
    });
}

// An exact match with the colour's opaque RGB value; an antialiased pixel of a similar shade does
// not count.
bool Is(const QImage &AImage, int AX, int AY, const QColor &AColor)
{
    return AImage.pixel(AX, AY) == AColor.rgb();
}

// The pixels of AColor inside ARect.
std::vector<QPoint> PixelsOf(const QImage &AImage, const QColor &AColor, const QRect &ARect)
{
    std::vector<QPoint> pixels;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            if (Is(AImage, x, y, AColor))
                pixels.emplace_back(x, y);
    return pixels;
}

int CountInRow(const QImage &AImage, int AY, const QColor &AColor)
{
    // Counts AColor along the whole width of row AY.
    return static_cast<int>(PixelsOf(AImage, AColor, QRect(0, AY, AImage.width(), 1)).size());
}

// True only when every pixel of ARect has the card colour.
bool AllCard(const QImage &AImage, const QRect &ARect)
{
    return PixelsOf(AImage, ThemeCardColor(), ARect).size()
        == static_cast<std::size_t>(ARect.width() * ARect.height());
}

// With no points only the invitation near (18, 18) is drawn. Everything below it is card, and no
// teal, the value series' colour, appears. PaintPerformanceChart in portfolio mode must give the
// same image.
TEST(PortfolioChartTest, WithoutPointsOnlyTheInvitationIsDrawn)
{
    const QImage image = Portfolio(QSize(400, 300), {});
    EXPECT_FALSE(AllCard(image, QRect(18, 18, 300, 16)));
    EXPECT_TRUE(AllCard(image, QRect(0, 40, 400, 260)));
    EXPECT_TRUE(PixelsOf(image, ThemeTealColor(), image.rect()).empty());

    const QImage chosen = Painted(QSize(400, 300), [](QPainter &APainter, const QRect &AArea) {
        PaintPerformanceChart(APainter, AArea, TVTRPerformanceChartMode::pcmPortfolio, {}, {}, {},
                              QStringLiteral("CAD"), Format);
    });
    EXPECT_EQ(chosen, image);
}

// The dark accent dot marks net invested and teal marks value. Each must lie within 2 pixels of
// its point at x 221, and only the left date label is drawn.
TEST(PortfolioChartTest, OnePointIsADotInTheMiddleWithoutALine)
{
    // Plot 60..382 by 34..272, so x = 60 + 322 div 2. With headroom, 900 and 1,000 give an
    // axis of 850..1,050; 1,000 and -500 one of -1,000..1,500; 1,000 alone one of 950..1,050.
    struct TCase
    {
        const char *Name;
        double Total;
        double Net;
        int TotalY;
        int NetY;
    };
    const TCase cases[] = {
        {"value above net invested", 1000, 900, 93, 212},
        {"net invested below zero stays inside the plot", 1000, -500, 82, 224},
        {"equal values sit in the middle of their band", 1000, 1000, 153, 153},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Portfolio(QSize(400, 300), {Point(0, c.Total, c.Net)});
        EXPECT_TRUE(Is(image, 221, c.NetY, ThemeAccentDarkColor()));
        // A search area a little larger than the plot, so a dot spilling past the plot's edge is
        // still seen.
        const QRect plot(40, 25, 360, 255);
        for (const QPoint &pixel : PixelsOf(image, ThemeAccentDarkColor(), plot)) {
            EXPECT_LE(std::abs(pixel.x() - 221), 2);
            EXPECT_LE(std::abs(pixel.y() - c.NetY), 2);
        }
        for (const QPoint &pixel : PixelsOf(image, ThemeTealColor(), plot)) {
            EXPECT_LE(std::abs(pixel.x() - 221), 2);
            EXPECT_LE(std::abs(pixel.y() - c.TotalY), 2);
        }
        // Only the first date is labelled.
        EXPECT_FALSE(AllCard(image, QRect(60, 277, 60, 15)));
        EXPECT_TRUE(AllCard(image, QRect(300, 277, 82, 15)));
    }
}

// Equal values draw a flat teal line along row 93 across most of the 322-pixel plot, and the
// right-hand date label appears once there are two points.
TEST(PortfolioChartTest, TwoPointsAreJoinedAndBothDatesLabelled)
{
    const QImage image = Portfolio(QSize(400, 300), {Point(0, 1000, 500), Point(1, 1000, 500)});
    EXPECT_GT(CountInRow(image, 93, ThemeTealColor()), 300);
    EXPECT_FALSE(AllCard(image, QRect(300, 277, 82, 15)));
}

// Dots mark every point up to 90 points; with 91, only the first and last points get one.
TEST(PortfolioChartTest, DotsMarkEveryPointUpTo90AndOnlyTheEndsBeyond)
{
    // Plot 60..982; the value line runs at y 93, so a dot shows at y 91 and the line does not.
    for (const int count : {90, 91}) {
        SCOPED_TRACE(count);
        TVTRPerformancePoints points;
        for (int i = 0; i < count; ++i)
            points.append(Point(i, 1000, 500));
        const QImage image = Portfolio(QSize(1000, 300), points);
        int dots = 0;
        for (int i = 0; i < count; ++i) {
            // Points are spread evenly over the 922-pixel plot width and rounded, the same way the
            // chart places them.
            const int x = 60 + static_cast<int>(std::lround(i / double(count - 1) * 922));
            dots += Is(image, x, 91, ThemeTealColor()) ? 1 : 0;
        }
        EXPECT_EQ(dots, count == 90 ? 90 : 2);
        const int last = 60 + 922;
        EXPECT_TRUE(Is(image, 60, 91, ThemeTealColor()));
        EXPECT_TRUE(Is(image, last, 91, ThemeTealColor()));
    }
}

// Grid lines cover exactly columns 60 to 382, 323 pixels, and not the pixel on either side.
TEST(PortfolioChartTest, GridLinesRunAcrossThePlotAtEachRoundStep)
{
    // Values 530 and 1,020 with headroom span 490.8..1,059.2, so the axis runs from 400 to
    // 1,200 in steps of 200. Plot 60..382 by 34..272: the lines fall where the series would
    // draw those values, 59.5 pixels apart rounded half away from zero from the bottom.
    const QImage image = Portfolio(QSize(400, 300), {Point(0, 1020, 530), Point(1, 1020, 530)});
    const std::vector<int> grid = {34, 93, 153, 212, 272};
    for (const int y : grid) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelsOf(image, ThemeBorderColor(), QRect(60, y, 323, 1)).size(), 323u);
        EXPECT_FALSE(Is(image, 59, y, ThemeBorderColor()));
        EXPECT_FALSE(Is(image, 383, y, ThemeBorderColor()));
    }
    std::vector<int> rows;
    // Scanning every row between the plot's edges shows that no other row holds a border-coloured
    // grid pixel.
    for (int y = 25; y < 277; ++y)
        if (!PixelsOf(image, ThemeBorderColor(), QRect(60, y, 323, 1)).empty())
            rows.push_back(y);
    EXPECT_EQ(rows, grid);
}

// Each legend square is 10 x 10, so 100 pixels. The second square starts 22 pixels after the first
// caption ends, and the first caption is measured with the same font on this image.
TEST(PortfolioChartTest, TheLegendSquaresSitAtTheirCaptions)
{
    const QImage image = Portfolio(QSize(400, 300), {Point(0, 1000, 500), Point(1, 1000, 500)});
    const QRect band(0, 0, 400, 25);
    const auto bounds = [&](const QColor &AColor) {
        QRect rect;
        for (const QPoint &pixel : PixelsOf(image, AColor, band))
            rect |= QRect(pixel, QSize(1, 1));
        return rect;
    };
    const int captionWidth = QFontMetrics(ThemeFont(8, TVTRFontStyle::Regular), &image)
                                 .horizontalAdvance(QStringLiteral("Portfolio value"));
    EXPECT_EQ(PixelsOf(image, ThemeTealColor(), band).size(), 100u);
    EXPECT_EQ(bounds(ThemeTealColor()), QRect(60, 8, 10, 10));
    EXPECT_EQ(PixelsOf(image, ThemeAccentDarkColor(), band).size(), 100u);
    EXPECT_EQ(bounds(ThemeAccentDarkColor()), QRect(60 + captionWidth + 22, 8, 10, 10));
}

// Each value label starts at x 4 with its top 7 pixels above its grid line (34 to 27, 93 to 86,
// and so on). Each legend caption starts 14 pixels after its square, and the last date is
// right-aligned to the plot's right edge at 382.
TEST(PortfolioChartTest, TheTextsSayTheBoundsTheLegendAndTheDates)
{
    // Values from -1,000 to 1,500 with 8 % headroom span -1,200 to 1,700: the axis runs from
    // -2,000 to 2,000 in steps of 1,000.
    const QSize size(400, 300);
    TTextRecorder device(size);
    const std::vector<TDrawnText> texts
        = TextsPainted(size, [](QPainter &APainter, const QRect &AArea) {
              PaintPortfolioChart(APainter, AArea, {Point(0, 1500, -1000), Point(1, 1200, -1000)},
                                  QStringLiteral("CAD"), Format);
          });
    const QColor muted = ThemeMutedTextColor();
    const int netX = 60 + device.WidthOf(QStringLiteral("Portfolio value")) + 22 + 14;
    const int lastDateX = 382 - device.WidthOf(QStringLiteral("Jan 2"));
    const std::vector<TDrawnText> expected = {
        {QStringLiteral("CA$2,000"), QPoint(4, 27), muted},
        {QStringLiteral("CA$1,000"), QPoint(4, 86), muted},
        {QStringLiteral("CA$0"), QPoint(4, 146), muted},
        {QStringLiteral("CA$-1,000"), QPoint(4, 205), muted},
        {QStringLiteral("CA$-2,000"), QPoint(4, 265), muted},
        {QStringLiteral("Portfolio value"), QPoint(74, 5), muted},
        {QStringLiteral("Net invested"), QPoint(netX, 5), muted},
        {QStringLiteral("Jan 1"), QPoint(60, 277), muted},
        {QStringLiteral("Jan 2"), QPoint(lastDateX, 277), muted},
    };
    EXPECT_EQ(texts, expected);
}

// Open equals close, so the body would have no height; it is drawn 2 rows high and 12 wide,
// starting at x 221, 6 left of the centre 227. No negative colour appears.
TEST(CandleChartTest, ADojiHasABodyTwoPixelsHigh)
{
    // Plot 72..382 by 42..270; one bar centred at x 227 with a body of 12 (6 each side).
    const QImage image = Candles(QSize(400, 300), {Candle(0, 100, 110, 90, 100)});
    const auto column = PixelsOf(image, ThemePositiveColor(), QRect(221, 0, 1, 300));
    ASSERT_EQ(column.size(), 2u);
    EXPECT_EQ(column[1].y() - column[0].y(), 1);
    EXPECT_EQ(CountInRow(image, column[0].y(), ThemePositiveColor()), 12);
    EXPECT_TRUE(PixelsOf(image, ThemeNegativeColor(), image.rect()).empty());
}

// The body is at most 12 pixels wide and at least 1. On a 330-wide chart the plot runs 72..312,
// 240 / 30 = 8 pixels a slot, which gives 5. At 300 wide, 210 / 200 = 1.05 pixels a slot, which
// gives 1.
TEST(CandleChartTest, BodyWidthStaysWithinOneAndTwelvePixels)
{
    struct TCase
    {
        int Width;
        int Bars;
        int BodyWidth;
    };
    const TCase cases[] = {
        {2000, 1, 12}, // a wide chart with a single bar
        {400, 1, 12},
        {330, 30, 5}, // slot 8 pixels
        {300, 200, 1}, // slot 1.05 pixels
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " wide, " << c.Bars << " bars");
        // Falling bars below, and the last bar rising above all of them.
        TVTRDailyBars bars;
        // Only the last bar rises, so the widest run of the positive colour in any row is that
        // bar's body.
        for (int i = 0; i + 1 < c.Bars; ++i)
            bars.append(Candle(i, 11, 12, 9, 10));
        bars.append(Candle(c.Bars, 20, 22, 19, 21));
        const QImage image = Candles(QSize(c.Width, 300), bars);
        int widest = 0;
        for (int y = 0; y < image.height(); ++y)
            widest = std::max(widest, CountInRow(image, y, ThemePositiveColor()));
        EXPECT_EQ(widest, c.BodyWidth);
    }
}

TEST(CandleChartTest, BarsWithAZeroPriceTakeNoSlotAndMoveNothing)
{
    const TVTRDailyBars drawable = {Candle(0, 100, 104, 98, 103), Candle(2, 103, 106, 95, 97)};
    const QImage expected = Candles(QSize(500, 300), drawable);
    // Each bar has a zero in a different price, and its other prices would stretch the axis if it
    // counted. An identical image proves it was skipped completely.
    const TVTRDailyBar zeros[] = {Candle(1, 0, 500, 1, 200), Candle(1, 100, 0, 50, 100),
                                  Candle(1, 100, 900, 0, 100), Candle(3, 100, 900, 1, 0)};
    for (const TVTRDailyBar &zero : zeros) {
        SCOPED_TRACE(FormatIsoDate(zero.BarDate).toStdString());
        TVTRDailyBars bars = drawable;
        // Inserting by date keeps the bars in order: a bar dated after the last drawable one goes
        // at the end.
        bars.insert(zero.BarDate > drawable.last().BarDate ? 2 : 1, zero);
        EXPECT_EQ(Candles(QSize(500, 300), bars), expected);
    }
}

// With no drawable bars the invitation names the metal, so a Gold chart differs from a Silver one.
// PaintPerformanceChart in silver mode uses only the silver bars, so it ignores the drawable gold
// bar it is given.
TEST(CandleChartTest, WithoutDrawableBarsTheMetalsInvitationIsDrawn)
{
    const QImage empty = Candles(QSize(400, 300), {}, "Silver");
    EXPECT_FALSE(AllCard(empty, QRect(18, 18, 300, 16)));
    EXPECT_TRUE(AllCard(empty, QRect(0, 40, 400, 260)));
    EXPECT_EQ(Candles(QSize(400, 300), {Candle(0, 0, 0, 0, 0)}, "Silver"), empty);
    EXPECT_NE(Candles(QSize(400, 300), {}, "Gold"), empty);

    const QImage chosen = Painted(QSize(400, 300), [](QPainter &APainter, const QRect &AArea) {
        PaintPerformanceChart(APainter, AArea, TVTRPerformanceChartMode::pcmSilverCandles, {},
                              {Candle(0, 1, 2, 0.5, 1.5)}, {}, QStringLiteral("CAD"), Format);
    });
    EXPECT_EQ(chosen, empty);
}

// Over 228 pixels for 30, each unit is 7.6 pixels. The high 115 falls at 270 - 25 × 7.6 = 80, the
// low 95 at 232, the open 110 at 118 and the close 100 at 194.
TEST(CandleChartTest, AFallingBarIsDrawnInTheNegativeColour)
{
    // Low 95 and high 115 with headroom span 93.4 to 116.6: the axis runs from 90 to 120 over
    // 42..270.
    const QImage image = Candles(QSize(400, 300), {Candle(0, 110, 115, 95, 100)});
    EXPECT_TRUE(PixelsOf(image, ThemePositiveColor(), image.rect()).empty());
    const auto wick = PixelsOf(image, ThemeNegativeColor(), QRect(227, 0, 1, 300));
    ASSERT_FALSE(wick.empty());
    EXPECT_EQ(wick.front().y(), 80);
    EXPECT_EQ(wick.back().y(), 232);
    std::vector<int> bodyRows;
    for (int y = 0; y < image.height(); ++y)
        if (CountInRow(image, y, ThemeNegativeColor()) == 12)
            bodyRows.push_back(y);
    ASSERT_FALSE(bodyRows.empty());
    EXPECT_EQ(bodyRows.front(), 118); // the open
    EXPECT_EQ(bodyRows.back(), 194); // the close
    EXPECT_EQ(bodyRows.size(), 194u - 118u + 1u);
    // The body spans x 221..232 around the wick at 227.
    EXPECT_EQ(PixelsOf(image, ThemeNegativeColor(), QRect(221, 150, 12, 1)).size(), 12u);
}

// The slot centres are 72 + 77.5 × (k + 0.5), giving 110.75, 188.25, 265.75 and 343.25, which
// round to 111, 188, 266 and 343. Row 100 is a price of about 117, where only wicks reach; row 150
// is about 106, inside every body.
TEST(CandleChartTest, EachBarTakesTheMiddleOfItsSlot)
{
    // Plot 72..382: four slots of 77.5 pixels, centres rounded half away from zero; bodies
    // 12 wide, 6 pixels left of the centre and 5 right of it. The axis runs from 80 to 130,
    // so the wicks alone cross y 100 and the bodies y 150.
    TVTRDailyBars bars;
    for (int k = 0; k < 4; ++k)
        bars.append(Candle(k, 100, 120, 90, 110));
    const QImage image = Candles(QSize(400, 300), bars);
    const std::vector<int> centres = {111, 188, 266, 343};

    std::vector<int> wicks;
    for (const QPoint &pixel : PixelsOf(image, ThemePositiveColor(), QRect(0, 100, 400, 1)))
        wicks.push_back(pixel.x());
    EXPECT_EQ(wicks, centres);

    std::vector<int> bodies;
    for (const QPoint &pixel : PixelsOf(image, ThemePositiveColor(), QRect(0, 150, 400, 1)))
        bodies.push_back(pixel.x());
    std::vector<int> expected;
    for (const int x : centres)
        for (int b = x - 6; b <= x + 5; ++b)
            expected.push_back(b);
    EXPECT_EQ(bodies, expected);
}

// Each mode has to give exactly the image of the direct painter for its own data, whatever the
// other series hold.
TEST(CandleChartTest, EachCandleModeDrawsItsOwnMetalsBars)
{
    const TVTRDailyBars gold
        = {Candle(0, 2000, 2100, 1950, 2050), Candle(1, 2050, 2060, 1990, 2000)};
    const TVTRDailyBars silver = {Candle(0, 25, 26, 23, 24)};
    const QSize size(400, 300);
    const auto chart = [&](TVTRPerformanceChartMode AMode) {
        return Painted(size, [&](QPainter &APainter, const QRect &AArea) {
            PaintPerformanceChart(APainter, AArea, AMode, {Point(0, 1000, 900)}, gold, silver,
                                  QStringLiteral("CAD"), Format);
        });
    };
    EXPECT_EQ(chart(TVTRPerformanceChartMode::pcmGoldCandles), Candles(size, gold, "Gold"));
    EXPECT_EQ(chart(TVTRPerformanceChartMode::pcmSilverCandles), Candles(size, silver, "Silver"));
    EXPECT_EQ(chart(TVTRPerformanceChartMode::pcmPortfolio),
              Portfolio(size, {Point(0, 1000, 900)}));
}

// The third bar's zero open makes it undrawable. The latest line therefore reports the second bar,
// and the right-hand date is that bar's. Price labels always show cents. The title is bold in the
// text colour at the plot's left, with the latest line below it.
TEST(CandleChartTest, TheTextsSayTheBoundsTheTitleTheLatestBarAndTheDates)
{
    // Low 1,000 and high 1,250 with 8 % headroom span 980 to 1,270: the axis runs from 900 to
    // 1,300 in steps of 100.
    const QSize size(400, 300);
    TTextRecorder device(size);
    const std::vector<TDrawnText> texts
        = TextsPainted(size, [](QPainter &APainter, const QRect &AArea) {
              PaintCandleChart(APainter, AArea,
                               {Candle(0, 1020, 1100, 1000, 1080),
                                Candle(1, 1100, 1250, 1050, 1200), Candle(2, 0, 1300, 900, 1000)},
                               QStringLiteral("Gold"), QStringLiteral("USD"), Format);
          });
    const QColor muted = ThemeMutedTextColor();
    const std::vector<TDrawnText> expected = {
        {QStringLiteral("US$1,300.00"), QPoint(4, 35), muted},
        {QStringLiteral("US$1,200.00"), QPoint(4, 92), muted},
        {QStringLiteral("US$1,100.00"), QPoint(4, 149), muted},
        {QStringLiteral("US$1,000.00"), QPoint(4, 206), muted},
        {QStringLiteral("US$900.00"), QPoint(4, 263), muted},
        {QStringLiteral("Gold daily OHLC \u2014 USD"), QPoint(72, 8), ThemeTextColor(), true},
        {QStringLiteral("Latest Jan 2  O US$1,100.00  H US$1,250.00  L US$1,050.00  C "
                        "US$1,200.00"),
         QPoint(72, 23), muted},
        {QStringLiteral("Jan 1"), QPoint(72, 275), muted},
        {QStringLiteral("Jan 2"), QPoint(382 - device.WidthOf(QStringLiteral("Jan 2")), 275),
         muted},
    };
    EXPECT_EQ(texts, expected);
}

// Each mode with no drawable data draws one muted text, its own invitation, at (18, 18). The gold
// mode's only bar has a zero open.
TEST(ChartTextTest, WithoutDataEachChartSaysWhatWillAppear)
{
    struct TCase
    {
        const char *Name;
        TVTRPerformanceChartMode Mode;
        QString Text;
    };
    const TCase cases[] = {
        {"portfolio", TVTRPerformanceChartMode::pcmPortfolio,
         QStringLiteral("Daily portfolio value and net invested capital will appear here.")},
        {"gold", TVTRPerformanceChartMode::pcmGoldCandles,
         QStringLiteral("Gold candlesticks will appear as the hourly backfill adds OHLC data.")},
        {"silver", TVTRPerformanceChartMode::pcmSilverCandles,
         QStringLiteral("Silver candlesticks will appear as the hourly backfill adds OHLC data.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto texts
            = TextsPainted(QSize(400, 300), [&](QPainter &APainter, const QRect &AArea) {
                  PaintPerformanceChart(APainter, AArea, c.Mode, {}, {Candle(0, 0, 2, 1, 1)}, {},
                                        QStringLiteral("CAD"), Format);
              });
        EXPECT_EQ(texts,
                  (std::vector<TDrawnText> {{c.Text, QPoint(18, 18), ThemeMutedTextColor()}}));
    }
}

// 1 - 7.92 would fall below zero, so the low is held at 0. The price 1 maps to 270 - 228 / 125 ≈
// 268.2, giving 268, and 100 maps to 270 - 182.4, giving 88.
TEST(CandleChartTest, ThePriceAxisNeverGoesBelowZero)
{
    // Low 1 and high 100 leave a margin of 7.92 that would reach below 0; the axis runs from 0
    // to 125 instead, so the price 1 sits 2 pixels above the bottom at 270.
    const QImage image = Candles(QSize(400, 300), {Candle(0, 2, 100, 1, 99)});
    const auto wick = PixelsOf(image, ThemePositiveColor(), QRect(227, 0, 1, 300));
    ASSERT_FALSE(wick.empty());
    EXPECT_EQ(wick.back().y(), 268);
    EXPECT_EQ(wick.front().y(), 270 - 182);
}

// The texts drawn at the left edge: the value labels, top to bottom.
std::vector<QString> ValueLabels(const std::vector<TDrawnText> &ATexts)
{
    std::vector<QString> labels;
    for (const TDrawnText &text : ATexts)
        if (text.At.x() == 4)
            labels.push_back(text.Text);
    return labels;
}

TEST(ChartAxisTest, StepsAreRoundAndBoundsEncloseTheRange)
{
    struct TCase
    {
        const char *Name;
        double Low;
        double High;
        bool FloorAtZero;
        TVTRChartAxis Axis;
    };
    const TCase cases[] = {
        {"thousands from zero", 0, 9472, false, {0, 10000, 2500, 0}},
        {"headroom below zero is floored", -752, 10152, true, {0, 12500, 2500, 0}},
        {"a positive low is left alone by the floor", 460, 1040, true, {400, 1200, 200, 0}},
        {"below zero when not floored", -1200, 1700, false, {-2000, 2000, 1000, 0}},
        {"all below zero", -9472, -1000, false, {-10000, 0, 2500, 0}},
        {"under a dollar across a thousand", 1012.3, 1013.1, false, {1012.25, 1013.25, 0.25, 2}},
        {"a step of 2.5 needs one decimal", 0, 9.72, true, {0, 10, 2.5, 1}},
        {"tenths of a cent", 0.001, 0.002, true, {0.001, 0.002, 0.00025, 5}},
        {"trillions", 0, 9.472e12, true, {0, 1e13, 2.5e12, 0}},
        {"an empty range has no steps", 5, 5, false, {5, 5, 0, 0}},
        {"a reversed range has no steps", 7, 5, false, {7, 5, 0, 0}},
        {"a range below zero floored to nothing", -10, -1, true, {0, -1, 0, 0}},
        {"an infinite range has no steps", 0, HUGE_VAL, false, {0, HUGE_VAL, 0, 0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TVTRChartAxis axis = RoundChartAxis(c.Low, c.High, c.FloorAtZero);
        EXPECT_DOUBLE_EQ(axis.Low, c.Axis.Low);
        EXPECT_DOUBLE_EQ(axis.High, c.Axis.High);
        // Rules out a negative zero, which equals 0 but keeps its sign bit when formatted or
        // compared with signbit.
        EXPECT_FALSE(std::signbit(axis.Low) && axis.Low == 0);
        EXPECT_FALSE(std::signbit(axis.High) && axis.High == 0);
        EXPECT_DOUBLE_EQ(axis.Step, c.Axis.Step);
        EXPECT_EQ(axis.Decimals, c.Axis.Decimals);
    }
}

// 13 decades × 9 spreads × 4 offsets, including negative and far-off ranges. Every one must get a
// step of 1, 2, 2.5 or 5 times a power of ten, bounds on whole steps that enclose the range, and 3
// to 6 steps.
TEST(ChartAxisTest, EveryRangeGetsThreeToSixRoundStepsAroundIt)
{
    // Spreads across each decade at several offsets, including ones a step cannot divide.
    for (int power = -3; power <= 9; ++power)
        for (const double spread : {1.0, 1.3, 1.7, 2.2, 3.0, 4.1, 5.5, 7.3, 9.9})
            for (const double offset : {0.0, 0.37, -2.6, 41.0}) {
                const double size = spread * std::pow(10.0, power);
                const double low = offset * size;
                const double high = low + size;
                SCOPED_TRACE(testing::Message() << low << ".." << high);
                const TVTRChartAxis axis = RoundChartAxis(low, high, false);
                ASSERT_GT(axis.Step, 0);
                // The 1e-9 stops log10 of an exact power of ten from landing just below the
                // integer and choosing the decade below.
                const double exponent = std::floor(std::log10(axis.Step) + 1e-9);
                const double mantissa = axis.Step / std::pow(10.0, exponent);
                EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9
                            || std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
                    << "step " << axis.Step;
                const double steps = (axis.High - axis.Low) / axis.Step;
                EXPECT_NEAR(steps, std::round(steps), 1e-6);
                EXPECT_NEAR(axis.Low / axis.Step, std::round(axis.Low / axis.Step), 1e-6);
                EXPECT_GE(std::lround(steps), 3);
                EXPECT_LE(std::lround(steps), 6);
                // A millionth of a step allows for rounding error in the bounds.
                const double slack = axis.Step * 1e-6;
                EXPECT_LE(axis.Low, low + slack);
                EXPECT_GE(axis.High, high - slack);
            }
}

TEST(PortfolioChartTest, TheValueLabelsAreRoundStepsThatNeverGoBelowAPositiveSeries)
{
    struct TCase
    {
        const char *Name;
        TVTRPerformancePoints Points;
        std::vector<QString> Labels;
    };
    // A positive series keeps its axis at 0 even when headroom or -1e-12 would reach below it. A
    // series that is zero everywhere gets a 0..1 axis in cents so its lines stay apart. Amounts
    // 1e-9 apart count as one value and are centred on a 950..1,050 axis.
    const TCase cases[] = {
        {"growing from nothing to 9,200",
         {Point(0, 0, 0), Point(1, 4800, 5000), Point(2, 9200, 9000)},
         {"CA$10,000", "CA$7,500", "CA$5,000", "CA$2,500", "CA$0"}},
        {"net invested a rounding error below zero",
         {Point(0, 0, -1e-12), Point(1, 4800, 5000), Point(2, 9200, 9000)},
         {"CA$10,000", "CA$7,500", "CA$5,000", "CA$2,500", "CA$0"}},
        {"headroom that would reach below zero",
         {Point(0, 5, 5), Point(1, 1000, 900)},
         {"CA$1,250", "CA$1,000", "CA$750", "CA$500", "CA$250", "CA$0"}},
        {"nothing at all: cents tell the lines apart",
         {Point(0, 0, 0)},
         {"CA$1.00", "CA$0.75", "CA$0.50", "CA$0.25", "CA$0.00"}},
        {"a step of 2.5 shows its half",
         {Point(0, 0, 0), Point(1, 9, 9)},
         {"CA$10.0", "CA$7.5", "CA$5.0", "CA$2.5", "CA$0.0"}},
        {"float noise between equal amounts is one value",
         {Point(0, 1000, 1000 + 1e-9)},
         {"CA$1,050", "CA$1,025", "CA$1,000", "CA$975", "CA$950"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto texts
            = TextsPainted(QSize(400, 300), [&](QPainter &APainter, const QRect &AArea) {
                  PaintPortfolioChart(APainter, AArea, c.Points, QStringLiteral("CAD"), Format);
              });
        EXPECT_EQ(ValueLabels(texts), c.Labels);
    }
}

TEST(CandleChartTest, PriceLabelsShowCentsAndMoreOnlyWhenTheStepNeedsThem)
{
    struct TCase
    {
        const char *Name;
        double Price;
        std::vector<QString> Labels;
    };
    // A constant price 1 gives steps of a cent and two decimals. 0.1 gives steps of half a cent,
    // so three decimals are shown.
    const TCase cases[] = {
        {"steps of a cent", 1, {"US$1.02", "US$1.01", "US$1.00", "US$0.99", "US$0.98"}},
        {"steps of half a cent", 0.1, {"US$0.110", "US$0.105", "US$0.100", "US$0.095", "US$0.090"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto texts
            = TextsPainted(QSize(400, 300), [&](QPainter &APainter, const QRect &AArea) {
                  PaintCandleChart(APainter, AArea, {Candle(0, c.Price, c.Price, c.Price, c.Price)},
                                   QStringLiteral("Silver"), QStringLiteral("USD"), Format);
              });
        EXPECT_EQ(ValueLabels(texts), c.Labels);
    }
}

// One point a day from AFirst to ALast, or only on weekdays.
TVTRPerformancePoints DailyPoints(const QDate &AFirst, const QDate &ALast, bool AWeekdays = false)
{
    TVTRPerformancePoints points;
    for (QDate date = AFirst; date <= ALast; date = date.addDays(1)) {
        if (AWeekdays && date.dayOfWeek() > 5)
            continue;
        TVTRPortfolioPerformancePoint point;
        point.PerformanceDate = DateToDateTime(date);
        point.TotalMarketValue = 1000 + points.size();
        point.NetContributions = 1000;
        points.append(point);
    }
    return points;
}

// The texts drawn in the row ATop, in the order drawn.
std::vector<TDrawnText> TextsAt(const std::vector<TDrawnText> &ATexts, int ATop)
{
    std::vector<TDrawnText> row;
    for (const TDrawnText &text : ATexts)
        if (text.At.y() == ATop)
            row.push_back(text);
    return row;
}

// The dates gain the year only when the range crosses a new year. The year's label and tick are
// drawn only when its first point is far enough from both ends. The label is centred on that
// point's x, and the tick covers the 3 rows 273..275 in the border colour.
TEST(PortfolioChartTest, DatesCarryTheYearOnlyWhenTheRangeCrossesOne)
{
    // Plot 60..W-18, date labels at y 277; a year's tick runs from y 273 to 275.
    struct TCase
    {
        const char *Name;
        QDate First;
        QDate Last;
        int Width;
        QString FirstText;
        QString LastText;
        int YearIndex; // the point the year label is centred on; -1 for none
    };
    const TCase cases[] = {
        {"within one year", QDate(2024, 3, 1), QDate(2024, 11, 30), 400, "Mar 1", "Nov 30", -1},
        {"across New Year", QDate(2025, 12, 13), QDate(2026, 1, 12), 600, "Dec 13, 2025",
         "Jan 12, 2026", 19},
        {"New Year too near the first date", QDate(2025, 12, 30), QDate(2026, 1, 20), 400,
         "Dec 30, 2025", "Jan 20, 2026", -1},
        {"New Year too near the last date", QDate(2025, 12, 1), QDate(2026, 1, 3), 400,
         "Dec 1, 2025", "Jan 3, 2026", -1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QSize size(c.Width, 300);
        const TVTRPerformancePoints points = DailyPoints(c.First, c.Last);
        TTextRecorder device(size);
        const auto texts = TextsPainted(size, [&](QPainter &APainter, const QRect &AArea) {
            PaintPortfolioChart(APainter, AArea, points, QStringLiteral("CAD"), Format);
        });
        const int right = c.Width - 18;
        const QColor muted = ThemeMutedTextColor();
        std::vector<TDrawnText> expected = {
            {c.FirstText, QPoint(60, 277), muted},
            {c.LastText, QPoint(right - device.WidthOf(c.LastText), 277), muted},
        };
        std::vector<QPoint> ticks;
        if (c.YearIndex >= 0) {
            const int x = 60
                + static_cast<int>(std::lround(double(c.YearIndex) / double(points.size() - 1)
                                               * (right - 60)));
            expected.push_back({QStringLiteral("2026"),
                                QPoint(x - device.WidthOf(QStringLiteral("2026")) / 2, 277),
                                muted});
            ticks = {QPoint(x, 273), QPoint(x, 274), QPoint(x, 275)};
        }
        EXPECT_EQ(TextsAt(texts, 277), expected);
        // Rows 273..275 may hold only year ticks in the border colour; the grid never reaches
        // them.
        EXPECT_EQ(PixelsOf(Portfolio(size, points), ThemeBorderColor(), QRect(0, 273, c.Width, 3)),
                  ticks);
    }
}

// Weekday points over eight calendar years give 9 labels: the first and last dates, then one per
// new year in drawing order. Sorted by x, each label must start at least 8 pixels after the
// previous one ends, and all of them must stay inside 60..982.
TEST(PortfolioChartTest, SevenYearsOfDailyValuesNameEveryYearWithoutOverlap)
{
    const QSize size(1000, 300);
    TTextRecorder device(size);
    const TVTRPerformancePoints points = DailyPoints(QDate(2019, 1, 4), QDate(2026, 12, 11), true);
    const auto texts = TextsPainted(size, [&](QPainter &APainter, const QRect &AArea) {
        PaintPortfolioChart(APainter, AArea, points, QStringLiteral("CAD"), Format);
    });
    std::vector<TDrawnText> row = TextsAt(texts, 277);
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0].Text, QStringLiteral("Jan 4, 2019"));
    EXPECT_EQ(row[1].Text, QStringLiteral("Dec 11, 2026"));
    for (int year = 2020; year <= 2026; ++year)
        EXPECT_EQ(row[year - 2018].Text, QString::number(year));

    std::sort(row.begin(), row.end(), [](const TDrawnText &ALeft, const TDrawnText &ARight) {
        return ALeft.At.x() < ARight.At.x();
    });
    for (std::size_t i = 1; i < row.size(); ++i) {
        SCOPED_TRACE(row[i].Text.toStdString());
        EXPECT_GE(row[i].At.x(), row[i - 1].At.x() + device.WidthOf(row[i - 1].Text) + 8);
    }
    EXPECT_GE(row.front().At.x(), 60);
    EXPECT_LE(row.back().At.x() + device.WidthOf(row.back().Text), 982);
}

TEST(CandleChartTest, ANewYearIsNamedUnderItsFirstDrawnCandle)
{
    // Dec 22 to Jan 9 with New Year's Day not drawable: 18 slots of 28.33 pixels over
    // 72..582, and Jan 2 in the eleventh, centred at 72 + 297.5 rounded.
    TVTRDailyBars bars;
    for (QDate date(2025, 12, 22); date <= QDate(2026, 1, 9); date = date.addDays(1)) {
        TVTRDailyBar bar;
        bar.BarDate = DateToDateTime(date);
        const double price = date == QDate(2026, 1, 1) ? 0 : 3000;
        bar.OpenPrice = price;
        bar.HighPrice = price + 20;
        bar.LowPrice = price - 20;
        bar.ClosePrice = price + 10;
        bars.append(bar);
    }
    const QSize size(600, 300);
    TTextRecorder device(size);
    const auto texts = TextsPainted(size, [&](QPainter &APainter, const QRect &AArea) {
        PaintCandleChart(APainter, AArea, bars, QStringLiteral("Gold"), QStringLiteral("CAD"),
                         Format);
    });
    const QColor muted = ThemeMutedTextColor();
    const std::vector<TDrawnText> expected = {
        {QStringLiteral("Dec 22, 2025"), QPoint(72, 275), muted},
        {QStringLiteral("Jan 9, 2026"),
         QPoint(582 - device.WidthOf(QStringLiteral("Jan 9, 2026")), 275), muted},
        {QStringLiteral("2026"), QPoint(370 - device.WidthOf(QStringLiteral("2026")) / 2, 275),
         muted},
    };
    EXPECT_EQ(TextsAt(texts, 275), expected);

    // Bars out of order: Jan 2 sent before Dec 31. The year is named once, under the first
    // slot of 2026 (the tenth, centred at 72 + 269.2), and 2025 never comes back after it.
    std::swap(bars[9], bars[11]);
    const auto unsorted = TextsPainted(size, [&](QPainter &APainter, const QRect &AArea) {
        PaintCandleChart(APainter, AArea, bars, QStringLiteral("Gold"), QStringLiteral("CAD"),
                         Format);
    });
    const std::vector<TDrawnText> named = {
        expected[0],
        expected[1],
        {QStringLiteral("2026"), QPoint(341 - device.WidthOf(QStringLiteral("2026")) / 2, 275),
         muted},
    };
    EXPECT_EQ(TextsAt(unsorted, 275), named);
}

// The readout names the point or slot nearest in x. It answers in rows 34 to 292, the plot's top
// to the bottom of the date labels. It reaches up to half a step past the end points but never
// outside the chart's area. With eleven points a step is 32.2, so x 44 and 398 still answer while
// 43 and 399 do not. Halfway between 60 and 221 is 140.5, which splits 140 from 141. The two
// drawable candles share 310 pixels, so 226 and 228 fall either side of 227.
TEST(ChartReadoutTest, NamesThePointOrCandleNearestTheMouseAcross)
{
    // The chart sits at (10, 20); mice are given from its corner. Portfolio plot 60..382 by
    // 34..272 with three points at x 60, 221 and 382; candle plot 72..382 by 42..270 with two
    // drawable bars in slots centred at 149.5 and 304.5.
    const TVTRPerformancePoints three
        = {Point(0, 1000, 900), Point(1, 1100, 950), Point(2, 1234.5, 1000)};
    TVTRPerformancePoints eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(Point(i, 1000 + i, 1000));
    const TVTRDailyBars gold = {Candle(0, 1020, 1100, 1000, 1080), Candle(1, 0, 1300, 900, 1000),
                                Candle(2, 1100, 1250, 1050, 1200)};
    const TVTRDailyBars silver = {Candle(5, 25, 26, 23, 24)};
    const QString first = QStringLiteral("2024-01-01\nPortfolio value CA$1,000.00\n"
                                         "Net invested CA$900.00");
    const QString middle = QStringLiteral("2024-01-02\nPortfolio value CA$1,100.00\n"
                                          "Net invested CA$950.00");
    const QString last = QStringLiteral("2024-01-03\nPortfolio value CA$1,234.50\n"
                                        "Net invested CA$1,000.00");
    const QString firstOfEleven = QStringLiteral("2024-01-01\nPortfolio value CA$1,000.00\n"
                                                 "Net invested CA$1,000.00");
    const QString lastOfEleven = QStringLiteral("2024-01-11\nPortfolio value CA$1,010.00\n"
                                                "Net invested CA$1,000.00");
    const QString firstBar
        = QStringLiteral("2024-01-01\nO CA$1,020.00  H CA$1,100.00  L CA$1,000.00  C CA$1,080.00");
    const QString lastBar
        = QStringLiteral("2024-01-03\nO CA$1,100.00  H CA$1,250.00  L CA$1,050.00  C CA$1,200.00");
    const auto portfolio = TVTRPerformanceChartMode::pcmPortfolio;
    const auto goldMode = TVTRPerformanceChartMode::pcmGoldCandles;
    const auto silverMode = TVTRPerformanceChartMode::pcmSilverCandles;
    const QString silverBar
        = QStringLiteral("2024-01-06\nO CA$25.00  H CA$26.00  L CA$23.00  C CA$24.00");
    struct TCase
    {
        const char *Name;
        TVTRPerformanceChartMode Mode;
        TVTRPerformancePoints Points;
        QPoint Mouse;
        QString Readout;
    };
    const TCase cases[] = {
        {"the first point", portfolio, three, {60, 150}, first},
        {"the middle point", portfolio, three, {200, 150}, middle},
        {"just left of halfway between two points", portfolio, three, {140, 150}, first},
        {"just right of halfway between two points", portfolio, three, {141, 150}, middle},
        {"the last point", portfolio, three, {382, 150}, last},
        {"the plot's top row", portfolio, three, {221, 34}, middle},
        {"above the plot", portfolio, three, {221, 33}, {}},
        {"the date labels' row", portfolio, three, {221, 292}, middle},
        {"below the date labels", portfolio, three, {221, 293}, {}},
        {"left of the chart, though within half a step", portfolio, three, {-1, 150}, {}},
        {"half a step left of the first point", portfolio, eleven, {44, 150}, firstOfEleven},
        {"beyond half a step left", portfolio, eleven, {43, 150}, {}},
        {"half a step right of the last point", portfolio, eleven, {398, 150}, lastOfEleven},
        {"beyond half a step right", portfolio, eleven, {399, 150}, {}},
        {"a single point from the plot's left", portfolio, {Point(0, 1000, 900)}, {60, 150}, first},
        {"a single point to the plot's right", portfolio, {Point(0, 1000, 900)}, {382, 150}, first},
        {"a single point, left of the plot", portfolio, {Point(0, 1000, 900)}, {59, 150}, {}},
        {"a single point, right of the plot", portfolio, {Point(0, 1000, 900)}, {383, 150}, {}},
        {"no points", portfolio, {}, {221, 150}, {}},
        {"the first candle's slot", goldMode, three, {72, 150}, firstBar},
        {"nearer the first candle than the second", goldMode, three, {226, 150}, firstBar},
        {"past halfway: the undrawable bar takes no slot", goldMode, three, {228, 150}, lastBar},
        {"the last candle's slot", goldMode, three, {382, 150}, lastBar},
        {"left of the slots", goldMode, three, {71, 150}, {}},
        {"right of the slots", goldMode, three, {383, 150}, {}},
        {"above the candle plot", goldMode, three, {200, 41}, {}},
        {"a silver candle", silverMode, three, {200, 150}, silverBar},
    };
    const QRect area(10, 20, 400, 300);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The mouse is given from the chart's corner, so the area's top-left is added. The text is
        // the ISO date followed by the values, or empty where nothing is named.
        EXPECT_EQ(PerformanceChartReadout(area, c.Mode, c.Points, gold, silver,
                                          QStringLiteral("CAD"), Format, area.topLeft() + c.Mouse),
                  c.Readout);
    }
}

// PaintChartMessage draws its one text 18 pixels in from the area's corner. It fills only that
// area with card colour, so exactly 500 × 300 - 400 × 200 pixels outside it stay black.
TEST(ChartTextTest, AMessageStandsAloneInTheChartsArea)
{
    const QRect area(50, 40, 400, 200);
    const QString text = QStringLiteral("Loading 1Y of daily closes\u2026");
    const auto paint
        = [&](QPainter &APainter, const QRect &) { PaintChartMessage(APainter, area, text); };
    EXPECT_EQ(TextsPainted(QSize(500, 300), paint),
              (std::vector<TDrawnText> {{text, QPoint(68, 58), ThemeMutedTextColor()}}));

    const QImage image = Painted(QSize(500, 300), paint);
    EXPECT_FALSE(AllCard(image, QRect(68, 58, 150, 16)));
    EXPECT_TRUE(AllCard(image, QRect(50, 80, 400, 160)));
    EXPECT_EQ(PixelsOf(image, Qt::black, image.rect()).size(), 500u * 300u - 400u * 200u);
}

} // namespace
} // namespace vtr
