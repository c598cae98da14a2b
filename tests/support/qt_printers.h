#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Lets GoogleTest print Qt strings as text when an expectation fails.
inline void PrintTo(const QString &AValue, std::ostream *AStream)
{
    *AStream << '"' << AValue.toStdString() << '"';
}

inline void PrintTo(const QStringList &AValues, std::ostream *AStream)
{
    *AStream << "{";
    for (qsizetype i = 0; i < AValues.size(); ++i)
        *AStream << (i ? ",\n  \"" : "\n  \"") << AValues.at(i).toStdString() << '"';
    *AStream << "\n}";
}

inline void PrintTo(const QByteArray &AValue, std::ostream *AStream)
{
    *AStream << "QByteArray(" << AValue.size() << " bytes: \"" << AValue.left(80).toStdString()
             << (AValue.size() > 80 ? "...\")" : "\")");
}
