// The contract editor's model on two documents without any window: the visible copy made
// from the document, positions mapped between them, the areas chosen by keys and clicks,
// and every change held to the areas' rules; after any random run of edits the text and
// formats outside the areas are unchanged and the document without its control words is the
// visible copy.
#include "ContractEditModel.h"
#include "EntryArea.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

using namespace dorvell;

namespace {

// "[" and "]" stand for the marks; the bodies of marks are written underlined, "*" bold.
void build(QTextDocument &doc, const QString &pattern)
{
    // Reads the pattern one character at a time. After "[" the next two characters count as the
    // control word and stay plain; what follows up to "]" is underlined. In "[[c]]" the second "["
    // starts the count again and the text ends before it runs out, so a doubled bracket leaves
    // nothing underlined.
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bool inBody = false;
    int word = 0;
    for (QChar ch : pattern) {
        // A "*" is handled before the counting, so it neither uses up a place of the control word
        // nor changes the state.
        if (ch == QLatin1Char('*')) {
            c.insertText(QStringLiteral("粗"), bold);
            continue;
        }
        if (ch == QLatin1Char('|')) {
            c.insertBlock();
            continue;
        }
        const QChar out = ch == QLatin1Char('[') ? kAreaOpen : ch == QLatin1Char(']') ? kAreaClose : ch;
        QTextCharFormat f = plain;
        // The closing mark is left out, so it keeps the plain format of the fixed text around it.
        if (inBody && word == 0 && ch != QLatin1Char(']'))
            f.setFontUnderline(true);
        c.insertText(QString(out), f);
        if (ch == QLatin1Char('[')) {
            inBody = true;
            word = 2;
        } else if (inBody && word > 0) {
            --word;
        } else if (ch == QLatin1Char(']')) {
            inBody = false;
        }
    }
}

// Turns the marks back into the brackets of the patterns, so expected texts can be written as the
// patterns are.
QString shown(QString t)
{
    return t.replace(kAreaOpen, QLatin1Char('[')).replace(kAreaClose, QLatin1Char(']'));
}

// The model is given pointers to both documents, so they are declared before it. The text must be
// built before ShowDocument, which makes the visible copy from it and leaves the first area
// selected.
struct Fixture {
    QTextDocument doc;
    QTextDocument view;
    ContractEditModel model{&doc, &view};
    explicit Fixture(const QString &pattern)
    {
        build(doc, pattern);
        model.ShowDocument();
    }
    QString d() const { return shown(doc.toPlainText()); }
    QString v() const { return shown(view.toPlainText()); }
};

// The characters outside the areas' bodies with their formats, in order.
QString skeleton(const QTextDocument &doc)
{
    // Each character outside a body becomes three: itself, "b" or ".", "u" or "."; a bold 粗 gives
    // "粗b.". The marks and the control words count as outside, so an edit that damages one of them
    // shows up as well as a change to the fixed text.
    const QString plain = doc.toPlainText();
    QList<bool> inBody(plain.size(), false);
    for (const EntryMark &m : ReadEntryMarks(plain))
        for (int i = m.bodyStart(); i < m.close; ++i)
            inBody[i] = true;
    QString out;
    for (int i = 0; i < plain.size(); ++i) {
        if (inBody[i])
            continue;
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        // A cursor reports the format of the character before it, hence i + 1 for character i. The
        // const_cast is needed only to make a cursor; nothing is written through it.
        c.setPosition(i + 1);
        const QTextCharFormat f = c.charFormat();
        out += plain[i];
        out += f.fontWeight() >= QFont::DemiBold ? QLatin1Char('b') : QLatin1Char('.');
        out += f.fontUnderline() ? QLatin1Char('u') : QLatin1Char('.');
    }
    return out;
}

// Works out the visible copy from the document: the two control characters after each opening mark
// go, and so does one of each doubled bracket. "a[00_]b[[c]]" becomes "a[_]b[c]". Comparing this
// with the view shows whether the two documents are still in step.
QString stripped(const QTextDocument &doc)
{
    const QString plain = doc.toPlainText();
    const MarkScan scan = ScanEntryMarks(plain);
    QList<bool> drop(plain.size(), false);
    for (const EntryMark &m : scan.marks)
        drop[m.open + 1] = drop[m.open + 2] = true;
    for (int p : scan.literalDrops)
        drop[p] = true;
    QString out;
    for (int i = 0; i < plain.size(); ++i)
        if (!drop[i])
            out += plain[i];
    return out;
}

} // namespace

TEST(ContractEditModel, TheVisibleCopyAndThePositionsBetweenThem)
{
    // [[c]] is ordinary text and no area, while [[[00_] is one literal bracket followed by an
    // area, so there are three areas. The second body starts at 18 in the document and at 12 in
    // the visible copy: two control words and two dropped brackets make the difference of 6.
    Fixture f(QStringLiteral("a[00___]b[[c]]d[40__]e[[[00_]"));
    EXPECT_EQ(f.v(), QStringLiteral("a[___]b[c]d[__]e[[_]"));
    ASSERT_EQ(f.model.areaCount(), 3);
    EXPECT_EQ(f.model.iAreaViewStart, 2);
    EXPECT_EQ(f.model.iAreaStart, 4);
    EXPECT_EQ(f.model.iAreaLength, 3);
    f.model.SelectArea(1);
    EXPECT_EQ(f.model.iAreaFlags, 0x40);
    EXPECT_EQ(f.model.iAreaViewStart, 12);
    EXPECT_EQ(f.model.ViewToDocPos(12), f.model.iAreaStart);
    EXPECT_EQ(f.model.ViewToDocPos(14), f.model.iAreaStart + 2) << "the end of the content, before 】";
    EXPECT_EQ(f.model.ViewToDocPos(15), f.model.iAreaStart + 2) << "just after 】 counts as in the area";
    f.model.SelectArea(2);
    EXPECT_EQ(f.v().mid(f.model.iAreaViewStart, f.model.iAreaLength), QStringLiteral("_"));
    EXPECT_EQ(stripped(f.doc), f.view.toPlainText());
}

TEST(ContractEditModel, EditsTable)
{
    // In the first row "z" goes in before four spaces; the fixed length of 4 pushes the last space
    // out and the caret stands after the "z". In the paste row three characters survive behind the
    // space that was kept, so the caret is at 1 + 3 = 4.
    const struct {
        const char *what;
        const char *pattern;
        int area;
        int from, to; // relative to the area's start in the visible copy
        const char *text;
        const char *body; // the area's content afterwards
        int caret;        // relative to the area's start
    } cases[] = {
        {"typing in a fixed area pushes out its end", "x[02    ]y", 0, 0, 0, "z", "z   ", 1},
        {"deleting in a fixed area pads its end", "x[02ab  ]y", 0, 0, 1, "", "b   ", 0},
        {"paste loses brackets and line breaks", "x[00 ]y", 0, 1, 1, "a【b】\nc\r\n", " abc", 4},
        {"an emptied area holds one space", "x[00abc]y", 0, 0, 3, "", " ", 0},
        {"an input-method text replaces the selection", "x[00abc]y", 0, 1, 2, "合同", "a合同c", 3},
        {"a fixed area takes a long value cut", "x[02    ]y", 0, 0, 4, "北京材料公司", "北京材料", 4},
        {"the second area after a doubled bracket", "[[x[00 ]y[10  ]", 1, 0, 2, "2024", "2024", 4},
    };
    for (const auto &c : cases) {
        Fixture f(QString::fromUtf8(c.pattern));
        f.model.SelectArea(c.area);
        // Kept from before the edit, since both the range and the expected caret are counted from
        // it.
        const int start = f.model.iAreaViewStart;
        const int caret = f.model.ReplaceInView(start + c.from, start + c.to, QString::fromUtf8(c.text));
        EXPECT_EQ(caret, start + c.caret) << c.what;
        EXPECT_EQ(f.v().mid(f.model.iAreaViewStart, f.model.iAreaLength), QString::fromUtf8(c.body)) << c.what;
        EXPECT_EQ(stripped(f.doc), f.view.toPlainText()) << c.what;
        EXPECT_TRUE(f.model.bModified) << c.what;
    }
    // The body starts at 2 and its one space is replaced by 251 characters, the most it may hold.
    // Position 253 is then its end, and one more character there is dropped instead of pushing out
    // an earlier one.
    Fixture grow(QStringLiteral("x[00 ]y"));
    grow.model.ReplaceInView(2, 3, QString(251, QLatin1Char('a')));
    EXPECT_EQ(grow.model.iAreaLength, 251);
    grow.model.ReplaceInView(253, 253, QStringLiteral("b"));
    EXPECT_EQ(grow.model.iAreaLength, 251) << "the 252nd character is removed";
    EXPECT_EQ(grow.v().mid(2, 251), QString(251, QLatin1Char('a')));

    Fixture fixedText(QStringLiteral("固定[00 ]文字"));
    const QString before = fixedText.d();
    // Position 0 is in the fixed text. The second range starts in the area at 3 but runs over the
    // closing mark at 4, and it is refused whole, not cut down to the part inside the area. Both
    // give -1 and leave bModified unset.
    EXPECT_EQ(fixedText.model.ReplaceInView(0, 1, QStringLiteral("改")), -1);
    EXPECT_EQ(fixedText.model.ReplaceInView(3, 5, QString()), -1) << "across the closing mark";
    EXPECT_EQ(fixedText.d(), before);
    EXPECT_FALSE(fixedText.model.bModified);
}

TEST(ContractEditModel, KeysClicksAndTheFillCommand)
{
    Fixture f(QStringLiteral("a[00bc]d[00ef]g"));
    using K = ContractEditModel::Key;
    // a【bc】d【ef】g: first area 2..4, second 7..9.
    auto r = f.model.KeyPress(K::Left, 2, 2, 2);
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.caret, 2) << "Left at the start of the first area stays";
    r = f.model.KeyPress(K::Right, 4, 4, 4);
    EXPECT_EQ(r.caret, 7);
    r = f.model.KeyPress(K::Right, 9, 9, 9);
    EXPECT_EQ(r.caret, 9) << "Right at the end of the last area stays";
    r = f.model.KeyPress(K::Left, 7, 7, 7);
    EXPECT_EQ(r.caret, 4) << "to the end of the previous area";
    // With no area above, Up goes to the start of the area it is in; Down in the last area does
    // the same below.
    r = f.model.KeyPress(K::Up, 3, 3, 3);
    EXPECT_EQ(r.caret, 2);
    f.model.SelectArea(1);
    r = f.model.KeyPress(K::Down, 8, 8, 8);
    EXPECT_EQ(r.caret, 7);
    r = f.model.KeyPress(K::Enter, 8, 8, 8);
    EXPECT_EQ(r.caret, 7) << "Enter in the middle of the last area";
    r = f.model.KeyPress(K::Enter, 9, 9, 9);
    EXPECT_EQ(r.caret, 9) << "Enter at its end stays";
    r = f.model.KeyPress(K::Backspace, 7, 7, 7);
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(f.v(), QStringLiteral("a[bc]d[ef]g")) << "Backspace at the area's start is swallowed";
    r = f.model.KeyPress(K::Delete, 9, 9, 9);
    EXPECT_EQ(f.v(), QStringLiteral("a[bc]d[ef]g")) << "Delete at the area's end is swallowed";
    // After this the second body is one space at 7, its mark is at 8 and "g" at 9, so the click at
    // 10 is at the very end of the text.
    r = f.model.KeyPress(K::Backspace, 7, 7, 9);
    EXPECT_EQ(f.v(), QStringLiteral("a[bc]d[ ]g")) << "a selection goes, leaving one space";
    EXPECT_EQ(f.model.Click(10, 10), 7) << "a click in the fixed text after an area lands at its start";
    EXPECT_EQ(f.model.Click(0, 0), 2) << "before the first area: its start";
    // A click inside an area gives -1: the caret may stay where the user put it.
    EXPECT_EQ(f.model.Click(3, 3), -1);

    // A fixed area keeps its length: the name of 7 characters is cut to 6, and the date of 11 gets
    // one space to make 12. The party areas are not fixed and grow from one space to 4 characters.
    // The area marked 00 is left alone.
    Fixture fill(QStringLiteral("名[82      ]甲[40 ]乙[20 ]日[12            ]空[00 ]"));
    fill.model.FillAreaValues(QStringLiteral("钢材购销合同书"), QStringLiteral("北京材料"), QStringLiteral("上海钢铁"),
                              QStringLiteral("2024年03月15日"));
    EXPECT_EQ(fill.v(), QStringLiteral("名[钢材购销合同]甲[北京材料]乙[上海钢铁]日[2024年03月15日 ]空[ ]"));

    // Without areas the model has to stay usable: the start is -1, keys are left unhandled,
    // filling does nothing and every edit is refused.
    Fixture none(QStringLiteral("没有录入区"));
    EXPECT_FALSE(none.model.hasAreas());
    EXPECT_EQ(none.model.iAreaStart, -1);
    EXPECT_FALSE(none.model.KeyPress(K::Down, 0, 0, 0).handled);
    none.model.FillAreaValues(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_EQ(none.v(), QStringLiteral("没有录入区"));
    EXPECT_EQ(none.model.ReplaceInView(0, 0, QStringLiteral("x")), -1);
}

TEST(ContractEditModel, AnyRunOfEditsKeepsTheFixedTextAndTheCopyInStep)
{
    // A fixed seed makes each run the same, so the run and step named in a failure can be reached
    // again.
    QRandomGenerator random(7);
    // Holds bold text, line breaks, a doubled bracket and four areas, fixed and free, so that an
    // edit can hit each of them.
    const QString pattern = QStringLiteral("标题*|甲方[40 ]乙方[22    ]，[[备注]]|日期[10  ]*结尾[01abc]。");
    const QStringList texts = {QStringLiteral("x"),    QStringLiteral("北京"), QString(),
                               QStringLiteral("a【b"), QStringLiteral("\n"),   QStringLiteral("很长的一段文字很长的一段文字"),
                               QStringLiteral(" ")};
    for (int run = 0; run < 30; ++run) {
        Fixture f(pattern);
        const QString fixed = skeleton(f.doc);
        for (int step = 0; step < 60; ++step) {
            // characterCount includes the last block's end, so one less is the last caret
            // position.
            const int length = f.view.characterCount() - 1;
            const int choice = int(random.bounded(10));
            // Out of ten, six steps replace up to 3 characters, three press a key and one fills
            // the areas. The ranges are chosen without regard to the marks, so many cross them and
            // must be refused.
            if (choice < 6) {
                const int from = int(random.bounded(length + 1));
                const int to = qMin(length, from + int(random.bounded(4)));
                f.model.ReplaceInView(from, to, texts.at(int(random.bounded(texts.size()))));
            } else if (choice < 9) {
                const int caret = int(random.bounded(length + 1));
                const auto key = ContractEditModel::Key(random.bounded(9));
                f.model.KeyPress(key, caret, caret, qMin(length, caret + int(random.bounded(2))));
            } else {
                f.model.FillAreaValues(QStringLiteral("名称"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("日期"));
            }
            // ASSERT and not EXPECT: each step builds on the one before, so the first difference
            // is the one that counts.
            ASSERT_EQ(skeleton(f.doc), fixed) << "run " << run << " step " << step;
            ASSERT_EQ(stripped(f.doc), f.view.toPlainText()) << "run " << run << " step " << step;
            for (const EntryMark &m : ReadEntryMarks(f.doc.toPlainText())) {
                // An emptied area keeps one space, so a body is never shorter than 1.
                ASSERT_GE(m.bodyLength(), 1);
                ASSERT_LE(m.bodyLength(), kMaxAreaBody);
            }
        }
    }
}
