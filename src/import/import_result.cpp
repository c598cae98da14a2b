/*
 * Builds the texts a user reads about a dealer CSV import: the summary of a finished
 * TVTRImportResult, and the progress line shown while rows are stored. Both format their numbers
 * through the given TVTRRegionalFormat, so separators follow the user's notation.
 */
#include "import/import_result.h"

namespace vtr {

QString TVTRImportResult::SummaryText(const TVTRRegionalFormat &AFormat) const
{
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = QStringLiteral("Rows read: %1\r\nImported: %2\r\nSkipped as duplicates: "
                                  "%3\r\nRejected: %4")
                       .arg(RowsRead)
                       .arg(RowsImported)
                       .arg(RowsSkipped)
                       .arg(RowsRejected);
    // The purchase block appears only when a buy was stored. Amounts get two decimals and ounces
    // eight, so 12.5 fine oz prints as 12.50000000.
    if (ImportedBuyCount > 0) {
        const QString money = QStringLiteral("0.00");
        const QString ounces = QStringLiteral("0.00000000");
        text += lineBreak + lineBreak
            + QStringLiteral("New buys imported: %1\r\nGold: CA$%2 / %3 fine oz\r\nSilver: "
                             "CA$%4 / %5 fine oz")
                  .arg(QString::number(ImportedBuyCount),
                       AFormat.FormatFloat(money, ImportedGoldAmountCAD),
                       AFormat.FormatFloat(ounces, ImportedGoldFineOunces),
                       AFormat.FormatFloat(money, ImportedSilverAmountCAD),
                       AFormat.FormatFloat(ounces, ImportedSilverFineOunces));
    }
    // A message of nothing but whitespace adds no trailing blank lines.
    if (!ErrorMessage.trimmed().isEmpty())
        text += lineBreak + lineBreak + ErrorMessage;
    return text;
}

QString ImportProgressText(int ADone, int ATotal, const TVTRRegionalFormat &AFormat)
{
    const QString importing = QStringLiteral("Importing…");
    // A total of zero or less means the file is still being read, so no counts are shown yet.
    if (ATotal <= 0)
        return importing;
    // Groups thousands with no decimals: 4000 becomes "4,000" in a comma-grouping notation.
    const QString count = QStringLiteral("#,##0");
    return importing + QLatin1Char(' ') + AFormat.FormatFloat(count, ADone) + QStringLiteral(" of ")
        + AFormat.FormatFloat(count, ATotal) + QStringLiteral(" rows");
}

} // namespace vtr
