#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace vtr {

class TVTRFlatButton;
class TVTRServiceDiagnostics;

// The navigation rail down the left of the main window, 210 wide and white: the
// "VANTRELL" / "PLANNER" logo strip at the top (94 high), one navigation button per page
// on the rail (178 x 40 at left 16 and tops 112, 162, 212, ..., caption three blanks and
// the page name, tag = the page's index), and at the bottom a strip 72 high with the
// release status line (object name ReleaseStatus, hover hint with details) and the
// "ABOUT / DIAGNOSTICS" link.
//
// The rail only reports clicks; its owner switches pages and then tells the rail which
// button to highlight. Its status line follows the service diagnostics. Owned by its Qt parent; UI
// thread only.
class TVTRNavigationRail : public QWidget
{
    Q_OBJECT

public:
    // APageNames in page-index order; AReleaseStatus is the status line's first text.
    TVTRNavigationRail(const QStringList &APageNames, const QString &AReleaseStatus,
                       QWidget *AParent = nullptr);

    // Restyles every navigation button with StyleNavButton: selected exactly when its
    // index is AIndex, so an index without a button leaves none selected.
    void UpdateNavButtons(int AIndex);
    // The release status line and its hover hint.
    void SetReleaseStatus(const QString &AText, const QString &AHint);
    // The release status line alone; the hint stays as it was.
    void SetReleaseStatusText(const QString &AText);
    // From now on the release status line follows ADiagnostics' checks.
    void Follow(const TVTRServiceDiagnostics &ADiagnostics);

    // The navigation button of page AIndex (null outside the pages) and the About link, for
    // the owner's hover hints and Tab order.
    TVTRFlatButton *NavButton(int AIndex) const { return FNavButtons.value(AIndex); }
    TVTRFlatButton *AboutLink() const { return FAboutLabel; }

signals:
    // A navigation button was clicked; AIndex is its tag.
    void PageRequested(int AIndex);
    // The "ABOUT / DIAGNOSTICS" link was clicked.
    void AboutRequested();

private:
    TVTRFlatButton *CreateNavButton(int AIndex, const QString &APageName);

    QList<TVTRFlatButton *> FNavButtons;
    QLabel *FReleaseStatusLabel = nullptr;
    TVTRFlatButton *FAboutLabel = nullptr;
};

} // namespace vtr
