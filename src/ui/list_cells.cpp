/*
 * Makes record lists show whole texts and fit their columns. TVTRWholeTextDelegate measures a
 * cell's display text against the text rectangle its style gives it. On a tooltip request it shows
 * the full text only when that text is cut. KeepColumnsFitted attaches a TVTRColumnFitter,
 * parented to the list so it lives as long as the list. The fitter measures header captions and
 * the model's candidate texts and hands floor and wanted widths to FitColumnWidths. StyleGridList
 * sets the list's style sheet for grid lines and selection colours.
 */
#include "ui/list_cells.h"

#include "ui/theme.h"

#include "core/column_fit.h"
#include "core/record_table_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

namespace vtr {

bool TVTRWholeTextDelegate::IsTextCut(const QStyleOptionViewItem &AOption,
                                      const QModelIndex &AIndex) const
{
    // A copy, because initStyleOption fills in the text, font and features from the index's data.
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    // An empty text can never be cut.
    if (option.text.isEmpty())
        return false;
    const QWidget *widget = option.widget;
    // Falls back to the application style when the option names no widget.
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The delegate keeps a margin on both sides of the text inside that rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // For example, with a focus-frame margin metric of 2 the margin is 3. A 120-pixel text in a
    // 124-pixel rectangle leaves 124 - 6 = 118 pixels of room, so the text counts as cut.
    return QFontMetrics(option.font).horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

bool TVTRWholeTextDelegate::IsTextCut(const QAbstractItemView &AView,
                                      const QModelIndex &AIndex) const
{
    // Builds the option the view would paint this cell with, since this public caller has no paint
    // option to hand.
    QStyleOptionViewItem option;
    option.initFrom(AView.viewport());
    option.widget = &AView;
    option.font = AView.font();
    option.rect = AView.visualRect(AIndex);
    option.showDecorationSelected = true;
    return IsTextCut(option, AIndex);
}

bool TVTRWholeTextDelegate::helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView,
                                      const QStyleOptionViewItem &AOption,
                                      const QModelIndex &AIndex)
{
    // Only a tooltip for a valid cell whose model gives no tooltip of its own is handled here.
    // Every other event goes to the base class, which shows the model's tooltip.
    if (AEvent && AView && AIndex.isValid() && AEvent->type() == QEvent::ToolTip
        && !AIndex.data(Qt::ToolTipRole).isValid()) {
        // Hides the tooltip when the text fits, so a tooltip from the previous cell does not
        // linger over this one.
        if (IsTextCut(AOption, AIndex))
            QToolTip::showText(AEvent->globalPos(), AIndex.data(Qt::DisplayRole).toString(), AView,
                               AView->visualRect(AIndex));
        else
            QToolTip::hideText();
        // Reports the event as handled in both cases.
        return true;
    }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

namespace {

// Refits its list's columns after each model reset and each change of the viewport's width.
class TVTRColumnFitter final : public QObject
{
public:
    // The list is the parent, so the fitter is destroyed with the list.
    explicit TVTRColumnFitter(QTreeView *AList)
        : QObject(AList)
        , FList(AList)
        , FViewport(AList->viewport())
    {
        FViewport->installEventFilter(this);
        // Follows the model the list holds now, so the model must be set before KeepColumnsFitted
        // is called.
        connect(AList->model(), &QAbstractItemModel::modelReset, this, [this] { Fit(); });
        Fit();
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // Only the viewport is asked: the list may be on its way out when its children's
        // events arrive.
        if (AEvent->type() == QEvent::Resize && AWatched == FViewport
            && FViewport->width() != FFittedWidth)
            Fit();
        // Never consumes the event, so the viewport still receives its resize.
        return false;
    }

private:
    void Fit()
    {
        // Does nothing for any model that is not a TVTRRecordTableModel.
        const auto *model = qobject_cast<const TVTRRecordTableModel *>(FList->model());
        if (!model)
            return;
        const QFontMetrics cellMetrics(FList->font());
        const QFontMetrics headerMetrics(FList->header()->font());
        const QStyle *style = FList->style();
        // Room for the cell's text margins and grid line, and for the header's margins.
        const int cellPadding
            = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FList) + 1) + 4;
        const int headerPadding
            = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, FList->header()) + 4;
        QList<int> minimum;
        QList<int> wanted;
        for (int column = 0; column < model->columnCount(); ++column) {
            // The wanted width starts at the caption plus padding and grows to the widest
            // candidate cell text.
            int widest = headerMetrics.horizontalAdvance(model->Columns().at(column).Caption)
                + headerPadding;
            for (const QString &text : model->WidestTextCandidates(column))
                widest = std::max(widest, cellMetrics.horizontalAdvance(text) + cellPadding);
            // The model's own column width is the floor FitColumnWidths keeps.
            minimum.append(model->ColumnWidth(column));
            wanted.append(widest);
        }
        // Recorded before fitting, so the event filter can tell a real width change from a repeat.
        FFittedWidth = FList->viewport()->width();
        const QList<int> widths = FitColumnWidths(minimum, wanted, FFittedWidth);
        for (int column = 0; column < widths.size(); ++column)
            FList->setColumnWidth(column, widths.at(column));
    }

    QTreeView *FList;
    QWidget *FViewport;
    int FFittedWidth = -1;
};

} // namespace

void KeepColumnsFitted(QTreeView *AList)
{
    // Not leaked: the list owns the fitter as its parent.
    new TVTRColumnFitter(AList);
}

void StyleGridList(QTreeView *AList, const QString &ASelection, const QString &ASelectionText,
                   const QString &AListRule)
{
    // %1 fills in the border colour twice. AListRule is prepended so it shares this one sheet,
    // which replaces any sheet the list had before.
    AList->setStyleSheet(AListRule
                         + QStringLiteral("QTreeView::item { border-right: 1px solid %1;"
                                          " border-bottom: 1px solid %1; }"
                                          "QTreeView::item:selected { background: %2; color: %3; }")
                               .arg(ThemeBorderColor().name(), ASelection, ASelectionText));
}

} // namespace vtr
