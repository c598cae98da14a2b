#pragma once

#include <QString>

#include <functional>

#include <exception>

// The application's only diagnostic output: one append-only UTF-8 file of lines
// "yyyy-mm-dd hh:nn:ss.zzz [LEVEL] message", rotated to one older generation at 2 MiB.
// Any thread may log; a process-wide lock keeps lines whole. Logging never throws and
// never reports a failure: a line that cannot be written is lost.
namespace vtr {

inline constexpr qint64 LogRotationBytes = 2097152;

void LogInfo(const QString &AMessage) noexcept;
void LogWarn(const QString &AMessage) noexcept;
void LogError(const QString &AMessage) noexcept;

// ERROR line "<context>: <type name> - <message>"; without an exception just the context.
void LogException(const QString &AContext, const std::exception *AException) noexcept;
inline void LogException(const QString &AContext, const std::exception &AException) noexcept
{
    LogException(AContext, &AException);
}

// Creates the log folder, rotates when due and writes "<AppDisplayName> starting.".
void StartLog() noexcept;

QString LogDirectory();
QString LogFilePath();

// The writer behind the functions above; ALevel is trimmed and upper-cased.
void WriteLogLine(const QString &ALevel, const QString &AMessage) noexcept;

// The type name a log line shows for an exception: TypeName() for EVTRError, the
// demangled C++ type for anything else.
QString ExceptionTypeName(const std::exception &AException);

// Runs a step whose failure the user is not shown, because another error is about to be or
// something else tells it (a status line): an error it raises only goes to the log under
// ALogContext.
void RunLoggingFailure(const QString &ALogContext, const std::function<void()> &AAction) noexcept;

} // namespace vtr
