#pragma once

#include <QString>

// Identity of the application, the layout of its per-user folders and the rule that
// decides whether a market data service is new enough. Paths are recomputed from the
// environment on every call and nothing here creates a folder.
namespace vtr {

inline constexpr const char *ProductName = "Vantrell Planner";
inline constexpr const char *VersionText = "1.0.0-rc.1";
inline constexpr const char *ReleaseStage = "RC1";
inline constexpr const char *ReleaseStageName = "Release Candidate 1";
inline constexpr const char *MinimumApiVersion = "1.3.1";

// "Vantrell Planner 1.0.0-rc.1"
QString AppDisplayName();

// LOCALAPPDATA (trimmed) or, when blank, <home>/AppData/Local; then "VantrellPlanner".
QString AppRootDirectory();
QString AppDataDirectory();
QString AppDatabasePath();
// Held by the planner that has the data folder open (TVTRInstanceLock).
QString AppInstanceLockPath();
QString AppBackupDirectory();
QString AppLogDirectory();
QString AppLogFilePath();

// Joins two path pieces with "/", adding one only when the left piece lacks it.
QString JoinPath(const QString &ALeft, const QString &ARight);

// Component AIndex (0-based) of a version text: the pre-release suffix after the first
// "-" is ignored, and a piece without leading ASCII digits, or out of the 32-bit range,
// counts as 0.
int VersionPart(const QString &AText, int AIndex);
// -1, 0 or +1 over the first four components.
int CompareVersions(const QString &A, const QString &B);
bool IsApiVersionSupported(const QString &AVersion);

} // namespace vtr
