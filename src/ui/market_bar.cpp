/*
 * Builds a fixed-height strip on the card colour. It holds a six-cell percent grid with four
 * ticker labels, a status label and a refresh button, above a one-pixel line in the border colour.
 * Follow connects the session's market signals to the tickers and the feed's signals to the status
 * label and refresh button. ShowRefreshInProgress and RestoreRefreshButton bracket each refresh,
 * and the button's clicks leave only as RefreshRequested.
 */
#include "ui/market_bar.h"

#include "session/market_feed.h"
#include "session/portfolio_session.h"

#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/percent_grid_layout.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vtr {

namespace {

QLabel *CreateTickerLabel(QWidget *AGrid, const QString &AName, const QString &ACaption)
{
    // Zero geometry, since the percent grid places the label.
    QLabel *label
        = CreateShellLabel(AGrid, ACaption, 0, 0, 0, 0, 10, TVTRFontStyle::Bold, ThemeTextColor());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(AName);
    return label;
}

void ShowCell(QLabel *ALabel, const std::optional<QString> &AText)
{
    // A missing quote leaves the label's current text in place, so a snapshot lacking a value
    // keeps the last one shown.
    if (AText)
        ALabel->setText(*AText);
}

} // namespace

TVTRMarketBar::TVTRMarketBar(QWidget *AParent)
    : QWidget(AParent)
{
    FillBackground(this, ThemeCardColor());
    // The grid stretches to fill the 58 pixels the one-pixel line does not take.
    setFixedHeight(58);
    auto *barLayout = new QVBoxLayout(this);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);

    QWidget *grid = CreateOpaquePanel(this, ThemeCardColor());
    // Column percentages 14 * 4 + 34 + 10 add up to 100, in a single row of 100.
    auto *cells = new TVTRPercentGridLayout({14, 14, 14, 14, 34, 10}, {100}, grid);
    cells->setContentsMargins(10, 0, 10, 0);
    // Stretch 1 gives the grid all the height the line leaves.
    barLayout->addWidget(grid, 1);

    QWidget *line = CreateOpaquePanel(this, ThemeBorderColor());
    line->setFixedHeight(1);
    barLayout->addWidget(line);

    const QMargins labelMargins(8, 4, 8, 4);
    FGoldTickerLabel
        = CreateTickerLabel(grid, QStringLiteral("GoldTicker"), QStringLiteral("GOLD \u2014"));
    cells->AddWidget(FGoldTickerLabel, 0, 0, labelMargins);
    FSilverTickerLabel
        = CreateTickerLabel(grid, QStringLiteral("SilverTicker"), QStringLiteral("SILVER \u2014"));
    cells->AddWidget(FSilverTickerLabel, 0, 1, labelMargins);
    FRatioTickerLabel = CreateTickerLabel(grid, QStringLiteral("RatioTicker"),
                                          QStringLiteral("G/S RATIO \u2014"));
    cells->AddWidget(FRatioTickerLabel, 0, 2, labelMargins);
    FExchangeTickerLabel = CreateTickerLabel(grid, QStringLiteral("ExchangeTicker"),
                                             QStringLiteral("USD/CAD \u2014"));
    cells->AddWidget(FExchangeTickerLabel, 0, 3, labelMargins);

    FMarketStatusLabel = CreateTickerLabel(grid, QStringLiteral("MarketStatus"),
                                           QStringLiteral("Market data not loaded"));
    // Restyled smaller and muted after creation, so the status reads apart from the bold tickers.
    StyleLabel(FMarketStatusLabel, 9, TVTRFontStyle::Regular, ThemeMutedTextColor());
    FMarketStatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells->AddWidget(FMarketStatusLabel, 0, 4, labelMargins);

    FRefreshMarketButton = CreateActionButton(grid, QStringLiteral("REFRESH"), 0, 0, 0);
    FRefreshMarketButton->setObjectName(QStringLiteral("RefreshMarketButton"));
    // Larger vertical margins than the labels keep the button shorter than the bar.
    cells->AddWidget(FRefreshMarketButton, 0, 5, QMargins(6, 10, 6, 10));
    // The bar does not refresh anything itself; it only forwards the click.
    connect(FRefreshMarketButton, &TVTRFlatButton::clicked, this, &TVTRMarketBar::RefreshRequested);
}

void TVTRMarketBar::ResetQuotes(const QString &ACurrency)
{
    // Reset separately because ShowQuotes touches only the four tickers.
    ShowQuotes(MarketBarResetQuotes(ACurrency));
    FMarketStatusLabel->setText(QStringLiteral("Market data not loaded"));
}

void TVTRMarketBar::ShowQuotes(const TVTRMarketBarQuotes &AQuotes)
{
    ShowCell(FGoldTickerLabel, AQuotes.Gold);
    ShowCell(FSilverTickerLabel, AQuotes.Silver);
    ShowCell(FRatioTickerLabel, AQuotes.Ratio);
    ShowCell(FExchangeTickerLabel, AQuotes.Exchange);
}

void TVTRMarketBar::SetMarketStatus(const QString &AText, const QString &AHint)
{
    FMarketStatusLabel->setText(AText);
    // Also replaces the tooltip, whereas SetStatusText leaves any earlier tooltip in place.
    FMarketStatusLabel->setToolTip(AHint);
}

void TVTRMarketBar::SetStatusText(const QString &AText)
{
    FMarketStatusLabel->setText(AText);
}

void TVTRMarketBar::ShowRefreshInProgress()
{
    FMarketStatusLabel->setText(QStringLiteral("Refreshing market data..."));
    FRefreshMarketButton->setText(QStringLiteral("WAIT"));
    FRefreshMarketButton->setEnabled(false);
    // The arrow shows that the disabled button takes no clicks while the refresh runs.
    FRefreshMarketButton->setCursor(Qt::ArrowCursor);
}

void TVTRMarketBar::RestoreRefreshButton()
{
    // Undoes each of the three changes made by ShowRefreshInProgress.
    FRefreshMarketButton->setEnabled(true);
    FRefreshMarketButton->setText(QStringLiteral("REFRESH"));
    FRefreshMarketButton->setCursor(Qt::PointingHandCursor);
}

void TVTRMarketBar::Follow(const TVTRPortfolioSession &ASession, const TVTRMarketFeed &AFeed,
                           const TVTRRegionalFormat &AFormat)
{
    // The lambdas hold ASession and AFormat by reference, so both must outlive these connections.
    // AFormat is not a QObject, so nothing disconnects the lambdas if it goes first.
    connect(&ASession, &TVTRPortfolioSession::MarketReset, this,
            [this, &ASession] { ResetQuotes(ASession.BaseCurrencyCode()); });
    connect(&ASession, &TVTRPortfolioSession::MarketChanged, this, [this, &ASession, &AFormat] {
        // Every market change reformats the whole snapshot for all four tickers.
        ShowQuotes(FormatMarketBarQuotes(ASession.MarketSnapshot(), AFormat));
    });
    // With the bar as receiver, these connections end when the bar is destroyed.
    connect(&AFeed, &TVTRMarketFeed::RefreshStarted, this, &TVTRMarketBar::ShowRefreshInProgress);
    connect(&AFeed, &TVTRMarketFeed::RefreshEnded, this, &TVTRMarketBar::RestoreRefreshButton);
    connect(&AFeed, &TVTRMarketFeed::StatusChanged, this, &TVTRMarketBar::SetMarketStatus);
    connect(&AFeed, &TVTRMarketFeed::StatusTextChanged, this, &TVTRMarketBar::SetStatusText);
}

} // namespace vtr
