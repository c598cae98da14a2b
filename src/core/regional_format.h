#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace vtr {

// The user's regional number and date conventions. Pages and formatters take one of
// these instead of asking the system, so tests can fix the locale (including one with
// a decimal comma).
class TVTRRegionalFormat
{
public:
    // The system's regional settings.
    TVTRRegionalFormat();
    explicit TVTRRegionalFormat(QLocale ALocale);

    // The fixed "en-CA" format ("," for thousands, "." for decimals) used where a file
    // must read the same on every machine.
    static TVTRRegionalFormat Fixed();

    const QLocale &Locale() const { return FLocale; }
    QString DecimalSeparator() const { return FDecimal; }
    QString ThousandSeparator() const { return FGroup; }

    // Formats AValue with a picture such as "#,##0.00", "0.0", "0.00########" or
    // "#,##0.00;(#,##0.00)": "0" is a mandatory digit, "#" an optional one, "," asks for
    // thousands grouping, "." places the decimal separator, and a second section after
    // ";" is used for negative values. Rounds half away from zero on the value's shortest
    // decimal form, so 2.675 gives "2.68" with "0.00". A value that rounds to zero is
    // printed without a sign.
    QString FormatFloat(const QString &APattern, double AValue) const;

    // Reads a number the user typed: blanks trimmed, the regional decimal separator, an
    // optional sign and exponent. The regional thousands separator is taken only where
    // FormatFloat puts it, so any amount the planner shows can be typed back: between
    // groups of exactly three digits left of the decimal separator, the first group one to
    // three digits without a leading zero, and no exponent ("1,000.00" and "12,345,678.5"
    // in en-CA, "1.000,00" in de-DE). Anywhere else the separator makes the text invalid,
    // so "1,00.00", "1,0000", "0,500" or another locale's "1.000,00" are never guessed at.
    // Where the separator is a space (a no-break space in fr-CA, a narrow one in fr-FR),
    // any space between the digits stands for it: they look alike, and a keyboard types
    // the plain one. Throws EVTRConvertError "<field> must contain a valid number." when
    // the text is not a finite number.
    double ReadNumber(const QString &AText, const QString &AFieldName) const;
    bool TryReadNumber(const QString &AText, double &AValue) const;
    // As TryReadNumber, but any thousands separator makes the text invalid; for text that
    // does not come from this user, whose grouping cannot be trusted to be theirs.
    bool TryReadUngroupedNumber(const QString &AText, double &AValue) const;

    // A date in the locale's language, with a QDate picture such as "MMMM d, yyyy".
    QString FormatDate(const QDate &ADate, const QString &APattern) const;

private:
    QLocale FLocale;
    QString FDecimal;
    QString FGroup;
};

} // namespace vtr
