/*
 * Checks the application log. Each line is a timestamp, a bracketed upper-case level and a trimmed
 * one-line message, ended by CRLF. The fixture reads the log back as lines and strips the stamp.
 * The tests cover the line format, the starting line and exception lines. They also cover rotation
 * to a ".1" file at LogRotationBytes, that failures to write never reach the caller, and that
 * lines from concurrent threads stay whole.
 */
#include "core/log.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "support/temp_app_data.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vtr {
namespace {

class LogTest : public test::AppDataTest
{
protected:
    QStringList Lines() const
    {
        const QString text = QString::fromUtf8(test::ReadFileBytes(AppLogFilePath()));
        // Splits on CRLF only, so a lone CR or LF inside a message stays in its line; the empty
        // piece after the final CRLF is dropped.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The message part of a line, after "yyyy-mm-dd hh:nn:ss.zzz ".
    static QString WithoutStamp(const QString &ALine) { return ALine.mid(24); }
};

TEST_F(LogTest, LineFormat)
{
    // A CRLF inside the message becomes " | " and the outer blanks go, giving "first part | second
    // part"; the level "  warn " is trimmed and upper-cased.
    LogInfo(QStringLiteral("  first part\r\nsecond part  "));
    WriteLogLine(QStringLiteral("  warn "), QStringLiteral("lone\nfeed and lone\rreturn"));
    LogError(QStringLiteral("x"));

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[INFO\\] "));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // WithoutStamp skips 24 characters: 10 for the date and 12 for the time, each followed by a
    // blank.
    EXPECT_EQ(WithoutStamp(lines[0]), QStringLiteral("[INFO] first part | second part"));
    // A lone LF and a lone CR are kept as they are, which is why the file still reads as three
    // lines.
    EXPECT_EQ(WithoutStamp(lines[1]), QStringLiteral("[WARN] lone\nfeed and lone\rreturn"));
    EXPECT_EQ(WithoutStamp(lines[2]), QStringLiteral("[ERROR] x"));
    // The file must not begin with the UTF-8 byte-order mark.
    EXPECT_FALSE(test::ReadFileBytes(AppLogFilePath()).startsWith("\xEF\xBB\xBF"));
}

TEST_F(LogTest, StartLogWritesTheStartingLine)
{
    StartLog();
    ASSERT_EQ(Lines().size(), 1);
    // The starting line carries the same display name the app_info tests pin, and the log's file
    // and folder match the app_info paths.
    EXPECT_EQ(WithoutStamp(Lines()[0]),
              QStringLiteral("[INFO] Vantrell Planner 1.0.0-rc.1 starting."));
    EXPECT_EQ(LogFilePath(), AppLogFilePath());
    EXPECT_EQ(LogDirectory(), AppLogDirectory());
}

TEST_F(LogTest, ExceptionLines)
{
    LogException(QStringLiteral("  Automatic SQLite backup  "),
                 EVTRFileError(QStringLiteral("Access denied")));
    LogException(QStringLiteral("Other"), std::runtime_error("plain"));
    LogException(QStringLiteral(" Context only "), nullptr);

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    // The context is trimmed and followed by ": ", the exception's type name, " - " and its
    // message; with nullptr only the context is written.
    EXPECT_EQ(WithoutStamp(lines[0]),
              QStringLiteral("[ERROR] Automatic SQLite backup: EVTRFileError - Access denied"));
    EXPECT_EQ(WithoutStamp(lines[1]), QStringLiteral("[ERROR] Other: std::runtime_error - plain"));
    EXPECT_EQ(WithoutStamp(lines[2]), QStringLiteral("[ERROR] Context only"));
}

TEST_F(LogTest, RotatesAtTwoMebibytes)
{
    struct TCase
    {
        const char *Name;
        qint64 Size;
        bool Rotates;
    };
    // The limit is inclusive: a file one byte short still takes the line, while a file of exactly
    // LogRotationBytes is moved aside first.
    const TCase cases[] = {{"one byte short", LogRotationBytes - 1, false},
                           {"exactly 2 MiB", LogRotationBytes, true}};
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString older = AppLogFilePath() + QStringLiteral(".1");
        // Both files are rewritten for each row, so one row's rotation does not affect the next.
        test::WriteFileBytes(older, "previous older generation");
        test::WriteFileBytes(AppLogFilePath(), QByteArray(row.Size, 'a'));

        LogInfo(QStringLiteral("next"));

        if (row.Rotates) {
            ASSERT_EQ(Lines().size(), 1);
            EXPECT_EQ(WithoutStamp(Lines()[0]), QStringLiteral("[INFO] next"));
            // Rotation replaces the older ".1" file with the whole current file and starts a new
            // file holding only the new line.
            EXPECT_EQ(QFileInfo(older).size(), row.Size);
        } else {
            EXPECT_GT(QFileInfo(AppLogFilePath()).size(), row.Size);
            // Without rotation the line is appended and the older generation is left untouched.
            EXPECT_EQ(test::ReadFileBytes(older), QByteArray("previous older generation"));
        }
    }
}

TEST_F(LogTest, NeverFailsItsCaller)
{
    // A file where the log folder should be: the folder cannot be made, the line is lost.
    test::WriteFileBytes(AppLogDirectory(), "in the way");
    LogInfo(QStringLiteral("lost"));
    // None of these calls may throw; the test passes only if all three return with nothing written
    // and the blocking file unchanged.
    StartLog();
    LogException(QStringLiteral("ctx"), EVTRError(QStringLiteral("m")));
    EXPECT_FALSE(QFileInfo(AppLogFilePath()).exists());
    EXPECT_EQ(test::ReadFileBytes(AppLogDirectory()), QByteArray("in the way"));
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole)
{
    constexpr int ThreadCount = 4;
    constexpr int LinesPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < ThreadCount; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < LinesPerThread; ++i)
                LogInfo(QStringLiteral("writer %1 line %2").arg(t).arg(i));
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    const QStringList lines = Lines();
    // 4 writers of 200 lines each must give exactly 800 lines, each matching the full pattern, so
    // no write was split by another thread's.
    ASSERT_EQ(lines.size(), ThreadCount * LinesPerThread);
    const QRegularExpression whole(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[INFO\\] writer \\d line \\d+$"));
    for (const QString &line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

} // namespace
} // namespace vtr
