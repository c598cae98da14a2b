#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace vtr::test {

// Puts the process in the time zone AZone (a TZ value such as a POSIX rule, which needs
// no zone database) for its lifetime, then restores the previous one.
class TVTRScopedTimeZone
{
public:
    explicit TVTRScopedTimeZone(const char *AZone)
        : FPrevious(qgetenv("TZ"))
        , FHadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", AZone);
        tzset();
    }

    ~TVTRScopedTimeZone()
    {
        if (FHadPrevious)
            qputenv("TZ", FPrevious);
        else
            qunsetenv("TZ");
        tzset();
    }

    TVTRScopedTimeZone(const TVTRScopedTimeZone &) = delete;
    TVTRScopedTimeZone &operator=(const TVTRScopedTimeZone &) = delete;

private:
    QByteArray FPrevious;
    bool FHadPrevious;
};

// Eastern time: UTC-4 in summer, UTC-5 in winter.
inline constexpr const char *EasternTimeZone = "EST5EDT,M3.2.0,M11.1.0";

} // namespace vtr::test
