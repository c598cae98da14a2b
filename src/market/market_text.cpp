/*
 * Turns market snapshots and refresh outcomes into the short texts of the market bar: the four
 * quote cells, a status line with the retrieval time, and a refresh-failure line.
 * FormatMarketStatus builds on FormatRetrievedTime, and the quote cells are optional so a caller
 * can leave a cell untouched when its quote is missing. No function keeps state; each reads only
 * its arguments and the regional format.
 */
#include "market/market_text.h"

#include <QDateTime>

namespace vtr {

QString FormatRetrievedTime(TDateTime AUtc, const TVTRRegionalFormat &AFormat)
{
    // A non-positive value means no retrieval time is known, so no clock time is formatted for it.
    if (AUtc <= 0)
        return QStringLiteral("just now");
    // The stored value is UTC; it is shown in the machine's local zone, so the same snapshot can
    // read differently on two machines.
    const QDateTime local = DateTimeToUtcQDateTime(AUtc).toLocalTime();
    // Twelve-hour clock: local 00:30 gives 0 % 12 = 0, shown as 12 with "am", so "12:30 am"; 12:30
    // also gives 0, shown as 12 with "pm".
    const int hour = local.time().hour() % 12;
    // "am" and "pm" stay lower case English whatever the locale calls them.
    return QStringLiteral("%1 %2, %3:%4 %5")
        .arg(AFormat.Locale().monthName(local.date().month(), QLocale::ShortFormat))
        .arg(local.date().day())
        .arg(hour == 0 ? 12 : hour)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

TVTRMarketBarQuotes MarketBarResetQuotes(const QString &ACurrency)
{
    return {QStringLiteral("GOLD \u2014 ") + ACurrency,
            QStringLiteral("SILVER \u2014 ") + ACurrency, QStringLiteral("G/S RATIO \u2014"),
            QStringLiteral("USD/CAD \u2014")};
}

TVTRMarketBarQuotes FormatMarketBarQuotes(const TVTRMarketSnapshot &ASnapshot,
                                          const TVTRRegionalFormat &AFormat)
{
    TVTRMarketBarQuotes quotes;
    // Each cell is filled only when its Has flag is set; otherwise it stays nullopt and the bar
    // keeps its current text.
    if (ASnapshot.HasGoldPrice)
        quotes.Gold = QStringLiteral("GOLD ")
            + FormatQuotePrice(ASnapshot.GoldPrice, ASnapshot.QuoteCurrency, AFormat);
    if (ASnapshot.HasSilverPrice)
        quotes.Silver = QStringLiteral("SILVER ")
            + FormatQuotePrice(ASnapshot.SilverPrice, ASnapshot.QuoteCurrency, AFormat);
    // Example: gold 3300 and silver 33 give 3300 / 33 = 100, shown as "G/S RATIO 100.00" with the
    // locale's separators.
    if (ASnapshot.HasGoldPrice && ASnapshot.HasSilverPrice && ASnapshot.SilverPrice > 0)
        quotes.Ratio = QStringLiteral("G/S RATIO ")
            + AFormat.FormatFloat(QStringLiteral("0.00"),
                                  ASnapshot.GoldPrice / ASnapshot.SilverPrice);
    if (ASnapshot.HasUSDCADRate)
        quotes.Exchange = QStringLiteral("USD/CAD ")
            + AFormat.FormatFloat(QStringLiteral("0.0000"), ASnapshot.USDCADRate);
    return quotes;
}

QString FormatMarketStatus(TDateTime ARetrievedUtc, bool AFromCache, const QString &AWarning,
                           const TVTRRegionalFormat &AFormat)
{
    QString status = (AFromCache ? QStringLiteral("Cached ") : QStringLiteral("Updated "))
        + QStringLiteral("live spot ") + FormatRetrievedTime(ARetrievedUtc, AFormat);
    // A warning marks a live refresh as partial; whitespace alone does not count as a warning.
    if (!AFromCache && !AWarning.trimmed().isEmpty())
        status += QStringLiteral(" - partial refresh");
    return status;
}

QString RefreshFailedStatus(bool AHasQuotes)
{
    return AHasQuotes ? QStringLiteral("Refresh failed - using cached data")
                      : QStringLiteral("Refresh failed - no cached data yet");
}

} // namespace vtr
