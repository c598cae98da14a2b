/*
 * Checks numbers against the inclusive ranges declared with them. A miss becomes an EVTRError
 * whose message names the field and shows the bounds in the caller's regional format. The Is
 * functions give the bare test. The Require functions return silently on success and throw on
 * failure.
 */
#include "core/plausible_values.h"

#include "core/errors.h"

namespace vtr {

bool IsPlausible(double AValue, TVTRPlausibleRange ARange)
{
    // Both comparisons are false for NaN, so NaN fails every range. The bounds themselves pass:
    // 0.01 is a plausible amount.
    return AValue >= ARange.Low && AValue <= ARange.High;
}

bool IsZeroOrPlausible(double AValue, TVTRPlausibleRange ARange)
{
    // Only an exact zero is excused: 0.001 fails both tests against PlausibleAmount. A negative
    // zero compares equal to 0 and passes.
    return AValue == 0 || IsPlausible(AValue, ARange);
}

QString FormatPlausibleBound(double ABound, const TVTRRegionalFormat &AFormat)
{
    // Eight optional decimals show 0.00000001 in full without trailing zeros, and the grouping
    // gives "1,000,000,000" in en-CA.
    return AFormat.FormatFloat(QStringLiteral("#,##0.########"), ABound);
}

namespace {

// "<low> and <high>", as the messages name a range.
QString RangeBounds(TVTRPlausibleRange ARange, const TVTRRegionalFormat &AFormat)
{
    return FormatPlausibleBound(ARange.Low, AFormat) + QStringLiteral(" and ")
        + FormatPlausibleBound(ARange.High, AFormat);
}

} // namespace

void RequirePlausible(double AValue, const QString &AName, TVTRPlausibleRange ARange,
                      const TVTRRegionalFormat &AFormat)
{
    if (!IsPlausible(AValue, ARange))
        throw EVTRError(
            QStringLiteral("%1 must be between %2.").arg(AName, RangeBounds(ARange, AFormat)));
}

void RequireZeroOrPlausible(double AValue, const QString &AName, TVTRPlausibleRange ARange,
                            const TVTRRegionalFormat &AFormat)
{
    if (!IsZeroOrPlausible(AValue, ARange))
        throw EVTRError(
            QStringLiteral("%1 must be 0 or between %2.").arg(AName, RangeBounds(ARange, AFormat)));
}

void RequirePlausiblePremium(double APremium, const QString &AName, double ASpotPrice,
                             const QString &ASpotName, const TVTRRegionalFormat &AFormat)
{
    // The lower bound 0 is written into the message itself, and only the spot price is formatted.
    // A NaN or negative spot price leaves no premium inside the range.
    if (!IsPlausible(APremium, PlausiblePremium(ASpotPrice)))
        throw EVTRError(QStringLiteral("%1 must be between 0 and %2 (%3).")
                            .arg(AName, ASpotName, FormatPlausibleBound(ASpotPrice, AFormat)));
}

} // namespace vtr
