#include "ui/shell_label.h"

#include "ui/theme.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The columns, left to right, in which the text colour was drawn.
std::pair<int, int> InkedColumns(QLabel &ALabel)
{
    const QImage image = ALabel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

std::pair<int, int> Render(const QString &AText, int AWidth)
{
    TVTRShellLabel label;
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.setText(AText);
    label.setGeometry(0, 0, AWidth, 40);
    StyleLabel(&label, 19, TVTRFontStyle::Bold, Qt::black);
    return InkedColumns(label);
}

QImage Image(const QString &AText, int AWidth)
{
    TVTRShellLabel label;
    label.setText(AText);
    label.setGeometry(0, 0, AWidth, 40);
    StyleLabel(&label, 19, TVTRFontStyle::Bold, Qt::black);
    return label.grab().toImage();
}

TEST(ShellLabelTest, ATextTooLongForTheLabelShowsWholeInsteadOfCutAtTheEdge)
{
    const QString amount = QStringLiteral("CA$3,716.27  (50.7%)");
    struct TRow
    {
        const char *Name;
        int Width;
        // Whether the last character still shows.
        bool Whole;
    };
    const TRow rows[] = {{"a little too narrow", 270, true},
                         {"a quarter too narrow", 235, true},
                         {"much too narrow", 120, false}};
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        const auto shown = Render(amount, row.Width);
        // At its own size the text is wider than the label.
        ASSERT_GT(QFontMetrics(ThemeFont(19, TVTRFontStyle::Bold)).horizontalAdvance(amount),
                  row.Width);
        // The shell label keeps clear of the edge and still uses most of its width.
        EXPECT_LT(shown.second, row.Width - 1);
        EXPECT_GT(shown.second - shown.first, row.Width * 3 / 4);
        // Without its closing parenthesis the text draws otherwise exactly when that
        // parenthesis was drawn, not cut off behind an ellipsis.
        EXPECT_EQ(Image(amount, row.Width) != Image(amount.chopped(1), row.Width), row.Whole);
    }
}

TEST(ShellLabelTest, ATextThatFitsIsDrawnAsByAnyLabel)
{
    const QString amount = QStringLiteral("CA$0.00");
    const QImage plain = [&] {
        QLabel label;
        label.setText(amount);
        label.setGeometry(0, 0, 250, 40);
        StyleLabel(&label, 19, TVTRFontStyle::Bold, Qt::black);
        return label.grab().toImage();
    }();
    TVTRShellLabel label;
    label.setText(amount);
    label.setGeometry(0, 0, 250, 40);
    StyleLabel(&label, 19, TVTRFontStyle::Bold, Qt::black);
    EXPECT_EQ(label.grab().toImage(), plain);
    EXPECT_EQ(label.text(), amount);
}

} // namespace
} // namespace vtr
