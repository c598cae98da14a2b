#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace vtr {

// The About dialog: the application's name and release over a read-only copy of the
// diagnostics report and the list of the window's keyboard shortcuts, with buttons to copy the
// report and to open the log and backup folders in the desktop's file manager. The report is a
// snapshot taken by the caller; it does not change while the dialog is open. Failures of the
// clipboard or the desktop are not reported.
class TVTRAboutForm : public QDialog
{
    Q_OBJECT

public:
    // Builds the dialog, 720 x 520 and not resizable; AOwner (may be null) is the window it
    // is centred over.
    TVTRAboutForm(QWidget *AOwner, const QString &ADiagnostics, const QString &ALogDirectory,
                  const QString &ABackupDirectory);

    const QString &Diagnostics() const { return FDiagnostics; }

    // The whole report on the clipboard as text; the dialog stays open.
    void CopyDiagnosticsClick();
    // Asks the desktop to open the folder.
    void OpenLogsClick();
    void OpenBackupsClick();

private:
    QString FDiagnostics;
    QString FLogDirectory;
    QString FBackupDirectory;
};

// Shows the About dialog modally over AOwner and destroys it when it closes.
void ShowAboutDialog(QWidget *AOwner, const QString &ADiagnostics, const QString &ALogDirectory,
                     const QString &ABackupDirectory);

} // namespace vtr
