/*
 * Tests how page services route exceptions thrown by user actions. Each row builds fresh scripted
 * dialogs, a fixed clock, a US English format and a last-resort callback that records what() or a
 * question mark, then runs the action through RunUserAction or RunUnguarded. Guarded actions turn
 * EVTRError and std::exception into error dialogs while any other thrown value reaches the
 * callback; unguarded actions send every error to the callback and show no dialog.
 */
#include "ui/pages/page_services.h"

#include "core/errors.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vtr {
namespace {

TEST(PageServicesTest, UserActionsShowTheirErrorsAndUnguardedOnesReachTheLastResort)
{
    struct TRow
    {
        const char *Name;
        bool Guarded;
        std::function<void()> Action;
        QStringList Shown;
        QStringList Reported; // "?" for an error that is not a std::exception
    };
    const TRow rows[] = {
        {"guarded, no error", true, [] {}, {}, {}},
        {"guarded, library error",
         true,
         [] { throw EVTRError(QStringLiteral("Select a transaction type.")); },
         {QStringLiteral("Select a transaction type.")},
         {}},
        {"guarded, standard error",
         true,
         [] { throw std::runtime_error("disk gone"); },
         {QStringLiteral("disk gone")},
         {}},
        {"guarded, not a standard error", true, [] { throw 42; }, {}, {QStringLiteral("?")}},
        {"unguarded, library error",
         false,
         [] { throw EVTRError(QStringLiteral("The file could not be written.")); },
         {},
         {QStringLiteral("The file could not be written.")}},
        {"unguarded, not a standard error", false, [] { throw 42; }, {}, {QStringLiteral("?")}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        test::TVTRScriptedDialogs dialogs;
        TVTRFixedClock clock(QDateTime(QDate(2026, 7, 17), QTime(9, 0)));
        const TVTRRegionalFormat format(QLocale(QLocale::English, QLocale::UnitedStates));
        QStringList reported;
        // The callback receives a null pointer when the thrown value is not a std::exception,
        // which this lambda records as a question mark.
        const TVTRPageServices services {clock, format, dialogs, [&](const std::exception *AError) {
                                             reported << (AError ? QString::fromUtf8(AError->what())
                                                                 : QStringLiteral("?"));
                                         }};
        if (row.Guarded)
            RunUserAction(services, row.Action);
        else
            RunUnguarded(services, row.Action);
        EXPECT_EQ(dialogs.Texts(), row.Shown);
        EXPECT_EQ(reported, row.Reported);
        // Every dialog that did appear must be of the Error kind.
        for (const auto &shown : dialogs.Shown())
            EXPECT_EQ(shown.Kind, TVTRMessageKind::Error);
    }
}

} // namespace
} // namespace vtr
