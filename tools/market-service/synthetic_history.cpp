#include "synthetic_history.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vtr::service {

namespace {

constexpr double DaysPerYear = 365.25;
// Long-run levels the prices wander around: gold doubles in eight years from 1,300 US$,
// silver goes from 17 to 32 US$ in the same time, and the rate hovers near 1.32.
const double GoldTrendStart = std::log(1300.0);
const double GoldTrendPerYear = std::log(2.0) / 8.0;
const double SilverTrendStart = std::log(17.0);
const double SilverTrendPerYear = std::log(32.0 / 17.0) / 8.0;
const double RateLevel = std::log(1.32);
// Daily pull back toward the trend; keeps every path within a plausible band.
constexpr double MetalReversion = 0.015;
constexpr double RateReversion = 0.01;
// Daily volatilities of the log prices.
constexpr double GoldVolatility = 0.0095;
constexpr double SilverVolatility = 0.017;
constexpr double RateVolatility = 0.0035;
// Silver moves largely with gold.
constexpr double SilverGoldCorrelation = 0.75;

bool IsWeekday(const QDate &ADate)
{
    return ADate.dayOfWeek() <= 5;
}

QDate NextWeekday(QDate ADate)
{
    do
        ADate = ADate.addDays(1);
    while (!IsWeekday(ADate));
    return ADate;
}

struct TCandle
{
    double Open;
    double High;
    double Low;
};

// Opens near the previous close, then reaches beyond the open and close by a random
// intraday range; all rounded so that Low <= Open, Close <= High holds exactly.
TCandle MakeCandle(double APreviousClose, double AClose, double AGap, double AUp, double ADown,
                   double AScale, int ADecimals)
{
    const double open = RoundTo(APreviousClose * std::exp(0.003 * AScale * AGap), ADecimals);
    const double top = std::max(open, AClose);
    const double bottom = std::min(open, AClose);
    const double high
        = std::max(top, RoundTo(top * std::exp(0.005 * AScale * std::fabs(AUp)), ADecimals));
    const double low = std::min(
        bottom, RoundTo(bottom * std::exp(-0.005 * AScale * std::fabs(ADown)), ADecimals));
    return {open, high, low};
}

} // namespace

double RoundTo(double AValue, int ADecimals)
{
    const double scale = std::pow(10.0, ADecimals);
    return std::round(AValue * scale) / scale;
}

TVTRSyntheticHistory::TVTRSyntheticHistory(std::uint64_t ASeed)
    : FRandom(ASeed)
    , FGoldLog(GoldTrendStart)
    , FSilverLog(SilverTrendStart)
    , FRateLog(RateLevel)
{ }

QDate TVTRSyntheticHistory::FirstDate()
{
    return QDate(2018, 1, 1);
}

// Box-Muller on the engine's raw 64-bit output: unlike std::normal_distribution its
// numbers are the same with every standard library.
double TVTRSyntheticHistory::NextNormal()
{
    constexpr double Unit = 1.0 / 9007199254740992.0; // 2^-53
    const double u1 = 1.0 - static_cast<double>(FRandom() >> 11) * Unit;
    const double u2 = static_cast<double>(FRandom() >> 11) * Unit;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void TVTRSyntheticHistory::ExtendThrough(const QDate &ADate)
{
    while (FDays.empty() || FDays.back().Date < ADate) {
        const QDate date = FDays.empty() ? FirstDate() : NextWeekday(FDays.back().Date);
        const double previousGold
            = FDays.empty() ? RoundTo(std::exp(FGoldLog), 2) : FDays.back().GoldClose;
        const double previousSilver
            = FDays.empty() ? RoundTo(std::exp(FSilverLog), 3) : FDays.back().SilverClose;
        const double years = FirstDate().daysTo(date) / DaysPerYear;

        // A fixed number of draws per day, in a fixed order, keeps the path independent
        // of how far it has been grown at a time.
        const double goldShock = NextNormal();
        const double silverShock = SilverGoldCorrelation * goldShock
            + std::sqrt(1.0 - SilverGoldCorrelation * SilverGoldCorrelation) * NextNormal();
        const double rateShock = NextNormal();
        const double goldGap = NextNormal();
        const double goldUp = NextNormal();
        const double goldDown = NextNormal();
        const double silverGap = NextNormal();
        const double silverUp = NextNormal();
        const double silverDown = NextNormal();

        FGoldLog += MetalReversion * (GoldTrendStart + GoldTrendPerYear * years - FGoldLog)
            + GoldVolatility * goldShock;
        FSilverLog += MetalReversion * (SilverTrendStart + SilverTrendPerYear * years - FSilverLog)
            + SilverVolatility * silverShock;
        FRateLog += RateReversion * (RateLevel - FRateLog) + RateVolatility * rateShock;

        TVTRSyntheticDay day;
        day.Date = date;
        day.GoldClose = RoundTo(std::exp(FGoldLog), 2);
        const TCandle gold
            = MakeCandle(previousGold, day.GoldClose, goldGap, goldUp, goldDown, 1.0, 2);
        day.GoldOpen = gold.Open;
        day.GoldHigh = gold.High;
        day.GoldLow = gold.Low;
        day.SilverClose = RoundTo(std::exp(FSilverLog), 3);
        const TCandle silver
            = MakeCandle(previousSilver, day.SilverClose, silverGap, silverUp, silverDown, 1.6, 3);
        day.SilverOpen = silver.Open;
        day.SilverHigh = silver.High;
        day.SilverLow = silver.Low;
        day.UsdCad = RoundTo(std::exp(FRateLog), 5);
        FDays.push_back(day);
    }
}

std::optional<TVTRSyntheticDay> TVTRSyntheticHistory::Find(const QDate &ADate) const
{
    const auto found = std::lower_bound(
        FDays.begin(), FDays.end(), ADate,
        [](const TVTRSyntheticDay &ADay, const QDate &AWanted) { return ADay.Date < AWanted; });
    if (found == FDays.end() || found->Date != ADate)
        return std::nullopt;
    return *found;
}

std::vector<TVTRSyntheticDay> TVTRSyntheticHistory::Range(const QDate &AFrom, const QDate &ATo)
{
    std::vector<TVTRSyntheticDay> days;
    if (!AFrom.isValid() || !ATo.isValid() || ATo < FirstDate() || AFrom > ATo)
        return days;
    const std::lock_guard lock(FLock);
    ExtendThrough(ATo);
    auto day = std::lower_bound(
        FDays.begin(), FDays.end(), AFrom,
        [](const TVTRSyntheticDay &ADay, const QDate &AWanted) { return ADay.Date < AWanted; });
    for (; day != FDays.end() && day->Date <= ATo; ++day)
        days.push_back(*day);
    return days;
}

std::optional<TVTRSyntheticDay> TVTRSyntheticHistory::Day(const QDate &ADate)
{
    if (!ADate.isValid() || ADate < FirstDate() || !IsWeekday(ADate))
        return std::nullopt;
    const std::lock_guard lock(FLock);
    ExtendThrough(ADate);
    return Find(ADate);
}

std::optional<TVTRSyntheticDay> TVTRSyntheticHistory::LastOnOrBefore(const QDate &ADate)
{
    if (!ADate.isValid() || ADate < FirstDate())
        return std::nullopt;
    QDate date = ADate;
    while (!IsWeekday(date))
        date = date.addDays(-1);
    return Day(date);
}

} // namespace vtr::service
