#pragma once

#include "support/qt_printers.h"

#include "core/clock.h"
#include "core/errors.h"
#include "ledger/transaction_repository.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <string>

namespace vtr::test {

template<typename F> QString ErrorOf(F &&AAction)
{
    try {
        AAction();
    } catch (const EVTRError &error) {
        return error.Message();
    }
    return {};
}

inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateToDateTime(QDate(AYear, AMonth, ADay));
}

// A valid CAD row; callers change what a case is about.
inline TVTRTransaction Row(TDateTime ADate, const char *AType, const char *AAsset, double AOunces,
                           double AAmount)
{
    TVTRTransaction row;
    row.TransactionDate = ADate;
    row.TransactionType = QString::fromLatin1(AType);
    row.AssetCode = QString::fromLatin1(AAsset);
    row.FineOunces = AOunces;
    row.TransactionCurrency = QStringLiteral("CAD");
    row.OriginalAmount = AAmount;
    return row;
}

// A fresh database whose active portfolio is the seeded one, today 17 July 2026, and a
// repository on its connection.
class LedgerTest : public AppDataTest
{
protected:
    void SetUp() override
    {
        FDatabase.Initialize();
        FRepository = std::make_unique<TVTRTransactionRepository>(
            &FDatabase.Connection(), FClock, TVTRRegionalFormat(QLocale(QStringLiteral("en_CA"))));
    }

    TVTRTransactionRepository &Repository() { return *FRepository; }

    void Exec(const char *ASql) { ExecSql(FDatabase.Connection(), ASql); }

    std::string Single(const char *ASql)
    {
        SQLite::Statement query(FDatabase.Connection(), ASql);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("<no row>");
    }

    int RowCount() { return std::stoi(Single("SELECT COUNT(*) FROM transactions")); }

    qint64 Add(const TVTRTransaction &ARow) { return Repository().AddTransaction(ARow); }

    // Portfolio 7 ("Other"), made by hand, with a contribution, a gold purchase dated before
    // every row of the active portfolio, and a sale; returns the id of its purchase.
    qint64 AddOtherPortfolio()
    {
        Exec("INSERT INTO portfolios (id, name) VALUES (7, 'Other');"
             "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
             "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
             "cash_effect_cad, source, external_id) SELECT 7, '2001-01-01', 'CONTRIBUTION', id, "
             "0, 'CAD', 90000, 90000, 90000, 'SGB_CSV', 'OTHER-1' FROM assets WHERE code = "
             "'CASH';"
             "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
             "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
             "cash_effect_cad) SELECT 7, '2001-01-02', 'SELL', id, 3, 'CAD', 9000, 9000, 9000 "
             "FROM assets WHERE code = 'GOLD';"
             "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
             "asset_id, fine_ounces, transaction_currency, original_amount, amount_cad, "
             "cash_effect_cad) SELECT 7, '2001-01-01', 'BUY', id, 30, 'CAD', 60000, 60000, "
             "-60000 FROM assets WHERE code = 'GOLD'");
        return std::stoll(Single("SELECT MAX(id) FROM transactions WHERE portfolio_id = 7"));
    }

    void RemoveActivePortfolioSetting()
    {
        Exec("DELETE FROM app_settings WHERE setting_key = 'active_portfolio_id'");
    }

    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    TVTRDatabase FDatabase {FClock};
    std::unique_ptr<TVTRTransactionRepository> FRepository;
};

} // namespace vtr::test
