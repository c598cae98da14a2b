#pragma once

#include "support/scoped_time_zone.h"

#include "support/qt_printers.h"

#include "core/clock.h"
#include "core/errors.h"
#include "import/sgb_importer.h"
#include "ledger/transaction_repository.h"
#include "planning/weekly_plan_repository.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <QDir>
#include <QStringEncoder>

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

namespace vtr::test {

inline TDateTime At(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond = 0,
                    int AMillisecond = 0)
{
    return Day(AYear, AMonth, ADay)
        + QTime(AHour, AMinute, ASecond, AMillisecond).msecsSinceStartOfDay() / MillisecondsPerDay;
}

inline const TVTRRegionalFormat &EnglishCanada()
{
    static const TVTRRegionalFormat format(QLocale(QStringLiteral("en_CA")));
    return format;
}

// "," for decimals, "." for thousands.
inline const TVTRRegionalFormat &German()
{
    static const TVTRRegionalFormat format(QLocale(QStringLiteral("de_DE")));
    return format;
}

// A hand-written trade-history file of tests/data/import.
inline QString DataFile(const char *AName)
{
    return QStringLiteral(VANTRELL_TEST_DATA_DIR "/import/") + QString::fromUtf8(AName);
}

// The Unicode encodings besides UTF-8 a trade-history file may come in, each recognised by
// its byte-order mark.
struct TUnicodeEncoding
{
    const char *Name;
    QStringConverter::Encoding Encoding;
};
inline constexpr TUnicodeEncoding MarkedUnicodeEncodings[] = {
    {"UTF-16 little-endian", QStringConverter::Utf16LE},
    {"UTF-16 big-endian", QStringConverter::Utf16BE},
    {"UTF-32 little-endian", QStringConverter::Utf32LE},
    {"UTF-32 big-endian", QStringConverter::Utf32BE},
};

// AText in the given encoding, with its byte-order mark in front.
inline QByteArray Encoded(const QString &AText, QStringConverter::Encoding AEncoding)
{
    QStringEncoder encoder(AEncoding, QStringConverter::Flag::WriteBom);
    return encoder(AText);
}

using TScopedTimeZone = TVTRScopedTimeZone;

// A fresh database with its seeded active portfolio, today 17 July 2026, both repositories
// on its connection and an importer that reads the en-CA notation.
class ImportTest : public AppDataTest
{
protected:
    void SetUp() override
    {
        FDatabase.Initialize();
        FTransactions = std::make_unique<TVTRTransactionRepository>(&FDatabase.Connection(), FClock,
                                                                    EnglishCanada());
        FPlans = std::make_unique<TVTRWeeklyPlanRepository>(&FDatabase.Connection());
    }

    SQLite::Database &Connection() { return FDatabase.Connection(); }
    TVTRTransactionRepository &Transactions() { return *FTransactions; }
    TVTRWeeklyPlanRepository &Plans() { return *FPlans; }

    TVTRImportResult Import(const QString &AFileName, double ACadPerUsdRate = 0)
    {
        return TVTRSilverGoldBullImporter(EnglishCanada())
            .ImportFile(FTransactions.get(), AFileName, ACadPerUsdRate);
    }

    // Writes AContent to a file of the temporary folder and returns its path.
    QString WriteFile(const char *AName, const QByteArray &AContent)
    {
        return FAppData.WriteFile(QString::fromUtf8(AName), AContent);
    }

    std::string Single(const std::string &ASql)
    {
        SQLite::Statement query(Connection(), ASql);
        if (!query.executeStep())
            return "<no row>";
        return query.getColumn(0).isNull() ? "<null>" : query.getColumn(0).getString();
    }

    int RowCount() { return std::stoi(Single("SELECT COUNT(*) FROM transactions")); }

    // The ledger oldest first, in the order stored.
    QList<TVTRTransaction> Ledger()
    {
        QList<TVTRTransaction> rows = Transactions().LoadTransactions();
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    TVTRDatabase FDatabase {FClock};
    std::unique_ptr<TVTRTransactionRepository> FTransactions;
    std::unique_ptr<TVTRWeeklyPlanRepository> FPlans;
};

} // namespace vtr::test
