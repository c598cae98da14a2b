#include "core/keyboard_shortcuts.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <set>

namespace vtr {
namespace {

// The window binds the keys through QKeySequence: a text it reads differently (a typo, a
// blank around "+") would bind another key or none while the hints still name this one.
TEST(KeyboardShortcutsTest, EveryKeyTextIsOneDistinctKeyAsQtReadsIt)
{
    std::set<int> bound;
    for (const TVTRKeyboardShortcut &entry : KeyboardShortcuts()) {
        SCOPED_TRACE(entry.Keys.toStdString());
        const QKeySequence keys = QKeySequence::fromString(entry.Keys, QKeySequence::PortableText);
        ASSERT_EQ(keys.count(), 1);
        EXPECT_NE(keys[0].key(), Qt::Key_unknown);
        EXPECT_EQ(keys.toString(QKeySequence::PortableText), entry.Keys);
        EXPECT_TRUE(bound.insert(keys[0].toCombined()).second) << "bound twice";
        EXPECT_FALSE(entry.Action.isEmpty());
    }
}

} // namespace
} // namespace vtr
