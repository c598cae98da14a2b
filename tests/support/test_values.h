#pragma once

#include "core/date_time.h"
#include "core/errors.h"

#include <QDate>
#include <QString>

namespace vtr::test {

// The sentence of the EVTRError AAction throws; empty when it returns normally.
template<typename F> QString ErrorOf(F &&AAction)
{
    try {
        AAction();
    } catch (const EVTRError &error) {
        return error.Message();
    }
    return {};
}

// The date-time value of a calendar date.
inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateToDateTime(QDate(AYear, AMonth, ADay));
}

} // namespace vtr::test
