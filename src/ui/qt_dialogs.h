#pragma once

#include "core/dialogs.h"

class QWidget;

namespace vtr {

// Modal Qt message boxes and file dialogs over a parent window, or over the active window
// when none is set.
class TVTRQtDialogs final : public IVTRDialogs
{
public:
    explicit TVTRQtDialogs(QWidget *AParent = nullptr)
        : FParent(AParent)
    { }

    void SetParent(QWidget *AParent) { FParent = AParent; }

    void ShowMessage(TVTRMessageKind AKind, const QString &AText) override;
    bool Confirm(TVTRMessageKind AKind, const QString &AText,
                 TVTRDefaultAnswer ADefault = TVTRDefaultAnswer::Yes) override;
    QString ChooseOpenFile(const QString &ATitle, const QString &AFilter) override;
    QString ChooseSaveFile(const QString &ATitle, const QString &AFilter,
                           const QString &ADefaultSuffix, const QString &AProposedName) override;

    // "CSV files (*.csv)|*.csv|All files (*.*)|*.*" as a Qt name filter list.
    static QString ToQtFilter(const QString &AFilter);

private:
    QWidget *Owner() const;

    QWidget *FParent;
};

} // namespace vtr
