/*
 * Turns a portfolio summary and the prices it was valued at into the Dashboard's three card texts
 * and its position report. DashboardPrices picks the prices first, from the manual plan or the
 * market snapshot. BuildDashboardTexts then asks IsPortfolioEmpty whether to write zero cards and
 * a single message; otherwise it formats each metal through MetalCard and MetalLine, which fall
 * back to the cost where a price is unknown. All money goes through FormatBaseAmount in the base
 * currency, and all percentages through Percent.
 */
#include "ledger/dashboard_text.h"

#include "core/money_format.h"

#include <QStringList>

#include <cmath>

namespace vtr {

namespace {

// A cash balance or realised gain of, say, 0.000000001 CAD lies within this and counts as none.
constexpr double CentTolerance = 0.00000001;

const QString LineBreak = QStringLiteral("\r\n");

// One decimal in the given regional notation: 33.333 becomes "33.3" where the point is the decimal
// separator.
QString Percent(double AValue, const TVTRRegionalFormat &AFormat)
{
    return AFormat.FormatFloat(QStringLiteral("0.0"), AValue);
}

// "<value>  (<share>%)" with a known price, "<cost> cost" without one.
QString MetalCard(double AMarketValue, double AAllocationPercent, double ACostBase,
                  bool APriceKnown, const QString &ACurrency, const TVTRRegionalFormat &AFormat)
{
    // Without a price the card has no market value or share to show, so it shows what was paid
    // instead.
    if (!APriceKnown)
        return FormatBaseAmount(ACostBase, ACurrency, AFormat) + QStringLiteral(" cost");
    return FormatBaseAmount(AMarketValue, ACurrency, AFormat) + QStringLiteral("  (")
        + Percent(AAllocationPercent, AFormat) + QStringLiteral("%)");
}

// Ounces always carry eight decimals; the market and unrealised parts are added only with a known
// price, so an unpriced metal's line ends at its cost.
QString MetalLine(const QString &AName, double AOunces, double ACostBase, double AMarketValue,
                  double AUnrealizedGain, bool APriceKnown, const QString &ACurrency,
                  const TVTRRegionalFormat &AFormat)
{
    QString line = AName + QStringLiteral(": ")
        + AFormat.FormatFloat(QStringLiteral("0.00000000"), AOunces)
        + QStringLiteral(" fine oz  |  Cost ") + FormatBaseAmount(ACostBase, ACurrency, AFormat);
    if (APriceKnown)
        line += QStringLiteral("  |  Market ") + FormatBaseAmount(AMarketValue, ACurrency, AFormat)
            + QStringLiteral("  |  Unrealized ")
            + FormatBaseAmount(AUnrealizedGain, ACurrency, AFormat);
    return line;
}

} // namespace

TVTRDashboardPrices DashboardPrices(bool AUseManualPrices, double AManualGoldPrice,
                                    double AManualSilverPrice, const TVTRMarketSnapshot &ASnapshot)
{
    TVTRDashboardPrices prices;
    // Each manual price counts as known only above 0, so a price of 0 or less leaves that metal
    // unvalued.
    if (AUseManualPrices) {
        prices.GoldPrice = AManualGoldPrice;
        prices.SilverPrice = AManualSilverPrice;
        prices.GoldPriceKnown = AManualGoldPrice > 0;
        prices.SilverPriceKnown = AManualSilverPrice > 0;
    } else {
        // A snapshot price without its Has flag is left at 0 and not known.
        if (ASnapshot.HasGoldPrice) {
            prices.GoldPrice = ASnapshot.GoldPrice;
            prices.GoldPriceKnown = true;
        }
        if (ASnapshot.HasSilverPrice) {
            prices.SilverPrice = ASnapshot.SilverPrice;
            prices.SilverPriceKnown = true;
        }
    }
    if (ASnapshot.HasUSDCADRate)
        prices.UsdCadRate = ASnapshot.USDCADRate;
    return prices;
}

bool IsPortfolioEmpty(const TVTRPortfolioSummary &ASummary)
{
    // Metal counts only above 0 ounces, while cash and realised gain count in either sign: a cash
    // balance of -5 CAD makes the portfolio non-empty.
    return !(ASummary.GoldFineOunces > 0 || ASummary.SilverFineOunces > 0
             || std::fabs(ASummary.CashBalanceCAD) > CentTolerance
             || std::fabs(ASummary.RealizedGainCAD) > CentTolerance);
}

QString DashboardResetValueText(const QString &ABaseCurrency)
{
    return QStringLiteral("\u2014 ") + ABaseCurrency;
}

TVTRDashboardTexts BuildDashboardTexts(const TVTRPortfolioSummary &ASummary,
                                       const TVTRDashboardPrices &APrices, bool AManualMode,
                                       const QString &ABaseCurrency, int ACurrentYear,
                                       const TVTRRegionalFormat &AFormat)
{
    const TVTRPortfolioSummary &s = ASummary;
    const auto money
        = [&](double AValue) { return FormatBaseAmount(AValue, ABaseCurrency, AFormat); };

    TVTRDashboardTexts texts;
    // An empty portfolio ignores the prices and the manual mode: every card shows zero and the
    // report is one line.
    if (IsPortfolioEmpty(s)) {
        texts.GoldValue = money(0);
        texts.SilverValue = money(0);
        texts.CashValue = money(0);
        texts.PositionReport = QStringLiteral("No transactions have been entered.");
        return texts;
    }

    texts.GoldValue = MetalCard(s.GoldMarketValue, s.GoldAllocationPercent, s.GoldCostBase,
                                APrices.GoldPriceKnown, ABaseCurrency, AFormat);
    texts.SilverValue = MetalCard(s.SilverMarketValue, s.SilverAllocationPercent, s.SilverCostBase,
                                  APrices.SilverPriceKnown, ABaseCurrency, AFormat);
    // The cash card always shows its share, since cash needs no price to be valued.
    texts.CashValue = money(s.CashBalance) + QStringLiteral("  (")
        + Percent(s.CashAllocationPercent, AFormat) + QStringLiteral("%)");

    // A metal the portfolio does not hold needs no price to be valued.
    const bool complete = (s.GoldFineOunces <= 0 || APrices.GoldPriceKnown)
        && (s.SilverFineOunces <= 0 || APrices.SilverPriceKnown);

    // Lines in order: gold, silver, cash, portfolio, then the optional disposals and
    // valuation-source lines.
    QStringList lines;
    lines << MetalLine(QStringLiteral("Gold"), s.GoldFineOunces, s.GoldCostBase, s.GoldMarketValue,
                       s.GoldUnrealizedGain, APrices.GoldPriceKnown, ABaseCurrency, AFormat);
    lines << MetalLine(QStringLiteral("Silver"), s.SilverFineOunces, s.SilverCostBase,
                       s.SilverMarketValue, s.SilverUnrealizedGain, APrices.SilverPriceKnown,
                       ABaseCurrency, AFormat);
    // Metal cost adds both cost bases whether or not their prices are known.
    lines << QStringLiteral("Cash: ") + money(s.CashBalance) + QStringLiteral("  |  Metal cost: ")
            + money(s.GoldCostBase + s.SilverCostBase);
    // Holding silver without a silver price, for example, gives the incomplete-valuation notice
    // instead of the totals.
    if (complete)
        lines << QStringLiteral("Portfolio: Value ") + money(s.TotalMarketValue)
                + QStringLiteral("  |  Net invested ") + money(s.NetContributions)
                + QStringLiteral("  |  Gain ") + money(s.InvestmentGain)
                + QStringLiteral("  |  Return ") + Percent(s.InvestmentReturnPercent, AFormat)
                + QStringLiteral("%");
    else
        lines << QStringLiteral("Portfolio: live valuation is incomplete because one or more "
                                "market prices are unavailable.");
    // ACurrentYear only labels the line; the summary's year-to-date figures decide whether it
    // appears and what it says.
    if (s.RealizedDisposalCountYtd > 0)
        lines << QString::number(ACurrentYear) + QStringLiteral(" disposals: ")
                + QString::number(s.RealizedDisposalCountYtd)
                + QStringLiteral("  |  Realized gain/loss ") + money(s.RealizedGainYtd);
    if (AManualMode)
        lines << QStringLiteral("Valuation source: manual Weekly Plan reference prices.");
    texts.PositionReport = lines.join(LineBreak);
    return texts;
}

} // namespace vtr
