/*
 * Builds the ledger CSV report, the file name proposed for it and the message shown after it is
 * written. LedgerCsv takes each row's cell texts from the Transactions list's formatting, but
 * through the fixed regional format, so the file reads the same whatever notation the user has
 * chosen. WriteLedgerCsv hands those bytes to the shared report writer under the subject "The
 * ledger".
 */
#include "ledger/ledger_export.h"

#include "core/csv_report.h"
#include "core/regional_format.h"
#include "ledger/transaction_list_text.h"

#include <QDir>
#include <QFileInfo>

namespace vtr {

QByteArray LedgerCsv(const TVTRLedgerRows &ALedger)
{
    // The fixed format keeps decimal separators and dates independent of the user's settings, so
    // the file reads the same on any machine.
    const TVTRRegionalFormat fixed = TVTRRegionalFormat::Fixed();
    const auto shown = [&](const TVTRTransaction &ATransaction, TVTRTransactionColumn AColumn) {
        return TransactionCellText(ATransaction, AColumn, fixed);
    };
    const auto money
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00"), AValue); };

    QString text;
    // The list's captions, but for the date's: the dealer import would take a column
    // headed "Date" for its own and store the report's rows as trades.
    AppendCsvLine(text,
                  {QStringLiteral("ID"), QStringLiteral("Date (yyyy-mm-dd)"),
                   QStringLiteral("Type"), QStringLiteral("Asset"), QStringLiteral("Fine oz"),
                   QStringLiteral("Amount"), QStringLiteral("Currency"),
                   QStringLiteral("CAD Value"), QStringLiteral("Source"),
                   QStringLiteral("Description")});
    // Rows follow ALedger's own order; Transaction rebuilds each full transaction from the
    // ledger's compact storage.
    for (int row = 0; row < ALedger.Count(); ++row) {
        const TVTRTransaction t = ALedger.Transaction(row);
        // The ID and the numbers stay unquoted and the texts go through CsvQuoted; Amount and CAD
        // Value are formatted from the stored doubles with two decimals rather than taken from the
        // list's text.
        AppendCsvLine(text,
                      {
                          QString::number(t.ID),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Date)),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Type)),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Asset)),
                          // "0.00000000" has no grouping: the fixed format's list text
                          // is the report's, empty for a cash row.
                          shown(t, TVTRTransactionColumn::FineOunces),
                          money(t.OriginalAmount),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Currency)),
                          money(t.AmountCAD),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Source)),
                          CsvQuoted(shown(t, TVTRTransactionColumn::Description)),
                      });
    }
    return CsvReportBytes(text);
}

void WriteLedgerCsv(const QString &AFileName, const TVTRLedgerRows &ALedger)
{
    WriteReportFile(AFileName, LedgerCsv(ALedger), QStringLiteral("The ledger"));
}

QString LedgerExportFileName(TDateTime AToday)
{
    return QStringLiteral("Vantrell_Ledger_") + FormatIsoDate(AToday) + QStringLiteral(".csv");
}

QString LedgerExportedText(const QString &AFileName)
{
    return QStringLiteral("Ledger exported to:\r\n")
        + QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath());
}

} // namespace vtr
