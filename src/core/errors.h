#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vtr {

// Root of every failure the application reports. Each error carries exactly one
// user-readable sentence; pages show it as it is, the log adds TypeName().
class EVTRError : public std::exception
{
public:
    explicit EVTRError(QString AMessage);

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

    // Stable, human-readable name used in log lines ("EVTRError", "EVTRDatabaseError", ...).
    virtual QString TypeName() const { return QStringLiteral("EVTRError"); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares a subclass whose TypeName() is its own class name.
#define VTR_DECLARE_ERROR(Name, Base)                                                              \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString TypeName() const override { return QStringLiteral(#Name); }                        \
    };

// A statement the database engine refused, or a file it could not open.
VTR_DECLARE_ERROR(EVTRDatabaseError, EVTRError)
// The database is locked by another connection (another program, or another thread of this
// one) for longer than the connection waits. Nothing was changed; the same step may succeed
// a moment later.
VTR_DECLARE_ERROR(EVTRDatabaseBusyError, EVTRDatabaseError)
// A file-system operation that failed (creating a folder, copying a backup).
VTR_DECLARE_ERROR(EVTRFileError, EVTRError)
// Text typed by the user that is not a valid value.
VTR_DECLARE_ERROR(EVTRConvertError, EVTRError)

} // namespace vtr
