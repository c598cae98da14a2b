#pragma once

#include "support/qt_printers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtr::test {

// Points LOCALAPPDATA at a fresh temporary folder for its lifetime and restores the
// previous value afterwards.
class TVTRTempAppData
{
public:
    TVTRTempAppData();
    ~TVTRTempAppData();

    TVTRTempAppData(const TVTRTempAppData &) = delete;
    TVTRTempAppData &operator=(const TVTRTempAppData &) = delete;

    // The folder LOCALAPPDATA names.
    QString Path() const { return FFolder.path(); }
    // Writes AContent to the file AName of the folder and returns its path; a failed write
    // fails the test.
    QString WriteFile(const QString &AName, const QByteArray &AContent) const;

private:
    QTemporaryDir FFolder;
    QByteArray FPrevious;
    bool FHadPrevious = false;
};

// Base fixture for tests that touch the application's folders.
class AppDataTest : public ::testing::Test
{
protected:
    TVTRTempAppData FAppData;
};

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &APath);
void WriteFileBytes(const QString &APath, const QByteArray &ABytes);

} // namespace vtr::test
