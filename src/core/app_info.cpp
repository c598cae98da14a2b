/*
 * Builds the display name and the per-user folder paths, all joined with forward slashes under
 * LOCALAPPDATA or the home folder. It also compares dotted version texts numerically so a
 * service's API version can be checked against MinimumApiVersion.
 */
#include "core/app_info.h"

#include <QDir>
#include <QStringList>

#include <limits>

namespace vtr {

QString AppDisplayName()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProductName), QLatin1String(VersionText));
}

QString JoinPath(const QString &ALeft, const QString &ARight)
{
    // An empty left piece returns ARight alone, with no leading slash.
    if (ALeft.isEmpty() || ALeft.endsWith(QLatin1Char('/')))
        return ALeft + ARight;
    return ALeft + QLatin1Char('/') + ARight;
}

QString AppRootDirectory()
{
    // A value made only of blanks counts as unset.
    QString base = qEnvironmentVariable("LOCALAPPDATA").trimmed();
    if (base.isEmpty())
        base = JoinPath(JoinPath(QDir::homePath(), QStringLiteral("AppData")),
                        QStringLiteral("Local"));
    return JoinPath(base, QStringLiteral("VantrellPlanner"));
}

QString AppDataDirectory()
{
    return JoinPath(AppRootDirectory(), QStringLiteral("Data"));
}

QString AppDatabasePath()
{
    return JoinPath(AppDataDirectory(), QStringLiteral("VantrellPlanner.db"));
}

QString AppInstanceLockPath()
{
    return JoinPath(AppDataDirectory(), QStringLiteral("VantrellPlanner.lock"));
}

QString AppBackupDirectory()
{
    return JoinPath(AppRootDirectory(), QStringLiteral("Backups"));
}

QString AppLogDirectory()
{
    return JoinPath(AppRootDirectory(), QStringLiteral("Logs"));
}

QString AppLogFilePath()
{
    return JoinPath(AppLogDirectory(), QStringLiteral("VantrellPlanner.log"));
}

int VersionPart(const QString &AText, int AIndex)
{
    QString text = AText.trimmed();
    if (text.isEmpty())
        return 0;
    // The suffix is cut first, so "1.3.1-beta" reads as "1.3.1".
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        text.truncate(dash);
    const QStringList pieces = text.split(QLatin1Char('.'));
    if (AIndex < 0 || AIndex >= pieces.size())
        return 0;

    qint64 value = 0;
    bool anyDigit = false;
    // Only leading digits count: "12a" gives 12 and "a1" gives 0.
    for (const QChar ch : pieces.at(AIndex)) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        anyDigit = true;
        value = value * 10 + (ch.unicode() - '0');
        // The check runs after each digit, so the 64-bit value cannot overflow; "2147483648" gives
        // 0.
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return anyDigit ? static_cast<int>(value) : 0;
}

int CompareVersions(const QString &A, const QString &B)
{
    // Missing parts read as 0, so "1.3" equals "1.3.0"; "1.3.1" against "1.10" compares 3 with 10
    // and returns -1.
    for (int index = 0; index < 4; ++index) {
        const int left = VersionPart(A, index);
        const int right = VersionPart(B, index);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

bool IsApiVersionSupported(const QString &AVersion)
{
    // Equal versions pass: "1.3.1" is supported, while "1.3.0" is not.
    return CompareVersions(AVersion, QLatin1String(MinimumApiVersion)) >= 0;
}

} // namespace vtr
