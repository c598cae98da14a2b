#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QTreeView;

namespace vtr {

// Draws a record list's cells as Qt does and, where a cell's text is cut to fit its column,
// shows the whole text as the cell's tooltip (unless the model gives a tooltip of its own).
class TVTRWholeTextDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the text of the cell at AIndex, as AView shows it now, is wider than the room
    // its cell leaves for text (and so drawn cut with an ellipsis).
    bool IsTextCut(const QAbstractItemView &AView, const QModelIndex &AIndex) const;

    bool helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView,
                   const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) override;

private:
    bool IsTextCut(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const;
};

// Sizes AList's columns to their widest texts (header and cells) within the width of its
// viewport, never below the model's column widths (FitColumnWidths), now and again whenever
// the model is reset or the viewport changes width. AList's model must be a
// TVTRRecordTableModel; the fitting ends with AList.
void KeepColumnsFitted(QTreeView *AList);

// Grid lines between AList's cells in the theme's border colour, and a selection that stays
// visible without the focus in ASelection and ASelectionText (style-sheet colours: a styled
// item no longer takes its selection colours from the palette). AListRule, when given, is a
// rule of the list itself ("QTreeView { ... }").
void StyleGridList(QTreeView *AList, const QString &ASelection, const QString &ASelectionText,
                   const QString &AListRule = QString());

} // namespace vtr
