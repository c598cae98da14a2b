#include "app/main_window.h"

#include "core/app_info.h"
#include "core/errors.h"
#include "storage/schema.h"
#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"

#include <QDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace vtr {
namespace {

class MainWindowStartTest : public test::AppDataTest
{
protected:
    TVTRFixedClock FClock{QDateTime(QDate(2026, 7, 17), QTime(9, 0))};
    test::TVTRScriptedDialogs FDialogs;

    static QStringList LogMessages()
    {
        QStringList messages;
        const QString text = QString::fromUtf8(test::ReadFileBytes(AppLogFilePath()));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            messages << line.mid(24);
        return messages;
    }
};

TEST_F(MainWindowStartTest, StartsOnAFreshDatabaseAndLogsTheClose)
{
    {
        TMainForm window(FClock, FDialogs);
        EXPECT_EQ(window.windowTitle(), AppDisplayName());
        EXPECT_EQ(window.minimumSize(), QSize(1050, 680));
        ASSERT_NE(window.Database(), nullptr);
        EXPECT_EQ(window.Database()->IntegrityStatus(), QStringLiteral("ok"));
    }
    EXPECT_TRUE(FDialogs.Shown().empty());
    const QStringList log = LogMessages();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("[INFO] Vantrell Planner 1.0.0-rc.1 starting."));
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Main window initialized successfully.")));
    EXPECT_EQ(log.last(), QStringLiteral("[INFO] Vantrell Planner closed."));
}

TEST_F(MainWindowStartTest, ForeignSchemaStopsTheStartAndLeavesTheFileAlone)
{
    QDir().mkpath(AppDataDirectory());
    {
        SQLite::Database foreign(AppDatabasePath().toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        foreign.exec("CREATE TABLE notes (body TEXT)");
    }
    const QByteArray before = test::ReadFileBytes(AppDatabasePath());

    EXPECT_THROW(TMainForm(FClock, FDialogs), EVTRDatabaseError);

    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
    EXPECT_EQ(FDialogs.Shown()[0].Text,
              QStringLiteral("The Vantrell Planner could not be initialized.\r\n\r\n")
                  + SchemaMismatchMessage(AppDatabasePath()));
    EXPECT_EQ(test::ReadFileBytes(AppDatabasePath()), before);

    const QStringList log = LogMessages();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("[INFO] Vantrell Planner 1.0.0-rc.1 starting."));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(
        "[ERROR] Application initialization: EVTRDatabaseError - This development database")));
    EXPECT_EQ(log[2], QStringLiteral("[INFO] Vantrell Planner closed."));
}

} // namespace
} // namespace vtr
