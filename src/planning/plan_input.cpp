/*
 * Turns what the Weekly Plan page's boxes hold into the engine's input and then into a calculated
 * plan. AssembleWeeklyPlanInput reads the four price and premium texts, checks the USD/CAD rate,
 * loads the policy, values the ledger at the typed spot prices, then reads the contribution and
 * range-checks the date. This order is the order in which the user meets the errors.
 * CalculateWeeklyPlanFromEntries runs that assembly, passes its input to CalculateWeeklyPlan, and
 * hands the input, result, rate and summary on together.
 */
#include "planning/plan_input.h"

#include "core/errors.h"
#include "ledger/ledger_rows.h"
#include "planning/engine.h"
#include "storage/database.h"

namespace vtr {

TVTRAssembledWeeklyPlanInput
AssembleWeeklyPlanInput(const TVTRDatabase &ADatabase, TVTRBaseCurrency ABaseCurrency,
                        const TVTRLedgerRows &ALedger, TDateTime AToday,
                        const TVTRMarketSnapshot &ASnapshot, const TVTRWeeklyPlanEntries &AEntries,
                        const TVTRRegionalFormat &AFormat)
{
    // The code string from ABaseCurrency is used both for the ledger summary and as the input's
    // BaseCurrency, so the two always agree.
    const QString baseCurrency = CurrencyCode(ABaseCurrency);

    // A spot box the service has not filled yet cannot be typed into either: the reading
    // error says how to go on.
    const auto readSpot = [&](const QString &AText, const QString &AFieldName) {
        // Only the spot boxes go through this lambda; the premium and contribution texts are read
        // directly, so an empty premium box never gets the server-prices hint.
        try {
            return AFormat.ReadNumber(AText, AFieldName);
        } catch (const EVTRConvertError &error) {
            // The hint is added only when server prices are ticked and the box is blank. The
            // result is then a plain EVTRError carrying the conversion message, a space and
            // NoServerPricesMessage.
            if (AEntries.UseServerPrices && AText.trimmed().isEmpty())
                throw EVTRError(error.Message() + QLatin1Char(' ') + NoServerPricesMessage());
            // Any other failure, such as a non-blank unreadable text or a blank box with server
            // prices unticked, is rethrown unchanged.
            throw;
        }
    };
    const double goldPrice = readSpot(AEntries.GoldPriceText, QStringLiteral("Gold price"));
    const double silverPrice = readSpot(AEntries.SilverPriceText, QStringLiteral("Silver price"));
    const double goldPremium
        = AFormat.ReadNumber(AEntries.GoldPremiumText, QStringLiteral("Gold SGB premium"));
    const double silverPremium
        = AFormat.ReadNumber(AEntries.SilverPremiumText, QStringLiteral("Silver SGB premium"));

    // A missing rate becomes 0. The negated test also stops a negative or NaN rate for USD, while
    // a CAD portfolio goes on with whatever rate it has, including 0.
    const double rate = ASnapshot.HasUSDCADRate ? ASnapshot.USDCADRate : 0;
    if (ABaseCurrency == TVTRBaseCurrency::USD && !(rate > 0))
        throw EVTRError(
            QStringLiteral("A USD/CAD rate is required to calculate a USD weekly plan."));

    const TVTRPolicySettings policy = ADatabase.LoadPolicy();
    TVTRAssembledWeeklyPlanInput assembled;
    assembled.UsdCadRate = rate;
    // The summary is valued at the spot prices just read, so it has to come after both readSpot
    // calls.
    assembled.Summary = ALedger.Summarise(goldPrice, silverPrice, rate, baseCurrency, AToday);

    TVTRWeeklyPlanInput &input = assembled.Input;
    input.PlanDate = DateToDateTime(AEntries.PlanDate);
    input.BaseCurrency = baseCurrency;
    input.CurrentGoldValue = assembled.Summary.GoldMarketValue;
    input.CurrentSilverValue = assembled.Summary.SilverMarketValue;
    input.CurrentCashValue = assembled.Summary.CashBalance;
    // The contribution is read only after the policy and summary have loaded, so a database
    // failure is reported before a mistyped contribution.
    input.PlannedContribution
        = AFormat.ReadNumber(AEntries.ContributionText, QStringLiteral("Contribution"));
    // A picked day before 1899-12-31 has no positive day count and would read as no date at
    // all; the range says what went wrong instead.
    RequirePlausibleWeeklyPlanDate(AEntries.PlanDate);
    input.GoldPrice = goldPrice;
    input.SilverPrice = silverPrice;
    input.GoldPremiumPerOunce = goldPremium;
    input.SilverPremiumPerOunce = silverPremium;
    // The policy bands are copied as stored; their order and totals are not checked in this
    // function.
    input.GoldMinimumPercent = policy.GoldMinimum;
    input.GoldTargetPercent = policy.GoldTarget;
    input.GoldMaximumPercent = policy.GoldMaximum;
    input.SilverMinimumPercent = policy.SilverMinimum;
    input.SilverTargetPercent = policy.SilverTarget;
    input.SilverMaximumPercent = policy.SilverMaximum;
    input.CashMinimumPercent = policy.CashMinimum;
    input.CashTargetPercent = policy.CashTarget;
    input.CashMaximumPercent = policy.CashMaximum;
    input.CashAbsoluteMinimumPercent = policy.CashAbsoluteMinimum;
    return assembled;
}

QString NoServerPricesMessage()
{
    return QStringLiteral("No server market prices are available yet. Untick \"Use server market "
                          "prices\" to type the gold and silver spot prices yourself, or wait for "
                          "the next market refresh.");
}

TVTRCalculatedWeeklyPlan CalculateWeeklyPlanFromEntries(
    const TVTRDatabase &ADatabase, TVTRBaseCurrency ABaseCurrency, const TVTRLedgerRows &ALedger,
    TDateTime AToday, const TVTRMarketSnapshot &ASnapshot, const TVTRWeeklyPlanEntries &AEntries,
    const TVTRRegionalFormat &AFormat)
{
    TVTRAssembledWeeklyPlanInput assembled = AssembleWeeklyPlanInput(
        ADatabase, ABaseCurrency, ALedger, AToday, ASnapshot, AEntries, AFormat);
    TVTRCalculatedWeeklyPlan plan;
    // The result is computed while assembled.Input is still intact; the move on the next line must
    // stay after it.
    plan.Result = CalculateWeeklyPlan(assembled.Input, AFormat);
    plan.Input = std::move(assembled.Input);
    plan.UsdCadRate = assembled.UsdCadRate;
    plan.Summary = assembled.Summary;
    return plan;
}

} // namespace vtr
