/*
 * Checks TVTRTransactionRepository against a test database, together with the free functions
 * IsMetalAsset and TransactionTypeDisplayName. The tests cover the order in which validation rules
 * are applied and the sale tolerance, and how codes, CAD amounts and text fields are normalised
 * when stored. They also cover duplicate detection by source and external id, deletion and loading
 * limited to the active portfolio, dates read the same in any time zone, and the errors for bad
 * stored dates, a missing asset row and a missing active portfolio. Most tests use LedgerTest
 * helpers such as Add, Row, Single and Repository, and expect a refused call to leave the table
 * unchanged.
 */
#include "ledger_fixture.h"
#include "support/scoped_time_zone.h"

#include <QByteArray>

#include <cstdlib>
#include <functional>
#include <limits>
#include <time.h>

namespace vtr {
namespace {

using test::Day;
using test::ErrorOf;
using test::Row;

// The fixture adds nothing, so the tests get LedgerTest's database and helpers as they are.
class TransactionRepositoryTest : public test::LedgerTest
{
};

TEST(TransactionTypesTest, MetalAssetsAndDisplayNames)
{
    // Matching ignores case but not blanks, so " GOLD" is not a metal.
    EXPECT_TRUE(IsMetalAsset(QStringLiteral("GOLD")));
    EXPECT_TRUE(IsMetalAsset(QStringLiteral("silver")));
    EXPECT_FALSE(IsMetalAsset(QStringLiteral("CASH")));
    EXPECT_FALSE(IsMetalAsset(QStringLiteral(" GOLD")));

    struct TCase
    {
        const char *Type;
        const char *Name;
    };
    // Known types map to a title-case name whatever their case; an unknown or padded type is
    // returned unchanged.
    const TCase cases[] = {
        {"BUY", "Buy"},
        {"sell", "Sell"},
        {"Contribution", "Contribution"},
        {"WITHDRAWAL", "Withdrawal"},
        {"TRANSFER", "TRANSFER"},
        {" buy", " buy"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Type);
        EXPECT_EQ(TransactionTypeDisplayName(QString::fromLatin1(row.Type)),
                  QString::fromLatin1(row.Name));
    }
}

TEST(TransactionRepositoryConstructionTest, RequiresAConnection)
{
    const TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(9, 30)));
    // A null connection is refused when the repository is built, before any call is made.
    EXPECT_EQ(ErrorOf([&] { TVTRTransactionRepository repository(nullptr, clock); }),
              QStringLiteral("A database connection is required."));
}

TEST_F(TransactionRepositoryTest, ValidationRunsInOrderAndWritesNothing)
{
    // The other portfolio's rows are present so that the sale case can show they do not count
    // toward the holding.
    test::LedgerTest::AddOtherPortfolio();
    // After these rows the active portfolio holds 1.5 oz of gold.
    Add(Row(Day(2026, 1, 2), "CONTRIBUTION", "CASH", 0, 10000));
    Add(Row(Day(2026, 1, 3), "BUY", "GOLD", 1, 2000));
    Add(Row(Day(2026, 1, 4), "BUY", "GOLD", 0.5, 1000));
    const int before = RowCount();

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const QString sale = QStringLiteral("The sale exceeds the available %1 holding of %2 fine oz.");
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QString amount
        = QStringLiteral("The transaction amount must be between 0.01 and 1,000,000,000.");
    const QString ounces = QStringLiteral("Fine ounces must be between 0.00000001 and 1,000,000.");
    struct TCase
    {
        const char *Name;
        std::function<void(TVTRTransaction &)> Change;
        QString Message;
    };
    // Each case breaks two rules, and the message shows which rule is checked first. The order is:
    // date, type, currency, amount sign, amount range, fee sign, fee range, USD rate, rate range,
    // metal asset for buys and sales, ounces sign, ounces range, the cash rules, and last the
    // holding. NaN fails the greater-than-zero check. Values such as 1e-320 and infinity are
    // positive but out of range.
    const TCase cases[] = {
        {"no date before a bad type",
         [](TVTRTransaction &t) {
             t.TransactionDate = 0;
             t.TransactionType = QStringLiteral("TRADE");
         },
         QStringLiteral("A transaction date is required.")},
        {"negative date", [](TVTRTransaction &t) { t.TransactionDate = -3; },
         QStringLiteral("A transaction date is required.")},
        {"a time on day 0", [](TVTRTransaction &t) { t.TransactionDate = 0.5; },
         QStringLiteral("A transaction date is required.")},
        {"date beyond year 9999", [](TVTRTransaction &t) { t.TransactionDate = 3e6; },
         QStringLiteral("A transaction date is required.")},
        {"bad type before a bad currency",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("TRADE");
             t.TransactionCurrency = QStringLiteral("EUR");
         },
         QStringLiteral("The transaction type is invalid.")},
        {"bad currency before a zero amount",
         [](TVTRTransaction &t) {
             t.TransactionCurrency = QStringLiteral("EUR");
             t.OriginalAmount = 0;
         },
         QStringLiteral("Transaction currency must be CAD or USD.")},
        {"zero amount before negative fees",
         [](TVTRTransaction &t) {
             t.OriginalAmount = 0;
             t.FeeAmount = -1;
         },
         QStringLiteral("The transaction amount must be greater than zero.")},
        {"negative amount", [](TVTRTransaction &t) { t.OriginalAmount = -5; },
         QStringLiteral("The transaction amount must be greater than zero.")},
        {"amount not a number", [](TVTRTransaction &t) { t.OriginalAmount = nan; },
         QStringLiteral("The transaction amount must be greater than zero.")},
        {"an amount of 1e308 before negative fees",
         [](TVTRTransaction &t) {
             t.OriginalAmount = 1e308;
             t.FeeAmount = -1;
         },
         amount},
        {"an amount of 1e-320", [](TVTRTransaction &t) { t.OriginalAmount = 1e-320; }, amount},
        {"an infinite amount", [](TVTRTransaction &t) { t.OriginalAmount = inf; }, amount},
        {"negative fees before a missing rate",
         [](TVTRTransaction &t) {
             t.FeeAmount = -0.01;
             t.TransactionCurrency = QStringLiteral("USD");
         },
         QStringLiteral("Fees cannot be negative.")},
        {"fees of 1e308 before a missing rate",
         [](TVTRTransaction &t) {
             t.FeeAmount = 1e308;
             t.TransactionCurrency = QStringLiteral("USD");
         },
         QStringLiteral("Fees must be 0 or between 0.01 and 1,000,000,000.")},
        {"fees of 1e-320", [](TVTRTransaction &t) { t.FeeAmount = 1e-320; },
         QStringLiteral("Fees must be 0 or between 0.01 and 1,000,000,000.")},
        {"USD without a rate before the wrong asset",
         [](TVTRTransaction &t) {
             t.TransactionCurrency = QStringLiteral(" usd ");
             t.AssetCode = QStringLiteral("CASH");
         },
         QStringLiteral("A CAD per USD exchange rate is required for USD transactions.")},
        {"USD with a negative rate",
         [](TVTRTransaction &t) {
             t.TransactionCurrency = QStringLiteral("USD");
             t.CadPerUsdRate = -1.3;
         },
         QStringLiteral("A CAD per USD exchange rate is required for USD transactions.")},
        {"USD at a rate of 1e308 before the wrong asset",
         [](TVTRTransaction &t) {
             t.TransactionCurrency = QStringLiteral("USD");
             t.CadPerUsdRate = 1e308;
             t.AssetCode = QStringLiteral("CASH");
         },
         QStringLiteral("The CAD per USD exchange rate must be between 0.1 and 10.")},
        {"buy of cash before its ounces",
         [](TVTRTransaction &t) {
             t.AssetCode = QStringLiteral("CASH");
             t.FineOunces = 0;
         },
         QStringLiteral("Buy and sell transactions must use Gold or Silver.")},
        {"sale of an unknown asset",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("SELL");
             t.AssetCode = QStringLiteral("PLATINUM");
         },
         QStringLiteral("Buy and sell transactions must use Gold or Silver.")},
        {"buy of no ounces", [](TVTRTransaction &t) { t.FineOunces = 0; },
         QStringLiteral("Fine ounces must be greater than zero for a metal transaction.")},
        {"sale of negative ounces before the holding",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("SELL");
             t.FineOunces = -1;
         },
         QStringLiteral("Fine ounces must be greater than zero for a metal transaction.")},
        {"buy of 1e308 ounces", [](TVTRTransaction &t) { t.FineOunces = 1e308; }, ounces},
        {"sale of 1e-320 ounces before the holding",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("SELL");
             t.FineOunces = 1e-320;
         },
         ounces},
        {"contribution holding 1e308 ounces",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("CONTRIBUTION");
             t.AssetCode = QStringLiteral("CASH");
             t.FineOunces = 1e308;
         },
         QStringLiteral("Fine ounces must be 0 or between 0.00000001 and 1,000,000.")},
        {"contribution of gold",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("CONTRIBUTION");
             t.AssetCode = QStringLiteral("GOLD");
         },
         QStringLiteral("Contributions and withdrawals must use the Cash asset.")},
        {"withdrawal of silver",
         [](TVTRTransaction &t) {
             t.TransactionType = QStringLiteral("withdrawal");
             t.AssetCode = QStringLiteral("SILVER");
         },
         QStringLiteral("Contributions and withdrawals must use the Cash asset.")},
        {"sale beyond the gold held (other portfolios do not count)",
         [](TVTRTransaction &t) {
             // 1.50000002 exceeds the 1.5 oz held by 2e-8, beyond the tolerance tested below, and
             // the holding is printed with 8 decimals.
             t.TransactionType = QStringLiteral("SELL");
             t.FineOunces = 1.50000002;
         },
         sale.arg(QStringLiteral("gold"), QStringLiteral("1.50000000"))},
        {"sale of silver never bought",
         [](TVTRTransaction &t) {
             // The padded, lower-case type and asset are still read as a silver sale, and no
             // silver was bought.
             t.TransactionType = QStringLiteral(" sell");
             t.AssetCode = QStringLiteral("silver ");
             t.FineOunces = 0.1;
         },
         sale.arg(QStringLiteral("silver"), QStringLiteral("0.00000000"))},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // This base row passes every rule, so each change alone decides the error.
        TVTRTransaction transaction = Row(Day(2026, 2, 1), "BUY", "GOLD", 1, 100);
        row.Change(transaction);
        EXPECT_EQ(ErrorOf([&] { Add(transaction); }), row.Message);
    }
    // No refused row was written.
    EXPECT_EQ(RowCount(), before);
}

TEST_F(TransactionRepositoryTest, SaleToleranceAgainstTodaysHolding)
{
    // 0.1 + 0.2 is not 0.3 in binary: the tolerance keeps the whole holding sellable.
    Add(Row(Day(2026, 6, 1), "BUY", "SILVER", 0.1, 5));
    Add(Row(Day(2026, 6, 2), "BUY", "SILVER", 0.2, 10));
    Add(Row(Day(2026, 6, 3), "BUY", "GOLD", 2.25, 6000));
    // The asset code is matched without regard to case.
    EXPECT_EQ(Repository().GetHoldingFineOunces(QStringLiteral("gold")), 2.25);

    struct TCase
    {
        const char *Asset;
        double Ounces;
        QString Message;
    };
    const QString refused
        = QStringLiteral("The sale exceeds the available gold holding of 2.25000000 fine oz.");
    // Up to 0.00000001 oz over the 2.25 oz held is accepted; 0.00000002 over is refused.
    const TCase cases[] = {
        {"SILVER", 0.3, {}},           {"GOLD", 2.25, {}},
        {"GOLD", 2.250000005, {}},     {"GOLD", 2.25000001, {}},
        {"GOLD", 2.25000002, refused}, {"GOLD", 3, refused},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Ounces);
        // Dated before every purchase: measured against today's total all the same.
        const TVTRTransaction sale = Row(Day(2026, 1, 1), "SELL", row.Asset, row.Ounces, 100);
        // ValidateTransaction writes nothing; an empty message means the row passed.
        EXPECT_EQ(ErrorOf([&] { Repository().ValidateTransaction(sale); }), row.Message);
    }

    // The holding is printed in the user's own number format.
    const TVTRTransactionRepository german(&FDatabase.Connection(), FClock,
                                           TVTRRegionalFormat(QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(
        ErrorOf([&] { german.ValidateTransaction(Row(Day(2026, 1, 1), "SELL", "GOLD", 3, 100)); }),
        QStringLiteral("The sale exceeds the available gold holding of 2,25000000 fine oz."));

    // The accepted sale is stored at full precision, not rounded to 8 decimals.
    EXPECT_GT(Add(Row(Day(2026, 1, 1), "SELL", "GOLD", 2.250000005, 7000)), 0);
    EXPECT_EQ(Single("SELECT fine_ounces FROM transactions WHERE transaction_type = 'SELL'"),
              "2.250000005");
}

TEST_F(TransactionRepositoryTest, StoresNormalisedCodesAndCadAmounts)
{
    // Cash and 10 oz of gold are added first, so the sale cases pass the holding check.
    Add(Row(Day(2026, 1, 1), "CONTRIBUTION", "CASH", 0, 100000));
    Add(Row(Day(2026, 1, 1), "BUY", "GOLD", 10, 20000));

    struct TCase
    {
        const char *Name;
        const char *Type;
        const char *Asset;
        const char *Currency;
        double Amount;
        double Rate;
        const char *Stored; // type,asset,currency,amount_cad,cash_effect_cad,rate
    };
    // amount_cad is the amount times the rate for USD and the amount itself for CAD. The cash
    // effect is negative for buys and withdrawals and positive for sales and contributions. A CAD
    // row stores a NULL rate even when one is given. For example, 100 USD at 1.35 stores 135.0 and
    // -135.0, and a 2000 USD sale at 1.25 stores 2500.0 and 2500.0.
    const TCase cases[] = {
        {"USD purchase", "BUY", "GOLD", "USD", 100.00, 1.35, "BUY,GOLD,USD,135.0,-135.0,1.35"},
        {"padded lower-case codes", " buy ", " gold", "usd", 100.00, 1.35,
         "BUY,GOLD,USD,135.0,-135.0,1.35"},
        {"CAD purchase ignores a rate", "BUY", "SILVER", "CAD", 250, 1.4,
         "BUY,SILVER,CAD,250.0,-250.0,null"},
        {"sale", "sell", "GOLD", "CAD", 2500, 0, "SELL,GOLD,CAD,2500.0,2500.0,null"},
        {"USD sale", "SELL", "GOLD", "USD", 2000, 1.25, "SELL,GOLD,USD,2500.0,2500.0,1.25"},
        {"contribution", "Contribution", "cash", "CAD", 200, 0,
         "CONTRIBUTION,CASH,CAD,200.0,200.0,null"},
        {"withdrawal", "WITHDRAWAL", "CASH", "CAD", 75.5, 0, "WITHDRAWAL,CASH,CAD,75.5,-75.5,null"},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRTransaction transaction
            = Row(Day(2026, 3, 1), row.Type, row.Asset,
                  IsMetalAsset(QString::fromLatin1(row.Asset).trimmed()) ? 1 : 0, row.Amount);
        transaction.TransactionCurrency = QString::fromLatin1(row.Currency);
        transaction.CadPerUsdRate = row.Rate;
        // The values set here must not reach the table; the stored CAD amounts are computed from
        // the amount and the rate.
        transaction.AmountCAD = 999999; // ignored
        transaction.CashEffectCAD = 999999;
        const qint64 id = Add(transaction);
        // The returned id is the row just inserted.
        EXPECT_EQ(Single("SELECT MAX(id) FROM transactions"), std::to_string(id));
        EXPECT_EQ(Single("SELECT transaction_type || ',' || a.code || ',' || "
                         "transaction_currency || ',' || amount_cad || ',' || cash_effect_cad || "
                         "',' || IFNULL(cad_per_usd_rate, 'null') FROM transactions t JOIN assets "
                         "a ON a.id = t.asset_id ORDER BY t.id DESC LIMIT 1"),
                  row.Stored);
    }
}

TEST_F(TransactionRepositoryTest, StoredTextFields)
{
    TVTRTransaction contribution = Row(Day(2026, 3, 1) + 0.75, "CONTRIBUTION", "CASH", 0, 200);
    contribution.Description = QStringLiteral("  Week 9  ");
    contribution.Source = QStringLiteral("  ");
    contribution.ExternalID = QStringLiteral("   ");
    Add(contribution);
    // Only the date of the day is stored, and the 0.75 of a day is dropped. A blank source becomes
    // MANUAL, a blank external id becomes NULL, and the description is trimmed.
    EXPECT_EQ(Single("SELECT transaction_date || '|' || source || '|' || IFNULL(external_id, "
                     "'null') || '|' || description || '|' || fine_ounces || '|' || fee_amount "
                     "FROM transactions"),
              "2026-03-01|MANUAL|null|Week 9|0.0|0.0");

    TVTRTransaction plan = Row(Day(2026, 3, 2), "CONTRIBUTION", "CASH", 0, 200);
    plan.Source = QStringLiteral(" WEEKLY_PLAN ");
    plan.ExternalID = QStringLiteral(" plan-12 ");
    plan.FeeAmount = 1.5;
    Add(plan);
    // Source and external id are trimmed before they are stored.
    EXPECT_EQ(Single("SELECT source || '|' || external_id || '|' || fee_amount FROM "
                     "transactions ORDER BY id DESC LIMIT 1"),
              "WEEKLY_PLAN|plan-12|1.5");
}

TEST_F(TransactionRepositoryTest, DuplicatesBySourceAndExternalId)
{
    test::LedgerTest::AddOtherPortfolio();
    TVTRTransaction imported = Row(Day(2026, 4, 1), "CONTRIBUTION", "CASH", 0, 500);
    imported.Source = QStringLiteral("SGB_CSV");
    imported.ExternalID = QStringLiteral("T-1");
    const qint64 first = Add(imported);
    EXPECT_GT(first, 0);

    // Padded copies of the stored source and id still match. Add returns 0 for a duplicate and
    // stores nothing, even though the amount changed.
    imported.Source = QStringLiteral(" SGB_CSV ");
    imported.ExternalID = QStringLiteral(" T-1 ");
    imported.OriginalAmount = 600;
    EXPECT_EQ(Add(imported), 0);
    EXPECT_EQ(Single("SELECT COUNT(*) || ',' || SUM(amount_cad) FROM transactions WHERE "
                     "portfolio_id = 1"),
              "1,500.0");

    // Blanks around the external id are ignored, but both the source and the id are matched
    // case-sensitively.
    EXPECT_TRUE(
        Repository().ExternalTransactionExists(QStringLiteral("SGB_CSV"), QStringLiteral("T-1 ")));
    EXPECT_FALSE(
        Repository().ExternalTransactionExists(QStringLiteral("sgb_csv"), QStringLiteral("T-1")));
    EXPECT_FALSE(
        Repository().ExternalTransactionExists(QStringLiteral("SGB_CSV"), QStringLiteral("t-1")));
    // Portfolio 7 holds SGB_CSV/OTHER-1; the active portfolio does not.
    EXPECT_FALSE(Repository().ExternalTransactionExists(QStringLiteral("SGB_CSV"),
                                                        QStringLiteral("OTHER-1")));
    imported.ExternalID = QStringLiteral("OTHER-1");
    // Because only the active portfolio is searched, OTHER-1 is stored here too.
    EXPECT_GT(Add(imported), 0);

    // The same external id from another source is another row.
    imported.Source = QStringLiteral("WEEKLY_PLAN");
    imported.ExternalID = QStringLiteral("T-1");
    EXPECT_GT(Add(imported), 0);

    // A row without a source is stored as MANUAL, and is found there when repeated.
    imported.Source.clear();
    imported.ExternalID = QStringLiteral("M-1");
    EXPECT_GT(Add(imported), 0);
    EXPECT_EQ(Add(imported), 0);
    EXPECT_TRUE(
        Repository().ExternalTransactionExists(QStringLiteral("MANUAL"), QStringLiteral("M-1")));

    // Hand-entered rows without an external id are never duplicates.
    TVTRTransaction manual = Row(Day(2026, 4, 1), "CONTRIBUTION", "CASH", 0, 500);
    EXPECT_GT(Add(manual), 0);
    EXPECT_GT(Add(manual), 0);
    EXPECT_FALSE(Repository().ExternalTransactionExists(QStringLiteral("MANUAL"), QString()));
    // The six rows are T-1, OTHER-1, the WEEKLY_PLAN T-1, M-1 and the two manual rows.
    EXPECT_EQ(Single("SELECT COUNT(*) FROM transactions WHERE portfolio_id = 1"), "6");
}

TEST_F(TransactionRepositoryTest, DeletesOnlyRowsOfTheActivePortfolio)
{
    // The returned id belongs to a row of portfolio 7, which holds three rows.
    const qint64 otherId = test::LedgerTest::AddOtherPortfolio();
    const qint64 own = Add(Row(Day(2026, 4, 1), "CONTRIBUTION", "CASH", 0, 500));

    struct TCase
    {
        qint64 Id;
        QString Message;
    };
    // A non-positive id is refused as no selection. An id that is unknown, or that belongs to
    // another portfolio, cannot be deleted.
    const TCase cases[] = {
        {0, QStringLiteral("Select a transaction to delete.")},
        {-4, QStringLiteral("Select a transaction to delete.")},
        {own + 100, QStringLiteral("The selected transaction could not be deleted.")},
        {otherId, QStringLiteral("The selected transaction could not be deleted.")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Id);
        EXPECT_EQ(ErrorOf([&] { Repository().DeleteTransaction(row.Id); }), row.Message);
    }
    EXPECT_EQ(Single("SELECT COUNT(*) FROM transactions WHERE portfolio_id = 7"), "3");

    // Deleting its own row empties portfolio 1 and leaves portfolio 7 untouched.
    Repository().DeleteTransaction(own);
    EXPECT_EQ(Single("SELECT COUNT(*) FROM transactions WHERE portfolio_id = 1"), "0");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM transactions WHERE portfolio_id = 7"), "3");
}

TEST_F(TransactionRepositoryTest, LoadsNewestFirstWithEveryField)
{
    test::LedgerTest::AddOtherPortfolio();
    const qint64 early = Add(Row(Day(2026, 1, 5), "CONTRIBUTION", "CASH", 0, 5000));
    TVTRTransaction usd = Row(Day(2026, 2, 10), "BUY", "GOLD", 1.25, 3000);
    usd.TransactionCurrency = QStringLiteral("USD");
    usd.CadPerUsdRate = 1.36;
    usd.FeeAmount = 12.5;
    usd.Source = QStringLiteral("SGB_CSV");
    usd.ExternalID = QStringLiteral("SGB-77");
    usd.Description = QStringLiteral(" Maple Leaf ");
    const qint64 first = Add(usd);
    const qint64 second = Add(Row(Day(2026, 2, 10), "WITHDRAWAL", "CASH", 0, 20));

    // Rows come newest date first, and rows on the same date come by higher id first. Portfolio
    // 7's rows are not loaded.
    const QList<TVTRTransaction> items = Repository().LoadTransactions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).ID, second);
    EXPECT_EQ(items.at(1).ID, first);
    EXPECT_EQ(items.at(2).ID, early);

    const TVTRTransaction &loaded = items.at(1);
    EXPECT_EQ(loaded.TransactionDate, Day(2026, 2, 10));
    EXPECT_EQ(loaded.TransactionType, QStringLiteral("BUY"));
    EXPECT_EQ(loaded.AssetCode, QStringLiteral("GOLD"));
    EXPECT_EQ(loaded.FineOunces, 1.25);
    EXPECT_EQ(loaded.TransactionCurrency, QStringLiteral("USD"));
    EXPECT_EQ(loaded.OriginalAmount, 3000);
    EXPECT_EQ(loaded.FeeAmount, 12.5);
    EXPECT_EQ(loaded.CadPerUsdRate, 1.36);
    // The fee does not enter the cash effect, which is the negative of 3000 × 1.36.
    EXPECT_EQ(loaded.AmountCAD, 3000 * 1.36);
    EXPECT_EQ(loaded.CashEffectCAD, -(3000 * 1.36));
    EXPECT_EQ(loaded.Source, QStringLiteral("SGB_CSV"));
    EXPECT_EQ(loaded.ExternalID, QStringLiteral("SGB-77"));
    // The description was trimmed when it was stored.
    EXPECT_EQ(loaded.Description, QStringLiteral("Maple Leaf"));

    const TVTRTransaction &cash = items.at(0);
    // The NULL rate of a CAD row loads as 0, and the NULL external id loads as an empty string.
    EXPECT_EQ(cash.CadPerUsdRate, 0);
    EXPECT_EQ(cash.ExternalID, QString());
    EXPECT_EQ(cash.Source, QStringLiteral("MANUAL"));
    EXPECT_EQ(cash.CashEffectCAD, -20);
}

TEST_F(TransactionRepositoryTest, DatesReadAsTheCalendarDateTheyName)
{
    // With no rows in the active portfolio, the first date is 0; the other portfolio's 2001 row is
    // not read.
    EXPECT_EQ(Repository().GetFirstTransactionDate(), 0);
    test::LedgerTest::AddOtherPortfolio(); // dated 2001, never read
    EXPECT_EQ(Repository().GetFirstTransactionDate(), 0);

    Add(Row(Day(2024, 3, 9), "CONTRIBUTION", "CASH", 0, 100));
    // A date with most of a day added still reads as 2024-01-05.
    Add(Row(Day(2024, 1, 5) + 0.99, "CONTRIBUTION", "CASH", 0, 100));
    // Written by other means with a time and an offset; still the date it names.
    Exec("INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
         "asset_id, transaction_currency, original_amount, amount_cad, cash_effect_cad) SELECT "
         "1, '2024-02-01T23:30:00-05:00', 'CONTRIBUTION', id, 'CAD', 1, 1, 1 FROM assets WHERE "
         "code = 'CASH'");

    // Zones behind UTC, far ahead of it and at a half-hour offset must all give the same dates.
    // The 23:30 -05:00 text must stay 2024-02-01 in each of them.
    for (const char *zone : {"UTC", "America/Vancouver", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        const test::TVTRScopedTimeZone timeZone(zone);
        EXPECT_EQ(Repository().GetFirstTransactionDate(), Day(2024, 1, 5));
        const QList<TVTRTransaction> items = Repository().LoadTransactions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.at(0).TransactionDate, Day(2024, 3, 9));
        EXPECT_EQ(items.at(1).TransactionDate, Day(2024, 2, 1));
        EXPECT_EQ(items.at(2).TransactionDate, Day(2024, 1, 5));
    }
}

TEST_F(TransactionRepositoryTest, StoredTextThatIsNotADate)
{
    Add(Row(Day(2024, 3, 9), "CONTRIBUTION", "CASH", 0, 100));
    Exec("INSERT INTO transactions (portfolio_id, transaction_date, transaction_type, "
         "asset_id, transaction_currency, original_amount, amount_cad, cash_effect_cad) SELECT "
         "1, '09/01/2024', 'CONTRIBUTION', id, 'CAD', 1, 1, 1 FROM assets WHERE code = 'CASH'");
    // A stored date that cannot be parsed makes LoadTransactions throw. GetFirstTransactionDate
    // returns 0 instead of the valid row's date.
    EXPECT_THROW(Repository().LoadTransactions(), EVTRDatabaseError);
    EXPECT_EQ(Repository().GetFirstTransactionDate(), 0);
}

TEST_F(TransactionRepositoryTest, MissingAssetRowWritesNothing)
{
    // The asset row is removed, so the asset lookup fails after validation has passed.
    Exec("DELETE FROM assets WHERE code = 'SILVER'");
    // The message names the normalised code, SILVER, and no row is written.
    EXPECT_EQ(ErrorOf([&] { Add(Row(Day(2026, 1, 1), "BUY", "silver", 1, 30)); }),
              QStringLiteral("Asset SILVER was not found."));
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(TransactionRepositoryTest, EveryOperationNeedsAnActivePortfolio)
{
    Add(Row(Day(2026, 1, 1), "CONTRIBUTION", "CASH", 0, 100));
    const qint64 buy = Add(Row(Day(2026, 1, 2), "BUY", "GOLD", 1, 50));
    RemoveActivePortfolioSetting();

    TVTRTransaction imported = Row(Day(2026, 1, 3), "CONTRIBUTION", "CASH", 0, 100);
    imported.Source = QStringLiteral("SGB_CSV");
    imported.ExternalID = QStringLiteral("X");
    // Reads and the duplicate check fail the same way as writes once the setting is removed.
    const std::function<void()> operations[] = {
        [&] { Add(Row(Day(2026, 1, 3), "CONTRIBUTION", "CASH", 0, 100)); },
        [&] { Add(imported); },
        [&] { Add(Row(Day(2026, 1, 3), "SELL", "GOLD", 0.5, 100)); },
        [&] { Repository().GetHoldingFineOunces(QStringLiteral("GOLD")); },
        [&] {
            Repository().ExternalTransactionExists(QStringLiteral("SGB_CSV"), QStringLiteral("X"));
        },
        [&] { Repository().DeleteTransaction(buy); },
        [&] { Repository().LoadTransactions(); },
        [&] { Repository().GetFirstTransactionDate(); },
        [&] { Repository().CalculateSummary(2000, 30, 1.35, QStringLiteral("CAD")); },
        [&] {
            Repository().CalculateSummaryAsOf(2000, 30, 1.35, QStringLiteral("CAD"),
                                              Day(2026, 1, 2));
        },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ErrorOf(operations[i]), QStringLiteral("No active portfolio is configured."));
    }
    // Only the two rows added before the setting was removed remain.
    EXPECT_EQ(RowCount(), 2);
}

} // namespace
} // namespace vtr
