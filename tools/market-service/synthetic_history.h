#pragma once

#include <QDate>

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace vtr::service {

// One weekday of the synthetic market. Metal prices in US dollars per troy ounce; the
// rate in Canadian dollars per 1 US dollar (the day's close).
struct TVTRSyntheticDay
{
    QDate Date;
    double GoldOpen = 0;
    double GoldHigh = 0;
    double GoldLow = 0;
    double GoldClose = 0;
    double SilverOpen = 0;
    double SilverHigh = 0;
    double SilverLow = 0;
    double SilverClose = 0;
    double UsdCad = 0;
};

// A plausible, fully deterministic daily history of gold, silver and USD/CAD: weekdays
// only, from FirstDate on, grown on demand. The numbers depend on the seed alone, never
// on the day the service starts or the order of requests, so every run with the same
// seed serves the same prices. Safe to use from several threads.
class TVTRSyntheticHistory
{
public:
    explicit TVTRSyntheticHistory(std::uint64_t ASeed);

    // The first day of the history (a Monday).
    static QDate FirstDate();

    // The weekdays from AFrom to ATo inclusive that lie within the history.
    std::vector<TVTRSyntheticDay> Range(const QDate &AFrom, const QDate &ATo);
    // The weekday ADate; empty for a weekend or a day before FirstDate.
    std::optional<TVTRSyntheticDay> Day(const QDate &ADate);
    // The latest weekday on or before ADate; empty before FirstDate.
    std::optional<TVTRSyntheticDay> LastOnOrBefore(const QDate &ADate);

private:
    void ExtendThrough(const QDate &ADate);
    double NextNormal();
    std::optional<TVTRSyntheticDay> Find(const QDate &ADate) const;

    std::mutex FLock;
    std::mt19937_64 FRandom;
    std::vector<TVTRSyntheticDay> FDays;
    double FGoldLog = 0;
    double FSilverLog = 0;
    double FRateLog = 0;
};

// Rounds half away from zero to ADecimals places.
double RoundTo(double AValue, int ADecimals);

} // namespace vtr::service
