/*
 * Tests the page-building helpers by laying out real widgets and checking geometry, fonts, palette
 * colours and rendered pixels. CreatePageHeader and CreateSectionPanel stack top-aligned on their
 * parent in creation order, FillRemaining gives the leftover height to one widget, and a section
 * panel insets whatever fills it by its padding arguments. A parent with some other layout is
 * refused with std::logic_error. The scroll host, labels, action button and edit box are checked
 * at the positions and sizes they are given, and the scroll host is also checked for tall and
 * short content.
 */
#include "ui/page_builders.h"

#include "ui/flat_button.h"

#include "support/qt_printers.h"
#include "support/widget_pixels.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vtr {
namespace {

// Finds a child label by exact text, or null if none; used to reach labels the builders create but
// do not return.
QLabel *LabelWithText(QWidget *AParent, const QString &AText)
{
    for (QLabel *label : AParent->findChildren<QLabel *>())
        if (label->text() == AText)
            return label;
    return nullptr;
}

// The family must come from the theme, and Bold must map to QFont::Bold while any other style maps
// to QFont::Normal.
void ExpectFont(const QWidget *AWidget, int ASize, TVTRFontStyle AStyle)
{
    EXPECT_EQ(AWidget->font().family(), ThemeFontFamily());
    EXPECT_EQ(AWidget->font().pointSize(), ASize);
    EXPECT_EQ(AWidget->font().weight(),
              AStyle == TVTRFontStyle::Bold ? QFont::Bold : QFont::Normal);
}

TEST(PageBuildersTest, PageHeaderPlacesTitleAndSubtitleAndStretchesThemWithTheWidth)
{
    QWidget page;
    QWidget *header = CreatePageHeader(&page, QStringLiteral("Transactions"),
                                       QStringLiteral("Enter contributions and trades."));
    page.resize(1070, 600);
    page.show();

    // The header is 100 pixels tall and spans the full page width.
    EXPECT_EQ(header->geometry(), QRect(0, 0, 1070, 100));
    // The pixel at (2, 98) lies below the subtitle and must show the theme background.
    EXPECT_EQ(test::RenderedColorAt(header, QPoint(2, 98)), ThemeBackgroundColor());

    QLabel *title = LabelWithText(header, QStringLiteral("Transactions"));
    QLabel *subtitle = LabelWithText(header, QStringLiteral("Enter contributions and trades."));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    // Title and subtitle are inset 28 pixels on each side, so both are 1070 - 56 = 1014 wide; the
    // subtitle starts at y 58, right under the 34-pixel title at y 24.
    EXPECT_EQ(title->geometry(), QRect(28, 24, 1070 - 56, 34));
    EXPECT_EQ(subtitle->geometry(), QRect(28, 58, 1070 - 56, 24));
    ExpectFont(title, 20, TVTRFontStyle::Bold);
    ExpectFont(subtitle, 10, TVTRFontStyle::Regular);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), ThemeTextColor());
    EXPECT_EQ(subtitle->palette().color(QPalette::WindowText), ThemeMutedTextColor());

    // Resizing the page must lay the labels out again: at 1400 wide each becomes 1344.
    page.resize(1400, 600);
    EXPECT_EQ(title->width(), 1400 - 56);
    EXPECT_EQ(subtitle->width(), 1400 - 56);
}

TEST(PageBuildersTest, TopAlignedPanelsStackInCreationOrder)
{
    struct TRow
    {
        const char *Name;
        bool WithFill;
    };
    for (const TRow row :
         {TRow {"packed at the top", false}, TRow {"with a filling widget", true}}) {
        SCOPED_TRACE(row.Name);
        QWidget page;
        QWidget *header = CreatePageHeader(&page, QStringLiteral("Policy"), QString());
        // Arguments are height, then left, top, right and bottom padding, as
        // SectionPanelPadsWhatFillsIt shows: 170 high with 22, 0, 22, 12.
        QWidget *cards = CreateSectionPanel(&page, 170, 22, 0, 22, 12);
        QWidget *notes = CreateSectionPanel(&page, 60, 28, 6, 28, 12);
        // Created in both rows, but only FillRemaining gives it a place in the stack.
        auto *fill = new QWidget(&page);
        if (row.WithFill)
            FillRemaining(&page, fill);
        page.resize(900, 700);
        page.show();

        EXPECT_EQ(header->geometry(), QRect(0, 0, 900, 100));
        // Panels stack without gaps: header from 0 to 100, cards from 100 to 270, notes from 270
        // to 330.
        EXPECT_EQ(cards->geometry(), QRect(0, 100, 900, 170));
        EXPECT_EQ(notes->geometry(), QRect(0, 270, 900, 60));
        if (row.WithFill) {
            // The fill takes what is left of the 700-pixel page: 700 - 330 = 370.
            EXPECT_EQ(fill->geometry(), QRect(0, 330, 900, 370));
        }
    }
}

TEST(PageBuildersTest, SectionPanelPadsWhatFillsIt)
{
    QWidget page;
    QWidget *section = CreateSectionPanel(&page, 170, 22, 6, 28, 12);
    auto *card = new QWidget(section);
    FillRemaining(section, card);
    page.resize(1000, 400);
    page.show();

    // With padding 22, 6, 28, 12 in a 1000 x 170 section, the card is 950 x 152 at (22, 6).
    EXPECT_EQ(card->geometry(), QRect(22, 6, 1000 - 22 - 28, 170 - 6 - 12));
    // The padding strip itself shows the theme background.
    EXPECT_EQ(test::RenderedColorAt(section, QPoint(1, 1)), ThemeBackgroundColor());
}

TEST(PageBuildersTest, PageStackRefusesAParentLaidOutOtherwise)
{
    QWidget page;
    new QHBoxLayout(&page);
    // The existing QHBoxLayout makes the page unusable as a stack, so adding a section must throw.
    EXPECT_THROW(CreateSectionPanel(&page, 50, 0, 0, 0, 0), std::logic_error);
}

TEST(PageBuildersTest, ScrollHostScrollsTallContentVerticallyOnly)
{
    QWidget page;
    QWidget *content = CreatePageScrollHost(&page, 1200);
    auto *scroll = page.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    page.resize(1000, 600);
    page.show();
    // Lets the scroll area finish its queued layout work before its scroll bars are checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 1000, 600));
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->hasTracking());
    EXPECT_EQ(content->height(), 1200);
    // Content follows the viewport width, so there is never anything to scroll horizontally.
    EXPECT_EQ(content->width(), scroll->viewport()->width());
    EXPECT_EQ(content->pos(), QPoint(0, 0));
    // The maximum is content height minus viewport height: 1200 - 600 = 600.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 600);

    scroll->verticalScrollBar()->setValue(250);
    // Scrolling moves the content up by the bar value, so 250 puts it at y = -250.
    EXPECT_EQ(content->pos(), QPoint(0, -250));
}

TEST(PageBuildersTest, ScrollHostKeepsShortContentAtTheTopOnItsBackground)
{
    QWidget page;
    QWidget *content = CreatePageScrollHost(&page, 300);
    page.resize(1000, 600);
    page.show();
    auto *scroll = page.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);

    // The scroll area shows or hides its bars through a queued call.
    QCoreApplication::processEvents();

    // 300 pixels of content in a 600-pixel viewport leave nothing to scroll, so the bar stays
    // hidden.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(content->geometry(), QRect(0, 0, 1000, 300));
    // Both inside the short content and below it, at y 150 and 500, the page shows the theme
    // background.
    EXPECT_EQ(test::RenderedColorAt(&page, QPoint(500, 150)), ThemeBackgroundColor());
    EXPECT_EQ(test::RenderedColorAt(&page, QPoint(500, 500)), ThemeBackgroundColor());
}

TEST(PageBuildersTest, ShellLabelActionButtonAndEditBoxSitWhereTheyAreTold)
{
    QWidget card;
    card.resize(600, 300);
    QLabel *label = CreateShellLabel(&card, QStringLiteral("Weekly Inputs"), 20, 16, 300, 28, 13,
                                     TVTRFontStyle::Bold, ThemeTextColor());
    TVTRFlatButton *button
        = CreateActionButton(&card, QStringLiteral("CALCULATE PLAN"), 20, 200, 180);
    QLineEdit *edit = CreateEditBox(&card, 20, 60, 150);
    card.show();

    EXPECT_EQ(label->geometry(), QRect(20, 16, 300, 28));
    EXPECT_EQ(label->text(), QStringLiteral("Weekly Inputs"));
    ExpectFont(label, 13, TVTRFontStyle::Bold);
    // A longer caption does not resize the label.
    label->setText(QStringLiteral("Weekly Inputs and Reference Prices for This Week"));
    EXPECT_EQ(label->geometry(), QRect(20, 16, 300, 28));

    // The builder is given only x, y and width; the height comes out as 40.
    EXPECT_EQ(button->geometry(), QRect(20, 200, 180, 40));
    EXPECT_EQ(button->text(), QStringLiteral("CALCULATE PLAN"));
    // Sampled near its corner, the button is painted in the accent colour.
    EXPECT_EQ(test::RenderedColorAt(button, QPoint(2, 2)), ThemeAccentColor());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicks(button, &TVTRFlatButton::clicked);
    // The click lands at the button's centre, 90 of 180 wide and 20 of 40 high.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(90, 20));
    EXPECT_EQ(clicks.count(), 1);

    // The builder gives the edit box a fixed height of 28.
    EXPECT_EQ(edit->geometry(), QRect(20, 60, 150, 28));
    ExpectFont(edit, 10, TVTRFontStyle::Regular);
}

} // namespace
} // namespace vtr
