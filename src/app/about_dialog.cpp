#include "app/about_dialog.h"

#include "core/app_info.h"
#include "core/keyboard_shortcuts.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vtr {

namespace {

QPushButton *CreateDialogButton(QWidget *APanel, const QString &ACaption, int ALeft, int AWidth)
{
    auto *button = new QPushButton(ACaption, APanel);
    button->setGeometry(ALeft, 14, AWidth, 30);
    // Enter belongs to "Close" alone.
    button->setAutoDefault(false);
    return button;
}

void OpenFolder(const QString &APath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(APath));
}

// The window's keyboard shortcuts under the report, the pages in the left column and the
// pages' actions in the right. Not part of the report: it is what a user sends when
// something goes wrong, and the keys are the same on every machine.
QWidget *CreateShortcutsPanel(QWidget *AParent)
{
    auto *panel = new QWidget(AParent);
    panel->setObjectName(QStringLiteral("KeyboardShortcuts"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 10, 20, 4);
    layout->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Keyboard shortcuts"), panel);
    title->setFont(ThemeFont(10, TVTRFontStyle::Bold));
    layout->addWidget(title);

    auto *grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    const QList<TVTRKeyboardShortcut> shortcuts = KeyboardShortcuts();
    const int rows = (static_cast<int>(shortcuts.size()) + 1) / 2;
    for (int index = 0; index < shortcuts.size(); ++index) {
        auto *keys = new QLabel(shortcuts[index].Keys, panel);
        keys->setFont(ThemeFont(9, TVTRFontStyle::Bold));
        auto *action = new QLabel(shortcuts[index].Action, panel);
        action->setFont(ThemeFont(9, TVTRFontStyle::Regular));
        const int column = index / rows * 2;
        grid->addWidget(keys, index % rows, column);
        grid->addWidget(action, index % rows, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    return panel;
}

} // namespace

TVTRAboutForm::TVTRAboutForm(QWidget *AOwner, const QString &ADiagnostics,
                             const QString &ALogDirectory, const QString &ABackupDirectory)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , FDiagnostics(ADiagnostics)
    , FLogDirectory(ALogDirectory)
    , FBackupDirectory(ABackupDirectory)
{
    setWindowTitle(QStringLiteral("About Vantrell Planner"));
    setFont(ThemeFont(10, TVTRFontStyle::Regular));
    // A fixed dialog border: the size is the size.
    setFixedSize(720, 520);
    setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QWidget(this);
    top->setFixedHeight(86);
    auto *title = new QLabel(AppDisplayName(), top);
    title->setGeometry(20, 16, 660, 30);
    title->setFont(ThemeFont(16, TVTRFontStyle::Bold));
    auto *subtitle = new QLabel(QLatin1String(ReleaseStageName)
                                    + QStringLiteral("  |  Local/private portfolio planner"),
                                top);
    subtitle->setGeometry(20, 50, 660, 24);
    layout->addWidget(top);

    auto *memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setFrameStyle(QFrame::Box | QFrame::Plain);
    memo->setLineWidth(1);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(ThemeMonospaceFont(9));
    // Read-only, it shows no text cursor and so no focus of its own.
    StyleFocusFrame(memo);
    // The report ends its lines with CR LF; the text box keeps lines apart by itself.
    memo->setPlainText(QString(FDiagnostics).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(memo, 1);
    layout->addWidget(CreateShortcutsPanel(this));

    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(58);
    QPushButton *copy = CreateDialogButton(bottom, QStringLiteral("Copy diagnostics"), 16, 120);
    QPushButton *logs = CreateDialogButton(bottom, QStringLiteral("Open logs"), 146, 110);
    QPushButton *backups = CreateDialogButton(bottom, QStringLiteral("Open backups"), 266, 120);
    QPushButton *close = CreateDialogButton(bottom, QStringLiteral("Close"), 590, 110);
    // Escape rejects any QDialog, so "Close" is the cancel button as well.
    close->setDefault(true);
    layout->addWidget(bottom);

    connect(copy, &QPushButton::clicked, this, &TVTRAboutForm::CopyDiagnosticsClick);
    connect(logs, &QPushButton::clicked, this, &TVTRAboutForm::OpenLogsClick);
    connect(backups, &QPushButton::clicked, this, &TVTRAboutForm::OpenBackupsClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TVTRAboutForm::CopyDiagnosticsClick()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(FDiagnostics);
}

void TVTRAboutForm::OpenLogsClick()
{
    OpenFolder(FLogDirectory);
}

void TVTRAboutForm::OpenBackupsClick()
{
    OpenFolder(FBackupDirectory);
}

void ShowAboutDialog(QWidget *AOwner, const QString &ADiagnostics, const QString &ALogDirectory,
                     const QString &ABackupDirectory)
{
    TVTRAboutForm dialog(AOwner, ADiagnostics, ALogDirectory, ABackupDirectory);
    dialog.exec();
}

} // namespace vtr
