/*
 * Shared setup for the planning tests: builders for a plan input and result with fixed numbers,
 * and a test base that opens an initialized database with the transaction and weekly plan
 * repositories on its connection. Tests write through the repositories or through raw SQL with
 * Exec, and read values back as text through Single, Count and PlanColumn, which turn a missing
 * row or NULL into marker strings.
 */
#pragma once

#include "support/qt_printers.h"

#include "core/clock.h"
#include "core/errors.h"
#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vtr::test {

// A calculated CAD plan of 17 July 2026 as the engine would hand it over; callers change
// the buys and the contribution a case is about.
inline TVTRWeeklyPlanInput PlanInput(double AContribution = 250)
{
    // Only the target percents are set; the minimum and maximum bands are left as constructed.
    TVTRWeeklyPlanInput input;
    input.PlanDate = Day(2026, 7, 17);
    input.BaseCurrency = QStringLiteral("CAD");
    // Holdings total 1000 + 500 + 300 = 1800 before the contribution.
    input.CurrentGoldValue = 1000;
    input.CurrentSilverValue = 500;
    input.CurrentCashValue = 300;
    input.PlannedContribution = AContribution;
    input.GoldPrice = 3500;
    input.SilverPrice = 40;
    input.GoldPremiumPerOunce = 71.04;
    input.SilverPremiumPerOunce = 1.42;
    input.GoldTargetPercent = 40;
    input.SilverTargetPercent = 40;
    input.CashTargetPercent = 20;
    return input;
}

inline TVTRWeeklyPlanResult PlanResult(double AGoldBuy, double ASilverBuy)
{
    TVTRWeeklyPlanResult result;
    result.GoldBuyAmount = AGoldBuy;
    result.SilverBuyAmount = ASilverBuy;
    // 550 is the 300 of cash plus the default 250 contribution, so with PlanInput(250) the buys
    // and the cash retained add up to the cash available.
    result.CashRetainedAmount = 550 - AGoldBuy - ASilverBuy;
    // Ounces divide each buy by price plus premium: 3500 + 71.04 = 3571.04 for gold and 40 + 1.42
    // = 41.42 for silver.
    result.EstimatedGoldFineOunces = AGoldBuy / 3571.04;
    result.EstimatedSilverFineOunces = ASilverBuy / 41.42;
    // The projected percents are fixed and sum to 100 whatever the buys.
    result.ProjectedGoldPercent = 49.5;
    result.ProjectedSilverPercent = 30.25;
    result.ProjectedCashPercent = 20.25;
    return result;
}

// A fresh database (seeded CAD portfolio and policy), today 17 July 2026, and both
// repositories on its connection.
class PlanningTest : public AppDataTest
{
protected:
    void SetUp() override
    {
        // Initialize runs before the repositories are built on the connection; the transaction
        // repository also takes the fixed clock.
        FDatabase.Initialize();
        FTransactions
            = std::make_unique<TVTRTransactionRepository>(&FDatabase.Connection(), FClock);
        FPlans = std::make_unique<TVTRWeeklyPlanRepository>(&FDatabase.Connection());
    }

    SQLite::Database &Connection() { return FDatabase.Connection(); }
    TVTRTransactionRepository &Transactions() { return *FTransactions; }
    TVTRWeeklyPlanRepository &Plans() { return *FPlans; }

    void Exec(const char *ASql) { ExecSql(Connection(), ASql); }

    std::string Single(const std::string &ASql)
    {
        SQLite::Statement query(Connection(), ASql);
        // Returns markers instead of failing, so a missing row or a NULL can be compared as text
        // in EXPECT_EQ.
        if (!query.executeStep())
            return "<no row>";
        return query.getColumn(0).isNull() ? "<null>" : query.getColumn(0).getString();
    }

    int Count(const char *ATable)
    {
        // COUNT(*) always yields one row, so stoi receives a number.
        return std::stoi(Single(std::string("SELECT COUNT(*) FROM ") + ATable));
    }

    std::string PlanColumn(qint64 APlanID, const char *AColumn)
    {
        return Single(std::string("SELECT ") + AColumn
                      + " FROM weekly_plans WHERE id = " + std::to_string(APlanID));
    }

    // A cash contribution of the active portfolio in CAD.
    qint64 AddContribution(double AAmount)
    {
        TVTRTransaction row;
        row.TransactionDate = Day(2026, 7, 1);
        row.TransactionType = QStringLiteral("CONTRIBUTION");
        row.AssetCode = QStringLiteral("CASH");
        row.TransactionCurrency = QStringLiteral("CAD");
        row.OriginalAmount = AAmount;
        return Transactions().AddTransaction(row);
    }

    // Portfolio 7 ("Other") with one contribution; returns that transaction's id.
    qint64 AddOtherPortfolio()
    {
        // Raw SQL with a fixed id of 7 puts the row in a portfolio other than the active one;
        // asset_id is looked up from the CASH asset.
        Exec("INSERT INTO portfolios (id, name) VALUES (7, 'Other');"
             "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
             "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
             "cash_effect_cad) SELECT 7, '2026-01-01', 'CONTRIBUTION', id, 0, 'CAD', 900, 900, "
             "900 FROM assets WHERE code = 'CASH'");
        // The newest row of portfolio 7 is the contribution just inserted.
        return std::stoll(Single("SELECT MAX(id) FROM transactions WHERE portfolio_id = 7"));
    }

    // Declared before FDatabase because members are built in declaration order and FDatabase is
    // constructed with this clock.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    TVTRDatabase FDatabase {FClock};
    // Held by pointer because they are built in SetUp, after the database is initialized.
    std::unique_ptr<TVTRTransactionRepository> FTransactions;
    std::unique_ptr<TVTRWeeklyPlanRepository> FPlans;
};

} // namespace vtr::test
