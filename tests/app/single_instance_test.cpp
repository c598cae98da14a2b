#include "app/application.h"
#include "app/single_instance.h"

#include "core/app_info.h"
#include "core/clock.h"
#include "core/instance_lock.h"
#include "market/market_client.h"
#include "storage/database.h"

#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vtr {
namespace {

class SingleInstanceTest : public test::AppDataTest
{
protected:
    // The data folder as a planner leaves it when it closes: a database with its schema.
    void SetUp() override
    {
        TVTRDatabase database(FClock);
        database.Initialize();
    }

    // Every file in the application's folders but the log and the lock, each with a hash of
    // its bytes: a start that opened the database leaves its journal files, a day's backup
    // or changed bytes behind.
    static QStringList StoredFiles()
    {
        QStringList files;
        const QDir root(AppRootDirectory());
        QDirIterator found(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            if (path == AppInstanceLockPath() || path.startsWith(AppLogDirectory()))
                continue;
            files << root.relativeFilePath(path) + QLatin1Char(' ')
                    + QString::fromLatin1(QCryptographicHash::hash(test::ReadFileBytes(path),
                                                                   QCryptographicHash::Sha1)
                                              .toHex());
        }
        files.sort();
        return files;
    }

    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 0))};
    test::TVTRScriptedDialogs FDialogs;
};

TEST_F(SingleInstanceTest, ASecondPlannerOnTheSameDataFolderBringsTheFirstForwardAndEnds)
{
    const QStringList before = StoredFiles();
    ASSERT_FALSE(before.isEmpty());

    // This process is the planner already open on the folder, its window minimized.
    TVTRSingleInstance first;
    ASSERT_TRUE(first.Claim(FDialogs));
    QWidget window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    first.ServeLaterStarts(window);

    QProcess second;
    second.setProgram(QStringLiteral(VANTRELL_PLANNER_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start();
    // Waiting runs this process's event loop, which answers the second start.
    const bool ended
        = QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the second planner kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(StoredFiles(), before);
    EXPECT_EQ(FDialogs.Texts(), QStringList());
}

TEST_F(SingleInstanceTest, ASecondStartThatGetsNoAnswerSaysSoAndTouchesNothing)
{
    const QStringList before = StoredFiles();
    // A planner holds the folder but does not answer yet: it is still starting.
    TVTRInstanceLock first;
    ASSERT_TRUE(first.TryLock());

    // Should the start go ahead all the same, its event loop is ended so that the test fails
    // instead of hanging.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, qApp, [] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    stop.start(30000);
    const int status = RunPlanner(
        FClock,
        std::make_shared<const TVTRMarketClient>(FClock, QStringLiteral("http://127.0.0.1:1")),
        TVTRRegionalFormat(), FDialogs);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({"Vantrell Planner is already open for this data folder."}));
    ASSERT_EQ(FDialogs.Shown().size(), 1u);
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_EQ(StoredFiles(), before);
    EXPECT_TRUE(first.IsLocked());
}

} // namespace
} // namespace vtr
