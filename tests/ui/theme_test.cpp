/*
 * Tests the theme helpers: the fixed palette colours, the font families chosen on this machine,
 * and the Style functions that set fonts, palettes, frame shapes and cursors on widgets. Most
 * checks read a widget's font or palette directly; where fill or transparency matters, they render
 * the widget and sample pixels with test::RenderedColorAt. The styling tests first give a widget a
 * frame, font or fill and then check that the Style call replaced it.
 */
#include "ui/theme.h"

#include "support/qt_printers.h"
#include "support/widget_pixels.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

// Each getter must return exactly the listed hex value, and the table names the colour when one
// differs.
TEST(ThemeTest, PaletteHoldsTheTwelveColours)
{
    struct TRow
    {
        const char *Name;
        std::function<QColor()> Color;
        const char *Rgb;
    };
    const TRow rows[] = {
        {"background", ThemeBackgroundColor, "#f6f7f8"},
        {"card", ThemeCardColor, "#ffffff"},
        {"muted surface", ThemeMutedSurfaceColor, "#f0f1f2"},
        {"accent", ThemeAccentColor, "#ffd51e"},
        {"accent dark", ThemeAccentDarkColor, "#efc400"},
        {"text", ThemeTextColor, "#1d1d1f"},
        {"muted text", ThemeMutedTextColor, "#70757a"},
        {"border", ThemeBorderColor, "#e4e5e7"},
        {"teal", ThemeTealColor, "#467c82"},
        {"negative", ThemeNegativeColor, "#ef5350"},
        {"positive", ThemePositiveColor, "#2e8b57"},
        {"selected", ThemeSelectedColor, "#e8eaeb"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // QColor parses the hex string, so one comparison covers all three channels.
        EXPECT_EQ(row.Color(), QColor(QLatin1String(row.Rgb)));
    }
}

TEST(ThemeTest, FontFamiliesAreInstalledAndTheMonospacedOneHasEvenWidths)
{
    // Where the preferred faces are missing (as on a build machine) the fallbacks must be
    // real installed families, not aliases the font database does not know.
    const QString sans = ThemeFontFamily();
    const QString mono = ThemeMonospaceFontFamily();
    EXPECT_TRUE(QFontDatabase::hasFamily(sans)) << sans.toStdString();
    EXPECT_TRUE(QFontDatabase::hasFamily(mono)) << mono.toStdString();
    // Judged by the glyphs drawn: some monospaced families (Noto Sans Mono) carry a few wide
    // symbols, so the font database does not call them fixed pitch.
    const QFontMetricsF metrics(ThemeMonospaceFont(9));
    // Comparing a narrow letter with a wide one catches a proportional family chosen in place of a
    // monospaced one.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
              metrics.horizontalAdvance(QLatin1Char('W')))
        << mono.toStdString();
    // A preferred family is chosen exactly when it is installed: the equality holds both where
    // Segoe UI exists and is used and where it is missing and another family is picked.
    EXPECT_EQ(QFontDatabase::hasFamily(QStringLiteral("Segoe UI")),
              sans == QStringLiteral("Segoe UI"));
    EXPECT_EQ(QFontDatabase::hasFamily(QStringLiteral("Consolas")),
              mono == QStringLiteral("Consolas"));

    // ThemeMonospaceFont uses the chosen family and the requested point size.
    EXPECT_EQ(ThemeMonospaceFont(9).family(), mono);
    EXPECT_EQ(ThemeMonospaceFont(9).pointSize(), 9);
}

TEST(ThemeTest, StyledLabelKeepsItsFontWhenTheParentFontChanges)
{
    QWidget parent;
    auto *styled = new QLabel(QStringLiteral("PLANNER"), &parent);
    auto *plain = new QLabel(QStringLiteral("plain"), &parent);
    StyleLabel(styled, 11, TVTRFontStyle::Bold, ThemeTealColor());

    // Every attribute a parent font can pass down is changed, so each one the label keeps is put
    // to the test.
    QFont changed(QStringLiteral("DejaVu Serif"), 30, QFont::Light, true);
    changed.setUnderline(true);
    changed.setStrikeOut(true);
    changed.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    parent.setFont(changed);

    // The unstyled sibling shows that the change does reach the children.
    EXPECT_EQ(plain->font().pointSize(), 30);
    // The styled label keeps the theme family, 11 point and bold, and takes none of the parent's
    // italic, underline, strikeout or letter spacing.
    const QFont font = styled->font();
    EXPECT_EQ(font.family(), ThemeFontFamily());
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(font.letterSpacing(), 0);
}

TEST(ThemeTest, StyledLabelIsTransparentAndDrawsInItsColour)
{
    QWidget parent;
    parent.resize(200, 60);
    parent.setAutoFillBackground(true);
    QPalette background = parent.palette();
    background.setColor(QPalette::Window, Qt::red);
    parent.setPalette(background);
    auto *label = new QLabel(QStringLiteral("I"), &parent);
    label->setGeometry(0, 0, 200, 60);
    // Auto fill is switched on first so the test can show that StyleLabel turns it off.
    label->setAutoFillBackground(true);
    StyleLabel(label, 9, TVTRFontStyle::Regular, ThemeMutedTextColor());

    EXPECT_FALSE(label->autoFillBackground());
    // The corner pixel is away from the single letter and shows the parent's red, so the label
    // paints no background.
    EXPECT_EQ(test::RenderedColorAt(&parent, QPoint(190, 50)), QColor(Qt::red));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ThemeMutedTextColor());
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_EQ(label->font().weight(), QFont::Normal);
}

TEST(ThemeTest, CardPanelIsWhiteBorderlessAndKeepsTheInheritedSize)
{
    QWidget parent;
    // The parent font is 14 point; the card must keep that size while taking the theme family.
    parent.setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    auto *card = new QFrame(&parent);
    // A raised panel frame set beforehand shows that StyleCardPanel removes the frame.
    card->setFrameShape(QFrame::Panel);
    card->setFrameShadow(QFrame::Raised);
    card->resize(120, 80);
    StyleCardPanel(card);

    EXPECT_EQ(card->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(card->font().family(), ThemeFontFamily());
    EXPECT_EQ(card->font().pointSize(), 14);
    // Both the corner and the centre render in the card colour, so no border is drawn.
    EXPECT_EQ(test::RenderedColorAt(card, QPoint(0, 0)), ThemeCardColor());
    EXPECT_EQ(test::RenderedColorAt(card, QPoint(60, 40)), ThemeCardColor());

    // Text put on a card without its own style is in the primary text colour.
    auto *caption = new QLabel(QStringLiteral("Gold"), card);
    // The new child takes the card's palette, whose text colour is the theme's text colour.
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), ThemeTextColor());
}

TEST(ThemeTest, NavigationAndActionButtonsArePaintedFlatWithAHandCursor)
{
    struct TRow
    {
        const char *Name;
        std::function<void(QWidget *)> Style;
        QColor Background;
    };
    const TRow rows[] = {
        {"navigation, selected", [](QWidget *panel) { StyleNavButton(panel, true); },
         ThemeSelectedColor()},
        {"navigation, not selected", [](QWidget *panel) { StyleNavButton(panel, false); },
         ThemeCardColor()},
        {"action", [](QWidget *panel) { StyleActionButton(panel); }, ThemeAccentColor()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QFrame panel;
        // A box frame set beforehand shows that each style removes the frame.
        panel.setFrameShape(QFrame::Box);
        panel.resize(178, 40);
        row.Style(&panel);

        EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
        EXPECT_EQ(test::RenderedColorAt(&panel, QPoint(0, 0)), row.Background);
        // Samples at (0, 0) and (170, 35) of the 178 x 40 panel show the background fills the
        // whole panel with no frame.
        EXPECT_EQ(test::RenderedColorAt(&panel, QPoint(170, 35)), row.Background);
        EXPECT_EQ(panel.palette().color(QPalette::WindowText), ThemeTextColor());
        EXPECT_EQ(panel.font().family(), ThemeFontFamily());
        EXPECT_EQ(panel.font().pointSize(), 10);
        EXPECT_EQ(panel.font().weight(), QFont::Bold);
        EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);

        // A disabled button keeps its colours.
        panel.setEnabled(false);
        EXPECT_EQ(test::RenderedColorAt(&panel, QPoint(0, 0)), row.Background);
        // The palette's disabled group also holds the theme text colour, so disabled text is not
        // greyed.
        EXPECT_EQ(panel.palette().color(QPalette::Disabled, QPalette::WindowText),
                  ThemeTextColor());
    }
}

TEST(ThemeTest, RestylingANavigationButtonSwapsItsBackground)
{
    QFrame panel;
    panel.resize(178, 40);
    StyleNavButton(&panel, true);
    StyleNavButton(&panel, false);
    // Each restyle replaces the background rather than keeping the first one set.
    EXPECT_EQ(test::RenderedColorAt(&panel, QPoint(5, 5)), ThemeCardColor());
    StyleNavButton(&panel, true);
    EXPECT_EQ(test::RenderedColorAt(&panel, QPoint(5, 5)), ThemeSelectedColor());
}

} // namespace
} // namespace vtr
