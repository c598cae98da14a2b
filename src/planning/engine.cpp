/*
 * Computes the weekly gold and silver purchase plan from current holdings, cash, the planned
 * contribution, spot prices, per-ounce premiums and percentage bands. CalculateWeeklyPlan
 * validates the input, fixes the cash floor and spendable cash, then asks TrySolveExactTargets for
 * an exact premium-adjusted answer; when that fails it runs two proportional stages through
 * AllocateProportionally, checking progress with ProjectAfterPurchase. The spends are rounded down
 * to cents, turned into ounces, premium cost and projected percentages, and BuildExplanation
 * writes the result as text. The helpers share no state; each receives everything it needs as
 * arguments.
 */
#include "planning/engine.h"

#include "core/errors.h"
#include "core/money_format.h"

#include <QStringList>

#include <cmath>

namespace vtr {

namespace {

// Percent inputs are whole percentages; dividing by this turns 25 into 0.25.
constexpr double PercentScale = 100;
// Half a cent: the tolerance for deciding whether a spend is negative or the cash floor is
// breached.
constexpr double HalfCent = 0.005;
// Keeps representation error (0.29 * 100 = 28.999999999999996) from losing a cent.
constexpr double CentGuard = 0.0000001;

// Clamps a need, budget or shortfall at zero so that metals above a band do not draw spend away
// from the others.
double NotNegative(double AValue)
{
    return AValue < 0 ? 0 : AValue;
}

// What a shortfall of market value costs to fill, premium included.
double SpendFor(double AShortfall, double ARatio)
{
    // Example: a shortfall of 97 in market value at a ratio of 0.97 costs 97 / 0.97 = 100 to fill.
    return AShortfall / ARatio;
}

// Writes eight CRLF-joined sentences from the input and the finished result; every amount is shown
// in the input's base currency.
QString BuildExplanation(const TVTRWeeklyPlanInput &AInput, const TVTRWeeklyPlanResult &AResult,
                         bool AExact, const TVTRRegionalFormat &AFormat)
{
    const auto money
        = [&](double AValue) { return FormatQuotePrice(AValue, AInput.BaseCurrency, AFormat); };
    const auto percent
        = [&](double AValue) { return AFormat.FormatFloat(QStringLiteral("0.0"), AValue); };
    // Divisor of the "before purchases" percentages; CalculateWeeklyPlan has already thrown when
    // it is not above zero.
    const double total = AResult.TotalAfterContribution;

    QStringList lines;
    lines << QStringLiteral("After the planned contribution, the portfolio value before purchase "
                            "premiums is ")
            + money(total) + QStringLiteral(".");
    lines << QStringLiteral("Before purchases: Gold ")
            + percent(AInput.CurrentGoldValue / total * PercentScale) + QStringLiteral("%, Silver ")
            + percent(AInput.CurrentSilverValue / total * PercentScale) + QStringLiteral("%, Cash ")
            + percent(AResult.CashAfterContribution / total * PercentScale) + QStringLiteral("%.");
    lines << QStringLiteral("Reference pricing: Gold spot ") + money(AInput.GoldPrice)
            + QStringLiteral(" + premium ") + money(AInput.GoldPremiumPerOunce)
            + QStringLiteral(" = all-in ") + money(AResult.GoldAllInPrice)
            + QStringLiteral(" per oz; Silver spot ") + money(AInput.SilverPrice)
            + QStringLiteral(" + premium ") + money(AInput.SilverPremiumPerOunce)
            + QStringLiteral(" = all-in ") + money(AResult.SilverAllInPrice)
            + QStringLiteral(" per oz.");
    lines << QStringLiteral("The absolute cash floor is ") + money(AResult.AbsoluteCashFloorAmount)
            + QStringLiteral(" and the projected policy cash target is ")
            + money(AResult.CashTargetAmount) + QStringLiteral(".");
    lines << (AExact ? QStringLiteral("A premium-adjusted solution can reach the policy targets "
                                      "without selling and without breaching the absolute cash "
                                      "floor.")
                     : QStringLiteral("An exact target solution is not available without selling "
                                      "or breaching the cash floor, so purchases are directed "
                                      "first to minimum-band deficits and then toward target "
                                      "allocations."));
    lines << QStringLiteral("Recommendation: spend ") + money(AResult.GoldBuyAmount)
            + QStringLiteral(" on gold and ") + money(AResult.SilverBuyAmount)
            + QStringLiteral(" on silver, while retaining ") + money(AResult.CashRetainedAmount)
            + QStringLiteral(" in opportunity cash.");
    lines << QStringLiteral("Estimated SGB premium cost is ")
            + money(AResult.EstimatedTotalPremiumCost)
            + QStringLiteral(". Projected portfolio value after recognizing that premium is ")
            + money(AResult.ProjectedTotalValue) + QStringLiteral(".");
    lines << QStringLiteral("Projected allocation at spot market value: Gold ")
            + percent(AResult.ProjectedGoldPercent) + QStringLiteral("%, Silver ")
            + percent(AResult.ProjectedSilverPercent) + QStringLiteral("%, Cash ")
            + percent(AResult.ProjectedCashPercent) + QStringLiteral("%.");
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Example: spot 2000 and premium 50 give 2000 / 2050 ≈ 0.9756, so spending 2050 adds 2000 of
// market value.
double SpotValueRatio(double ASpotPrice, double APremiumPerOunce)
{
    return ASpotPrice / (ASpotPrice + APremiumPerOunce);
}

TVTRProjectedValues ProjectAfterPurchase(const TVTRWeeklyPlanInput &AInput, double AGoldSpend,
                                         double ASilverSpend)
{
    const double goldRatio = SpotValueRatio(AInput.GoldPrice, AInput.GoldPremiumPerOunce);
    const double silverRatio = SpotValueRatio(AInput.SilverPrice, AInput.SilverPremiumPerOunce);
    TVTRProjectedValues projected;
    // Metal grows by the spot share of what is spent; the premium part is gone from the
    // portfolio's value.
    projected.Gold = AInput.CurrentGoldValue + AGoldSpend * goldRatio;
    projected.Silver = AInput.CurrentSilverValue + ASilverSpend * silverRatio;
    // Cash pays the full all-in spend, premium included.
    projected.Cash
        = (AInput.CurrentCashValue + AInput.PlannedContribution) - AGoldSpend - ASilverSpend;
    projected.Total = (projected.Gold + projected.Silver) + projected.Cash;
    return projected;
}

void AllocateProportionally(double AGoldNeed, double ASilverNeed, double ABudget,
                            double &AGoldSpend, double &ASilverSpend)
{
    // Clamped copies; the caller's accumulators are only ever increased.
    const double goldNeed = NotNegative(AGoldNeed);
    const double silverNeed = NotNegative(ASilverNeed);
    const double budget = NotNegative(ABudget);
    const double totalNeed = goldNeed + silverNeed;
    // Nothing is added, leaving the accumulators as they were.
    if (totalNeed <= 0 || budget <= 0)
        return;
    if (budget >= totalNeed) {
        AGoldSpend += goldNeed;
        ASilverSpend += silverNeed;
        return;
    }
    // Example: needs of 300 and 100 with a budget of 200 give 200 × 0.75 = 150 to gold and 200 ×
    // 0.25 = 50 to silver.
    AGoldSpend += budget * (goldNeed / totalNeed);
    ASilverSpend += budget * (silverNeed / totalNeed);
}

bool TrySolveExactTargets(const TVTRWeeklyPlanInput &AInput, double AFloorAmount,
                          double &AGoldSpend, double &ASilverSpend)
{
    // Cleared first, so every false return leaves both spends at 0.
    AGoldSpend = 0;
    ASilverSpend = 0;
    const double goldRatio = SpotValueRatio(AInput.GoldPrice, AInput.GoldPremiumPerOunce);
    const double silverRatio = SpotValueRatio(AInput.SilverPrice, AInput.SilverPremiumPerOunce);
    const double goldTarget = AInput.GoldTargetPercent / PercentScale;
    const double silverTarget = AInput.SilverTargetPercent / PercentScale;
    const double cashTarget = AInput.CashTargetPercent / PercentScale;
    const double cash = AInput.CurrentCashValue + AInput.PlannedContribution;

    // Derived from the final total T: the gold spend is (goldTarget × T − gold) / goldRatio,
    // likewise for silver, and the cash left, cash − goldSpend − silverSpend, must equal
    // cashTarget × T; solving for T gives the numerator below over this divisor.
    const double divisor = (cashTarget + goldTarget / goldRatio) + silverTarget / silverRatio;
    if (divisor <= 0)
        return false;
    // The total at which gold, silver and the cash left all sit exactly on their targets.
    const double total
        = ((cash + AInput.CurrentGoldValue / goldRatio) + AInput.CurrentSilverValue / silverRatio)
        / divisor;
    // Spend needed to lift gold's market value to its target share of the solved total, grossed up
    // for the premium.
    double gold = (goldTarget * total - AInput.CurrentGoldValue) / goldRatio;
    double silver = (silverTarget * total - AInput.CurrentSilverValue) / silverRatio;
    // A clearly negative spend means a metal is above its target and would have to be sold.
    if (gold < -HalfCent || silver < -HalfCent)
        return false;
    gold = NotNegative(gold);
    silver = NotNegative(silver);
    const double remaining = (cash - gold) - silver;
    // Fails when the cash left would sit more than half a cent below the floor or below zero.
    if (remaining < AFloorAmount - HalfCent || remaining < -HalfCent)
        return false;
    AGoldSpend = gold;
    ASilverSpend = silver;
    return true;
}

double RoundDownToCents(double AAmount)
{
    // A negative spend becomes 0, never a negative buy amount.
    if (AAmount < 0)
        return 0;
    // Example: 12.345 gives 1234.5 + 0.0000001, floored to 1234, so 12.34.
    return std::floor(AAmount * 100 + CentGuard) / 100;
}

TVTRWeeklyPlanResult CalculateWeeklyPlan(const TVTRWeeklyPlanInput &AInput,
                                         const TVTRRegionalFormat &AFormat)
{
    // Throws on invalid input before anything is computed.
    ValidateWeeklyPlanInput(AInput, AFormat);
    TVTRWeeklyPlanResult result;

    const double gold = AInput.CurrentGoldValue;
    const double silver = AInput.CurrentSilverValue;
    result.TotalBeforeContribution = (gold + silver) + AInput.CurrentCashValue;
    result.TotalAfterContribution = result.TotalBeforeContribution + AInput.PlannedContribution;
    if (result.TotalAfterContribution <= 0)
        throw EVTRError(QStringLiteral("The portfolio has no value to allocate."));
    result.CashAfterContribution = AInput.CurrentCashValue + AInput.PlannedContribution;
    // Example: a total of 10000 after the contribution with a 5% minimum gives a floor of 500.
    result.AbsoluteCashFloorAmount
        = (result.TotalAfterContribution * AInput.CashAbsoluteMinimumPercent) / PercentScale;
    // Spending is limited to cash above the floor; a floor above the cash gives 0.
    result.MaximumSpendAmount
        = NotNegative(result.CashAfterContribution - result.AbsoluteCashFloorAmount);
    result.GoldAllInPrice = AInput.GoldPrice + AInput.GoldPremiumPerOunce;
    result.SilverAllInPrice = AInput.SilverPrice + AInput.SilverPremiumPerOunce;
    const double goldRatio = SpotValueRatio(AInput.GoldPrice, AInput.GoldPremiumPerOunce);
    const double silverRatio = SpotValueRatio(AInput.SilverPrice, AInput.SilverPremiumPerOunce);

    double goldSpend = 0;
    double silverSpend = 0;
    // On success goldSpend and silverSpend already hold the exact spends and both stages are
    // skipped.
    const bool exact
        = TrySolveExactTargets(AInput, result.AbsoluteCashFloorAmount, goldSpend, silverSpend);
    if (!exact) {
        // Stage one: lift metals below their minimum band, measured against the total after
        // the contribution, spending down to the floor if need be.
        const double goldShortfall = NotNegative(
            (result.TotalAfterContribution * AInput.GoldMinimumPercent) / PercentScale - gold);
        const double silverShortfall = NotNegative(
            (result.TotalAfterContribution * AInput.SilverMinimumPercent) / PercentScale - silver);
        double goldNeed = SpendFor(goldShortfall, goldRatio);
        double silverNeed = SpendFor(silverShortfall, silverRatio);
        // Both minimum shortfalls are paid in full when the spendable cash covers them; otherwise
        // that cash is shared in proportion.
        double budget = goldNeed + silverNeed > result.MaximumSpendAmount
            ? result.MaximumSpendAmount
            : goldNeed + silverNeed;
        AllocateProportionally(goldNeed, silverNeed, budget, goldSpend, silverSpend);

        // Stage two: move toward the targets, but never spend cash below its target for it.
        const TVTRProjectedValues afterStageOne
            = ProjectAfterPurchase(AInput, goldSpend, silverSpend);
        // Stage two may use only what stage one left of the spendable cash.
        const double remainingSpend
            = NotNegative(result.MaximumSpendAmount - goldSpend - silverSpend);
        // The cash target is measured against the total after stage one, which has already lost
        // stage one's premium.
        const double stageCashTarget
            = (afterStageOne.Total * AInput.CashTargetPercent) / PercentScale;
        const double excessCash = NotNegative(afterStageOne.Cash - stageCashTarget);
        goldNeed
            = SpendFor(NotNegative((afterStageOne.Total * AInput.GoldTargetPercent) / PercentScale
                                   - afterStageOne.Gold),
                       goldRatio);
        silverNeed
            = SpendFor(NotNegative((afterStageOne.Total * AInput.SilverTargetPercent) / PercentScale
                                   - afterStageOne.Silver),
                       silverRatio);
        // The stage-two budget is the smallest of the target needs, the cash above its target and
        // the spendable cash left.
        budget = goldNeed + silverNeed > excessCash ? excessCash : goldNeed + silverNeed;
        if (budget > remainingSpend)
            budget = remainingSpend;
        // Adds to stage one's spends rather than replacing them.
        AllocateProportionally(goldNeed, silverNeed, budget, goldSpend, silverSpend);
    }

    // Rounding down keeps the buy amounts from exceeding the computed spends, so the floor still
    // holds.
    result.GoldBuyAmount = RoundDownToCents(goldSpend);
    result.SilverBuyAmount = RoundDownToCents(silverSpend);
    // Uses the rounded amounts, so any cents dropped by rounding stay as cash.
    result.CashRetainedAmount
        = NotNegative(result.CashAfterContribution - result.GoldBuyAmount - result.SilverBuyAmount);
    // Ounces come from the all-in price, because the buy amount includes the premium.
    result.EstimatedGoldFineOunces = result.GoldBuyAmount / result.GoldAllInPrice;
    result.EstimatedSilverFineOunces = result.SilverBuyAmount / result.SilverAllInPrice;
    result.EstimatedGoldPremiumCost = result.EstimatedGoldFineOunces * AInput.GoldPremiumPerOunce;
    result.EstimatedSilverPremiumCost
        = result.EstimatedSilverFineOunces * AInput.SilverPremiumPerOunce;
    result.EstimatedTotalPremiumCost
        = result.EstimatedGoldPremiumCost + result.EstimatedSilverPremiumCost;

    // Projected again from the rounded amounts, so the reported values match what is actually
    // bought.
    const TVTRProjectedValues projected
        = ProjectAfterPurchase(AInput, result.GoldBuyAmount, result.SilverBuyAmount);
    result.ProjectedGoldValue = projected.Gold;
    result.ProjectedSilverValue = projected.Silver;
    result.ProjectedCashValue = projected.Cash;
    result.ProjectedTotalValue = projected.Total;
    // The cash target shown is a share of the total after purchases.
    result.CashTargetAmount
        = (result.ProjectedTotalValue * AInput.CashTargetPercent) / PercentScale;
    result.ProjectedGoldPercent
        = result.ProjectedGoldValue / result.ProjectedTotalValue * PercentScale;
    result.ProjectedSilverPercent
        = result.ProjectedSilverValue / result.ProjectedTotalValue * PercentScale;
    result.ProjectedCashPercent
        = result.ProjectedCashValue / result.ProjectedTotalValue * PercentScale;

    // Built last, because the explanation quotes the finished result.
    result.Explanation = BuildExplanation(AInput, result, exact, AFormat);
    return result;
}

} // namespace vtr
