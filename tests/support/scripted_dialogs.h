#pragma once

#include "support/qt_printers.h"

#include "core/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace vtr::test {

// Records every message and question, and answers from scripts queued by the test.
// An unscripted question is answered No; an unscripted file dialog is cancelled.
class TVTRScriptedDialogs final : public IVTRDialogs
{
public:
    struct TShown
    {
        TVTRMessageKind Kind;
        QString Text;
        bool Question; // true for Confirm, false for ShowMessage
        // For a question, the answer Enter gives.
        TVTRDefaultAnswer Default = TVTRDefaultAnswer::Yes;
    };

    void ShowMessage(TVTRMessageKind AKind, const QString &AText) override;
    bool Confirm(TVTRMessageKind AKind, const QString &AText,
                 TVTRDefaultAnswer ADefault = TVTRDefaultAnswer::Yes) override;
    QString ChooseOpenFile(const QString &ATitle, const QString &AFilter) override;
    QString ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                           const QString &ADefaultSuffix, const QString &AProposedName) override;

    void QueueAnswer(bool AYes) { FAnswers.push_back(AYes); }
    // Runs while a message box would be open, to look at the state behind it.
    void OnMessage(std::function<void(const TShown &)> AHook) { FOnMessage = std::move(AHook); }
    void QueueFile(const QString &APath) { FFiles.push_back(APath); }

    const std::vector<TShown> &Shown() const { return FShown; }
    // The texts of everything shown, in order.
    QStringList Texts() const;
    // Titles passed to file dialogs, in order.
    const QStringList &FileDialogTitles() const { return FFileDialogTitles; }
    void Clear() { FShown.clear(); }

private:
    std::vector<TShown> FShown;
    std::function<void(const TShown &)> FOnMessage;
    std::deque<bool> FAnswers;
    std::deque<QString> FFiles;
    QStringList FFileDialogTitles;
};

} // namespace vtr::test
