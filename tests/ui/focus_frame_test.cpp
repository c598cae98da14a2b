/*
 * Checks that each kind of tab stop the pages build shows a teal frame at its four corners while
 * it has keyboard focus, and none once Tab moves on. It also checks that the frame neither moves
 * the control nor changes the pixels inside its FocusFrameWidth border. Each row builds its stop
 * in a fresh window between two edit boxes, so one Tab press enters the stop and the next leaves
 * it.
 */
#include "ui/focus_frame.h"

#include "core/record_table_model.h"
#include "ui/page_builders.h"
#include "ui/theme.h"

#include "support/qt_printers.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

// A record list with columns and no records, as a page's list is before its first row.
class TEmptyListModel : public TVTRRecordTableModel
{
public:
    // Two columns, Date and Amount, with widths of 100 and 120.
    TEmptyListModel()
        : TVTRRecordTableModel({{QStringLiteral("Date"), 100}, {QStringLiteral("Amount"), 120}})
    { }

protected:
    int RecordCount() const override { return 0; }
    QString CellText(int, int) const override { return QString(); }
    QVariant RowKey(int) const override { return QVariant(); }
};

// A read-only, borderless text area as the pages make them.
template<typename TTextArea> QWidget *CreateReadOnlyTextArea(QWidget *AParent)
{
    // QPlainTextEdit and QTextEdit both offer setReadOnly, setFrameShape and setPlainText, so one
    // template builds either.
    auto *area = new TTextArea(AParent);
    area->setReadOnly(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setPlainText(QStringLiteral("Select a weekly plan to review its calculation inputs."));
    StyleFocusFrame(area);
    return area;
}

TEST(FocusFrameTest, EachKindOfTabStopShowsWhereTheFocusIsAndKeepsItsPlace)
{
    TEmptyListModel model;
    struct TRow
    {
        const char *Name;
        // Builds the tab stop inside its parent and returns it.
        std::function<QWidget *(QWidget *)> Create;
    };
    const TRow rows[] = {
        {"page scroll area",
         [](QWidget *AParent) -> QWidget * {
             // The scroll area is built inside the page and not returned, so it is looked up; a
             // null result stops the row at the assert below.
             CreatePageScrollHost(AParent, 900);
             return AParent->findChild<QScrollArea *>();
         }},
        {"empty list",
         [&](QWidget *AParent) -> QWidget * {
             auto *holder = new QWidget(AParent);
             // The holder fills the page, while the list keeps a fixed geometry inside it.
             FillRemaining(AParent, holder);
             auto *list = new QTreeView(holder);
             list->setGeometry(20, 30, 400, 200);
             ShowRecordList(list, &model);
             return list;
         }},
        {"read-only plain text area", CreateReadOnlyTextArea<QPlainTextEdit>},
        {"read-only rich text area", CreateReadOnlyTextArea<QTextEdit>},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        layout->addWidget(before);
        auto *page = new QWidget(&window);
        layout->addWidget(page, 1);
        QWidget *stop = row.Create(page);
        ASSERT_NE(stop, nullptr);
        // Builders that gave the page a layout have placed their stop already; a bare text area is
        // made to fill the page here.
        if (!page->layout())
            FillRemaining(page, stop);
        // Created after the tab stop, so it follows it in the Tab order.
        auto *after = new QLineEdit(&window);
        layout->addWidget(after);
        window.resize(600, 500);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(stop->hasFocus());
        // Taken while focused and compared once focus has gone, so a frame that resized or moved
        // the control fails.
        const QRect focusedGeometry = stop->geometry();
        const QImage focused = stop->grab().toImage();
        QTest::keyClick(stop, Qt::Key_Tab);
        ASSERT_TRUE(after->hasFocus());
        const QImage unfocused = stop->grab().toImage();

        EXPECT_EQ(stop->geometry(), focusedGeometry);
        // Corner pixels of the grabbed image: the frame must reach all four in teal while focused,
        // and none of them afterwards.
        const QPoint corners[] = {{0, 0},
                                  {focused.width() - 1, 0},
                                  {0, focused.height() - 1},
                                  {focused.width() - 1, focused.height() - 1}};
        for (const QPoint &corner : corners) {
            EXPECT_EQ(focused.pixelColor(corner), ThemeTealColor())
                << corner.x() << "," << corner.y();
            EXPECT_NE(unfocused.pixelColor(corner), ThemeTealColor())
                << corner.x() << "," << corner.y();
        }
        // The frame lies over the edges only: what the control shows inside stays.
        const QRect inside = focused.rect().adjusted(
            TVTRFocusFrame::FocusFrameWidth, TVTRFocusFrame::FocusFrameWidth,
            -TVTRFocusFrame::FocusFrameWidth, -TVTRFocusFrame::FocusFrameWidth);
        // Equal with and without focus, so the frame never changes what the control shows inside
        // its border.
        EXPECT_EQ(focused.copy(inside), unfocused.copy(inside));
    }
}

} // namespace
} // namespace vtr
