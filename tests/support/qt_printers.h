/*
 * GoogleTest calls these PrintTo overloads when an expectation fails, so Qt values appear as
 * readable text in the failure message instead of raw bytes. Each one writes a single value to the
 * stream it is given.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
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
    // Each element goes on its own indented, quoted line, with a comma before all but the first;
    // an empty list prints as "{" and "}" on two lines.
    for (qsizetype i = 0; i < AValues.size(); ++i)
        *AStream << (i ? ",\n  \"" : "\n  \"") << AValues.at(i).toStdString() << '"';
    *AStream << "\n}";
}

// Shows the size and at most the first 80 bytes, adding "..." when there are more: a 100-byte
// array prints 80 bytes then "...".
inline void PrintTo(const QByteArray &AValue, std::ostream *AStream)
{
    *AStream << "QByteArray(" << AValue.size() << " bytes: \"" << AValue.left(80).toStdString()
             << (AValue.size() > 80 ? "...\")" : "\")");
}

inline void PrintTo(const QDate &AValue, std::ostream *AStream)
{
    *AStream << AValue.toString(Qt::ISODate).toStdString();
}

// HexArgb includes alpha, so colours that differ only in transparency print differently.
inline void PrintTo(const QColor &AValue, std::ostream *AStream)
{
    *AStream << AValue.name(QColor::HexArgb).toStdString();
}

inline void PrintTo(const QPoint &AValue, std::ostream *AStream)
{
    *AStream << "QPoint(" << AValue.x() << ", " << AValue.y() << ")";
}

inline void PrintTo(const QSize &AValue, std::ostream *AStream)
{
    *AStream << "QSize(" << AValue.width() << " x " << AValue.height() << ")";
}

inline void PrintTo(const QRect &AValue, std::ostream *AStream)
{
    *AStream << "QRect(" << AValue.x() << ", " << AValue.y() << ", " << AValue.width() << " x "
             << AValue.height() << ")";
}
