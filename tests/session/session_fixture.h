#pragma once

#include "support/qt_printers.h"

#include "core/app_info.h"
#include "core/clock.h"
#include "session/portfolio_session.h"
#include "storage/database.h"
#include "support/temp_app_data.h"
#include "support/test_values.h"

#include <QObject>
#include <QStringList>

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vtr::test {

// A fresh database (the seeded CAD portfolio and policy, or USD when asked) in a temporary
// LOCALAPPDATA, today 17 July 2026 at 9:30, and a session on it. A table row builds one of
// its own, so no row sees what another stored. The failures the session reports are kept
// instead of shown.
class TVTRSessionFixture
{
public:
    // With AInbox, the session reads ledgers of AInlineReadRows rows or more and imports in
    // the background.
    explicit TVTRSessionFixture(const QString &AStoredCurrency = QStringLiteral("CAD"),
                                TVTRJobInbox *AInbox = nullptr, int AInlineReadRows = 0)
    {
        FDatabase.Initialize();
        FDatabase.SetBaseCurrency(AStoredCurrency);
        FSession = std::make_unique<TVTRPortfolioSession>(
            FDatabase, FClock, FFormat,
            [this](const std::exception *AError) {
                FReported << (AError ? QString::fromUtf8(AError->what()) : QStringLiteral("?"));
            },
            AInbox, AInlineReadRows);
    }

    TVTRPortfolioSession &Session() { return *FSession; }
    TVTRDatabase &Database() { return FDatabase; }
    const IVTRClock &Clock() const { return FClock; }
    // The messages of the failures the session reported, in order.
    const QStringList &Reported() const { return FReported; }

private:
    TVTRTempAppData FAppData;
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(9, 30))};
    TVTRRegionalFormat FFormat {QLocale(QStringLiteral("en_CA"))};
    TVTRDatabase FDatabase {FClock};
    QStringList FReported;
    std::unique_ptr<TVTRPortfolioSession> FSession;
};

// The names of the session's signals in the order they were emitted.
class TVTRSessionSignals
{
public:
    explicit TVTRSessionSignals(TVTRPortfolioSession &ASession)
    {
        Record(ASession, &TVTRPortfolioSession::BaseCurrencyChanged, "BaseCurrencyChanged");
        Record(ASession, &TVTRPortfolioSession::MarketReset, "MarketReset");
        Record(ASession, &TVTRPortfolioSession::QuotesOutdated, "QuotesOutdated");
        Record(ASession, &TVTRPortfolioSession::MarketChanged, "MarketChanged");
        Record(ASession, &TVTRPortfolioSession::SummaryChanged, "SummaryChanged");
        Record(ASession, &TVTRPortfolioSession::LedgerChanged, "LedgerChanged");
        Record(ASession, &TVTRPortfolioSession::PlanCalculated, "PlanCalculated");
        Record(ASession, &TVTRPortfolioSession::PolicyChanged, "PolicyChanged");
    }

    const QStringList &Names() const { return FNames; }
    void Clear() { FNames.clear(); }

private:
    template<typename TSignal>
    void Record(TVTRPortfolioSession &ASession, TSignal ASignal, const char *AName)
    {
        // The context object ends the connection with this recorder.
        QObject::connect(&ASession, ASignal, &FContext,
                         [this, AName] { FNames << QString::fromLatin1(AName); });
    }

    QObject FContext;
    QStringList FNames;
};

// An import that AStart begins, handing it the receiver and the callback it is given, run to
// its end on a session without background work, where it ends before its start returns:
// none when AStart began nothing, otherwise the outcome, or its error thrown.
inline std::optional<TVTRSgbImportOutcome>
ImportToEnd(const std::function<bool(QObject *, TVTRPortfolioSession::TImportFinished)> &AStart)
{
    QObject receiver;
    std::optional<TVTRSgbImportOutcome> outcome;
    std::exception_ptr error;
    bool ended = false;
    const bool started
        = AStart(&receiver, [&](const TVTRSgbImportOutcome *AOutcome, std::exception_ptr AError) {
              ended = true;
              if (AOutcome)
                  outcome = *AOutcome;
              error = AError;
          });
    if (!started)
        return std::nullopt;
    if (!ended)
        throw std::logic_error("The import did not end before its start returned.");
    if (error)
        std::rethrow_exception(error);
    return outcome;
}

// StartSgbImport run to its end.
inline TVTRSgbImportOutcome ImportNow(TVTRPortfolioSession &ASession, const QString &AFileName,
                                      double ARate, TVTRSgbImportPage APage,
                                      const QString &ARefreshFailureContext)
{
    return *ImportToEnd([&](QObject *AReceiver, TVTRPortfolioSession::TImportFinished AFinished) {
        ASession.StartSgbImport(AFileName, ARate, APage, ARefreshFailureContext, AReceiver,
                                std::move(AFinished));
        return true;
    });
}

// The log's lines without their time stamps, "[LEVEL] message".
inline QStringList LogMessages()
{
    QStringList messages;
    const QString text = QString::fromUtf8(ReadFileBytes(AppLogFilePath()));
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        messages << line.mid(24);
    return messages;
}

// The rows of each query in turn, one line each, their columns joined by blanks.
inline QStringList QueryLines(SQLite::Database &AConnection,
                              std::initializer_list<const char *> AQueries)
{
    QStringList lines;
    for (const char *sql : AQueries) {
        SQLite::Statement query(AConnection, sql);
        while (query.executeStep()) {
            QStringList columns;
            for (int i = 0; i < query.getColumnCount(); ++i)
                columns << QString::fromStdString(query.getColumn(i).getString());
            lines << columns.join(QLatin1Char(' '));
        }
    }
    return lines;
}

} // namespace vtr::test
