/*
 * Implements the scripted dialogs for tests: every message and question is appended to FShown in
 * the order shown, and answers and file paths are taken from the front of queues the test filled
 * beforehand. Once a queue runs out, questions answer No and file dialogs return an empty path,
 * which callers read as a cancel.
 */
#include "support/scripted_dialogs.h"

namespace vtr::test {

void TVTRScriptedDialogs::ShowMessage(TVTRMessageKind AKind, const QString &AText)
{
    FShown.push_back({AKind, AText, false});
    // The hook sees the record just appended, while the code that showed the message is still
    // waiting on it.
    if (FOnMessage)
        FOnMessage(FShown.back());
}

bool TVTRScriptedDialogs::Confirm(TVTRMessageKind AKind, const QString &AText,
                                  TVTRDefaultAnswer ADefault)
{
    FShown.push_back({AKind, AText, true, ADefault});
    // With no scripted answer left, the question is answered No.
    if (FAnswers.empty())
        return false;
    const bool answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}

QString TVTRScriptedDialogs::ChooseOpenFile(const QString &ATitle, const QString &)
{
    FFileDialogTitles << ATitle;
    if (FFiles.empty())
        return {};
    const QString file = FFiles.front();
    FFiles.pop_front();
    return file;
}

QString TVTRScriptedDialogs::ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                                            const QString &, const QString &)
{
    // Save dialogs draw from the same file queue and record their titles in the same list as open
    // dialogs.
    return ChooseOpenFile(ATitle, AFilter);
}

QStringList TVTRScriptedDialogs::Texts() const
{
    QStringList texts;
    for (const TShown &shown : FShown)
        texts << shown.Text;
    return texts;
}

} // namespace vtr::test
