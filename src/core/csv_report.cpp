#include "core/csv_report.h"

#include "core/errors.h"

#include <QDir>
#include <QSaveFile>

namespace vtr {

QString CsvQuoted(const QString &AText)
{
    QString text = AText;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void AppendCsvLine(QString &AText, const QStringList &AFields)
{
    AText += AFields.join(QLatin1Char(','));
    AText += QStringLiteral("\r\n");
}

QByteArray CsvReportBytes(const QString &AText)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + AText.toUtf8();
}

void WriteReportFile(const QString &AFileName, const QByteArray &ABytes, const QString &ASubject)
{
    // Unbuffered, so every write reaches the file at once: a buffered file only writes at
    // commit, and a write cut short there (a full disk) still commits the truncated file.
    QSaveFile file(AFileName);
    // The file is never cancelled before its error is read: cancelling puts a text of its
    // own in place of the system's reason (the disk is full, access is denied).
    const auto fail = [&] {
        throw EVTRFileError(
            QStringLiteral("%1 could not be written to %2 (%3); free some space "
                           "on that disk or choose another folder, then export "
                           "again.")
                .arg(ASubject, QDir::toNativeSeparators(AFileName), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail();
    // A write cut short reports no error; the next one, which cannot go on either, does.
    for (qint64 written = 0; written < ABytes.size();) {
        const qint64 step = file.write(ABytes.constData() + written, ABytes.size() - written);
        if (step <= 0)
            fail();
        written += step;
    }
    // A file that was not committed is discarded when `file` goes.
    if (!file.commit())
        fail();
}

} // namespace vtr
