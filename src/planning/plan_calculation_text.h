#pragma once

#include "core/money_format.h"
#include "core/regional_format.h"
#include "market/market_records.h"
#include "planning/plan_input.h"

#include <QString>

// The texts the Weekly Plan page shows for a calculation and around implementing it.
// Amounts are in the plan's base currency (FormatQuotePrice), percentages with "0.0";
// every number in the user's notation of AFormat. Multi-line texts are joined by CR LF.
namespace vtr {

// The metric cards, projected line, explanation and status line of one calculation.
struct TVTRWeeklyPlanCalculationTexts
{
    // "CA$7,000.00  (70.0%)": market value and allocation now.
    QString CurrentGold;
    QString CurrentSilver;
    QString CurrentCash;
    QString GoldBuy;
    QString GoldBuyDetail;
    QString SilverBuy;
    QString SilverBuyDetail;
    QString CashRetained;
    QString CashRetainedDetail;
    QString ProjectedAllocation;
    QString Explanation;
    QString Status;
};

TVTRWeeklyPlanCalculationTexts WeeklyPlanCalculationTexts(const TVTRCalculatedWeeklyPlan &APlan,
                                                          bool AUseLivePrices,
                                                          const TVTRRegionalFormat &AFormat);

// The status line after a calculation: live or manually entered spot prices in the base
// currency, with the premiums included.
QString WeeklyPlanPriceSourceText(const QString &ABaseCurrency, bool AUseLivePrices);

// What empty premium boxes are filled with: 71.04 and 1.42 (CAD per ounce) for a CAD
// portfolio; for any other base currency those divided by the snapshot's USD/CAD rate,
// or 0 without a rate; all with "0.00".
struct TVTRWeeklyPlanPremiumTexts
{
    QString Gold;
    QString Silver;
};

TVTRWeeklyPlanPremiumTexts DefaultWeeklyPlanPremiumTexts(const QString &ABaseCurrency,
                                                         const TVTRMarketSnapshot &ASnapshot,
                                                         const TVTRRegionalFormat &AFormat);

// The question asked before a plan is implemented: the contribution to record and the two
// buys, in ACurrency.
QString ImplementWeeklyPlanConfirmationText(double AContribution, double AGoldBuy,
                                            double ASilverBuy, const QString &ACurrency,
                                            const TVTRRegionalFormat &AFormat);

// The status line after implementing plan APlanID: waiting for the dealer CSV when metal
// was recommended, else completed at once.
QString ImplementedWeeklyPlanStatusText(qint64 APlanID, bool AMetalPurchase);

// The status line after an awaiting plan and its contribution were removed; without
// AContributionRemoved, after a plan whose contribution had been deleted before.
QString RemovedWeeklyPlanStatusText(qint64 APlanID, bool AContributionRemoved = true);

// The seven lines of the Dashboard's Weekly Purchase Plan card for APlan, calculated on the
// service's prices or (AUseLivePrices false) on prices typed in; money by FormatQuotePrice of
// the plan's currency, the date as "mmm d, yyyy" in the format's language.
QString FormatDashboardPlanText(const TVTRCalculatedWeeklyPlan &APlan, bool AUseLivePrices,
                                const TVTRRegionalFormat &AFormat);

} // namespace vtr
