/*
 * Tests how BuildTransactionFromEntry turns form state into a TVTRTransaction. The form state is
 * list positions for type, asset and currency plus free-text boxes, and numbers are read with the
 * user's regional format. Rules are checked in a fixed order, and only the first one broken is
 * reported. Range limits come from the plausible values and appear in the message in the user's
 * number format. FormatEntryRate and EntryOfTransaction produce box texts that must read back
 * through BuildTransactionFromEntry to the same numbers.
 */
#include "support/qt_printers.h"
#include "support/test_values.h"

#include "core/plausible_values.h"
#include "ledger/transaction_entry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;

// US English reads a point as the decimal separator; German reads a comma and groups thousands
// with a point.
const TVTRRegionalFormat English(QLocale(QLocale::English, QLocale::UnitedStates));
const TVTRRegionalFormat German(QLocale(QLocale::German, QLocale::Germany));

// A gold purchase in US dollars that passes every check.
TVTRTransactionEntry GoldInUsd()
{
    TVTRTransactionEntry entry;
    entry.TransactionDate = Day(2026, 7, 17);
    // List positions used throughout: type 0 CONTRIBUTION, 1 BUY, 2 SELL, 3 WITHDRAWAL; asset 0
    // CASH, 1 GOLD, 2 SILVER; currency 0 CAD, 1 USD.
    entry.TypeIndex = 1;
    entry.AssetIndex = 1;
    // Surrounding blanks are trimmed before parsing, and from the description too.
    entry.FineOuncesText = QStringLiteral(" 0.5 ");
    entry.CurrencyIndex = 1;
    entry.AmountText = QStringLiteral("1250.75");
    entry.FeeText = QStringLiteral("12.5");
    entry.RateText = QStringLiteral("1.365");
    entry.DescriptionText = QStringLiteral("  Maple leaf  ");
    return entry;
}

TEST(TransactionEntryTest, BuildsTheRecordFromTheListPositionsAndTheBoxes)
{
    // The form has no source or external id box, so the record gets MANUAL and an empty external
    // id.
    const TVTRTransaction gold = BuildTransactionFromEntry(GoldInUsd(), English);
    EXPECT_EQ(gold.TransactionDate, Day(2026, 7, 17));
    EXPECT_EQ(gold.TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(gold.AssetCode, QStringLiteral("GOLD"));
    EXPECT_EQ(gold.FineOunces, 0.5);
    EXPECT_EQ(gold.TransactionCurrency, QStringLiteral("USD"));
    EXPECT_EQ(gold.OriginalAmount, 1250.75);
    EXPECT_EQ(gold.FeeAmount, 12.5);
    EXPECT_EQ(gold.CadPerUsdRate, 1.365);
    EXPECT_EQ(gold.Source, QStringLiteral("MANUAL"));
    EXPECT_EQ(gold.ExternalID, QString());
    EXPECT_EQ(gold.Description, QStringLiteral("Maple leaf"));

    struct TCase
    {
        const char *Name;
        int Type;
        int Asset;
        int Currency;
        const char *TypeCode;
        const char *AssetCode;
        const char *CurrencyCode;
        double Ounces;
        double Rate;
    };
    // Cash rows ignore the ounces box, CAD rows the rate box, whatever they hold.
    const TCase cases[] = {
        {"contribution", 0, 0, 0, "CONTRIBUTION", "CASH", "CAD", 0, 0},
        {"sale of silver", 2, 2, 0, "SELL", "SILVER", "CAD", 0.5, 0},
        {"withdrawal in US dollars", 3, 0, 1, "WITHDRAWAL", "CASH", "USD", 0, 1.365},
        {"cash bought: the ledger refuses it later", 1, 0, 0, "BUY", "CASH", "CAD", 0, 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRTransactionEntry entry = GoldInUsd();
        entry.TypeIndex = row.Type;
        entry.AssetIndex = row.Asset;
        entry.CurrencyIndex = row.Currency;
        // Unreadable text in a box the row ignores must not fail: cash rows get 0 ounces and CAD
        // rows a 0 rate.
        if (row.Asset == 0)
            entry.FineOuncesText = QStringLiteral("abc");
        if (row.Currency == 0)
            entry.RateText = QStringLiteral("abc");
        const TVTRTransaction built = BuildTransactionFromEntry(entry, English);
        EXPECT_EQ(built.TransactionType, QLatin1String(row.TypeCode));
        EXPECT_EQ(built.AssetCode, QLatin1String(row.AssetCode));
        EXPECT_EQ(built.TransactionCurrency, QLatin1String(row.CurrencyCode));
        // The silver sale keeps the 0.5 ounces of the base entry.
        EXPECT_EQ(built.FineOunces, row.Ounces);
        EXPECT_EQ(built.CadPerUsdRate, row.Rate);
    }
}

TEST(TransactionEntryTest, NumbersAreReadWithTheUsersDecimalSeparator)
{
    TVTRTransactionEntry entry = GoldInUsd();
    // Comma text in German gives the same numbers as point text in English.
    entry.FineOuncesText = QStringLiteral("0,25");
    entry.AmountText = QStringLiteral("1250,75");
    entry.FeeText = QStringLiteral("0");
    entry.RateText = QStringLiteral("1,4");
    const TVTRTransaction built = BuildTransactionFromEntry(entry, German);
    EXPECT_EQ(built.FineOunces, 0.25);
    EXPECT_EQ(built.OriginalAmount, 1250.75);
    EXPECT_EQ(built.FeeAmount, 0);
    EXPECT_EQ(built.CadPerUsdRate, 1.4);
    // A point groups thousands there, as the amounts are shown.
    entry.AmountText = QStringLiteral("1.250,75");
    // 1.250,75 reads as 1250.75 because the point groups thousands.
    EXPECT_EQ(BuildTransactionFromEntry(entry, German).OriginalAmount, 1250.75);
    // A point is no decimal separator there.
    entry.AmountText = QStringLiteral("1250.75");
    // In German, 1250.75 is not a valid number, so the amount is refused.
    EXPECT_EQ(ErrorOf([&] { BuildTransactionFromEntry(entry, German); }),
              QStringLiteral("Actual cash amount must contain a valid number."));
}

TEST(TransactionEntryTest, TheFirstBrokenRuleIsReported)
{
    struct TCase
    {
        const char *Name;
        void (*Change)(TVTRTransactionEntry &);
        const char *Message;
    };
    // Each case breaks two rules and expects the earlier one: type before asset, asset before
    // ounces and amount, ounces before amount, amount before fee, fee before rate.
    const TCase cases[] = {
        {"no type",
         [](TVTRTransactionEntry &e) {
             e.TypeIndex = -1;
             e.AssetIndex = -1;
         },
         "Select a transaction type."},
        {"no asset",
         [](TVTRTransactionEntry &e) {
             e.AssetIndex = -1;
             e.AmountText.clear();
         },
         "Select an asset."},
        {"ounces not a number",
         [](TVTRTransactionEntry &e) {
             e.FineOuncesText = QStringLiteral("1 oz");
             e.AmountText.clear();
         },
         "Fine ounces must contain a valid number."},
        {"no ounces", [](TVTRTransactionEntry &e) { e.FineOuncesText = QStringLiteral("0"); },
         "Fine ounces must be greater than zero."},
        {"ounces negative",
         [](TVTRTransactionEntry &e) { e.FineOuncesText = QStringLiteral("-1"); },
         "Fine ounces must be greater than zero."},
        {"amount empty",
         [](TVTRTransactionEntry &e) {
             e.AmountText = QStringLiteral("   ");
             e.FeeText = QStringLiteral("-1");
         },
         "Actual cash amount must contain a valid number."},
        {"amount not a number",
         [](TVTRTransactionEntry &e) { e.AmountText = QStringLiteral("abc"); },
         "Actual cash amount must contain a valid number."},
        {"amount with a misplaced thousands separator",
         [](TVTRTransactionEntry &e) { e.AmountText = QStringLiteral("12,50.75"); },
         "Actual cash amount must contain a valid number."},
        {"amount zero", [](TVTRTransactionEntry &e) { e.AmountText = QStringLiteral("0"); },
         "Actual cash amount must be greater than zero."},
        {"fee not a number", [](TVTRTransactionEntry &e) { e.FeeText = QString(); },
         "Fees must contain a valid number."},
        {"fee negative",
         [](TVTRTransactionEntry &e) {
             e.FeeText = QStringLiteral("-1");
             // The zero rate would fail too, but the fee rule is checked first.
             e.RateText = QStringLiteral("0");
         },
         "Fees cannot be negative."},
        {"rate not a number", [](TVTRTransactionEntry &e) { e.RateText = QStringLiteral("x"); },
         "CAD per USD must contain a valid number."},
        {"rate zero", [](TVTRTransactionEntry &e) { e.RateText = QStringLiteral("0.000000"); },
         "CAD per USD must be greater than zero."},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRTransactionEntry entry = GoldInUsd();
        // Each case starts from the valid USD gold purchase, so only the changed boxes can fail.
        row.Change(entry);
        EXPECT_EQ(ErrorOf([&] { BuildTransactionFromEntry(entry, English); }),
                  QLatin1String(row.Message));
    }
}

TEST(TransactionEntryTest, ImplausibleNumbersAreRefusedWithTheirRange)
{
    // The limits are inclusive: ounces from 0.00000001 to 1,000,000, amounts from 0.01 to
    // 1,000,000,000, fees 0 or from 0.01 upward, and CAD per USD from 0.1 to 10.
    const char *ounces = "Fine ounces must be between 0.00000001 and 1,000,000.";
    const char *amount = "Actual cash amount must be between 0.01 and 1,000,000,000.";
    const char *fees = "Fees must be 0 or between 0.01 and 1,000,000,000.";
    const char *rate = "CAD per USD must be between 0.1 and 10.";
    struct TCase
    {
        const char *Name;
        // A pointer to the box to overwrite, so one table covers every text field.
        QString TVTRTransactionEntry::*Box;
        const char *Text;
        const char *Message;
    };
    // An empty message marks a value at the edge of the range that is accepted. 1e-320 is a
    // positive subnormal below every lower limit, and a twenty-digit number, about 1.2e19, lies
    // above every upper limit.
    const TCase cases[] = {
        {"ounces of 1e308", &TVTRTransactionEntry::FineOuncesText, "1e308", ounces},
        {"ounces of twenty digits", &TVTRTransactionEntry::FineOuncesText, "12345678901234567890",
         ounces},
        {"ounces of 1e-320", &TVTRTransactionEntry::FineOuncesText, "1e-320", ounces},
        {"ounces beyond a million", &TVTRTransactionEntry::FineOuncesText, "1000000.01", ounces},
        {"a million ounces", &TVTRTransactionEntry::FineOuncesText, "1000000", ""},
        {"one hundred-millionth of an ounce", &TVTRTransactionEntry::FineOuncesText, "1e-8", ""},
        {"an amount of 1e308", &TVTRTransactionEntry::AmountText, "1e308", amount},
        {"an amount of twenty digits", &TVTRTransactionEntry::AmountText, "12345678901234567890",
         amount},
        {"an amount of 1e-320", &TVTRTransactionEntry::AmountText, "1e-320", amount},
        {"an amount below a cent", &TVTRTransactionEntry::AmountText, "0.009", amount},
        {"a billion", &TVTRTransactionEntry::AmountText, "1000000000", ""},
        {"a cent", &TVTRTransactionEntry::AmountText, "0.01", ""},
        {"fees of 1e308", &TVTRTransactionEntry::FeeText, "1e308", fees},
        {"fees of 1e-320", &TVTRTransactionEntry::FeeText, "1e-320", fees},
        {"a rate of 1e308", &TVTRTransactionEntry::RateText, "1e308", rate},
        {"a rate of twenty digits", &TVTRTransactionEntry::RateText, "12345678901234567890", rate},
        {"a rate of a cent", &TVTRTransactionEntry::RateText, "0.01", rate},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRTransactionEntry entry = GoldInUsd();
        // Writes the case's text into the chosen member of this copy only.
        entry.*row.Box = QString::fromLatin1(row.Text);
        EXPECT_EQ(ErrorOf([&] { BuildTransactionFromEntry(entry, English); }),
                  QLatin1String(row.Message));
    }

    // The range is written the way the user writes numbers.
    TVTRTransactionEntry entry = GoldInUsd();
    // The other boxes are rewritten with commas so that only the amount fails in German.
    entry.FineOuncesText = QStringLiteral("0,5");
    entry.RateText = QStringLiteral("1,365");
    entry.AmountText = QStringLiteral("1e308");
    // The limits appear with German separators: a decimal comma and grouping points.
    EXPECT_EQ(ErrorOf([&] { BuildTransactionFromEntry(entry, German); }),
              QStringLiteral("Actual cash amount must be between 0,01 and 1.000.000.000."));
}

TEST(TransactionEntryTest, TheOfferedRateHasSixDecimalsAndReadsBackAsTheSameNumber)
{
    struct TCase
    {
        const char *Name;
        const TVTRRegionalFormat &Format;
        double Rate;
        const char *Text;
    };
    // Six decimals and no thousands grouping, so the offered text parses back in the same format;
    // 1.3456789 rounds up to 1.345679.
    const TCase cases[] = {
        {"no known rate", English, 0, "0.000000"},
        {"a live rate", English, 1.35, "1.350000"},
        {"rounded to six decimals", English, 1.3456789, "1.345679"},
        {"no thousands separator", English, 1234.5, "1234.500000"},
        {"decimal comma", German, 1.35, "1,350000"},
        {"decimal comma without a thousands separator", German, 1234.5, "1234,500000"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString text = FormatEntryRate(row.Rate, row.Format);
        EXPECT_EQ(text, QLatin1String(row.Text));
        // What the box offers is a number saving accepts, where the rate itself is one: a zero
        // rate is refused for USD, and so is one of thousands of dollars.
        TVTRTransactionEntry entry = GoldInUsd();
        // The other boxes hold plain valid values, so the rate is the only thing that can fail.
        entry.FineOuncesText = QStringLiteral("1");
        entry.AmountText = QStringLiteral("100");
        entry.FeeText = QStringLiteral("0");
        entry.RateText = text;
        if (IsPlausible(row.Rate, PlausibleUsdCadRate)) {
            // The saved rate equals the rate rounded to six decimals, e.g. 1.3456789 saves as
            // 1.345679.
            EXPECT_EQ(BuildTransactionFromEntry(entry, row.Format).CadPerUsdRate,
                      std::round(row.Rate * 1e6) / 1e6);
        }
    }
}

TEST(TransactionEntryTest, AStoredRowEditedUnchangedSavesTheSameNumbers)
{
    struct TCase
    {
        const char *Name;
        const TVTRRegionalFormat &Format;
        TVTRTransaction Row;
        const char *OuncesText;
        const char *AmountText;
    };
    // Builds a stored-looking row with a fixed date, the MANUAL source and a fixed description.
    const auto row = [](const char *AType, const char *AAsset, const char *ACurrency,
                        double AOunces, double AAmount, double AFee, double ARate) {
        TVTRTransaction transaction;
        transaction.TransactionDate = Day(2026, 3, 4);
        transaction.TransactionType = QString::fromUtf8(AType);
        transaction.AssetCode = QString::fromUtf8(AAsset);
        transaction.TransactionCurrency = QString::fromUtf8(ACurrency);
        transaction.FineOunces = AOunces;
        transaction.OriginalAmount = AAmount;
        transaction.FeeAmount = AFee;
        transaction.CadPerUsdRate = ARate;
        transaction.Source = QStringLiteral("MANUAL");
        transaction.Description = QStringLiteral("Maple leaf");
        return transaction;
    };
    // Ounces show at least eight decimals and amounts at least two, but extra digits are kept, as
    // 0.123456789 and 1234.567 show, so saving the untouched form changes nothing. German text has
    // no grouping points.
    const TCase cases[] = {
        {"a plain buy", English, row("BUY", "SILVER", "CAD", 10, 400, 0, 0), "10.00000000",
         "400.00"},
        {"more decimals than the list shows", English,
         row("SELL", "GOLD", "USD", 0.123456789, 1234.567, 1.005, 1.3456789), "0.123456789",
         "1234.567"},
        {"decimal comma, no thousands separator", German,
         row("BUY", "GOLD", "USD", 1, 12345.5, 0, 1.35), "1,00000000", "12345,50"},
        {"a contribution", English, row("CONTRIBUTION", "CASH", "CAD", 0, 250, 0, 0), "0.00000000",
         "250.00"},
    };
    for (const TCase &item : cases) {
        SCOPED_TRACE(item.Name);
        // Fills the form boxes from the stored row in the given format.
        const TVTRTransactionEntry entry = EntryOfTransaction(item.Row, item.Format);
        EXPECT_EQ(entry.FineOuncesText, QLatin1String(item.OuncesText));
        EXPECT_EQ(entry.AmountText, QLatin1String(item.AmountText));
        // Saving the untouched form must reproduce every stored field exactly, the fee and rate
        // included.
        const TVTRTransaction saved = BuildTransactionFromEntry(entry, item.Format);
        EXPECT_EQ(saved.TransactionDate, item.Row.TransactionDate);
        EXPECT_EQ(saved.TransactionType, item.Row.TransactionType);
        EXPECT_EQ(saved.AssetCode, item.Row.AssetCode);
        EXPECT_EQ(saved.TransactionCurrency, item.Row.TransactionCurrency);
        EXPECT_EQ(saved.FineOunces, item.Row.FineOunces);
        EXPECT_EQ(saved.OriginalAmount, item.Row.OriginalAmount);
        EXPECT_EQ(saved.FeeAmount, item.Row.FeeAmount);
        EXPECT_EQ(saved.CadPerUsdRate, item.Row.CadPerUsdRate);
        EXPECT_EQ(saved.Description, item.Row.Description);
    }
}

} // namespace
} // namespace vtr
