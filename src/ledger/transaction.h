#pragma once

#include "core/date_time.h"

#include <QString>

namespace vtr {

// One ledger row: a cash contribution or withdrawal, or a purchase or sale of metal. Every
// amount named "CAD" is in Canadian dollars; OriginalAmount is in TransactionCurrency.
struct TVTRTransaction
{
    // Row id in "transactions"; 0 until stored.
    qint64 ID = 0;
    // Only the calendar date counts; 0 or less means no date was given.
    TDateTime TransactionDate = 0;
    // "BUY", "SELL", "CONTRIBUTION" or "WITHDRAWAL".
    QString TransactionType;
    // "GOLD", "SILVER" or "CASH".
    QString AssetCode;
    // Troy fine ounces bought or sold; 0 for cash rows.
    double FineOunces = 0;
    // "CAD" or "USD": the currency the cash was actually paid or received in.
    QString TransactionCurrency;
    // Cash actually paid (purchase) or received net (sale), fees included; above zero.
    double OriginalAmount = 0;
    // The part of OriginalAmount that was fees; for information only.
    double FeeAmount = 0;
    // Canadian dollars per 1 US dollar for a USD row; 0 for a CAD row.
    double CadPerUsdRate = 0;
    // Computed when stored; whatever a caller puts here is ignored.
    double AmountCAD = 0;
    // Signed effect on the cash balance; computed when stored.
    double CashEffectCAD = 0;
    // "MANUAL" (also when empty), "SGB_CSV" or "WEEKLY_PLAN".
    QString Source;
    // The row's id in its source; empty for hand-entered rows.
    QString ExternalID;
    QString Description;
};

// True for "GOLD" and "SILVER", letter case ignored.
bool IsMetalAsset(const QString &ACode);

// "Buy", "Sell", "Contribution" or "Withdrawal" for the four types (letter case ignored);
// any other text comes back unchanged.
QString TransactionTypeDisplayName(const QString &AType);

} // namespace vtr
