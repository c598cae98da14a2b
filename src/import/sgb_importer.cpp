/*
 * Turns a dealer trade-history CSV into ledger transactions. ImportFile reads the lines, resolves
 * the columns from the header, and turns each nonblank data row into a candidate through
 * ParseTradeRow, counting any row that fails as rejected. It then sorts the candidates into trade
 * order and stores them one by one through a single TVTRTransactionImportSession. Rows already
 * held count as skipped, and stored buys are totalled per metal in CAD. The first rejections,
 * shortened, become the result's error message.
 */
#include "import/sgb_importer.h"

#include "core/elided_text.h"
#include "core/errors.h"
#include "history/request_progress.h"
#include "ledger/transaction_import_session.h"
#include "ledger/transaction_repository.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vtr {

namespace {

// Written on every row. Together with ExternalID, it lets a later import of the same file
// recognise rows already stored.
const QLatin1String SgbSource("SGB_CSV");
// Only the report is capped; RowsRejected still counts every rejection.
constexpr qsizetype MaximumRejectionLines = 8;
// A cell of a damaged file may hold megabytes of text; the report keeps enough of each
// rejection to find the row.
constexpr qsizetype LongestRejectionLine = 400;

// A USD row is converted at the rate stored on it; any other currency is taken as CAD. For
// example, 100 USD at 1.35 gives 135 CAD.
double AmountCAD(const TVTRTransaction &ATransaction)
{
    return ATransaction.TransactionCurrency == QLatin1String("USD")
        ? ATransaction.OriginalAmount * ATransaction.CadPerUsdRate
        : ATransaction.OriginalAmount;
}

// Candidates in trade order. Dates are compared in whole milliseconds, the finest unit a
// timestamp is read in, so two readings of one instant are equal despite rounding in the
// fraction of the day.
void SortByTradeOrder(std::vector<TVTRTransaction> &ACandidates)
{
    struct TKeyed
    {
        qint64 Milliseconds;
        TVTRTransaction Row;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(ACandidates.size());
    for (TVTRTransaction &row : ACandidates)
        keyed.push_back({std::llround(row.TransactionDate * MillisecondsPerDay), std::move(row)});
    // Equal instants are ordered by external id, ignoring case. Rows equal in both keep their file
    // order, because the sort is stable.
    std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed &ALeft, const TKeyed &ARight) {
        if (ALeft.Milliseconds != ARight.Milliseconds)
            return ALeft.Milliseconds < ARight.Milliseconds;
        return ALeft.Row.ExternalID.compare(ARight.Row.ExternalID, Qt::CaseInsensitive) < 0;
    });
    // The vector keeps its size; only the order of its rows changes.
    for (std::size_t i = 0; i < keyed.size(); ++i)
        ACandidates[i] = std::move(keyed[i].Row);
}

} // namespace

// Converts one row's cells into a transaction, or throws EVTRError with the reason.
// EVTRUnrecognizedMetalError marks a row whose metal is not known, which ImportFile counts as not
// a purchase.
TVTRTransaction ParseTradeRow(const QStringList &ACells, const TVTRSgbColumnMap &AColumns,
                              const QString &ARawLine, double ACadPerUsdRate,
                              const TVTRRegionalFormat &AFormat)
{
    TVTRTransaction row;
    row.TransactionDate = ParseTimestamp(GetCellValue(ACells, AColumns.DateIndex), AFormat);

    const QString typeCell = GetCellValue(ACells, AColumns.TypeIndex);
    const QString descriptionCell = GetCellValue(ACells, AColumns.DescriptionIndex);
    // The type is searched in the type and description cells together, so a file without a type
    // column is still read from its descriptions.
    const QString typeText = typeCell + QLatin1Char(' ') + descriptionCell;
    row.TransactionType = RecognizeTransactionType(typeText);
    if (row.TransactionType.isEmpty())
        throw EVTRError(
            QStringLiteral("Transaction type is not recognized: %1").arg(typeText.trimmed()));

    // The description and type are included so a file without an asset column can still name the
    // metal.
    const QString assetText = GetCellValue(ACells, AColumns.AssetIndex) + QLatin1Char(' ')
        + descriptionCell + QLatin1Char(' ') + typeCell;
    row.AssetCode = RecognizeAssetCode(assetText, row.TransactionType);
    if (row.AssetCode.isEmpty())
        throw EVTRUnrecognizedMetalError(
            QStringLiteral("Metal is not recognized: %1").arg(assetText.trimmed()));

    row.TransactionCurrency = RecognizeCurrency(GetCellValue(ACells, AColumns.CurrencyIndex));
    // Non-USD rows carry rate 0. A USD row needs a positive, finite rate; a NaN fails the "> 0"
    // test, and the whole row is rejected.
    row.CadPerUsdRate = 0;
    if (row.TransactionCurrency == QLatin1String("USD")) {
        if (!(ACadPerUsdRate > 0) || !std::isfinite(ACadPerUsdRate))
            throw EVTRError(
                QStringLiteral("A USD/CAD rate is required before importing USD transactions."));
        row.CadPerUsdRate = ACadPerUsdRate;
    }

    // A missing or unreadable fee counts as 0. The sign is dropped, so "(5.00)" and "5.00" give
    // the same fee.
    row.FeeAmount
        = std::fabs(ParseCsvNumberOrDefault(GetCellValue(ACells, AColumns.FeeIndex), 0, AFormat));

    const bool metal = IsMetalAsset(row.AssetCode);
    if (metal) {
        // Without a quantity column, the amount column holds the metal quantity on a metal row.
        const int quantityIndex
            = AColumns.QuantityIndex >= 0 ? AColumns.QuantityIndex : AColumns.AmountIndex;
        row.FineOunces = std::fabs(ParseCsvNumber(GetCellValue(ACells, quantityIndex),
                                                  QStringLiteral("Metal quantity"), AFormat));
    }

    QString cashText = GetCellValue(ACells, AColumns.TotalIndex);
    // Only a cash row falls back to the amount column, since on a metal row that column is a
    // quantity.
    if (!metal && cashText.isEmpty())
        cashText = GetCellValue(ACells, AColumns.AmountIndex);
    if (!cashText.isEmpty()) {
        row.OriginalAmount
            = std::fabs(ParseCsvNumber(cashText, QStringLiteral("Transaction total"), AFormat));
    } else if (metal && AColumns.PriceIndex >= 0) {
        const double price = std::fabs(ParseCsvNumber(GetCellValue(ACells, AColumns.PriceIndex),
                                                      QStringLiteral("Price"), AFormat));
        row.OriginalAmount = row.FineOunces * price;
        if (row.TransactionType == QLatin1String("BUY"))
            row.OriginalAmount += row.FeeAmount;
        else if (row.TransactionType == QLatin1String("SELL"))
            row.OriginalAmount = std::max(0.0, row.OriginalAmount - row.FeeAmount);
    } else {
        // Reached by a cash row with no total or amount, and by a metal row with no total and no
        // price column.
        throw EVTRError(
            QStringLiteral("Transaction total is missing and could not be calculated."));
    }

    row.Source = SgbSource;
    row.ExternalID = GetCellValue(ACells, AColumns.IdIndex);
    // Two identical lines get the same fingerprint, and so the same external id.
    if (row.ExternalID.isEmpty())
        row.ExternalID = RowFingerprint(ARawLine);
    row.Description = descriptionCell.isEmpty() ? QStringLiteral("Silver Gold Bull CSV import")
                                                : descriptionCell;
    return row;
}

TVTRSilverGoldBullImporter::TVTRSilverGoldBullImporter(TVTRRegionalFormat AFormat)
    : FFormat(std::move(AFormat))
{ }

// Throws before anything is stored when there is no repository, the file is missing or unreadable,
// it has fewer than two lines, or the header lacks the needed columns.
TVTRImportResult TVTRSilverGoldBullImporter::ImportFile(TVTRTransactionRepository *ARepository,
                                                        const QString &AFileName,
                                                        double ACadPerUsdRate,
                                                        TVTRRequestProgress *AProgress) const
{
    TVTRImportResult result;
    if (!ARepository)
        throw EVTRError(QStringLiteral("A transaction repository is required."));
    if (!QFileInfo(AFileName).isFile())
        throw EVTRFileError(QStringLiteral("The selected CSV file does not exist."));
    const QStringList lines = ReadCsvFileLines(AFileName);
    if (lines.size() < 2)
        throw EVTRError(
            QStringLiteral("The CSV file does not contain a header and transaction rows."));

    QStringList header = SplitCsvLine(lines.first());
    if (header.first().startsWith(QChar(0xFEFF)))
        header.first().remove(0, 1);
    const TVTRSgbColumnMap columns = ResolveColumns(header);
    // A date column is required, plus a type or description column, because ParseTradeRow reads
    // the type from those two.
    if (columns.DateIndex < 0 || (columns.TypeIndex < 0 && columns.DescriptionIndex < 0))
        throw EVTRError(QStringLiteral("The Silver Gold Bull CSV format was not recognized."
                                       "\r\n\r\nDetected columns:\r\n")
                        + JoinHeaderNames(header));

    QStringList rejections;
    // Each line is cut to LongestRejectionLine characters before it is kept.
    const auto reject = [&](const QString &ALine) {
        ++result.RowsRejected;
        if (rejections.size() < MaximumRejectionLines)
            rejections.append(ElidedText(ALine, LongestRejectionLine));
    };

    std::vector<TVTRTransaction> candidates;
    candidates.reserve(std::size_t(lines.size()));
    // Starts after the header. The row number in messages, i + 1, counts the header as row 1.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        ++result.RowsRead;
        try {
            candidates.push_back(
                ParseTradeRow(SplitCsvLine(line), columns, line, ACadPerUsdRate, FFormat));
        } catch (const EVTRUnrecognizedMetalError &error) {
            // A row with an unknown metal counts both as rejected and as not a purchase.
            ++result.RowsRejectedNotPurchases;
            reject(QStringLiteral("Row %1: %2").arg(QString::number(i + 1), error.Message()));
        } catch (const EVTRError &error) {
            reject(QStringLiteral("Row %1: %2").arg(QString::number(i + 1), error.Message()));
        }
    }

    SortByTradeOrder(candidates);

    // Row numbers are lost after sorting, so later rejections name the row by its date in the
    // short format, and its metal.
    const QString shortDate = FFormat.Locale().dateFormat(QLocale::ShortFormat);
    const auto rejectCandidate = [&](const TVTRTransaction &ACandidate, const QString &AReason) {
        // Only a rejected buy can be one of a plan's purchases; every other type counts as not a
        // purchase.
        if (ACandidate.TransactionType != QLatin1String("BUY"))
            ++result.RowsRejectedNotPurchases;
        reject(QStringLiteral("%1 %2: %3")
                   .arg(FFormat.FormatDate(DateTimeToDate(ACandidate.TransactionDate), shortDate),
                        ACandidate.AssetCode, AReason));
    };
    // Once another program holds the database, every later row would wait for it and fail
    // the same way; they are rejected at once instead, and a later import stores them.
    QString heldBy;
    TVTRTransactionImportSession session(*ARepository);
    // Rows rejected while parsing are not part of this total.
    if (AProgress)
        AProgress->SetTotal(static_cast<int>(candidates.size()));
    for (const TVTRTransaction &candidate : candidates) {
        // Whoever waited for the result is gone; what is stored stays, and the next import of
        // the file stores the rest.
        if (AProgress && AProgress->Cancelled()) {
            result.Cancelled = true;
            break;
        }
        if (AProgress)
            AProgress->Advance();
        // After a busy error, every remaining row is rejected with the same message without being
        // tried.
        if (!heldBy.isEmpty()) {
            rejectCandidate(candidate, heldBy);
            continue;
        }
        try {
            // A return of 0 is counted as a row the ledger already held.
            if (session.StoreTransaction(candidate) == 0) {
                ++result.RowsSkipped;
                continue;
            }
        } catch (const EVTRDatabaseBusyError &error) {
            heldBy = error.Message();
            rejectCandidate(candidate, heldBy);
            continue;
        } catch (const EVTRError &error) {
            rejectCandidate(candidate, error.Message());
            continue;
        }
        ++result.RowsImported;
        if (candidate.TransactionType != QLatin1String("BUY"))
            continue;
        ++result.ImportedBuyCount;
        // A BUY is never CASH, so a stored buy that is not GOLD is SILVER.
        if (candidate.AssetCode == QLatin1String("GOLD")) {
            result.ImportedGoldAmountCAD += AmountCAD(candidate);
            result.ImportedGoldFineOunces += candidate.FineOunces;
        } else {
            result.ImportedSilverAmountCAD += AmountCAD(candidate);
            result.ImportedSilverFineOunces += candidate.FineOunces;
        }
    }

    // The message ends with CR LF after its last line as well.
    if (!rejections.isEmpty())
        result.ErrorMessage = QStringLiteral("First rejected rows:\r\n")
            + rejections.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return result;
}

} // namespace vtr
