/*
 * Answers the program's dialog requests with modal Qt message boxes and file dialogs, each opened
 * over the window Owner picks. File filters arrive as description|pattern pairs, and ToQtFilter
 * turns them into Qt's name filter list before either file dialog sees them.
 */
#include "ui/qt_dialogs.h"

#include "core/app_info.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace vtr {

namespace {

QMessageBox::Icon IconOf(TVTRMessageKind AKind)
{
    switch (AKind) {
    case TVTRMessageKind::Error:
        return QMessageBox::Critical;
    case TVTRMessageKind::Information:
        return QMessageBox::Information;
    case TVTRMessageKind::Warning:
        return QMessageBox::Warning;
    case TVTRMessageKind::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

} // namespace

QWidget *TVTRQtDialogs::Owner() const
{
    // Without a window of its own a box still belongs to the window the user works in.
    return FParent ? FParent : QApplication::activeWindow();
}

QString TVTRQtDialogs::ToQtFilter(const QString &AFilter)
{
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in description, pattern pairs; a trailing description without a pattern is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        // Several patterns joined by semicolons become one space-separated list, so
        // "Text|*.txt;*.log" yields "Text (*.txt *.log)".
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The description carries the pattern already when it ends in "(...)".
        filters << (parts.at(i).endsWith(QLatin1Char(')'))
                        ? parts.at(i)
                        : parts.at(i) + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    // The header's example yields "CSV files (*.csv);;All files (*.*)".
    return filters.join(QStringLiteral(";;"));
}

void TVTRQtDialogs::ShowMessage(TVTRMessageKind AKind, const QString &AText)
{
    QMessageBox box(IconOf(AKind), QLatin1String(ProductName), AText, QMessageBox::Ok, Owner());
    box.exec();
}

bool TVTRQtDialogs::Confirm(TVTRMessageKind AKind, const QString &AText, TVTRDefaultAnswer ADefault)
{
    QMessageBox box(IconOf(AKind), QLatin1String(ProductName), AText,
                    QMessageBox::Yes | QMessageBox::No, Owner());
    box.setDefaultButton(ADefault == TVTRDefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    // Only Yes counts as consent; any other way the box closes returns false.
    return box.exec() == QMessageBox::Yes;
}

QString TVTRQtDialogs::ChooseOpenFile(const QString &ATitle, const QString &AFilter)
{
    return QFileDialog::getOpenFileName(Owner(), ATitle, QString(), ToQtFilter(AFilter));
}

QString TVTRQtDialogs::ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                                      const QString &ADefaultSuffix, const QString &AProposedName)
{
    QFileDialog dialog(Owner(), ATitle, QString(), ToQtFilter(AFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Choosing an existing file is the answer: it is replaced without a further question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(ADefaultSuffix);
    dialog.selectFile(AProposedName);
    // A cancelled dialog, or one with no selection, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace vtr
