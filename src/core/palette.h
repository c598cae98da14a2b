#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The theme's colours and fonts, on Qt Gui alone, so that painters in the library (the
// charts) and widgets in the application draw with the same values.
namespace vtr {

QColor ThemeBackgroundColor(); // #F6F7F8 window, pages, scroll areas, card strips
QColor ThemeCardColor(); // #FFFFFF cards, market bar, navigation rail
QColor ThemeMutedSurfaceColor(); // #F0F1F2 disabled or inactive toggles
QColor ThemeAccentColor(); // #FFD51E action buttons, selected toggles
QColor ThemeAccentDarkColor(); // #EFC400 the "Net invested" chart line
QColor ThemeTextColor(); // #1D1D1F primary text
QColor ThemeMutedTextColor(); // #70757A captions, hints, status lines
QColor ThemeBorderColor(); // #E4E5E7 the line under the market bar, chart grid
QColor ThemeTealColor(); // #467C82 emphasis text and lines
QColor ThemeNegativeColor(); // #EF5350 a falling candle
QColor ThemePositiveColor(); // #2E8B57 a rising or unchanged candle
QColor ThemeSelectedColor(); // #E8EAEB the selected navigation button

enum class TVTRFontStyle { Regular, Bold };

// "Segoe UI" where it is installed, otherwise the platform's sans-serif face.
QString ThemeFontFamily();
// "Consolas" where it is installed, otherwise the platform's monospaced face.
QString ThemeMonospaceFontFamily();

// A font of the theme family at ASize points that states every property, so a widget
// given it no longer inherits any part of its parent's font.
QFont ThemeFont(int ASize, TVTRFontStyle AStyle);
// The same in the monospaced family, for reports meant to line up in columns.
QFont ThemeMonospaceFont(int ASize);

} // namespace vtr
