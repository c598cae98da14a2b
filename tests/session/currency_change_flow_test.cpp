/*
 * Tests ChangeBaseCurrencyAfterConfirming with a session fixture and scripted dialogs. Each row
 * opens a fixture with a stored currency and queues an answer when a confirmation is expected. It
 * records the session's currency each time a message, but not a question, is shown, so the
 * expected lines prove a success message appears only after the session has switched. The test
 * then checks the outcome or error, the sequence of boxes, and that the database and session agree
 * on the currency afterwards.
 */
#include "session_fixture.h"

#include "session/currency_change_flow.h"
#include "support/scripted_dialogs.h"

#include <optional>

namespace vtr {
namespace {

using test::ErrorOf;
using test::TVTRScriptedDialogs;
using test::TVTRSessionFixture;

const QString CadToUsd = QStringLiteral("Change the portfolio base currency from CAD to USD?"
                                        "\r\n\r\nThis changes how portfolio values, gains, and "
                                        "recommendations are displayed.");
const QString UsdToCad = QStringLiteral("Change the portfolio base currency from USD to CAD?"
                                        "\r\n\r\nThis changes how portfolio values, gains, and "
                                        "recommendations are displayed.");

// Turns the optional outcome into a word so failures print readably. "error" means the call threw
// before the outcome was assigned.
QString OutcomeName(std::optional<TVTRCurrencyChangeOutcome> AOutcome)
{
    if (!AOutcome)
        return QStringLiteral("error");
    switch (*AOutcome) {
    case TVTRCurrencyChangeOutcome::AlreadyInUse:
        return QStringLiteral("already in use");
    case TVTRCurrencyChangeOutcome::Declined:
        return QStringLiteral("declined");
    case TVTRCurrencyChangeOutcome::Changed:
        return QStringLiteral("changed");
    }
    return QStringLiteral("unknown");
}

// One line per box: its kind and text, and for a message the session's currency while it
// is open, so a confirmation shown before the change would show.
QString Shown(const char *AKind, const QString &AText, const char *ASessionCurrency = nullptr)
{
    // Builds the same format as the lines assembled from the recorded boxes in the loop, so the
    // two lists can be compared directly.
    QString line = QLatin1String(AKind) + QStringLiteral(" | ") + AText;
    if (ASessionCurrency)
        line += QStringLiteral(" | session ") + QLatin1String(ASessionCurrency);
    return line;
}

// Only two kinds are named, the warning question and the information message. Any other kind
// becomes an "other" line that no row expects, so the test fails.
QString KindName(const TVTRScriptedDialogs::TShown &AShown)
{
    if (AShown.Question)
        return AShown.Kind == TVTRMessageKind::Warning ? QStringLiteral("warning question")
                                                       : QStringLiteral("other question");
    return AShown.Kind == TVTRMessageKind::Information ? QStringLiteral("information")
                                                       : QStringLiteral("other message");
}

TEST(CurrencyChangeFlowTest, AskedOutcomesMessagesAndStoredCurrency)
{
    struct TCase
    {
        const char *Name;
        const char *Stored;
        QString Chosen;
        std::optional<bool> Answer;
        std::optional<TVTRCurrencyChangeOutcome> Outcome;
        QString Error;
        QStringList Shown;
        QString StoredAfter;
    };
    // Choosing the current currency shows only an information message. Declining shows only the
    // question and leaves the currency unchanged. An empty or blank choice throws "Select CAD or
    // USD." before any box is shown.
    const TCase cases[] = {
        {"CAD in use",
         "CAD",
         QStringLiteral("CAD"),
         std::nullopt,
         TVTRCurrencyChangeOutcome::AlreadyInUse,
         {},
         {Shown("information", QStringLiteral("The portfolio is already using CAD."), "CAD")},
         QStringLiteral("CAD")},
        {"USD in use",
         "USD",
         QStringLiteral("USD"),
         std::nullopt,
         TVTRCurrencyChangeOutcome::AlreadyInUse,
         {},
         {Shown("information", QStringLiteral("The portfolio is already using USD."), "USD")},
         QStringLiteral("USD")},
        {"USD declined",
         "CAD",
         QStringLiteral("USD"),
         false,
         TVTRCurrencyChangeOutcome::Declined,
         {},
         {Shown("warning question", CadToUsd)},
         QStringLiteral("CAD")},
        {"USD confirmed",
         "CAD",
         QStringLiteral("USD"),
         true,
         TVTRCurrencyChangeOutcome::Changed,
         {},
         {Shown("warning question", CadToUsd),
          Shown("information", QStringLiteral("The portfolio base currency was updated to USD."),
                "USD")},
         QStringLiteral("USD")},
        {"CAD confirmed",
         "USD",
         QStringLiteral("CAD"),
         true,
         TVTRCurrencyChangeOutcome::Changed,
         {},
         {Shown("warning question", UsdToCad),
          Shown("information", QStringLiteral("The portfolio base currency was updated to CAD."),
                "CAD")},
         QStringLiteral("CAD")},
        {"nothing chosen",
         "CAD",
         QString(),
         std::nullopt,
         std::nullopt,
         QStringLiteral("Select CAD or USD."),
         {},
         QStringLiteral("CAD")},
        {"blanks chosen",
         "USD",
         QStringLiteral("  "),
         std::nullopt,
         std::nullopt,
         QStringLiteral("Select CAD or USD."),
         {},
         QStringLiteral("USD")},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        TVTRSessionFixture world(QString::fromLatin1(row.Stored));
        TVTRScriptedDialogs dialogs;
        // An answer is queued only for rows that expect the confirmation question.
        if (row.Answer)
            dialogs.QueueAnswer(*row.Answer);
        // Questions do not pass the hook, messages do.
        QStringList sessionCurrencies;
        // The hook runs for each message and records the session currency at the moment that
        // message is shown.
        dialogs.OnMessage([&](const TVTRScriptedDialogs::TShown &) {
            sessionCurrencies << world.Session().BaseCurrencyCode();
        });

        std::optional<TVTRCurrencyChangeOutcome> outcome;
        // ErrorOf returns an empty string when the call does not throw, which matches the rows
        // with no error.
        EXPECT_EQ(ErrorOf([&] {
                      outcome
                          = ChangeBaseCurrencyAfterConfirming(world.Session(), dialogs, row.Chosen);
                  }),
                  row.Error);

        EXPECT_EQ(OutcomeName(outcome), OutcomeName(row.Outcome));
        QStringList all;
        // This index walks sessionCurrencies in step with the messages. value() gives an empty
        // string if fewer currencies were recorded than messages shown.
        qsizetype message = 0;
        for (const TVTRScriptedDialogs::TShown &box : dialogs.Shown()) {
            QString line = KindName(box) + QStringLiteral(" | ") + box.Text;
            if (!box.Question)
                line += QStringLiteral(" | session ") + sessionCurrencies.value(message++);
            all << line;
        }
        EXPECT_EQ(all, row.Shown);
        // The database and the session must both hold the final currency, so a change applied to
        // only one of them fails.
        EXPECT_EQ(world.Database().GetBaseCurrency(), row.StoredAfter);
        EXPECT_EQ(world.Session().BaseCurrencyCode(), row.StoredAfter);
    }
}

} // namespace
} // namespace vtr
