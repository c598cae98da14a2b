/*
 * Implements the layout builders. Top-aligned panels all go through PageStackLayout, which creates
 * or reuses the parent's single QVBoxLayout, while the label, button and edit builders place
 * widgets by absolute geometry. Widgets outside a layout keep their shape through
 * TVTRParentAnchor, an event filter on the parent that reapplies stored edge distances on each
 * parent resize and is itself a child of the anchored widget, so it goes away with it.
 * ShowRecordList turns a tree view into a flat single-selection list whose column widths come from
 * the record model.
 */
#include "ui/page_builders.h"

#include "ui/shell_label.h"

#include "core/record_table_model.h"
#include "ui/flat_button.h"
#include "ui/list_cells.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace vtr {

namespace {

// A fixed-height panel appended to the parent's stack; the order of calls decides the order of the
// panels from top to bottom.
QWidget *CreateTopPanel(QWidget *AParent, int AHeight)
{
    auto *panel = new QWidget(AParent);
    panel->setFixedHeight(AHeight);
    FillBackground(panel, ThemeBackgroundColor());
    PageStackLayout(AParent)->addWidget(panel);
    return panel;
}

// Keeps a child's distances to its parent's right and bottom edges as the parent is
// resized, like a control anchored to those edges: stretching its width or its height, or
// moving it so its bottom edge keeps its distance.
class TVTRParentAnchor : public QObject
{
public:
    // Each field that is set turns on one behaviour: StretchRight and StretchBottom are the
    // distances from the parent's right or bottom edge to the child's, and FollowBottom is the
    // distance between the two bottom edges.
    struct TEdges
    {
        std::optional<int> StretchRight;
        std::optional<int> StretchBottom;
        std::optional<int> FollowBottom;
    };

    TVTRParentAnchor(QWidget *AChild, TEdges AEdges)
        : QObject(AChild)
        , FChild(AChild)
        , FEdges(AEdges)
    {
        // The filter watches the parent because only its resize tells when to reapply the
        // distances, so the child needs its parent before the anchor is made.
        AChild->parentWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        const QWidget *parent = FChild->parentWidget();
        // Only resizes of the current parent matter, and false is returned every time so the
        // parent still handles each event.
        if (AEvent->type() != QEvent::Resize || AWatched != parent)
            return false;
        QSize size = FChild->size();
        if (FEdges.StretchRight)
            size.setWidth(std::max(0, parent->width() - FChild->x() - *FEdges.StretchRight));
        if (FEdges.StretchBottom)
            size.setHeight(std::max(0, parent->height() - FChild->y() - *FEdges.StretchBottom));
        // Width and height are applied before the move, so FollowBottom works with the child's
        // final height.
        FChild->resize(size);
        if (FEdges.FollowBottom)
            FChild->move(FChild->x(), parent->height() - *FEdges.FollowBottom - FChild->height());
        return false;
    }

private:
    QWidget *FChild;
    TEdges FEdges;
};

} // namespace

void FillBackground(QWidget *AWidget, const QColor &AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, AColor);
    AWidget->setPalette(palette);
}

QWidget *CreateOpaquePanel(QWidget *AParent, const QColor &AColor)
{
    auto *panel = new QWidget(AParent);
    FillBackground(panel, AColor);
    return panel;
}

QVBoxLayout *PageStackLayout(QWidget *AParent)
{
    if (QLayout *existing = AParent->layout()) {
        if (auto *stack = qobject_cast<QVBoxLayout *>(existing))
            return stack;
        // A widget holds only one layout, so one of another kind can be neither reused as the
        // stack nor replaced by it.
        throw std::logic_error("The parent is laid out by another kind of layout.");
    }
    auto *stack = new QVBoxLayout(AParent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Without a filling widget the fixed-height panels pack at the top instead of being
    // spread over the parent's height.
    stack->setAlignment(Qt::AlignTop);
    return stack;
}

void FillRemaining(QWidget *AParent, QWidget *AChild)
{
    PageStackLayout(AParent)->addWidget(AChild, 1);
}

void StretchWithParent(QWidget *AChild, int ARightMargin)
{
    // The anchor is parented to the child, so the pointer needs no keeping; it is deleted with the
    // child.
    new TVTRParentAnchor(AChild, {ARightMargin, std::nullopt, std::nullopt});
}

void StretchToParentCorner(QWidget *AChild, int ARightMargin, int ABottomMargin)
{
    new TVTRParentAnchor(AChild, {ARightMargin, ABottomMargin, std::nullopt});
}

void KeepAtParentBottom(QWidget *AChild, int ABottomMargin)
{
    new TVTRParentAnchor(AChild, {std::nullopt, std::nullopt, ABottomMargin});
}

QWidget *CreatePageScrollHost(QWidget *APage, int AContentHeight)
{
    auto *scroll = new QScrollArea(APage);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With tracking on, the scroll value changes while the thumb is dragged, so the content moves
    // during the drag rather than on release.
    scroll->verticalScrollBar()->setTracking(true);
    // The content follows the viewport's width while its fixed height sets the scroll range;
    // content 565 high in a 400-high viewport scrolls by 165.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FillBackground(scroll, ThemeBackgroundColor());
    FillBackground(scroll->viewport(), ThemeBackgroundColor());
    // A tab stop (the arrow keys scroll the page) that draws no focus of its own.
    StyleFocusFrame(scroll);

    // Made without a parent; setWidget hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setFixedHeight(AContentHeight);
    FillBackground(content, ThemeBackgroundColor());
    scroll->setWidget(content);

    FillRemaining(APage, scroll);
    return content;
}

QWidget *CreatePageHeader(QWidget *AParent, const QString &ATitle, const QString &ASubtitle)
{
    QWidget *header = CreateTopPanel(AParent, 100);
    QLabel *title = CreateShellLabel(header, ATitle, 28, 24, 700, 34, 20, TVTRFontStyle::Bold,
                                     ThemeTextColor());
    QLabel *subtitle = CreateShellLabel(header, ASubtitle, 28, 58, 800, 24, 10,
                                        TVTRFontStyle::Regular, ThemeMutedTextColor());
    // A right margin of 28 mirrors the labels' left offset of 28, so the text area stays centred
    // in the strip as it widens.
    StretchWithParent(title, 28);
    StretchWithParent(subtitle, 28);
    return header;
}

QWidget *CreateSectionPanel(QWidget *AParent, int AHeight, int ALeft, int ATop, int ARight,
                            int ABottom)
{
    QWidget *panel = CreateTopPanel(AParent, AHeight);
    // The padding is held as contents margins, which a layout installed on the panel, such as its
    // PageStackLayout, keeps around its items.
    panel->setContentsMargins(ALeft, ATop, ARight, ABottom);
    return panel;
}

QLabel *CreateShellLabel(QWidget *AParent, const QString &ACaption, int ALeft, int ATop, int AWidth,
                         int AHeight, int ASize, TVTRFontStyle AStyle, const QColor &AColor)
{
    auto *label = new TVTRShellLabel(AParent);
    // Plain text, so a caption with markup characters such as < or & shows them as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(ACaption);
    // The label keeps the size it is given; a layout that holds it may still resize it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label->setGeometry(ALeft, ATop, AWidth, AHeight);
    StyleLabel(label, ASize, AStyle, AColor);
    return label;
}

QLabel *CreateWrappedLabel(QWidget *AParent, const QString &ACaption, int ALeft, int ATop,
                           int AWidth, int AHeight, int ASize, const QColor &AColor)
{
    QLabel *label = CreateShellLabel(AParent, ACaption, ALeft, ATop, AWidth, AHeight, ASize,
                                     TVTRFontStyle::Regular, AColor);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget *CreateCardPanel(QWidget *AParent)
{
    auto *card = new QWidget(AParent);
    StyleCardPanel(card);
    return card;
}

QWidget *CreateFilledCard(QWidget *ASection)
{
    QWidget *card = CreateCardPanel(ASection);
    FillRemaining(ASection, card);
    return card;
}

void ShowRecordList(QTreeView *AList, TVTRRecordTableModel *AModel, QAbstractItemModel *AShown)
{
    // The view shows the proxy when one is given, yet the column widths below still come from
    // AModel, so the proxy has to keep AModel's columns.
    AList->setModel(AShown ? AShown : AModel);
    AList->setRootIsDecorated(false);
    AList->setItemsExpandable(false);
    AList->setUniformRowHeights(true);
    AList->setAlternatingRowColors(false);
    AList->setSelectionMode(QAbstractItemView::SingleSelection);
    AList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Not stretched first, so the last column keeps the width it is given.
    AList->header()->setStretchLastSection(false);
    for (int column = 0; column < AModel->columnCount(); ++column)
        AList->setColumnWidth(column, AModel->ColumnWidth(column));
    // The delegate is parented to the list, which owns and deletes it.
    AList->setItemDelegate(new TVTRWholeTextDelegate(AList));
    // The style marks only the current row, and an empty list has none.
    StyleFocusFrame(AList);
}

TVTRFlatButton *CreateActionButton(QWidget *AParent, const QString &ACaption, int ALeft, int ATop,
                                   int AWidth)
{
    auto *button = new TVTRFlatButton(ACaption, AParent);
    button->setGeometry(ALeft, ATop, AWidth, 40);
    StyleActionButton(button);
    return button;
}

QLineEdit *CreateEditBox(QWidget *AParent, int ALeft, int ATop, int AWidth)
{
    auto *edit = new QLineEdit(AParent);
    edit->setGeometry(ALeft, ATop, AWidth, 28);
    edit->setFont(ThemeFont(10, TVTRFontStyle::Regular));
    return edit;
}

} // namespace vtr
