#include "bench_support.h"
#include "synthetic_ledger.h"
#include "trade_history.h"
#include "ui_block_meter.h"

#include "app/main_window.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/job_mailbox.h"
#include "core/regional_format.h"
#include "ledger/transaction.h"
#include "market/market_client.h"
#include "session/portfolio_session.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The real main window on ledgers of 5,000 and 100,000 rows: start-up, every page switch,
// the Weekly Plan's Calculate and Implement, a dealer CSV import, the first weekly sync and
// the Performance page's ALL load. Each figure stands beside a floor measured in the same
// run (what SQLite, a bare window or the service alone take for the same work), and beside
// the longest time the UI thread was kept from its user meanwhile. The window is driven only
// as a user or its owner would: its pages, buttons and labels by their object names, its
// session's actions and announcements, and its job mailbox's count of running jobs.
//
// Every action runs once (the 100,000-row ledger is built once for all of them); the run
// ends with a table of the figures and the goals they meet or miss. The memory figures are
// the process's own, so they are cleanest alone: --benchmark_filter=IdleMemory/100000.
namespace {

using namespace vtr;

using bench::MeasureAction;
using bench::TenYearsFirstDay;
using bench::TenYearsLastDay;
using bench::TVTRActionFigures;
using bench::TVTRMeasuredAction;
using Ms = std::chrono::milliseconds;

const int LedgerSizes[] = {5000, 100000};
constexpr int ImportRows = 10000;
constexpr int ServiceDelayMs = 100;
// The size the main window asks for, for the bare window it is compared with.
constexpr QSize BareWindowSize(1280, 820);

struct TPage
{
    int Index;
    const char *Name;
    // The page's own widget, visible while it is shown.
    const char *ObjectName;
};

const TPage Pages[] = {
    {TMainForm::DashboardPageIndex, "Dashboard", "DashboardPage"},
    {TMainForm::WeeklyPlanPageIndex, "WeeklyPlan", "WeeklyPlanFrame"},
    {TMainForm::TransactionsPageIndex, "Transactions", "TransactionsFrame"},
    {TMainForm::PerformancePageIndex, "Performance", "PortfolioHistoryFrame"},
    {TMainForm::PolicyPageIndex, "Policy", "PolicyPage"},
    {TMainForm::SettingsPageIndex, "Settings", "SettingsPage"},
};

// ---- What the run prints at its end, to be pasted as it is

struct TSummaryRow
{
    std::string Name;
    std::string Unit;
    double Figure = 0;
    double Floor = 0;
    double LongestBlockMs = -1;
    // The goal's words and whether the figures meet it.
    std::string Goal;
    bool Met = true;
};

std::vector<TSummaryRow> Summary;
// The name of the benchmark running, for its summary rows.
std::string Running;

void PrintSummary()
{
    if (Summary.empty())
        return;
    std::printf("\n%-44s %12s %12s %7s %12s  %s\n", "window action", "figure", "floor", "ratio",
                "longest blk", "goal");
    for (const TSummaryRow &row : Summary) {
        const std::string block
            = row.LongestBlockMs < 0 ? "-" : std::to_string(int(row.LongestBlockMs + 0.5)) + " ms";
        char ratio[16] = "-";
        if (row.Floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", row.Figure / row.Floor);
        std::printf("%-44s %9.1f %-2s %9.1f %-2s %7s %12s  %s%s\n", row.Name.c_str(), row.Figure,
                    row.Unit.c_str(), row.Floor, row.Unit.c_str(), ratio, block.c_str(),
                    row.Goal.c_str(), row.Goal.empty() ? "" : (row.Met ? ": met" : ": MISSED"));
    }
}

// The longest block may reach 50 ms at most, at 100,000 rows; AOtherGoal and AOtherMet
// add the action's own goal.
void Report(benchmark::State &AState, int ARows, const TVTRActionFigures &AFigures, double AFloorMs,
            const std::string &AOtherGoal = {}, bool AOtherMet = true)
{
    AState.counters["floor_ms"] = AFloorMs;
    AState.counters["ratio"] = AFloorMs > 0 ? AFigures.Ms / AFloorMs : 0;
    AState.counters["longest_block_ms"] = AFigures.LongestBlockMs;
    if (AFigures.PaintMs >= 0)
        AState.counters["paint_ms"] = AFigures.PaintMs;
    std::string goal = AOtherGoal;
    bool met = AOtherMet;
    if (ARows >= 100000) {
        goal += std::string(goal.empty() ? "" : ", ") + "block <= 50 ms";
        met = met && AFigures.LongestBlockMs <= 50;
    }
    Summary.push_back({Running, "ms", AFigures.Ms, AFloorMs, AFigures.LongestBlockMs, goal, met});
}

double MsOf(const std::function<void()> &AWork)
{
    const auto start = std::chrono::steady_clock::now();
    AWork();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The least of three runs: a floor is what the work takes at best.
double FloorMsOf(const std::function<void()> &AWork)
{
    double least = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run)
        least = std::min(least, MsOf(AWork));
    return least;
}

// ---- The window and what it works on

// Answers Yes to every question and names OpenFile in every file-open dialog; keeps the
// messages shown, so a benchmark can tell that an action ended and why one failed.
class TAnsweringDialogs final : public IVTRDialogs
{
public:
    void ShowMessage(TVTRMessageKind AKind, const QString &AText) override
    {
        ++Shown;
        if (AKind == TVTRMessageKind::Error && FirstError.isEmpty())
            FirstError = AText;
        Last = AText;
    }
    bool Confirm(TVTRMessageKind, const QString &, TVTRDefaultAnswer) override { return true; }
    QString ChooseOpenFile(const QString &, const QString &) override { return OpenFile; }
    QString ChooseSaveFile(const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return {};
    }

    QString OpenFile;
    int Shown = 0;
    QString Last;
    // The first error since the window's last action began.
    QString FirstError;
};

// A data folder as LOCALAPPDATA holding a ledger of ARows rows spread over the ten years,
// opened once already today: every start is the day's second, which makes no backup. The
// folder and the previous LOCALAPPDATA come back when it goes.
class TDataFolder
{
public:
    TDataFolder(int ARows, const IVTRClock &AClock)
        : FHadPrevious(qEnvironmentVariableIsSet("LOCALAPPDATA"))
        , FPrevious(qgetenv("LOCALAPPDATA"))
    {
        qputenv("LOCALAPPDATA", FFolder.path().toUtf8());
        {
            TVTRDatabase database(AClock);
            database.Initialize();
            bench::FillSyntheticLedger(database.Connection(), ARows, [ARows](int ARow) {
                return bench::TenYearsSpreadDay(ARow, ARows);
            });
            FDatabasePath = database.DatabasePath();
        }
        TVTRDatabase(AClock).Initialize();
    }

    ~TDataFolder()
    {
        if (FHadPrevious)
            qputenv("LOCALAPPDATA", FPrevious);
        else
            qunsetenv("LOCALAPPDATA");
    }

    const QString &DatabasePath() const { return FDatabasePath; }
    QString FilePath(const QString &AName) const { return FFolder.filePath(AName); }

private:
    QTemporaryDir FFolder;
    bool FHadPrevious;
    QByteArray FPrevious;
    QString FDatabasePath;
};

// The main window on a fresh data folder of ARows rows, its market service the local one
// answering ADelayMs late. The window is built by Start, as a measured action.
class TWindowRig
{
public:
    TWindowRig(int ARows, int ADelayMs)
        : FRows(ARows)
        , FDelayMs(ADelayMs)
        , FData(ARows, FClock)
        , FService(ADelayMs)
        , FClient(std::make_shared<const TVTRMarketClient>(FClock, FService.Origin()))
        , FPlain(FData.DatabasePath().toStdString(), SQLite::OPEN_READONLY)
    { }

    ~TWindowRig() { Stop(); }

    int Rows() const { return FRows; }
    int DelayMs() const { return FDelayMs; }
    // Why the market service is not serving; empty while it is.
    const std::string &Failure() const { return FService.Failure(); }
    bench::TVTRLocalMarketService &Service() { return FService; }
    TAnsweringDialogs &Dialogs() { return FDialogs; }
    const TDataFolder &Data() const { return FData; }
    // A connection of its own to the window's database, for the floors and the checks.
    SQLite::Database &Plain() { return FPlain; }
    bool Started() const { return FWindow != nullptr; }
    TMainForm &Window() { return *FWindow; }
    bool Toured() const { return FToured; }
    void SetToured() { FToured = true; }

    // No background job of the window runs.
    bool Idle() const { return FWindow && FWindow->JobMailbox()->RunningJobs() == 0; }

    // Builds and shows the window as one event; done once it painted and its start-up work
    // in the background ended. AAfterPaint as in TVTRMeasuredAction.
    TVTRActionFigures Start(const std::function<void()> &AAfterPaint = {})
    {
        FDialogs.FirstError.clear();
        TVTRMeasuredAction start;
        start.Action = [this] {
            FWindow = std::make_unique<TMainForm>(FClock, FClient, FFormat, FDialogs);
            FMailbox = FWindow->JobMailbox();
            FWindow->show();
        };
        start.Done = [this] { return Idle(); };
        start.NeedsPaint = true;
        start.AfterPaint = AAfterPaint;
        return MeasureAction(start);
    }

    // Deletes the window and waits for the jobs that outlive it.
    void Stop()
    {
        FWindow.reset();
        if (FMailbox)
            FMailbox->WaitUntilIdle(std::chrono::minutes(2));
        FMailbox.reset();
        FToured = false;
    }

    // AAction run on the window, done once its background work ended and ADone holds.
    TVTRActionFigures Act(const std::function<void()> &AAction,
                          const std::function<bool()> &ADone = {}, bool ANeedsPaint = false,
                          Ms ATimeout = std::chrono::minutes(10))
    {
        FDialogs.FirstError.clear();
        TVTRMeasuredAction action;
        action.Action = AAction;
        action.Done = [this, ADone] { return Idle() && (!ADone || ADone()); };
        action.NeedsPaint = ANeedsPaint;
        action.Timeout = ATimeout;
        return MeasureAction(action);
    }

    QWidget *Widget(const char *AName) const
    {
        return FWindow->findChild<QWidget *>(QLatin1String(AName));
    }
    QAbstractButton *Button(const char *AName) const
    {
        return FWindow->findChild<QAbstractButton *>(QLatin1String(AName));
    }
    QString Text(const char *AName) const
    {
        const auto *label = FWindow->findChild<QLabel *>(QLatin1String(AName));
        return label ? label->text() : QString();
    }

    // ShowPage on APage, done once it is visible and, unless it already was, painted.
    TVTRActionFigures ShowPage(const TPage &APage, const std::function<bool()> &ADone = {})
    {
        const QWidget *shown = Widget(APage.ObjectName);
        const bool switches = !shown || !shown->isVisible();
        return Act([this, &APage] { FWindow->ShowPage(APage.Index); },
                   [this, &APage, ADone] {
                       const QWidget *page = Widget(APage.ObjectName);
                       return page && page->isVisible() && (!ADone || ADone());
                   },
                   switches);
    }

    // The ledger rows stored, read past the window.
    qint64 StoredRows()
    {
        return FPlain.execAndGet("SELECT COUNT(*) FROM transactions").getInt64();
    }

    // The Transactions page's count card shows the rows stored.
    bool TransactionCountShown()
    {
        QString digits = Text("TransactionCount");
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        return digits == QString::number(StoredRows());
    }

    // One plain pass over every ledger row in SQLite, adding up ounces and cash: what
    // reading the ledger costs at the least.
    double LedgerPassFloorMs()
    {
        return FloorMsOf([this] {
            SQLite::Statement rows(FPlain, "SELECT fine_ounces, cash_effect_cad FROM transactions");
            double cash = 0;
            double ounces = 0;
            while (rows.executeStep()) {
                ounces += rows.getColumn(0).getDouble();
                cash += rows.getColumn(1).getDouble();
            }
            benchmark::DoNotOptimize(cash);
            benchmark::DoNotOptimize(ounces);
        });
    }

    // One request answered by the service, the least of three: what each request of an
    // action costs at best when they go one after another.
    double RequestFloorMs()
    {
        httplib::Client client(FService.Origin().toStdString());
        return FloorMsOf([&client] { client.Get("/"); });
    }

private:
    const int FRows;
    const int FDelayMs;
    const TVTRFixedClock FClock {QDateTime(TenYearsLastDay.addDays(1), QTime(9, 0))};
    const TVTRRegionalFormat FFormat {QLocale(QStringLiteral("en_CA"))};
    TDataFolder FData;
    bench::TVTRLocalMarketService FService;
    std::shared_ptr<const TVTRMarketClient> FClient;
    SQLite::Database FPlain;
    TAnsweringDialogs FDialogs;
    std::unique_ptr<TMainForm> FWindow;
    std::shared_ptr<TVTRJobMailbox> FMailbox;
    bool FToured = false;
};

// One window at a time, kept from one benchmark to the next while they share its rows and
// service delay: building a 100,000-row ledger and starting on it takes long.
std::unique_ptr<TWindowRig> KeptRig;

TWindowRig &FreshRig(int ARows, int ADelayMs)
{
    KeptRig.reset();
    KeptRig = std::make_unique<TWindowRig>(ARows, ADelayMs);
    return *KeptRig;
}

TWindowRig &KeptRigFor(int ARows, int ADelayMs)
{
    if (!KeptRig || KeptRig->Rows() != ARows || KeptRig->DelayMs() != ADelayMs)
        return FreshRig(ARows, ADelayMs);
    return *KeptRig;
}

// Ends the benchmark as skipped when the action of AFigures failed or the window showed an
// error meanwhile; true when it may go on.
bool Succeeded(benchmark::State &AState, TWindowRig &ARig, const TVTRActionFigures &AFigures,
               const char *AWhat)
{
    std::string failure = AFigures.Failure;
    if (failure.empty() && !ARig.Dialogs().FirstError.isEmpty())
        failure = ARig.Dialogs().FirstError.toStdString();
    if (failure.empty())
        return true;
    AState.SkipWithError((std::string(AWhat) + ": " + failure).c_str());
    return false;
}

// The kept window started on the local service answering at once, every page shown once
// (the first show of some loads what later shows only refresh), back on the Dashboard.
TWindowRig *ReadyRig(benchmark::State &AState, int ARows)
{
    TWindowRig &rig = KeptRigFor(ARows, 0);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return nullptr;
    }
    if (!rig.Started() && !Succeeded(AState, rig, rig.Start(), "start-up"))
        return nullptr;
    if (!rig.Toured()) {
        for (const TPage &page : Pages)
            if (!Succeeded(AState, rig, rig.ShowPage(page), page.Name))
                return nullptr;
        if (!Succeeded(AState, rig, rig.ShowPage(Pages[0]), "Dashboard"))
            return nullptr;
        rig.SetToured();
    }
    return &rig;
}

// ---- Start-up and memory

// VmRSS or VmHWM of this process in MB.
double ProcessMb(const std::string &AField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(AField + ":", 0) == 0)
            return std::stod(line.substr(AField.size() + 1)) / 1024;
    return 0;
}

// From here on VmHWM is the peak since now.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A bare main window of ASize shown, until its first paint.
TVTRActionFigures ShowBareWindow(std::unique_ptr<QMainWindow> &AWindow, QSize ASize)
{
    TVTRMeasuredAction show;
    show.Action = [&AWindow, ASize] {
        AWindow = std::make_unique<QMainWindow>();
        AWindow->resize(ASize);
        AWindow->show();
    };
    show.Done = [] { return true; };
    show.NeedsPaint = true;
    return MeasureAction(show);
}

// From posting the window's construction to its first paint, next to SQLite's integrity
// check of the same file plus a bare main window of the same size shown to its first paint:
// what any start has to do. Goal: 1.5 times the floor at most.
void StartUp(benchmark::State &AState, int ARows)
{
    TWindowRig &rig = FreshRig(ARows, 0);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return;
    }
    double startMs = 0;
    double floorMs = 0;
    double longest = 0;
    double settledMs = 0;
    const auto integrityCheck = [&rig] {
        return MsOf([&rig] {
            SQLite::Database check(rig.Data().DatabasePath().toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement(check, "PRAGMA integrity_check").executeStep();
        });
    };
    for (auto _ : AState) {
        // Checked once before the start and once after it, so the floor and the start meet
        // the file in the same state of the system's cache on average.
        const double before = integrityCheck();
        const TVTRActionFigures start = rig.Start();
        if (!Succeeded(AState, rig, start, "start-up"))
            return;
        const QSize size = rig.Window().size();
        rig.Stop();
        const double integrityMs = (before + integrityCheck()) / 2;
        std::unique_ptr<QMainWindow> bare;
        const TVTRActionFigures bareShow = ShowBareWindow(bare, size);
        bare.reset();
        AState.SetIterationTime(start.PaintMs / 1000);
        startMs += start.PaintMs;
        settledMs += start.Ms;
        floorMs += integrityMs + bareShow.PaintMs;
        longest = std::max(longest, start.LongestBlockMs);
    }
    const double runs = double(AState.iterations());
    TVTRActionFigures figures;
    figures.Ms = startMs / runs;
    figures.LongestBlockMs = longest;
    AState.counters["settled_ms"] = settledMs / runs;
    Report(AState, ARows, figures, floorMs / runs, "ratio <= 1.5",
           figures.Ms <= 1.5 * floorMs / runs);
}

// The process's memory with a bare main window shown, then with the window started on the
// ledger and every page shown once, back on the Dashboard and idle; the peak is that of the
// whole start and tour. Runs first, on a process that has done little else: the memory
// figures are the process's own. Goal: idle and peak within twice the bare window's.
void IdleMemory(benchmark::State &AState, int ARows)
{
    KeptRig.reset();
    std::unique_ptr<QMainWindow> bare;
    ShowBareWindow(bare, BareWindowSize);
    double bareMb = 0;
    double idleMb = 0;
    double peakMb = 0;
    for (auto _ : AState) {
        // The ledger's preparation is not the window's: its memory goes back first.
        TWindowRig &rig = FreshRig(ARows, 0);
        malloc_trim(0);
        bareMb = ProcessMb("VmRSS");
        bare.reset();
        ResetPeakMemory();
        const double ms = MsOf([&] { ReadyRig(AState, ARows); });
        if (!rig.Started())
            return;
        AState.SetIterationTime(ms / 1000);
        idleMb = ProcessMb("VmRSS");
        peakMb = ProcessMb("VmHWM");
    }
    AState.counters["bare_mb"] = bareMb;
    AState.counters["idle_mb"] = idleMb;
    AState.counters["peak_mb"] = peakMb;
    AState.counters["ratio"] = idleMb / bareMb;
    AState.counters["peak_ratio"] = peakMb / bareMb;
    const bool met = idleMb <= 2 * bareMb && peakMb <= 2 * bareMb;
    Summary.push_back({Running + " idle", "MB", idleMb, bareMb, -1, "ratio <= 2", met});
    Summary.push_back({Running + " peak", "MB", peakMb, bareMb, -1, "ratio <= 2", met});
}

// ---- Page switches

// A contribution dated today, as a user would add one.
TVTRTransaction OneContribution()
{
    TVTRTransaction row;
    row.TransactionDate = DateToDateTime(TenYearsLastDay.addDays(1));
    row.TransactionType = QStringLiteral("CONTRIBUTION");
    row.AssetCode = QStringLiteral("CASH");
    row.TransactionCurrency = QStringLiteral("CAD");
    row.OriginalAmount = 100;
    row.Description = QStringLiteral("Window benchmark");
    return row;
}

// ShowPage of APage from the page before it in the rail, with the ledger unchanged or
// (AAfterChange) one contribution added through the session just before. Done once the
// page is visible, painted and its work ended; on the Transactions page also once its count
// card shows every stored row. Next to one plain pass over the ledger in SQLite. Goal with
// nothing changed: 10 ms at most.
void PageSwitch(benchmark::State &AState, int ARows, const TPage &APage, bool AAfterChange)
{
    TWindowRig *rig = ReadyRig(AState, ARows);
    if (!rig)
        return;
    const TPage &before = Pages[(APage.Index + TMainForm::PageCount - 1) % TMainForm::PageCount];
    const bool transactions = APage.Index == TMainForm::TransactionsPageIndex;
    TVTRActionFigures worst;
    double totalMs = 0;
    double floorMs = 0;
    for (auto _ : AState) {
        if (!Succeeded(AState, *rig, rig->ShowPage(before), before.Name))
            return;
        if (AAfterChange) {
            const TVTRActionFigures change
                = rig->Act([rig] { rig->Window().Session().AddTransaction(OneContribution()); });
            if (!Succeeded(AState, *rig, change, "adding a transaction"))
                return;
        }
        floorMs += rig->LedgerPassFloorMs();
        const TVTRActionFigures shown = rig->ShowPage(
            APage, [rig, transactions] { return !transactions || rig->TransactionCountShown(); });
        if (!Succeeded(AState, *rig, shown, APage.Name))
            return;
        AState.SetIterationTime(shown.Ms / 1000);
        totalMs += shown.Ms;
        worst.LongestBlockMs = std::max(worst.LongestBlockMs, shown.LongestBlockMs);
    }
    const double runs = double(AState.iterations());
    worst.Ms = totalMs / runs;
    if (AAfterChange)
        Report(AState, ARows, worst, floorMs / runs);
    else
        Report(AState, ARows, worst, floorMs / runs, "<= 10 ms", worst.Ms <= 10);
}

// ---- The Weekly Plan

// Counts the session's announcements of one kind.
class TAnnouncementCount
{
public:
    template<typename TSignal> TAnnouncementCount(TVTRPortfolioSession &ASession, TSignal ASignal)
    {
        FConnection = QObject::connect(&ASession, ASignal, &ASession, [this] { ++FCount; });
    }
    ~TAnnouncementCount() { QObject::disconnect(FConnection); }
    int Count() const { return FCount; }

private:
    QMetaObject::Connection FConnection;
    int FCount = 0;
};

// CALCULATE PLAN clicked on the Weekly Plan page, done once the session announced the plan
// or the page's status line changed without one (a refusal, reported as the failure).
TVTRActionFigures CalculatePlan(benchmark::State &AState, TWindowRig &ARig)
{
    TAnnouncementCount calculated(ARig.Window().Session(), &TVTRPortfolioSession::PlanCalculated);
    const QString statusBefore = ARig.Text("PlanStatus");
    TVTRActionFigures figures = ARig.Act(
        [&ARig] { ARig.Button("CalculatePlanButton")->click(); },
        [&] { return calculated.Count() > 0 || ARig.Text("PlanStatus") != statusBefore; }, false,
        std::chrono::minutes(2));
    if (figures.Failure.empty() && calculated.Count() == 0)
        figures.Failure = "no plan: " + ARig.Text("PlanStatus").toStdString();
    Succeeded(AState, ARig, figures, "Calculate");
    return figures;
}

void Calculate(benchmark::State &AState, int ARows)
{
    TWindowRig *rig = ReadyRig(AState, ARows);
    if (!rig || !Succeeded(AState, *rig, rig->ShowPage(Pages[1]), "Weekly Plan"))
        return;
    TVTRActionFigures worst;
    double totalMs = 0;
    double floorMs = 0;
    for (auto _ : AState) {
        floorMs += rig->LedgerPassFloorMs();
        const TVTRActionFigures figures = CalculatePlan(AState, *rig);
        if (!figures.Failure.empty() || !rig->Dialogs().FirstError.isEmpty())
            return;
        AState.SetIterationTime(figures.Ms / 1000);
        totalMs += figures.Ms;
        worst.LongestBlockMs = std::max(worst.LongestBlockMs, figures.LongestBlockMs);
    }
    worst.Ms = totalMs / double(AState.iterations());
    Report(AState, ARows, worst, floorMs / double(AState.iterations()));
}

// IMPLEMENT PLAN clicked on a plan just calculated, every question answered Yes; done once
// the session announced the stored contribution and the page said so. Next to one plain
// pass over the ledger.
void Implement(benchmark::State &AState, int ARows)
{
    TWindowRig *rig = ReadyRig(AState, ARows);
    if (!rig || !Succeeded(AState, *rig, rig->ShowPage(Pages[1]), "Weekly Plan"))
        return;
    TVTRActionFigures figures;
    double floorMs = 0;
    for (auto _ : AState) {
        if (!CalculatePlan(AState, *rig).Failure.empty() || !rig->Dialogs().FirstError.isEmpty())
            return;
        floorMs = rig->LedgerPassFloorMs();
        TAnnouncementCount changed(rig->Window().Session(), &TVTRPortfolioSession::LedgerChanged);
        const int shownBefore = rig->Dialogs().Shown;
        figures
            = rig->Act([rig] { rig->Button("ImplementPlanButton")->click(); },
                       [&] { return changed.Count() > 0 && rig->Dialogs().Shown > shownBefore; },
                       false, std::chrono::minutes(2));
        if (!Succeeded(AState, *rig, figures, "Implement"))
            return;
        AState.SetIterationTime(figures.Ms / 1000);
    }
    Report(AState, ARows, figures, floorMs);
}

// ---- The import

// IMPORT SGB CSV on the Transactions page with a 10,000-row dealer export chosen; done once
// the outcome was shown and the count card shows every stored row. Next to SQLite storing
// the rows the import stored, one commit each, into a copy of the ledger as it was before.
void Import(benchmark::State &AState, int ARows)
{
    TWindowRig *rig = ReadyRig(AState, ARows);
    if (!rig || !Succeeded(AState, *rig, rig->ShowPage(Pages[2]), "Transactions"))
        return;
    const QString csv = rig->Data().FilePath(QStringLiteral("trade-history.csv"));
    const QString copy = rig->Data().FilePath(QStringLiteral("floor.db"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(bench::SgbTradeHistory(ImportRows)) < 0) {
        AState.SkipWithError("The dealer export could not be written.");
        return;
    }
    file.close();
    rig->Dialogs().OpenFile = csv;

    TVTRActionFigures figures;
    double floorMs = 0;
    std::size_t imported = 0;
    for (auto _ : AState) {
        QFile::remove(copy);
        rig->Plain().exec("VACUUM INTO '" + copy.toStdString() + "'");
        const qint64 lastId
            = rig->Plain().execAndGet("SELECT IFNULL(MAX(id), 0) FROM transactions").getInt64();
        const int shownBefore = rig->Dialogs().Shown;
        figures = rig->Act(
            [rig] { rig->Button("ImportSgbCsvButton")->click(); },
            [&] { return rig->Dialogs().Shown > shownBefore && rig->TransactionCountShown(); });
        if (!Succeeded(AState, *rig, figures, "Import"))
            return;
        AState.SetIterationTime(figures.Ms / 1000);

        const std::vector<bench::TVTRStoredRow> rows = bench::ReadStoredRows(rig->Plain(), lastId);
        imported = rows.size();
        SQLite::Database floor(copy.toStdString(), SQLite::OPEN_READWRITE);
        ExecSql(floor, "PRAGMA synchronous = NORMAL");
        ExecSql(floor, "PRAGMA foreign_keys = ON");
        ExecSql(floor, "PRAGMA journal_mode = WAL");
        floorMs = MsOf([&] { bench::InsertWithOneCommitEach(floor, rows); });
    }
    AState.counters["imported"] = double(imported);
    if (imported == 0)
        AState.SkipWithError(
            ("Import stored no row: " + rig->Dialogs().Last.toStdString()).c_str());
    Report(AState, ARows, figures, floorMs);
}

// ---- The market history, over a service answering 100 ms late

// The first start on a ten-year ledger with no weekly close saved, the Performance page
// opened as soon as the window painted; done once every background request ended (the
// weekly sync of every Friday among them). The longest block counts from the page's
// opening on; start-up has its own. Next to the requests made, one after another, each at
// its best round trip.
void FirstWeeklySync(benchmark::State &AState, int ARows)
{
    TWindowRig &rig = FreshRig(ARows, ServiceDelayMs);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return;
    }
    const double requestMs = rig.RequestFloorMs();
    TVTRActionFigures figures;
    int requests = 0;
    for (auto _ : AState) {
        rig.Stop();
        const int before = rig.Service().Requests();
        figures = rig.Start([&rig] { rig.Window().ShowPage(TMainForm::PerformancePageIndex); });
        if (!Succeeded(AState, rig, figures, "first weekly sync"))
            return;
        requests = rig.Service().Requests() - before;
        AState.SetIterationTime(figures.Ms / 1000);
    }
    const qint64 closes
        = rig.Plain().execAndGet("SELECT COUNT(*) FROM portfolio_snapshots").getInt64();
    AState.counters["requests"] = requests;
    AState.counters["saved_closes"] = double(closes);
    if (closes == 0)
        AState.SkipWithError("The first weekly sync saved no weekly close.");
    Report(AState, ARows, figures, requests * requestMs);
}

// ALL on the Performance page once the first sync is over; done once its requests ended.
// Next to the requests made, one after another, each at its best round trip.
void PerformanceAll(benchmark::State &AState, int ARows)
{
    TWindowRig &rig = KeptRigFor(ARows, ServiceDelayMs);
    if (!rig.Failure().empty()) {
        AState.SkipWithError(rig.Failure().c_str());
        return;
    }
    if (!rig.Started()
        && !Succeeded(AState, rig,
                      rig.Start([&rig] { rig.Window().ShowPage(TMainForm::PerformancePageIndex); }),
                      "start-up"))
        return;
    const double requestMs = rig.RequestFloorMs();
    TVTRActionFigures figures;
    int requests = 0;
    for (auto _ : AState) {
        const int before = rig.Service().Requests();
        figures = rig.Act([&rig] { rig.Button("RangeAllButton")->click(); });
        if (!Succeeded(AState, rig, figures, "ALL"))
            return;
        requests = rig.Service().Requests() - before;
        AState.SetIterationTime(figures.Ms / 1000);
    }
    AState.counters["requests"] = requests;
    if (requests == 0)
        AState.SkipWithError("ALL made no request.");
    Report(AState, ARows, figures, requests * requestMs);
}

// ---- Registration: memory first, on a process that has done little, then every action
// of one ledger size before the next, so each ledger is built once.

template<typename TFunction> void Register(const std::string &AName, TFunction AFunction)
{
    benchmark::RegisterBenchmark(AName.c_str(),
                                 [AName, AFunction](benchmark::State &AState) {
                                     Running = AName;
                                     AFunction(AState);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

[[maybe_unused]] const bool Registered = [] {
    for (int rows : LedgerSizes)
        Register(std::string("Window/IdleMemory/").append(std::to_string(rows)),
                 [rows](benchmark::State &AState) { IdleMemory(AState, rows); });
    for (int rows : LedgerSizes) {
        const std::string size = std::string("/").append(std::to_string(rows));
        Register("Window/StartUp" + size,
                 [rows](benchmark::State &AState) { StartUp(AState, rows); });
        for (bool afterChange : {false, true})
            for (const TPage &page : Pages)
                Register(std::string(afterChange ? "Window/SwitchAfterChange/" : "Window/Switch/")
                             + page.Name + size,
                         [rows, &page, afterChange](benchmark::State &AState) {
                             PageSwitch(AState, rows, page, afterChange);
                         });
        Register("Window/Calculate" + size,
                 [rows](benchmark::State &AState) { Calculate(AState, rows); });
        Register("Window/Implement" + size,
                 [rows](benchmark::State &AState) { Implement(AState, rows); });
        Register("Window/Import10k" + size,
                 [rows](benchmark::State &AState) { Import(AState, rows); });
        Register("Window/FirstWeeklySync" + size,
                 [rows](benchmark::State &AState) { FirstWeeklySync(AState, rows); });
        Register("Window/PerformanceAll" + size,
                 [rows](benchmark::State &AState) { PerformanceAll(AState, rows); });
    }
    return true;
}();

} // namespace

int main(int argc, char **argv)
{
    const int exitCode = vtr::bench::RunBenchmarks<vtr::bench::TVTRBlockMeterApplication>(
        argc, argv, [] { KeptRig.reset(); });
    PrintSummary();
    return exitCode;
}
