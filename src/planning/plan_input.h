#pragma once

#include "core/base_currency.h"
#include "core/regional_format.h"
#include "ledger/portfolio_summary.h"
#include "market/market_records.h"
#include "planning/weekly_plan_records.h"

#include <QDate>
#include <QString>

namespace vtr {

class TVTRDatabase;
class TVTRLedgerRows;

// What the Weekly Plan page's boxes hold, as typed.
struct TVTRWeeklyPlanEntries
{
    // The date picked on the page; an invalid date when none is.
    QDate PlanDate;
    QString ContributionText;
    // Spot prices and dealer premiums per troy ounce, in the portfolio's base currency.
    QString GoldPriceText;
    QString SilverPriceText;
    QString GoldPremiumText;
    QString SilverPremiumText;
    // "Use server market prices" is ticked: the spot boxes hold the service's prices, and
    // are read-only.
    bool UseServerPrices = false;
};

// A calculation's input with what it was built from. The summary is valued at the entered
// spot prices in the base currency; the rate is CAD per 1 USD, 0 when the snapshot had none.
struct TVTRAssembledWeeklyPlanInput
{
    TVTRWeeklyPlanInput Input;
    double UsdCadRate = 0;
    TVTRPortfolioSummary Summary;
};

// An engine run on an assembled input: what the page shows and what implementing stores.
struct TVTRCalculatedWeeklyPlan
{
    TVTRWeeklyPlanInput Input;
    TVTRWeeklyPlanResult Result;
    double UsdCadRate = 0;
    TVTRPortfolioSummary Summary;
};

// Builds the engine's input in ABaseCurrency from the stored policy, ALedger valued at
// the entered prices, the snapshot's USD/CAD rate and the entries, failing at the first
// problem, in this order: the four numbers "Gold price", "Silver price",
// "Gold SGB premium", "Silver SGB premium" (EVTRConvertError "<field> must contain a valid
// number.", read with the decimal separator of AFormat; with UseServerPrices, an empty spot
// box adds NoServerPricesMessage, as the service has not answered yet and the user cannot
// type into the box); "A USD/CAD rate is required to
// calculate a USD weekly plan." for a USD portfolio without a rate; the policy; the
// summary; the "Contribution"; a picked plan date outside 2000-01-01 to 2099-12-31
// (RequirePlausibleWeeklyPlanDate). Holdings and cash reach the input in the base currency.
// Database failures come out as EVTRError or EVTRDatabaseError. Nothing else is validated
// beyond reading; the engine does that.
TVTRAssembledWeeklyPlanInput
AssembleWeeklyPlanInput(const TVTRDatabase &ADatabase, TVTRBaseCurrency ABaseCurrency,
                        const TVTRLedgerRows &ALedger, TDateTime AToday,
                        const TVTRMarketSnapshot &ASnapshot, const TVTRWeeklyPlanEntries &AEntries,
                        const TVTRRegionalFormat &AFormat);

// Why a plan on server prices cannot be calculated before the service sent any.
QString NoServerPricesMessage();

// AssembleWeeklyPlanInput, then CalculateWeeklyPlan; throws what either throws.
TVTRCalculatedWeeklyPlan CalculateWeeklyPlanFromEntries(
    const TVTRDatabase &ADatabase, TVTRBaseCurrency ABaseCurrency, const TVTRLedgerRows &ALedger,
    TDateTime AToday, const TVTRMarketSnapshot &ASnapshot, const TVTRWeeklyPlanEntries &AEntries,
    const TVTRRegionalFormat &AFormat);

} // namespace vtr
