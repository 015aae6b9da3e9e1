// The code-level rules and the field splitting of tree-node texts: pure text rules.
#include "TestHarness.h"

#include "fun_ArchivesShareFunction.h"

namespace {

// Checks the text rules for codes with tables of cases, each run in a loop that prints the failing
// input. A scheme is a string of digits, each the length of one segment, and CodeLevelLengths
// turns it into running totals. The level, parent and segment rules all take that list, so the
// tests build it first. Rules that find nothing answer with 0 or an empty string.
TEST(CodeLevelRules, SchemeGivesCumulativeLengths)
{
    struct Case {
        const char *scheme;
        bool valid;
        QList<int> lengths;
    };
    // 2234 adds up to 2, 4, 7, 11. A zero adds nothing, so 303 repeats the 3. An empty scheme is
    // valid and has no levels, while a bad character gives no lengths at all, not those before it.
    const Case cases[] = {
        {"333", true, {3, 6, 9}}, {"2234", true, {2, 4, 7, 11}}, {"", true, {}},
        {"3", true, {3}},         {"303", true, {3, 3, 6}},      {"3a3", false, {}},
        {"3 3", false, {}},       {"３３", false, {}}, // full-width digits are no scheme
    };
    for (const Case &c : cases) {
        // Starts as the opposite of what is expected, so the check fails if the call leaves it
        // untouched.
        bool valid = !c.valid;
        EXPECT_EQ(CodeLevelLengths(QString::fromUtf8(c.scheme), &valid), c.lengths) << c.scheme;
        EXPECT_EQ(valid, c.valid) << c.scheme;
    }
}

TEST(CodeLevelRules, LevelParentSegmentAndLastLevel)
{
    const QList<int> l = CodeLevelLengths(QStringLiteral("333"));
    struct Case {
        const char *code;
        int level;
        const char *parent;
    };
    // A code has a level only if its length equals one of 3, 6 or 9. The parent is the code cut to
    // the previous total: 001002003 at level 3 keeps six characters.
    const Case cases[] = {
        {"001", 1, ""}, {"001002", 2, "001"}, {"001002003", 3, "001002"}, {"0010", 0, ""}, {"", 0, ""}, {"0010020030", 0, ""},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(CodeLevelOf(code, l), c.level) << c.code;
        EXPECT_EQ(ParentCodeOf(code, c.level, l), QString::fromUtf8(c.parent)) << c.code;
    }
    // The totals are 2, 6, 9, and a segment is the difference between neighbours: 9 - 6 = 3 for
    // level 3. Levels outside 1 to 3 give 0.
    const QList<int> mixed = CodeLevelLengths(QStringLiteral("243"));
    EXPECT_EQ(SegmentLength(1, mixed), 2);
    EXPECT_EQ(SegmentLength(2, mixed), 4);
    EXPECT_EQ(SegmentLength(3, mixed), 3);
    EXPECT_EQ(SegmentLength(4, mixed), 0);
    EXPECT_EQ(SegmentLength(0, mixed), 0);
    // The root (0) and the middle levels have a level below them; the last has none.
    EXPECT_FALSE(IsLastCodeLevel(0, mixed));
    EXPECT_FALSE(IsLastCodeLevel(2, mixed));
    EXPECT_TRUE(IsLastCodeLevel(3, mixed));
    // Without levels, even the root has nothing below it.
    EXPECT_TRUE(IsLastCodeLevel(0, QList<int>{}));
}

TEST(CodeLevelRules, NextCodeUnderParent)
{
    struct Case {
        const char *parent;
        const char *maxCode;
        int segment;
        const char *next;
    };
    // The part after the parent is raised by one and padded to the segment: 009 becomes 010. 999
    // would need a fourth digit, so the answer is empty.
    const Case cases[] = {
        {"001", "", 3, "001001"},       // first child
        {"001", "001009", 3, "001010"}, // carries into the next digit
        {"001", "001998", 3, "001999"},
        {"001", "001999", 3, ""}, // codes used up
        {"", "", 3, "001"},       // first code of level 1
        {"", "099", 3, "100"},
        {"", "", 1, "1"},
        {"", "9", 1, ""},
        {"01", "0199", 2, ""},
        {"001", "0010a1", 3, ""}, // a segment that is no number
        {"001", "001.01", 3, ""},
        {"001", "", 0, ""}, // no segment
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextCodeAfter(QString::fromUtf8(c.parent), QString::fromUtf8(c.maxCode), c.segment), QString::fromUtf8(c.next))
            << c.parent << " / " << c.maxCode;
}

TEST(CodeLevelRules, DelimitedField)
{
    struct Case {
        const char *text;
        int n;
        const char *field;
    };
    // Fields count from 1. Two blanks in a row enclose an empty field, which makes b the third. A
    // text without any separator has no first field either.
    const Case cases[] = {
        {"a b c", 1, "a"},
        {"a b c", 2, "b"},
        {"a b c", 3, "c"},
        {"a b c", 4, ""},
        {"001 螺丝 M6", 1, "001"},
        {"001 螺丝 M6", 2, "螺丝"},
        {"所有材料", 1, ""},
        {"所有材料", 2, ""}, // the root has no code
        {"001 ", 1, "001"},
        {"001 ", 2, ""},
        {"a  b", 2, ""},
        {"a  b", 3, "b"},
        {"", 1, ""},
        {"a b", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetDelimitedField(QString::fromUtf8(c.text), QLatin1Char(' '), c.n), QString::fromUtf8(c.field))
            << c.text << " n=" << c.n;
    EXPECT_EQ(GetDelimitedField(QStringLiteral("x;y;z"), QLatin1Char(';'), 3), QStringLiteral("z"));
}

} // namespace
