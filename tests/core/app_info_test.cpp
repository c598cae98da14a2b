/*
 * Checks the application-identity helpers against tables of inputs. It covers the rule that
 * accepts an API version only at or above 1.3.1, and the numeric comparison and per-component
 * reader behind that rule. It also covers the display name and the folder and file paths built
 * under LOCALAPPDATA. Version texts are read as up to four dot-separated components, each taken
 * from its leading digits. A component that is missing, has no leading digits or exceeds the
 * 32-bit signed range counts as 0.
 */
#include "core/app_info.h"

#include "support/temp_app_data.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vtr {
namespace {

struct TVersionCase
{
    const char *Name;
    const char *Version;
    bool Supported;
};

TEST(AppInfo, ApiVersionRule)
{
    // Each row names its case for SCOPED_TRACE, so a failing row shows which rule broke.
    // "1.3.99999999999" is refused because its third component overflows and reads as 0, giving
    // 1.3.0.
    const TVersionCase cases[] = {
        {"empty text", "", false},
        {"the minimum itself", "1.3.1", true},
        {"two components read as 1.3.0.0", "1.3", false},
        {"pre-release suffix ignored", "1.3.1-rc.2", true},
        {"components compare as numbers", "1.10.0", true},
        {"no leading digits counts as 0", "V2.0", false},
        {"major version alone", "2", true},
        {"fourth component cannot lift an older third", "1.3.0.9", false},
        {"components beyond the fourth ignored", "1.3.1.0.7", true},
        {"blanks around the text", "  1.4  ", true},
        {"one below", "1.3.0", false},
        {"component overflowing 32 bits counts as 0", "1.3.99999999999", false},
    };
    for (const TVersionCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(IsApiVersionSupported(QString::fromUtf8(row.Version)), row.Supported);
    }
}

TEST(AppInfo, CompareVersionsAndParts)
{
    // The fifth component of "1.3.1.0.7" is ignored, so it equals 1.3.1 read as 1.3.1.0. "1.2"
    // against "1.10" compares 2 with 10 as numbers, not as text.
    EXPECT_EQ(CompareVersions(QStringLiteral("1.3.1.0.7"), QStringLiteral("1.3.1")), 0);
    EXPECT_EQ(CompareVersions(QStringLiteral("1.2"), QStringLiteral("1.10")), -1);
    EXPECT_EQ(CompareVersions(QStringLiteral("2.0"), QStringLiteral("1.99.99")), 1);
    EXPECT_EQ(VersionPart(QStringLiteral("4.5b.6"), 1), 5);
    EXPECT_EQ(VersionPart(QStringLiteral("4.5.6"), -1), 0);
    EXPECT_EQ(VersionPart(QStringLiteral("4.5.6"), 3), 0);
    // 2147483647 is the largest 32-bit signed value and is kept; one more reads as 0, the same as
    // a component with no digits.
    EXPECT_EQ(VersionPart(QStringLiteral("2147483647"), 0), 2147483647);
    EXPECT_EQ(VersionPart(QStringLiteral("2147483648"), 0), 0);
}

TEST(AppInfo, IdentityText)
{
    EXPECT_EQ(AppDisplayName(), QStringLiteral("Vantrell Planner 1.0.0-rc.1"));
}

TEST(AppInfo, PathsFollowLocalAppDataTrimmed)
{
    test::TVTRTempAppData appData;
    // Set after appData is made, so this value, blanks included, is the one the path helpers read;
    // the blanks are trimmed before the folder names are appended.
    qputenv("LOCALAPPDATA", "  /tmp/a/AppData/Local  ");
    EXPECT_EQ(AppDatabasePath(),
              QStringLiteral("/tmp/a/AppData/Local/VantrellPlanner/Data/VantrellPlanner.db"));
    EXPECT_EQ(AppBackupDirectory(), QStringLiteral("/tmp/a/AppData/Local/VantrellPlanner/Backups"));
    EXPECT_EQ(AppLogFilePath(),
              QStringLiteral("/tmp/a/AppData/Local/VantrellPlanner/Logs/VantrellPlanner.log"));

    // A base that already ends in a separator gets no second one.
    qputenv("LOCALAPPDATA", "/tmp/b/");
    EXPECT_EQ(AppRootDirectory(), QStringLiteral("/tmp/b/VantrellPlanner"));
}

TEST(AppInfo, BlankLocalAppDataFallsBackToHome)
{
    test::TVTRTempAppData appData;
    // A base made only of blanks is treated like an unset one: both fall back to the AppData/Local
    // folder under the home directory.
    qputenv("LOCALAPPDATA", "   ");
    EXPECT_EQ(AppDataDirectory(),
              QDir::homePath() + QStringLiteral("/AppData/Local/VantrellPlanner/Data"));
    qunsetenv("LOCALAPPDATA");
    EXPECT_EQ(AppRootDirectory(),
              QDir::homePath() + QStringLiteral("/AppData/Local/VantrellPlanner"));
}

} // namespace
} // namespace vtr
