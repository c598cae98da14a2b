#pragma once

#include "core/regional_format.h"
#include "ledger/ledger_rows.h"

#include <QString>
#include <QStringMatcher>

#include <memory>
#include <vector>

namespace vtr {

// The cell texts of one ledger as the Transactions list shows them, case-folded and kept
// in one buffer per kind of cell, so that finding the rows that contain a search text is a
// pass over memory instead of formatting every cell of 100,000 rows per keystroke.
//
// The words (date, type, asset, currency, source, description) are written when the index
// is made. The three numbers (fine ounces, amount, CAD value) cost most to format and are
// written only the first time a search text could be part of a number as shown: digits,
// "-" and the format's separators alone.
//
// Shares the ledger it is given and keeps the last search, so that a search text that
// contains the previous one only tries the rows the previous one found. UI thread only,
// but for BuildNumberLayer.
class TVTRTransactionSearchIndex
{
public:
    // The texts of some of every row's cells, one after the other, each followed by a
    // separator no cell holds: a search text cannot reach from one cell into the next.
    struct TLayer
    {
        QString Text;
        // Where each row's texts start in Text, and past the last row its end.
        std::vector<qsizetype> Starts;
    };

    // The cells are written in AFormat, as TransactionCellText writes them.
    TVTRTransactionSearchIndex(std::shared_ptr<const TVTRLedgerRows> ALedger,
                               TVTRRegionalFormat AFormat);

    const std::shared_ptr<const TVTRLedgerRows> &Ledger() const { return FLedger; }

    // The three number cells of every row of ALedger, as an index on it and AFormat writes
    // them. Touches nothing shared, so it may run on any thread.
    static std::shared_ptr<const TLayer>
    BuildNumberLayer(const std::shared_ptr<const TVTRLedgerRows> &ALedger,
                     const TVTRRegionalFormat &AFormat);

    // True when AText could be part of a number as shown and the numbers are not written
    // yet: Find would then write them first.
    bool NeedsNumbers(const QString &AText) const;
    // Takes the numbers written elsewhere (BuildNumberLayer on this index's ledger and
    // format).
    void SetNumberLayer(std::shared_ptr<const TLayer> ANumbers);

    // The rows, in the ledger's order, of which at least one cell text contains AText,
    // letter case ignored; AText is used as it is (blanks included), and an empty text
    // matches every row. Writes the numbers first where AText needs them, unless
    // AWithoutNumbers: then only the other cells are searched until the numbers are set.
    std::vector<int> Find(const QString &AText, bool AWithoutNumbers = false);

private:
    bool CouldBeNumber(const QString &AFolded) const;
    static void Scan(const TLayer &ALayer, const QStringMatcher &AMatcher,
                     std::vector<char> &AFound);
    static bool RowContains(const TLayer &ALayer, int ARow, const QStringMatcher &AMatcher);

    std::shared_ptr<const TVTRLedgerRows> FLedger;
    TVTRRegionalFormat FFormat;
    TLayer FWords;
    std::shared_ptr<const TLayer> FNumbers;
    // The last search text, folded, and what it found; narrowing starts from these. Empty
    // after a search that went without the numbers it needed.
    QString FLastFolded;
    std::vector<int> FLastFound;
};

} // namespace vtr
