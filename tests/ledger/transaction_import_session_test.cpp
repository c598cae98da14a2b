/*
 * Checks that storing rows through TVTRTransactionImportSession gives, row by row, the same
 * outcome and leaves the same table as checking ExternalTransactionExists and then calling
 * AddTransaction for each row. Each case is run twice from an identical ledger, and ids restart at
 * 1 both times, so ids, zeros for duplicates and error sentences can be compared as one list of
 * texts. The stored rows are then compared as one string. With and Imported build the variants
 * from a few base rows.
 */
#include "ledger_fixture.h"

#include "ledger/transaction_import_session.h"

#include <functional>
#include <vector>

namespace vtr {
namespace {

using test::Day;
using test::Row;

TVTRTransaction With(TVTRTransaction ARow, const std::function<void(TVTRTransaction &)> &AChange)
{
    // ARow is a copy taken by value, so the base rows such as goldSale stay unchanged for the
    // cases that follow.
    AChange(ARow);
    return ARow;
}

TVTRTransaction Imported(TVTRTransaction ARow, const char *AExternalID)
{
    // A source and external id make the row subject to the duplicate check in both runs.
    ARow.Source = QStringLiteral("SGB_CSV");
    ARow.ExternalID = QString::fromLatin1(AExternalID);
    return ARow;
}

// ActivePortfolio false makes StartLedger remove the active portfolio setting only after the
// ledger rows are added.
struct TSessionCase
{
    const char *Name;
    std::vector<TVTRTransaction> Ledger;
    std::vector<TVTRTransaction> Rows;
    bool ActivePortfolio = true;
};

class TransactionImportSessionTest : public test::LedgerTest
{
protected:
    // The ledger before the case, with row ids starting at 1 again.
    void StartLedger(const TSessionCase &ACase)
    {
        Exec("DELETE FROM transactions; DELETE FROM sqlite_sequence WHERE name = 'transactions'");
        // A previous case may have removed the setting, so it is written again before the ledger
        // rows are added.
        Exec("INSERT OR REPLACE INTO app_settings (setting_key, setting_value) VALUES "
             "('active_portfolio_id', '1')");
        for (const TVTRTransaction &row : ACase.Ledger)
            Add(row);
        // This comes after the Adds because storing needs an active portfolio.
        if (!ACase.ActivePortfolio)
            RemoveActivePortfolioSetting();
    }

    // What storing each row gave: its id, 0 for a duplicate, or the error's sentence.
    static QString Outcome(const std::function<qint64()> &AStore)
    {
        try {
            // The id is turned into text so that successes, duplicates and errors fit in one
            // QStringList.
            return QString::number(AStore());
        } catch (const EVTRError &error) {
            return error.Message();
        }
    }

    std::string StoredRows()
    {
        // Every column of every row, in id order, is joined into one string. The doubles are
        // printed with 17 significant digits, so a difference in the last bits shows in the text.
        return Single("SELECT group_concat(r, ' / ') FROM (SELECT id || ' ' || transaction_date "
                      "|| ' ' || transaction_type || ' ' || printf('%!.17g', fine_ounces) || ' ' "
                      "|| printf('%!.17g', amount_cad) || ' ' || printf('%!.17g', "
                      "cash_effect_cad) || ' ' || transaction_currency || ' ' || "
                      "ifnull(cad_per_usd_rate, 'NULL') || ' ' || source || ' ' || "
                      "ifnull(external_id, 'NULL') || ' ' || description AS r FROM transactions "
                      "ORDER BY id)");
    }
};

TEST_F(TransactionImportSessionTest, StoresAndRefusesEveryRowAsAddTransactionDoes)
{
    const TVTRTransaction goldBuy = Row(Day(2024, 1, 2), "BUY", "GOLD", 2, 5600);
    const TVTRTransaction goldSale = Row(Day(2024, 1, 3), "SELL", "GOLD", 0.5, 1500);
    // The first case breaks the validation rules one at a time, in the order they are checked. The
    // third case stores duplicates of rows already in the ledger: 2 oz bought less 0.5 sold leaves
    // 1.5 oz for S-3, and S-4 then sells 0.00000002 oz. The last case stores rows with the setting
    // removed.
    const TSessionCase cases[] = {
        {"every rule in its order",
         {},
         {goldBuy, With(goldSale, [](auto &R) { R.TransactionDate = 0; }),
          With(goldSale, [](auto &R) { R.TransactionType = QStringLiteral("SWAP"); }),
          With(goldSale, [](auto &R) { R.TransactionCurrency = QStringLiteral("EUR"); }),
          With(goldSale, [](auto &R) { R.OriginalAmount = 0; }),
          With(goldSale, [](auto &R) { R.FeeAmount = -1; }),
          With(goldSale, [](auto &R) { R.TransactionCurrency = QStringLiteral("USD"); }),
          Row(Day(2024, 1, 4), "CONTRIBUTION", "GOLD", 0, 100),
          Row(Day(2024, 1, 4), "BUY", "CASH", 1, 100),
          With(goldSale, [](auto &R) { R.FineOunces = 0; }),
          With(goldSale, [](auto &R) { R.FineOunces = 2.5; }),
          // Lower-case and padded codes, a USD amount, blanks around the texts.
          With(goldSale,
               [](auto &R) {
                   R.TransactionType = QStringLiteral(" sell ");
                   R.AssetCode = QStringLiteral("gold");
                   R.TransactionCurrency = QStringLiteral("usd");
                   R.CadPerUsdRate = 1.37;
                   R.Description = QStringLiteral("  a bar ");
                   R.Source = QStringLiteral(" ");
                   R.ExternalID = QStringLiteral(" M-1 ");
               }),
          With(goldSale, [](auto &R) { R.ExternalID = QStringLiteral("M-1"); }),
          Row(Day(2024, 1, 5), "WITHDRAWAL", "CASH", 0, 50)}},
        {"sales against a ledger summed in another order than stored",
         // Rows dated after the new ones: the ledger's sum adds the new rows first, so its
         // last bit differs from the holding carried forward, and the sale at the very
         // edge of the tolerance is refused as AddTransaction refuses it.
         {Row(Day(2030, 1, 1), "BUY", "GOLD", 2.51, 6000),
          Row(Day(2030, 1, 2), "BUY", "GOLD", 2.21, 5000)},
         {Row(Day(2024, 1, 1), "SELL", "GOLD", 0.31, 700),
          Row(Day(2024, 1, 2), "BUY", "GOLD", 2.01, 4800),
          Row(Day(2024, 1, 3), "SELL", "GOLD", (2.51 + 2.21) - 0.31 + 2.01 + 0.00000001, 9000),
          Row(Day(2024, 1, 4), "SELL", "GOLD", 6.42, 9000),
          Row(Day(2024, 1, 5), "SELL", "GOLD", 0.00000001, 1)}},
        {"duplicates of rows stored before, also sales",
         {Imported(goldBuy, "B-1"), Imported(goldSale, "S-2")},
         {Imported(goldBuy, "B-1"), Imported(goldSale, "S-2"),
          Imported(With(goldSale, [](auto &R) { R.FineOunces = 1.5; }), "S-3"),
          Imported(With(goldSale, [](auto &R) { R.FineOunces = 0.00000002; }), "S-4")}},
        {"no active portfolio",
         {goldBuy},
         {Imported(goldSale, "S-1"), goldSale, goldBuy,
          With(goldSale, [](auto &R) { R.OriginalAmount = 0; })},
         false},
    };
    for (const TSessionCase &row : cases) {
        SCOPED_TRACE(row.Name);
        StartLedger(row);
        QStringList session;
        {
            // The session exists only inside these braces, so it has ended before the table is
            // read and the ledger is reset.
            TVTRTransactionImportSession import(Repository());
            for (const TVTRTransaction &transaction : row.Rows)
                session.append(Outcome([&] { return import.StoreTransaction(transaction); }));
        }
        const std::string storedBySession = StoredRows();

        // The second run starts from the same ledger and the same ids as the session run.
        StartLedger(row);
        QStringList oneByOne;
        for (const TVTRTransaction &transaction : row.Rows)
            oneByOne.append(Outcome([&]() -> qint64 {
                // A blank source is looked up as MANUAL, the value the repository stores for it.
                const QString source = transaction.Source.trimmed().isEmpty()
                    ? QStringLiteral("MANUAL")
                    : transaction.Source.trimmed();
                // A duplicate gives 0, as the session reports it, and nothing is added.
                if (Repository().ExternalTransactionExists(source, transaction.ExternalID))
                    return 0;
                return Repository().AddTransaction(transaction);
            }));

        EXPECT_EQ(session, oneByOne);
        EXPECT_EQ(storedBySession, StoredRows());
    }
}

} // namespace
} // namespace vtr
