/*
 * Checks that ElidedText returns text within the limit, counted in UTF-16 units, unchanged. Longer
 * text is cut and given a one-unit ellipsis so the result fits the limit, without ever splitting a
 * surrogate pair.
 */
#include "core/elided_text.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(ElidedText, KeepsShortTextAndCutsLongTextToTheLimit)
{
    // U+1F4B0 takes two UTF-16 units: a cut between them would leave half a character.
    const QString coin = QString::fromUcs4(U"\U0001F4B0");
    const QString ellipsis(QChar(0x2026));
    struct TCase
    {
        const char *Name;
        QString Text;
        qsizetype MaxLength;
        QString Expected;
    };
    // With a limit of 5 the cut keeps 4 units before the ellipsis. "ab" plus the coin's pair fills
    // those 4 exactly. "abc" plus the coin would end on half the pair, so the pair is dropped and
    // the result is one unit shorter.
    const TCase cases[] = {
        {"shorter than the limit", QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {"exactly the limit", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"one past the limit", QStringLiteral("abcdef"), 5, QStringLiteral("abcd") + ellipsis},
        {"pair before the cut stays whole", QStringLiteral("ab") + coin + QStringLiteral("cd"), 5,
         QStringLiteral("ab") + coin + ellipsis},
        {"pair across the cut goes whole", QStringLiteral("abc") + coin + QStringLiteral("d"), 5,
         QStringLiteral("abc") + ellipsis},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString elided = ElidedText(row.Text, row.MaxLength);
        EXPECT_EQ(elided, row.Expected);
        EXPECT_LE(elided.size(), row.MaxLength);
    }
}

} // namespace
} // namespace vtr
