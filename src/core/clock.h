#pragma once

#include "core/date_time.h"

#include <QDateTime>

namespace vtr {

// Source of "now". Everything that depends on the current date or time takes a clock,
// so tests can fix today.
class IVTRClock
{
public:
    virtual ~IVTRClock() = default;

    // The current local date and time.
    virtual QDateTime Now() const = 0;

    QDate Today() const { return Now().date(); }
    TDateTime NowLocal() const { return DateTimeFromQDateTime(Now()); }
    TDateTime NowUtc() const { return DateTimeFromQDateTime(Now().toUTC()); }
    TDateTime TodayValue() const { return DateToDateTime(Today()); }
};

class TVTRSystemClock final : public IVTRClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is moved; for tests and benchmarks.
class TVTRFixedClock final : public IVTRClock
{
public:
    explicit TVTRFixedClock(QDateTime ANow)
        : FNow(std::move(ANow))
    {}

    QDateTime Now() const override { return FNow; }
    void SetNow(QDateTime ANow) { FNow = std::move(ANow); }
    void Advance(qint64 AMilliseconds) { FNow = FNow.addMSecs(AMilliseconds); }

private:
    QDateTime FNow;
};

} // namespace vtr
