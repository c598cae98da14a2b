#pragma once

#include <QWidget>

namespace vtr {

// Shows where the keyboard focus is on a control whose own look does not: a page's scroll
// area, a borderless read-only text area, a list (above all an empty one, which has no
// current row to mark). While the control has the focus a frame FocusFrameWidth pixels
// wide in ThemeTealColor is drawn over its outermost pixels; the control keeps its
// geometry and contents, and mouse events pass through the frame. The frame is a child of
// the control and hidden while the control has no focus, so it costs nothing then.
// Created by StyleFocusFrame; owned by the control.
class TVTRFocusFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FocusFrameWidth = 2;

    explicit TVTRFocusFrame(QWidget *AControl);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void Follow();

    QWidget *FControl;
};

} // namespace vtr
