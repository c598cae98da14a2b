#include "history/weekly_close.h"

#include "core/errors.h"
#include "core/money_format.h"

#include <QScopeGuard>

#include <cmath>

namespace vtr {

namespace {

constexpr double ActivityTolerance = 0.00000001;
constexpr int Friday = 5;

const QString WeeklyTitle = QStringLiteral("  SAVED WEEKLY CLOSES  |  ");

QString Plural(int ACount)
{
    return ACount == 1 ? QString() : QStringLiteral("s");
}

// Whole minutes between two local date-times, sign ignored, rounded down.
qint64 WholeMinutesBetween(TDateTime AFrom, TDateTime ATo)
{
    const qint64 milliseconds = std::llround(std::fabs(ATo - AFrom) * MillisecondsPerDay);
    return milliseconds / 60000;
}

} // namespace

TDateTime MostRecentFriday(const IVTRClock &AClock)
{
    const TDateTime today = AClock.TodayValue();
    return today - (IsoWeekday(today) + 7 - Friday) % 7;
}

TDateTime FirstFridayOnOrAfter(TDateTime ADate)
{
    const TDateTime day = DateOf(ADate);
    if (!(day > 0))
        return day;
    return day + (Friday + 7 - IsoWeekday(day)) % 7;
}

bool HasPortfolioActivity(const TVTRPortfolioSummary &ASummary)
{
    return ASummary.GoldFineOunces > 0 || ASummary.SilverFineOunces > 0
        || std::fabs(ASummary.CashBalanceCAD) > ActivityTolerance
        || std::fabs(ASummary.RealizedGainCAD) > ActivityTolerance
        || std::fabs(ASummary.NetContributionsCAD) > ActivityTolerance;
}

QString BaseCurrencyPrefix(const QString &ABaseCurrency)
{
    return CurrencyPrefix(ABaseCurrency);
}

QString FormatMoney(double AAmount, const QString &ABaseCurrency, const TVTRRegionalFormat &AFormat)
{
    return FormatMoneyText(AAmount, ABaseCurrency, AFormat, TVTRNegativeStyle::Parentheses);
}

TVTRPortfolioSnapshot BuildSnapshot(const TVTRPortfolioSummary &ASummary,
                                    const TVTRWeeklyClose &AClose, const QString &ASource,
                                    const QString &ABaseCurrency)
{
    TVTRPortfolioSnapshot s;
    s.SnapshotDate = DateOf(AClose.WeekEnding);
    s.BaseCurrency = ABaseCurrency;
    s.PriceSource = ASource.trimmed().toUpper();
    s.GoldSpotPrice = AClose.GoldPrice;
    s.SilverSpotPrice = AClose.SilverPrice;
    s.UsdCadRate = AClose.USDCADRate;
    s.GoldSourceDate = AClose.GoldSourceDate;
    s.SilverSourceDate = AClose.SilverSourceDate;
    s.FxSourceDate = AClose.FxSourceDate;
    s.MarketFetchedUTC = AClose.FetchedUTC;
    s.MarketCacheHit = AClose.CacheHit;
    s.GoldFineOunces = ASummary.GoldFineOunces;
    s.SilverFineOunces = ASummary.SilverFineOunces;
    s.GoldCostBase = ASummary.GoldCostBase;
    s.SilverCostBase = ASummary.SilverCostBase;
    s.CashBalance = ASummary.CashBalance;
    s.RealizedGain = ASummary.RealizedGain;
    s.GoldMarketValue = ASummary.GoldMarketValue;
    s.SilverMarketValue = ASummary.SilverMarketValue;
    s.TotalMarketValue = ASummary.TotalMarketValue;
    s.GoldUnrealizedGain = ASummary.GoldUnrealizedGain;
    s.SilverUnrealizedGain = ASummary.SilverUnrealizedGain;
    s.GoldAllocationPercent = ASummary.GoldAllocationPercent;
    s.SilverAllocationPercent = ASummary.SilverAllocationPercent;
    s.CashAllocationPercent = ASummary.CashAllocationPercent;
    return s;
}

TVTRWeeklyCloseController::TVTRWeeklyCloseController(const TVTRPortfolioHistoryServices &AServices,
                                                     const QString &ABaseCurrency)
    : FServices(AServices)
    , FCurrentBaseCurrency(ABaseCurrency.trimmed().toUpper())
    , FCurrentPriceSource(QStringLiteral("SERVER"))
    , FCurrentSnapshotDate(MostRecentFriday(AServices.Clock))
{ }

void TVTRWeeklyCloseController::SetPortfolioContext(const TVTRPortfolioSummary &ASummary,
                                                    double AGoldPrice, double ASilverPrice,
                                                    double AUsdCadRate,
                                                    const QString &ABaseCurrency,
                                                    const QString &APriceSource,
                                                    TDateTime ASnapshotDate)
{
    FCurrentSummary = ASummary;
    FCurrentGoldPrice = AGoldPrice;
    FCurrentSilverPrice = ASilverPrice;
    FCurrentUsdCadRate = AUsdCadRate;
    FCurrentBaseCurrency = ABaseCurrency.trimmed().toUpper();
    FCurrentPriceSource = APriceSource.trimmed().toUpper();
    FCurrentSnapshotDate = FCurrentPriceSource == QLatin1String("MANUAL") && ASnapshotDate > 0
        ? DateOf(ASnapshotDate)
        : MostRecentFriday(FServices.Clock);
}

bool TVTRWeeklyCloseController::SaveEnabled() const
{
    return HasPortfolioActivity(FCurrentSummary);
}

bool TVTRWeeklyCloseController::ManualPathApplies(TDateTime APickedDate) const
{
    return FCurrentPriceSource.compare(QLatin1String("MANUAL"), Qt::CaseInsensitive) == 0
        && FCurrentGoldPrice > 0 && FCurrentSilverPrice > 0
        && DateOf(FCurrentSnapshotDate) == DateOf(APickedDate);
}

QString TVTRWeeklyCloseController::ManualFallbackText() const
{
    return QStringLiteral("Manual fallback ready for ") + FormatIsoDate(FCurrentSnapshotDate)
        + QStringLiteral("  |  Gold ") + FormatMoney(FCurrentGoldPrice)
        + QStringLiteral("  |  Silver ") + FormatMoney(FCurrentSilverPrice);
}

QString TVTRWeeklyCloseController::SourceText(TDateTime APickedDate) const
{
    if (!SaveEnabled())
        return QStringLiteral("Enter transactions before saving a weekly close.");
    if (ManualPathApplies(APickedDate))
        return ManualFallbackText();
    return QStringLiteral("Select a Friday. Weekly prices come from the Vantrell API; daily "
                          "performance uses historical closes.");
}

QString TVTRWeeklyCloseController::FormatMoney(double AAmount) const
{
    return vtr::FormatMoney(AAmount, FCurrentBaseCurrency, FServices.Format);
}

TVTRWeeklyClose TVTRWeeklyCloseController::ManualWeeklyClose(TDateTime AFriday) const
{
    TVTRWeeklyClose close;
    close.WeekEnding = AFriday;
    close.QuoteCurrency = FCurrentBaseCurrency;
    close.Available = true;
    close.BackfillPending = false;
    close.GoldPrice = FCurrentGoldPrice;
    close.SilverPrice = FCurrentSilverPrice;
    close.USDCADRate = FCurrentUsdCadRate;
    close.GoldSourceDate = AFriday;
    close.SilverSourceDate = AFriday;
    close.FxSourceDate = AFriday;
    close.FetchedUTC = FServices.Clock.NowUtc();
    close.CacheHit = false;
    return close;
}

void TVTRWeeklyCloseController::SaveWeeklyClose(TDateTime APickedDate)
{
    if (!SaveEnabled())
        return;
    IVTRDialogs &dialogs = FServices.Dialogs;
    const TDateTime friday = DateOf(APickedDate);
    if (IsoWeekday(friday) != Friday) {
        dialogs.ShowWarning(QStringLiteral("Weekly-close snapshots must use a Friday date."));
        return;
    }
    if (friday > FServices.Clock.TodayValue()) {
        dialogs.ShowWarning(QStringLiteral("A future weekly-close date cannot be saved."));
        return;
    }

    IVTRPortfolioHistoryView &view = FServices.View;
    const QString caption = view.SaveButtonCaption();
    view.SetSaveButtonCaption(QStringLiteral("FETCHING..."));
    view.SetSaveButtonEnabled(false);
    view.SetBusyCursor(true);
    const auto restore = qScopeGuard([&] {
        view.SetBusyCursor(false);
        view.SetSaveButtonCaption(caption);
        view.UpdateSourceText();
    });
    try {
        SaveWeeklyCloseSteps(friday);
    } catch (const EVTRError &error) {
        dialogs.ShowError(error.Message());
    } catch (const std::exception &error) {
        dialogs.ShowError(QString::fromUtf8(error.what()));
    }
}

void TVTRWeeklyCloseController::SaveWeeklyCloseSteps(TDateTime AFriday)
{
    IVTRDialogs &dialogs = FServices.Dialogs;
    TVTRWeeklyClose close;
    QString source;
    if (ManualPathApplies(AFriday)) {
        if (!(FCurrentUsdCadRate > 0))
            throw EVTRError(
                QStringLiteral("A USD/CAD rate is required to save the manual weekly close."));
        close = ManualWeeklyClose(AFriday);
        source = QStringLiteral("MANUAL");
    } else {
        close = FServices.Client.FetchWeeklyClose(AFriday, FCurrentBaseCurrency);
        if (!close.Available) {
            dialogs.ShowInformation(close.StatusMessage.trimmed().isEmpty() ? QStringLiteral(
                                        "The selected weekly close is still being filled by the "
                                        "hourly historical backfill process.")
                                                                            : close.StatusMessage);
            return;
        }
        source = QStringLiteral("SERVER");
    }

    const TVTRPortfolioSummary summary = FServices.Transactions.CalculateSummaryAsOf(
        close.GoldPrice, close.SilverPrice, close.USDCADRate, FCurrentBaseCurrency, AFriday);
    if (!HasPortfolioActivity(summary))
        throw EVTRError(QStringLiteral(
            "There were no portfolio transactions on or before the selected Friday."));

    const TVTRPortfolioSnapshot snapshot
        = BuildSnapshot(summary, close, source, FCurrentBaseCurrency);
    const bool existed
        = FServices.Snapshots.SnapshotExists(snapshot.SnapshotDate, snapshot.BaseCurrency);
    if (existed) {
        const QString question = QStringLiteral("A portfolio snapshot already exists for ")
            + FServices.Format.FormatDate(DateTimeToDate(snapshot.SnapshotDate),
                                          QStringLiteral("MMMM d, yyyy"))
            + QStringLiteral(".\n\nReplace it with the newly calculated weekly-close values?");
        if (!dialogs.Confirm(TVTRMessageKind::Question, question))
            return;
    }
    FServices.Snapshots.SaveSnapshot(snapshot);
    FServices.View.RefreshHistory();
    dialogs.ShowInformation(existed ? QStringLiteral("The weekly-close snapshot was updated.")
                                    : QStringLiteral("The weekly-close snapshot was saved."));
}

void TVTRWeeklyCloseController::SyncWeeklyCloses(bool AForce)
{
    if (FWeeklySyncLoading || !HasPortfolioActivity(FCurrentSummary))
        return;
    if (!AForce && FLastWeeklySyncCheck > 0) {
        const qint64 minutes
            = WholeMinutesBetween(FLastWeeklySyncCheck, FServices.Clock.NowLocal());
        if (minutes < (FWeeklyBackfillPending ? 5 : 15))
            return;
    }
    const TDateTime first = FServices.Transactions.GetFirstTransactionDate();
    if (!(first > 0))
        return;

    FWeeklySyncLoading = true;
    FWeeklyBackfillPending = false;
    const auto finish = qScopeGuard([this] {
        FLastWeeklySyncCheck = FServices.Clock.NowLocal();
        FWeeklySyncLoading = false;
    });
    SyncPass(first);
}

void TVTRWeeklyCloseController::SyncPass(TDateTime AFirstTransactionDate)
{
    TVTRPortfolioSnapshotRepository &snapshots = FServices.Snapshots;
    IVTRPortfolioHistoryView &view = FServices.View;
    int added = 0;
    int refreshed = 0;
    int waiting = 0;
    bool deferred = false;
    QString deferral;
    view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("checking cached Fridays..."));

    const TDateTime oldest = FirstFridayOnOrAfter(AFirstTransactionDate);
    const TDateTime latest = MostRecentFriday(FServices.Clock);
    // The service may still correct the latest closes, so the three most recent Fridays are
    // fetched again even when stored.
    const TDateTime recentLimit = latest - 14;

    for (TDateTime friday = latest; friday >= oldest; friday -= 7) {
        const bool exists = snapshots.SnapshotExists(friday, FCurrentBaseCurrency);
        if (exists && friday < recentLimit)
            continue;
        TVTRWeeklyClose close;
        try {
            close = FServices.Client.FetchWeeklyClose(friday, FCurrentBaseCurrency);
        } catch (const EVTRError &error) {
            deferred = true;
            deferral = error.Message();
            break;
        }
        if (!close.Available) {
            if (close.BackfillPending)
                ++waiting;
            continue;
        }
        const TVTRPortfolioSummary summary = FServices.Transactions.CalculateSummaryAsOf(
            close.GoldPrice, close.SilverPrice, close.USDCADRate, FCurrentBaseCurrency, friday);
        if (!HasPortfolioActivity(summary))
            continue;
        const TVTRPortfolioSnapshot snapshot
            = BuildSnapshot(summary, close, QStringLiteral("SERVER"), FCurrentBaseCurrency);
        // A close the service sent without its source dates is an invalid answer like any
        // other: the pass is deferred instead of failing the page that started it.
        try {
            TVTRPortfolioSnapshotRepository::ValidateSnapshot(snapshot);
        } catch (const EVTRError &error) {
            deferred = true;
            deferral = error.Message();
            break;
        }
        snapshots.SaveSnapshot(snapshot);
        if (exists)
            ++refreshed;
        else
            ++added;
    }

    FWeeklyBackfillPending = waiting > 0;
    if (added > 0 || refreshed > 0)
        view.RefreshHistory();

    if (deferred)
        view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("sync deferred: ") + deferral);
    else if (waiting >= 1)
        view.SetWeeklyTitle(WeeklyTitle
                            + QStringLiteral("%1 Friday%2 waiting for hourly backfill")
                                  .arg(waiting)
                                  .arg(Plural(waiting)));
    else if (added >= 1)
        view.SetWeeklyTitle(
            WeeklyTitle
            + QStringLiteral("%1 added, %2 recent refreshed").arg(added).arg(refreshed));
    else if (refreshed >= 1)
        view.SetWeeklyTitle(
            WeeklyTitle
            + QStringLiteral("%1 recent Friday%2 refreshed").arg(refreshed).arg(Plural(refreshed)));
    else
        view.SetWeeklyTitle(WeeklyTitle + QStringLiteral("up to date"));
}

} // namespace vtr
