// Entry areas on a document without any window: inserting by kind, setting and clearing the
// kind, the flags, the area at the caret with its look-back, and the check with its
// repairs; page settings as numbers and texts.
#include "EntryArea.h"
#include "PageSettings.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace dorvell;

namespace {

// Checks how entry areas in a text document are inserted, changed, found and repaired, then how
// page sizes convert between numbers and dialog texts. An area is an opening mark, two hexadecimal
// digits, a body and a closing mark; the tests write the marks as square brackets. Fixture puts
// such a text into a document and selects a range, the called function edits the document through
// DocumentEntryText, and plain() and underlines() read back characters and formatting for
// comparison. The random test runs the check twice on one document, so a repaired text must need
// no further repair.
const QString O = QString(kAreaOpen);
const QString C = QString(kAreaClose);

// The text with "[" and "]" written for the marks.
QString marks(QString t)
{
    // One character replaces one character, so positions counted in the bracket text hold in the
    // document too.
    return t.replace(QLatin1Char('['), kAreaOpen).replace(QLatin1Char(']'), kAreaClose);
}

QString shown(QString t)
{
    return t.replace(kAreaOpen, QLatin1Char('[')).replace(kAreaClose, QLatin1Char(']'));
}

// Which characters are underlined, as a text of "u" and ".".
QString underlines(QTextDocument &doc)
{
    QString out;
    // characterCount() includes the final paragraph separator, which toPlainText() does not
    // return, hence the minus one.
    for (int p = 0; p < doc.characterCount() - 1; ++p) {
        QTextCursor c(&doc);
        // charFormat() describes the character before the cursor, so character p is read from
        // position p + 1. At the start of a non-empty paragraph it describes the character after
        // the cursor instead.
        c.setPosition(p + 1);
        out += c.charFormat().fontUnderline() ? QLatin1Char('u') : QLatin1Char('.');
    }
    return out;
}

struct Fixture {
    QTextDocument doc;
    // Holds a pointer to doc and so must stay declared after it: members are built in this order
    // and destroyed in reverse.
    DocumentEntryText text{&doc};
    explicit Fixture(const QString &t, int start = 0, int length = 0)
    {
        // The text goes in before the selection, because start and length refer to positions in
        // it.
        doc.setPlainText(marks(t));
        text.setSelection(start, length);
    }
    QString plain() const { return shown(doc.toPlainText()); }
};

} // namespace

TEST(EntryAreaInsert, BareCaretAndSelectionsByKind)
{
    {
        // With nothing selected the body is a single underscore, and it alone is underlined, not
        // the marks or digits.
        Fixture f(QStringLiteral("ab"), 1);
        InsertEntryArea(f.text, 0);
        EXPECT_EQ(f.plain(), QStringLiteral("a[00_]b"));
        EXPECT_EQ(underlines(f.doc), QStringLiteral("....u.."));
        EXPECT_EQ(f.text.selectionStart(), 6) << "the caret stands after the closing mark";
    }
    {
        // 300 selected characters are cut to 251: with two marks and two digits the area is then
        // 255 characters long.
        Fixture f(QString(300, QLatin1Char('x')), 0, 300);
        InsertEntryArea(f.text, 0);
        EXPECT_EQ(f.plain(), QStringLiteral("[00") + QString(251, QLatin1Char('_')) + QStringLiteral("]"));
        EXPECT_EQ(f.doc.toPlainText().size(), 255);
    }
    {
        // The four characters of the name come before the underscores, so 4 + 247 fills the body
        // of 251.
        Fixture f(QString(250, QLatin1Char('x')), 0, 250);
        AreaKindCommand(f.text, AreaKindName);
        EXPECT_EQ(f.plain(), QStringLiteral("[80合同名称") + QString(247, QLatin1Char('_')) + QStringLiteral("]"));
        EXPECT_EQ(underlines(f.doc), QStringLiteral("...") + QString(251, QLatin1Char('u')) + QStringLiteral("."));
    }
    {
        // This kind brings no text of its own, yet 250 selected characters still shrink to 247
        // underscores.
        Fixture f(QString(250, QLatin1Char('x')), 0, 250);
        AreaKindCommand(f.text, AreaKindPartyA);
        EXPECT_EQ(f.plain(), QStringLiteral("[40") + QString(247, QLatin1Char('_')) + QStringLiteral("]"));
    }
}

TEST(EntryAreaInsert, KindAndFlagsOfTheAreaAtTheCaretKeepEachOther)
{
    struct Case {
        const char *what;
        std::function<AreaCommandResult(EntryText &)> op;
        const char *word;
    };
    // The word 83 is kind 8 and flags 3. Setting a kind replaces the first digit and keeps the 3;
    // toggling a flag keeps the 8 and removes 2 for the fixed length (81) or 1 for the printed
    // line (82).
    const Case cases[] = {
        {"甲方名称", [](EntryText &t) { return AreaKindCommand(t, AreaKindPartyA); }, "43"},
        {"录入 clears the kind", [](EntryText &t) { return AreaKindCommand(t, 0); }, "03"},
        {"定长", [](EntryText &t) { return ToggleAreaFlag(t, AreaFixedLength); }, "81"},
        {"划线", [](EntryText &t) { return ToggleAreaFlag(t, AreaPrintLine); }, "82"},
    };
    for (const Case &c : cases) {
        // Selects the middle underscore of the body. Rewriting the digits in front of it must not
        // move that selection.
        Fixture f(QStringLiteral("x[83___]y"), 5, 1);
        const AreaCommandResult r = c.op(f.text);
        EXPECT_TRUE(r.done) << c.what;
        EXPECT_EQ(f.plain(), QStringLiteral("x[") + QLatin1String(c.word) + QStringLiteral("___]y")) << c.what;
        EXPECT_EQ(f.text.selectionStart(), 5) << c.what;
        EXPECT_EQ(f.text.selectionLength(), 1) << c.what;
    }
    // Caret 1 stands before the opening mark, which is outside the area: the toggle changes
    // nothing and returns a message.
    Fixture f(QStringLiteral("x[83___]y"), 1);
    EXPECT_FALSE(FlagsAtCaret(f.text).inArea);
    const AreaCommandResult r = ToggleAreaFlag(f.text, AreaFixedLength);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("请选择录入点！"));
    EXPECT_EQ(f.plain(), QStringLiteral("x[83___]y"));
    // Caret 4 is between the digits and the body, already inside. Flag digit 3 is 2 + 1, so both
    // flags read as set.
    f.text.setSelection(4, 0);
    const AreaFlagsState s = FlagsAtCaret(f.text);
    EXPECT_TRUE(s.inArea && s.fixedLength && s.printLine);
}

TEST(EntryAreaFind, CaretPositionsAndLookBack)
{
    // "a[00__]b[[c": positions from 1: a=1 [=2 0=3 0=4 _=5 _=6 ]=7 b=8 [=9 [=10 c=11
    const QString t = marks(QStringLiteral("a[00__]b[[c"));
    // s counts the characters before the caret, while the result is the mark's position from 1.
    // Caret 2 is thus just behind the mark at 2, and caret 7 just behind the closing mark,
    // outside. Unclosed marks are found too, and of the two adjacent ones the first is returned.
    const struct {
        int s;
        int expected;
    } cases[] = {{0, -1}, {1, -1}, {2, 2}, {4, 2}, {6, 2}, {7, -1}, {8, -1}, {9, 9}, {10, 9}, {11, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(FindEntryAreaAt(t, c.s), c.expected) << "caret " << c.s;
    // The mark is at 1, so caret 256 has 255 characters between it and the mark, the furthest
    // still found.
    const QString longText = marks(QStringLiteral("[00")) + QString(300, QLatin1Char('_'));
    EXPECT_EQ(FindEntryAreaAt(longText, 255), 1);
    EXPECT_EQ(FindEntryAreaAt(longText, 256), 1);
    EXPECT_EQ(FindEntryAreaAt(longText, 257), -1) << "more than 255 characters after the mark";
}

TEST(EntryAreaCheck, RepairsAndResults)
{
    // A missing digit is inserted as 0 with one message for each, and the old body becomes blanks:
    // in "[0a__]" the lower-case a is no digit, so it moves into the body, giving three blanks.
    // Doubled marks are left as they are. A failed check does not undo earlier repairs, as the
    // last row shows.
    const struct {
        const char *text;
        bool ok;
        const char *after;
        int messages;
    } cases[] = {
        {"x[]y", true, "x[00 ]y", 2},          {"[0a__]", true, "[00   ]", 1},          {"[5__]", true, "[50  ]", 1},
        {"plain text", true, "plain text", 0}, {"[[ pairs ]]", true, "[[ pairs ]]", 0}, {"[00ab[00c]", false, "[00ab[00c]", 0},
        {"a]b[00_]", false, "a]b[00_]", 0},    {"[00___", false, "[00___", 0},          {"ab[", false, "ab[", 0},
        {"[01xy][4", false, "[01  ][40", 1},
    };
    for (const auto &c : cases) {
        Fixture f(QString::fromUtf8(c.text));
        QStringList messages;
        EXPECT_EQ(CheckEntryAreas(f.text, &messages), c.ok) << c.text;
        EXPECT_EQ(f.plain(), QString::fromUtf8(c.after)) << c.text;
        EXPECT_EQ(messages.size(), c.messages) << c.text;
        for (const QString &m : messages)
            EXPECT_EQ(m, QStringLiteral("录入控制字丢失，添加默认控制字。"));
    }
    Fixture empty(QStringLiteral("x[]y"));
    CheckEntryAreas(empty.text);
    EXPECT_EQ(underlines(empty.doc), QStringLiteral("....u..")) << "the blank of an emptied area is underlined";

    // 252 body characters put the closing mark 255 places behind the opening one. That passes, but
    // the body comes out as 251 blanks; one character more is refused.
    Fixture longest(QStringLiteral("[00") + QString(252, QLatin1Char('_')) + QStringLiteral("]"));
    EXPECT_TRUE(CheckEntryAreas(longest.text));
    EXPECT_EQ(longest.plain(), QStringLiteral("[00") + QString(251, QLatin1Char(' ')) + QStringLiteral("]"));
    Fixture tooLong(QStringLiteral("[00") + QString(253, QLatin1Char('_')) + QStringLiteral("]"));
    EXPECT_FALSE(CheckEntryAreas(tooLong.text));
}

TEST(EntryAreaCheck, ParagraphBreaksCountAsOneCharacterWhenReadingAndSelecting)
{
    Fixture f(QStringLiteral("first line\nsecond [00abc] and\n[10x] end"));
    ASSERT_EQ(f.doc.blockCount(), 3);
    EXPECT_TRUE(CheckEntryAreas(f.text));
    EXPECT_EQ(f.plain(), QStringLiteral("first line\nsecond [00   ] and\n[10 ] end"));
    const QString u = underlines(f.doc);
    EXPECT_EQ(u.count(QLatin1Char('u')), 4);
    // The first line and its break take 11 characters, "second " 7, the mark and digits 3, so the
    // first body starts at 21.
    EXPECT_EQ(u.indexOf(QLatin1Char('u')), 21);
    // Puts the caret behind the digits of the second area. Searching from 20 in the next line
    // skips the first mark, at 18.
    f.text.setSelection(int(f.doc.toPlainText().indexOf(QStringLiteral("10"))) + 2, 0);
    EXPECT_EQ(FindEntryAreaAtCaret(f.text), int(f.doc.toPlainText().indexOf(kAreaOpen, 20)) + 1);
}

TEST(EntryAreaCheck, ACheckedTextIsStableAndWellFormed)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20240613);
    // The marks appear several times to make areas likely in short texts.
    const QString alphabet = marks(QStringLiteral("ab[[]]]0F3_ \n"));
    int passed = 0;
    for (int round = 0; round < 3000; ++round) {
        QString t;
        const int length = int(random.bounded(1, 40));
        for (int i = 0; i < length; ++i)
            t += alphabet.at(int(random.bounded(alphabet.size())));
        QTextDocument doc;
        doc.setPlainText(t);
        DocumentEntryText text(&doc);
        if (!CheckEntryAreas(text))
            continue;
        ++passed;
        const QString once = doc.toPlainText();
        const QString underOnce = underlines(doc);
        QStringList messages;
        // A new wrapper on the same document: the second check has to find everything it needs in
        // the text itself.
        DocumentEntryText again(&doc);
        ASSERT_TRUE(CheckEntryAreas(again, &messages)) << shown(t).toStdString();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(doc.toPlainText(), once);
        EXPECT_EQ(underlines(doc), underOnce);
        for (const EntryMark &m : ReadEntryMarks(once)) {
            EXPECT_LE(m.close - m.open, kMaxArea);
            EXPECT_GE(m.bodyLength(), 1);
            const QString word = once.mid(m.open + 1, 2);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{2}$")).match(word).hasMatch());
            EXPECT_EQ(once.mid(m.bodyStart(), m.bodyLength()), QString(m.bodyLength(), QLatin1Char(' ')));
            // Works because underlines() and toPlainText() both count a paragraph break as one
            // character, so their indexes agree.
            EXPECT_EQ(underOnce.mid(m.bodyStart(), m.bodyLength()), QString(m.bodyLength(), QLatin1Char('u')));
        }
    }
    // Texts that fail the check are skipped above; without this the test could pass having
    // examined hardly anything.
    EXPECT_GT(passed, 100);
}

TEST(PageSettingsValues, TwipsCentimetresAndTheDialogTexts)
{
    // The expected values follow from 567 twips to the centimetre: 21.59 * 567 = 12241.53, rounded
    // to 12242.
    EXPECT_EQ(CmToTwips(21.59), 12242);
    EXPECT_EQ(CmToTwips(27.94), 15842);
    EXPECT_EQ(CmToTwips(2.5), 1418) << "1417.5 to the even neighbour";
    EXPECT_EQ(TwipsToCmText(12242), QStringLiteral("21.59"));
    EXPECT_EQ(TwipsToCmText(1418), QStringLiteral("2.50"));
    EXPECT_EQ(TwipsToCmText(0), QStringLiteral("0.00"));
    // A first number of 5 becomes 1, sizes of zero or less get the default 12242 by 15842, and the
    // negative margin becomes 0.
    const PageSettings normal = NormalisedForDialog({5, 0, -3, -1, 0, 0, 0});
    EXPECT_EQ(normal, (PageSettings{1, 12242, 15842, 0, 0, 0, 0}));
    const PageSettings nulls = PageFromColumns({}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(nulls, (PageSettings{0, 12242, 15842, 0, 0, 0, 0}));
    QString w = QStringLiteral("21.59"), h = QStringLiteral("27.94");
    SwapForOrientation(true, w, h);
    EXPECT_EQ(w, QStringLiteral("27.94"));
    EXPECT_EQ(h, QStringLiteral("21.59"));
    SwapForOrientation(false, w, h);
    EXPECT_EQ(w, QStringLiteral("21.59"));
    EXPECT_EQ(h, QStringLiteral("27.94"));
    // Text that is no number counts as 0, and the swapped numbers are written with at most four
    // decimals.
    w = QStringLiteral("纸"), h = QStringLiteral("10.12346");
    SwapForOrientation(true, w, h);
    EXPECT_EQ(w, QStringLiteral("10.1235"));
    EXPECT_EQ(h, QStringLiteral("0"));
    // Starts as true so that the false expected below has to come from the call.
    bool ok = true;
    ReadPageNumber(QStringLiteral("2,5x"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(ReadPageNumber(QStringLiteral(" 2.5 "), &ok), 2.5);
    EXPECT_TRUE(ok);
}
