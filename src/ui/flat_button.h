#pragma once

#include <QLabel>

namespace vtr {

// A flat panel used as a button: its caption is the button text (centred unless the
// caller aligns it otherwise), it shows a hand cursor and has no hover colour. A click is
// a left-button press and release both inside the panel; a disabled button ignores
// clicks. The look comes from StyleActionButton, StyleNavButton or StyleLabel.
class TVTRFlatButton : public QLabel
{
    Q_OBJECT

public:
    explicit TVTRFlatButton(const QString &ACaption, QWidget *AParent = nullptr);

    // A number the owner attaches, for example the page a navigation button shows.
    int Tag() const { return FTag; }
    void SetTag(int ATag) { FTag = ATag; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    int FTag = 0;
    bool FPressed = false;
};

} // namespace vtr
