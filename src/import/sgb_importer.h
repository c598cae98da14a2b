#pragma once

#include "core/errors.h"
#include "core/regional_format.h"
#include "import/csv_reading.h"
#include "import/import_result.h"
#include "ledger/transaction.h"

#include <QString>
#include <QStringList>

namespace vtr {

class TVTRRequestProgress;
class TVTRTransactionRepository;

// A dealer row of a metal the planner does not hold (platinum, say): no import will ever
// store it, and it is never one of a weekly plan's purchases.
VTR_DECLARE_ERROR(EVTRUnrecognizedMetalError, EVTRError)

// Converts one data row of a dealer trade-history file into a ledger transaction with
// source "SGB_CSV": its date, its type and metal recognised from the type, asset and
// description cells, its currency, fine ounces, cash amount and fee, all made positive
// (the type gives the direction). Without a total cell, a metal row's amount is quantity
// times price, plus the fee for a purchase, minus it for a sale. The external id is the id
// cell or else the fingerprint of ARawLine. ACadPerUsdRate (CAD per 1 USD) is the rate of a
// USD row. Throws EVTRError with the first reason the row cannot be used
// (EVTRUnrecognizedMetalError "Metal is not recognized: ..." for a metal other than gold
// and silver).
TVTRTransaction ParseTradeRow(const QStringList &ACells, const TVTRSgbColumnMap &AColumns,
                              const QString &ARawLine, double ACadPerUsdRate,
                              const TVTRRegionalFormat &AFormat);

// Imports a Silver Gold Bull trade-history CSV file into the ledger. The dealer's export
// always holds the whole history, so rows imported before are recognised by their external
// id and skipped. Keeps nothing between calls. UI thread only.
class TVTRSilverGoldBullImporter
{
public:
    // AFormat: the user's notation for numbers and dates the fixed forms do not cover, and
    // for the dates of rejected rows.
    explicit TVTRSilverGoldBullImporter(TVTRRegionalFormat AFormat = TVTRRegionalFormat());

    // Converts every row, then stores the new ones oldest first (equal dates in external
    // id order, letter case ignored), so purchases come before the sales that depend on
    // them. Each stored row is committed on its own: a later failure, or the process
    // ending half-way, keeps the rows stored so far, and the next import skips them. A row
    // that cannot be converted or stored is counted as rejected, the first eight with a
    // line in ErrorMessage; the others are still imported. Rejected rows that cannot be a
    // gold or silver purchase (an unrecognised metal; a sale, contribution or withdrawal
    // that could not be stored) are counted again in RowsRejectedNotPurchases. A row that
    // another planner stores while this import runs counts as skipped, like one stored
    // before. Each row
    // costs about the same, sales included: the holdings are carried forward rather than
    // summed again. ACadPerUsdRate (CAD per 1 USD) applies to every USD row; 0 when
    // unknown, which rejects them. A row that finds the database held by another program
    // is rejected with every row after it, untried, so a held lock never stalls a long file.
    //
    // File-level problems throw before anything is stored: EVTRError "A transaction
    // repository is required.", EVTRFileError "The selected CSV file does not exist." or
    // "The selected CSV file could not be read.", EVTRError "The CSV file does not contain
    // a header and transaction rows." and the unrecognised-format message listing the
    // header's columns. No database transaction may be open on the repository's
    // connection.
    //
    // AProgress, when given, learns how many rows will be tried once the file is read, then
    // counts each row tried; once cancelled, no further row is tried.
    TVTRImportResult ImportFile(TVTRTransactionRepository *ARepository, const QString &AFileName,
                                double ACadPerUsdRate,
                                TVTRRequestProgress *AProgress = nullptr) const;

private:
    TVTRRegionalFormat FFormat;
};

} // namespace vtr
