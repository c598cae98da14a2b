#include "ledger/transaction_entry.h"

#include "core/errors.h"
#include "core/plausible_values.h"

#include <array>

namespace vtr {

namespace {

constexpr std::array<const char *, 4> TypeCodes = {"CONTRIBUTION", "BUY", "SELL", "WITHDRAWAL"};
constexpr std::array<const char *, 3> AssetCodes = {"CASH", "GOLD", "SILVER"};

// The documented refusal of a value at or below zero comes first; a value that passes it
// but lies outside ARange is refused with the range.
double ReadPositive(const QString &AText, const QString &ALabel, TVTRPlausibleRange ARange,
                    const TVTRRegionalFormat &AFormat)
{
    const double value = AFormat.ReadNumber(AText, ALabel);
    if (!(value > 0))
        throw EVTRError(QStringLiteral("%1 must be greater than zero.").arg(ALabel));
    RequirePlausible(value, ALabel, ARange, AFormat);
    return value;
}

double ReadNotNegative(const QString &AText, const QString &ALabel, TVTRPlausibleRange ARange,
                       const TVTRRegionalFormat &AFormat)
{
    const double value = AFormat.ReadNumber(AText, ALabel);
    if (value < 0)
        throw EVTRError(QStringLiteral("%1 cannot be negative.").arg(ALabel));
    RequireZeroOrPlausible(value, ALabel, ARange, AFormat);
    return value;
}

} // namespace

TVTRTransaction BuildTransactionFromEntry(const TVTRTransactionEntry &AEntry,
                                          const TVTRRegionalFormat &AFormat)
{
    TVTRTransaction transaction;
    transaction.TransactionDate = AEntry.TransactionDate;

    if (AEntry.TypeIndex < 0 || AEntry.TypeIndex >= int(TypeCodes.size()))
        throw EVTRError(QStringLiteral("Select a transaction type."));
    transaction.TransactionType = QLatin1String(TypeCodes[std::size_t(AEntry.TypeIndex)]);

    if (AEntry.AssetIndex < 0 || AEntry.AssetIndex >= int(AssetCodes.size()))
        throw EVTRError(QStringLiteral("Select an asset."));
    transaction.AssetCode = QLatin1String(AssetCodes[std::size_t(AEntry.AssetIndex)]);

    transaction.FineOunces = IsMetalAsset(transaction.AssetCode)
        ? ReadPositive(AEntry.FineOuncesText, QStringLiteral("Fine ounces"), PlausibleFineOunces,
                       AFormat)
        : 0;

    const bool usd = AEntry.CurrencyIndex == 1;
    transaction.TransactionCurrency = usd ? QStringLiteral("USD") : QStringLiteral("CAD");
    transaction.OriginalAmount = ReadPositive(
        AEntry.AmountText, QStringLiteral("Actual cash amount"), PlausibleAmount, AFormat);
    transaction.FeeAmount
        = ReadNotNegative(AEntry.FeeText, QStringLiteral("Fees"), PlausibleAmount, AFormat);
    transaction.CadPerUsdRate = usd
        ? ReadPositive(AEntry.RateText, QStringLiteral("CAD per USD"), PlausibleUsdCadRate, AFormat)
        : 0;

    transaction.Source = QStringLiteral("MANUAL");
    transaction.Description = AEntry.DescriptionText.trimmed();
    return transaction;
}

QString FormatEntryRate(double ARate, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.000000"), ARate);
}

} // namespace vtr
