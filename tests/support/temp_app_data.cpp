/*
 * Implements the temporary app data folder and the file helpers tests use. The constructor
 * remembers whether LOCALAPPDATA was set and to what, then points it at the temporary folder; the
 * destructor puts back the old value or removes the variable, so a variable that was set but empty
 * is restored as set.
 */
#include "support/temp_app_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vtr::test {

TVTRTempAppData::TVTRTempAppData()
    : FPrevious(qgetenv("LOCALAPPDATA"))
    , FHadPrevious(qEnvironmentVariableIsSet("LOCALAPPDATA"))
{
    qputenv("LOCALAPPDATA", FFolder.path().toUtf8());
}

TVTRTempAppData::~TVTRTempAppData()
{
    if (FHadPrevious)
        qputenv("LOCALAPPDATA", FPrevious);
    else
        qunsetenv("LOCALAPPDATA");
}

QByteArray ReadFileBytes(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TVTRTempAppData::WriteFile(const QString &AName, const QByteArray &AContent) const
{
    const QString path = QDir(Path()).filePath(AName);
    WriteFileBytes(path, AContent);
    return path;
}

void WriteFileBytes(const QString &APath, const QByteArray &ABytes)
{
    // Creates any missing parent folders first, so a path deep inside the app data folder can be
    // written directly.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    // ASSERT_TRUE in a void helper records a fatal failure and returns from this helper, not from
    // the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << APath.toStdString();
    file.write(ABytes);
}

} // namespace vtr::test
