#include "support/qt_printers.h"

#include "core/palette.h"
#include "history/charts.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace vtr {
namespace {

const TVTRRegionalFormat Format(QLocale(QStringLiteral("en_CA")));

TVTRPortfolioPerformancePoint Point(int ADay, double ATotal, double ANet)
{
    TVTRPortfolioPerformancePoint point;
    point.PerformanceDate = DateToDateTime(QDate(2024, 1, 1).addDays(ADay));
    point.TotalMarketValue = ATotal;
    point.NetContributions = ANet;
    return point;
}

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

template<typename F> QImage Painted(QSize ASize, F &&APaint)
{
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    APaint(painter, QRect(QPoint(0, 0), ASize));
    return image;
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
    return static_cast<int>(PixelsOf(AImage, AColor, QRect(0, AY, AImage.width(), 1)).size());
}

bool AllCard(const QImage &AImage, const QRect &ARect)
{
    return PixelsOf(AImage, ThemeCardColor(), ARect).size()
        == static_cast<std::size_t>(ARect.width() * ARect.height());
}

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

TEST(PortfolioChartTest, OnePointIsADotInTheMiddleWithoutALine)
{
    // Plot 60..382 by 34..272, so x = 60 + 322 div 2.
    struct TCase
    {
        const char *Name;
        double Total;
        double Net;
        int TotalY;
        int NetY;
    };
    const TCase cases[] = {
        {"value above net invested", 1000, 900, 50, 256},
        {"net invested below zero stays inside the plot", 1000, -500, 50, 256},
        {"equal values sit in the middle of their band", 1000, 1000, 153, 153},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Portfolio(QSize(400, 300), {Point(0, c.Total, c.Net)});
        EXPECT_TRUE(Is(image, 221, c.NetY, ThemeAccentDarkColor()));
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

TEST(PortfolioChartTest, TwoPointsAreJoinedAndBothDatesLabelled)
{
    const QImage image = Portfolio(QSize(400, 300), {Point(0, 1000, 500), Point(1, 1000, 500)});
    EXPECT_GT(CountInRow(image, 50, ThemeTealColor()), 300);
    EXPECT_FALSE(AllCard(image, QRect(300, 277, 82, 15)));
}

TEST(PortfolioChartTest, DotsMarkEveryPointUpTo90AndOnlyTheEndsBeyond)
{
    // Plot 60..982; the value line runs at y 50, so a dot shows at y 48 and the line does not.
    for (const int count : {90, 91}) {
        SCOPED_TRACE(count);
        TVTRPerformancePoints points;
        for (int i = 0; i < count; ++i)
            points.append(Point(i, 1000, 500));
        const QImage image = Portfolio(QSize(1000, 300), points);
        int dots = 0;
        for (int i = 0; i < count; ++i) {
            const int x = 60 + static_cast<int>(std::lround(i / double(count - 1) * 922));
            dots += Is(image, x, 48, ThemeTealColor()) ? 1 : 0;
        }
        EXPECT_EQ(dots, count == 90 ? 90 : 2);
        const int last = 60 + 922;
        EXPECT_TRUE(Is(image, 60, 48, ThemeTealColor()));
        EXPECT_TRUE(Is(image, last, 48, ThemeTealColor()));
    }
}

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
    const TVTRDailyBar zeros[] = {Candle(1, 0, 500, 1, 200), Candle(1, 100, 0, 50, 100),
                                  Candle(1, 100, 900, 0, 100), Candle(3, 100, 900, 1, 0)};
    for (const TVTRDailyBar &zero : zeros) {
        SCOPED_TRACE(FormatIsoDate(zero.BarDate).toStdString());
        TVTRDailyBars bars = drawable;
        bars.insert(zero.BarDate > drawable.last().BarDate ? 2 : 1, zero);
        EXPECT_EQ(Candles(QSize(500, 300), bars), expected);
    }
}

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

TEST(CandleChartTest, ThePriceAxisNeverGoesBelowZero)
{
    // Low 1 and high 100 leave a margin of 7.92 that would reach below 0; the axis starts at
    // 0 instead, so the price 1 sits 2 pixels above the bottom at 270.
    const QImage image = Candles(QSize(400, 300), {Candle(0, 2, 100, 1, 99)});
    const auto wick = PixelsOf(image, ThemePositiveColor(), QRect(227, 0, 1, 300));
    ASSERT_FALSE(wick.empty());
    EXPECT_EQ(wick.back().y(), 268);
    EXPECT_EQ(wick.front().y(), 270 - 211);
}

} // namespace
} // namespace vtr
