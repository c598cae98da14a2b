#include "app/about_dialog.h"

#include "core/app_info.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QDesktopServices>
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
