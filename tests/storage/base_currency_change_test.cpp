/*
 * Checks that the base-currency list offers CAD then USD, that a stored code selects its list
 * index, and that anything other than those two codes falls back to CAD's index 0.
 */
#include "support/qt_printers.h"

#include "storage/base_currency_change.h"

#include <gtest/gtest.h>

namespace vtr {
namespace {

TEST(BaseCurrencyChangeTest, TheStoredCurrencySelectsItsItemAndAnyOtherSelectsCad)
{
    EXPECT_EQ(BaseCurrencyItems(), QStringList({QStringLiteral("CAD"), QStringLiteral("USD")}));
    struct TCase
    {
        const char *Name;
        QString Stored;
        int Index;
    };
    // The padded lower-case row must still select USD, so the stored text is matched without
    // regard to case or surrounding spaces.
    const TCase cases[] = {
        {"CAD", QStringLiteral("CAD"), 0},
        {"USD", QStringLiteral("USD"), 1},
        {"lower case and padded", QStringLiteral(" usd "), 1},
        {"another currency", QStringLiteral("EUR"), 0},
        {"empty", QString(), 0},
    };
    for (const TCase &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(BaseCurrencyItemIndex(row.Stored), row.Index);
    }
}

TEST(BaseCurrencyChangeTest, TheQuestionKeepsItsLines)
{
    // The question's two paragraphs are separated by a blank line made of CRLF pairs.
    EXPECT_EQ(CurrencyChangeQuestion(QStringLiteral("CAD"), QStringLiteral("USD")),
              QStringLiteral("Change the portfolio base currency from CAD to USD?\r\n\r\nThis "
                             "changes how portfolio values, gains, and recommendations are "
                             "displayed."));
}

} // namespace
} // namespace vtr
