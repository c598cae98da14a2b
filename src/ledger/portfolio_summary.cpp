/*
 * Classifies stored type and asset codes, replays ledger rows one at a time into a summary's CAD
 * quantities, and then values those quantities in the display currency. ReplayLedgerEntry adds to
 * cash, contributions, withdrawals and each metal's ounces and average cost. ValuePortfolioSummary
 * reads only those fields and overwrites the valuation fields, so it can be run on many copies of
 * one replayed summary. CadToDisplayCurrency is the conversion that valuation applies to each CAD
 * figure.
 */
#include "ledger/portfolio_summary.h"

#include "core/base_currency.h"

#include <QDate>

namespace vtr {

namespace {

// Only AText is folded, and only ASCII letters, so AUpperCode must already be upper case: "Gold"
// matches "GOLD".
bool EqualsIgnoringCase(std::string_view AText, std::string_view AUpperCode)
{
    if (AText.size() != AUpperCode.size())
        return false;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char ch = AText[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != AUpperCode[i])
            return false;
    }
    return true;
}

} // namespace

TVTRLedgerKind LedgerKindOf(std::string_view ATransactionType)
{
    if (EqualsIgnoringCase(ATransactionType, "BUY"))
        return TVTRLedgerKind::Buy;
    if (EqualsIgnoringCase(ATransactionType, "SELL"))
        return TVTRLedgerKind::Sell;
    if (EqualsIgnoringCase(ATransactionType, "CONTRIBUTION"))
        return TVTRLedgerKind::Contribution;
    if (EqualsIgnoringCase(ATransactionType, "WITHDRAWAL"))
        return TVTRLedgerKind::Withdrawal;
    return TVTRLedgerKind::Other;
}

TVTRLedgerAsset LedgerAssetOf(std::string_view AAssetCode)
{
    if (EqualsIgnoringCase(AAssetCode, "GOLD"))
        return TVTRLedgerAsset::Gold;
    if (EqualsIgnoringCase(AAssetCode, "SILVER"))
        return TVTRLedgerAsset::Silver;
    return TVTRLedgerAsset::Other;
}

TVTRYearToDate YearToDateOf(TDateTime AReferenceDate)
{
    // Going through QDate drops any time of day; a reference of 15 March 2025 gives 1 January 2025
    // to 15 March 2025.
    const QDate reference = DateTimeToDate(AReferenceDate);
    return {DateToDateTime(QDate(reference.year(), 1, 1)), DateToDateTime(reference)};
}

void ReplayLedgerEntry(TVTRPortfolioSummary &ASummary, const TVTRLedgerEntry &AEntry,
                       const TVTRYearToDate &AYearToDate)
{
    // Every row moves cash, metal rows included, before the asset check below can return.
    ASummary.CashBalanceCAD += AEntry.CashEffectCAD;
    if (AEntry.Kind == TVTRLedgerKind::Contribution)
        ASummary.ContributionsCAD += AEntry.AmountCAD;
    else if (AEntry.Kind == TVTRLedgerKind::Withdrawal)
        ASummary.WithdrawalsCAD += AEntry.AmountCAD;

    // Cash rows and non-metal assets stop here, after their cash and contribution effects.
    if (AEntry.Asset == TVTRLedgerAsset::Other)
        return;
    const bool gold = AEntry.Asset == TVTRLedgerAsset::Gold;
    double &ounces = gold ? ASummary.GoldFineOunces : ASummary.SilverFineOunces;
    double &costBase = gold ? ASummary.GoldCostBaseCAD : ASummary.SilverCostBaseCAD;

    if (AEntry.Kind == TVTRLedgerKind::Buy) {
        ounces += AEntry.FineOunces;
        costBase += AEntry.AmountCAD;
    } else if (AEntry.Kind == TVTRLedgerKind::Sell && ounces > 0) {
        // A sale while nothing is held skips this block: ounces, cost and gain stay as they were.
        // Holding 10 oz at 20,000 CAD and selling 4 oz for 9,000 CAD: average 2,000, cost of sale
        // 8,000, leaving 6 oz at 12,000 and a gain of 1,000.
        const double averageCost = costBase / ounces;
        const double costOfSale = averageCost * AEntry.FineOunces;
        ounces -= AEntry.FineOunces;
        // Selling more than is held clamps both to zero, but the gain still uses the full ounces
        // sold: 2 oz at 4,000 sold as 5 oz for 12,000 gives cost of sale 10,000 and a gain of
        // 2,000.
        if (ounces < 0)
            ounces = 0;
        costBase -= costOfSale;
        if (costBase < 0)
            costBase = 0;
        const double gain = AEntry.AmountCAD - costOfSale;
        ASummary.RealizedGainCAD += gain;
        // Both bounds are inclusive, so a sale on the reference date counts.
        if (AYearToDate.YearStart <= AEntry.TransactionDate
            && AEntry.TransactionDate <= AYearToDate.ReferenceDate) {
            ASummary.RealizedGainYtdCAD += gain;
            ++ASummary.RealizedDisposalCountYtd;
        }
    }
}

double CadToDisplayCurrency(double AAmountCAD, double AUsdCadRate, const QString &ADisplayCurrency)
{
    // Anything ParseBaseCurrency does not read as USD leaves the amount in CAD.
    if (ParseBaseCurrency(ADisplayCurrency) != TVTRBaseCurrency::USD)
        return AAmountCAD;
    // An unknown (or unusable) rate converts to 0 rather than to a wrong amount.
    if (!(AUsdCadRate > 0))
        return 0;
    // 1,350 CAD at 1.35 CAD per USD gives 1,000 USD.
    return AAmountCAD / AUsdCadRate;
}

void ValuePortfolioSummary(TVTRPortfolioSummary &ASummary, double AGoldPrice, double ASilverPrice,
                           double AUsdCadRate, const QString &ADisplayCurrency)
{
    TVTRPortfolioSummary &s = ASummary;
    const auto display = [&](double AAmountCAD) {
        return CadToDisplayCurrency(AAmountCAD, AUsdCadRate, ADisplayCurrency);
    };

    // Prices are already in the display currency, so market values skip the conversion the CAD
    // figures below need.
    s.GoldMarketValue = s.GoldFineOunces * AGoldPrice;
    s.SilverMarketValue = s.SilverFineOunces * ASilverPrice;

    s.CashBalance = display(s.CashBalanceCAD);
    s.GoldCostBase = display(s.GoldCostBaseCAD);
    s.SilverCostBase = display(s.SilverCostBaseCAD);
    s.RealizedGain = display(s.RealizedGainCAD);
    s.RealizedGainYtd = display(s.RealizedGainYtdCAD);

    // Net contributions are taken in CAD first and then converted, like the other CAD figures.
    s.NetContributionsCAD = s.ContributionsCAD - s.WithdrawalsCAD;
    s.Contributions = display(s.ContributionsCAD);
    s.Withdrawals = display(s.WithdrawalsCAD);
    s.NetContributions = display(s.NetContributionsCAD);

    s.GoldUnrealizedGain = s.GoldMarketValue - s.GoldCostBase;
    s.SilverUnrealizedGain = s.SilverMarketValue - s.SilverCostBase;
    // Cash enters both totals at its own balance, so it adds no unrealized gain; a negative
    // balance lowers both.
    s.TotalMarketValue = (s.GoldMarketValue + s.SilverMarketValue) + s.CashBalance;
    s.TotalCostBase = (s.GoldCostBase + s.SilverCostBase) + s.CashBalance;
    s.InvestmentGain = s.TotalMarketValue - s.NetContributions;
    // Zero or negative net contributions give 0 rather than dividing by them; 11,000 market value
    // on 10,000 net gives 1,000 gain and 10 percent.
    s.InvestmentReturnPercent
        = s.NetContributions > 0 ? s.InvestmentGain / s.NetContributions * 100 : 0;
    // The cash share is negative when the cash balance is.
    if (s.TotalMarketValue > 0) {
        s.GoldAllocationPercent = s.GoldMarketValue / s.TotalMarketValue * 100;
        s.SilverAllocationPercent = s.SilverMarketValue / s.TotalMarketValue * 100;
        s.CashAllocationPercent = s.CashBalance / s.TotalMarketValue * 100;
    } else {
        s.GoldAllocationPercent = 0;
        s.SilverAllocationPercent = 0;
        s.CashAllocationPercent = 0;
    }
}

} // namespace vtr
