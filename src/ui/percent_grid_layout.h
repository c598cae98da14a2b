#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

namespace vtr {

// A grid whose columns and rows take fixed shares of the space inside the layout's
// contents margins, whatever their widgets would like; each cell holds one widget that
// fills it less the cell's own margins. Shares are percentages and are taken relative
// to their sum, so 33.3333 + 33.3333 + 33.3334 and 14 + 14 + 14 + 14 + 34 + 10 both cover
// the width exactly, without a gap from rounding. The layout owns its items; the widgets
// belong to the widget the layout is set on.
class TVTRPercentGridLayout : public QLayout
{
    Q_OBJECT

public:
    // AColumnPercents and ARowPercents must each hold at least one positive share.
    TVTRPercentGridLayout(QList<double> AColumnPercents, QList<double> ARowPercents,
                          QWidget *AParent = nullptr);
    ~TVTRPercentGridLayout() override;

    // Puts AWidget into the cell, inset by AMargins (left, top, right, bottom pixels).
    void AddWidget(QWidget *AWidget, int ARow, int AColumn, const QMargins &AMargins = {});

    // The rectangle of a cell before its margins, inside ARect less the contents margins.
    QRect CellRect(const QRect &ARect, int ARow, int AColumn) const;

    void addItem(QLayoutItem *AItem) override;
    QLayoutItem *itemAt(int AIndex) const override;
    QLayoutItem *takeAt(int AIndex) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &ARect) override;

private:
    struct TCell
    {
        QLayoutItem *Item;
        int Row;
        int Column;
        QMargins Margins;
    };

    QList<double> FColumnPercents;
    QList<double> FRowPercents;
    QList<TCell> FCells;
};

} // namespace vtr
