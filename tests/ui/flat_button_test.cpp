#include "ui/flat_button.h"

#include "support/qt_printers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

TEST(FlatButtonTest, ClickedFiresOnlyForACompleteLeftClickOnAnEnabledButton)
{
    const QPoint inside(20, 10);
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRFlatButton &)> Act;
        int Clicks;
    };
    const TRow rows[] = {
        {"left click",
         [&](TVTRFlatButton &button) { QTest::mouseClick(&button, Qt::LeftButton, {}, inside); },
         1},
        {"two left clicks",
         [&](TVTRFlatButton &button) {
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         2},
        {"disabled",
         [&](TVTRFlatButton &button) {
             button.setEnabled(false);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         0},
        {"right click",
         [&](TVTRFlatButton &button) { QTest::mouseClick(&button, Qt::RightButton, {}, inside); },
         0},
        {"press without release",
         [&](TVTRFlatButton &button) { QTest::mousePress(&button, Qt::LeftButton, {}, inside); },
         0},
        {"released outside",
         [&](TVTRFlatButton &button) {
             QTest::mousePress(&button, Qt::LeftButton, {}, inside);
             QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 10));
         },
         0},
        {"disabled between press and release",
         [&](TVTRFlatButton &button) {
             QTest::mousePress(&button, Qt::LeftButton, {}, inside);
             button.setEnabled(false);
             button.setEnabled(true);
             QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
         },
         0},
        {"enabled again",
         [&](TVTRFlatButton &button) {
             button.setEnabled(false);
             button.setEnabled(true);
             QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
         },
         1},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TVTRFlatButton button(QStringLiteral("REFRESH"));
        button.resize(120, 40);
        QSignalSpy clicks(&button, &TVTRFlatButton::clicked);
        row.Act(button);
        EXPECT_EQ(clicks.count(), row.Clicks);
    }
}

TEST(FlatButtonTest, ShowsItsCaptionAsTypedCentredUnderAHandCursor)
{
    TVTRFlatButton button(QStringLiteral("R&D <b>SAVE</b>"));
    EXPECT_EQ(button.text(), QStringLiteral("R&D <b>SAVE</b>"));
    EXPECT_EQ(button.textFormat(), Qt::PlainText);
    EXPECT_EQ(button.alignment(), Qt::AlignCenter);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace vtr
