/*
 * Checks the top-level error handling of the running TVTRApplication, which the test main creates.
 * Custom events whose handler throws are posted and delivered. The test then checks the text shown
 * through the scripted dialogs, the last ERROR line of the app log, and that both events were
 * handled. SetUp installs the scripted dialogs on the application and TearDown removes them, so no
 * real message box opens.
 */
#include "app/application.h"

#include "core/app_info.h"
#include "core/errors.h"

#include "support/scripted_dialogs.h"
#include "support/temp_app_data.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>

namespace vtr {
namespace {

// A custom event type. The handler ignores every other type, so only the events this test posts
// run the thrower.
const QEvent::Type ThrowType = static_cast<QEvent::Type>(QEvent::User + 9);

// An object whose handler of ThrowType runs whatever the test gives it.
class TThrowingObject final : public QObject
{
public:
    std::function<void()> Handler;
    int Handled = 0;

protected:
    void customEvent(QEvent *AEvent) override
    {
        if (AEvent->type() != ThrowType)
            return;
        // The counter goes up before Handler runs, so a handler that throws is still counted.
        ++Handled;
        Handler();
    }
};

class ApplicationTest : public test::AppDataTest
{
protected:
    void SetUp() override { Application()->SetDialogs(&FDialogs); }
    void TearDown() override { Application()->SetDialogs(nullptr); }

    static TVTRApplication *Application()
    {
        // The cast holds because the test main creates a TVTRApplication as the one application
        // instance.
        return static_cast<TVTRApplication *>(QCoreApplication::instance());
    }

    static QStringList ErrorLines()
    {
        QStringList lines;
        const QString text = QString::fromUtf8(test::ReadFileBytes(AppLogFilePath()));
        // Log lines end in CRLF. The level tag starts after the first 24 characters of a line, so
        // only lines whose remainder begins with [ERROR] are kept, without that prefix.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.mid(24).startsWith(QStringLiteral("[ERROR]")))
                lines << line.mid(24);
        return lines;
    }

    test::TVTRScriptedDialogs FDialogs;
};

TEST_F(ApplicationTest, ErrorEscapingAnEventHandlerIsLoggedAndShownAndTheLoopGoesOn)
{
    struct TRow
    {
        const char *Name;
        std::function<void()> Throw;
        QString Shown;
        QString Logged;
    };
    const TRow rows[] = {
        {"application error", [] { throw EVTRDatabaseError(QStringLiteral("disk I/O error")); },
         QStringLiteral("disk I/O error"),
         QStringLiteral("[ERROR] Unhandled error: EVTRDatabaseError - disk I/O error")},
        {"anything else", [] { throw 42; }, QStringLiteral("An unexpected error occurred."),
         QStringLiteral("[ERROR] Unhandled error")},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        FDialogs.Clear();
        TThrowingObject target;
        target.Handler = row.Throw;

        // sendPostedEvents delivers both queued events synchronously. The second delivery shows
        // that handling goes on after the first throw.
        QCoreApplication::postEvent(&target, new QEvent(ThrowType));
        QCoreApplication::postEvent(&target, new QEvent(ThrowType));
        QCoreApplication::sendPostedEvents(&target);

        // Both events were delivered: the first error did not end the event loop.
        EXPECT_EQ(target.Handled, 2);
        EXPECT_EQ(FDialogs.Texts(), QStringList({row.Shown, row.Shown}));
        // An application error is logged with its type and message. Any other thrown value gets
        // only the generic line, while the user sees a generic message.
        EXPECT_EQ(ErrorLines().last(), row.Logged);
    }
}

} // namespace
} // namespace vtr
