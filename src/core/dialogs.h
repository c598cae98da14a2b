#pragma once

#include <QString>

namespace vtr {

enum class TVTRMessageKind { Error, Information, Warning, Question };

// The answer a question box gives when the user just presses Enter: No where a Yes cannot
// be taken back.
enum class TVTRDefaultAnswer { Yes, No };

// Every message box and file dialog of the application goes through this interface.
// The widget application implements it with modal Qt dialogs; tests script it, so the
// logic that talks to the user is tested without widgets.
class IVTRDialogs
{
public:
    virtual ~IVTRDialogs() = default;

    // A modal box with a single OK button.
    virtual void ShowMessage(TVTRMessageKind AKind, const QString &AText) = 0;
    // A modal box with Yes and No buttons; true only for Yes.
    virtual bool Confirm(TVTRMessageKind AKind, const QString &AText,
                         TVTRDefaultAnswer ADefault = TVTRDefaultAnswer::Yes)
        = 0;
    // An existing file chosen by the user, or an empty text when cancelled. AFilter
    // lists "description|pattern" pairs separated by "|", for example
    // "CSV files (*.csv)|*.csv|All files (*.*)|*.*".
    virtual QString ChooseOpenFile(const QString &ATitle, const QString &AFilter) = 0;
    // A file name to write, or an empty text when cancelled. Choosing an existing file
    // means replacing it; nothing asks again.
    virtual QString ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                                   const QString &ADefaultSuffix, const QString &AProposedName)
        = 0;

    void ShowError(const QString &AText) { ShowMessage(TVTRMessageKind::Error, AText); }
    void ShowInformation(const QString &AText) { ShowMessage(TVTRMessageKind::Information, AText); }
    void ShowWarning(const QString &AText) { ShowMessage(TVTRMessageKind::Warning, AText); }
};

} // namespace vtr
