/*
 * Exercises TVTRAboutForm as a user would. The tests check its fixed geometry and fonts, the
 * read-only report and its copy to the clipboard, and the keyboard-shortcut list shown beside the
 * report. They also check that the folder buttons open their folders through the desktop, that
 * Close, Enter and Escape end the dialog, and that it is centred over its owner. The fixture
 * builds one ownerless dialog from a fixed report and two folders, and its helpers find widgets by
 * caption and map geometry into dialog coordinates.
 */
#include "app/about_dialog.h"

#include "ui/theme.h"

#include "support/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// Takes the desktop's "open" of local files, so no file manager starts.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices calls the handler by the slot name "Open", which is why the class needs
    // Q_OBJECT, a public slot and the moc include at the end of the file. The destructor
    // unregisters the handler so that it does not outlive this object.
    TUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl &AUrl) { Opened << AUrl; }
};

// The report uses CRLF line breaks and has one line long enough to run past the memo's width. This
// lets the tests check both the line splitting and the unwrapped text.
const QString Report = QStringLiteral("Vantrell Planner 1.0.0-rc.1\r\nRelease Candidate 1\r\n\r\n"
                                      "LOGGING\r\nLog file: /tmp/a very long path/"
                                      "VantrellPlanner.log that runs past the right edge of "
                                      "the text box by far\r\n");

class AboutDialogTest : public ::testing::Test
{
protected:
    QPushButton *Button(const QString &ACaption) const
    {
        // Returns the first button with that caption, or null if there is none. The tests assert
        // non-null before they use it.
        for (QPushButton *button : FDialog.findChildren<QPushButton *>())
            if (button->text() == ACaption)
                return button;
        return nullptr;
    }

    QLabel *LabelWithText(const QString &AText) const
    {
        for (QLabel *label : FDialog.findChildren<QLabel *>())
            if (label->text() == AText)
                return label;
        return nullptr;
    }

    QRect GeometryInDialog(const QWidget *AWidget) const
    {
        // Maps the widget's top-left corner into the dialog and keeps its size. The result can be
        // compared directly with the design's fixed dialog coordinates.
        return QRect(AWidget->mapTo(&FDialog, QPoint(0, 0)), AWidget->size());
    }

    // Has no owner, so the fixture member alone holds the dialog and destroys it after each test.
    TVTRAboutForm FDialog {nullptr, Report, QStringLiteral("/tmp/Vantrell Logs"),
                           QStringLiteral("/tmp/Vantrell Backups")};
};

TEST_F(AboutDialogTest, LayoutFollowsTheFixedDialogDesign)
{
    FDialog.show();
    EXPECT_EQ(FDialog.windowTitle(), QStringLiteral("About Vantrell Planner"));
    EXPECT_EQ(FDialog.size(), QSize(720, 520));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(FDialog.minimumSize(), FDialog.maximumSize());
    EXPECT_EQ(FDialog.font().pointSize(), 10);

    QLabel *title = LabelWithText(QStringLiteral("Vantrell Planner 1.0.0-rc.1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(GeometryInDialog(title), QRect(20, 16, 660, 30));
    EXPECT_EQ(title->font().pointSize(), 16);
    EXPECT_TRUE(title->font().bold());
    QLabel *subtitle
        = LabelWithText(QStringLiteral("Release Candidate 1  |  Local/private portfolio planner"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(GeometryInDialog(subtitle), QRect(20, 50, 660, 24));
    EXPECT_EQ(subtitle->font().pointSize(), 10);
    EXPECT_FALSE(subtitle->font().bold());

    struct TRow
    {
        QString Caption;
        QRect Geometry;
    };
    // The bottom panel is 58 high at the foot of the 520-high client area.
    const TRow rows[] = {
        {QStringLiteral("Copy diagnostics"), QRect(16, 462 + 14, 120, 30)},
        {QStringLiteral("Open logs"), QRect(146, 462 + 14, 110, 30)},
        {QStringLiteral("Open backups"), QRect(266, 462 + 14, 120, 30)},
        {QStringLiteral("Close"), QRect(590, 462 + 14, 110, 30)},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Caption.toStdString());
        QPushButton *button = Button(row.Caption);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(GeometryInDialog(button), row.Geometry);
        // Only Close is the default button, so Enter ends the dialog rather than running the
        // focused button.
        EXPECT_EQ(button->isDefault(), row.Caption == QStringLiteral("Close"));
    }

    auto *memo = FDialog.findChild<QPlainTextEdit *>();
    ASSERT_NE(memo, nullptr);
    // The report fills the room between the top panel and the keyboard shortcuts, which
    // sit right above the bottom panel.
    QWidget *shortcuts = FDialog.findChild<QWidget *>(QStringLiteral("KeyboardShortcuts"));
    ASSERT_NE(shortcuts, nullptr);
    // QRect::bottom() is top + height - 1. A bottom of 461 means the section ends exactly where
    // the bottom panel starts, at 462.
    EXPECT_EQ(GeometryInDialog(shortcuts).bottom(), 462 - 1);
    EXPECT_EQ(GeometryInDialog(shortcuts).width(), 720);
    // The memo starts at y 86 and spans the full width. Its height is whatever remains above the
    // shortcuts section.
    EXPECT_EQ(GeometryInDialog(memo), QRect(0, 86, 720, GeometryInDialog(shortcuts).top() - 86));
    // Still room for a screenful of the report's lines.
    EXPECT_GE(memo->height(), 240);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->frameShape(), QFrame::Box);
    EXPECT_EQ(memo->font().family(), ThemeMonospaceFontFamily());
    EXPECT_EQ(memo->font().pointSize(), 9);
}

TEST_F(AboutDialogTest, MemoShowsTheReportAndCopyPutsItOnTheClipboard)
{
    auto *memo = FDialog.findChild<QPlainTextEdit *>();
    ASSERT_NE(memo, nullptr);
    // toPlainText separates lines with '\n' while the report uses "\r\n". Splitting each text on
    // its own break compares the lines themselves.
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')), Report.split(QStringLiteral("\r\n")));
    QApplication::clipboard()->clear();

    FDialog.show();
    QTest::mouseClick(Button(QStringLiteral("Copy diagnostics")), Qt::LeftButton);

    // The clipboard must receive the report exactly as given, CRLF breaks included, rather than
    // the memo's text.
    EXPECT_EQ(QApplication::clipboard()->text(), Report);
    EXPECT_TRUE(FDialog.isVisible());
}

TEST_F(AboutDialogTest, KeyboardShortcutsAreListedWholeBesideTheReport)
{
    FDialog.show();
    QWidget *section = FDialog.findChild<QWidget *>(QStringLiteral("KeyboardShortcuts"));
    ASSERT_NE(section, nullptr);
    ASSERT_NE(LabelWithText(QStringLiteral("Keyboard shortcuts")), nullptr);
    struct TRow
    {
        QString Keys;
        QString Action;
    };
    const TRow rows[] = {
        {"Ctrl+1", "Dashboard"},
        {"Ctrl+2", "Weekly Plan"},
        {"Ctrl+3", "Transactions"},
        {"Ctrl+4", "Performance"},
        {"Ctrl+5", "Policy"},
        {"Ctrl+6", "Portfolio Settings"},
        {"Ctrl+N", "Add a transaction (Transactions)"},
        {"Del", "Delete the selected transaction"},
        {"Enter", "Calculate the plan (Weekly Plan inputs)"},
        {"Ctrl+S", "Save (Policy, Portfolio Settings)"},
        {"F5", "Refresh the market (and the daily series)"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Keys.toStdString());
        QLabel *keys = LabelWithText(row.Keys);
        QLabel *action = LabelWithText(row.Action);
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(action, nullptr);
        // On one line, the action right of its keys, both shown whole inside the section.
        EXPECT_EQ(keys->geometry().center().y(), action->geometry().center().y());
        EXPECT_LT(keys->geometry().right(), action->geometry().left());
        for (QLabel *label : {keys, action}) {
            EXPECT_TRUE(label->isVisible());
            // A label at least as large as its size hint shows its text without clipping.
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_GE(label->height(), label->sizeHint().height());
            // The label's rectangle, mapped into the section, must lie wholly inside the section.
            EXPECT_TRUE(section->rect().contains(
                QRect(label->mapTo(section, QPoint(0, 0)), label->size())));
        }
    }
    // The report the user copies holds none of it.
    auto *memo = FDialog.findChild<QPlainTextEdit *>();
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->toPlainText().contains(QStringLiteral("Ctrl+")));
}

TEST_F(AboutDialogTest, FolderButtonsAskTheDesktopToOpenTheirFolders)
{
    // The recorder is registered before the clicks, so the desktop's open requests reach it
    // instead of a file manager.
    TUrlRecorder recorder;
    FDialog.show();
    QTest::mouseClick(Button(QStringLiteral("Open logs")), Qt::LeftButton);
    QTest::mouseClick(Button(QStringLiteral("Open backups")), Qt::LeftButton);

    // The order of the URLs follows the order of the clicks: logs first, then backups.
    EXPECT_EQ(recorder.Opened,
              QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/tmp/Vantrell Logs")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/Vantrell Backups"))}));
    EXPECT_TRUE(FDialog.isVisible());
}

TEST_F(AboutDialogTest, CloseEnterAndEscapeEachEndTheDialog)
{
    struct TRow
    {
        const char *Name;
        std::function<void(TVTRAboutForm &)> Act;
    };
    const TRow rows[] = {
        {"Close button",
         [](TVTRAboutForm &ADialog) {
             for (QPushButton *button : ADialog.findChildren<QPushButton *>())
                 if (button->text() == QStringLiteral("Close"))
                     QTest::mouseClick(button, Qt::LeftButton);
         }},
        {"Enter", [](TVTRAboutForm &ADialog) { QTest::keyClick(&ADialog, Qt::Key_Return); }},
        {"Escape", [](TVTRAboutForm &ADialog) { QTest::keyClick(&ADialog, Qt::Key_Escape); }},
    };
    // Each row builds a fresh dialog because the previous row closed its own. Setting the
    // clipboard to "before" shows whether Copy ran by mistake.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TUrlRecorder recorder;
        QApplication::clipboard()->setText(QStringLiteral("before"));
        TVTRAboutForm dialog(nullptr, Report, QStringLiteral("/logs"), QStringLiteral("/backups"));
        dialog.show();
        // Key clicks go to the active window, so the test waits until the dialog is active before
        // acting.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        row.Act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        // All three ways of closing, Enter included, end with Rejected.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(recorder.Opened.isEmpty());
        // Enter belongs to "Close" alone, whichever button has the focus.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    }
}

TEST_F(AboutDialogTest, DialogIsCentredOverItsOwner)
{
    QWidget owner;
    // Within the test screen, which the dialog is kept on.
    owner.setGeometry(20, 20, 760, 560);
    owner.show();
    TVTRAboutForm dialog(&owner, Report, QStringLiteral("/logs"), QStringLiteral("/backups"));
    dialog.show();
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    // A Manhattan distance of up to 4 pixels between the two frame centres is accepted.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << ", " << offset.y();
}

} // namespace
} // namespace vtr

#include "about_dialog_test.moc"
