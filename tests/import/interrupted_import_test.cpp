#include "import_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace vtr {
namespace {

using test::DataFile;

class InterruptedImportTest : public test::ImportTest
{
};

TEST_F(InterruptedImportTest, AKilledImportKeepsItsRowsAndTheNextStoresTheRest)
{
    // The child shares this test's LOCALAPPDATA and so its database file.
    QProcess child;
    child.setProgram(QStringLiteral(VANTRELL_INTERRUPTED_IMPORT_CHILD));
    child.setArguments({DataFile("sgb_history.csv"), QStringLiteral("3")});
    child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
        << child.readAllStandardError().toStdString();

    // The deposit and the first two purchases were committed; the fourth row never was.
    EXPECT_EQ(Single("SELECT group_concat(external_id, ' ') FROM (SELECT external_id FROM "
                     "transactions ORDER BY id)"),
              "T-1001 T-1002 T-1003");

    const TVTRImportResult rest = Import(DataFile("sgb_history.csv"), 1.35);
    EXPECT_EQ(rest.RowsRead, 6);
    EXPECT_EQ(rest.RowsImported, 3);
    EXPECT_EQ(rest.RowsSkipped, 3);
    EXPECT_EQ(rest.RowsRejected, 0);
    EXPECT_EQ(rest.ImportedBuyCount, 1);
    EXPECT_DOUBLE_EQ(rest.ImportedGoldAmountCAD, 1010 * 1.35);
    EXPECT_EQ(Single("SELECT group_concat(external_id, ' ') FROM (SELECT external_id FROM "
                     "transactions ORDER BY id)"),
              "T-1001 T-1002 T-1003 T-1004 T-1005 T-1006");
}

} // namespace
} // namespace vtr
