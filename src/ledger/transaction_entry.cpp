/*
 * Converts between what the transaction dialog holds (list positions and box texts) and a ledger
 * transaction, in both directions. BuildTransactionFromEntry maps positions to codes through the
 * TypeCodes and AssetCodes tables, then reads each number with ReadPositive or ReadNotNegative, so
 * the first failure is thrown as EVTRError. EntryOfTransaction goes the other way: it finds each
 * code's position with IndexOfCode and writes each number with EntryNumberText, so that the text
 * reads back as the same double. Both directions depend on the tables' order matching the dialog's
 * lists.
 */
#include "ledger/transaction_entry.h"

#include "core/errors.h"
#include "core/plausible_values.h"

#include <array>

namespace vtr {

namespace {

// A code's position here is the dialog's list position. For example, TypeIndex 1 builds "BUY", and
// IndexOfCode on "buy" returns 1, so reordering the table changes what every stored position
// means.
constexpr std::array<const char *, 4> TypeCodes = {"CONTRIBUTION", "BUY", "SELL", "WITHDRAWAL"};
// The same position rule holds for assets: AssetIndex 0 is cash, which BuildTransactionFromEntry
// treats as having no fine ounces.
constexpr std::array<const char *, 3> AssetCodes = {"CASH", "GOLD", "SILVER"};

// The documented refusal of a value at or below zero comes first; a value that passes it
// but lies outside ARange is refused with the range.
double ReadPositive(const QString &AText, const QString &ALabel, TVTRPlausibleRange ARange,
                    const TVTRRegionalFormat &AFormat)
{
    // ReadNumber is relied on to refuse text that is not a number before any sign or range check
    // runs.
    const double value = AFormat.ReadNumber(AText, ALabel);
    // Written as a negated comparison, so a NaN is refused here too, which a plain "value <= 0"
    // test would let through.
    if (!(value > 0))
        throw EVTRError(QStringLiteral("%1 must be greater than zero.").arg(ALabel));
    RequirePlausible(value, ALabel, ARange, AFormat);
    return value;
}

// Zero is accepted here, as the fee may be 0. Only a negative value is refused before the range
// check, and RequireZeroOrPlausible lets exactly 0 through.
double ReadNotNegative(const QString &AText, const QString &ALabel, TVTRPlausibleRange ARange,
                       const TVTRRegionalFormat &AFormat)
{
    const double value = AFormat.ReadNumber(AText, ALabel);
    if (value < 0)
        throw EVTRError(QStringLiteral("%1 cannot be negative.").arg(ALabel));
    RequireZeroOrPlausible(value, ALabel, ARange, AFormat);
    return value;
}

// AValue with at least AMinimumDecimals decimals and as many more as reading it back needs.
QString EntryNumberText(double AValue, int AMinimumDecimals, const TVTRRegionalFormat &AFormat)
{
    // The fewest decimals that read back exactly are used. If no count up to 15 reads back equal,
    // the 15-decimal text is returned anyway.
    constexpr int MostDecimals = 15;
    QString text;
    // For example, 1.5 with a minimum of 2 stops at once with "1.50". The value 0.123456789 with a
    // minimum of 8 gives "0.12345679", which does not read back equal, and then stops at 9
    // decimals.
    for (int decimals = AMinimumDecimals; decimals <= MostDecimals; ++decimals) {
        // The pattern is "0." followed by that many zeros, with no grouping, so the box never
        // holds thousands separators that would have to be read back.
        text = AFormat.FormatFloat(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')),
                                   AValue);
        double read = 0;
        // The exact comparison is the point: saving an unchanged entry must store the identical
        // double.
        if (AFormat.TryReadNumber(text, read) && read == AValue)
            break;
    }
    return text;
}

template<std::size_t N>
int IndexOfCode(const std::array<const char *, N> &ACodes, const QString &ACode)
{
    // Trimmed and upper-cased, so " gold " finds "GOLD". A code the table lacks gives -1, the
    // dialog's no-selection position.
    const QString code = ACode.trimmed().toUpper();
    for (std::size_t index = 0; index < N; ++index)
        if (code == QLatin1String(ACodes[index]))
            return static_cast<int>(index);
    return -1;
}

} // namespace

TVTRTransactionEntry EntryOfTransaction(const TVTRTransaction &ATransaction,
                                        const TVTRRegionalFormat &AFormat)
{
    TVTRTransactionEntry entry;
    entry.TransactionDate = DateOf(ATransaction.TransactionDate);
    entry.TypeIndex = IndexOfCode(TypeCodes, ATransaction.TransactionType);
    entry.AssetIndex = IndexOfCode(AssetCodes, ATransaction.AssetCode);
    entry.FineOuncesText = EntryNumberText(ATransaction.FineOunces, 8, AFormat);
    // Any currency other than USD, after trimming and upper-casing, is shown as position 0, CAD.
    const bool usd = ATransaction.TransactionCurrency.trimmed().toUpper() == QLatin1String("USD");
    entry.CurrencyIndex = usd ? 1 : 0;
    entry.AmountText = EntryNumberText(ATransaction.OriginalAmount, 2, AFormat);
    entry.FeeText = EntryNumberText(ATransaction.FeeAmount, 2, AFormat);
    // The rate box is filled only for USD rows; a CAD row leaves it empty.
    entry.RateText = usd ? EntryNumberText(ATransaction.CadPerUsdRate, 6, AFormat) : QString();
    entry.DescriptionText = ATransaction.Description;
    return entry;
}

TVTRTransaction BuildTransactionFromEntry(const TVTRTransactionEntry &AEntry,
                                          const TVTRRegionalFormat &AFormat)
{
    TVTRTransaction transaction;
    transaction.TransactionDate = AEntry.TransactionDate;

    // Turns -1 (no selection) or any out-of-range position into a message before the array is
    // indexed.
    if (AEntry.TypeIndex < 0 || AEntry.TypeIndex >= int(TypeCodes.size()))
        throw EVTRError(QStringLiteral("Select a transaction type."));
    transaction.TransactionType = QLatin1String(TypeCodes[std::size_t(AEntry.TypeIndex)]);

    if (AEntry.AssetIndex < 0 || AEntry.AssetIndex >= int(AssetCodes.size()))
        throw EVTRError(QStringLiteral("Select an asset."));
    transaction.AssetCode = QLatin1String(AssetCodes[std::size_t(AEntry.AssetIndex)]);

    // Cash rows store 0 ounces and their ounces text is never read, so leftover text in that box
    // cannot fail the entry.
    transaction.FineOunces = IsMetalAsset(transaction.AssetCode)
        ? ReadPositive(AEntry.FineOuncesText, QStringLiteral("Fine ounces"), PlausibleFineOunces,
                       AFormat)
        : 0;

    // Only position 1 means USD; every other value, -1 included, gives CAD.
    const bool usd = AEntry.CurrencyIndex == 1;
    transaction.TransactionCurrency = usd ? QStringLiteral("USD") : QStringLiteral("CAD");
    transaction.OriginalAmount = ReadPositive(
        AEntry.AmountText, QStringLiteral("Actual cash amount"), PlausibleAmount, AFormat);
    transaction.FeeAmount
        = ReadNotNegative(AEntry.FeeText, QStringLiteral("Fees"), PlausibleAmount, AFormat);
    // For CAD the rate is stored as 0 and RateText is not read.
    transaction.CadPerUsdRate = usd
        ? ReadPositive(AEntry.RateText, QStringLiteral("CAD per USD"), PlausibleUsdCadRate, AFormat)
        : 0;

    // Every row built from the dialog is marked "MANUAL", and its ExternalID keeps the default.
    transaction.Source = QStringLiteral("MANUAL");
    transaction.Description = AEntry.DescriptionText.trimmed();
    return transaction;
}

// Always six decimals, with no read-back widening as in EntryNumberText.
QString FormatEntryRate(double ARate, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.000000"), ARate);
}

} // namespace vtr
