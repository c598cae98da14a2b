#pragma once

#include <QAbstractButton>

namespace vtr {

// A flat panel used as a button: its caption is the button text (centred unless the
// caller aligns it otherwise), drawn as plain text in the palette's WindowText colour on
// the palette's Window colour when the background is filled; it shows a hand cursor and
// has no hover colour. The look comes from StyleActionButton, StyleNavButton or
// StyleLabel.
//
// A disabled button ignores clicks and keys and says so: whatever its palette, it draws
// ThemeMutedSurfaceColor where it fills its background and its caption in
// ThemeMutedTextColor, and its hand cursor becomes the arrow. Enabled again it shows its
// own colours and its hand again; a cursor other than the arrow that the owner set while
// it was disabled stays.
//
// It is a real button for the keyboard and assistive tools: it takes focus by Tab (a
// focus frame shows only then, never after a mouse click, and still when that focus comes
// back after a dialog or a popup closes), fires on Space, Return and Enter, and its
// accessible name is its caption.
class TVTRFlatButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TVTRFlatButton(const QString &ACaption, QWidget *AParent = nullptr);

    // A number the owner attaches, for example the page a navigation button shows.
    int Tag() const { return FTag; }
    void SetTag(int ATag) { FTag = ATag; }

    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment AAlignment);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    int FTag = 0;
    Qt::Alignment FAlignment = Qt::AlignCenter;
    // Only a focus that came from the keyboard is drawn.
    bool FShowFocusFrame = false;
    // The hand cursor was swapped for the arrow when the button was disabled.
    bool FHandCursorWhenEnabled = false;
};

} // namespace vtr
