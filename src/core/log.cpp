/*
 * Appends timestamped, level-tagged lines to the log file under one process-wide mutex, rotating
 * the file to a single ".1" generation at LogRotationBytes. The level helpers and LogException all
 * funnel into WriteLogLine, which swallows every exception. StartLog prepares the folder at
 * startup, and RunLoggingFailure sends a step's error only to the log.
 */
#include "core/log.h"

#include "core/app_info.h"
#include "core/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace vtr {

namespace {

// A function-local static, so the mutex is constructed on first use whatever the order of static
// initialization.
std::mutex &LogLock()
{
    static std::mutex lock;
    return lock;
}

// A file of 2,097,152 bytes or more is renamed to "<path>.1", and the next append creates a fresh
// file. QFile::rename does not overwrite, so any older copy is removed first.
void RotateLogIfNeeded()
{
    const QString path = AppLogFilePath();
    const QFileInfo info(path);
    if (!info.exists() || info.size() < LogRotationBytes)
        return;
    const QString older = path + QStringLiteral(".1");
    if (QFile::exists(older))
        QFile::remove(older);
    QFile::rename(path, older);
}

} // namespace

QString LogDirectory()
{
    return AppLogDirectory();
}

QString LogFilePath()
{
    return AppLogFilePath();
}

void WriteLogLine(const QString &ALevel, const QString &AMessage) noexcept
{
    try {
        const std::lock_guard<std::mutex> guard(LogLock());
        QDir().mkpath(AppLogDirectory());
        RotateLogIfNeeded();

        const QString stamp
            = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        QString message = AMessage.trimmed();
        // Turns CRLF into " | " so a message with CRLF line breaks stays on one log line.
        message.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        const QString line = stamp + QStringLiteral(" [") + ALevel.trimmed().toUpper()
            + QStringLiteral("] ") + message + QStringLiteral("\r\n");

        QFile file(AppLogFilePath());
        // A file that cannot be opened drops the line without any report.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line.toUtf8());
    } catch (...) {
        // A log line must never fail its caller.
    }
}

void LogInfo(const QString &AMessage) noexcept
{
    WriteLogLine(QStringLiteral("INFO"), AMessage);
}

void LogWarn(const QString &AMessage) noexcept
{
    WriteLogLine(QStringLiteral("WARN"), AMessage);
}

void LogError(const QString &AMessage) noexcept
{
    WriteLogLine(QStringLiteral("ERROR"), AMessage);
}

QString ExceptionTypeName(const std::exception &AException)
{
    // Own errors report their declared name, so subclasses log as EVTRDatabaseBusyError and so on.
    if (const auto *own = dynamic_cast<const EVTRError *>(&AException))
        return own->TypeName();
    const char *mangled = typeid(AException).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which is released through std::free. A status of 0
    // means success; otherwise the mangled name is shown.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

void LogException(const QString &AContext, const std::exception *AException) noexcept
{
    try {
        const QString context = AContext.trimmed();
        if (!AException) {
            LogError(context);
            return;
        }
        const auto *own = dynamic_cast<const EVTRError *>(AException);
        // EVTRError keeps its QString message. For other exceptions, the what() bytes are read as
        // UTF-8.
        const QString message = own ? own->Message() : QString::fromUtf8(AException->what());
        LogError(
            QStringLiteral("%1: %2 - %3").arg(context, ExceptionTypeName(*AException), message));
    } catch (...) { }
}

void StartLog() noexcept
{
    try {
        QDir().mkpath(AppLogDirectory());
        RotateLogIfNeeded();
        LogInfo(AppDisplayName() + QStringLiteral(" starting."));
    } catch (...) { }
}

void RunLoggingFailure(const QString &ALogContext, const std::function<void()> &AAction) noexcept
{
    try {
        AAction();
    } catch (const std::exception &error) {
        LogException(ALogContext, error);
    } catch (...) {
        LogException(ALogContext, nullptr);
    }
}

} // namespace vtr
