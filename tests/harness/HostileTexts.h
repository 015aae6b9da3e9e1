// Texts that enter a one-line field from a paste, a workbook or a package and that the
// database libraries read, write or refuse differently: marks, noncharacters, control
// characters and halves of characters, beside the ordinary texts that must come through as
// they are.
#pragma once

#include <QString>
#include <iterator>

namespace mvtest {

struct THostileText {
    const char *name;
    QString text;
    QString entered; // the text as it enters the program (mv::enteredText)
};

inline QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(std::data(list)), qsizetype(list.size()));
}

inline const THostileText kHostileTexts[] = {
    {"leading_bom", units({0xFEFF, u'入', u'库', u'备', u'注'}), QStringLiteral("入库备注")},
    {"two_leading_boms", units({0xFEFF, 0xFEFF, u'备', u'注'}), QStringLiteral("备注")},
    {"inner_bom", units({u'入', u'库', 0xFEFF, u'备', u'注'}), QStringLiteral("入库备注")},
    {"leading_reversed_bom", units({0xFFFE, u'入', u'库', u'备', u'注'}), QStringLiteral("入库备注")},
    {"inner_reversed_bom", units({u'入', u'库', 0xFFFE, u'备', u'注'}), QStringLiteral("入库备注")},
    {"noncharacter_ffff", units({u'备', u'注', 0xFFFF}), QStringLiteral("备注")},
    {"nul_inner", units({u'入', u'库', 0x0000, u'备', u'注'}), QStringLiteral("入库备注")},
    {"nul_then_bom", units({0x0000, 0xFEFF, u'备', u'注'}), QStringLiteral("备注")},
    {"c0_controls", units({u'入', 0x0001, u'库', 0x001F, u'备', 0x0007, u'注'}), QStringLiteral("入库备注")},
    {"tab_and_line_breaks", units({u'入', u'库', u'\t', u'备', u'注', u'\r', u'\n', u'二'}), QStringLiteral("入库 备注 二")},
    {"del", units({u'入', u'库', 0x007F, u'备', u'注'}), QStringLiteral("入库备注")},
    {"c1_controls", units({u'入', u'库', 0x0085, 0x009F, u'备', u'注'}), QStringLiteral("入库 备注")},
    {"lone_high_surrogate_at_end", units({u'备', u'注', 0xD83D}), QStringLiteral("备注")},
    {"lone_high_surrogate_inner", units({u'备', 0xD83D, u'注'}), QStringLiteral("备注")},
    {"lone_low_surrogate_inner", units({u'备', 0xDE00, u'注'}), QStringLiteral("备注")},
    {"lone_low_surrogate_leading", units({0xDE00, u'备', u'注'}), QStringLiteral("备注")},
    {"emoji_pair", units({u'备', u'注', 0xD83D, 0xDE00}), QStringLiteral("备注\U0001F600")},
    {"ordinary_chinese", QStringLiteral("螺丝，扳手＇全角（规格）"), QStringLiteral("螺丝，扳手＇全角（规格）")},
    {"ascii", QStringLiteral("M8 x 20, 'hex'"), QStringLiteral("M8 x 20, 'hex'")},
};

} // namespace mvtest
