// A window's key table: the first entry of the key acts, Ctrl entries want Ctrl while plain
// ones take the key whatever is held, a button is clicked, an action says whether it used the
// key, and an entry with neither leaves the key to others.
#include "fun_ShortcutKeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

namespace {

struct ShortcutCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers held;
    bool used;
    const char *acted; // what acted: "save", "close", "left", "" for nothing
};

class ShortcutTable : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutTable, RunsTheFirstMatchingEntry)
{
    const ShortcutCase &c = GetParam();
    QPushButton save, close;
    QString acted;
    QObject::connect(&save, &QPushButton::clicked, [&] { acted += QStringLiteral("save"); });
    QObject::connect(&close, &QPushButton::clicked, [&] { acted += QStringLiteral("close"); });
    const TShortcutTable table = {{Qt::Key_S, true, &save},
                                  {Qt::Key_Escape, false, &close},
                                  {Qt::Key_Left, false, nullptr, [&] { return acted += QStringLiteral("left"), true; }},
                                  {Qt::Key_Right, false, nullptr, [&] { return false; }},
                                  {Qt::Key_Delete, false, nullptr},
                                  {Qt::Key_Escape, false, &save}};
    EXPECT_EQ(RunShortcut(table, c.key, c.held), c.used);
    EXPECT_EQ(acted, QString::fromLatin1(c.acted));
    // The key event says the same.
    acted.clear();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.held);
    EXPECT_EQ(RunShortcut(table, &event), c.used);
    EXPECT_EQ(acted, QString::fromLatin1(c.acted));
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTable,
                         ::testing::Values(ShortcutCase{"ctrl_s_clicks", Qt::Key_S, Qt::ControlModifier, true, "save"},
                                           ShortcutCase{"s_alone_is_no_shortcut", Qt::Key_S, Qt::NoModifier, false, ""},
                                           ShortcutCase{"ctrl_shift_s_still_clicks", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
                                                        true, "save"},
                                           ShortcutCase{"escape_first_entry_only", Qt::Key_Escape, Qt::NoModifier, true, "close"},
                                           ShortcutCase{"plain_key_with_ctrl_held", Qt::Key_Escape, Qt::ControlModifier, true, "close"},
                                           ShortcutCase{"action_that_uses_the_key", Qt::Key_Left, Qt::NoModifier, true, "left"},
                                           ShortcutCase{"action_that_declines", Qt::Key_Right, Qt::NoModifier, false, ""},
                                           ShortcutCase{"entry_with_neither", Qt::Key_Delete, Qt::NoModifier, false, ""},
                                           ShortcutCase{"key_not_listed", Qt::Key_F5, Qt::NoModifier, false, ""}),
                         [](const ::testing::TestParamInfo<ShortcutCase> &info) { return std::string(info.param.name); });

} // namespace
