/*
 * Case-insensitive helpers for transaction codes: one tests for a metal asset, the other maps a
 * type code to its display name.
 */
#include "ledger/transaction.h"

namespace vtr {

bool IsMetalAsset(const QString &ACode)
{
    return ACode.compare(QLatin1String("GOLD"), Qt::CaseInsensitive) == 0
        || ACode.compare(QLatin1String("SILVER"), Qt::CaseInsensitive) == 0;
}

QString TransactionTypeDisplayName(const QString &AType)
{
    static constexpr struct
    {
        const char *Code;
        const char *Name;
    } Names[] = {
        {"BUY", "Buy"},
        {"SELL", "Sell"},
        {"CONTRIBUTION", "Contribution"},
        {"WITHDRAWAL", "Withdrawal"},
    };
    // The first case-insensitive match wins, so "sell" gives "Sell".
    for (const auto &entry : Names) {
        if (AType.compare(QLatin1String(entry.Code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.Name);
    }
    // Unknown or empty types come back as given.
    return AType;
}

} // namespace vtr
