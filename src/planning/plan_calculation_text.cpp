/*
 * Builds the display texts for a calculated weekly plan: the Weekly Plan page's metric cards, the
 * Dashboard card, and the messages around implementing or removing a plan. Each function only
 * assembles strings and shares no state with the others. WeeklyPlanCalculationTexts formats the
 * plan's summary and result through three local lambdas (money, position, buyDetail) that all go
 * through AFormat. It reuses WeeklyPlanPriceSourceText for its status line.
 * DefaultWeeklyPlanPremiumTexts turns the fixed CAD premiums into another base currency using the
 * snapshot's rate.
 */
#include "planning/plan_calculation_text.h"

#include "core/money_format.h"

namespace vtr {

namespace {

// Separator of every multi-line text here; CR LF rather than a bare LF.
const QString Crlf = QStringLiteral("\r\n");

// Default dealer premiums per ounce, in CAD.
constexpr double DefaultGoldPremiumCAD = 71.04;
constexpr double DefaultSilverPremiumCAD = 1.42;

// One decimal in AFormat's notation, without the sign, which callers append: 70.04 gives "70.0".
QString Percent(double AValue, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.0"), AValue);
}

} // namespace

TVTRWeeklyPlanCalculationTexts WeeklyPlanCalculationTexts(const TVTRCalculatedWeeklyPlan &APlan,
                                                          bool AUseLivePrices,
                                                          const TVTRRegionalFormat &AFormat)
{
    const QString &currency = APlan.Input.BaseCurrency;
    // Every amount passes through here, so all of them carry the plan's base currency, never a
    // currency of their own.
    const auto money = [&](double AAmount) { return FormatQuotePrice(AAmount, currency, AFormat); };
    // Value, two spaces, then the share in parentheses: 7000 and 70.0 give the currency text of
    // 7000 followed by "  (70.0%)".
    const auto position = [&](double AValue, double APercent) {
        return money(AValue) + QStringLiteral("  (") + Percent(APercent, AFormat)
            + QStringLiteral("%)");
    };
    // One line under a buy: fine ounces to eight decimals, then the all-in price per ounce, the
    // premium cost and the projected share, separated by "  |  ".
    const auto buyDetail
        = [&](double AOunces, double AAllInPrice, double APremiumCost, double AProjectedPercent) {
              return QStringLiteral("Approximately ")
                  + AFormat.FormatFloat(QStringLiteral("0.00000000"), AOunces)
                  + QStringLiteral(" fine oz @ ") + money(AAllInPrice)
                  + QStringLiteral("/oz  |  Premium ") + money(APremiumCost)
                  + QStringLiteral("  |  Projected ") + Percent(AProjectedPercent, AFormat)
                  + QLatin1Char('%');
          };
    const TVTRPortfolioSummary &summary = APlan.Summary;
    const TVTRWeeklyPlanResult &result = APlan.Result;

    TVTRWeeklyPlanCalculationTexts texts;
    // The three current positions come from the portfolio summary as it stands before buying;
    // everything below comes from the plan result.
    texts.CurrentGold = position(summary.GoldMarketValue, summary.GoldAllocationPercent);
    texts.CurrentSilver = position(summary.SilverMarketValue, summary.SilverAllocationPercent);
    texts.CurrentCash = position(summary.CashBalance, summary.CashAllocationPercent);
    texts.GoldBuy = money(result.GoldBuyAmount);
    // Gold and silver pass the same four result fields in the same order (ounces, all-in price,
    // premium cost, projected percent), since buyDetail labels them by position.
    texts.GoldBuyDetail = buyDetail(result.EstimatedGoldFineOunces, result.GoldAllInPrice,
                                    result.EstimatedGoldPremiumCost, result.ProjectedGoldPercent);
    texts.SilverBuy = money(result.SilverBuyAmount);
    texts.SilverBuyDetail
        = buyDetail(result.EstimatedSilverFineOunces, result.SilverAllInPrice,
                    result.EstimatedSilverPremiumCost, result.ProjectedSilverPercent);
    texts.CashRetained = money(result.CashRetainedAmount);
    // Cash has no ounces, so its detail pairs the projected cash share with the absolute floor the
    // result kept.
    texts.CashRetainedDetail = QStringLiteral("Projected ")
        + Percent(result.ProjectedCashPercent, AFormat) + QStringLiteral("%  |  Absolute floor ")
        + money(result.AbsoluteCashFloorAmount);
    texts.ProjectedAllocation = QStringLiteral("Projected: Gold ")
        + Percent(result.ProjectedGoldPercent, AFormat) + QStringLiteral("%  |  Silver ")
        + Percent(result.ProjectedSilverPercent, AFormat) + QStringLiteral("%  |  Cash ")
        + Percent(result.ProjectedCashPercent, AFormat) + QLatin1Char('%');
    texts.Explanation = result.Explanation;
    // Reusing WeeklyPlanPriceSourceText keeps this status identical to the one shown where the
    // price source is reported alone.
    texts.Status = WeeklyPlanPriceSourceText(currency, AUseLivePrices);
    return texts;
}

QString WeeklyPlanPriceSourceText(const QString &ABaseCurrency, bool AUseLivePrices)
{
    return (AUseLivePrices ? QStringLiteral("Using live spot prices in ")
                           : QStringLiteral("Using manually entered spot prices in "))
        + ABaseCurrency
        + QStringLiteral(" with editable SGB premium assumptions included in all-in purchase "
                         "prices.");
}

TVTRWeeklyPlanPremiumTexts DefaultWeeklyPlanPremiumTexts(const QString &ABaseCurrency,
                                                         const TVTRMarketSnapshot &ASnapshot,
                                                         const TVTRRegionalFormat &AFormat)
{
    // Start from the CAD defaults; a base currency of "CAD" in any letter case keeps them as they
    // are.
    double gold = DefaultGoldPremiumCAD;
    double silver = DefaultSilverPremiumCAD;
    if (ABaseCurrency.compare(QLatin1String("CAD"), Qt::CaseInsensitive) != 0) {
        // With no rate, or one that is not positive, both boxes get 0 instead of a division by
        // zero. Otherwise CAD is divided by the USD/CAD rate: 71.04 / 1.36 = 52.2353, written
        // "52.24".
        const double rate = ASnapshot.HasUSDCADRate ? ASnapshot.USDCADRate : 0;
        gold = rate > 0 ? gold / rate : 0;
        silver = rate > 0 ? silver / rate : 0;
    }
    // In the user's notation, since the boxes are read back with it.
    return {AFormat.FormatFloat(QStringLiteral("0.00"), gold),
            AFormat.FormatFloat(QStringLiteral("0.00"), silver)};
}

// Doubled CR LF puts blank lines between the question, the three amounts and the instruction; all
// three amounts use ACurrency.
QString ImplementWeeklyPlanConfirmationText(double AContribution, double AGoldBuy,
                                            double ASilverBuy, const QString &ACurrency,
                                            const TVTRRegionalFormat &AFormat)
{
    return QStringLiteral("Implement this weekly plan?") + Crlf + Crlf
        + QStringLiteral("Contribution to record: ")
        + FormatQuotePrice(AContribution, ACurrency, AFormat) + Crlf
        + QStringLiteral("Buy gold at SGB: ") + FormatQuotePrice(AGoldBuy, ACurrency, AFormat)
        + Crlf + QStringLiteral("Buy silver at SGB: ")
        + FormatQuotePrice(ASilverBuy, ACurrency, AFormat) + Crlf + Crlf
        + QStringLiteral("The contribution will be recorded now. After completing the "
                         "recommended buys at Silver Gold Bull, download a new trade-history "
                         "CSV and import it into the planner.");
}

QString ImplementedWeeklyPlanStatusText(qint64 APlanID, bool AMetalPurchase)
{
    // With a metal purchase the plan waits for the dealer CSV import; without one it is reported
    // completed at once.
    if (AMetalPurchase)
        return QStringLiteral("Plan #") + QString::number(APlanID)
            + QStringLiteral(" implemented. Complete the buys at Silver Gold Bull, download "
                             "a fresh trade-history CSV, then click IMPORT UPDATED SGB CSV.");
    return QStringLiteral("Plan #") + QString::number(APlanID)
        + QStringLiteral(" completed. No metal purchase was recommended.");
}

QString RemovedWeeklyPlanStatusText(qint64 APlanID, bool AContributionRemoved)
{
    // AContributionRemoved false is for a plan whose contribution row was already gone, so only
    // the plan is said to be removed.
    if (!AContributionRemoved)
        return QStringLiteral("Awaiting weekly plan #") + QString::number(APlanID)
            + QStringLiteral(" was removed. Its contribution transaction had already been "
                             "deleted from the ledger.");
    return QStringLiteral("Awaiting weekly plan #") + QString::number(APlanID)
        + QStringLiteral(" and its contribution transaction were removed.");
}

QString FormatDashboardPlanText(const TVTRCalculatedWeeklyPlan &APlan, bool AUseLivePrices,
                                const TVTRRegionalFormat &AFormat)
{
    // Every price line uses the plan's base currency, including premiums and spot prices.
    const auto price = [&](double AValue) {
        return FormatQuotePrice(AValue, APlan.Input.BaseCurrency, AFormat);
    };
    // Names where the spot prices on the last line came from.
    const QString source = AUseLivePrices ? QStringLiteral("Server market prices")
                                          : QStringLiteral("Manual weekly-close prices");
    // Seven lines in a fixed order, joined below by CR LF with no trailing separator; the date is
    // cut to the day before "MMM d, yyyy" formatting.
    const QStringList lines = {
        QStringLiteral("Plan date: ")
            + AFormat.FormatDate(DateTimeToDate(APlan.Input.PlanDate),
                                 QStringLiteral("MMM d, yyyy")),
        QStringLiteral("Weekly contribution: ") + price(APlan.Input.PlannedContribution),
        QStringLiteral("Buy gold: ") + price(APlan.Result.GoldBuyAmount),
        QStringLiteral("Buy silver: ") + price(APlan.Result.SilverBuyAmount),
        QStringLiteral("Retain cash: ") + price(APlan.Result.CashRetainedAmount),
        QStringLiteral("SGB premium / oz: Gold ") + price(APlan.Input.GoldPremiumPerOunce)
            + QStringLiteral(" | Silver ") + price(APlan.Input.SilverPremiumPerOunce),
        source + QStringLiteral(": Gold ") + price(APlan.Input.GoldPrice)
            + QStringLiteral(" | Silver ") + price(APlan.Input.SilverPrice),
    };
    return lines.join(Crlf);
}

} // namespace vtr
