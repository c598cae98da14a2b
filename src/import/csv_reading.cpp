#include "import/csv_reading.h"

#include "core/errors.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <string>

namespace vtr {

namespace {

// Beyond this no trade-history amount, price or quantity is real, and below it a product
// of quantity, price and exchange rate, or a sum of thousands of them, stays finite.
constexpr double LargestCsvMagnitude = 1e15;

bool IsAsciiDigit(QChar ACh)
{
    return ACh >= QLatin1Char('0') && ACh <= QLatin1Char('9');
}

bool ReadDigits(const QString &AText, qsizetype AFrom, qsizetype ACount, int &AValue)
{
    AValue = 0;
    for (qsizetype i = AFrom; i < AFrom + ACount; ++i) {
        if (!IsAsciiDigit(AText.at(i)))
            return false;
        AValue = AValue * 10 + (AText.at(i).unicode() - '0');
    }
    return true;
}

struct TColumnAliases
{
    qint32 TVTRSgbColumnMap::*Index;
    QStringList Names;
};

QList<TColumnAliases> NormalisedAliasTable()
{
    QList<TColumnAliases> table = {
        {&TVTRSgbColumnMap::DateIndex,
         {"date", "transaction date", "trade date", "created at", "completed at", "executed at",
          "timestamp", "time"}},
        {&TVTRSgbColumnMap::TypeIndex,
         {"type", "transaction type", "action", "side", "trade type", "transaction"}},
        {&TVTRSgbColumnMap::AssetIndex,
         {"asset", "metal", "symbol", "product", "instrument", "commodity"}},
        {&TVTRSgbColumnMap::QuantityIndex,
         {"quantity", "qty", "metal amount", "asset amount", "ounces", "ounce", "oz", "fine ounces",
          "volume"}},
        {&TVTRSgbColumnMap::AmountIndex, {"amount"}},
        {&TVTRSgbColumnMap::TotalIndex,
         {"total", "total amount", "net amount", "cash amount", "fiat amount", "transaction amount",
          "transaction value", "value", "cost", "proceeds", "notional", "subtotal"}},
        {&TVTRSgbColumnMap::PriceIndex,
         {"price", "unit price", "price per oz", "price per ounce", "execution price", "rate"}},
        {&TVTRSgbColumnMap::FeeIndex, {"fee", "fees", "commission", "transaction fee"}},
        {&TVTRSgbColumnMap::CurrencyIndex,
         {"currency", "currency code", "fiat currency", "quote currency"}},
        {&TVTRSgbColumnMap::IdIndex,
         {"id", "trade id", "transaction id", "order id", "reference", "reference id"}},
        {&TVTRSgbColumnMap::DescriptionIndex,
         {"description", "details", "memo", "notes", "product name"}},
    };
    for (TColumnAliases &column : table) {
        for (QString &name : column.Names)
            name = NormalizeHeaderName(name);
    }
    return table;
}

// A plain decimal number with a period for decimals: optional sign, digits, optional
// fraction and exponent. Words such as "nan" or "inf", which the standard reader would
// take, are not numbers here.
bool TryReadPlainDecimal(const QString &AText, double &AValue)
{
    std::string plain;
    plain.reserve(std::size_t(AText.size()));
    qsizetype i = 0;
    const qsizetype size = AText.size();
    if (i < size && (AText.at(i) == QLatin1Char('+') || AText.at(i) == QLatin1Char('-'))) {
        if (AText.at(i) == QLatin1Char('-'))
            plain.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < size && IsAsciiDigit(AText.at(i)); ++i, ++mantissaDigits)
        plain.push_back(char(AText.at(i).unicode()));
    if (i < size && AText.at(i) == QLatin1Char('.')) {
        plain.push_back('.');
        for (++i; i < size && IsAsciiDigit(AText.at(i)); ++i, ++mantissaDigits)
            plain.push_back(char(AText.at(i).unicode()));
    }
    if (mantissaDigits == 0)
        return false;
    if (i < size && (AText.at(i) == QLatin1Char('e') || AText.at(i) == QLatin1Char('E'))) {
        plain.push_back('e');
        ++i;
        if (i < size && (AText.at(i) == QLatin1Char('+') || AText.at(i) == QLatin1Char('-')))
            plain.push_back(char(AText.at(i++).unicode()));
        int exponentDigits = 0;
        for (; i < size && IsAsciiDigit(AText.at(i)); ++i, ++exponentDigits)
            plain.push_back(char(AText.at(i).unicode()));
        if (exponentDigits == 0)
            return false;
    }
    if (i != size)
        return false;
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return false;
    AValue = value;
    return true;
}

QString CleanTimestampText(const QString &AText)
{
    QString text = AText.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

// "yyyy-mm-dd", optionally followed by "[ T]hh:nn:ss" and "[.,]" with up to three digits of
// milliseconds. Whatever follows (a "Z", an offset, more digits) is ignored: the wall-clock
// time is taken as written, so a fraction of one or two digits before a "Z" reads the same
// as three. Like the other readings it refuses a value of 0 or less, which names no date:
// taken here, such a row would reach the ledger and be refused there without a date to
// find it by.
bool TryReadFixedTimestamp(const QString &AText, TDateTime &AValue)
{
    TDateTime day = 0;
    if (AText.size() < 10 || !TryParseIsoDate(AText.left(10), day))
        return false;
    if (AText.size() == 10) {
        AValue = day;
        return true;
    }
    if (AText.size() < 19)
        return false;
    if (AText.at(10) != QLatin1Char(' ') && AText.at(10) != QLatin1Char('T'))
        return false;
    if (AText.at(13) != QLatin1Char(':') || AText.at(16) != QLatin1Char(':'))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadDigits(AText, 11, 2, hour) || !ReadDigits(AText, 14, 2, minute)
        || !ReadDigits(AText, 17, 2, second))
        return false;
    int milliseconds = 0;
    if (AText.size() >= 20
        && (AText.at(19) == QLatin1Char('.') || AText.at(19) == QLatin1Char(','))) {
        int digits = 0;
        for (qsizetype i = 20; i < AText.size() && digits < 3 && IsAsciiDigit(AText.at(i)); ++i) {
            milliseconds = milliseconds * 10 + (AText.at(i).unicode() - '0');
            ++digits;
        }
        for (; digits < 3; ++digits)
            milliseconds *= 10;
    }
    const QTime time(hour, minute, second, milliseconds);
    if (!time.isValid())
        return false;
    AValue = day + time.msecsSinceStartOfDay() / MillisecondsPerDay;
    return AValue > 0;
}

// ISO 8601 with its zone applied (UTC when it names none), as local time. The fraction of
// a second is brought to exactly three digits first, the form the date parser expects.
bool TryReadIsoTimestamp(const QString &AText, TDateTime &AValue)
{
    QString text = AText;
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    qsizetype mark = text.indexOf(QLatin1Char('.'));
    if (mark < 0)
        mark = text.indexOf(QLatin1Char(','));
    if (mark >= 0) {
        const qsizetype start = mark + 1;
        qsizetype end = start;
        while (end < text.size() && IsAsciiDigit(text.at(end)))
            ++end;
        const QString digits = text.mid(start, std::min<qsizetype>(end - start, 3))
                                   .leftJustified(3, QLatin1Char('0'));
        text = text.left(start) + digits + text.mid(end);
    }
    TDateTime utc = 0;
    if (!TryParseIsoUtc(text, utc))
        return false;
    AValue = UtcToLocal(utc);
    return AValue > 0;
}

// A date or time picture that also reads days, months and hours written without a leading
// zero, and four-digit years where it names two: a two-digit year would be read in the
// 1900s.
QString LenientPicture(const QString &APicture)
{
    QString result;
    for (qsizetype i = 0; i < APicture.size();) {
        const QChar ch = APicture.at(i);
        if (ch == QLatin1Char('\'')) {
            const qsizetype close = APicture.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? APicture.size() : close + 1;
            result += APicture.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < APicture.size() && APicture.at(i + run) == ch)
            ++run;
        qsizetype written = run;
        if (run == 2 && ch == QLatin1Char('y'))
            written = 4;
        else if (run == 2
                 && (ch == QLatin1Char('d') || ch == QLatin1Char('M') || ch == QLatin1Char('H')
                     || ch == QLatin1Char('h')))
            written = 1;
        result += QString(written, ch);
        i += run;
    }
    return result;
}

void AppendUnique(QStringList &AList, const QString &AItem)
{
    if (!AItem.isEmpty() && !AList.contains(AItem))
        AList.append(AItem);
}

QStringList RegionalDateFormats(const QLocale &ALocale)
{
    QStringList formats;
    AppendUnique(formats, LenientPicture(ALocale.dateFormat(QLocale::ShortFormat)));
    AppendUnique(formats, LenientPicture(ALocale.dateFormat(QLocale::LongFormat)));
    return formats;
}

QStringList RegionalTimeFormats(const QLocale &ALocale)
{
    static const QRegularExpression trailingZone(QStringLiteral("\\s*t+\\s*$"));
    QStringList formats;
    AppendUnique(formats,
                 LenientPicture(ALocale.timeFormat(QLocale::LongFormat).remove(trailingZone)));
    AppendUnique(formats,
                 LenientPicture(ALocale.timeFormat(QLocale::ShortFormat).remove(trailingZone)));
    AppendUnique(formats, QStringLiteral("H:mm:ss"));
    AppendUnique(formats, QStringLiteral("H:mm"));
    return formats;
}

bool TryReadRegionalTimestamp(const QString &AText, const TVTRRegionalFormat &AFormat,
                              TDateTime &AValue)
{
    const QLocale &locale = AFormat.Locale();
    const QStringList dates = RegionalDateFormats(locale);
    for (const QString &date : dates) {
        for (const QString &time : RegionalTimeFormats(locale)) {
            const QDateTime value = locale.toDateTime(AText, date + QLatin1Char(' ') + time);
            if (value.isValid()) {
                AValue = DateTimeFromQDateTime(value);
                return AValue > 0;
            }
        }
    }
    for (const QString &date : dates) {
        const QDate value = locale.toDate(AText, date);
        if (value.isValid()) {
            AValue = DateToDateTime(value);
            return AValue > 0;
        }
    }
    return false;
}

// The characters of the bytes 0x80 to 0x9F in Windows-1252. The five it leaves undefined
// read as the control characters of the same number, as Windows itself reads them, so no
// two bytes give the same character.
constexpr char16_t Windows1252Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(QByteArrayView ABytes)
{
    QString text(ABytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : ABytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(Windows1252Controls[code - 0x80])
                                             : QChar(char16_t(code));
    }
    return text;
}

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252, the encoding a Windows
// program saves a CSV file in when it is not UTF-8. Replacing damaged bytes instead would
// give two rows that differ only in them the same text, and so the same fingerprint: the
// second would be skipped as already imported.
QString DecodeCsvText(QByteArrayView AContent)
{
    const QString text = QString::fromUtf8(AContent);
    if (!text.contains(QChar(QChar::ReplacementCharacter)))
        return text;
    // Only a decoder that reports errors tells damaged bytes from a replacement character
    // written in the file. Stateless, so a sequence cut short at the end is an error too.
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString strictText = strict(AContent);
    return strict.hasError() ? FromWindows1252(AContent) : text;
}

// A file whose byte-order mark names UTF-16 or UTF-32 (as spreadsheet programs save
// "Unicode text") is decoded as that; every other file as DecodeCsvText reads it. The
// four-byte marks are tested first: the UTF-32 little-endian mark begins with the UTF-16
// one. Code units that are damaged or cut short at the end become U+FFFD.
QString DecodeCsvFile(QByteArrayView AContent)
{
    const struct
    {
        QByteArrayView Mark;
        QStringConverter::Encoding Encoding;
    } unicodeMarks[] = {
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const auto &unicode : unicodeMarks) {
        if (AContent.startsWith(unicode.Mark)) {
            QStringDecoder decoder(unicode.Encoding, QStringConverter::Flag::Stateless);
            return decoder(AContent.sliced(unicode.Mark.size()));
        }
    }
    const QByteArrayView utf8Mark("\xEF\xBB\xBF");
    return DecodeCsvText(AContent.startsWith(utf8Mark) ? AContent.sliced(utf8Mark.size())
                                                       : AContent);
}

bool ContainsAny(const QString &AText, std::initializer_list<const char *> AWords)
{
    for (const char *word : AWords) {
        if (AText.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QStringList CsvTextToLines(const QByteArray &AContent)
{
    QString text = DecodeCsvFile(AContent);
    // A NUL would cut the text short wherever it is handed on as a C string.
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));

    qsizetype header = 0;
    while (header < lines.size() && lines.at(header).trimmed().isEmpty())
        ++header;
    return header == 0 ? lines : lines.mid(header);
}

QStringList ReadCsvFileLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EVTRFileError(QStringLiteral("The selected CSV file could not be read."));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EVTRFileError(QStringLiteral("The selected CSV file could not be read."));
    return CsvTextToLines(content);
}

QStringList SplitCsvLine(const QString &ALine)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const QChar ch = ALine.at(i);
        if (ch == QLatin1Char('"')) {
            if (quoted && i + 1 < ALine.size() && ALine.at(i + 1) == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (ch == QLatin1Char(',') && !quoted) {
            cells.append(cell);
            cell.clear();
        } else {
            cell += ch;
        }
    }
    cells.append(cell);
    return cells;
}

QString NormalizeHeaderName(const QString &AName)
{
    QString result;
    for (const char32_t code : AName.trimmed().toLower().toUcs4()) {
        if (QChar::isLetter(code) || QChar::isDigit(code))
            result += QString::fromUcs4(&code, 1);
    }
    return result;
}

TVTRSgbColumnMap ResolveColumns(const QStringList &AHeaderCells)
{
    static const QList<TColumnAliases> aliases = NormalisedAliasTable();
    QStringList names;
    names.reserve(AHeaderCells.size());
    for (const QString &cell : AHeaderCells)
        names.append(NormalizeHeaderName(cell));

    TVTRSgbColumnMap columns;
    for (const TColumnAliases &column : aliases) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (column.Names.contains(names.at(i))) {
                columns.*column.Index = qint32(i);
                break;
            }
        }
    }
    return columns;
}

QString GetCellValue(const QStringList &ACells, int AIndex)
{
    if (AIndex < 0 || AIndex >= ACells.size())
        return {};
    return ACells.at(AIndex).trimmed();
}

bool TryParseCsvNumber(const QString &AText, double &AValue, const TVTRRegionalFormat &AFormat)
{
    AValue = 0;
    const QString trimmed = AText.trimmed();
    const bool accounting = trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('('))
        && trimmed.endsWith(QLatin1Char(')'));
    QString text = trimmed;
    text.remove(QLatin1String("CA$"), Qt::CaseInsensitive);
    text.remove(QLatin1String("US$"), Qt::CaseInsensitive);
    text.removeIf([](QChar ACh) {
        return ACh == QLatin1Char('$') || ACh == QLatin1Char(',') || ACh == QLatin1Char('(')
            || ACh == QLatin1Char(')') || ACh == QLatin1Char(' ');
    });

    // The dealer writes its numbers, not this user, so the user's thousands separator
    // proves nothing about a cell; a regional reading is only for the decimal separator.
    double value = 0;
    if (!TryReadPlainDecimal(text, value) && !AFormat.TryReadUngroupedNumber(text, value))
        return false;
    if (!(std::fabs(value) < LargestCsvMagnitude))
        return false;
    AValue = accounting ? -std::fabs(value) : value;
    return true;
}

double ParseCsvNumber(const QString &AText, const QString &ALabel,
                      const TVTRRegionalFormat &AFormat)
{
    double value = 0;
    if (!TryParseCsvNumber(AText, value, AFormat))
        throw EVTRConvertError(QStringLiteral("%1 is not a valid number: %2").arg(ALabel, AText));
    return value;
}

double ParseCsvNumberOrDefault(const QString &AText, double ADefault,
                               const TVTRRegionalFormat &AFormat)
{
    double value = 0;
    if (AText.trimmed().isEmpty() || !TryParseCsvNumber(AText, value, AFormat))
        return ADefault;
    return value;
}

TDateTime ParseTimestamp(const QString &AText, const TVTRRegionalFormat &AFormat)
{
    const QString text = CleanTimestampText(AText);
    TDateTime value = 0;
    if (TryReadFixedTimestamp(text, value) || TryReadIsoTimestamp(text, value)
        || TryReadRegionalTimestamp(text, AFormat, value))
        return value;
    throw EVTRConvertError(
        QStringLiteral("Transaction date is not recognized by timestamp parser v2: %1").arg(AText));
}

QString RecognizeTransactionType(const QString &AText)
{
    if (ContainsAny(AText, {"withdraw", "cash out"}))
        return QStringLiteral("WITHDRAWAL");
    if (ContainsAny(AText, {"deposit", "contribution", "funding", "cash in"}))
        return QStringLiteral("CONTRIBUTION");
    if (ContainsAny(AText, {"sell", "sold"}))
        return QStringLiteral("SELL");
    if (ContainsAny(AText, {"buy", "bought", "purchase"}))
        return QStringLiteral("BUY");
    return {};
}

QString RecognizeAssetCode(const QString &AText, const QString &ATransactionType)
{
    if (ATransactionType == QLatin1String("CONTRIBUTION")
        || ATransactionType == QLatin1String("WITHDRAWAL"))
        return QStringLiteral("CASH");
    if (ContainsAny(AText, {"silver", "xag"}))
        return QStringLiteral("SILVER");
    if (ContainsAny(AText, {"gold", "xau"}))
        return QStringLiteral("GOLD");
    return {};
}

QString RecognizeCurrency(const QString &AText)
{
    return ContainsAny(AText, {"usd", "us dollar"}) ? QStringLiteral("USD") : QStringLiteral("CAD");
}

QString RowFingerprint(const QString &ALine)
{
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const char byte : ALine.trimmed().toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).toUpper();
}

QString JoinHeaderNames(const QStringList &AHeaderCells)
{
    QStringList names;
    names.reserve(AHeaderCells.size());
    for (const QString &cell : AHeaderCells)
        names.append(cell.trimmed());
    return names.join(QStringLiteral(", "));
}

} // namespace vtr
