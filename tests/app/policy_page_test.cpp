/*
 * Drives the policy page of a started main window with real key and mouse events, then checks the
 * page, the dialogs, the log and the stored policy. The fixture finds each box by object name. It
 * replaces a box's text by select-all and typing, reads all number boxes in page order, and reads
 * the store back through the window's database rather than the page. The tests cover the values
 * shown at start, refused saves, a good save, stored method strings in any case, and leaving the
 * page with edits. A German-locale subclass repeats the number handling with a decimal comma.
 */
#include "main_window_fixture.h"

#include "storage/sql.h"
#include "ui/flat_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vtr {
namespace {

// The policy boxes in page order.
const QStringList PolicyBoxes = {
    QStringLiteral("EdtWeeklyContribution"),  QStringLiteral("EdtGoldMinimum"),
    QStringLiteral("EdtGoldTarget"),          QStringLiteral("EdtGoldMaximum"),
    QStringLiteral("EdtSilverMinimum"),       QStringLiteral("EdtSilverTarget"),
    QStringLiteral("EdtSilverMaximum"),       QStringLiteral("EdtCashMinimum"),
    QStringLiteral("EdtCashTarget"),          QStringLiteral("EdtCashMaximum"),
    QStringLiteral("EdtCashAbsoluteMinimum"),
};

// The seeded policy as the page shows it.
const QStringList SeedTexts = {"200", "35", "40", "45", "35", "40", "50", "15", "20", "25", "10"};

// Every test gets a window that has already started on the seeded policy, whose page texts are
// SeedTexts.
class PolicyPageTest : public test::MainWindowTest
{
protected:
    void SetUp() override
    {
        // Base setup runs before the window starts, so every test begins with the policy page
        // already filled from the store.
        MainWindowTest::SetUp();
        StartWindow();
    }

    // Looks the box up by object name anywhere below the window; findChild returns null when no
    // child has that name.
    QLineEdit *Box(const QString &AName) const { return FWindow->findChild<QLineEdit *>(AName); }
    QComboBox *MethodCombo() const
    {
        return FWindow->findChild<QComboBox *>(QStringLiteral("ComboRebalanceMethod"));
    }

    // Replaces the box's text the way a user does: select all, then type.
    void Type(const QString &ABox, const QString &AText)
    {
        QLineEdit *box = Box(ABox);
        // Ctrl+A selects the whole text first, so typed keys replace it instead of appending;
        // empty text needs an explicit Backspace, since typing nothing would leave the old text
        // selected.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (AText.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, AText);
    }

    void ClickSave()
    {
        QTest::mouseClick(Button(QStringLiteral("SavePolicyButton")), Qt::LeftButton);
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        // Reads the boxes in PolicyBoxes order, so the result compares directly with SeedTexts or
        // with a list typed in the same order.
        for (const QString &name : PolicyBoxes)
            texts << Box(name)->text();
        return texts;
    }

    // A stored method that the store itself would refuse, as another program might
    // leave it.
    void StoreRawMethod(const char *AMethod)
    {
        SQLite::Database &db = FWindow->Database()->Connection();
        ExecSql(db, "PRAGMA ignore_check_constraints = ON");
        SQLite::Statement update(db, "UPDATE portfolio_policy SET rebalance_method = :method");
        update.bind(":method", AMethod);
        update.exec();
        ExecSql(db, "PRAGMA ignore_check_constraints = OFF");
    }

    QString StoredMethod() const
    {
        SQLite::Statement query(FWindow->Database()->Connection(),
                                "SELECT rebalance_method FROM portfolio_policy");
        // Only the first row is read; the test expects the table to hold a single policy row.
        query.executeStep();
        return QString::fromStdString(query.getColumn(0).getString());
    }

    // Reads through the database, not the page, so it shows what a save really wrote.
    TVTRPolicySettings Stored() const { return FWindow->Database()->LoadPolicy(); }

    // The policy's numbers in page order.
    static QList<double> Numbers(const TVTRPolicySettings &APolicy)
    {
        // Same order as PolicyBoxes, so Numbers(stored) lines up index by index with texts typed
        // box by box.
        return {APolicy.WeeklyContributionAmount,
                APolicy.GoldMinimum,
                APolicy.GoldTarget,
                APolicy.GoldMaximum,
                APolicy.SilverMinimum,
                APolicy.SilverTarget,
                APolicy.SilverMaximum,
                APolicy.CashMinimum,
                APolicy.CashTarget,
                APolicy.CashMaximum,
                APolicy.CashAbsoluteMinimum};
    }
};

TEST_F(PolicyPageTest, TheStartShowsTheStoredPolicyWithoutTrailingZeros)
{
    // Filled at start, before the page is first opened.
    EXPECT_EQ(Box(QStringLiteral("EdtPolicyVersion"))->text(), QStringLiteral("1.0"));
    // The seeded numbers show without decimals, for example "200" rather than "200.00".
    EXPECT_EQ(BoxTexts(), SeedTexts);
    EXPECT_EQ(MethodCombo()->currentText(), QStringLiteral("Use new contributions"));
    EXPECT_EQ(MethodCombo()->count(), 2);
    EXPECT_TRUE(
        FWindow->findChild<QCheckBox *>(QStringLiteral("ChkAvoidRoutineSales"))->isChecked());
    // Masked to the horizontal bits, because alignment() also carries vertical flags.
    EXPECT_EQ(Box(QStringLiteral("EdtWeeklyContribution"))->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    // Every field its own value; fractions keep up to two decimals.
    const TVTRPolicySettings policy {QStringLiteral("1.1"),
                                     250,
                                     QStringLiteral("ACTIVE_REBALANCE"),
                                     false,
                                     30,
                                     33.3333,
                                     45,
                                     31,
                                     46.6667,
                                     52,
                                     16,
                                     20,
                                     26,
                                     11.5};
    // Saved straight to the store, bypassing the page; leaving and reopening the page makes it
    // show the new values.
    FWindow->Database()->SavePolicy(policy, FFormat);
    ClickNav(QStringLiteral("Dashboard"));
    ClickNav(QStringLiteral("Policy"));
    EXPECT_EQ(Box(QStringLiteral("EdtPolicyVersion"))->text(), QStringLiteral("1.1"));
    // 33.3333 shows as "33.33" and 46.6667 as "46.67", while 11.5 stays "11.5": at most two
    // decimals, with no trailing zeros.
    EXPECT_EQ(
        BoxTexts(),
        QStringList({"250", "30", "33.33", "45", "31", "46.67", "52", "16", "20", "26", "11.5"}));
    // The stored ACTIVE_REBALANCE selects the "Active rebalancing" item.
    EXPECT_EQ(MethodCombo()->currentText(), QStringLiteral("Active rebalancing"));
    EXPECT_FALSE(
        FWindow->findChild<QCheckBox *>(QStringLiteral("ChkAvoidRoutineSales"))->isChecked());
}

TEST_F(PolicyPageTest, RefusedSavesReportTheFirstFaultAndStoreNothing)
{
    // Message is the error dialog's text; LogLine is the exact log line the same refusal must
    // write.
    struct TCase
    {
        const char *Name;
        // Box names and the texts typed into them, in order.
        QList<QPair<QString, QString>> Typed;
        QString Message;
        QString LogLine;
    };
    // The first row types bad text into gold target and then into cash maximum, so its message
    // proves that only the first bad box in page order is reported. 40 + 40 + 15 gives the 95.00%
    // total. 51 characters is one over the version limit. 1e308 and twenty digits both parse but
    // lie above 1,000,000,000 or 100.
    const TCase cases[] = {
        {"letters in the gold target after a good contribution",
         {{QStringLiteral("EdtWeeklyContribution"), QStringLiteral("300")},
          {QStringLiteral("EdtGoldTarget"), QStringLiteral("forty")},
          {QStringLiteral("EdtCashMaximum"), QStringLiteral("x")}},
         QStringLiteral("Gold target must contain a valid number."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRConvertError - Gold target must "
                        "contain a valid number.")},
        {"targets 40, 40 and 15",
         {{QStringLiteral("EdtWeeklyContribution"), QStringLiteral("300")},
          {QStringLiteral("EdtCashTarget"), QStringLiteral("15")}},
         QStringLiteral(
             "Gold, silver, and cash targets must total 100%. The current total is 95.00%."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRError - Gold, silver, and cash "
                        "targets must total 100%. The current total is 95.00%.")},
        {"blank version",
         {{QStringLiteral("EdtPolicyVersion"), QStringLiteral("  ")}},
         QStringLiteral("Policy version cannot be blank."),
         QStringLiteral(
             "[ERROR] Saving investment policy: EVTRError - Policy version cannot be blank.")},
        {"a version of 51 characters",
         {{QStringLiteral("EdtPolicyVersion"), QString(51, QLatin1Char('v'))}},
         QStringLiteral("Policy version cannot be longer than 50 characters."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRError - Policy version cannot be "
                        "longer than 50 characters.")},
        {"a contribution of 1e308",
         {{QStringLiteral("EdtWeeklyContribution"), QStringLiteral("1e308")}},
         QStringLiteral("Weekly contribution must be 0 or between 0.01 and 1,000,000,000."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRError - Weekly contribution must be "
                        "0 or between 0.01 and 1,000,000,000.")},
        {"a contribution of twenty digits",
         {{QStringLiteral("EdtWeeklyContribution"), QStringLiteral("12345678901234567890")}},
         QStringLiteral("Weekly contribution must be 0 or between 0.01 and 1,000,000,000."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRError - Weekly contribution must be "
                        "0 or between 0.01 and 1,000,000,000.")},
        {"a gold target of 1e308",
         {{QStringLiteral("EdtGoldTarget"), QStringLiteral("1e308")}},
         QStringLiteral("Gold allocation percentages must be between 0 and 100."),
         QStringLiteral("[ERROR] Saving investment policy: EVTRError - Gold allocation "
                        "percentages must be between 0 and 100.")},
    };
    // Kept so each row can check that a refused save leaves the caption alone.
    const QString caption = FWindow->windowTitle();
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        ClickNav(QStringLiteral("Policy"));
        // Clears dialogs left over from earlier rows, so Shown() holds only this save's messages.
        FDialogs.Clear();
        for (const auto &[box, text] : row.Typed)
            Type(box, text);
        // Captured before the save, so the later comparison shows that a refusal leaves every box
        // as typed.
        const QStringList typed = BoxTexts();
        ClickSave();

        // ASSERT stops the row before Shown()[0] is read when no dialog or several appeared.
        ASSERT_EQ(FDialogs.Shown().size(), 1u);
        EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Error);
        EXPECT_EQ(FDialogs.Shown()[0].Text, row.Message);
        // On failure this prints the whole log, to show which line came instead.
        EXPECT_TRUE(LogMessages().contains(row.LogLine)) << LogMessages().join('\n').toStdString();
        // Nothing stored, and the boxes stay as the user left them.
        EXPECT_EQ(Stored().WeeklyContributionAmount, 200);
        EXPECT_EQ(Stored().CashTarget, 20);
        EXPECT_EQ(Stored().PolicyVersion, QStringLiteral("1.0"));
        EXPECT_EQ(BoxTexts(), typed);
        EXPECT_EQ(FWindow->windowTitle(), caption);
    }
}

TEST_F(PolicyPageTest, ASavedPolicyIsStoredLoggedAndInTheCaptionAtOnce)
{
    // A contribution box the user cleared on the Weekly Plan page is refilled from the
    // policy by the page's next refresh.
    ClickNav(QStringLiteral("Weekly Plan"));
    // The Weekly Plan box shows the contribution with two decimals.
    ASSERT_EQ(Box(QStringLiteral("ContributionEdit"))->text(), QStringLiteral("200.00"));
    // Cleared, so the final check proves the box was refilled from the new policy and not merely
    // kept.
    Type(QStringLiteral("ContributionEdit"), QString());
    ClickNav(QStringLiteral("Policy"));
    // The spaces around the version are trimmed by the save; the store gets "2.0".
    Type(QStringLiteral("EdtPolicyVersion"), QStringLiteral("  2.0 "));
    // Every box a different value, so a box read into the wrong field shows.
    const QStringList typed
        = {"312.5", "30", "45", "50", "25", "35", "40", "16", "20", "26", "12.5"};
    for (qsizetype i = 0; i < PolicyBoxes.size(); ++i)
        Type(PolicyBoxes[i], typed[i]);
    // Key_Down moves the method from the first item to "Active rebalancing", which is stored as
    // ACTIVE_REBALANCE.
    QTest::keyClick(MethodCombo(), Qt::Key_Down);
    // One click unchecks the box, which starts checked from the seed.
    QTest::mouseClick(FWindow->findChild<QCheckBox *>(QStringLiteral("ChkAvoidRoutineSales")),
                      Qt::LeftButton);

    QString captionWhenConfirmed;
    // Runs while the confirmation is being shown, so the caption captured here proves the caption
    // changed before the message appeared.
    FDialogs.OnMessage([&](const test::TVTRScriptedDialogs::TShown &) {
        captionWhenConfirmed = FWindow->windowTitle();
    });
    ClickSave();

    EXPECT_EQ(FDialogs.Texts(), QStringList({QStringLiteral("The investment policy was saved.")}));
    EXPECT_EQ(FDialogs.Shown()[0].Kind, TVTRMessageKind::Information);
    EXPECT_TRUE(
        captionWhenConfirmed.endsWith(QStringLiteral(" - Main Portfolio - CAD - Policy v2.0")))
        << captionWhenConfirmed.toStdString();
    EXPECT_TRUE(
        LogMessages().contains(QStringLiteral("[INFO] Investment policy saved as version 2.0.")));
    const TVTRPolicySettings stored = Stored();
    EXPECT_EQ(stored.PolicyVersion, QStringLiteral("2.0"));
    EXPECT_EQ(stored.RebalanceMethod, QStringLiteral("ACTIVE_REBALANCE"));
    EXPECT_FALSE(stored.AvoidRoutineSales);
    // The stored numbers equal the typed texts in page order, so a box read into the wrong field
    // would fail here.
    EXPECT_EQ(Numbers(stored), QList<double>({312.5, 30, 45, 50, 25, 35, 40, 16, 20, 26, 12.5}));
    // The Weekly Plan page plans with the new policy at once.
    EXPECT_EQ(Box(QStringLiteral("ContributionEdit"))->text(), QStringLiteral("312.50"));
}

TEST_F(PolicyPageTest, AStoredMethodInAnyCaseSelectsItsItemAndSavesBackInCapitals)
{
    struct TCase
    {
        const char *Stored;
        QString Shown;
        QString SavedBack;
    };
    // Lower-case stored values still select their item. The unknown "MONTHLY" falls to "Use new
    // contributions". Saving writes every row back in capitals.
    const TCase cases[] = {
        {"active_rebalance", QStringLiteral("Active rebalancing"),
         QStringLiteral("ACTIVE_REBALANCE")},
        {"new_contributions", QStringLiteral("Use new contributions"),
         QStringLiteral("NEW_CONTRIBUTIONS")},
        {"MONTHLY", QStringLiteral("Use new contributions"), QStringLiteral("NEW_CONTRIBUTIONS")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Stored);
        // Written with CHECK constraints off, since the table would refuse these values.
        StoreRawMethod(row.Stored);
        ClickNav(QStringLiteral("Policy"));
        EXPECT_EQ(MethodCombo()->currentText(), row.Shown);
        FDialogs.Clear();
        ClickSave();
        EXPECT_EQ(FDialogs.Texts(),
                  QStringList({QStringLiteral("The investment policy was saved.")}));
        EXPECT_EQ(StoredMethod(), row.SavedBack);
        // Leaving the page lets the next row's ClickNav open it again and load the newly written
        // method.
        ClickNav(QStringLiteral("Dashboard"));
    }
}

TEST_F(PolicyPageTest, LeavingThePageDiscardsUnsavedEdits)
{
    ClickNav(QStringLiteral("Policy"));
    Type(QStringLiteral("EdtPolicyVersion"), QStringLiteral("9.9"));
    Type(QStringLiteral("EdtGoldTarget"), QStringLiteral("41"));
    // "abc" is not a number, but it is never saved, so it raises no dialog.
    Type(QStringLiteral("EdtCashAbsoluteMinimum"), QStringLiteral("abc"));
    QTest::keyClick(MethodCombo(), Qt::Key_Down);
    // Confirms Key_Down really changed the method before leaving, so the later index 0 shows a
    // reload.
    ASSERT_EQ(MethodCombo()->currentIndex(), 1);

    ClickNav(QStringLiteral("Weekly Plan"));
    ClickNav(QStringLiteral("Policy"));
    EXPECT_EQ(Box(QStringLiteral("EdtPolicyVersion"))->text(), QStringLiteral("1.0"));
    // Returning reloads the stored policy, dropping the version, number and method edits.
    EXPECT_EQ(BoxTexts(), SeedTexts);
    EXPECT_EQ(MethodCombo()->currentIndex(), 0);
    // Leaving with unsaved or invalid edits shows no dialog.
    EXPECT_TRUE(FDialogs.Shown().empty());
}

// A user whose decimal separator is a comma.
class PolicyPageDecimalCommaTest : public PolicyPageTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the window starts with the German format and its decimal
        // comma.
        FFormat = TVTRRegionalFormat(QLocale(QLocale::German, QLocale::Germany));
        PolicyPageTest::SetUp();
    }
};

TEST_F(PolicyPageDecimalCommaTest, NumbersAreTypedAndShownWithADecimalComma)
{
    ClickNav(QStringLiteral("Policy"));
    Type(QStringLiteral("EdtWeeklyContribution"), QStringLiteral("12,5"));
    // Surrounding spaces are accepted and "7,25" is read as 7.25.
    Type(QStringLiteral("EdtCashAbsoluteMinimum"), QStringLiteral(" 7,25 "));
    ClickSave();
    EXPECT_EQ(FDialogs.Texts(), QStringList({QStringLiteral("The investment policy was saved.")}));
    EXPECT_EQ(Stored().WeeklyContributionAmount, 12.5);
    EXPECT_EQ(Stored().CashAbsoluteMinimum, 7.25);

    ClickNav(QStringLiteral("Dashboard"));
    ClickNav(QStringLiteral("Policy"));
    // Shown back with a comma and without trailing zeros: "12,5", not "12,50".
    EXPECT_EQ(Box(QStringLiteral("EdtWeeklyContribution"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(Box(QStringLiteral("EdtCashAbsoluteMinimum"))->text(), QStringLiteral("7,25"));

    // A decimal point is not this user's separator, and the total speaks their format too.
    FDialogs.Clear();
    // A decimal point is refused in this format, so "35.5" is not a valid number.
    Type(QStringLiteral("EdtGoldMinimum"), QStringLiteral("35.5"));
    ClickSave();
    EXPECT_EQ(FDialogs.Texts(),
              QStringList({QStringLiteral("Gold minimum must contain a valid number.")}));
    FDialogs.Clear();
    Type(QStringLiteral("EdtGoldMinimum"), QStringLiteral("35"));
    // Targets 40 + 40 + 19,5 total 99,5, which the message shows as "99,50%" in the user's format.
    Type(QStringLiteral("EdtCashTarget"), QStringLiteral("19,5"));
    ClickSave();
    EXPECT_EQ(
        FDialogs.Texts(),
        QStringList({QStringLiteral(
            "Gold, silver, and cash targets must total 100%. The current total is 99,50%.")}));
}

} // namespace
} // namespace vtr
