#pragma once

#include "core/palette.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The one visual language of every window: a pale grey background, white borderless
// cards, near-black text with a grey secondary tone and a single gold accent for
// clickable actions. Pages name colours and styles through these functions, never by
// raw values, so the palette can change in one place.
namespace vtr {

// Borderless, opaque card in ThemeCardColor with the theme family in ThemeTextColor;
// the point size stays inherited.
void StyleCardPanel(QWidget *APanel);
// Stops the label (or a flat button that reads as a link) inheriting its parent's font:
// theme family at ASize points in AStyle, text in AColor, transparent background.
void StyleLabel(QWidget *ALabel, int ASize, TVTRFontStyle AStyle, const QColor &AColor);
// Opaque, borderless navigation button, 10 pt bold, hand cursor; ThemeSelectedColor when
// ASelected, else ThemeCardColor. Called again whenever the selection changes.
void StyleNavButton(QWidget *APanel, bool ASelected);
// Opaque, borderless button in ThemeAccentColor, 10 pt bold, hand cursor.
void StyleActionButton(QWidget *APanel);
// A frame in ThemeTealColor over the edges of AControl while it has the keyboard focus
// (TVTRFocusFrame), for the tab stops whose own look shows no focus: page scroll areas,
// read-only text areas and lists. Geometry and contents stay as they are. Calling it again
// on the same control changes nothing.
void StyleFocusFrame(QWidget *AControl);

} // namespace vtr
