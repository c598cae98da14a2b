#include "core/palette.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace vtr {

namespace {

// Installed families are looked up each time: the database is the platform's, and a
// font installed while the program runs is then picked up by the next page built.
QString InstalledOr(const QString &APreferred, QFontDatabase::SystemFont AFallback)
{
    if (QFontDatabase::hasFamily(APreferred))
        return APreferred;
    // The platform's default is often an alias such as "Sans Serif"; QFontInfo names the
    // family that alias really resolves to.
    return QFontInfo(QFontDatabase::systemFont(AFallback)).family();
}

} // namespace

QColor ThemeBackgroundColor()
{
    return QColor(0xF6, 0xF7, 0xF8);
}

QColor ThemeCardColor()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor ThemeMutedSurfaceColor()
{
    return QColor(0xF0, 0xF1, 0xF2);
}

QColor ThemeAccentColor()
{
    return QColor(0xFF, 0xD5, 0x1E);
}

QColor ThemeAccentDarkColor()
{
    return QColor(0xEF, 0xC4, 0x00);
}

QColor ThemeTextColor()
{
    return QColor(0x1D, 0x1D, 0x1F);
}

QColor ThemeMutedTextColor()
{
    return QColor(0x70, 0x75, 0x7A);
}

QColor ThemeBorderColor()
{
    return QColor(0xE4, 0xE5, 0xE7);
}

QColor ThemeTealColor()
{
    return QColor(0x46, 0x7C, 0x82);
}

QColor ThemeNegativeColor()
{
    return QColor(0xEF, 0x53, 0x50);
}

QColor ThemePositiveColor()
{
    return QColor(0x2E, 0x8B, 0x57);
}

QColor ThemeSelectedColor()
{
    return QColor(0xE8, 0xEA, 0xEB);
}

QString ThemeFontFamily()
{
    return InstalledOr(QStringLiteral("Segoe UI"), QFontDatabase::GeneralFont);
}

QString ThemeMonospaceFontFamily()
{
    return InstalledOr(QStringLiteral("Consolas"), QFontDatabase::FixedFont);
}

QFont ThemeFont(int ASize, TVTRFontStyle AStyle)
{
    QFont font(ThemeFontFamily(), ASize,
               AStyle == TVTRFontStyle::Bold ? QFont::Bold : QFont::Normal);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

QFont ThemeMonospaceFont(int ASize)
{
    QFont font(ThemeMonospaceFontFamily(), ASize);
    font.setStyleHint(QFont::TypeWriter);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

} // namespace vtr
