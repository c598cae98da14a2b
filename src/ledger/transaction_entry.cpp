#include "ledger/transaction_entry.h"

#include "core/errors.h"

#include <array>

namespace vtr {

namespace {

constexpr std::array<const char *, 4> TypeCodes = {"CONTRIBUTION", "BUY", "SELL", "WITHDRAWAL"};
constexpr std::array<const char *, 3> AssetCodes = {"CASH", "GOLD", "SILVER"};

double ReadPositive(const QString &AText, const QString &ALabel, const TVTRRegionalFormat &AFormat)
{
    const double value = AFormat.ReadNumber(AText, ALabel);
    if (!(value > 0))
        throw EVTRError(QStringLiteral("%1 must be greater than zero.").arg(ALabel));
    return value;
}

double ReadNotNegative(const QString &AText, const QString &ALabel,
                       const TVTRRegionalFormat &AFormat)
{
    const double value = AFormat.ReadNumber(AText, ALabel);
    if (value < 0)
        throw EVTRError(QStringLiteral("%1 cannot be negative.").arg(ALabel));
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
        ? ReadPositive(AEntry.FineOuncesText, QStringLiteral("Fine ounces"), AFormat)
        : 0;

    const bool usd = AEntry.CurrencyIndex == 1;
    transaction.TransactionCurrency = usd ? QStringLiteral("USD") : QStringLiteral("CAD");
    transaction.OriginalAmount
        = ReadPositive(AEntry.AmountText, QStringLiteral("Actual cash amount"), AFormat);
    transaction.FeeAmount = ReadNotNegative(AEntry.FeeText, QStringLiteral("Fees"), AFormat);
    transaction.CadPerUsdRate
        = usd ? ReadPositive(AEntry.RateText, QStringLiteral("CAD per USD"), AFormat) : 0;

    transaction.Source = QStringLiteral("MANUAL");
    transaction.Description = AEntry.DescriptionText.trimmed();
    return transaction;
}

QString FormatEntryRate(double ARate, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.000000"), ARate);
}

} // namespace vtr
