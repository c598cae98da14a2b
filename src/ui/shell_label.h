#pragma once

#include <QLabel>

namespace vtr {

// A label of fixed size whose single line of text always shows whole: text that does not
// fit its width is drawn with a proportionally smaller font (down to three quarters of the
// label's own size) and only then cut with an ellipsis at the end. Text that fits, and
// word-wrapped or multi-line text, is drawn as by any label. The label's text and font stay
// as set; only the drawing changes. Pages lay out captions and values at fixed widths
// chosen for the theme's face; a wider substitute face must not cut amounts short.
class TVTRShellLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TVTRShellLabel(QWidget *AParent = nullptr);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
};

} // namespace vtr
