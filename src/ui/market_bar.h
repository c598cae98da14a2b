#pragma once

#include "market/market_text.h"

#include <QWidget>

class QLabel;

namespace vtr {

class TVTRFlatButton;
class TVTRMarketFeed;
class TVTRPortfolioSession;

// The market bar across the top of the main window: a white panel 58 high with a
// one-pixel border line along its bottom edge and, above the line, a grid of six cells
// sharing the width 14/14/14/14/34/10 % within 10 pixels of spacing left and right: the
// gold, silver, gold/silver ratio and USD/CAD quote cells, the status text (right-aligned,
// its hover hint carrying details) and the REFRESH button. It starts with the texts
// "GOLD —", "SILVER —", "G/S RATIO —", "USD/CAD —" and "Market data not loaded".
//
// The bar only shows what it is handed: the quotes of a portfolio session and the state of
// its market feed once it follows them, the texts composed by market/market_text.h. The widgets
// inside are found by their object names GoldTicker, SilverTicker, RatioTicker, ExchangeTicker,
// MarketStatus and RefreshMarketButton. Owned by its Qt parent; UI thread only.
class TVTRMarketBar : public QWidget
{
    Q_OBJECT

public:
    explicit TVTRMarketBar(QWidget *AParent = nullptr);

    // From now on the cells show ASession's quotes (emptied on a market reset) and the
    // status follows AFeed's refreshes; AFormat writes the numbers. All three must outlive
    // the bar's connections, which go with the first of them destroyed.
    void Follow(const TVTRPortfolioSession &ASession, const TVTRMarketFeed &AFeed,
                const TVTRRegionalFormat &AFormat);

    // The four quote cells without data for the base currency ACurrency
    // (MarketBarResetQuotes) and the status "Market data not loaded"; the status hint
    // stays as it was.
    void ResetQuotes(const QString &ACurrency);
    // The cells AQuotes has a text for show it; the others keep theirs.
    void ShowQuotes(const TVTRMarketBarQuotes &AQuotes);
    // The status text with its hover hint.
    void SetMarketStatus(const QString &AText, const QString &AHint);
    // The status text alone; the hint stays as it was.
    void SetStatusText(const QString &AText);
    // While a refresh runs: the status reads "Refreshing market data..." and REFRESH
    // becomes "WAIT", disabled, with the ordinary arrow cursor.
    void ShowRefreshInProgress();
    // REFRESH back to "REFRESH", enabled, with the hand cursor.
    void RestoreRefreshButton();
    // The REFRESH button, for the owner's hover hint and Tab order.
    TVTRFlatButton *RefreshButton() const { return FRefreshMarketButton; }

signals:
    // The user clicked REFRESH (never while it is disabled).
    void RefreshRequested();

private:
    QLabel *FGoldTickerLabel = nullptr;
    QLabel *FSilverTickerLabel = nullptr;
    QLabel *FRatioTickerLabel = nullptr;
    QLabel *FExchangeTickerLabel = nullptr;
    QLabel *FMarketStatusLabel = nullptr;
    TVTRFlatButton *FRefreshMarketButton = nullptr;
};

} // namespace vtr
