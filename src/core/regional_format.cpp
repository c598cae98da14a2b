/*
 * Formats numbers with picture patterns and reads typed numbers back, both using the decimal and
 * thousands separators taken from one QLocale. FormatFloat gets the pattern's sections from
 * PictureOf's per-thread cache and rounds the value on its shortest decimal text through
 * ScaledDigits. It then trims, pads and groups those digits. The readers rebuild the typed text as
 * a plain ASCII number and record where grouping separators stood. They check that grouping with
 * IsGroupedAsShown and parse with std::from_chars. Dates go straight to QLocale.
 */
#include "core/regional_format.h"

#include "core/errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vtr {

namespace {

// One side of a picture: the literal text around its digit characters and the digit counts those
// ask for. For "#,##0.00", Prefix and Suffix are empty, Grouping is true, MinIntegerDigits is 1,
// and MinDecimals and MaxDecimals are both 2.
struct TPictureSection
{
    QString Prefix;
    QString Suffix;
    bool Grouping = false;
    int MinIntegerDigits = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
};

bool IsPictureChar(QChar ACh)
{
    return ACh == QLatin1Char('0') || ACh == QLatin1Char('#') || ACh == QLatin1Char(',')
        || ACh == QLatin1Char('.');
}

TPictureSection ParseSection(const QString &ASection)
{
    TPictureSection section;
    qsizetype first = 0;
    // Prefix is everything before the first picture character and Suffix everything after the
    // last. So "(#,##0.00)" keeps "(" and ")".
    while (first < ASection.size() && !IsPictureChar(ASection.at(first)))
        ++first;
    qsizetype last = ASection.size();
    while (last > first && !IsPictureChar(ASection.at(last - 1)))
        --last;
    section.Prefix = ASection.left(first);
    section.Suffix = ASection.mid(last);

    bool afterPoint = false;
    for (qsizetype i = first; i < last; ++i) {
        const QChar ch = ASection.at(i);
        if (ch == QLatin1Char('.')) {
            afterPoint = true;
        } else if (ch == QLatin1Char(',')) {
            section.Grouping = true;
        } else if (afterPoint) {
            ++section.MaxDecimals;
            if (ch == QLatin1Char('0'))
                section.MinDecimals = section.MaxDecimals;
        } else if (ch == QLatin1Char('0')) {
            ++section.MinIntegerDigits;
        }
    }
    return section;
}

// A pattern split at its first ';'. The part before serves positive values and, when
// HasNegativeSection is set, the part after serves negative ones.
struct TPicture
{
    TPictureSection Positive;
    TPictureSection Negative;
    bool HasNegativeSection = false;
};

// APattern parsed. A list formats the same few patterns a hundred thousand times over, so
// the last ones parsed are kept, per thread, since any thread may format.
const TPicture &PictureOf(const QString &APattern)
{
    struct TKept
    {
        QString Pattern;
        TPicture Picture;
    };
    // A small round-robin cache. A hit returns the kept picture; a miss overwrites the slot at
    // next. The returned reference therefore stays valid only until this thread parses four more
    // distinct patterns, so it must be used at once.
    constexpr std::size_t Kept = 4;
    thread_local std::array<TKept, Kept> kept;
    thread_local std::size_t next = 0;
    for (const TKept &entry : kept)
        if (!entry.Pattern.isNull() && entry.Pattern == APattern)
            return entry.Picture;
    TKept &entry = kept[next];
    next = (next + 1) % Kept;
    // Only the first ';' splits the pattern.
    const qsizetype split = APattern.indexOf(QLatin1Char(';'));
    entry.Picture.Positive = ParseSection(split < 0 ? APattern : APattern.left(split));
    entry.Picture.HasNegativeSection = split >= 0;
    entry.Picture.Negative = entry.Picture.HasNegativeSection
        ? ParseSection(APattern.mid(split + 1))
        : TPictureSection();
    // Not the null text, which marks an unused entry.
    entry.Pattern = APattern.isNull() ? QStringLiteral("") : APattern;
    return entry.Picture;
}

// The digits of |AValue| x 10^ADecimals rounded half away from zero, worked out on the
// shortest decimal text that reads back as AValue.
std::string ScaledDigits(double AValue, int ADecimals)
{
    // to_chars in scientific form without a precision gives the shortest text that reads back as
    // the value. For 2.675 that is "2.675e+00", giving digits "2675" and exponent 0. The scaling
    // is then done on these digits, never by multiplying the double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(AValue),
                                      std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const std::size_t exponentAt = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < exponentAt; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);

    // Digits of the mantissa that land left of the decimal point after scaling.
    const long shift = static_cast<long>(exponent) + 1 + ADecimals;
    // When no digit lands left of the point, the first digit decides only at shift 0. For 0.006
    // with 2 decimals (6e-03, shift 0) the result is "1", meaning 0.01. Anything smaller gives
    // "0".
    if (shift <= 0)
        return (shift == 0 && digits[0] >= '5') ? "1" : "0";

    // Keep the first shift digits, padding with zeros when the value has fewer. For 2.675 with 2
    // decimals, shift is 3, scaled is "267", and the next digit '5' rounds it to "268".
    std::string scaled = digits.substr(0, std::min<std::size_t>(digits.size(), shift));
    scaled.append(shift > static_cast<long>(scaled.size()) ? shift - scaled.size() : 0, '0');
    if (static_cast<std::size_t>(shift) < digits.size() && digits[shift] >= '5') {
        // The carry turns trailing nines into zeros. A carry out of the top digit adds a leading
        // '1', so "999" becomes "1000".
        long i = static_cast<long>(scaled.size()) - 1;
        for (; i >= 0 && scaled[i] == '9'; --i)
            scaled[i] = '0';
        if (i < 0)
            scaled.insert(scaled.begin(), '1');
        else
            ++scaled[i];
    }
    return scaled;
}

bool IsSpaceSeparator(QChar ACh)
{
    // Any Unicode space separator matches: the plain space, the no-break space and the narrow
    // no-break space all count alike.
    return ACh.category() == QChar::Separator_Space;
}

// The length of the thousands separator AGroup at AIndex of AText; 0 when there is none
// there or AGroup is empty.
qsizetype GroupSeparatorAt(const QString &AText, qsizetype AIndex, const QString &AGroup)
{
    if (AGroup.isEmpty())
        return 0;
    // A one-character space separator accepts any space at AIndex. Any other separator must appear
    // there in full.
    if (AGroup.size() == 1 && IsSpaceSeparator(AGroup.at(0)))
        return IsSpaceSeparator(AText.at(AIndex)) ? 1 : 0;
    return QStringView(AText).mid(AIndex).startsWith(AGroup) ? AGroup.size() : 0;
}

// AInteger holds the integer digits as typed with '\'' where a thousands separator stood.
// True when every separator sits where FormatFloat puts one.
bool IsGroupedAsShown(std::string_view AInteger)
{
    // Walks the groups between the '\'' marks. The first group must be one to three digits not
    // starting with 0, and every later group exactly three. "12'345'678" passes, while "1'00",
    // "0'500" and "1''000" fail.
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = AInteger.find('\'', start);
        const std::size_t length = (end == std::string_view::npos ? AInteger.size() : end) - start;
        if (first ? length < 1 || length > 3 || AInteger[start] == '0' : length != 3)
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// TryReadNumber with the separators given; an empty AGroup accepts no grouping at all.
bool ReadTypedNumber(const QString &AText, const QString &ADecimal, const QString &AGroup,
                     double &AValue)
{
    // Cleared first, so every failed read leaves AValue at 0.
    AValue = 0;
    const QString text = AText.trimmed();
    std::string plain;
    plain.reserve(std::size_t(text.size()));
    std::string integerPart;
    bool grouped = false;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenExponent = false;
    bool exponentDigit = false;
    // One pass rebuilds the text in plain. Digits are copied. A sign is kept only at the start or
    // right after the exponent. The regional decimal separator becomes '.' and either exponent
    // letter becomes 'e'. Grouping separators are left out of plain and marked in integerPart
    // instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool atStart = plain.empty() || plain.back() == 'e';
        const bool inInteger = !seenPoint && !seenExponent;
        qsizetype groupLength = 0;
        // Only ASCII digits are accepted. QChar::isDigit alone would also pass other scripts'
        // digits, which from_chars cannot read.
        if (ch.isDigit() && ch.unicode() < 128) {
            seenDigit = true;
            exponentDigit = seenExponent;
            plain.push_back(char(ch.unicode()));
            if (inInteger)
                integerPart.push_back(char(ch.unicode()));
        } else if ((ch == QLatin1Char('+') || ch == QLatin1Char('-')) && atStart) {
            plain.push_back(char(ch.unicode()));
        } else if (inInteger && text.mid(i, ADecimal.size()) == ADecimal) {
            seenPoint = true;
            plain.push_back('.');
            i += ADecimal.size() - 1;
        } else if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && seenDigit
                   && !seenExponent) {
            seenExponent = true;
            plain.push_back('e');
        } else if (inInteger && (groupLength = GroupSeparatorAt(text, i, AGroup)) > 0) {
            grouped = true;
            integerPart.push_back('\'');
            i += groupLength - 1;
        } else {
            return false;
        }
    }
    // Refuses text with no digit at all, such as "+" or ".", and an exponent with no digits, such
    // as "1e" or "1e+".
    if (!seenDigit || (seenExponent && !exponentDigit))
        return false;
    // The planner never shows a grouped number with an exponent.
    if (grouped && (seenExponent || !IsGroupedAsShown(integerPart)))
        return false;
    double value = 0;
    // from_chars does not take a leading '+', so it is skipped here.
    const auto result = std::from_chars(plain.data() + (plain[0] == '+' ? 1 : 0),
                                        plain.data() + plain.size(), value);
    // The whole of plain must be consumed. Out-of-range input such as "1e999" fails here instead
    // of becoming INF.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()
        || !std::isfinite(value))
        return false;
    AValue = value;
    return true;
}

} // namespace

TVTRRegionalFormat::TVTRRegionalFormat()
    : TVTRRegionalFormat(QLocale::system())
{ }

// The separators are copied once from the locale. FormatFloat and the readers use these copies.
TVTRRegionalFormat::TVTRRegionalFormat(QLocale ALocale)
    : FLocale(std::move(ALocale))
    , FDecimal(FLocale.decimalPoint())
    , FGroup(FLocale.groupSeparator())
{ }

TVTRRegionalFormat TVTRRegionalFormat::Fixed()
{
    return TVTRRegionalFormat(QLocale(QStringLiteral("en_CA")));
}

QString TVTRRegionalFormat::FormatFloat(const QString &APattern, double AValue) const
{
    // NaN and the infinities are spelled out before any picture is used, since ScaledDigits needs
    // a finite value.
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const TPicture &picture = PictureOf(APattern);
    const TPictureSection &positive = picture.Positive;
    const bool hasNegativeSection = picture.HasNegativeSection;
    const TPictureSection &negative = hasNegativeSection ? picture.Negative : positive;

    // A negative value that rounds to zero is printed as zero, without sign or brackets.
    std::string scaled;
    bool negativeShown = false;
    // A negative value is first scaled with the negative section's decimals to see whether any
    // nonzero digit remains. For -0.004 with "0.00" the result is "0", so it is printed as "0.00".
    if (AValue < 0) {
        scaled = ScaledDigits(AValue, negative.MaxDecimals);
        negativeShown = scaled.find_first_not_of('0') != std::string::npos;
    }
    const TPictureSection &used = negativeShown ? negative : positive;
    // Otherwise the value is scaled again as zero or positive, using the positive section's
    // decimals.
    if (!negativeShown)
        scaled = ScaledDigits(AValue < 0 ? 0.0 : AValue, used.MaxDecimals);

    // Padding leaves at least one integer digit after the decimals are split off. For 0.05 with
    // "0.00", "5" becomes "005", which splits into "0" and "05".
    if (scaled.size() < static_cast<std::size_t>(used.MaxDecimals) + 1)
        scaled.insert(0, used.MaxDecimals + 1 - scaled.size(), '0');
    std::string integerDigits = scaled.substr(0, scaled.size() - used.MaxDecimals);
    std::string decimals = scaled.substr(scaled.size() - used.MaxDecimals);
    // Optional decimals are dropped while they are zero, but never below MinDecimals. So 1.5 with
    // "0.00##" shows "1.50".
    while (static_cast<int>(decimals.size()) > used.MinDecimals && decimals.back() == '0')
        decimals.pop_back();
    // Leading zeros are stripped, then restored only up to MinIntegerDigits. So "#.00" shows 0.5
    // as ".50".
    const std::size_t firstSignificant = integerDigits.find_first_not_of('0');
    integerDigits = firstSignificant == std::string::npos ? std::string()
                                                          : integerDigits.substr(firstSignificant);
    if (static_cast<int>(integerDigits.size()) < used.MinIntegerDigits)
        integerDigits.insert(0, used.MinIntegerDigits - integerDigits.size(), '0');

    QString integerText;
    integerText.reserve(qsizetype(integerDigits.size() * 2));
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits to its right, so
        // 1234567 gives "1,234,567".
        if (used.Grouping && i > 0 && (integerDigits.size() - i) % 3 == 0)
            integerText += FGroup;
        integerText += QLatin1Char(integerDigits[i]);
    }

    QString text = used.Prefix;
    // A negative value without its own section gets '-' after the prefix. With a negative section,
    // that section's prefix and suffix, such as brackets, mark the sign instead.
    if (negativeShown && !hasNegativeSection)
        text += QLatin1Char('-');
    text += integerText;
    if (!decimals.empty())
        text += FDecimal + QString::fromLatin1(decimals.data(), qsizetype(decimals.size()));
    text += used.Suffix;
    return text;
}

bool TVTRRegionalFormat::TryReadNumber(const QString &AText, double &AValue) const
{
    return ReadTypedNumber(AText, FDecimal, FGroup, AValue);
}

bool TVTRRegionalFormat::TryReadUngroupedNumber(const QString &AText, double &AValue) const
{
    // With an empty group string GroupSeparatorAt matches nothing, so a separator character in the
    // text fails the read.
    return ReadTypedNumber(AText, FDecimal, QString(), AValue);
}

double TVTRRegionalFormat::ReadNumber(const QString &AText, const QString &AFieldName) const
{
    double value = 0;
    if (!TryReadNumber(AText, value))
        throw EVTRConvertError(QStringLiteral("%1 must contain a valid number.").arg(AFieldName));
    return value;
}

QString TVTRRegionalFormat::FormatDate(const QDate &ADate, const QString &APattern) const
{
    return FLocale.toString(ADate, APattern);
}

} // namespace vtr
