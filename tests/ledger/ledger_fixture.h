#pragma once

#include "support/qt_printers.h"

#include "core/clock.h"
#include "core/errors.h"
#include "ledger/ledger_rows.h"
#include "ledger/transaction_repository.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vtr::test {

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

// A row as the ledger holds it after it was stored: its id, CAD value and source set.
inline TVTRTransaction Stored(qint64 AId, TDateTime ADate, const char *AType, const char *AAsset,
                              double AOunces, const char *ACurrency, double AAmount,
                              double AAmountCAD, const char *ASource, const char *ADescription)
{
    TVTRTransaction row;
    row.ID = AId;
    row.TransactionDate = ADate;
    row.TransactionType = QLatin1String(AType);
    row.AssetCode = QLatin1String(AAsset);
    row.FineOunces = AOunces;
    row.TransactionCurrency = QLatin1String(ACurrency);
    row.OriginalAmount = AAmount;
    row.AmountCAD = AAmountCAD;
    row.Source = QLatin1String(ASource);
    row.Description = QString::fromUtf8(ADescription);
    return row;
}

// A held ledger of ARows, which must come newest first.
inline std::shared_ptr<const TVTRLedgerRows> LedgerOf(const QList<TVTRTransaction> &ARows)
{
    auto ledger = std::make_shared<TVTRLedgerRows>();
    for (const TVTRTransaction &row : ARows)
        ledger->Append(row);
    return ledger;
}

inline std::vector<std::pair<const char *, double>> SummaryFields(const TVTRPortfolioSummary &S)
{
    return {
        {"GoldFineOunces", S.GoldFineOunces},
        {"SilverFineOunces", S.SilverFineOunces},
        {"GoldCostBaseCAD", S.GoldCostBaseCAD},
        {"SilverCostBaseCAD", S.SilverCostBaseCAD},
        {"CashBalanceCAD", S.CashBalanceCAD},
        {"RealizedGainCAD", S.RealizedGainCAD},
        {"RealizedGainYtdCAD", S.RealizedGainYtdCAD},
        {"RealizedDisposalCountYtd", S.RealizedDisposalCountYtd},
        {"ContributionsCAD", S.ContributionsCAD},
        {"WithdrawalsCAD", S.WithdrawalsCAD},
        {"NetContributionsCAD", S.NetContributionsCAD},
        {"GoldMarketValue", S.GoldMarketValue},
        {"SilverMarketValue", S.SilverMarketValue},
        {"CashBalance", S.CashBalance},
        {"GoldCostBase", S.GoldCostBase},
        {"SilverCostBase", S.SilverCostBase},
        {"RealizedGain", S.RealizedGain},
        {"RealizedGainYtd", S.RealizedGainYtd},
        {"Contributions", S.Contributions},
        {"Withdrawals", S.Withdrawals},
        {"NetContributions", S.NetContributions},
        {"InvestmentGain", S.InvestmentGain},
        {"InvestmentReturnPercent", S.InvestmentReturnPercent},
        {"GoldUnrealizedGain", S.GoldUnrealizedGain},
        {"SilverUnrealizedGain", S.SilverUnrealizedGain},
        {"TotalMarketValue", S.TotalMarketValue},
        {"TotalCostBase", S.TotalCostBase},
        {"GoldAllocationPercent", S.GoldAllocationPercent},
        {"SilverAllocationPercent", S.SilverAllocationPercent},
        {"CashAllocationPercent", S.CashAllocationPercent},
    };
}

// Every field, exactly: the calculation applies no rounding, so the expected values are
// worked out with the same operations in the same order.
inline void ExpectSummary(const TVTRPortfolioSummary &AActual,
                          const TVTRPortfolioSummary &AExpected)
{
    const auto actual = SummaryFields(AActual);
    const auto expected = SummaryFields(AExpected);
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].second, expected[i].second) << actual[i].first;
}

// Stores a CAD row of the active portfolio exactly as given, date text included, the way
// a hand edit of the database would.
inline void InsertStoredRow(SQLite::Database &AConnection, const char *AStoredDate,
                            const char *AType, const char *AAsset, double AOunces, double AAmount)
{
    const std::string type(AType);
    const bool cashOut = type == "BUY" || type == "WITHDRAWAL";
    SQLite::Statement insert(
        AConnection,
        "INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, asset_id, "
        "fine_ounces, transaction_currency, original_amount, amount_cad, cash_effect_cad) "
        "SELECT 1, ?, ?, id, ?, 'CAD', ?, ?, ? FROM assets WHERE code = ?");
    insert.bind(1, AStoredDate);
    insert.bind(2, type);
    insert.bind(3, AOunces);
    insert.bind(4, AAmount);
    insert.bind(5, AAmount);
    insert.bind(6, cashOut ? -AAmount : AAmount);
    insert.bind(7, AAsset);
    insert.exec();
}

// A ledger with every case a replay of it across the weekday closes from December 2023 to
// February 2024 must get right: rows on weekends and on the 1 January holiday, a year end
// between Friday 29 December and Tuesday 2 January, a sale before a purchase and a purchase
// before a sale of one metal on one day, a US-dollar row, sales stored by hand with a time
// part (on a Tuesday and on the Friday before the year end), and withdrawals that take the
// net invested capital below zero.
inline void AddReplayLedger(TVTRTransactionRepository &ARepository, SQLite::Database &AConnection)
{
    const auto add = [&](const TVTRTransaction &ARow) { ARepository.AddTransaction(ARow); };
    add(Row(Day(2023, 12, 1), "CONTRIBUTION", "CASH", 0, 20000));
    add(Row(Day(2023, 12, 1), "BUY", "GOLD", 2, 4400));
    add(Row(Day(2023, 12, 2), "BUY", "SILVER", 150, 4950.5)); // Saturday
    add(Row(Day(2023, 12, 3), "SELL", "GOLD", 0.5, 1210)); // Sunday
    // A sale at the average cost of 1.5 oz, then a purchase that changes it.
    add(Row(Day(2023, 12, 5), "SELL", "GOLD", 1, 2300));
    add(Row(Day(2023, 12, 5), "BUY", "GOLD", 1, 2250));
    TVTRTransaction usd = Row(Day(2023, 12, 12), "BUY", "GOLD", 1, 1900);
    usd.TransactionCurrency = QStringLiteral("USD");
    usd.CadPerUsdRate = 1.3512;
    add(usd);
    InsertStoredRow(AConnection, "2023-12-19T10:00:00", "SELL", "SILVER", 20, 700);
    add(Row(Day(2023, 12, 19), "CONTRIBUTION", "CASH", 0, 750.25));
    InsertStoredRow(AConnection, "2023-12-29T15:30:00", "SELL", "GOLD", 0.25, 620.4);
    add(Row(Day(2023, 12, 29), "BUY", "SILVER", 5, 130));
    add(Row(Day(2023, 12, 30), "SELL", "SILVER", 10, 350)); // Saturday, last year
    add(Row(Day(2024, 1, 1), "SELL", "SILVER", 30, 950)); // a holiday without closes
    add(Row(Day(2024, 1, 2), "WITHDRAWAL", "CASH", 0, 2500));
    // A purchase, then a sale at the new average cost.
    add(Row(Day(2024, 1, 9), "BUY", "SILVER", 40, 1010));
    add(Row(Day(2024, 1, 9), "SELL", "SILVER", 15, 460));
    add(Row(Day(2024, 2, 14), "WITHDRAWAL", "CASH", 0, 30000));
}

// Weekdays from AFrom to ATo without the holidays of December 2023 and January 2024, as
// the market data service has closes for them.
inline std::vector<QDate> TradingDays(const QDate &AFrom, const QDate &ATo)
{
    std::vector<QDate> days;
    for (QDate day = AFrom; day <= ATo; day = day.addDays(1))
        if (day.dayOfWeek() <= 5 && day != QDate(2023, 12, 25) && day != QDate(2023, 12, 26)
            && day != QDate(2024, 1, 1))
            days.push_back(day);
    return days;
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
