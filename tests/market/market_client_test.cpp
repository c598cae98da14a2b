/*
 * Tests TVTRMarketClient against local HTTP servers: the fixture's scripted server records each
 * request and returns one set answer, and some tests run their own httplib servers. The tables
 * check the GET each fetch sends, the argument checks that fail before any traffic, and how bodies
 * are read into health records, price snapshots, weekly closes and daily bars. They also check
 * which bodies are refused, and in what order. Further tests cover HTTP status, body decoding,
 * time-outs, concurrent calls, redirects, the origin from the environment and certificate checks.
 * A fixed clock supplies now for defaults and for refusing future times.
 */
#include "market/market_client.h"

#include "market/market_errors.h"
#include "support/qt_printers.h"
#include "support/test_values.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtr {
namespace {

using test::ErrorOf;
using test::UnusedLoopbackPort;

using test::TVTRScriptedServer;

// Path prefix the client puts before every endpoint; request targets and ApiBaseUrl are compared
// against it.
const QString BasePath = QStringLiteral("/ISAPI/VantrellApi/VantrellApi.dll/api/v1");

// Midnight of a day as a TDateTime, the form the client's date arguments take.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return DateToDateTime(QDate(AYear, AMonth, ADay));
}

// Flags arrive as a boolean, the text 1 and a padded True, so one answer exercises every accepted
// flag form.
const char *const HealthBody = R"({"ok": true, "service": "Vantrell API", "version": "1.3.1",
    "database": "SQL Server ok", "dailyHistoryEnabled": true, "dailyBackfillEnabled": "1",
    "metalsApiKeyConfigured": " True "})";

// The currency is lower-case, the silver price comes as text and its time carries an offset.
const char *const CurrentBody = R"({"ok": true, "data": {"currency": "cad",
    "fetchedUtc": "2026-07-17T18:00:05.250Z",
    "gold": {"price": 4512.34, "updatedAt": "2026-07-17T17:59:00Z"},
    "silver": {"price": "51.275", "updatedAt": "2026-07-17T13:58:30-04:00"},
    "fx": {"usdCad": 1.3725, "updatedAt": "2026-07-17T17:55:00Z"}}})";

// The top-level weekEnding differs from the requested Friday, while the one in data matches it.
// The silver source date carries a time, and cacheHit and one close come as text.
const char *const WeeklyBody = R"({"ok": true, "available": true, "message": "",
    "weekEnding": "2026-07-03", "data": {"weekEnding": "2026-07-10", "cacheHit": "true",
    "gold": {"usdClose": 3300.5, "cadClose": 4521.12, "sourceDate": "2026-07-10"},
    "silver": {"usdClose": "37.125", "cadClose": 50.86, "sourceDate": "2026-07-09T20:00:00Z"},
    "fx": {"usdCad": 1.3698, "sourceDate": "2026-07-10"},
    "sources": {"metals": "LBMA via metals-api", "fx": "Bank of Canada"},
    "fetchedUtc": "2026-07-11T02:00:00Z"}})";

// The first row's date has an offset that would move it a day in UTC, and some of its prices are
// text. The second, older row has empty, grouped and null optional fields.
const char *const DailyBody = R"({"ok": true, "cacheHit": false, "complete": "1",
    "backfillPending": true, "from": "2024-02-29", "to": "2024-03-01", "data": [
    {"date": "2024-03-01T23:30:00-05:00", "open": 2600.5, "high": "2650.25", "low": 2590,
     "close": 2640.75, "openUsd": 1920.1, "highUsd": 1957.5, "lowUsd": 1912.3, "closeUsd": 1950,
     "openCad": 2600.5, "highCad": 2650.25, "lowCad": 2590, "closeCad": 2640.75, "usdCad": 1.3543,
     "fxSourceDate": "2024-02-29", "metalsProvider": "LBMA", "fxProvider": "BoC"},
    {"date": "2024-02-29", "open": 2580, "high": 2601, "low": 2575.5, "close": 2599.99,
     "openUsd": "", "closeCad": "2,599.99", "usdCad": null}]})";

class MarketClientTest : public ::testing::Test
{
protected:
    // Friday, 17 July 2026, in the afternoon.
    TVTRFixedClock FClock {QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22))};
    TVTRScriptedServer FServer;
    // The two numbers are the connection and response time-outs in milliseconds, as the time-out
    // test further down shows.
    TVTRMarketClient FClient {FClock, FServer.Origin(), 5000, 5000};

    TVTRDailyBars DailyBars(TVTRDailyBarsStatus &AStatus)
    {
        // Gold bars in CAD over the two days DailyBody answers for.
        return FClient.FetchDailyBars(QStringLiteral("XAU"), Day(2024, 2, 29), Day(2024, 3, 1),
                                      QStringLiteral("CAD"), AStatus);
    }
};

// One operation as a row of a table.
struct TOperationRow
{
    const char *Name;
    std::function<void(const TVTRMarketClient &)> Call;
    QString Expected;
};

TEST_F(MarketClientTest, EachCallSendsOneGetWithTheFixedUrlAndHeaders)
{
    TVTRDailyBarsStatus status;
    const TOperationRow rows[] = {
        {"health", [](const TVTRMarketClient &AClient) { AClient.FetchApiHealth(); },
         BasePath + QStringLiteral("/health")},
        {"current prices, code trimmed and upper-cased",
         [](const TVTRMarketClient &AClient) {
             AClient.FetchCurrentPrices(QStringLiteral(" usd "));
         },
         BasePath + QStringLiteral("/current-prices?currency=USD")},
        {"weekly close, time of day dropped, no currency sent",
         [](const TVTRMarketClient &AClient) {
             // The time of day on the date is dropped and no currency is sent; the client picks
             // the closes of that currency out of the answer.
             AClient.FetchWeeklyClose(Day(2026, 7, 10) + 0.99, QStringLiteral("cad"));
         },
         BasePath + QStringLiteral("/weekly-close?weekEnding=2026-07-10")},
        {"daily bars",
         [&status](const TVTRMarketClient &AClient) {
             AClient.FetchDailyBars(QStringLiteral(" xag"), Day(2024, 3, 1) + 0.6,
                                    Day(2024, 3, 31) + 0.2, QStringLiteral("Cad"), status);
         },
         BasePath
             + QStringLiteral("/daily-bars?symbol=XAG&from=2024-03-01&to=2024-03-31&currency=CAD")},
    };
    // An empty object makes each fetch fail while reading. ErrorOf catches that failure, and only
    // the request that reached the server is checked.
    FServer.SetAnswer(200, "{}");
    size_t seen = 0;
    for (const TOperationRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // ErrorOf runs the call and returns its error message, empty when none is thrown; here the
        // message is not needed.
        ErrorOf([&] { row.Call(FClient); });
        const auto requests = FServer.Requests();
        // Each call adds exactly one request, so there are no retries and no extra calls around
        // it.
        ASSERT_EQ(requests.size(), seen + 1);
        const auto &request = requests.back();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(QString::fromStdString(request.Target), row.Expected);
        const auto agent = request.Headers.find("User-Agent");
        ASSERT_NE(agent, request.Headers.end());
        EXPECT_EQ(agent->second, "VantrellPlanner/1.0.0-rc.1");
        EXPECT_EQ(request.Headers.count("Accept"), 0u);
        EXPECT_EQ(request.Headers.count("Authorization"), 0u);
        seen = requests.size();
    }
}

TEST_F(MarketClientTest, ArgumentsAreCheckedInOrderBeforeAnyTraffic)
{
    const auto weekly = [](TDateTime ADate, const char *ACurrency) {
        return [=](const TVTRMarketClient &AClient) {
            AClient.FetchWeeklyClose(ADate, QString::fromLatin1(ACurrency));
        };
    };
    const auto daily
        = [](const char *ASymbol, TDateTime AStart, TDateTime AEnd, const char *ACurrency) {
              return [=](const TVTRMarketClient &AClient) {
                  TVTRDailyBarsStatus status;
                  // Set beforehand so a failed call can be seen to reset the status it was given.
                  status.Complete = true;
                  try {
                      AClient.FetchDailyBars(QString::fromLatin1(ASymbol), AStart, AEnd,
                                             QString::fromLatin1(ACurrency), status);
                  } catch (...) {
                      EXPECT_FALSE(status.Complete) << "the status is reset even on failure";
                      throw;
                  }
              };
          };
    const QString currency = QStringLiteral("Market quote currency must be CAD or USD.");
    const QString friday = QStringLiteral("The weekly-close date must be a Friday.");
    const QString future = QStringLiteral("A future weekly-close date cannot be requested.");
    const QString weeklyCurrency = QStringLiteral("Weekly-close currency must be CAD or USD.");
    const QString symbol = QStringLiteral("Daily-bar symbol must be XAU or XAG.");
    const QString dailyCurrency = QStringLiteral("Daily-bar currency must be CAD or USD.");
    const QString start = QStringLiteral("A daily-bar start date is required.");
    const QString order = QStringLiteral("The daily-bar end date cannot be before the start date.");
    // Checks run in a fixed order. A future Thursday fails as not a Friday, and a future Friday
    // fails before its currency is checked. A bad daily symbol is reported before the currency,
    // and a bad currency before missing or reversed dates; a missing end date fails as lying
    // before the start.
    const TOperationRow rows[] = {
        {"EUR prices",
         [](const TVTRMarketClient &AClient) { AClient.FetchCurrentPrices(QStringLiteral("EUR")); },
         currency},
        {"blank prices currency",
         [](const TVTRMarketClient &AClient) { AClient.FetchCurrentPrices(QStringLiteral("  ")); },
         currency},
        {"Thursday", weekly(Day(2026, 7, 16), "CAD"), friday},
        {"future Thursday is not a Friday first", weekly(Day(2026, 7, 23), "EUR"), friday},
        {"no date", weekly(0, "CAD"), friday},
        {"next Friday", weekly(Day(2026, 7, 24), "CAD"), future},
        {"next Friday with a bad currency", weekly(Day(2026, 7, 24), "EUR"), future},
        {"weekly EUR", weekly(Day(2026, 7, 17), "EUR"), weeklyCurrency},
        {"symbol", daily("GLD", Day(2024, 3, 1), Day(2024, 3, 2), "CAD"), symbol},
        {"symbol before currency", daily("", Day(2024, 3, 1), Day(2024, 3, 2), "EUR"), symbol},
        {"daily currency", daily("xau", Day(2024, 3, 1), Day(2024, 3, 2), "EUR"), dailyCurrency},
        {"currency before dates", daily("XAU", 0, 0, "JPY"), dailyCurrency},
        {"no start date", daily("XAU", 0, Day(2024, 3, 2), "CAD"), start},
        {"end before start", daily("XAU", Day(2024, 3, 2), Day(2024, 3, 1), "CAD"), order},
        {"no end date", daily("XAU", Day(2024, 3, 2), 0, "CAD"), order},
    };
    FServer.SetAnswer(200, "{}");
    for (const TOperationRow &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ErrorOf([&] { row.Call(FClient); }), row.Expected);
    }
    // Not one of the refused calls reached the server.
    EXPECT_EQ(FServer.RequestCount(), 0u);
}

TEST_F(MarketClientTest, HealthReadsEveryField)
{
    FServer.SetAnswer(200, HealthBody);
    const TVTRApiHealth health = FClient.FetchApiHealth();
    EXPECT_TRUE(health.OK);
    EXPECT_EQ(health.ServiceName, QStringLiteral("Vantrell API"));
    EXPECT_EQ(health.Version, QStringLiteral("1.3.1"));
    EXPECT_EQ(health.DatabaseStatus, QStringLiteral("SQL Server ok"));
    EXPECT_TRUE(health.DailyHistoryEnabled);
    EXPECT_TRUE(health.DailyBackfillEnabled);
    EXPECT_TRUE(health.MetalsApiKeyConfigured);
    // CheckedUTC comes from the injected clock, not from the answer.
    EXPECT_EQ(FormatIsoUtc(health.CheckedUTC), FormatIsoUtc(FClock.NowUtc()));

    // In this sparse answer, ok as padded text reads as set and a numeric version becomes text.
    // The missing flags and names fall back to false and empty.
    FServer.SetAnswer(200, R"({"ok": " TRUE ", "version": 1.4})");
    const TVTRApiHealth sparse = FClient.FetchApiHealth();
    EXPECT_TRUE(sparse.OK);
    EXPECT_EQ(sparse.Version, QStringLiteral("1.4"));
    EXPECT_EQ(sparse.ServiceName, QString());
    EXPECT_FALSE(sparse.DailyHistoryEnabled);
    EXPECT_FALSE(sparse.DailyBackfillEnabled);
    EXPECT_FALSE(sparse.MetalsApiKeyConfigured);
}

struct TBodyRow
{
    const char *Name;
    const char *Body;
    QString Expected;
};

TEST_F(MarketClientTest, HealthFailures)
{
    const QString invalid = QStringLiteral("The Vantrell API returned invalid health-check JSON.");
    const QString failure = QStringLiteral("The Vantrell API health check reported a failure.");
    // Bodies that are not a JSON object give the invalid message; an object whose ok does not read
    // as set gives the failure message.
    const TBodyRow rows[] = {
        {"array", R"([{"ok": true}])", invalid},
        {"plain text", "Service Unavailable", invalid},
        {"empty body", "", invalid},
        {"truncated", R"({"ok": true, "version": "1.3)", invalid},
        {"ok false", R"({"ok": false, "version": "1.3.1"})", failure},
        {"ok missing", R"({"service": "Vantrell API"})", failure},
        {"ok null", R"({"ok": null})", failure},
        {"ok yes", R"({"ok": "yes"})", failure},
        {"ok as an object", R"({"ok": {"value": true}})", failure},
    };
    for (const TBodyRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        EXPECT_EQ(ErrorOf([&] { FClient.FetchApiHealth(); }), row.Expected);
    }
}

TEST_F(MarketClientTest, CurrentPricesReadEveryField)
{
    FServer.SetAnswer(200, CurrentBody);
    const TVTRMarketSnapshot snapshot = FClient.FetchCurrentPrices(QStringLiteral("CAD"));
    EXPECT_EQ(snapshot.QuoteCurrency, QStringLiteral("CAD"));
    // Every time is converted to UTC; for example, silver's 13:58:30 at -04:00 comes back as
    // 17:58:30.
    EXPECT_EQ(FormatIsoUtc(snapshot.RetrievedUTC), QStringLiteral("2026-07-17T18:00:05.250Z"));
    EXPECT_TRUE(snapshot.HasGoldPrice);
    EXPECT_DOUBLE_EQ(snapshot.GoldPrice, 4512.34);
    EXPECT_EQ(FormatIsoUtc(snapshot.GoldQuoteUTC), QStringLiteral("2026-07-17T17:59:00.000Z"));
    EXPECT_TRUE(snapshot.HasSilverPrice);
    EXPECT_DOUBLE_EQ(snapshot.SilverPrice, 51.275);
    EXPECT_EQ(FormatIsoUtc(snapshot.SilverQuoteUTC), QStringLiteral("2026-07-17T17:58:30.000Z"));
    EXPECT_TRUE(snapshot.HasUSDCADRate);
    EXPECT_DOUBLE_EQ(snapshot.USDCADRate, 1.3725);
    EXPECT_EQ(FormatIsoUtc(snapshot.USDCADRateDate), QStringLiteral("2026-07-17T17:55:00.000Z"));
    EXPECT_EQ(snapshot.WarningMessage, QString());
}

TEST_F(MarketClientTest, CurrentPricesFillTheGaps)
{
    // Quote times default to the fetch time, the fetch time to now, the currency to the
    // requested code.
    FServer.SetAnswer(200, R"({"ok": "1", "data": {"fetchedUtc": "2026-07-17T18:00:00Z",
        "gold": {"price": 3300.25}, "silver": {"price": 37.5, "updatedAt": "soon"},
        "fx": {"usdCad": "1.37", "updatedAt": ""}}})");
    // The code asked for, upper-cased, becomes the snapshot's currency when the answer names none.
    TVTRMarketSnapshot snapshot = FClient.FetchCurrentPrices(QStringLiteral("usd"));
    EXPECT_EQ(snapshot.QuoteCurrency, QStringLiteral("USD"));
    const QString fetched = QStringLiteral("2026-07-17T18:00:00.000Z");
    EXPECT_EQ(FormatIsoUtc(snapshot.GoldQuoteUTC), fetched);
    EXPECT_EQ(FormatIsoUtc(snapshot.SilverQuoteUTC), fetched);
    EXPECT_EQ(FormatIsoUtc(snapshot.USDCADRateDate), fetched);

    // An unreadable fetch time falls back to the clock and the rate's missing time to that; absent
    // metals leave their price and quote time at 0.
    FServer.SetAnswer(200, R"({"ok": true, "data": {"currency": "", "fetchedUtc": "garbage",
        "fx": {"usdCad": 1.3725}}})");
    snapshot = FClient.FetchCurrentPrices(QStringLiteral("CAD"));
    EXPECT_EQ(snapshot.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_EQ(FormatIsoUtc(snapshot.RetrievedUTC), FormatIsoUtc(FClock.NowUtc()));
    EXPECT_EQ(FormatIsoUtc(snapshot.USDCADRateDate), FormatIsoUtc(FClock.NowUtc()));
    EXPECT_TRUE(snapshot.HasUSDCADRate);
    EXPECT_FALSE(snapshot.HasGoldPrice);
    EXPECT_FALSE(snapshot.HasSilverPrice);
    EXPECT_EQ(snapshot.GoldPrice, 0.0);
    EXPECT_EQ(snapshot.GoldQuoteUTC, 0.0);

    // A metal at 0 is present but not usable; the other quotes still come through.
    FServer.SetAnswer(200, R"({"ok": true, "data": {"gold": {"price": 0},
        "silver": [1, 2], "fx": {"usdCad": 1.3725}}})");
    snapshot = FClient.FetchCurrentPrices(QStringLiteral("CAD"));
    // Gold at 0 and silver as an array both count as absent, yet the rate alone is enough for the
    // answer to stand.
    EXPECT_FALSE(snapshot.HasGoldPrice);
    EXPECT_FALSE(snapshot.HasSilverPrice);
    EXPECT_TRUE(snapshot.HasUSDCADRate);
}

TEST_F(MarketClientTest, CurrentPriceFailuresInOrder)
{
    const QString invalid = QStringLiteral("The Vantrell API returned invalid current-price JSON.");
    const QString rejected = QStringLiteral("The Vantrell API rejected the current-price request.");
    const QString noData
        = QStringLiteral("The current-price response does not contain a data object.");
    const QString unusable
        = QStringLiteral("The current-price response contains no usable market data.");
    const QString price = QStringLiteral("The Vantrell API field \"price\" is not a valid number.");
    const QString rate = QStringLiteral("The Vantrell API field \"usdCad\" is not a valid number.");
    // Refusals follow a fixed order: unparseable JSON, then ok, then the data object, then each
    // quote's fields, and only then the check for at least one usable quote. So a bad field wins
    // over missing data, and an out-of-range or NaN literal already fails as invalid JSON.
    const TBodyRow rows[] = {
        {"array", R"([{"ok": true}])", invalid},
        {"plain text", "<html>maintenance</html>", invalid},
        {"truncated", R"({"ok": true, "data": {"gold": {"price": 45)", invalid},
        {"number too large for the reader", R"({"ok": true, "data": {"gold": {"price": 1e400}}})",
         invalid},
        {"NaN literal", R"({"ok": true, "data": {"gold": {"price": NaN}}})", invalid},
        {"ok missing, data fine", R"({"data": {"gold": {"price": 4500}}})", rejected},
        {"ok yes", R"({"ok": "yes", "data": {"gold": {"price": 4500}}})", rejected},
        {"rejected before the missing data", R"({"ok": false})", rejected},
        {"no data", R"({"ok": true})", noData},
        {"data is an array", R"({"ok": true, "data": [{"gold": {"price": 4500}}]})", noData},
        {"data is text", R"({"ok": true, "data": "gold"})", noData},
        {"empty data", R"({"ok": true, "data": {}})", unusable},
        {"only a zero gold price", R"({"ok": true, "data": {"gold": {"price": 0}}})", unusable},
        {"negative prices",
         R"({"ok": true, "data": {"gold": {"price": -1}, "fx": {"usdCad": -1.3}}})", unusable},
        {"quotes are not objects",
         R"({"ok": true, "data": {"gold": 4500, "silver": null, "fx": [1.37]}})", unusable},
        {"silver without price", R"({"ok": true, "data": {"gold": {"price": 4500}, "silver": {}}})",
         price},
        {"grouped digits", R"({"ok": true, "data": {"gold": {"price": "4,512.34"}}})", price},
        {"NaN text", R"({"ok": true, "data": {"gold": {"price": "NaN"}}})", price},
        {"price is an object", R"({"ok": true, "data": {"gold": {"price": {"value": 1}}}})", price},
        {"bad rate", R"({"ok": true, "data": {"gold": {"price": 4500}, "fx": {"usdCad": "n/a"}}})",
         rate},
        {"field error before no usable data", R"({"ok": true, "data": {"fx": {"usdCad": ""}}})",
         rate},
    };
    for (const TBodyRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        EXPECT_EQ(ErrorOf([&] { FClient.FetchCurrentPrices(QStringLiteral("CAD")); }),
                  row.Expected);
    }
}

TEST_F(MarketClientTest, AnswerInAnotherCurrencyIsRefused)
{
    struct TRow
    {
        const char *Name;
        QString Currency;
        QString Expected;
    };
    // The answered code is trimmed and compared without regard to letter case. A mismatch is
    // quoted with control characters escaped, and long text is cut to eight characters and an
    // ellipsis, as the expected messages show.
    const TRow rows[] = {
        {"the other base currency", QStringLiteral("USD"),
         QStringLiteral("The Vantrell API answered in USD instead of CAD.")},
        {"a currency the planner never asks for", QStringLiteral("eur"),
         QStringLiteral("The Vantrell API answered in EUR instead of CAD.")},
        {"a hidden NUL after the right code", QStringLiteral("CAD") + QChar(u'\0'),
         QStringLiteral("The Vantrell API answered in CAD\\u0000 instead of CAD.")},
        {"a text as long as a page", QString(100000, QLatin1Char('X')),
         QStringLiteral("The Vantrell API answered in XXXXXXXX\u2026 instead of CAD.")},
        {"same code, other case and blanks", QStringLiteral(" cad "), QString()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QJsonObject data {{QStringLiteral("currency"), row.Currency},
                          {QStringLiteral("gold"), QJsonObject {{QStringLiteral("price"), 4500}}}};
        const QJsonObject root {{QStringLiteral("ok"), true}, {QStringLiteral("data"), data}};
        // Each body is built with QJsonDocument so the NUL and the long text reach the client
        // intact.
        FServer.SetAnswer(200, QJsonDocument(root).toJson().toStdString());
        EXPECT_EQ(ErrorOf([&] { FClient.FetchCurrentPrices(QStringLiteral("CAD")); }),
                  row.Expected);
    }
}

TEST_F(MarketClientTest, TimesMoreThanADayAheadMakeTheAnswerInvalid)
{
    // The clock reads 2026-07-17 14:03:22 local time; a day ahead in UTC is the limit.
    const QString ahead = FormatIsoUtc(FClock.NowUtc() + 1.01);
    const QString justWithin = FormatIsoUtc(FClock.NowUtc() + 0.99);
    // Builds a body from the fetch time, gold's quote time and the rate's time; an empty time
    // falls back to the fetch time.
    const auto body = [](const QString &AFetched, const QString &AGold, const QString &AFx) {
        return QStringLiteral(R"({"ok": true, "data": {"fetchedUtc": "%1",
            "gold": {"price": 4500, "updatedAt": "%2"}, "fx": {"usdCad": 1.37, "updatedAt": "%3"}}})")
            .arg(AFetched, AGold, AFx)
            .toStdString();
    };
    const QString invalid = QStringLiteral("The Vantrell API returned invalid current-price JSON.");
    struct TRow
    {
        const char *Name;
        std::string Body;
        QString Expected;
    };
    const TRow rows[] = {
        {"fetched at the end of time", body("9999-12-31T23:59:59Z", "", ""), invalid},
        {"fetched just over a day ahead", body(ahead, "", ""), invalid},
        {"gold quoted ahead", body("2026-07-17T18:00:00Z", ahead, ""), invalid},
        {"rate dated ahead", body("2026-07-17T18:00:00Z", "", "9999-12-31T00:00:00Z"), invalid},
        {"a clock running a little fast", body(justWithin, justWithin, justWithin), QString()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        EXPECT_EQ(ErrorOf([&] { FClient.FetchCurrentPrices(QStringLiteral("CAD")); }),
                  row.Expected);
    }

    // The weekly close applies the same limit to its fetch time.
    FServer.SetAnswer(
        200,
        QString::fromUtf8(WeeklyBody)
            .replace(QStringLiteral("2026-07-11T02:00:00Z"), QStringLiteral("9999-12-31T23:59:59Z"))
            .toStdString());
    EXPECT_EQ(ErrorOf([&] { FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("USD")); }),
              QStringLiteral("The Vantrell API returned invalid weekly-close JSON."));
}

TEST_F(MarketClientTest, ImplausiblePricesAndRatesAreInvalidNumbers)
{
    // Writes gold's price and the rate as raw JSON, so quoted text and exponent forms reach the
    // client unchanged.
    const auto current = [](const char *AGold, const char *AUsdCad) {
        return QStringLiteral(R"({"ok": true, "data": {"gold": {"price": %1},
            "silver": {"price": 40}, "fx": {"usdCad": %2}}})")
            .arg(QLatin1String(AGold), QLatin1String(AUsdCad))
            .toStdString();
    };
    const QString price = QStringLiteral("The Vantrell API field \"price\" is not a valid number.");
    const QString rate = QStringLiteral("The Vantrell API field \"usdCad\" is not a valid number.");
    struct TRow
    {
        const char *Name;
        std::string Body;
        QString Expected;
    };
    // Prices read from 0.01 to 1,000,000 and rates from 0.1 to 10, with both edges included.
    // Anything outside, even as text, gets the field's invalid-number message.
    const TRow rows[] = {
        {"largest double", current("1e308", "1.37"), price},
        {"smallest double", current("5e-324", "1.37"), price},
        {"just over a million", current("1000000.01", "1.37"), price},
        {"under a cent", current("0.009", "1.37"), price},
        {"price in a string", current("\"1e308\"", "1.37"), price},
        {"rate of ten and a bit", current("4500", "10.01"), rate},
        {"rate under a tenth", current("4500", "0.099"), rate},
        {"rate absurdly large", current("4500", "1e300"), rate},
        {"the edges still read", current("1000000", "10"), QString()},
        {"the lower edges still read", current("0.01", "0.1"), QString()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        EXPECT_EQ(ErrorOf([&] { FClient.FetchCurrentPrices(QStringLiteral("CAD")); }),
                  row.Expected);
    }

    // The weekly close and the daily bars read their prices by the same rule.
    FServer.SetAnswer(200, R"({"ok": true, "data": {"gold": {"usdClose": 1e308, "cadClose": 4500},
        "silver": {"usdClose": 37, "cadClose": 50}, "fx": {"usdCad": 1.37}}})");
    EXPECT_EQ(ErrorOf([&] { FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("CAD")); }),
              QStringLiteral("The Vantrell API field \"usdClose\" is not a valid number."));
    FServer.SetAnswer(200, R"({"ok": true, "data": [{"date": "2024-03-01", "open": 2600,
        "high": 2650, "low": 5e-324, "close": 2640}]})");
    TVTRDailyBarsStatus status;
    // A daily bar whose low is the smallest double is refused in the same way.
    EXPECT_EQ(ErrorOf([&] { DailyBars(status); }),
              QStringLiteral("The Vantrell API field \"low\" is not a valid number."));
}

TEST_F(MarketClientTest, WeeklyCloseReadsEveryField)
{
    FServer.SetAnswer(200, WeeklyBody);
    // Asked for in USD, GoldPrice and SilverPrice take the USD closes; asked for in CAD below,
    // they take the CAD ones. Both closes are kept either way.
    const TVTRWeeklyClose usd = FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("usd"));
    EXPECT_EQ(FormatIsoDate(usd.WeekEnding), QStringLiteral("2026-07-10"));
    EXPECT_EQ(usd.QuoteCurrency, QStringLiteral("USD"));
    EXPECT_TRUE(usd.Available);
    EXPECT_FALSE(usd.BackfillPending);
    EXPECT_EQ(usd.StatusMessage, QString());
    EXPECT_TRUE(usd.CacheHit);
    EXPECT_DOUBLE_EQ(usd.GoldPrice, 3300.5);
    EXPECT_DOUBLE_EQ(usd.GoldUSDPrice, 3300.5);
    EXPECT_DOUBLE_EQ(usd.GoldCADPrice, 4521.12);
    EXPECT_EQ(FormatIsoDate(usd.GoldSourceDate), QStringLiteral("2026-07-10"));
    EXPECT_DOUBLE_EQ(usd.SilverPrice, 37.125);
    EXPECT_DOUBLE_EQ(usd.SilverUSDPrice, 37.125);
    EXPECT_DOUBLE_EQ(usd.SilverCADPrice, 50.86);
    EXPECT_EQ(FormatIsoDate(usd.SilverSourceDate), QStringLiteral("2026-07-09"));
    EXPECT_DOUBLE_EQ(usd.USDCADRate, 1.3698);
    EXPECT_EQ(FormatIsoDate(usd.FxSourceDate), QStringLiteral("2026-07-10"));
    EXPECT_EQ(usd.MetalsProvider, QStringLiteral("LBMA via metals-api"));
    EXPECT_EQ(usd.FxProvider, QStringLiteral("Bank of Canada"));
    EXPECT_EQ(FormatIsoUtc(usd.FetchedUTC), QStringLiteral("2026-07-11T02:00:00.000Z"));

    const TVTRWeeklyClose cad = FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral(" CAD "));
    EXPECT_EQ(cad.QuoteCurrency, QStringLiteral("CAD"));
    EXPECT_DOUBLE_EQ(cad.GoldPrice, 4521.12);
    EXPECT_DOUBLE_EQ(cad.SilverPrice, 50.86);
}

TEST_F(MarketClientTest, WeeklyCloseForTodayWithDefaults)
{
    // Today's Friday may be asked for. Without its own dates the record takes the
    // requested Friday and now; only the closes of the requested currency must be > 0.
    FServer.SetAnswer(200, R"({"ok": true, "data": {"cacheHit": "no",
        "gold": {"usdClose": 3300.5, "cadClose": 0}, "silver": {"usdClose": 37.1, "cadClose": "0"},
        "fx": {"usdCad": 1.37}, "sources": "none"}})");
    // The fixed clock's own Friday is today, so it is fetched rather than refused as future, and
    // the 0.9 of a day is dropped from the week ending.
    const TVTRWeeklyClose close
        = FClient.FetchWeeklyClose(Day(2026, 7, 17) + 0.9, QStringLiteral("USD"));
    EXPECT_EQ(FServer.RequestCount(), 1u);
    EXPECT_TRUE(close.Available);
    EXPECT_EQ(FormatIsoDate(close.WeekEnding), QStringLiteral("2026-07-17"));
    EXPECT_FALSE(close.CacheHit);
    EXPECT_DOUBLE_EQ(close.GoldPrice, 3300.5);
    // Gold's CAD close of 0 passes because USD was asked for; sources that are not an object leave
    // the providers empty.
    EXPECT_EQ(close.GoldCADPrice, 0.0);
    EXPECT_EQ(close.GoldSourceDate, 0.0);
    EXPECT_EQ(close.MetalsProvider, QString());
    EXPECT_EQ(FormatIsoUtc(close.FetchedUTC), FormatIsoUtc(FClock.NowUtc()));
}

TEST_F(MarketClientTest, WeeklyCloseNotAvailableIgnoresTheData)
{
    struct TRow
    {
        const char *Name;
        const char *Body;
        QString WeekEnding;
        bool BackfillPending;
        QString Message;
    };
    // When available reads unset, the data is not read at all. The week ending comes from the
    // service's weekEnding when that parses, otherwise from the requested Friday. Prices, the
    // cache flag and the fetch time stay 0.
    const TRow rows[] = {
        {"broken data, backfill pending",
         R"({"ok": true, "available": false, "backfillPending": "true",
             "message": "Backfill is filling 2026-07-10.", "data": {"gold": "broken"}})",
         QStringLiteral("2026-07-10"), true, QStringLiteral("Backfill is filling 2026-07-10.")},
        {"no data, the service's own week",
         R"({"ok": true, "available": "0", "weekEnding": "2026-07-03T00:00:00Z"})",
         QStringLiteral("2026-07-03"), false, QString()},
        {"unreadable week", R"({"ok": true, "available": false, "weekEnding": "2026-02-30"})",
         QStringLiteral("2026-07-10"), false, QString()},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        const TVTRWeeklyClose close
            = FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("CAD"));
        EXPECT_FALSE(close.Available);
        EXPECT_EQ(FormatIsoDate(close.WeekEnding), row.WeekEnding);
        EXPECT_EQ(close.QuoteCurrency, QStringLiteral("CAD"));
        EXPECT_EQ(close.BackfillPending, row.BackfillPending);
        EXPECT_EQ(close.StatusMessage, row.Message);
        EXPECT_FALSE(close.CacheHit);
        EXPECT_EQ(close.GoldPrice, 0.0);
        EXPECT_EQ(close.USDCADRate, 0.0);
        EXPECT_EQ(close.FetchedUTC, 0.0);
    }
}

TEST_F(MarketClientTest, WeeklyCloseFailuresInOrder)
{
    const QString invalid = QStringLiteral("The Vantrell API returned invalid weekly-close JSON.");
    const QString rejected = QStringLiteral("The Vantrell API rejected the weekly-close request.");
    const QString noData
        = QStringLiteral("The weekly-close response does not contain a data object.");
    const QString incomplete = QStringLiteral("The weekly-close response is incomplete.");
    const QString prices
        = QStringLiteral("The weekly-close response contains invalid prices or FX data.");
    const auto field = [](const char *AKey) {
        return QStringLiteral("The Vantrell API field \"%1\" is not a valid number.")
            .arg(QLatin1String(AKey));
    };
    // The weekly order: JSON, then ok, then a data object, needed unless available reads unset
    // (null counts as available). Next gold, silver and fx must all be objects, then each close
    // and the rate must read. Last, the closes of the requested currency and the rate must be
    // above zero.
    const TBodyRow rows[] = {
        {"array", "[]", invalid},
        {"text", "weekly close", invalid},
        {"rejected", R"({"ok": 0, "available": false})", rejected},
        {"available by default needs data", R"({"ok": true})", noData},
        {"available null needs data", R"({"ok": true, "available": null, "data": null})", noData},
        {"data as an array", R"({"ok": true, "available": true, "data": []})", noData},
        {"gold missing", R"({"ok": true, "data": {"silver": {}, "fx": {}}})", incomplete},
        {"incomplete before unreadable numbers",
         R"({"ok": true, "data": {"gold": {"usdClose": "x"}, "silver": {}, "fx": [1.37]}})",
         incomplete},
        {"gold usdClose missing",
         R"({"ok": true, "data": {"gold": {"cadClose": 1}, "silver": {}, "fx": {}}})",
         field("usdClose")},
        {"silver cadClose unreadable", R"({"ok": true, "data": {
             "gold": {"usdClose": 3300, "cadClose": 4500},
             "silver": {"usdClose": 37, "cadClose": "fifty"}, "fx": {"usdCad": 1.37}}})",
         field("cadClose")},
        {"fx rate missing", R"({"ok": true, "data": {"gold": {"usdClose": 3300, "cadClose": 4500},
             "silver": {"usdClose": 37, "cadClose": 50}, "fx": {}}})",
         field("usdCad")},
        {"zero rate", R"({"ok": true, "data": {"gold": {"usdClose": 3300, "cadClose": 4500},
             "silver": {"usdClose": 37, "cadClose": 50}, "fx": {"usdCad": 0}}})",
         prices},
        {"zero CAD gold close", R"({"ok": true, "data": {"gold": {"usdClose": 3300, "cadClose": 0},
             "silver": {"usdClose": 37, "cadClose": 50}, "fx": {"usdCad": 1.37}}})",
         prices},
        {"negative CAD silver close",
         R"({"ok": true, "data": {"gold": {"usdClose": 3300, "cadClose": 4500},
             "silver": {"usdClose": 37, "cadClose": -50}, "fx": {"usdCad": 1.37}}})",
         prices},
    };
    for (const TBodyRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        EXPECT_EQ(
            ErrorOf([&] { FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("CAD")); }),
            row.Expected);
    }
}

TEST_F(MarketClientTest, AWeeklyCloseOfAnotherDayIsRefused)
{
    const char *const answers[] = {"2026-07-03", "2026-07-09", "2099-01-02"};
    for (const char *answered : answers) {
        SCOPED_TRACE(answered);
        // A weekEnding in data that is not the requested Friday is refused, whether earlier, a
        // weekday or far ahead, and the message names both days.
        FServer.SetAnswer(200,
                          QStringLiteral(R"({"ok": true, "data": {"weekEnding": "%1",
                "gold": {"usdClose": 3300, "cadClose": 4500},
                "silver": {"usdClose": 37, "cadClose": 50}, "fx": {"usdCad": 1.37}}})")
                              .arg(QLatin1String(answered))
                              .toStdString());
        EXPECT_EQ(
            ErrorOf([&] { FClient.FetchWeeklyClose(Day(2026, 7, 10), QStringLiteral("CAD")); }),
            QStringLiteral("The Vantrell API returned the weekly close of %1 when 2026-07-10 was "
                           "asked for.")
                .arg(QLatin1String(answered)));
    }
}

TEST_F(MarketClientTest, DailyBarsReadEveryFieldInResponseOrder)
{
    FServer.SetAnswer(200, DailyBody);
    TVTRDailyBarsStatus status;
    const TVTRDailyBars bars = DailyBars(status);
    EXPECT_FALSE(status.CacheHit);
    EXPECT_TRUE(status.Complete);
    EXPECT_TRUE(status.BackfillPending);
    EXPECT_EQ(FormatIsoDate(status.FromDate), QStringLiteral("2024-02-29"));
    EXPECT_EQ(FormatIsoDate(status.ToDate), QStringLiteral("2024-03-01"));

    ASSERT_EQ(bars.size(), 2);
    const TVTRDailyBar &first = bars.at(0);
    // The offset in the first date is ignored, so the bar keeps the service's own day, as
    // ParseApiDate does.
    EXPECT_EQ(FormatIsoDate(first.BarDate), QStringLiteral("2024-03-01"));
    EXPECT_EQ(first.BarDate, DateOf(first.BarDate));
    EXPECT_DOUBLE_EQ(first.OpenPrice, 2600.5);
    EXPECT_DOUBLE_EQ(first.HighPrice, 2650.25);
    EXPECT_DOUBLE_EQ(first.LowPrice, 2590);
    EXPECT_DOUBLE_EQ(first.ClosePrice, 2640.75);
    EXPECT_DOUBLE_EQ(first.OpenUSD, 1920.1);
    EXPECT_DOUBLE_EQ(first.HighUSD, 1957.5);
    EXPECT_DOUBLE_EQ(first.LowUSD, 1912.3);
    EXPECT_DOUBLE_EQ(first.CloseUSD, 1950);
    EXPECT_DOUBLE_EQ(first.OpenCAD, 2600.5);
    EXPECT_DOUBLE_EQ(first.HighCAD, 2650.25);
    EXPECT_DOUBLE_EQ(first.LowCAD, 2590);
    EXPECT_DOUBLE_EQ(first.CloseCAD, 2640.75);
    EXPECT_DOUBLE_EQ(first.USDCADRate, 1.3543);
    EXPECT_EQ(FormatIsoDate(first.FxSourceDate), QStringLiteral("2024-02-29"));
    EXPECT_EQ(first.MetalsProvider, QStringLiteral("LBMA"));
    EXPECT_EQ(first.FxProvider, QStringLiteral("BoC"));

    // The second row is older but stays second; its unreadable optional members are 0.
    const TVTRDailyBar &second = bars.at(1);
    EXPECT_EQ(FormatIsoDate(second.BarDate), QStringLiteral("2024-02-29"));
    EXPECT_DOUBLE_EQ(second.ClosePrice, 2599.99);
    EXPECT_EQ(second.OpenUSD, 0.0);
    EXPECT_EQ(second.CloseCAD, 0.0);
    EXPECT_EQ(second.USDCADRate, 0.0);
    EXPECT_EQ(second.FxSourceDate, 0.0);
    EXPECT_EQ(second.MetalsProvider, QString());
}

TEST_F(MarketClientTest, DailyBarsDatedAfterTodayArePassedOver)
{
    // Today is 17 July 2026: its bar counts, the next day's and a bar of 2099 do not, and the
    // rows around them keep their order.
    FServer.SetAnswer(200, R"({"ok": true, "data": [
        {"date": "2026-07-16", "open": 4500, "high": 4510, "low": 4490, "close": 4505},
        {"date": "2099-01-02", "open": 999999, "high": 999999, "low": 999999, "close": 999999},
        {"date": "2026-07-17", "open": 4505, "high": 4520, "low": 4500, "close": 4515},
        {"date": "2026-07-18", "open": 4515, "high": 4515, "low": 4515, "close": 4515}]})");
    TVTRDailyBarsStatus status;
    // The range asked for ends before today, yet bars up to today are kept; only those dated after
    // the clock's day are dropped.
    const TVTRDailyBars bars = FClient.FetchDailyBars(
        QStringLiteral("XAU"), Day(2026, 7, 1), Day(2026, 7, 16), QStringLiteral("CAD"), status);
    QStringList days;
    for (const TVTRDailyBar &bar : bars)
        days << FormatIsoDate(bar.BarDate);
    EXPECT_EQ(days, QStringList({"2026-07-16", "2026-07-17"}));

    // A future row is still read: a broken one fails the answer like any other.
    FServer.SetAnswer(200, R"({"ok": true, "data": [
        {"date": "2099-01-02", "open": 1, "high": 1, "low": 1, "close": "x"}]})");
    EXPECT_EQ(ErrorOf([&] {
                  FClient.FetchDailyBars(QStringLiteral("XAU"), Day(2026, 7, 1), Day(2026, 7, 16),
                                         QStringLiteral("CAD"), status);
              }),
              QStringLiteral("The Vantrell API field \"close\" is not a valid number."));
}

TEST_F(MarketClientTest, DailyBarsStatusDefaults)
{
    struct TRow
    {
        const char *Name;
        const char *Body;
        bool CacheHit;
        bool Complete;
    };
    // Complete follows cacheHit when it is absent or null, and an explicit value wins.
    const TRow rows[] = {
        {"complete follows a cache hit", R"({"ok": true, "cacheHit": true, "data": []})", true,
         true},
        {"null complete follows the cache",
         R"({"ok": true, "cacheHit": "1", "complete": null, "data": []})", true, true},
        {"explicit complete wins",
         R"({"ok": true, "cacheHit": true, "complete": false, "data": []})", true, false},
        {"neither", R"({"ok": true, "data": []})", false, false},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        TVTRDailyBarsStatus status;
        // Stale values planted so the reset at the start of each call can be seen.
        status.BackfillPending = true;
        status.FromDate = 1;
        // An empty data array is a valid answer with no bars.
        EXPECT_TRUE(DailyBars(status).isEmpty());
        EXPECT_EQ(status.CacheHit, row.CacheHit);
        EXPECT_EQ(status.Complete, row.Complete);
        EXPECT_FALSE(status.BackfillPending);
        EXPECT_EQ(status.FromDate, 0.0);
        EXPECT_EQ(status.ToDate, 0.0);
    }
}

// Five thousand nested arrays inside data: a complete JSON text far deeper than any real answer.
const std::string DeeplyNested
    = "{\"ok\": true, \"data\": " + std::string(5000, '[') + std::string(5000, ']') + "}";

TEST_F(MarketClientTest, DailyBarFailuresInOrder)
{
    const QString invalid = QStringLiteral("The Vantrell API returned invalid daily-bar JSON.");
    const QString rejected = QStringLiteral("The Vantrell API rejected the daily-bar request.");
    const QString noArray = QStringLiteral("The daily-bar response does not contain a data array.");
    const QString badRow = QStringLiteral("The daily-bar response contains an invalid row.");
    const QString badDate = QStringLiteral("The daily-bar response contains an invalid date.");
    const QString close = QStringLiteral("The Vantrell API field \"close\" is not a valid number.");
    const QString open = QStringLiteral("The Vantrell API field \"open\" is not a valid number.");
    // The daily order: JSON, then ok, then a data array. Each row in turn must be an object, and
    // its four required prices are checked before its date, so one bad row fails the whole answer.
    const TBodyRow rows[] = {
        {"array", R"([{"date": "2024-03-01"}])", invalid},
        // Complete but nested far beyond any real answer: refused, without exhausting the stack.
        {"deeply nested", DeeplyNested.c_str(), invalid},
        {"rejected", R"({"ok": "false", "data": []})", rejected},
        {"no data", R"({"ok": true, "cacheHit": true})", noArray},
        {"data as an object", R"({"ok": true, "data": {"date": "2024-03-01"}})", noArray},
        {"row is a number", R"({"ok": true, "data": [1]})", badRow},
        {"row is an array", R"({"ok": true, "data": [["2024-03-01", 1, 2, 3, 4]]})", badRow},
        {"impossible date", R"({"ok": true, "data": [{"date": "2024-02-30", "open": 1, "high": 1,
             "low": 1, "close": 1}]})",
         badDate},
        {"missing date", R"({"ok": true, "data": [{"open": 1, "high": 1, "low": 1, "close": 1}]})",
         badDate},
        {"empty close before the date", R"({"ok": true, "data": [{"date": "2024-02-30", "open": 1,
             "high": 1, "low": 1, "close": ""}]})",
         close},
        {"first required price first", R"({"ok": true, "data": [{"date": "2024-03-01",
             "high": 1, "low": 1}]})",
         open},
        {"rows fail in order", R"({"ok": true, "data": [{"date": "2024-03-01", "open": 1,
             "high": 1, "low": 1, "close": 1}, {"date": "x", "open": 1, "high": 1, "low": 1,
             "close": 1}, "not a row"]})",
         badDate},
    };
    for (const TBodyRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(200, row.Body);
        TVTRDailyBarsStatus status;
        EXPECT_EQ(ErrorOf([&] { DailyBars(status); }), row.Expected);
        EXPECT_FALSE(status.CacheHit) << "no half-filled status";
    }
}

TEST_F(MarketClientTest, HttpStatusOutsideTwoHundredsFails)
{
    struct TRow
    {
        const char *Name;
        int Status;
        const char *Body;
        QString Expected;
    };
    // Any status outside 200 to 299 fails with its number. The body follows exactly as sent,
    // unless it is empty or only blanks.
    const TRow rows[] = {
        {"503 without body", 503, "", QStringLiteral("Vantrell API returned HTTP 503.")},
        {"503 with blanks only", 503, " \r\n\t ",
         QStringLiteral("Vantrell API returned HTTP 503.")},
        {"400 with a JSON body", 400, R"({"ok":false,"error":"currency must be CAD or USD."})",
         QStringLiteral("Vantrell API returned HTTP 400: {\"ok\":false,\"error\":\"currency must "
                        "be CAD or USD.\"}")},
        {"404 with text kept as sent", 404, "  Not here\n",
         QStringLiteral("Vantrell API returned HTTP 404:   Not here\n")},
        {"500 even with a valid body", 500, HealthBody,
         QStringLiteral("Vantrell API returned HTTP 500: ") + QString::fromUtf8(HealthBody)},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FServer.SetAnswer(row.Status, row.Body);
        try {
            FClient.FetchApiHealth();
            ADD_FAILURE() << "no error";
        } catch (const EVTRMarketDataError &error) {
            EXPECT_EQ(error.Message(), row.Expected);
        }
    }
    // Any status from 200 to 299 hands the body on.
    FServer.SetAnswer(203, HealthBody);
    // 203 lies inside the range, so the body is read as usual.
    EXPECT_TRUE(FClient.FetchApiHealth().OK);
}

TEST_F(MarketClientTest, BodyIsReadAsUtf8WhateverTheDeclaredCharset)
{
    TVTRScriptedServer::TAnswer answer;
    // The bytes are UTF-8 for an accented letter while the header claims ISO-8859-1; the client
    // still decodes them as UTF-8.
    answer.Body = "{\"ok\": true, \"service\": \"Vantrell M\xC3\xA9taux\"}";
    answer.ContentType = "application/json; charset=iso-8859-1";
    FServer.SetAnswer(answer);
    EXPECT_EQ(FClient.FetchApiHealth().ServiceName, QStringLiteral("Vantrell M\u00e9taux"));

    // Bytes that are not UTF-8 do not break the answer; they are replaced.
    answer.Body = "{\"ok\": true, \"service\": \"Vantrell \xFF\xFE API\"}";
    FServer.SetAnswer(answer);
    // The invalid bytes become replacement characters while the text around them survives.
    const QString name = FClient.FetchApiHealth().ServiceName;
    EXPECT_TRUE(name.startsWith(QStringLiteral("Vantrell "))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(" API"))) << name.toStdString();
    EXPECT_TRUE(name.contains(QChar::ReplacementCharacter)) << name.toStdString();
}

TEST_F(MarketClientTest, TransportFailuresKeepTheHttpLayersMessage)
{
    // Nothing listens on this loopback port, so the connection is refused. The HTTP layer's error,
    // with the host in its message, is passed on as EVTRHttpError.
    const TVTRMarketClient refused(
        FClock, QStringLiteral("http://127.0.0.1:%1").arg(UnusedLoopbackPort()), 2000, 2000);
    try {
        refused.FetchApiHealth();
        ADD_FAILURE() << "no error";
    } catch (const EVTRHttpError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("127.0.0.1"))) << error.what();
        EXPECT_EQ(error.TypeName(), QStringLiteral("EVTRHttpError"));
    }

    // The answer is held back for seconds; the client gives up after its response
    // time-out, well inside the connection time-out.
    TVTRScriptedServer::TAnswer held;
    held.Body = HealthBody;
    held.Hold = true;
    FServer.SetAnswer(held);
    const TVTRMarketClient impatient(FClock, FServer.Origin(), 10000, 300);
    try {
        impatient.FetchApiHealth();
        ADD_FAILURE() << "no time-out";
    } catch (const EVTRHttpError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("timed out"))) << error.what();
    }
    FServer.Release();
}

TEST_F(MarketClientTest, SeveralCallsAtOnce)
{
    FServer.SetAnswer(200, CurrentBody);
    std::vector<std::future<TVTRMarketSnapshot>> calls;
    // Eight threads share one const client at once; each must get the full snapshot, and the
    // server must count eight requests.
    for (int i = 0; i < 8; ++i)
        calls.push_back(std::async(std::launch::async, [this] {
            return FClient.FetchCurrentPrices(QStringLiteral("CAD"));
        }));
    for (auto &call : calls) {
        const TVTRMarketSnapshot snapshot = call.get();
        EXPECT_DOUBLE_EQ(snapshot.GoldPrice, 4512.34);
        EXPECT_DOUBLE_EQ(snapshot.USDCADRate, 1.3725);
    }
    EXPECT_EQ(FServer.RequestCount(), 8u);
}

TEST(MarketClientRedirectTest, RedirectsAreFollowedOnlyWithinTheConfiguredOrigin)
{
    // Another server on the same host, at another port, with prices of its own.
    httplib::Server elsewhere;
    // The handler runs on the server's thread, so its counter is atomic.
    std::atomic<int> elsewhereRequests {0};
    elsewhere.Get(".*", [&](const httplib::Request &, httplib::Response &AResponse) {
        ++elsewhereRequests;
        AResponse.set_content(CurrentBody, "application/json");
    });
    const test::TVTRServerThread elsewhereThread(elsewhere);

    // The service sends every current-price request on to ALocation.
    std::mutex lock;
    // Guarded by the mutex because the handler reads it on the server's thread while the loop
    // below rewrites it.
    std::string location;
    httplib::Server service;
    service.Get(".*", [&](const httplib::Request &ARequest, httplib::Response &AResponse) {
        // Only the current-price path is redirected, so a target on the same service answers with
        // prices.
        if (ARequest.path.ends_with("/current-prices")) {
            const std::lock_guard guard(lock);
            AResponse.status = 302;
            AResponse.set_header("Location", location);
            return;
        }
        AResponse.set_content(CurrentBody, "application/json");
    });
    const test::TVTRServerThread serviceThread(service);

    const TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22)));
    const TVTRMarketClient client(clock, serviceThread.Origin(), 5000, 5000);
    const QString moved = BasePath + QStringLiteral("/moved");
    const QString port = QString::number(serviceThread.Port());
    const auto refused = [](const QString &ATarget) {
        return QStringLiteral("The Vantrell API redirected the request to another origin (%1); "
                              "the redirect was not followed.")
            .arg(ATarget);
    };
    struct TRow
    {
        const char *Name;
        QString Location;
        QString Expected;
    };
    // Only a relative path or the exact origin is followed. Another port, host name or scheme is
    // refused and named in the message, and a loop stops after five hops with the HTTP layer's own
    // message.
    const TRow rows[] = {
        {"a path on the same origin", moved, QString()},
        {"the same origin written out", serviceThread.Origin() + moved, QString()},
        {"the same host at another port", elsewhereThread.Origin() + moved,
         refused(elsewhereThread.Origin() + moved)},
        {"another name for the host", QStringLiteral("http://localhost:") + port + moved,
         refused(QStringLiteral("http://localhost:") + port + moved)},
        {"another scheme", QStringLiteral("https://127.0.0.1:") + port + moved,
         refused(QStringLiteral("https://127.0.0.1:") + port + moved)},
        {"a loop within the origin", BasePath + QStringLiteral("/current-prices"),
         QStringLiteral("Maximum (5) redirects followed")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        {
            const std::lock_guard guard(lock);
            // Set under the lock before each fetch, so the handler redirects to this row's target.
            location = row.Location.toStdString();
        }
        TVTRMarketSnapshot snapshot;
        EXPECT_EQ(ErrorOf([&] { snapshot = client.FetchCurrentPrices(QStringLiteral("CAD")); }),
                  row.Expected);
        // A followed redirect ends at the same service and yields its full answer.
        if (row.Expected.isEmpty()) {
            EXPECT_DOUBLE_EQ(snapshot.GoldPrice, 4512.34);
        }
    }
    // The other server was never contacted, so a refused redirect is refused before it is sent.
    EXPECT_EQ(elsewhereRequests.load(), 0);
}

TEST(MarketClientRedirectTest, RedirectsShareOneResponseTimeOut)
{
    // Every hop of a chain within the origin answers well inside the time-out, the chain
    // as a whole does not.
    httplib::Server service;
    service.Get(".*", [&](const httplib::Request &ARequest, httplib::Response &AResponse) {
        // The client looks at its clock about once a second while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // The three paths form a chain: the first two answer 302 to the next one, and the last
        // answers with prices.
        const std::string hops[] = {"/current-prices", "/hop-1", "/hop-2"};
        for (std::size_t hop = 0; hop + 1 < std::size(hops); ++hop)
            if (ARequest.path.ends_with(hops[hop])) {
                AResponse.status = 302;
                AResponse.set_header("Location", BasePath.toStdString() + hops[hop + 1]);
                return;
            }
        AResponse.set_content(CurrentBody, "application/json");
    });
    const test::TVTRServerThread serviceThread(service);

    const TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(14, 3, 22)));
    // Each request takes 1.1 seconds, under the 1.5-second response time-out. The three requests
    // of the chain add up to 3.3 seconds, so the time-out must span the whole chain to fire.
    const TVTRMarketClient client(clock, serviceThread.Origin(), 5000, 1500);
    const QString error = ErrorOf([&] { client.FetchCurrentPrices(QStringLiteral("CAD")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Operation timed out after ")))
        << error.toStdString();
}

TEST(MarketClientOriginTest, OriginComesFromTheEnvironment)
{
    // The variable's prior state is saved here and restored after the loop, so other tests see the
    // environment unchanged.
    const QByteArray saved = qgetenv(ApiOriginVariable);
    const bool hadValue = qEnvironmentVariableIsSet(ApiOriginVariable);
    const TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(12, 0)));
    // Unset or blank falls back to a built-in loopback origin; a set value is trimmed and loses
    // its trailing slash.
    const std::pair<std::optional<QByteArray>, QString> rows[] = {
        {std::nullopt, QStringLiteral("http://127.0.0.1:8787")},
        {QByteArray("   "), QStringLiteral("http://127.0.0.1:8787")},
        {QByteArray(" https://api.vantrell.example/ "),
         QStringLiteral("https://api.vantrell.example")},
        {QByteArray("http://10.0.0.5:9000"), QStringLiteral("http://10.0.0.5:9000")},
    };
    for (const auto &[value, origin] : rows) {
        SCOPED_TRACE(origin.toStdString());
        if (value)
            qputenv(ApiOriginVariable, *value);
        else
            qunsetenv(ApiOriginVariable);
        EXPECT_EQ(ApiOriginFromEnvironment(), origin);
        // A client built with only a clock takes its origin from the environment, and ApiBaseUrl
        // appends the fixed path.
        EXPECT_EQ(TVTRMarketClient(clock).ApiBaseUrl(), origin + BasePath);
    }
    if (hadValue)
        qputenv(ApiOriginVariable, saved);
    else
        qunsetenv(ApiOriginVariable);
}

TEST(MarketClientTlsTest, UntrustedCertificateIsRefused)
{
    const QByteArray data = QByteArrayLiteral(VANTRELL_TEST_DATA_DIR) + "/market/";
    httplib::SSLServer server((data + "localhost-cert.pem").constData(),
                              (data + "localhost-key.pem").constData());
    // Stops at once if the certificate and key could not be loaded.
    ASSERT_TRUE(server.is_valid());
    server.Get(".*", [](const httplib::Request &, httplib::Response &AResponse) {
        AResponse.set_content(R"({"ok": true, "version": "1.3.1"})", "application/json");
    });
    const test::TVTRServerThread thread(server);
    const TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(12, 0)));
    // The server's certificate is self-signed for localhost, so the client must refuse it instead
    // of reading the answer.
    const TVTRMarketClient client(clock, QStringLiteral("https://127.0.0.1:%1").arg(thread.Port()),
                                  5000, 5000);
    try {
        client.FetchApiHealth();
        ADD_FAILURE() << "a self-signed certificate was accepted";
    } catch (const EVTRHttpError &error) {
        // Only the presence of the TLS layer's error text is checked.
        EXPECT_FALSE(error.Message().isEmpty());
    }
}

} // namespace
} // namespace vtr
