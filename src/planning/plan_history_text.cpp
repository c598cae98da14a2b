/*
 * Derives the history list's cells, its summary line, a plan's detail lines and the removal
 * warning from stored weekly plan records. Status tests compare the stored text without regard to
 * letter case. Actual purchases and variances appear only for completed plans; other plans get a
 * dash or a note that purchases are pending. Amounts use the record's own base currency, except
 * the summary, which formats every total in the first record's currency.
 */
#include "planning/plan_history_text.h"

#include "core/date_time.h"
#include "core/money_format.h"

namespace vtr {

namespace {

const QString Crlf = QStringLiteral("\r\n");

// Formats an amount in the currency of the record passed.
QString Money(double AAmount, const TVTRWeeklyPlanRecord &APlan, const TVTRRegionalFormat &AFormat)
{
    return FormatQuotePrice(AAmount, APlan.BaseCurrency, AFormat);
}

QString Ounces(double AOunces, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.00000000"), AOunces);
}

QString OneDecimal(double AValue, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.0"), AValue);
}

} // namespace

// Any letter case of the completed status constant counts.
bool IsCompletedWeeklyPlan(const TVTRWeeklyPlanRecord &APlan)
{
    return APlan.Status.compare(QLatin1String(WeeklyPlanStatusCompleted), Qt::CaseInsensitive) == 0;
}

bool IsAwaitingWeeklyPlan(const TVTRWeeklyPlanRecord &APlan)
{
    return APlan.Status.compare(QLatin1String(WeeklyPlanStatusAwaitingCsv), Qt::CaseInsensitive)
        == 0;
}

// A positive contribution with no linked transaction (id 0) counts as lost; a zero contribution
// never does.
bool HasLostContribution(const TVTRWeeklyPlanRecord &APlan)
{
    return APlan.ContributionAmount > 0 && APlan.ContributionTransactionID == 0;
}

QStringList WeeklyPlanHistoryCells(const TVTRWeeklyPlanRecord &APlan,
                                   const TVTRRegionalFormat &AFormat)
{
    // Plans not yet completed show "-" for actual amounts and variances.
    QString actualGold = QStringLiteral("-");
    QString goldVariance = actualGold;
    QString actualSilver = actualGold;
    QString silverVariance = actualGold;
    if (IsCompletedWeeklyPlan(APlan)) {
        actualGold = Money(APlan.ActualGoldAmount, APlan, AFormat);
        // Actual minus recommended: 480 bought against 500 recommended gives the currency text of
        // -20.
        goldVariance = Money(APlan.ActualGoldAmount - APlan.RecommendedGoldAmount, APlan, AFormat);
        actualSilver = Money(APlan.ActualSilverAmount, APlan, AFormat);
        silverVariance
            = Money(APlan.ActualSilverAmount - APlan.RecommendedSilverAmount, APlan, AFormat);
    }
    // Same order as the model's nine columns.
    return {FormatIsoDate(APlan.PlanDate),
            Money(APlan.ContributionAmount, APlan, AFormat),
            Money(APlan.RecommendedGoldAmount, APlan, AFormat),
            actualGold,
            goldVariance,
            Money(APlan.RecommendedSilverAmount, APlan, AFormat),
            actualSilver,
            silverVariance,
            WeeklyPlanStatusDisplayName(APlan.Status)};
}

QString WeeklyPlanHistorySummary(const QList<TVTRWeeklyPlanRecord> &APlans,
                                 const TVTRRegionalFormat &AFormat)
{
    // An empty list gives a message instead of a line of zero totals.
    if (APlans.isEmpty())
        return QStringLiteral("No implemented weekly plans yet.");
    double contributions = 0;
    double plannedGold = 0;
    double plannedSilver = 0;
    double actualGold = 0;
    double actualSilver = 0;
    for (const TVTRWeeklyPlanRecord &plan : APlans) {
        contributions += plan.ContributionAmount;
        plannedGold += plan.RecommendedGoldAmount;
        plannedSilver += plan.RecommendedSilverAmount;
        // Actual totals count only completed plans, while contributions and planned amounts count
        // every plan, so the actuals can fall short of the plans.
        if (IsCompletedWeeklyPlan(plan)) {
            actualGold += plan.ActualGoldAmount;
            actualSilver += plan.ActualSilverAmount;
        }
    }
    // Every total is formatted in this first record's currency, whatever currencies the other
    // records have.
    const TVTRWeeklyPlanRecord &newest = APlans.first();
    return QStringLiteral("%1 plans  |  Contributions %2  |  Planned G/S %3 / %4  |  Actual G/S "
                          "%5 / %6")
        .arg(APlans.size())
        .arg(Money(contributions, newest, AFormat), Money(plannedGold, newest, AFormat),
             Money(plannedSilver, newest, AFormat), Money(actualGold, newest, AFormat),
             Money(actualSilver, newest, AFormat));
}

QString WeeklyPlanVariancePercentText(double AVariance, double ARecommended,
                                      const TVTRRegionalFormat &AFormat)
{
    // Percent of the recommendation: -20 of 500 gives "-4.0%". A recommendation at or below
    // NegligibleAmount gives "n/a" instead of dividing by a near-zero amount.
    if (ARecommended > NegligibleAmount)
        return OneDecimal(AVariance / ARecommended * 100, AFormat) + QLatin1Char('%');
    return QStringLiteral("n/a");
}

QStringList WeeklyPlanDetailLines(const TVTRWeeklyPlanRecord &APlan,
                                  const TVTRRegionalFormat &AFormat)
{
    QStringList lines;
    // The id fills %1 first; the three-argument arg then fills %2 to %4 in one pass, so a "%"
    // inside an inserted text is not read as a marker.
    lines << QStringLiteral("Plan #%1  |  %2  |  %3  |  Contribution %4")
                 .arg(APlan.ID)
                 .arg(FormatIsoDate(APlan.PlanDate), WeeklyPlanStatusDisplayName(APlan.Status),
                      Money(APlan.ContributionAmount, APlan, AFormat));
    lines << QStringLiteral("Inputs: Gold spot ") + Money(APlan.GoldSpotPrice, APlan, AFormat)
            + QStringLiteral(" + premium ") + Money(APlan.GoldPremiumPerOunce, APlan, AFormat)
            + QStringLiteral("/oz  |  Silver spot ") + Money(APlan.SilverSpotPrice, APlan, AFormat)
            + QStringLiteral(" + premium ") + Money(APlan.SilverPremiumPerOunce, APlan, AFormat)
            + QStringLiteral("/oz");
    lines << QStringLiteral("Recommended: Gold ")
            + Money(APlan.RecommendedGoldAmount, APlan, AFormat) + QStringLiteral(" (")
            + Ounces(APlan.EstimatedGoldFineOunces, AFormat) + QStringLiteral(" oz)  |  Silver ")
            + Money(APlan.RecommendedSilverAmount, APlan, AFormat) + QStringLiteral(" (")
            + Ounces(APlan.EstimatedSilverFineOunces, AFormat)
            + QStringLiteral(" oz)  |  Retain cash ")
            + Money(APlan.RecommendedCashRetained, APlan, AFormat);
    // Completed plans get an actual line with each variance as money and as a percent; any other
    // status gets the pending note.
    if (IsCompletedWeeklyPlan(APlan)) {
        const double goldVariance = APlan.ActualGoldAmount - APlan.RecommendedGoldAmount;
        const double silverVariance = APlan.ActualSilverAmount - APlan.RecommendedSilverAmount;
        lines << QStringLiteral("Actual: Gold ") + Money(APlan.ActualGoldAmount, APlan, AFormat)
                + QStringLiteral(" (") + Ounces(APlan.ActualGoldFineOunces, AFormat)
                + QStringLiteral(" oz), variance ") + Money(goldVariance, APlan, AFormat)
                + QStringLiteral(" / ")
                + WeeklyPlanVariancePercentText(goldVariance, APlan.RecommendedGoldAmount, AFormat)
                + QStringLiteral("  |  Silver ") + Money(APlan.ActualSilverAmount, APlan, AFormat)
                + QStringLiteral(" (") + Ounces(APlan.ActualSilverFineOunces, AFormat)
                + QStringLiteral(" oz), variance ") + Money(silverVariance, APlan, AFormat)
                + QStringLiteral(" / ")
                + WeeklyPlanVariancePercentText(silverVariance, APlan.RecommendedSilverAmount,
                                                AFormat);
    } else {
        lines << QStringLiteral("Actual purchases are pending the updated Silver Gold Bull CSV.");
    }
    // Percents filled in one pass, like the header line.
    lines << QStringLiteral("Projected allocation: Gold %1%  |  Silver %2%  |  Cash %3%")
                 .arg(OneDecimal(APlan.ProjectedGoldPercent, AFormat),
                      OneDecimal(APlan.ProjectedSilverPercent, AFormat),
                      OneDecimal(APlan.ProjectedCashPercent, AFormat));
    return lines;
}

QString RemoveWeeklyPlanWarningText(const TVTRWeeklyPlanRecord &APlan,
                                    const TVTRRegionalFormat &AFormat)
{
    // HasLostContribution picks the wording: the amount is still shown, but said to be already
    // deleted rather than about to be deleted.
    return QStringLiteral("Remove weekly plan #") + QString::number(APlan.ID) + QLatin1Char('?')
        + Crlf + Crlf + QStringLiteral("The contribution transaction of ")
        + Money(APlan.ContributionAmount, APlan, AFormat)
        + (HasLostContribution(APlan) ? QStringLiteral(" was already deleted from the ledger.")
                                      : QStringLiteral(" will also be deleted."))
        + Crlf + Crlf
        + QStringLiteral("Use this only when the plan was implemented by mistake and the "
                         "Silver Gold Bull purchases have not been completed.");
}

} // namespace vtr
