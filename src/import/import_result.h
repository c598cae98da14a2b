#pragma once

#include "core/regional_format.h"

#include <QString>

namespace vtr {

// What one dealer CSV import did. RowsRead (the data lines that are not blank) always
// equals RowsImported + RowsSkipped + RowsRejected. The purchase totals cover the "BUY"
// rows this import stored: amounts in CAD (a USD row at the rate it was imported with),
// ounces fine.
struct TVTRImportResult
{
    qint32 RowsRead = 0;
    qint32 RowsImported = 0;
    // Rows the ledger already held (same source and external id).
    qint32 RowsSkipped = 0;
    // Rows that could not be converted or stored.
    qint32 RowsRejected = 0;
    // Of those, the rows that cannot be a gold or silver purchase: a metal the planner does
    // not hold, or a sale, contribution or withdrawal that could not be stored.
    qint32 RowsRejectedNotPurchases = 0;
    qint32 ImportedBuyCount = 0;
    double ImportedGoldAmountCAD = 0;
    double ImportedSilverAmountCAD = 0;
    double ImportedGoldFineOunces = 0;
    double ImportedSilverFineOunces = 0;
    // "First rejected rows:" and up to eight rejection lines, each line ending with CR LF;
    // empty when nothing was rejected.
    QString ErrorMessage;
    // The import stopped before trying every row (its progress was cancelled): the rows not
    // tried may be purchases a waiting plan needs.
    bool Cancelled = false;

    // The report shown to the user: the four counters, then the purchase totals when buys
    // were stored, then the rejected rows; lines end with CR LF. Amounts and ounces use
    // AFormat's decimal separator.
    QString SummaryText(const TVTRRegionalFormat &AFormat = TVTRRegionalFormat()) const;
};

// What a page shows while an import runs: "Importing… 4,000 of 10,000 rows", counts in
// AFormat's notation; "Importing…" while the file is still being read (ATotal 0).
QString ImportProgressText(int ADone, int ATotal, const TVTRRegionalFormat &AFormat);

} // namespace vtr
