#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"
#include "ledger/portfolio_summary.h"
#include "market/market_records.h"

#include <QString>

// What the Dashboard writes: its three card values, the position report and the text of
// the last weekly plan calculated. Money in the card values and the report is
// FormatBaseAmount of the base currency (negative amounts in parentheses); money in the
// plan text is FormatQuotePrice of the plan's currency. Lines are separated by CR LF.
namespace vtr {

// The prices the portfolio is valued at, per troy ounce in the base currency, and the
// USD/CAD rate (CAD per 1 USD, 0 when unknown).
struct TVTRDashboardPrices
{
    double GoldPrice = 0;
    double SilverPrice = 0;
    double UsdCadRate = 0;
    bool GoldPriceKnown = false;
    bool SilverPriceKnown = false;
};

// In manual mode the reference prices of the last plan calculated by hand, each known when
// above 0; otherwise the snapshot's prices where its Has flags say so. The rate is the
// snapshot's in both modes, 0 without one.
TVTRDashboardPrices DashboardPrices(bool AUseManualPrices, double AManualGoldPrice,
                                    double AManualSilverPrice, const TVTRMarketSnapshot &ASnapshot);

// True unless the ledger holds metal, or cash or a realised gain beyond 1e-8 CAD.
bool IsPortfolioEmpty(const TVTRPortfolioSummary &ASummary);

// A card value while the market display is reset and nothing is valued yet: "— " and the
// base currency as given (for example "— CAD").
QString DashboardResetValueText(const QString &ABaseCurrency);

struct TVTRDashboardTexts
{
    QString GoldValue;
    QString SilverValue;
    QString CashValue;
    // Four to six lines; "No transactions have been entered." for an empty portfolio.
    QString PositionReport;
};

// The cards and the report for ASummary valued at APrices (the summary must already be
// valued at them, in ABaseCurrency). ACurrentYear names the year of the year-to-date
// disposals; AManualMode adds the line naming the manual valuation source.
TVTRDashboardTexts BuildDashboardTexts(const TVTRPortfolioSummary &ASummary,
                                       const TVTRDashboardPrices &APrices, bool AManualMode,
                                       const QString &ABaseCurrency, int ACurrentYear,
                                       const TVTRRegionalFormat &AFormat);

// A weekly plan as the Weekly Plan page reports it after calculating it. Amounts and
// prices are in CurrencyCode; prices and premiums per troy ounce.
struct TVTRCalculatedPlan
{
    TDateTime PlanDate = 0;
    QString CurrencyCode;
    double GoldPrice = 0;
    double SilverPrice = 0;
    double GoldPremiumPerOunce = 0;
    double SilverPremiumPerOunce = 0;
    double ContributionAmount = 0;
    double GoldBuyAmount = 0;
    double SilverBuyAmount = 0;
    double CashRetainedAmount = 0;
    // False when the user entered the prices by hand.
    bool UseLivePrices = true;
};

// The seven lines of the Dashboard's Weekly Purchase Plan card; the date as "mmm d, yyyy"
// in the format's language.
QString FormatDashboardPlanText(const TVTRCalculatedPlan &APlan, const TVTRRegionalFormat &AFormat);

} // namespace vtr
