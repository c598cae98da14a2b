/*
 * Tests TVTRViewSettings, the INI file that keeps the window's place, the open page, the
 * performance range and chart mode, and each list's column state. Each test runs in its own
 * app-data folder from test::AppDataTest. Values are written through one instance and read by a
 * new instance on the same path, so only what reached the file counts. Damaged files are made by
 * swapping one line of a known-good text. A bad value must cost only the group it belongs to. A
 * failed write must leave only a warning in the app log, which LogMessages reads back.
 */
#include "core/view_settings.h"

#include "core/app_info.h"
#include "support/temp_app_data.h"
#include "support/view_settings_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace vtr {
namespace {

class ViewSettingsTest : public test::AppDataTest
{
protected:
    // The settings file the tests use, inside the fixture's app-data folder.
    QString IniPath() const { return QDir(FAppData.Path()).filePath(QStringLiteral("view.ini")); }

    // The log's messages without their time stamps.
    static QStringList LogMessages()
    {
        QStringList messages;
        // The log is split on CRLF and empty lines are dropped. mid(24) removes a fixed
        // 24-character time stamp, so the test compares messages such as "[WARN] ..." exactly.
        const QString text = QString::fromUtf8(test::ReadFileBytes(AppLogFilePath()));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            messages << line.mid(24);
        return messages;
    }
};

// The default file sits in the same folder as the database, and that folder lies inside the
// app-data folder.
TEST_F(ViewSettingsTest, TheDefaultFileLiesBesideTheDatabase)
{
    const QFileInfo settings(TVTRViewSettings::DefaultPath());
    EXPECT_EQ(settings.fileName(), QStringLiteral("VantrellPlanner.ini"));
    EXPECT_EQ(settings.absoluteDir(), QFileInfo(AppDatabasePath()).absoluteDir());
    EXPECT_TRUE(settings.absoluteFilePath().startsWith(QDir(FAppData.Path()).absolutePath()));
}

// Every reader returns "nothing" for a missing file; the page comes back as an empty QString
// rather than nullopt. Reading must not create the file.
TEST_F(ViewSettingsTest, AFileNotWrittenYetRemembersNothingAndIsNotCreatedByReading)
{
    const TVTRViewSettings settings(IniPath());
    EXPECT_EQ(settings.ReadWindow(), std::nullopt);
    EXPECT_EQ(settings.ReadOpenPage(), QString());
    EXPECT_EQ(settings.ReadPerformanceRange(), std::nullopt);
    EXPECT_EQ(settings.ReadChartMode(), std::nullopt);
    EXPECT_EQ(settings.ReadListView(QStringLiteral("Transactions")), std::nullopt);
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(ViewSettingsTest, WhatIsWrittenReadsBackFromTheFileInANewInstance)
{
    // Negative coordinates, as on a screen left of the main one, must survive with the maximized
    // flag. A sort column of -1 is valid state that has to round-trip like a real column.
    const TVTRRememberedWindow window {QRect(-1500, -20, 1400, 900), true};
    const TVTRListViewState sorted {{90, 0, 120, 80}, 3, Qt::DescendingOrder};
    const TVTRListViewState ownOrder {{200}, -1, Qt::AscendingOrder};
    {
        // The writer goes out of scope before the file is checked and read by a fresh instance.
        TVTRViewSettings settings(IniPath());
        settings.WriteWindow(window);
        settings.WriteOpenPage(QStringLiteral("Performance"));
        settings.WriteListView(QStringLiteral("Transactions"), sorted);
        settings.WriteListView(QStringLiteral("Weekly_Closes2"), ownOrder);
    }
    ASSERT_TRUE(QFile::exists(IniPath()));
    const TVTRViewSettings settings(IniPath());
    EXPECT_EQ(settings.ReadWindow(), window);
    EXPECT_EQ(settings.ReadOpenPage(), QStringLiteral("Performance"));
    EXPECT_EQ(settings.ReadListView(QStringLiteral("Transactions")), sorted);
    EXPECT_EQ(settings.ReadListView(QStringLiteral("Weekly_Closes2")), ownOrder);
    // A list that was never written reads as nothing, even when other lists are in the file.
    EXPECT_EQ(settings.ReadListView(QStringLiteral("Plans")), std::nullopt);

    // Every choice, each read back by a later start.
    for (TVTRPerformanceRange range :
         {TVTRPerformanceRange::prOneMonth, TVTRPerformanceRange::prThreeMonths,
          TVTRPerformanceRange::prYearToDate, TVTRPerformanceRange::prOneYear,
          TVTRPerformanceRange::prAll}) {
        SCOPED_TRACE(PerformanceRangeCode(range).toStdString());
        // A temporary instance writes and another reads, so each value must be in the file once
        // the writing instance is gone.
        TVTRViewSettings(IniPath()).WritePerformanceRange(range);
        EXPECT_EQ(TVTRViewSettings(IniPath()).ReadPerformanceRange(), range);
    }
    for (TVTRPerformanceChartMode mode :
         {TVTRPerformanceChartMode::pcmPortfolio, TVTRPerformanceChartMode::pcmGoldCandles,
          TVTRPerformanceChartMode::pcmSilverCandles}) {
        SCOPED_TRACE(ChartModeCode(mode).toStdString());
        TVTRViewSettings(IniPath()).WriteChartMode(mode);
        EXPECT_EQ(TVTRViewSettings(IniPath()).ReadChartMode(), mode);
    }
}

// A file as a person might find and edit it, whose every value reads.
const char *const WholeFile = "[Window]\n"
                              "Left=-100\n"
                              "Top=50\n"
                              "Width=1280\n"
                              "Height=820\n"
                              "Maximized=false\n"
                              "Page=Transactions\n"
                              "\n"
                              "[Performance]\n"
                              "Range=YTD\n"
                              "ChartMode=SilverCandles\n"
                              "\n"
                              "[Lists]\n"
                              "Transactions\\ColumnWidths=\"90,120,80\"\n"
                              "Transactions\\SortColumn=1\n"
                              "Transactions\\SortOrder=Descending\n";

// What a file reads as; each part nothing where it reads as nothing.
struct TRemembered
{
    // Each optional group, and the page, is cleared on its own when its part of the file is bad.
    std::optional<TVTRRememberedWindow> Window;
    QString Page;
    std::optional<TVTRPerformanceRange> Range;
    std::optional<TVTRPerformanceChartMode> Mode;
    std::optional<TVTRListViewState> List;
};

TRemembered ReadAll(const TVTRViewSettings &ASettings)
{
    return {ASettings.ReadWindow(), ASettings.ReadOpenPage(), ASettings.ReadPerformanceRange(),
            ASettings.ReadChartMode(), ASettings.ReadListView(QStringLiteral("Transactions"))};
}

// One bad value is never applied, and it costs only the group it belongs to.
TEST_F(ViewSettingsTest, ABadValueReadsAsNothingRememberedForItsGroupOnly)
{
    // What WholeFile reads as: "YTD" maps to prYearToDate, and the quoted width string becomes
    // three columns.
    const TRemembered whole {TVTRRememberedWindow {QRect(-100, 50, 1280, 820), false},
                             QStringLiteral("Transactions"), TVTRPerformanceRange::prYearToDate,
                             TVTRPerformanceChartMode::pcmSilverCandles,
                             TVTRListViewState {{90, 120, 80}, 1, Qt::DescendingOrder}};
    // Which part of TRemembered a row's damage should clear.
    enum TLost { Nothing, Window, Page, Range, Mode, List };
    struct TCase
    {
        const char *Name;
        // The line of WholeFile replaced, and what replaces it (empty: the line goes).
        const char *Line;
        const char *Replacement;
        TLost Lost;
    };
    // Any single bad window value loses the whole window: a size of zero or less, a size or
    // position no screen has, text, a fraction, or a missing or non-boolean flag. Codes must match
    // exactly in case and are never read as indexes. A sort column has to lie between -1 and the
    // last column, which is 2 for three widths. Widths may be quoted or written as an unquoted
    // list, but none may be empty, negative or huge.
    const TCase cases[] = {
        {"the file as written", "Top=50", "Top=50", Nothing},
        {"a negative width", "Width=1280", "Width=-1280", Window},
        {"a zero height", "Height=820", "Height=0", Window},
        {"a width beyond any screen", "Width=1280", "Width=2147483647", Window},
        {"a position beyond any screen", "Left=-100", "Left=-2147483648", Window},
        {"a position that is not a number", "Top=50", "Top=fifty", Window},
        {"a fractional size", "Height=820", "Height=820.5", Window},
        {"no maximized flag", "Maximized=false", "", Window},
        {"a maximized flag that is neither", "Maximized=false", "Maximized=1", Window},
        {"no page", "Page=Transactions", "", Page},
        {"a page of two names", "Page=Transactions", "Page=Transactions, Policy", Page},
        {"an unknown range code", "Range=YTD", "Range=6M", Range},
        {"a range code in other letters", "Range=YTD", "Range=ytd", Range},
        {"a range given by its index", "Range=YTD", "Range=2", Range},
        {"an unknown chart mode", "ChartMode=SilverCandles", "ChartMode=Bars", Mode},
        {"no chart mode", "ChartMode=SilverCandles", "", Mode},
        {"widths unquoted, as a list", "Transactions\\ColumnWidths=\"90,120,80\"",
         "Transactions\\ColumnWidths=90, 120, 80", Nothing},
        {"a negative column width", "Transactions\\ColumnWidths=\"90,120,80\"",
         "Transactions\\ColumnWidths=\"90,-120,80\"", List},
        {"a column without a width", "Transactions\\ColumnWidths=\"90,120,80\"",
         "Transactions\\ColumnWidths=\"90,,80\"", List},
        {"no columns", "Transactions\\ColumnWidths=\"90,120,80\"",
         "Transactions\\ColumnWidths=", List},
        {"a column width beyond any screen", "Transactions\\ColumnWidths=\"90,120,80\"",
         "Transactions\\ColumnWidths=\"90,120,800000\"", List},
        {"a sort column past the last", "Transactions\\SortColumn=1", "Transactions\\SortColumn=3",
         List},
        {"a sort column below -1", "Transactions\\SortColumn=1", "Transactions\\SortColumn=-2",
         List},
        {"no sort column", "Transactions\\SortColumn=1", "", List},
        {"an unknown sort order", "Transactions\\SortOrder=Descending",
         "Transactions\\SortOrder=Down", List},
    };
    int fileNumber = 0;
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        QByteArray text(WholeFile);
        const QByteArray line = QByteArray(row.Line) + '\n';
        // Guards against a row whose line is not in WholeFile, which would silently test the
        // undamaged file.
        ASSERT_TRUE(text.contains(line));
        // An empty replacement removes the line together with its newline.
        text.replace(line, *row.Replacement ? QByteArray(row.Replacement) + '\n' : QByteArray());
        // A file of its own: QSettings may take a file of the same size and time for the one
        // it read before.
        const QString path
            = FAppData.WriteFile(QStringLiteral("damaged%1.ini").arg(++fileNumber), text);

        // Only the damaged group is cleared from what is expected, so every other group must still
        // read in full.
        TRemembered expected = whole;
        switch (row.Lost) {
        case Nothing:
            break;
        case Window:
            expected.Window.reset();
            break;
        case Page:
            expected.Page.clear();
            break;
        case Range:
            expected.Range.reset();
            break;
        case Mode:
            expected.Mode.reset();
            break;
        case List:
            expected.List.reset();
            break;
        }
        const TRemembered read = ReadAll(TVTRViewSettings(path));
        EXPECT_EQ(read.Window, expected.Window);
        EXPECT_EQ(read.Page, expected.Page);
        EXPECT_EQ(read.Range, expected.Range);
        EXPECT_EQ(read.Mode, expected.Mode);
        EXPECT_EQ(read.List, expected.List);
    }
}

// A file of arbitrary bytes reads as nothing remembered. The next write replaces it with a
// readable file, and neither the read nor the write logs anything.
TEST_F(ViewSettingsTest, AFileOfGarbageRemembersNothingAndIsWrittenAnewByTheNextWrite)
{
    QByteArray garbage;
    for (int index = 0; index < 4096; ++index)
        garbage.append(static_cast<char>((index * 37 + 11) % 256));
    const QString path = FAppData.WriteFile(QStringLiteral("garbage.ini"), garbage);
    TVTRViewSettings settings(path);
    const TRemembered read = ReadAll(settings);
    EXPECT_EQ(read.Window, std::nullopt);
    EXPECT_EQ(read.Range, std::nullopt);
    EXPECT_EQ(read.Mode, std::nullopt);
    EXPECT_EQ(read.List, std::nullopt);

    settings.WritePerformanceRange(TVTRPerformanceRange::prOneYear);
    settings.WriteChartMode(TVTRPerformanceChartMode::pcmGoldCandles);
    const TVTRViewSettings reread(path);
    EXPECT_EQ(reread.ReadPerformanceRange(), TVTRPerformanceRange::prOneYear);
    EXPECT_EQ(reread.ReadChartMode(), TVTRPerformanceChartMode::pcmGoldCandles);
    EXPECT_EQ(LogMessages(), QStringList());
}

// Creating the file needs a folder at the path of a plain file, so every write fails. Each failure
// must log one warning naming the path, in the order of the calls, and no file may appear.
TEST_F(ViewSettingsTest, AWriteThatFailsIsLoggedAndOtherwiseIgnored)
{
    // A file where the settings' folder would have to be.
    const QString blocker = FAppData.WriteFile(QStringLiteral("blocker"), "not a folder");
    const QString path = QDir(blocker).filePath(QStringLiteral("view.ini"));
    TVTRViewSettings settings(path);
    settings.WriteWindow({QRect(0, 0, 1280, 820), false});
    settings.WriteOpenPage(QStringLiteral("Policy"));
    settings.WriteListView(QStringLiteral("Transactions"), {{90}, -1, Qt::AscendingOrder});

    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(LogMessages(),
              (QStringList {
                  QStringLiteral("[WARN] Could not remember the window's place in %1.").arg(path),
                  QStringLiteral("[WARN] Could not remember the open page in %1.").arg(path),
                  QStringLiteral("[WARN] Could not remember the columns of the Transactions list "
                                 "in %1.")
                      .arg(path)}));
}

} // namespace
} // namespace vtr
