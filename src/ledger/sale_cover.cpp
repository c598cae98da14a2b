/*
 * Checks that replacing, removing or adding one metal row leaves no sale shorter of metal than it
 * already was. RequireSalesStayCovered finds the asset of the replaced row and, for gold or silver
 * when touched, RequireMetalStaysCovered builds that metal's movements from the ledger, builds a
 * second list with the replaced row dropped and the replacement inserted, walks both with
 * WalkSales and compares each sale's shortfall. MetalMovementOf turns a transaction into the
 * movement form this check takes.
 */
#include "ledger/sale_cover.h"

#include "core/errors.h"
#include "ledger/transaction_rules.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vtr {

namespace {

// How far each sale of one metal is short of the metal held when it was made, by sale id.
struct TCover
{
    // Ounces by which each sale exceeded the holding at its point in the walk; 0 when covered.
    std::unordered_map<qint64, double> Shortfall;
    // The holding just before each sale, quoted in the refusal.
    std::unordered_map<qint64, double> Available;
};

// AMovements in date order and, on one date, in the order stored.
TCover WalkSales(const std::vector<TVTRMetalMovement> &AMovements)
{
    TCover cover;
    // Never clamped: a short sale leaves it negative, and later purchases first refill that
    // deficit.
    double holding = 0;
    std::size_t dayStart = 0;
    while (dayStart < AMovements.size()) {
        std::size_t dayEnd = dayStart;
        // Groups equal dates, which must be adjacent in the input.
        while (dayEnd < AMovements.size() && AMovements[dayEnd].Date == AMovements[dayStart].Date)
            ++dayEnd;
        // A purchase and a sale on one day: the sale may have been typed in first.
        for (std::size_t index = dayStart; index < dayEnd; ++index)
            if (!AMovements[index].Sale)
                holding += AMovements[index].FineOunces;
        for (std::size_t index = dayStart; index < dayEnd; ++index) {
            const TVTRMetalMovement &sale = AMovements[index];
            if (!sale.Sale)
                continue;
            // A day with a 3 oz buy and sales of 2 and 4 from nothing held: the first sale has 3
            // available and no shortfall, the second 1 available and 3 short, and holding ends at
            // -3.
            cover.Available[sale.ID] = holding;
            cover.Shortfall[sale.ID] = std::max(0.0, sale.FineOunces - holding);
            holding -= sale.FineOunces;
        }
        dayStart = dayEnd;
    }
    return cover;
}

bool Precedes(const TVTRMetalMovement &ALeft, const TVTRMetalMovement &ARight)
{
    // upper_bound with this order puts the replacement after every movement of an earlier date, or
    // of its date with an id not above its own.
    return ALeft.Date != ARight.Date ? ALeft.Date < ARight.Date : ALeft.ID < ARight.ID;
}

QString AssetCodeOf(TVTRLedgerAsset AAsset)
{
    // Only called with gold or silver; Other would read as SILVER here.
    return AAsset == TVTRLedgerAsset::Gold ? QStringLiteral("GOLD") : QStringLiteral("SILVER");
}

void RequireMetalStaysCovered(const TVTRLedgerRows &ALedger, TVTRLedgerAsset AAsset,
                              qint64 AReplacedID,
                              const std::optional<TVTRMetalMovement> &AReplacement,
                              const TVTRRegionalFormat &AFormat)
{
    std::vector<TVTRMetalMovement> before;
    // The ledger holds its rows newest first: backwards is the order stored.
    for (int row = ALedger.Count() - 1; row >= 0; --row) {
        // Rows of other assets, and contributions and withdrawals, add nothing to this metal's
        // walk.
        const TVTRLedgerEntry entry = ALedger.Entry(row);
        if (entry.Asset != AAsset
            || (entry.Kind != TVTRLedgerKind::Buy && entry.Kind != TVTRLedgerKind::Sell))
            continue;
        before.push_back({ALedger.ID(row), DateOf(entry.TransactionDate),
                          entry.Kind == TVTRLedgerKind::Sell, AAsset, entry.FineOunces});
    }
    std::vector<TVTRMetalMovement> after;
    after.reserve(before.size() + 1);
    for (const TVTRMetalMovement &movement : before)
        if (movement.ID != AReplacedID)
            after.push_back(movement);
    // A replacement in the other metal adds nothing here; this metal then only loses the replaced
    // row.
    if (AReplacement && AReplacement->Asset == AAsset) {
        TVTRMetalMovement added = *AReplacement;
        added.Date = DateOf(added.Date);
        // Assumes after is already in Precedes order, which the reversed ledger order gives.
        after.insert(std::upper_bound(after.begin(), after.end(), added, Precedes), added);
    }

    const TCover was = WalkSales(before);
    const TCover will = WalkSales(after);
    // Sales are checked in walk order, so the earliest one made shorter is the one reported.
    for (const TVTRMetalMovement &movement : after) {
        if (!movement.Sale)
            continue;
        const auto earlier = was.Shortfall.find(movement.ID);
        // An edited sale keeps its id, and with it what it was already short of.
        const double shortBefore = earlier == was.Shortfall.end() ? 0 : earlier->second;
        // at() finds every sale of after, since WalkSales records each one.
        const double shortAfter = will.Shortfall.at(movement.ID);
        // A sale that was 1 oz short and stays 1 oz short passes; only a rise beyond SaleTolerance
        // refuses.
        if (shortAfter <= shortBefore + SaleTolerance)
            continue;
        QString message
            = SaleExceedsMessage(AssetCodeOf(AAsset), will.Available.at(movement.ID), AFormat);
        // The user is editing the replacement, so it needs no line saying which sale it is.
        const bool theReplacement = AReplacement && movement.ID == AReplacement->ID;
        if (!theReplacement)
            message
                += QStringLiteral("\r\n\r\nIt is the sale of %1 fine oz on %2.")
                       .arg(AFormat.FormatFloat(QStringLiteral("0.00000000"), movement.FineOunces),
                            FormatIsoDate(movement.Date));
        throw EVTRError(message);
    }
}

} // namespace

// Contributions, withdrawals and any row outside gold and silver give nothing.
std::optional<TVTRMetalMovement> MetalMovementOf(const TVTRTransaction &ATransaction)
{
    const TVTRTransactionCodes codes = NormalisedCodes(ATransaction);
    const TVTRLedgerKind kind = LedgerKindOf(codes.Type.toStdString());
    const TVTRLedgerAsset asset = LedgerAssetOf(codes.Asset.toStdString());
    if ((kind != TVTRLedgerKind::Buy && kind != TVTRLedgerKind::Sell)
        || asset == TVTRLedgerAsset::Other)
        return std::nullopt;
    return TVTRMetalMovement {ATransaction.ID, DateOf(ATransaction.TransactionDate),
                              kind == TVTRLedgerKind::Sell, asset, ATransaction.FineOunces};
}

void RequireSalesStayCovered(const TVTRLedgerRows &ALedger, qint64 AReplacedID,
                             const std::optional<TVTRMetalMovement> &AReplacement,
                             const TVTRRegionalFormat &AFormat)
{
    // Stays empty when AReplacedID is 0 or not in the ledger; only the replacement's metal is then
    // checked.
    std::optional<TVTRLedgerAsset> replacedAsset;
    if (AReplacedID > 0)
        for (int row = 0; row < ALedger.Count(); ++row)
            if (ALedger.ID(row) == AReplacedID) {
                replacedAsset = ALedger.Entry(row).Asset;
                break;
            }
    // Each metal is checked at most once, and a row moved from gold to silver checks both.
    for (const TVTRLedgerAsset asset : {TVTRLedgerAsset::Gold, TVTRLedgerAsset::Silver})
        if (replacedAsset == asset || (AReplacement && AReplacement->Asset == asset))
            RequireMetalStaysCovered(ALedger, asset, AReplacedID, AReplacement, AFormat);
}

} // namespace vtr
