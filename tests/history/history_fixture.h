#pragma once

#include "support/qt_printers.h"

#include "fake_market_service.h"
#include "history/history_services.h"
#include "history/snapshot_repository.h"
#include "history/weekly_close.h"
#include "ledger/ledger_fixture.h"
#include "market/market_client.h"
#include "storage/database.h"
#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vtr::test {

// A daily bar closing at AClose, its open, high and low a few units off.
inline TVTRFakeMarketService::TBar Bar(const QDate &ADate, double AClose, double AUsdCad = 1.35)
{
    return TVTRFakeMarketService::TBar {ADate, AClose - 1, AClose + 2, AClose - 3, AClose, AUsdCad};
}

// One Bar per weekday from AFrom to ATo, closing at AClose.
inline std::vector<TVTRFakeMarketService::TBar> WeekdayBars(const QDate &AFrom, const QDate &ATo,
                                                            double AClose)
{
    std::vector<TVTRFakeMarketService::TBar> bars;
    for (QDate day = AFrom; day <= ATo; day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            bars.push_back(Bar(day, AClose));
    return bars;
}

// Records what the actions do to the page, in order, and keeps the current state of each
// control they touch.
class TVTRRecordingView final : public IVTRPortfolioHistoryView
{
public:
    void SetBusyCursor(bool ABusy) override
    {
        Busy = ABusy;
        Events << (ABusy ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    QString SaveButtonCaption() const override { return SaveCaption; }
    void SetSaveButtonCaption(const QString &ACaption) override
    {
        SaveCaption = ACaption;
        Events << QStringLiteral("save caption ") + ACaption;
    }
    void SetSaveButtonEnabled(bool AEnabled) override
    {
        SaveEnabled = AEnabled;
        Events << (AEnabled ? QStringLiteral("save enabled") : QStringLiteral("save disabled"));
    }
    void UpdateSourceText() override { Events << QStringLiteral("source text"); }
    void RefreshHistory() override { Events << QStringLiteral("history"); }
    void SetWeeklyTitle(const QString &ATitle) override
    {
        WeeklyTitle = ATitle;
        Events << QStringLiteral("title ") + ATitle;
    }
    QString RefreshButtonCaption() const override { return RefreshCaption; }
    void SetRefreshButtonCaption(const QString &ACaption, bool ABusy) override
    {
        RefreshCaption = ACaption;
        RefreshBusy = ABusy;
        Events << QStringLiteral("refresh caption ") + ACaption;
    }
    void SetPerformanceStatus(const QString &AText) override
    {
        Status = AText;
        Events << QStringLiteral("status ") + AText;
    }
    void ShowPerformanceSeries() override { Events << QStringLiteral("series"); }

    QStringList Events;
    bool Busy = false;
    QString SaveCaption = QStringLiteral("SAVE WEEKLY CLOSE");
    bool SaveEnabled = true;
    QString WeeklyTitle = QStringLiteral("  SAVED WEEKLY CLOSES");
    QString RefreshCaption = QStringLiteral("REFRESH");
    bool RefreshBusy = false;
    QString Status = QStringLiteral("Daily closes have not been loaded.");
};

// A fresh database with the seeded active portfolio, both repositories on its connection, a
// scripted market data service on loopback and a client for it, the en-CA format, scripted
// dialogs and a recording view. Today is Friday 10 May 2024, 10:00 local time.
class HistoryTest : public AppDataTest
{
protected:
    void SetUp() override
    {
        FDatabase.Initialize();
        FTransactions = std::make_unique<TVTRTransactionRepository>(&Connection(), FClock);
        FSnapshots = std::make_unique<TVTRPortfolioSnapshotRepository>(&Connection());
    }

    SQLite::Database &Connection() { return FDatabase.Connection(); }

    TVTRPortfolioHistoryServices Services()
    {
        return {*FSnapshots, *FTransactions, FClient, FClock,        FFormat,
                FDialogs,    FView,          nullptr, LedgerSource()};
    }

    // The ledger as stored now, as the page hands over the one its session read last.
    std::function<std::shared_ptr<const TVTRLedgerRows>()> LedgerSource()
    {
        return [this] {
            return std::make_shared<const TVTRLedgerRows>(FTransactions->LoadLedgerRows());
        };
    }

    qint64 Add(const TVTRTransaction &ARow) { return FTransactions->AddTransaction(ARow); }
    // Hands AWeekly the ledger valued at gold 3,000, silver 40 and USD/CAD 1.35 in CAD, on
    // server prices, as the page does after a refresh.
    void PassContext(TVTRWeeklyCloseController &AWeekly)
    {
        AWeekly.SetPortfolioContext(
            FTransactions->CalculateSummary(3000, 40, 1.35, QStringLiteral("CAD")), 3000, 40, 1.35,
            QStringLiteral("CAD"), QStringLiteral("SERVER"), 0);
    }

    void Exec(const char *ASql) { ExecSql(Connection(), ASql); }

    std::string Single(const char *ASql)
    {
        SQLite::Statement query(Connection(), ASql);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("<no row>");
    }

    void SetToday(int AYear, int AMonth, int ADay, QTime ATime = QTime(10, 0))
    {
        FClock.SetNow(QDateTime(QDate(AYear, AMonth, ADay), ATime));
    }

    TVTRFixedClock FClock {QDateTime(QDate(2024, 5, 10), QTime(10, 0))};
    TVTRDatabase FDatabase {FClock};
    std::unique_ptr<TVTRTransactionRepository> FTransactions;
    std::unique_ptr<TVTRPortfolioSnapshotRepository> FSnapshots;
    TVTRFakeMarketService FService;
    TVTRMarketClient FClient {FClock, FService.Origin(), 5000, 5000};
    TVTRRegionalFormat FFormat {QLocale(QStringLiteral("en_CA"))};
    TVTRScriptedDialogs FDialogs;
    TVTRRecordingView FView;
};

} // namespace vtr::test
