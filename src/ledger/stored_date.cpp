#include "ledger/stored_date.h"

#include "core/errors.h"
#include "ledger/transaction_rules.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cmath>

namespace vtr {

namespace {

bool ReadDigits(const char *AText, int ACount, int &AValue)
{
    AValue = 0;
    for (int i = 0; i < ACount; ++i) {
        if (AText[i] < '0' || AText[i] > '9')
            return false;
        AValue = AValue * 10 + (AText[i] - '0');
    }
    return true;
}

// The calendar date a stored ISO 8601 text names, without any time-zone shift. The plain
// "yyyy-mm-dd" every row is written with is read directly: the summary reads thousands of
// rows per call.
bool TryReadStoredDate(const char *AText, int ABytes, TDateTime &ADate)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (ABytes == 10 && AText[4] == '-' && AText[7] == '-' && ReadDigits(AText, 4, year)
        && ReadDigits(AText + 5, 2, month) && ReadDigits(AText + 8, 2, day)) {
        const QDate date(year, month, day);
        ADate = DateToDateTime(date);
        return ADate > 0;
    }
    return TryParseIsoCalendarDate(QString::fromUtf8(AText, ABytes), ADate);
}

std::string_view Latin1View(const QByteArray &AText)
{
    return {AText.constData(), static_cast<std::size_t>(AText.size())};
}

} // namespace

TDateTime ReadStoredTransactionDate(std::string_view AText)
{
    const auto bytes = static_cast<int>(AText.size());
    TDateTime date = 0;
    if (!TryReadStoredDate(AText.data(), bytes, date))
        throw EVTRDatabaseError(
            QStringLiteral("The stored transaction date \"%1\" is not a valid date.")
                .arg(QString::fromUtf8(AText.data(), bytes)));
    return date;
}

TDateTime ReadStoredTransactionDate(const SQLite::Column &AColumn)
{
    return ReadStoredTransactionDate(StoredText(AColumn));
}

std::string_view StoredText(const SQLite::Column &AColumn)
{
    const char *text = AColumn.getText("");
    return {text, static_cast<std::size_t>(AColumn.getBytes())};
}

TDateTime FirstAsOfDateOf(std::string_view AText, TDateTime ACalendarDate)
{
    // Ten bytes that read as a date are that date's own text: the row of almost every call.
    if (AText.size() == 10)
        return ACalendarDate;
    const QByteArray own = FormatIsoDate(ACalendarDate).toLatin1();
    if (AText.substr(0, own.size()) == Latin1View(own))
        return ACalendarDate + 1;
    TDateTime low = 1;
    // One past the last day: no day includes the row.
    TDateTime high = LastStorableDate() + 1;
    while (low < high) {
        const TDateTime middle = std::floor((low + high) / 2);
        if (Latin1View(FormatIsoDate(middle).toLatin1()) >= AText)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace vtr
