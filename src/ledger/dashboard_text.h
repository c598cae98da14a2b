#pragma once

#include "core/date_time.h"
#include "core/regional_format.h"
#include "ledger/portfolio_summary.h"
#include "market/market_records.h"

#include <QString>

// What the Dashboard writes: its three card values and the position report. Money is
// FormatBaseAmount of the base currency (negative amounts in parentheses). Lines are
// separated by CR LF.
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

} // namespace vtr
