/*
 * Unit tests for the CSV reading helpers used by the trade import: decoding file bytes into lines,
 * splitting cells, normalising and resolving header names to columns, and reading numbers,
 * timestamps, transaction types, metals and currencies. They also cover row fingerprints and
 * joined header names for messages. Most tests loop over a table of cases and label each row with
 * SCOPED_TRACE, so a failure names its row. Timestamp tests first set a scoped time zone, because
 * some forms are read as UTC and then converted to local time.
 */
#include "import_fixture.h"

#include "import/csv_reading.h"

#include <cmath>
#include <limits>

namespace vtr {
namespace {

using test::At;
using test::Day;
using test::Encoded;
using test::EnglishCanada;
using test::ErrorOf;
using test::German;

// The literals are UTF-8 source text; reading them as UTF-8 keeps characters such as é and ٫
// intact.
QString Text(const char *AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// One file's raw bytes and the lines CsvTextToLines must return for them.
struct TLinesCase
{
    const char *Name;
    QByteArray Content;
    QStringList Lines;
};

TEST(CsvReading, FileTextBecomesLines)
{
    // Stands in for a NUL byte, and in the Unicode test for a unit cut short at the end of the
    // file.
    const QString replacement(QChar(QChar::ReplacementCharacter));
    // Byte-order marks at the very start are dropped. A file that is valid UTF-8 throughout is
    // read as UTF-8, while one bad or cut-short sequence makes the whole file Windows-1252. The
    // five bytes Windows-1252 leaves undefined keep their own value as code points. In both
    // readings NUL becomes the replacement character. CR, LF and CR LF all end a line, and blank
    // lines are kept only after the first non-blank one. Quotes never join lines.
    const TLinesCase cases[] = {
        {"byte-order mark and CR LF",
         QByteArray("\xEF\xBB\xBF"
                    "Date,Type\r\n1,2\r\n"),
         {"Date,Type", "1,2"}},
        {"LF, CR and CR LF mixed", QByteArray("h\n1\r2\r\n3"), {"h", "1", "2", "3"}},
        {"blank lines before the header dropped, later ones kept",
         QByteArray("\r\n  \t\r\n\nh\r\n\r\n \r\nx"),
         {"h", "", " ", "x"}},
        {"a break at the end starts no line, two breaks make an empty one",
         QByteArray("h\n\n"),
         {"h", ""}},
        {"a quoted value does not span lines", QByteArray("h\n\"a\nb\""), {"h", "\"a", "b\""}},
        {"UTF-8 read as such, a NUL becomes a replacement character",
         QByteArray("h\nCaf\xC3\xA9\0x", 9),
         {"h", Text("Café") + replacement + "x"}},
        {"a file that is not UTF-8 is read as Windows-1252, every byte a character",
         QByteArray("h\nCaf\xE9 \x80\x92\x9F\x81\x8D\x8F\x90\x9D\xFF"),
         {"h",
          Text("Café €’Ÿ") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)
              + Text("ÿ")}},
        {"one damaged byte makes the whole file Windows-1252, NUL still replaced",
         QByteArray("h\n\xC3\xA9\nA\xFF"
                    "B\0C",
                    10),
         {"h", Text("Ã©"), "A" + Text("ÿ") + "B" + replacement + "C"}},
        {"a sequence cut short at the end is not UTF-8",
         QByteArray("h\n\xC3\xA9\xC3"),
         {"h", Text("Ã©Ã")}},
        {"the byte-order mark is dropped before Windows-1252 too",
         QByteArray("\xEF\xBB\xBF"
                    "h\n\xE9"),
         {"h", Text("é")}},
        {"a byte-order mark after the start stays text",
         QByteArray("\n\xEF\xBB\xBFh"),
         {QString(QChar(0xFEFF)) + "h"}},
        {"two byte-order marks at the start are both dropped",
         QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFh"),
         {"h"}},
        {"a replacement character written in UTF-8 is text",
         QByteArray("h\n\xEF\xBF\xBD\xC3\xA9"),
         {"h", replacement + Text("é")}},
        {"nothing", QByteArray(), {}},
        {"only blank lines", QByteArray(" \r\n\r\n"), {}},
    };
    for (const TLinesCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CsvTextToLines(row.Content), row.Lines);
    }
}

TEST(CsvReading, UnicodeTextWithAByteOrderMarkIsDecoded)
{
    // The last character lies outside the Basic Multilingual Plane, so UTF-16 needs a surrogate
    // pair for it and the round trip shows the pair survives.
    const QString text = Text("Date,Type,Description\r\n2024-01-02,Buy,Café € \U0001D11E\n");
    const QStringList lines = {"Date,Type,Description", Text("2024-01-02,Buy,Café € \U0001D11E")};
    for (const test::TUnicodeEncoding &row : test::MarkedUnicodeEncodings) {
        SCOPED_TRACE(row.Name);
        const QByteArray content = Encoded(text, row.Encoding);
        EXPECT_EQ(CsvTextToLines(content), lines);
        // A unit cut short at the end is one replacement character, not lost.
        EXPECT_EQ(CsvTextToLines(content + '7'),
                  lines + QStringList(QString(QChar(QChar::ReplacementCharacter))));
    }
    // The first mark tells the encoding; a second one stays out of the text.
    EXPECT_EQ(CsvTextToLines(Encoded(QString(QChar(0xFEFF)) + "h\r\n1", QStringConverter::Utf16LE)),
              QStringList({"h", "1"}));
    // A NUL is replaced here too.
    EXPECT_EQ(CsvTextToLines(
                  Encoded(QStringLiteral("h\nA") + QChar(u'\0') + "B", QStringConverter::Utf16BE)),
              QStringList({"h", "A" + QString(QChar(QChar::ReplacementCharacter)) + "B"}));
}

TEST(CsvReading, AFileThatCannotBeReadIsRefused)
{
    // ErrorOf gives the text of the error the call raised, as the checks below compare it. Here
    // that is the user-facing message for an unreadable path.
    EXPECT_EQ(ErrorOf([] { ReadCsvFileLines(QStringLiteral("/nonexistent/trades.csv")); }),
              QStringLiteral("The selected CSV file could not be read."));
}

struct TSplitCase
{
    const char *Line;
    QStringList Cells;
};

TEST(CsvReading, SplitsALineIntoCells)
{
    // Only commas split, and spaces, semicolons and tabs stay in the cell. A doubled quote inside
    // quotes is one quote. Quotes may open mid-cell and are dropped, so ab"c"d gives abcd. A quote
    // left open runs to the end of the line. A trailing comma adds an empty last cell, and an
    // empty line is one empty cell.
    const TSplitCase cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"\"Gold Maple, 1 oz\",2", {"Gold Maple, 1 oz", "2"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"\"\"\"", {"\""}},
        {"\"\",x", {"", "x"}},
        {"a,b,", {"a", "b", ""}},
        {",", {"", ""}},
        {"single", {"single"}},
        {"", {""}},
        {" a , b ", {" a ", " b "}},
        {"a;b\tc", {"a;b\tc"}},
        {"ab\"c\"d,e", {"abcd", "e"}},
        {"\"unbalanced,rest,of line", {"unbalanced,rest,of line"}},
    };
    for (const TSplitCase &row : cases) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(SplitCsvLine(Text(row.Line)), row.Cells);
    }
}

TEST(CsvReading, NormalisesHeaderNames)
{
    // Normalising lower-cases the name and keeps only letters and digits, so spaces, underscores,
    // hyphens, brackets, # and € vanish. Accented letters stay, lower-cased, and a header with no
    // letter or digit becomes empty.
    const std::pair<const char *, const char *> cases[] = {
        {"Transaction Date", "transactiondate"},
        {"transaction_date", "transactiondate"},
        {"TransactionDate", "transactiondate"},
        {"TRANSACTION-DATE", "transactiondate"},
        {"  Fine-Ounces ", "fineounces"},
        {"Total (CAD)", "totalcad"},
        {"Order ID #2", "orderid2"},
        {"ÉCHÉANCE", "échéance"},
        {"Prix unitaire €", "prixunitaire"},
        {"—", ""},
    };
    for (const auto &[header, expected] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(NormalizeHeaderName(Text(header)), Text(expected));
    }
}

// Index points at the map field the names must fill; Column only labels the trace.
struct TColumnCase
{
    qint32 TVTRSgbColumnMap::*Index;
    const char *Column;
    std::vector<const char *> Names;
};

// Every field of the map, -1 where it is not AExpected's column.
void ExpectOnlyColumn(const TVTRSgbColumnMap &AMap, qint32 TVTRSgbColumnMap::*AColumn,
                      qint32 AExpected)
{
    // The eleven index fields, so a name that also fills some other listed column fails. Passing
    // nullptr as AColumn expects every one of them to be -1.
    const qint32 TVTRSgbColumnMap::*fields[] = {
        &TVTRSgbColumnMap::DateIndex,        &TVTRSgbColumnMap::TypeIndex,
        &TVTRSgbColumnMap::AssetIndex,       &TVTRSgbColumnMap::QuantityIndex,
        &TVTRSgbColumnMap::AmountIndex,      &TVTRSgbColumnMap::TotalIndex,
        &TVTRSgbColumnMap::PriceIndex,       &TVTRSgbColumnMap::FeeIndex,
        &TVTRSgbColumnMap::CurrencyIndex,    &TVTRSgbColumnMap::IdIndex,
        &TVTRSgbColumnMap::DescriptionIndex,
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(i);
        // A member pointer picks the field to read, and only the field equal to AColumn may hold
        // AExpected.
        EXPECT_EQ(AMap.*fields[i], fields[i] == AColumn ? AExpected : -1);
    }
}

TEST(CsvReading, EveryAcceptedHeaderNameFindsItsColumnAndNoOther)
{
    const TColumnCase cases[] = {
        {&TVTRSgbColumnMap::DateIndex,
         "date",
         {"date", "transaction date", "trade date", "created at", "completed at", "executed at",
          "timestamp", "time"}},
        {&TVTRSgbColumnMap::TypeIndex,
         "type",
         {"type", "transaction type", "action", "side", "trade type", "transaction"}},
        {&TVTRSgbColumnMap::AssetIndex,
         "asset",
         {"asset", "metal", "symbol", "product", "instrument", "commodity"}},
        {&TVTRSgbColumnMap::QuantityIndex,
         "quantity",
         {"quantity", "qty", "metal amount", "asset amount", "ounces", "ounce", "oz", "fine ounces",
          "volume"}},
        {&TVTRSgbColumnMap::AmountIndex, "amount", {"amount"}},
        {&TVTRSgbColumnMap::TotalIndex,
         "total",
         {"total", "total amount", "net amount", "cash amount", "fiat amount", "transaction amount",
          "transaction value", "value", "cost", "proceeds", "notional", "subtotal"}},
        {&TVTRSgbColumnMap::PriceIndex,
         "price",
         {"price", "unit price", "price per oz", "price per ounce", "execution price", "rate"}},
        {&TVTRSgbColumnMap::FeeIndex, "fee", {"fee", "fees", "commission", "transaction fee"}},
        {&TVTRSgbColumnMap::CurrencyIndex,
         "currency",
         {"currency", "currency code", "fiat currency", "quote currency"}},
        {&TVTRSgbColumnMap::IdIndex,
         "id",
         {"id", "trade id", "transaction id", "order id", "reference", "reference id"}},
        {&TVTRSgbColumnMap::DescriptionIndex,
         "description",
         {"description", "details", "memo", "notes", "product name"}},
    };
    for (const TColumnCase &column : cases) {
        for (const char *name : column.Names) {
            SCOPED_TRACE(std::string(column.Column) + ": " + name);
            // Spelled as an export might, behind a column nobody knows.
            const QString spelled
                = Text(name).toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
            ExpectOnlyColumn(ResolveColumns({QStringLiteral("Unknown"), spelled}), column.Index, 1);
        }
    }
}

TEST(CsvReading, ResolvesTheColumnsOfAHeader)
{
    // Total (CAD) normalises to totalcad, which is not among the total names. TotalIndex stays -1,
    // and column 4 is left without a role.
    const TVTRSgbColumnMap columns = ResolveColumns(
        SplitCsvLine(QStringLiteral("Trade Date,Type,Product,Qty,Total (CAD),Currency,Order ID")));
    EXPECT_EQ(columns.DateIndex, 0);
    EXPECT_EQ(columns.TypeIndex, 1);
    EXPECT_EQ(columns.AssetIndex, 2);
    EXPECT_EQ(columns.QuantityIndex, 3);
    EXPECT_EQ(columns.AmountIndex, -1);
    EXPECT_EQ(columns.TotalIndex, -1);
    EXPECT_EQ(columns.PriceIndex, -1);
    EXPECT_EQ(columns.FeeIndex, -1);
    EXPECT_EQ(columns.CurrencyIndex, 5);
    EXPECT_EQ(columns.IdIndex, 6);
    EXPECT_EQ(columns.DescriptionIndex, -1);

    // Fine-Ounces normalises to fineounces, the form of "fine ounces".
    ExpectOnlyColumn(ResolveColumns({QStringLiteral("  Fine-Ounces ")}),
                     &TVTRSgbColumnMap::QuantityIndex, 0);
    // The leftmost matching cell wins, whatever the order of the names in the table.
    ExpectOnlyColumn(ResolveColumns({QStringLiteral("Time"), QStringLiteral("Date")}),
                     &TVTRSgbColumnMap::DateIndex, 0);
    // Note matches nothing; Fees at 1 is taken and Fee at 2 is ignored.
    ExpectOnlyColumn(
        ResolveColumns({QStringLiteral("Note"), QStringLiteral("Fees"), QStringLiteral("Fee")}),
        &TVTRSgbColumnMap::FeeIndex, 1);
    // An empty header cell resolves to no column, so every index stays -1.
    ExpectOnlyColumn(ResolveColumns({QString()}), nullptr, -1);
}

TEST(CsvReading, CellsAreTrimmedAndMissingCellsEmpty)
{
    // Leading and trailing whitespace, a tab included, is trimmed from the value.
    const QStringList cells = {QStringLiteral(" 2024-03-07 "), QStringLiteral("\tBuy")};
    EXPECT_EQ(GetCellValue(cells, 0), QStringLiteral("2024-03-07"));
    EXPECT_EQ(GetCellValue(cells, 1), QStringLiteral("Buy"));
    EXPECT_EQ(GetCellValue(cells, 2), QString());
    // An index past the end or below zero gives an empty string instead of an error.
    EXPECT_EQ(GetCellValue(cells, -1), QString());
}

struct TNumberCase
{
    const char *Text;
    bool Valid;
    double Value;
};

TEST(CsvReading, ReadsNumbers)
{
    // Currency prefixes CA$, US$ and $ are ignored in any case, and brackets mean negative even
    // around a minus sign. Exponents are read. Hex, NaN, infinities and any value whose size is
    // 1e15 or more are refused, while 999999999999999 still passes.
    const TNumberCase cases[] = {
        {"(1,234.50)", true, -1234.5},
        {"CA$ 99.95", true, 99.95},
        {"us$10", true, 10},
        {"Ca$1,000", true, 1000},
        {"$ 2,650.00 ", true, 2650},
        {"-5", true, -5},
        {"+3", true, 3},
        {"(5)", true, -5},
        {"(-5)", true, -5},
        {"1.5e3", true, 1500},
        {"2E-2", true, 0.02},
        {".5", true, 0.5},
        {"7.", true, 7},
        {"0", true, 0},
        {"999999999999999", true, 999999999999999},
        // Commas always group thousands, also where the user writes decimal commas.
        {"1,5", true, 15},
        {"", false, 0},
        {"   ", false, 0},
        {"n/a", false, 0},
        {"()", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"1.2.3", false, 0},
        // Points never group thousands, also where the user groups with them.
        {"1.234.567", false, 0},
        {"1e", false, 0},
        {"0x10", false, 0},
        {"--5", false, 0},
        {"NaN", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-Infinity", false, 0},
        {"1e308", false, 0},
        {"1e400", false, 0},
        {"1e15", false, 0},
        {"-1000000000000000", false, 0},
    };
    // The table runs in English-Canada and German formats with the same results, so none of these
    // readings depend on the regional separators.
    for (const TVTRRegionalFormat *format : {&EnglishCanada(), &German()}) {
        for (const TNumberCase &row : cases) {
            SCOPED_TRACE(std::string(row.Text) + " in " + format->Locale().name().toStdString());
            // Starting from -1 shows that a refused text writes 0 instead of leaving the output as
            // it was.
            double value = -1;
            EXPECT_EQ(TryParseCsvNumber(Text(row.Text), value, *format), row.Valid);
            EXPECT_EQ(value, row.Value);
        }
    }
}

TEST(CsvReading, FallsBackOnTheRegionalDecimalSeparator)
{
    // Arabic writes "٫" for decimals: not a number with a period, but one in that notation.
    const TVTRRegionalFormat arabic(QLocale(QStringLiteral("ar_EG")));
    // The rest of the test relies on the locale data giving this separator, so it stops here if
    // that is not so.
    ASSERT_EQ(arabic.DecimalSeparator(), Text("٫"));
    double value = 0;
    // The comma still groups thousands and the brackets still negate, so 1,234٫5 in brackets gives
    // -1234.5.
    EXPECT_TRUE(TryParseCsvNumber(Text("(1,234٫5)"), value, arabic));
    EXPECT_EQ(value, -1234.5);
    // Where the decimal separator is the period, ٫ is just an unknown character and the text is
    // refused.
    EXPECT_FALSE(TryParseCsvNumber(Text("1234٫5"), value, EnglishCanada()));
}

TEST(CsvReading, NumberMessagesNameTheLabelAndTheText)
{
    // The parsing rules of TryParseCsvNumber hold here too; a refused text raises an error naming
    // the label and the text as given.
    EXPECT_EQ(ParseCsvNumber(QStringLiteral("(2.50)"), QStringLiteral("Price"), EnglishCanada()),
              -2.5);
    EXPECT_EQ(ErrorOf([] {
                  ParseCsvNumber(QStringLiteral("abc"), QStringLiteral("Metal quantity"),
                                 EnglishCanada());
              }),
              QStringLiteral("Metal quantity is not a valid number: abc"));
    EXPECT_EQ(ErrorOf([] {
                  ParseCsvNumber(QString(), QStringLiteral("Transaction total"), EnglishCanada());
              }),
              QStringLiteral("Transaction total is not a valid number: "));
    // A label or text holding a placeholder is printed as it stands.
    EXPECT_EQ(ErrorOf([] {
                  ParseCsvNumber(QStringLiteral("%1"), QStringLiteral("Fee %2"), EnglishCanada());
              }),
              QStringLiteral("Fee %2 is not a valid number: %1"));

    // The OrDefault form trims the text and returns the default for blank, unreadable or refused
    // text, NaN included, instead of raising an error.
    EXPECT_EQ(ParseCsvNumberOrDefault(QStringLiteral(" (2.5) "), 7, EnglishCanada()), -2.5);
    EXPECT_EQ(ParseCsvNumberOrDefault(QStringLiteral("  "), 7, EnglishCanada()), 7);
    EXPECT_EQ(ParseCsvNumberOrDefault(QStringLiteral("free"), 7, EnglishCanada()), 7);
    EXPECT_EQ(ParseCsvNumberOrDefault(QStringLiteral("NaN"), 0, EnglishCanada()), 0);
}

struct TTimestampCase
{
    const char *Text;
    TDateTime Expected;
};

TEST(CsvReading, ReadsTimestamps)
{
    // Toronto: UTC-5 in winter, UTC-4 in summer.
    const test::TScopedTimeZone zone("America/Toronto");
    // With full hh:mm:ss the time is taken as local wall-clock time, anything after the seconds
    // such as Z, an offset or PM is ignored, and fractions end at milliseconds. Without seconds,
    // 14:05 in March (UTC-5) is read as UTC and becomes 09:05. Likewise 02:30Z on 1 July (UTC-4)
    // becomes 22:30 the day before. 24:00:00 gives the end of 7 March in UTC, 19:00 in Toronto.
    // Surrounding quotes and whitespace are stripped.
    const TTimestampCase cases[] = {
        {"2024-03-07", Day(2024, 3, 7)},
        {"2024-03-07 14:05:09", At(2024, 3, 7, 14, 5, 9)},
        // The fixed form takes the wall-clock time as written, whatever follows it.
        {"2024-03-07T14:05:09Z", At(2024, 3, 7, 14, 5, 9)},
        {"2024-03-07T14:05:09+05:00", At(2024, 3, 7, 14, 5, 9)},
        {"2024-03-07 14:05:09 PM", At(2024, 3, 7, 14, 5, 9)},
        {"2024-03-07T14:05:09.5", At(2024, 3, 7, 14, 5, 9, 500)},
        {"2024-03-07 14:05:09,25", At(2024, 3, 7, 14, 5, 9, 250)},
        {"2024-03-07T14:05:09.123456", At(2024, 3, 7, 14, 5, 9, 123)},
        {"2024-03-07T14:05:09.", At(2024, 3, 7, 14, 5, 9)},
        {"2024-03-07T23:59:59.5Z", At(2024, 3, 7, 23, 59, 59, 500)},
        {"\"2024-03-07\"", Day(2024, 3, 7)},
        {"  \"2024-03-07 08:00:00\"\r\n", At(2024, 3, 7, 8, 0)},
        {"2024-02-29", Day(2024, 2, 29)},
        // Without seconds it is ISO 8601: UTC unless it says otherwise, shown in local time.
        {"2024-03-07T14:05", At(2024, 3, 7, 9, 5)},
        {"2024-03-07 14:05", At(2024, 3, 7, 9, 5)},
        {"2024-07-01T02:30Z", At(2024, 6, 30, 22, 30)},
        {"2024-07-01T02:30+02:00", At(2024, 6, 30, 20, 30)},
        {"2024-03-07T24:00:00", At(2024, 3, 7, 19, 0)},
        {"2024-03-07T14", At(2024, 3, 7, 9, 0)},
        // Regional notations of en-CA, with or without leading zeros.
        {"2024-3-7", Day(2024, 3, 7)},
        {"2024-03-07 2:05 p.m.", At(2024, 3, 7, 14, 5)},
        {"2024-03-07 2:05:09 p.m.", At(2024, 3, 7, 14, 5, 9)},
        {"Thursday, March 7, 2024", Day(2024, 3, 7)},
    };
    for (const TTimestampCase &row : cases) {
        SCOPED_TRACE(row.Text);
        TDateTime value = 0;
        EXPECT_EQ(ErrorOf([&] { value = ParseTimestamp(Text(row.Text), EnglishCanada()); }),
                  QString());
        // TDateTime counts days, so this tolerance is a tenth of a millisecond.
        EXPECT_NEAR(value, row.Expected, 0.1 / MillisecondsPerDay);
    }
}

TEST(CsvReading, ReadsTimestampsInOtherRegionalNotations)
{
    // In UTC local time and wall-clock time agree, so only the regional notation is under test.
    const test::TScopedTimeZone zone("UTC");
    const TVTRRegionalFormat american(QLocale(QStringLiteral("en_US")));
    // German reads day.month.year and en_US month/day/year, so 7.3 and 3/7 both mean 7 March.
    // One-digit days, months and hours are accepted.
    const struct
    {
        const TVTRRegionalFormat *Format;
        const char *Text;
        TDateTime Expected;
    } cases[] = {
        {&German(), "07.03.2024 14:05:09", At(2024, 3, 7, 14, 5, 9)},
        {&German(), "7.3.2024 9:05", At(2024, 3, 7, 9, 5)},
        {&German(), "07.03.2024", Day(2024, 3, 7)},
        {&american, "3/7/2024 2:05 PM", At(2024, 3, 7, 14, 5)},
        {&american, "03/07/2024", Day(2024, 3, 7)},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Text);
        TDateTime value = 0;
        EXPECT_EQ(ErrorOf([&] { value = ParseTimestamp(Text(row.Text), *row.Format); }), QString());
        EXPECT_NEAR(value, row.Expected, 0.1 / MillisecondsPerDay);
    }
}

TEST(CsvReading, TimestampsThatNameNoInstantAreRefused)
{
    // East of UTC the ISO reading would move midnight of the first day into that day.
    const test::TScopedTimeZone zone("UTC");
    const TVTRRegionalFormat american(QLocale(QStringLiteral("en_US")));
    const struct
    {
        const TVTRRegionalFormat *Format;
        const char *Text;
    } cases[] = {
        {&EnglishCanada(), "2024-13-45"},
        {&EnglishCanada(), "2023-02-29"},
        {&EnglishCanada(), "2024-03-07 25:00:00"},
        {&EnglishCanada(), "2024-03-07 14:60:00"},
        {&EnglishCanada(), "yesterday"},
        {&EnglishCanada(), ""},
        {&EnglishCanada(), "\"\""},
        // On or before 30 December 1899 there is no date.
        {&EnglishCanada(), "1899-12-30"},
        {&EnglishCanada(), "1899-12-30 00:00:00"},
        {&EnglishCanada(), "1899-12-29 23:59:59.999"},
        {&EnglishCanada(), "1024-03-07"},
        {&EnglishCanada(), "0001-01-01T10:00:00Z"},
        // A two-digit year could be any century.
        {&German(), "07.03.24"},
        {&american, "3/7/24"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Text);
        // The message ends with the text exactly as given, quotes included.
        EXPECT_EQ(ErrorOf([&] { ParseTimestamp(Text(row.Text), *row.Format); }),
                  Text("Transaction date is not recognized by timestamp parser v2: ")
                      + Text(row.Text));
    }
}

TEST(CsvReading, RecognisesTypesMetalsAndCurrencies)
{
    // In these cases withdraw beats deposit, deposit beats sale, and sell beats buy. A
    // contribution or withdrawal names CASH even when a metal appears. XAU and XAG count as gold
    // and silver, and with both metals named silver wins. A sale with no metal and a buy of
    // platinum name no asset.
    const struct
    {
        const char *Text;
        const char *Type;
        const char *Asset;
    } cases[] = {
        {"Sold 1 oz Gold Maple", "SELL", "GOLD"},
        {"Cash withdrawal", "WITHDRAWAL", "CASH"},
        {"CASH OUT", "WITHDRAWAL", "CASH"},
        {"Deposit", "CONTRIBUTION", "CASH"},
        {"Account funding", "CONTRIBUTION", "CASH"},
        {"Cash in", "CONTRIBUTION", "CASH"},
        {"Contribution of gold", "CONTRIBUTION", "CASH"},
        {"Withdraw the deposit", "WITHDRAWAL", "CASH"},
        {"Deposit from a sale", "CONTRIBUTION", "CASH"},
        {"Sell what was bought", "SELL", ""},
        {"Buy Gold/Silver bundle", "BUY", "SILVER"},
        {"Bought XAU bar", "BUY", "GOLD"},
        {"purchase xag", "BUY", "SILVER"},
        {"Buy Platinum Eagle", "BUY", ""},
        {"Transfer", "", ""},
        {"", "", ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Text);
        const QString type = RecognizeTransactionType(Text(row.Text));
        EXPECT_EQ(type, Text(row.Type));
        EXPECT_EQ(RecognizeAssetCode(Text(row.Text), type), Text(row.Asset));
    }

    // Text naming US dollars in these spellings gives USD; anything else, EUR and empty text
    // included, gives CAD.
    const std::pair<const char *, const char *> currencies[] = {
        {"USD - US Dollar", "USD"},
        {"usd", "USD"},
        {"US Dollars", "USD"},
        {"CAD", "CAD"},
        {"EUR", "CAD"},
        {"", "CAD"},
    };
    for (const auto &[text, currency] : currencies) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RecognizeCurrency(Text(text)), Text(currency));
    }
}

TEST(CsvReading, FingerprintsTheTrimmedLine)
{
    // By hand for "a": (0xCBF29CE484222325 xor 0x61) = 0xCBF29CE484222344, times 0x100000001B3
    // = 0xCBF29CE484222344 * 2^40 + 0xCBF29CE484222344 * 0x1B3, modulo 2^64 0xAF63DC4C8601EC8C.
    EXPECT_EQ(RowFingerprint(QStringLiteral("a")), QStringLiteral("AF63DC4C8601EC8C"));
    // Spaces and tabs around the line are trimmed before hashing, so padding does not change the
    // fingerprint.
    EXPECT_EQ(RowFingerprint(QStringLiteral(" \ta  ")), QStringLiteral("AF63DC4C8601EC8C"));
    // An empty line mixes in no bytes, so its fingerprint is the starting value from the comment
    // above.
    EXPECT_EQ(RowFingerprint(QString()), QStringLiteral("CBF29CE484222325"));
    // Fingerprints are 16 upper-case hex digits with leading zeros kept, as the Café case shows.
    EXPECT_EQ(RowFingerprint(QStringLiteral("foobar")), QStringLiteral("85944171F73967E8"));
    EXPECT_EQ(RowFingerprint(QStringLiteral("2024-04-02 10:00:00,BUY,XAG,20,640.00")),
              QStringLiteral("2989829ED618B700"));
    // Hashed as UTF-8 bytes: "é" is C3 A9.
    EXPECT_EQ(RowFingerprint(Text("Café")), QStringLiteral("061BE9A13F8F0129"));
}

TEST(CsvReading, JoinsHeaderNamesForMessages)
{
    // Each name is trimmed and the names are joined with a comma and a space. An empty name still
    // takes its slot, and a list holding one empty name gives an empty string.
    EXPECT_EQ(JoinHeaderNames({QStringLiteral(" When "), QStringLiteral("What"), QString(),
                               QStringLiteral("Qty")}),
              QStringLiteral("When, What, , Qty"));
    EXPECT_EQ(JoinHeaderNames({QString()}), QString());
}

} // namespace
} // namespace vtr
