#pragma once

#include "ui/theme.h"

#include <QString>

class QLabel;
class QLineEdit;
class QAbstractItemModel;
class QTreeView;
class QVBoxLayout;
class QWidget;

// Small builders the pages are laid out with. Sizes and positions are logical pixels
// (96 dpi); Qt scales them with each monitor. Every builder creates its widget as a child
// of AParent, which owns it, and returns it.
//
// "Top-aligned" panels are stacked in creation order in the parent's PageStackLayout; a
// widget positioned with left and top coordinates is placed directly on its parent and
// never moved by a layout.
namespace vtr {

class TVTRFlatButton;
class TVTRRecordTableModel;

// Makes AWidget paint its whole background in AColor.
void FillBackground(QWidget *AWidget, const QColor &AColor);

// A plain opaque panel in AColor, placed and sized by the caller.
QWidget *CreateOpaquePanel(QWidget *AParent, const QColor &AColor);

// The parent's vertical stack of top-aligned panels: created on first use with no
// spacing and no margins of its own, so the parent's contents margins act as its
// padding. A widget added to it with a stretch factor fills the space below the
// panels. Throws std::logic_error when AParent already has another kind of layout.
QVBoxLayout *PageStackLayout(QWidget *AParent);

// Makes AChild fill the space below the top-aligned panels of AParent.
void FillRemaining(QWidget *AParent, QWidget *AChild);

// Keeps AChild's right edge ARightMargin pixels inside its parent whenever the parent is
// resized, so the child stretches with the parent's width (never below 0 wide). AChild
// must already have its parent; until the parent is first resized it keeps its own width.
void StretchWithParent(QWidget *AChild, int ARightMargin);
// As StretchWithParent, and the bottom edge ABottomMargin pixels inside the parent too.
void StretchToParentCorner(QWidget *AChild, int ARightMargin, int ABottomMargin);
// Moves AChild whenever its parent is resized so its bottom edge stays ABottomMargin pixels
// above the parent's, like a control anchored to the left and bottom.
void KeepAtParentBottom(QWidget *AChild, int ABottomMargin);

// A borderless scroll area filling APage in ThemeBackgroundColor, with no horizontal scroll
// bar and a vertical one that scrolls while its thumb is dragged, framed while it has the
// keyboard focus (StyleFocusFrame); inside it an opaque, top-aligned content panel
// AContentHeight high, which is returned.
QWidget *CreatePageScrollHost(QWidget *APage, int AContentHeight);

// A top-aligned strip 100 high in ThemeBackgroundColor with the title at (28, 24), 700 x 34,
// 20 pt bold, and the subtitle at (28, 58), 800 x 24, 10 pt muted; both stretch with the
// strip's width.
QWidget *CreatePageHeader(QWidget *AParent, const QString &ATitle, const QString &ASubtitle);

// A top-aligned, opaque panel AHeight high in ThemeBackgroundColor whose contents keep
// the given padding on its four sides.
QWidget *CreateSectionPanel(QWidget *AParent, int AHeight, int ALeft, int ATop, int ARight,
                            int ABottom);

// A label at (ALeft, ATop) of the given size, which does not size itself to its text,
// styled with StyleLabel.
QLabel *CreateShellLabel(QWidget *AParent, const QString &ACaption, int ALeft, int ATop, int AWidth,
                         int AHeight, int ASize, TVTRFontStyle AStyle, const QColor &AColor);

// A wrapping label at (ALeft, ATop) of the given size in the regular style, its text at the
// top left, as CreateShellLabel makes it otherwise.
QLabel *CreateWrappedLabel(QWidget *AParent, const QString &ACaption, int ALeft, int ATop,
                           int AWidth, int AHeight, int ASize, const QColor &AColor);

// A card: a plain panel styled with StyleCardPanel, placed by the caller.
QWidget *CreateCardPanel(QWidget *AParent);

// A card (as CreateCardPanel) that fills ASection below its top-aligned panels, as a
// section strip holding a single card wants it.
QWidget *CreateFilledCard(QWidget *ASection);

// Makes AList show AModel as a flat record list: no root decoration and no expanding,
// uniform rows without alternating colours, one whole row selected at a time, no editing,
// and each column the model's width with the last one not stretched, framed while it has
// the keyboard focus (StyleFocusFrame); a cell whose text is cut shows it whole as its
// tooltip (TVTRWholeTextDelegate). Font, grid look and position stay with the page.
// AModel must outlive AList's use of it.
// AShown, when given, is what the list shows instead of AModel: a proxy over it that sorts or
// filters its rows, its columns those of AModel.
void ShowRecordList(QTreeView *AList, TVTRRecordTableModel *AModel,
                    QAbstractItemModel *AShown = nullptr);

// A flat action button 40 high at (ALeft, ATop), styled with StyleActionButton.
TVTRFlatButton *CreateActionButton(QWidget *AParent, const QString &ACaption, int ALeft, int ATop,
                                   int AWidth);

// A single-line edit box 28 high at (ALeft, ATop) in the theme font at 10 pt.
QLineEdit *CreateEditBox(QWidget *AParent, int ALeft, int ATop, int AWidth);

} // namespace vtr
