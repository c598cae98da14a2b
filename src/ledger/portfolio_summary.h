#pragma once

#include "core/date_time.h"

#include <QString>

#include <string_view>

// What the portfolio holds, what it cost and what it is worth, computed from the ledger
// alone. The replay of one ledger row and the valuation are separate steps so that a
// caller can replay a ledger once and value it on many days (copy the record, value the
// copy), instead of reading the ledger again for every day.
namespace vtr {

// Every field starts at zero. The fields up to NetContributionsCAD are ledger quantities in
// CAD; the rest are valuations in the display currency, filled by ValuePortfolioSummary.
// Percentages are in percent units.
struct TVTRPortfolioSummary
{
    double GoldFineOunces = 0;
    double SilverFineOunces = 0;
    // Remaining average cost of the metal held.
    double GoldCostBaseCAD = 0;
    double SilverCostBaseCAD = 0;
    // May be negative.
    double CashBalanceCAD = 0;
    double RealizedGainCAD = 0;
    // Sales dated from 1 January of the reference date's year up to the reference date.
    double RealizedGainYtdCAD = 0;
    qint32 RealizedDisposalCountYtd = 0;
    double ContributionsCAD = 0;
    double WithdrawalsCAD = 0;
    double NetContributionsCAD = 0;

    double GoldMarketValue = 0;
    double SilverMarketValue = 0;
    double CashBalance = 0;
    double GoldCostBase = 0;
    double SilverCostBase = 0;
    double RealizedGain = 0;
    double RealizedGainYtd = 0;
    double Contributions = 0;
    double Withdrawals = 0;
    double NetContributions = 0;
    double InvestmentGain = 0;
    double InvestmentReturnPercent = 0;
    double GoldUnrealizedGain = 0;
    double SilverUnrealizedGain = 0;
    double TotalMarketValue = 0;
    double TotalCostBase = 0;
    double GoldAllocationPercent = 0;
    double SilverAllocationPercent = 0;
    double CashAllocationPercent = 0;
};

enum class TVTRLedgerKind { Other, Buy, Sell, Contribution, Withdrawal };
enum class TVTRLedgerAsset { Other, Gold, Silver };

// A stored transaction as the replay needs it, with its codes already classified.
struct TVTRLedgerEntry
{
    // The calendar date (a whole number): the day the year-to-date figures count the row on.
    TDateTime TransactionDate = 0;
    // The first day whose as-of summary includes the row (a whole number). The as-of summary
    // compares the stored text with the day's "yyyy-mm-dd", so this is TransactionDate for a
    // plain date and the day after it for a date stored with a time part.
    TDateTime FirstAsOfDate = 0;
    TVTRLedgerKind Kind = TVTRLedgerKind::Other;
    // Other for cash and for any asset that is not a metal.
    TVTRLedgerAsset Asset = TVTRLedgerAsset::Other;
    double FineOunces = 0;
    double AmountCAD = 0;
    double CashEffectCAD = 0;
};

// The codes as stored, letter case ignored; anything unknown is Other.
TVTRLedgerKind LedgerKindOf(std::string_view ATransactionType);
TVTRLedgerAsset LedgerAssetOf(std::string_view AAssetCode);

// The days whose sales count in the year-to-date figures: from 1 January of the reference
// date's year to the reference date itself, both included.
struct TVTRYearToDate
{
    TDateTime YearStart = 0;
    TDateTime ReferenceDate = 0;
};
// AReferenceDate must be a date (above 0); its time of day is dropped.
TVTRYearToDate YearToDateOf(TDateTime AReferenceDate);

// Applies one row to the ledger quantities of ASummary. Rows must come oldest date first
// and, on one date, in the order they were stored. A sale books its gain at the average
// cost of the metal held before it; a sale while nothing is held moves only cash. A caller
// that replays across many reference dates resets the year-to-date figures when the
// reference date enters a new year.
void ReplayLedgerEntry(TVTRPortfolioSummary &ASummary, const TVTRLedgerEntry &AEntry,
                       const TVTRYearToDate &AYearToDate);

// A CAD amount in the display currency: divided by AUsdCadRate (CAD per 1 USD) for "USD",
// letter case ignored, and 0 when that rate is not above 0; unchanged for any other
// currency.
double CadToDisplayCurrency(double AAmountCAD, double AUsdCadRate, const QString &ADisplayCurrency);

// Fills NetContributionsCAD and every valuation field from the ledger quantities, in double
// precision and without rounding. AGoldPrice and ASilverPrice are per troy ounce in the
// display currency (0 values that metal at 0); they are never converted.
void ValuePortfolioSummary(TVTRPortfolioSummary &ASummary, double AGoldPrice, double ASilverPrice,
                           double AUsdCadRate, const QString &ADisplayCurrency);

} // namespace vtr
