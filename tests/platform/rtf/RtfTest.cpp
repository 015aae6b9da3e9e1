// The RTF of contract texts: what we write reads back the same (text, fonts, sizes,
// colours, styles, raised text, alignment); RTF as RichEdit writes it (GBK bytes) and as
// LibreOffice Writer saves it opens with its text and formats; other files are refused.
#include "Rtf.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// Builds small rich-text documents from lists of formatted runs, writes them as RTF, reads that
// back into a fresh document and compares the two fragment by fragment. The expected side is taken
// from the built document through the same flattening as the result, not from the run list,
// because neighbouring runs with equal formats merge into one fragment. Fixed RTF strings and a
// saved file go through the reader alone and are checked against literal text and formats. The
// last tests feed it foreign, cut and randomly altered bytes.
struct Run {
    QString text;
    QString family;
    double points;
    QColor colour; // invalid: no colour of its own
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Positive is up and negative is down, so 6 is 3 points up and -4 is 2 points down.
    int raise = 0;         // half-points
    bool newBlock = false; // the run starts a new paragraph
    // Read by build() just for a run that starts a paragraph. A continuing run may leave it at the
    // default even in a right-aligned paragraph.
    Qt::Alignment align = Qt::AlignLeft;
};

QTextCharFormat formatOf(const Run &run)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{run.family});
    f.setFontPointSize(run.points);
    // With an invalid colour the foreground property stays absent, and runsOf() reports it as an
    // invalid colour again. Setting black here instead would make "no colour" and "black" the same
    // thing.
    if (run.colour.isValid())
        f.setForeground(run.colour);
    if (run.bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(run.italic);
    f.setFontUnderline(run.underline);
    f.setFontStrikeOut(run.strike);
    mv::setRtfRaise(f, run.raise, run.points);
    return f;
}

void build(QTextDocument &doc, const QList<Run> &runs)
{
    QTextCursor cursor(&doc);
    bool first = true;
    for (const Run &run : runs) {
        // A new QTextDocument already holds one empty block. Inserting another for the first run
        // would put an empty paragraph at the top.
        if (run.newBlock && !first)
            cursor.insertBlock();
        // insertBlock() carries over the format of the block before it, so the alignment is set
        // afresh for a new paragraph. Otherwise the paragraph after a centred title would be
        // centred too.
        if (run.newBlock || first) {
            QTextBlockFormat bf;
            bf.setAlignment(run.align);
            cursor.setBlockFormat(bf);
        }
        // An empty text inserts nothing, so such a run with newBlock set leaves an empty paragraph
        // behind.
        cursor.insertText(run.text, formatOf(run));
        first = false;
    }
}

// The document's runs as the reader gives them: one per fragment, with its block's alignment.
struct Seen {
    QString text;
    QString family;
    double points;
    QColor colour;
    bool bold, italic, underline, strike;
    int raise;
    Qt::Alignment align;
    int block;
};

// Flattens a document into comparable values. An empty block has no fragment and so no entry, but
// b still counts it: in contractRuns() the empty paragraph is block 4, and the date after it is
// reported as block 5.
QList<Seen> runsOf(const QTextDocument &doc)
{
    QList<Seen> seen;
    int b = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++b) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            // foreground() gives a black default brush when no colour was set, hence the property
            // test first. Weights from DemiBold up count as bold, and the mask removes vertical
            // alignment flags that would spoil the comparison.
            seen.append({it.fragment().text(), families.value(0), f.fontPointSize(),
                         f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), f.fontWeight() >= QFont::DemiBold,
                         f.fontItalic(), f.fontUnderline(), f.fontStrikeOut(), mv::rtfRaise(f),
                         block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, b});
        }
    }
    return seen;
}

// The rows fill Run by position. Rows that stop after the raise continue the paragraph before
// them, and rows that go on with true start a new one. Between them they cover blanks under an
// underline, a tab, RTF's own braces and backslash, half-point sizes, a line break inside a
// paragraph, and characters outside GBK or the 16-bit range.
QList<Run> contractRuns()
{
    const QString song = QStringLiteral("宋体");
    const QString hei = QStringLiteral("黑体");
    return {
        {QStringLiteral("购销合同"), hei, 18, QColor(), true, false, false, false, 0, true, Qt::AlignHCenter},
        {QStringLiteral("甲方："), song, 12, QColor(), false, false, false, false, 0, true, Qt::AlignLeft},
        {QStringLiteral("【40"), song, 12, QColor(), false, false, false, false, 0},
        {QStringLiteral("北京材料公司  "), song, 12, QColor(), false, false, true, false, 0},
        {QStringLiteral("】"), song, 12, QColor(), false, false, false, false, 0},
        {QStringLiteral("\t乙方：【21"), song, 12, QColor(), false, false, false, false, 0},
        {QStringLiteral("    "), song, 12, QColor(), false, false, true, false, 0},
        {QStringLiteral("】"), song, 12, QColor(), false, false, false, false, 0},
        {QStringLiteral("红色斜体 italic {braces} \\ back"), QStringLiteral("Arial"), 10.5, QColor(255, 0, 0), false, true, false, false, 0,
         true, Qt::AlignRight},
        {QStringLiteral("删除"), song, 9, QColor(0, 0, 255), false, false, false, true, 0},
        {QStringLiteral("上标"), song, 9, QColor(0, 128, 0), false, false, false, false, 6},
        {QStringLiteral("下标"), song, 9, QColor(), true, true, true, false, -4},
        {QStringLiteral("行一") + QChar::LineSeparator + QStringLiteral("行二 €1 😀 ㈠"), song, 14, QColor(), false, false, false, false, 0,
         true, Qt::AlignJustify},
        {QString(), song, 12, QColor(), false, false, false, false, 0, true, Qt::AlignLeft},
        {QStringLiteral("签订日期：2023年01月05日"), song, 12, QColor(), false, false, false, false, 0, true, Qt::AlignRight},
    };
}

} // namespace

TEST(Rtf, ContractTextRoundTripsWithItsFormats)
{
    QTextDocument doc;
    build(doc, contractRuns());
    const QByteArray rtf = mv::documentToRtf(&doc);
    ASSERT_TRUE(mv::looksLikeRtf(rtf));
    EXPECT_TRUE(rtf.contains("\\u-29395\\'b9\\'ba")) << "Chinese as \\uN with its GBK bytes";
    // 0xE8 is the first byte of 购 in UTF-8, so it would appear here if the text were written out
    // unescaped.
    EXPECT_FALSE(rtf.contains(char(0xE8))) << "no raw bytes above ASCII";
    // Set the variable to a file name to keep the written RTF and open it in a word processor.
    // When it is unset nothing is written.
    if (!qEnvironmentVariableIsEmpty("RTF_SAMPLE_OUT")) {
        QFile out(qEnvironmentVariable("RTF_SAMPLE_OUT"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(rtf);
    }

    QTextDocument back;
    ASSERT_TRUE(mv::rtfToDocument(rtf, &back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // toPlainText() gives a line feed for a line break and for a paragraph end alike, so equal
    // text does not prove equal paragraphs. The block count tells them apart.
    EXPECT_EQ(back.blockCount(), doc.blockCount());
    const QList<Seen> want = runsOf(doc);
    const QList<Seen> got = runsOf(back);
    // This has to stop the test on a mismatch, because the loop indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].text.toStdString());
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].family, want[i].family);
        // Exact comparison works because RTF stores sizes in half-points: 10.5 points is the whole
        // number 21.
        EXPECT_DOUBLE_EQ(got[i].points, want[i].points);
        EXPECT_EQ(got[i].colour, want[i].colour);
        EXPECT_EQ(got[i].bold, want[i].bold);
        EXPECT_EQ(got[i].italic, want[i].italic);
        EXPECT_EQ(got[i].underline, want[i].underline);
        EXPECT_EQ(got[i].strike, want[i].strike);
        EXPECT_EQ(got[i].raise, want[i].raise);
        EXPECT_EQ(got[i].align, want[i].align);
        EXPECT_EQ(got[i].block, want[i].block);
    }
    EXPECT_EQ(mv::documentToRtf(&back), rtf) << "writing what was read gives the same bytes";
}

TEST(Rtf, EmptyAndTrailingEmptyParagraphsKeepTheirCount)
{
    // The texts make 1, 1, 2 and 4 blocks. The reader takes a final \par as the end of the last
    // paragraph and not as the start of another, as the RichEdit test shows, so "甲" and "甲\n" must
    // come out of the writer differently.
    for (const QString &text : {QString(), QStringLiteral("甲"), QStringLiteral("甲\n"), QStringLiteral("\n\n乙\n")}) {
        QTextDocument doc;
        doc.setPlainText(text);
        QTextDocument back;
        ASSERT_TRUE(mv::rtfToDocument(mv::documentToRtf(&doc), &back));
        EXPECT_EQ(back.toPlainText(), text);
        EXPECT_EQ(back.blockCount(), doc.blockCount());
    }
}

TEST(Rtf, RichEditBytesInGbkFontsOpen)
{
    // As the rich-text control of the first version saved contracts: GBK bytes under a
    // font of the Chinese character set, \u with one fallback character, and destinations
    // that are not text.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\info{\\title \\'b1\\'ea\\'cc\\'e2}}{\\*\\generator Msftedit 5.41.15.1515;}\\viewkind4\\uc1"
        "\\pard\\lang2052\\f0\\fs24 \\'d6\\'d0\\'ce\\'c4\\cf1\\b \\'ba\\'cf\\'cd\\'ac\\cf0\\b0\\'a1\\'be00\\ul "
        "\\'a1\\'a1\\ulnone\\'a1\\'bf\\par\r\n"
        "\\pard\\qc\\f1\\fs20 A\\up6 B\\up0 C\\dn4 D\\dn0\\u8364?{\\*\\unknown skipped}{\\pict\\wmetafile8 0102}\\par\r\n"
        "\\pard\\qr\\f0 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt \\'c1\\'b4\\'bd\\'d3}}\\tab\\'b5\\'da\\line\\'c8\\'fd\\par\r\n}\r\n";
    QTextDocument doc;
    ASSERT_TRUE(mv::rtfToDocument(rtf, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("中文合同【00　】\nABCD€\n链接\t第\n三"));
    const QList<Seen> runs = runsOf(doc);
    ASSERT_GE(runs.size(), 8);
    EXPECT_EQ(runs[0].text, QStringLiteral("中文"));
    // The font's name is itself written as GBK bytes in the font table, so it has to be decoded
    // just as the body text is.
    EXPECT_EQ(runs[0].family, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(runs[0].points, 12);
    EXPECT_EQ(runs[1].text, QStringLiteral("合同"));
    EXPECT_TRUE(runs[1].bold);
    // The colour table opens with an empty entry, number 0, for the automatic colour. \cf1
    // therefore means the red one.
    EXPECT_EQ(runs[1].colour, QColor(255, 0, 0));
    // Run 2 is "【00", back to plain after \cf0\b0, so the underlined wide blank is run 3.
    EXPECT_EQ(runs[3].text, QStringLiteral("　"));
    EXPECT_TRUE(runs[3].underline);
    EXPECT_EQ(runs[5].text, QStringLiteral("A"));
    EXPECT_EQ(runs[5].family, QStringLiteral("Arial"));
    EXPECT_EQ(runs[5].align, Qt::AlignHCenter);
    EXPECT_EQ(runs[6].text, QStringLiteral("B"));
    EXPECT_EQ(runs[6].raise, 6);
    EXPECT_EQ(runs[8].text, QStringLiteral("D"));
    EXPECT_EQ(runs[8].raise, -4);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(Rtf, LibreOfficeWriterFileOpens)
{
    QFile file(QStringLiteral(RTF_FIXTURES "/libreoffice-contract.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(mv::rtfToDocument(file.readAll(), &doc));
    EXPECT_EQ(doc.toPlainText(),
              QStringLiteral("购销合同\n甲方：【40北京材料公司】　乙方：【20上海供应站】\n斜体文字 and 红色文字, H2O x2\n"
                             "签订日期：2023年01月05日"));
    const QList<Seen> runs = runsOf(doc);
    // Gives the first run that contains the text. When there is none it records a failure and
    // returns an empty Seen, so the checks after it still run.
    const auto find = [&runs](const QString &text) {
        for (const Seen &s : runs)
            if (s.text.contains(text))
                return s;
        ADD_FAILURE() << "no run " << text.toStdString();
        return Seen{};
    };
    const Seen title = find(QStringLiteral("购销合同"));
    EXPECT_TRUE(title.bold);
    EXPECT_DOUBLE_EQ(title.points, 18);
    EXPECT_EQ(title.family, QStringLiteral("Noto Serif CJK SC"));
    EXPECT_EQ(title.align, Qt::AlignHCenter);
    EXPECT_TRUE(find(QStringLiteral("北京材料公司")).underline);
    EXPECT_FALSE(find(QStringLiteral("40")).underline);
    EXPECT_TRUE(find(QStringLiteral("斜体文字")).italic);
    EXPECT_EQ(find(QStringLiteral("红色文字")).colour, QColor(255, 0, 0));
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Two runs have the text "2", one lowered and one raised, and find() would return just the
    // first. Counting over the whole list checks both, here 1 point down and 4 points up.
    int lowered = 0, raised = 0;
    for (const Seen &s : runs) {
        if (s.text == QStringLiteral("2")) {
            lowered += s.raise == -2;
            raised += s.raise == 8;
        }
    }
    EXPECT_EQ(lowered, 1);
    EXPECT_EQ(raised, 1);
}

TEST(Rtf, OtherFilesAreRefusedAndLeaveTheDocument)
{
    for (const QByteArray &bytes :
         {QByteArray("PK\x03\x04 word document"), QByteArray("合同正文"), QByteArray(), QByteArray("\xD0\xCF\x11\xE0 binary .doc")}) {
        QTextDocument doc;
        // The document has text beforehand, so a reader that cleared it before refusing the bytes
        // would be noticed below.
        doc.setPlainText(QStringLiteral("原文"));
        QString error;
        EXPECT_FALSE(mv::rtfToDocument(bytes, &doc, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("原文"));
    }
}

TEST(Rtf, DamagedFilesOpenWhatTheyHoldAndNeverCrash)
{
    // Cut short, unbalanced, odd numbers, deep groups: whatever text there is comes through.
    const QList<std::pair<QByteArray, QString>> cases = {
        {"{\\rtf1\\ansicpg936 \\'bc\\'d7\\'d2", QStringLiteral("甲")},
        {"{\\rtf1\\ansi\\ansicpg936 \\'d6", QString()},
        {"{\\rtf1 a}}}}b", QStringLiteral("a")},
        {"{\\rtf1\\fs-20\\fs99999999999 x\\u99999999 y\\uc9999 {z}w}", QStringLiteral("x")},
        {"{\\rtf1 " + QByteArray(5000, '{') + "deep" + QByteArray(5000, '}') + "}", QStringLiteral("deep")},
        {"{\\rtf1 tail\\", QStringLiteral("tail")},
    };
    for (const auto &[rtf, text] : cases) {
        QTextDocument doc;
        EXPECT_TRUE(mv::rtfToDocument(rtf, &doc));
        // Just the start is compared, since what follows the damage is left open. For the lone
        // lead byte the expected text is empty, which any result satisfies, so that row checks
        // that the file opens.
        EXPECT_TRUE(doc.toPlainText().startsWith(text)) << rtf.left(60).toStdString();
    }
    // Bytes of a real file changed at random places.
    QTextDocument source;
    build(source, contractRuns());
    const QByteArray good = mv::documentToRtf(&source);
    // A fixed seed gives the same 200 damaged files on every run, so a failure can be repeated.
    // The unsigned arithmetic wraps by definition.
    quint32 seed = 12345;
    for (int round = 0; round < 200; ++round) {
        QByteArray bad = good;
        for (int k = 0; k < 20; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Changes start at index 5, which leaves the opening {\rtf in place so that the damage
            // reaches the parser and is not refused at the header. The highest index is size - 1.
            const int at = 5 + int(seed % quint32(bad.size() - 5));
            // The ten characters are ones that steer an RTF parser: braces, escapes, digits, a
            // sign and a blank. The upper bits of the seed choose among them because the low bits
            // of such a generator repeat quickly.
            bad[at] = char("{}\\'0u-9 a"[(seed >> 16) % 10]);
        }
        QTextDocument doc;
        // The result does not matter here. The reader may accept or refuse the bytes, and whatever
        // the document then holds must also be writable without a crash.
        mv::rtfToDocument(bad, &doc);
        mv::documentToRtf(&doc);
    }
}
