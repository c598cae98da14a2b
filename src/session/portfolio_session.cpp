#include "session/portfolio_session.h"

#include "core/log.h"
#include "ledger/transaction_repository.h"
#include "market/snapshot_merge.h"
#include "planning/weekly_plan_repository.h"
#include "storage/base_currency_change.h"
#include "storage/database.h"
#include "storage/policy_form.h"

namespace vtr {

TVTRPortfolioSession::TVTRPortfolioSession(TVTRDatabase &ADatabase, const IVTRClock &AClock,
                                           const TVTRRegionalFormat &AFormat, QObject *AParent)
    : QObject(AParent)
    , FDatabase(ADatabase)
    , FClock(AClock)
    , FFormat(AFormat)
    , FTransactions(
          std::make_unique<TVTRTransactionRepository>(&ADatabase.Connection(), AClock, AFormat))
    , FPlans(std::make_unique<TVTRWeeklyPlanRepository>(&ADatabase.Connection()))
    , FBaseCurrency(ParseBaseCurrency(ADatabase.GetBaseCurrency()))
    , FPortfolioName(ADatabase.GetActivePortfolioName())
    , FPolicyVersion(ADatabase.GetPolicyVersion())
{
    FMarketSnapshot.QuoteCurrency = BaseCurrencyCode();
}

TVTRPortfolioSession::~TVTRPortfolioSession() = default;

void TVTRPortfolioSession::ResetMarket()
{
    FManualPrices.reset();
    FMarketSnapshot = TVTRMarketSnapshot();
    FMarketSnapshot.QuoteCurrency = BaseCurrencyCode();
    emit MarketReset();
    RecalculateSummary();
}

void TVTRPortfolioSession::ApplyMarketSnapshot(const TVTRMarketSnapshot &ASnapshot)
{
    MergeMarketSnapshot(FMarketSnapshot, ASnapshot);
    emit MarketChanged();
    RecalculateSummary();
}

TVTRDashboardPrices TVTRPortfolioSession::Prices() const
{
    return DashboardPrices(UsesManualPrices(), FManualPrices ? FManualPrices->GoldPrice : 0,
                           FManualPrices ? FManualPrices->SilverPrice : 0, FMarketSnapshot);
}

QString TVTRPortfolioSession::PriceSource() const
{
    return UsesManualPrices() ? QStringLiteral("MANUAL") : QStringLiteral("SERVER");
}

TDateTime TVTRPortfolioSession::PriceDate() const
{
    return FManualPrices ? FManualPrices->Date : FClock.TodayValue();
}

void TVTRPortfolioSession::RecalculateSummary()
{
    const TVTRDashboardPrices prices = Prices();
    FSummary = FTransactions->CalculateSummary(prices.GoldPrice, prices.SilverPrice,
                                               prices.UsdCadRate, BaseCurrencyCode());
    emit SummaryChanged();
}

void TVTRPortfolioSession::RecordCalculatedPlan(const TVTRCalculatedWeeklyPlan &APlan,
                                                bool AUseLivePrices)
{
    FLastPlan = APlan;
    FLastPlanUsedLivePrices = AUseLivePrices;
    if (AUseLivePrices)
        FManualPrices.reset();
    else
        FManualPrices = TManualPrices {APlan.Input.GoldPrice, APlan.Input.SilverPrice,
                                       DateOf(APlan.Input.PlanDate)};
    emit PlanCalculated();
    RecalculateSummary();
}

void TVTRPortfolioSession::NotifyLedgerChanged()
{
    RecalculateSummary();
    emit LedgerChanged();
}

void TVTRPortfolioSession::AddTransaction(const TVTRTransaction &ATransaction)
{
    FTransactions->AddTransaction(ATransaction);
    NotifyLedgerChanged();
}

void TVTRPortfolioSession::DeleteTransaction(qint64 ATransactionID)
{
    DeleteLedgerTransaction(FDatabase.Connection(), *FPlans, *FTransactions, ATransactionID);
    NotifyLedgerChanged();
}

TVTRSgbImportOutcome TVTRPortfolioSession::ImportSgbCsv(const QString &AFileName,
                                                        double ACadPerUsdRate,
                                                        TVTRSgbImportPage APage,
                                                        const QString &ARefreshFailureContext)
{
    TVTRSgbImportOutcome outcome;
    try {
        outcome = ImportSgbCsvAndCompletePlan(FDatabase.Connection(), *FTransactions, *FPlans,
                                              AFileName, ACadPerUsdRate, APage, FFormat);
    } catch (...) {
        // The import's error is the one the user needs; the views show the ledger as it is
        // now, and whatever fails on the way only goes to the log.
        FRefreshFailureContext = ARefreshFailureContext;
        RunLoggingFailure(ARefreshFailureContext, [this] { NotifyLedgerChanged(); });
        FRefreshFailureContext.clear();
        throw;
    }
    NotifyLedgerChanged();
    return outcome;
}

TVTRImplementedWeeklyPlan TVTRPortfolioSession::ImplementPlan(const TVTRCalculatedWeeklyPlan &APlan)
{
    const TVTRImplementedWeeklyPlan implemented
        = ImplementWeeklyPlan(FDatabase.Connection(), *FPlans, *FTransactions, APlan.Input,
                              APlan.Result, APlan.UsdCadRate);
    NotifyLedgerChanged();
    return implemented;
}

void TVTRPortfolioSession::RemoveAwaitingPlan(qint64 APlanID)
{
    RemoveAwaitingWeeklyPlan(FDatabase.Connection(), *FPlans, *FTransactions, APlanID);
    NotifyLedgerChanged();
}

void TVTRPortfolioSession::SavePolicy(const TVTRPolicySettings &APolicy)
{
    FDatabase.SavePolicy(APolicy, FFormat);
    LogInfo(PolicySavedLogLine(APolicy.PolicyVersion));
    FPolicyVersion = FDatabase.GetPolicyVersion();
    emit PolicyChanged();
}

void TVTRPortfolioSession::ChangeBaseCurrency(TVTRBaseCurrency ACurrency)
{
    if (ACurrency == FBaseCurrency)
        return;
    const QString oldCode = BaseCurrencyCode();
    FDatabase.SetBaseCurrency(CurrencyCode(ACurrency));
    FBaseCurrency = ACurrency;
    LogInfo(CurrencyChangedLogLine(oldCode, BaseCurrencyCode()));
    emit BaseCurrencyChanged();
    ResetMarket();
    emit QuotesOutdated();
}

} // namespace vtr
