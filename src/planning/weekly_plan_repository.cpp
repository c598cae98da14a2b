/*
 * Reads and writes the weekly_plans rows of the active portfolio over one borrowed SQLite
 * connection. Each method builds a TVTRQuery, binds the portfolio id fetched afresh through
 * GetActivePortfolioId, and then steps or executes it. AddImplementedPlan stores a plan either
 * already completed or awaiting the dealer CSV. A later import reads that plan's purchases with
 * FindOldestAwaitingPlanPurchases and closes it with CompleteOldestAwaitingPlan, while the
 * contribution methods keep the plan tied to its ledger transaction. The engine-written UTC stamps
 * of implementation and completion decide which stored purchases belong to which plan, and
 * LoadRecentPlans turns rows back into records.
 */
#include "planning/weekly_plan_repository.h"

#include "core/base_currency.h"
#include "core/errors.h"
#include "storage/active_portfolio.h"
#include "storage/sql.h"

#include <QDate>

namespace vtr {

namespace {

// LoadRecentPlans falls back to this count when the caller asks for 0 or a negative number of
// plans.
constexpr int DefaultRecentPlanCount = 20;

// Turns the nullable pointer into the reference the repository keeps, so no later statement needs
// a null check. It runs in the constructor's initializer list, so a null pointer stops
// construction before any object exists.
SQLite::Database &RequireConnection(SQLite::Database *AConnection)
{
    if (!AConnection)
        throw EVTRError(QStringLiteral("A database connection is required for weekly plans."));
    return *AConnection;
}

// Characters 1-4, 6-7 and 9-10 as year, month and day; 0 when any is not a whole number or
// the three name no real date.
TDateTime ReadPlanDate(const QString &AText)
{
    // The three fields sit at fixed offsets of a YYYY-MM-DD text, so shorter text cannot hold them
    // and reads as 0 at once.
    if (AText.size() < 10)
        return 0;
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    // The characters at indexes 4 and 7 are the separators and are never looked at; only the three
    // numeric pieces are parsed, each with its own success flag.
    const int year = AText.mid(0, 4).toInt(&yearOk);
    const int month = AText.mid(5, 2).toInt(&monthOk);
    const int day = AText.mid(8, 2).toInt(&dayOk);
    // Qt counts years before 1 as BC dates; no stored plan means one.
    if (!yearOk || !monthOk || !dayOk || year < 1)
        return 0;
    return DateToDateTime(QDate(year, month, day));
}

// The actual columns always hold CAD; a USD plan shows them in US dollars at the rate it
// was calculated with, or as they are when it has none.
double ActualInPlanCurrency(double AAmountCAD, const QString &ACurrency, double AUsdCadRate)
{
    // Example: 140 CAD on a USD plan stored with rate 1.4 gives 100. A CAD plan, or a USD plan
    // whose rate reads as 0, returns the amount unchanged, which also keeps the division away from
    // zero.
    if (ParseBaseCurrency(ACurrency) == TVTRBaseCurrency::USD && AUsdCadRate > 0)
        return AAmountCAD / AUsdCadRate;
    return AAmountCAD;
}

} // namespace

// Only the reference is kept; the repository never opens or closes the connection.
TVTRWeeklyPlanRepository::TVTRWeeklyPlanRepository(SQLite::Database *AConnection)
    : FConnection(RequireConnection(AConnection))
{ }

// Read on every call rather than cached, so a change of the active portfolio applies to the very
// next statement of the same repository object.
qint64 TVTRWeeklyPlanRepository::GetActivePortfolioId() const
{
    return ActivePortfolioId(FConnection);
}

bool TVTRWeeklyPlanRepository::HasAwaitingCsvPlan() const
{
    // COUNT(*) yields one row even when nothing matches; the > 0 test turns that count into the
    // answer.
    TVTRQuery query(FConnection,
                    "SELECT COUNT(*) AS plan_count FROM weekly_plans WHERE portfolio_id = "
                    ":portfolio_id AND status = :status");
    query.Bind(":portfolio_id", GetActivePortfolioId())
        .Bind(":status", WeeklyPlanStatusAwaitingCsv);
    return query.Next() && query.Int64("plan_count") > 0;
}

qint64 TVTRWeeklyPlanRepository::AddImplementedPlan(const TVTRWeeklyPlanInput &AInput,
                                                    const TVTRWeeklyPlanResult &AResult,
                                                    double AUsdCadRate)
{
    // This check keeps a portfolio at one awaiting plan at most. The check and the insert run as
    // two statements with no transaction of their own.
    if (HasAwaitingCsvPlan())
        throw EVTRError(
            QStringLiteral("A weekly plan is already awaiting an updated Silver Gold Bull CSV."
                           "\r\n\r\nImport the updated CSV before implementing another plan."));

    // A result with no metal purchase leaves nothing for a dealer CSV to confirm, so it is stored
    // as completed; any other result waits for the CSV.
    const bool completedNow = !RecommendsMetalPurchase(AResult);
    const char *status = completedNow ? WeeklyPlanStatusCompleted : WeeklyPlanStatusAwaitingCsv;

    // implemented_utc is always stamped by the engine at insert. completed_utc gets the same stamp
    // in this statement only when :completed_now is 1 and is NULL otherwise, so both stamps share
    // the fixed-width text form that later comparisons rely on.
    TVTRQuery insert(
        FConnection,
        "INSERT INTO weekly_plans (  portfolio_id,  plan_date,  base_currency,  "
        "contribution_amount,  usd_cad_rate,  gold_spot_price,  silver_spot_price,  "
        "gold_premium_per_ounce,  silver_premium_per_ounce,  current_gold_value,  "
        "current_silver_value,  current_cash_value,  recommended_gold_amount,  "
        "recommended_silver_amount,  recommended_cash_retained,  estimated_gold_fine_ounces,  "
        "estimated_silver_fine_ounces,  projected_gold_percent,  projected_silver_percent,  "
        "projected_cash_percent,  status,  implemented_utc,  completed_utc) VALUES (  "
        ":portfolio_id,  :plan_date,  :base_currency,  :contribution_amount,  :usd_cad_rate,  "
        ":gold_spot_price,  :silver_spot_price,  :gold_premium_per_ounce,  "
        ":silver_premium_per_ounce,  :current_gold_value,  :current_silver_value,  "
        ":current_cash_value,  :recommended_gold_amount,  :recommended_silver_amount,  "
        ":recommended_cash_retained,  :estimated_gold_fine_ounces,  "
        ":estimated_silver_fine_ounces,  :projected_gold_percent,  :projected_silver_percent,  "
        ":projected_cash_percent,  :status,  strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),  CASE WHEN "
        ":completed_now = 1 THEN     strftime('%Y-%m-%dT%H:%M:%fZ', 'now')   ELSE NULL END)");
    // The base currency is trimmed and upper-cased, so stored rows hold one spelling. A rate of 0
    // or less binds an empty optional in place of a number.
    insert.Bind(":portfolio_id", GetActivePortfolioId())
        .Bind(":plan_date", FormatIsoDate(AInput.PlanDate))
        .Bind(":base_currency", AInput.BaseCurrency.trimmed().toUpper())
        .Bind(":contribution_amount", AInput.PlannedContribution)
        .Bind(":usd_cad_rate", AUsdCadRate > 0 ? std::optional<double>(AUsdCadRate) : std::nullopt)
        .Bind(":gold_spot_price", AInput.GoldPrice)
        .Bind(":silver_spot_price", AInput.SilverPrice)
        .Bind(":gold_premium_per_ounce", AInput.GoldPremiumPerOunce)
        .Bind(":silver_premium_per_ounce", AInput.SilverPremiumPerOunce)
        .Bind(":current_gold_value", AInput.CurrentGoldValue)
        .Bind(":current_silver_value", AInput.CurrentSilverValue)
        .Bind(":current_cash_value", AInput.CurrentCashValue)
        .Bind(":recommended_gold_amount", AResult.GoldBuyAmount)
        .Bind(":recommended_silver_amount", AResult.SilverBuyAmount)
        .Bind(":recommended_cash_retained", AResult.CashRetainedAmount)
        .Bind(":estimated_gold_fine_ounces", AResult.EstimatedGoldFineOunces)
        .Bind(":estimated_silver_fine_ounces", AResult.EstimatedSilverFineOunces)
        .Bind(":projected_gold_percent", AResult.ProjectedGoldPercent)
        .Bind(":projected_silver_percent", AResult.ProjectedSilverPercent)
        .Bind(":projected_cash_percent", AResult.ProjectedCashPercent)
        .Bind(":status", status)
        .Bind(":completed_now", completedNow ? 1 : 0);
    insert.Execute();

    // last_insert_rowid is kept per connection, so it reports this insert as long as nothing else
    // inserts on FConnection in between. When the query yields no row, 0 is returned.
    TVTRQuery lastId(FConnection, "SELECT last_insert_rowid() AS weekly_plan_id");
    return lastId.Next() ? lastId.Int64("weekly_plan_id") : 0;
}

void TVTRWeeklyPlanRepository::LinkContributionTransaction(qint64 APlanID, qint64 ATransactionID)
{
    // Ids of 0 or less count as absent, so the call returns without touching the database.
    if (APlanID <= 0 || ATransactionID <= 0)
        return;
    // The portfolio condition means a plan id of another portfolio matches no row: nothing changes
    // and nothing is raised.
    TVTRQuery update(FConnection,
                     "UPDATE weekly_plans SET contribution_transaction_id = :transaction_id WHERE "
                     "id = :plan_id AND portfolio_id = :portfolio_id");
    update.Bind(":transaction_id", ATransactionID)
        .Bind(":plan_id", APlanID)
        .Bind(":portfolio_id", GetActivePortfolioId());
    update.Execute();
}

qint64 TVTRWeeklyPlanRepository::CompleteOldestAwaitingPlan(double AActualGoldAmountCAD,
                                                            double AActualSilverAmountCAD,
                                                            double AActualGoldFineOunces,
                                                            double AActualSilverFineOunces)
{
    // An import that bought neither metal completes no plan. It returns 0 before any query runs.
    if (AActualGoldAmountCAD <= 0 && AActualSilverAmountCAD <= 0)
        return 0;

    // The oldest plan is chosen by implemented_utc, and id breaks ties between plans stamped in
    // the same millisecond. FindOldestAwaitingPlanPurchases uses the same ordering, so both
    // methods pick the same plan.
    TVTRQuery oldest(FConnection,
                     "SELECT id FROM weekly_plans WHERE portfolio_id = :portfolio_id AND status = "
                     ":status ORDER BY implemented_utc, id LIMIT 1");
    oldest.Bind(":portfolio_id", GetActivePortfolioId())
        .Bind(":status", WeeklyPlanStatusAwaitingCsv);
    if (!oldest.Next())
        return 0;
    const qint64 planId = oldest.Int64("id");

    // The update matches on id alone; that id was just taken from the active portfolio's awaiting
    // rows. Setting the completed status takes the plan out of the next oldest-awaiting search.
    TVTRQuery update(FConnection,
                     "UPDATE weekly_plans SET actual_gold_amount_cad = :actual_gold_amount_cad,    "
                     "actual_silver_amount_cad = :actual_silver_amount_cad,    "
                     "actual_gold_fine_ounces = :actual_gold_fine_ounces,    "
                     "actual_silver_fine_ounces = :actual_silver_fine_ounces,    status = "
                     ":completed_status,    completed_utc = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                     "WHERE id = :plan_id");
    update.Bind(":actual_gold_amount_cad", AActualGoldAmountCAD)
        .Bind(":actual_silver_amount_cad", AActualSilverAmountCAD)
        .Bind(":actual_gold_fine_ounces", AActualGoldFineOunces)
        .Bind(":actual_silver_fine_ounces", AActualSilverFineOunces)
        .Bind(":completed_status", WeeklyPlanStatusCompleted)
        .Bind(":plan_id", planId);
    update.Execute();
    return planId;
}

TVTRAwaitingPlanPurchases TVTRWeeklyPlanRepository::FindOldestAwaitingPlanPurchases() const
{
    // This default-constructed value is returned as it is when no plan awaits.
    TVTRAwaitingPlanPurchases purchases;
    const qint64 portfolioId = GetActivePortfolioId();
    TVTRQuery oldest(FConnection,
                     "SELECT id, implemented_utc FROM weekly_plans WHERE portfolio_id = "
                     ":portfolio_id AND status = :status ORDER BY implemented_utc, id LIMIT 1");
    oldest.Bind(":portfolio_id", portfolioId).Bind(":status", WeeklyPlanStatusAwaitingCsv);
    if (!oldest.Next())
        return purchases;
    purchases.PlanID = oldest.Int64("id");
    // This stamp is the lower bound of the buys counted for the plan.
    const QString implementedUtc = oldest.Text("implemented_utc");

    // Time stamps are all written by the engine in one fixed-width UTC form, so they
    // compare as text.
    TVTRQuery buys(FConnection,
                   "SELECT a.code AS asset_code, COUNT(*) AS buy_count, TOTAL(t.amount_cad) AS "
                   "amount_cad, TOTAL(t.fine_ounces) AS fine_ounces FROM transactions t JOIN "
                   "assets a ON a.id = t.asset_id WHERE t.portfolio_id = :portfolio_id AND "
                   "t.source = :source AND t.transaction_type = :transaction_type AND "
                   "t.created_utc >= :implemented_utc AND t.created_utc > COALESCE((SELECT "
                   "MAX(p.completed_utc) FROM weekly_plans p WHERE p.portfolio_id = :portfolio_id "
                   "AND p.status = :completed_status), '') GROUP BY a.code");
    // Only buys stored after the latest completion count, because that completion already claimed
    // the earlier buys. COALESCE to '' lets every stamp pass while no plan is completed. TOTAL
    // yields 0.0 rather than NULL for a group with no numbers.
    buys.Bind(":portfolio_id", portfolioId)
        .Bind(":source", "SGB_CSV")
        .Bind(":transaction_type", "BUY")
        .Bind(":implemented_utc", implementedUtc)
        .Bind(":completed_status", WeeklyPlanStatusCompleted);
    // GROUP BY yields one row per asset code, so amounts and ounces are assigned while counts add
    // up across the two metals. Example: 2 gold rows and 3 silver rows give a BuyCount of 5. Codes
    // other than GOLD and SILVER are skipped.
    while (buys.Next()) {
        const QString asset = buys.Text("asset_code");
        const bool gold = asset == QLatin1String("GOLD");
        if (!gold && asset != QLatin1String("SILVER"))
            continue;
        purchases.BuyCount += static_cast<int>(buys.Int64("buy_count"));
        (gold ? purchases.GoldAmountCAD : purchases.SilverAmountCAD) = buys.Double("amount_cad");
        (gold ? purchases.GoldFineOunces : purchases.SilverFineOunces) = buys.Double("fine_ounces");
    }
    return purchases;
}

qint64 TVTRWeeklyPlanRepository::FindAwaitingPlanOfContribution(qint64 ATransactionID) const
{
    // Should more than one awaiting plan share the transaction, ORDER BY id LIMIT 1 picks the
    // lowest id.
    TVTRQuery plan(FConnection,
                   "SELECT id FROM weekly_plans WHERE portfolio_id = :portfolio_id AND status = "
                   ":status AND contribution_transaction_id = :transaction_id ORDER BY id LIMIT 1");
    plan.Bind(":portfolio_id", GetActivePortfolioId())
        .Bind(":status", WeeklyPlanStatusAwaitingCsv)
        .Bind(":transaction_id", ATransactionID);
    return plan.Next() ? plan.Int64("id") : 0;
}

QList<qint64> TVTRWeeklyPlanRepository::PlansOfContribution(qint64 ATransactionID) const
{
    // Unlike FindAwaitingPlanOfContribution, this query has no status filter, so completed plans
    // are included. An empty list means no plan of the active portfolio points at the transaction.
    TVTRQuery plans(FConnection,
                    "SELECT id FROM weekly_plans WHERE portfolio_id = :portfolio_id AND "
                    "contribution_transaction_id = :transaction_id ORDER BY id");
    plans.Bind(":portfolio_id", GetActivePortfolioId()).Bind(":transaction_id", ATransactionID);
    QList<qint64> ids;
    while (plans.Next())
        ids.append(plans.Int64("id"));
    return ids;
}

void TVTRWeeklyPlanRepository::RelinkContribution(const QList<qint64> &APlanIDs,
                                                  qint64 ATransactionID)
{
    const qint64 portfolioId = GetActivePortfolioId();
    // Each id gets its own UPDATE. An id of another portfolio, or a plan whose link is no longer
    // NULL, matches no row and is passed over without error.
    for (const qint64 planId : APlanIDs) {
        TVTRQuery relink(FConnection,
                         "UPDATE weekly_plans SET contribution_transaction_id = :transaction_id "
                         "WHERE id = :plan_id AND portfolio_id = :portfolio_id AND "
                         "contribution_transaction_id IS NULL");
        relink.Bind(":transaction_id", ATransactionID)
            .Bind(":plan_id", planId)
            .Bind(":portfolio_id", portfolioId);
        relink.Execute();
    }
}

qint64 TVTRWeeklyPlanRepository::FindCompletedPlanOfPurchase(const QString &ACreatedUtc) const
{
    // Every completion claims the purchases stored before it that no earlier one claimed.
    TVTRQuery plan(FConnection,
                   "SELECT id, implemented_utc FROM weekly_plans WHERE portfolio_id = "
                   ":portfolio_id AND status = :status AND completed_utc >= :created_utc ORDER BY "
                   "completed_utc, id LIMIT 1");
    // Purchase and completion stamps are compared as text, which orders them correctly only
    // because both use the engine's fixed-width UTC form.
    plan.Bind(":portfolio_id", GetActivePortfolioId())
        .Bind(":status", WeeklyPlanStatusCompleted)
        .Bind(":created_utc", ACreatedUtc);
    // The first completion at or after the purchase is the one that claimed it. If that plan was
    // implemented after the purchase, the purchase came before the plan and belongs to none.
    // Example: a buy stored between two completions goes to the later plan only when that plan's
    // implemented_utc is not after the buy.
    if (!plan.Next() || plan.IsNull("implemented_utc")
        || plan.Text("implemented_utc") > ACreatedUtc)
        return 0;
    return plan.Int64("id");
}

qint64 TVTRWeeklyPlanRepository::DeleteAwaitingPlan(qint64 APlanID)
{
    if (APlanID <= 0)
        throw EVTRError(QStringLiteral("Select an awaiting weekly plan to remove."));
    const qint64 portfolioId = GetActivePortfolioId();

    // The contribution id is read before the delete, because the row holding it is gone
    // afterwards.
    TVTRQuery find(FConnection,
                   "SELECT contribution_transaction_id FROM weekly_plans WHERE id = :plan_id AND "
                   "portfolio_id = :portfolio_id AND status = :status");
    find.Bind(":plan_id", APlanID)
        .Bind(":portfolio_id", portfolioId)
        .Bind(":status", WeeklyPlanStatusAwaitingCsv);
    if (!find.Next())
        throw EVTRError(QStringLiteral("Only a weekly plan awaiting its SGB CSV can be removed."));
    const qint64 transactionId = find.Int64("contribution_transaction_id");

    // The DELETE repeats the status and portfolio conditions, so it cannot remove a row that
    // stopped awaiting between the SELECT and this statement.
    TVTRQuery remove(FConnection,
                     "DELETE FROM weekly_plans WHERE id = :plan_id AND portfolio_id = "
                     ":portfolio_id AND status = :status");
    remove.Bind(":plan_id", APlanID)
        .Bind(":portfolio_id", portfolioId)
        .Bind(":status", WeeklyPlanStatusAwaitingCsv);
    // Any count of changed rows other than exactly 1 is treated as a failure.
    if (remove.Execute() != 1)
        throw EVTRError(QStringLiteral("The awaiting weekly plan could not be removed."));
    return transactionId;
}

QList<TVTRWeeklyPlanRecord> TVTRWeeklyPlanRepository::LoadRecentPlans(int AMaximumCount) const
{
    // Example: 0 or -5 gives 20; 7 gives 7.
    const int limit = AMaximumCount > 0 ? AMaximumCount : DefaultRecentPlanCount;
    TVTRQuery query(
        FConnection,
        "SELECT   id,  plan_date,  base_currency,  contribution_amount,  usd_cad_rate,  "
        "gold_spot_price,  silver_spot_price,  gold_premium_per_ounce,  silver_premium_per_ounce,  "
        "current_gold_value,  current_silver_value,  current_cash_value,  "
        "recommended_gold_amount,  recommended_silver_amount,  recommended_cash_retained,  "
        "estimated_gold_fine_ounces,  estimated_silver_fine_ounces,  projected_gold_percent,  "
        "projected_silver_percent,  projected_cash_percent,  actual_gold_amount_cad,  "
        "actual_silver_amount_cad,  actual_gold_fine_ounces,  actual_silver_fine_ounces,  "
        "status,  contribution_transaction_id,  implemented_utc,  completed_utc FROM "
        "weekly_plans WHERE portfolio_id = :portfolio_id ORDER BY plan_date DESC, id DESC LIMIT "
        ":maximum_count");
    // The limit is bound as a parameter rather than pasted into the SQL text.
    query.Bind(":portfolio_id", GetActivePortfolioId()).Bind(":maximum_count", limit);

    QList<TVTRWeeklyPlanRecord> plans;
    while (query.Next()) {
        TVTRWeeklyPlanRecord plan;
        plan.ID = query.Int64("id");
        // A malformed plan_date becomes 0, so one bad row does not fail the whole load.
        plan.PlanDate = ReadPlanDate(query.Text("plan_date"));
        plan.BaseCurrency = query.Text("base_currency");
        plan.ContributionAmount = query.Double("contribution_amount");
        plan.UsdCadRate = query.Double("usd_cad_rate");
        plan.GoldSpotPrice = query.Double("gold_spot_price");
        plan.SilverSpotPrice = query.Double("silver_spot_price");
        plan.GoldPremiumPerOunce = query.Double("gold_premium_per_ounce");
        plan.SilverPremiumPerOunce = query.Double("silver_premium_per_ounce");
        plan.CurrentGoldValue = query.Double("current_gold_value");
        plan.CurrentSilverValue = query.Double("current_silver_value");
        plan.CurrentCashValue = query.Double("current_cash_value");
        plan.RecommendedGoldAmount = query.Double("recommended_gold_amount");
        plan.RecommendedSilverAmount = query.Double("recommended_silver_amount");
        plan.RecommendedCashRetained = query.Double("recommended_cash_retained");
        plan.EstimatedGoldFineOunces = query.Double("estimated_gold_fine_ounces");
        plan.EstimatedSilverFineOunces = query.Double("estimated_silver_fine_ounces");
        plan.ProjectedGoldPercent = query.Double("projected_gold_percent");
        plan.ProjectedSilverPercent = query.Double("projected_silver_percent");
        plan.ProjectedCashPercent = query.Double("projected_cash_percent");
        // BaseCurrency and UsdCadRate are filled in above and feed this conversion. Moving these
        // lines before them would convert with empty values.
        plan.ActualGoldAmount = ActualInPlanCurrency(query.Double("actual_gold_amount_cad"),
                                                     plan.BaseCurrency, plan.UsdCadRate);
        plan.ActualSilverAmount = ActualInPlanCurrency(query.Double("actual_silver_amount_cad"),
                                                       plan.BaseCurrency, plan.UsdCadRate);
        plan.ActualGoldFineOunces = query.Double("actual_gold_fine_ounces");
        plan.ActualSilverFineOunces = query.Double("actual_silver_fine_ounces");
        plan.Status = query.Text("status");
        plan.ContributionTransactionID = query.Int64("contribution_transaction_id");
        plan.ImplementedUtc = query.Text("implemented_utc");
        plan.CompletedUtc = query.Text("completed_utc");
        plans.append(plan);
    }
    return plans;
}

} // namespace vtr
