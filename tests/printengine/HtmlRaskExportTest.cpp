// The HTML export and the report-system parameter file without windows, each compared byte
// for byte with a file written by hand from the layout rules.
#include "ExportTestSupport.h"
#include "ReadOnlyFolder.h"

#include "Gbk.h"
#include "mdlHtml.h"
#include "mdlRask.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextDocument>

using namespace lantra;

namespace {

// Reads an expected file from EXPORT_GOLDEN_DIR, a string literal joined to the name when
// compiling. A file that does not open is recorded as a non-fatal failure, because a function that
// returns a value cannot use ASSERT; the caller then compares against an empty array.
QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(EXPORT_GOLDEN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Gives an empty array when the file cannot be opened, so a missing export shows up as a
// difference from the golden file and not as a crash.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shows where two files part: the first differing line of each.
std::string firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // Splitting at the line feed leaves the carriage return on the end of each piece, so two files
    // that differ just in their line ends are still told apart here.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    // Runs to the end of the longer file. value() gives an empty array past the end, so a missing
    // line is reported as an empty one. "a\n" against "a" gives "same lines", because the extra
    // piece is empty too.
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            return "line " + std::to_string(i + 1) + "\n  got:      " + mv::fromGbk(a.value(i)).toStdString()
                   + "\n  expected: " + mv::fromGbk(e.value(i)).toStdString();
    return "same lines";
}

// 15 twips to a pixel both ways, that is 1440 / 96. With it a column of 10 mm is about 567 twips
// or 37.8 pixels, which is the WIDTH=38 expected further down.
constexpr ScreenTwips kTwips{15, 15};

// PRINTTEST_KEEP names a folder that keeps a picture of the page as a browser-like renderer
// shows it.
void keepPicture(QTextDocument &doc, const QString &name)
{
    const QString keep = qEnvironmentVariable("PRINTTEST_KEEP");
    if (keep.isEmpty())
        return;
    // The width has to be set before size() is read, since the height of the page follows from
    // wrapping the text at 600.
    doc.setTextWidth(600);
    QImage image(doc.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.drawContents(&painter);
    painter.end();
    image.save(keep + QLatin1Char('/') + name);
}

// Builds the report behind report.html. A changed text, font or width here has to be matched by
// hand in the golden file.
void setUpHtmlReport(clsPrint &print)
{
    print.setDataSource(
        printtest::makeGrid({{"材料", "数量", "隐藏", "金额"}, {"钢材", "12", "x", "<i>34.5</i>"}, {"水泥", "", "y", "8"}}, 1));
    auto heads = std::make_shared<FlexGrid>();
    heads->setRows(3);
    heads->setCols(3);
    // Column 1 gets h0, h1 and a blank, column 2 gets f0, f1 and f2. Column 0 stays unset.
    for (int r = 0; r < 3; ++r) {
        heads->setTextMatrix(r, 1, r == 2 ? QString() : QStringLiteral("h%1").arg(r));
        heads->setTextMatrix(r, 2, QStringLiteral("f%1").arg(r));
    }
    print.setHeadDataSource(heads);
    print.AddHead(QStringLiteral("材料收发月报"), true, false, QStringLiteral("1,0,黑体,16,0,0,255,"), 1);
    print.AddHead(QStringLiteral("kvt001"), true, false, QStringLiteral("0,1,宋体,10,0,0,0,"), 2);
    print.AddHead(QStringLiteral("单位：元"), false, false, kDefaultFontSpec, 0);
    print.AddFoot(QStringLiteral("制表：<b>张三</b>"), true, false, QStringLiteral("0,0,宋体,9,0,1,16711680,"), 0);
    print.AddFoot(QStringLiteral("KVT002"));
    print.setColHeadFont(QStringLiteral("1,0,宋体,12,0,1,255,"));
    print.AddColAttr(30, 1, 4, 1);
    print.AddColAttr(15, 7, 4, 1);
    print.AddColAttr(0.6, 9, 4, 1);
    print.AddColAttr(20, 9, 3, 1);
    // Row heights and the drawing of the first page come last, when the grid, the heads, the feet
    // and the columns are all in place.
    exporttest::setRowHeights(print);
    exporttest::drawFirstPage(print);
}

class HtmlExportTest : public printtest::PrintTest {};

TEST_F(HtmlExportTest, FileMatchesTheHandWrittenOne)
{
    clsPrint print;
    setUpHtmlReport(print);
    // Rounding to six decimals removes floating-point noise before the exact comparison. It is an
    // assertion, so a wrong row height stops the test here and is not reported as a confusing
    // difference between the files.
    ASSERT_DOUBLE_EQ(std::round(print.GetDataRowHeight() * 1e6) / 1e6, 744);
    QList<int> steps;
    const QString file = path(QStringLiteral("report.html"));
    QString error;
    ASSERT_TRUE(WriteHtmlFile(print, kTwips, file, &error, [&](int v) { steps << v; })) << error.toStdString();
    const QByteArray bytes = readAll(file);
    const QByteArray expected = golden("report.html");
    EXPECT_EQ(bytes, expected) << firstDifference(bytes, expected);
    // The progress values. After 1, 3, 5 and 5 the last two steps are 27 apart, 5 to 32 to 59, and
    // the report has two data rows.
    EXPECT_EQ(steps, (QList<int>{1, 3, 5, 5, 32, 59}));

    // How a browser-like renderer shows it; PRINTTEST_KEEP keeps the picture.
    QTextDocument doc;
    doc.setHtml(mv::fromGbk(bytes));
    doc.setTextWidth(600);
    const QString plain = doc.toPlainText();
    // The variable lines are expected by their marks: kvt001 reads 可变标题001 and KVT002 reads
    // 可变页尾002, not the h and f texts of the head grid. The second and third heads stand together,
    // joined by a comma.
    for (const char *text : {"材料收发月报", "可变标题001,单位：元", "钢材", "可变页尾002", "张三"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(text))) << text;
    keepPicture(doc, QStringLiteral("report-html.png"));
}

TEST_F(HtmlExportTest, ReportsWithoutHeadsFootsOrRows)
{
    // The smallest report the builder is given: a grid without rows and one column of 10 mm, which
    // is needed to give the tables a width.
    clsPrint print;
    auto grid = std::make_shared<FlexGrid>();
    grid->setRows(0);
    grid->setCols(1);
    print.setDataSource(grid);
    print.AddColAttr(10, 0, 0, 1);
    QStringList lines;
    BuildHtmlLines(print, kTwips, [&](const QString &l) { lines << l; });
    // The bare skeleton. Without heads there is no CAPTION, and without rows the inner table
    // closes straight after it opens. The uneven blanks and semicolons inside the tags are part of
    // the expected text, so tidying them in the writer breaks this comparison.
    EXPECT_EQ(lines, (QStringList{"<HTML>", "<HEAD>", "<META http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">",
                                  "<TITLE>HTML 文件</TITLE>", "</HEAD>", "<BODY>", "<PRE>",
                                  "<TABLE BORDER=1 BGCOLOR=WHITE BORDERCOLOR=WHITE WIDTH=38>", "<TR>",
                                  "<table border=1 width= 38 style=\"font-family: 宋体; font-size: 9pt; color: #000000\" "
                                  "cellspacing = 0; cellpadding = 0 bgcolor=\"#FFFFFF\" bordercolor=0 bordercolorlight=0  "
                                  "bordercolordark=\"#FFFFFF\">",
                                  "</table>", "<TABLE BORDER=1 BGCOLOR=WHITE BORDERCOLOR=WHITE WIDTH=38>", "<TR>", "</body></html>"}));

    // The callback appends, so the list is emptied before the second run. Otherwise the indexes
    // below would still point into the first one.
    lines.clear();
    print.AddHead(QStringLiteral("只有一行"));
    BuildHtmlLines(print, kTwips, [&](const QString &l) { lines << l; });
    // The caption takes index 8, directly after the first TABLE line at index 7. It pushes the row
    // start from 8 to 9 and the inner table from 9 to 10.
    EXPECT_EQ(lines.at(8), QStringLiteral("<CAPTION><FONT FACE=\"宋体\" SIZE=2 COLOR=#000000>只有一行</FONT></CAPTION>"));
    EXPECT_EQ(lines.at(9), QStringLiteral("<TR>")) << "one head: the first table holds only its row start";
    EXPECT_TRUE(lines.at(10).startsWith(QStringLiteral("<table ")));
}

// A browser finds the character set in the file's head before the first Chinese byte (it looks
// at no more than the first 1024 bytes), decodes the page with it and shows the page line
// with its numbers, since the marks would read as tags.
TEST_F(HtmlExportTest, BrowserFindsTheCharacterSetAndReadsThePageLine)
{
    clsPrint print;
    setUpHtmlReport(print);
    // Both page marks are written in angle brackets, so a renderer would take them for unknown
    // tags and drop them if they reached the file unchanged.
    print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, false, kDefaultFontSpec, 2);
    print.AddFoot(QStringLiteral("共<总页号>页"));
    const QString file = path(QStringLiteral("report.html"));
    QString error;
    ASSERT_TRUE(WriteHtmlFile(print, kTwips, file, &error, {})) << error.toStdString();
    const QByteArray bytes = readAll(file);

    // Finds the first byte of a Chinese character. Plain char may be signed, in which case bytes
    // from 0x80 up would be negative and pass the comparison, hence the cast to quint8.
    qsizetype firstWide = 0;
    while (firstWide < bytes.size() && quint8(bytes.at(firstWide)) < 0x80)
        ++firstWide;
    // The declaration has to lie before both limits, the first wide byte and byte 1024, so the
    // shorter stretch is searched.
    const QByteArray prescan = bytes.left(qMin<qsizetype>(firstWide, 1024));
    EXPECT_TRUE(prescan.contains("<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"))
        << prescan.toStdString();

    // The decoder is picked from the charset the file itself declares, not named by the test. GBK
    // is not one of Qt's built-in encodings, so the decoder is asserted to be valid before it is
    // used.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    ASSERT_TRUE(decoder.isValid());
    const QString page = decoder.decode(bytes);
    EXPECT_FALSE(decoder.hasError()) << decoder.name();
    // Two independent ways of decoding, Qt's and mv::fromGbk, have to give the same text.
    EXPECT_EQ(page, mv::fromGbk(bytes));

    QTextDocument doc;
    doc.setHtml(page);
    const QString plain = doc.toPlainText();
    for (const char *text : {"材料收发月报", "第1／1页", "共1页", "钢材"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(text))) << text;
    // 第／页 is what would be left of the line if the two marks had been swallowed as tags. The
    // report has one page, so the line reads 第1／1页.
    EXPECT_FALSE(plain.contains(QStringLiteral("第／页")));
    keepPicture(doc, QStringLiteral("page-line-html.png"));
}

TEST(HtmlTags, FontSizesColoursAndAlignments)
{
    // Point sizes paired with the seven HTML font sizes. Together with the 11 points below they
    // fix the steps: 10 is still 2, 11 and 12 are 3, 13 and 14 are 4.
    const std::pair<int, int> sizes[] = {{8, 1}, {9, 2}, {10, 2}, {12, 3}, {13, 4}, {14, 4}, {18, 5}, {24, 6}, {36, 7}};
    for (const auto &[points, number] : sizes)
        EXPECT_EQ(HtmlFontTags(QStringLiteral("0,0,宋体,%1,0,0,0,").arg(points), QStringLiteral("x")),
                  QStringLiteral("<FONT FACE=\"宋体\" SIZE=%1 COLOR=#000000>x</FONT>").arg(number))
            << points;
    // The spec holds bold, italic, face, size, strikethrough, underline and colour. The colour
    // keeps red in its lowest byte: 4227327 is hexadecimal 4080FF, so red is FF, green 80 and blue
    // 40, written as FF8040 in HTML order.
    EXPECT_EQ(HtmlFontTags(QStringLiteral("1,1,黑体,11,1,1,4227327,"), QStringLiteral("<x>")),
              QStringLiteral("<B><I><U><FONT FACE=\"黑体\" SIZE=3 COLOR=#FF8040><x></FONT></U></I></B>"))
        << "strikethrough is not written; the text is not escaped";
    // The number is padded to six digits and carries no hash sign; the callers' texts add that.
    EXPECT_EQ(HtmlColourText(0), QStringLiteral("000000"));
    // An empty spec falls back to 宋体, 9 points, black.
    EXPECT_EQ(HtmlFontStyle(QString()), QStringLiteral("font-family: 宋体; font-size: 9pt; color: #000000"));

    // For codes 0 to 8 the quotient by 3 gives left, middle or right and the remainder gives top,
    // middle or bottom. Code 5 is 3 * 1 + 2, so middle and bottom. Code 9 writes no attributes at
    // all.
    const char *align[] = {"ALIGN = \"LEFT\" VALIGN = \"TOP\"",      "ALIGN = \"LEFT\" VALIGN = \"MIDDLE\"",
                           "ALIGN = \"LEFT\" VALIGN = \"BOTTOM\"",   "ALIGN = \"MIDDLE\" VALIGN = \"TOP\"",
                           "ALIGN = \"MIDDLE\" VALIGN = \"MIDDLE\"", "ALIGN = \"MIDDLE\" VALIGN = \"BOTTOM\"",
                           "ALIGN = \"RIGHT\" VALIGN = \"TOP\"",     "ALIGN = \"RIGHT\" VALIGN = \"MIDDLE\"",
                           "ALIGN = \"RIGHT\" VALIGN = \"BOTTOM\"",  ""};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(HtmlAlignAttributes(code), QLatin1String(align[code])) << code;
}

// ---- The report-system parameter file ----------------------------------------------------------

void setUpRaskReport(clsPrint &print)
{
    // 90 characters are 180 bytes in GBK, exactly the width of the text field, so this cell sits
    // right on the limit.
    const QString long90 = QString(90, QChar(0x6750)); // 材
    print.setDataSource(
        printtest::makeGrid({{"材料名称", "数量", "隐藏", "金额"}, {"A\r\nB", "12", "x", "34.5"}, {long90, "", "y", "8"}}, 1));
    print.setHeadDataSource(printtest::makeGrid({{"", "h0", "f0"}, {"", "h1", "f1"}, {"", "h2", "f2"}}, 1));
    print.AddHead(QStringLiteral("月报"));
    print.AddHead(QStringLiteral("KVT002"));
    print.AddHead(QStringLiteral("单位：元"));
    print.AddFoot(QStringLiteral("制表人"));
    print.AddFoot(QStringLiteral("kvt001"));
    print.AddColAttr(30, 0, 4, 1);
    print.AddColAttr(5, 0, 4, 1);
    print.AddColAttr(0.4, 0, 4, 1);
    print.AddColAttr(300, 0, 4, 1);
}

// Collects the lines without line ends and without a progress callback, so that tests can check
// single lines and their lengths in bytes.
QList<QByteArray> raskLines(clsPrint &print, const RaskPeriod &period)
{
    QList<QByteArray> lines;
    BuildRaskParLines(print, period, [&](const QByteArray &l) { lines << l; });
    return lines;
}

TEST(RaskParFile, MatchesTheHandWrittenOne)
{
    clsPrint print;
    setUpRaskReport(print);
    QByteArray bytes;
    QList<int> steps;
    // The builder hands over bare lines. The CR LF of the finished file is added here, to match
    // the golden file byte for byte.
    BuildRaskParLines(
        print, RaskPeriod{QStringLiteral("0012"), 2003, 5, QStringLiteral("甲公司")}, [&](const QByteArray &l) { bytes += l + "\r\n"; },
        [&](int v) { steps << v; });
    const QByteArray expected = golden("RaskPar.txt");
    EXPECT_EQ(bytes, expected) << firstDifference(bytes, expected);
    // From 7 to 60 are 53 steps for two data rows, 26.5 each. The middle value is therefore 33.5
    // with its fraction dropped.
    EXPECT_EQ(steps, (QList<int>{1, 3, 5, 7, 33, 60}));
}

TEST(RaskParFile, TitlesWidthsAndTitleRows)
{
    clsPrint print;
    print.setDataSource(printtest::makeGrid({{"名称", "单价"}, {"a", "1"}}, 0));
    print.AddColAttr(3000, 0, 4, 1);
    print.AddColAttr(1, 0, 4, 1);
    QList<QByteArray> lines = raskLines(print, RaskPeriod{QStringLiteral("7"), 0, 0, QString()});
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(mv::fromGbk(lines[0]), QStringLiteral("7    1   2   查询结果")) << "no head: the title is 查询结果";
    // Each width takes a field of four bytes. A width of 3000 gives 10586, cut to 1058, and a
    // width of 1 gives 4, filled up with blanks.
    EXPECT_EQ(mv::fromGbk(lines[1]), QStringLiteral("1058项目栏4   数据栏")) << "10586 keeps its first four digits";
    // The date is a four-digit year, a two-digit month and the fixed day 01. Year 0 and month 0
    // give 00000001, and 2026 with month 12 gives 20261201 below.
    EXPECT_EQ(mv::fromGbk(lines[2]), QStringLiteral("00000001元      "));
    // 180 blank bytes of text, 6 bytes for 表头栏, then 14 bytes holding the padding and the two -1
    // fields, 200 in all.
    EXPECT_EQ(lines[3], QByteArray(180, ' ') + mv::toGbk(QStringLiteral("表头栏")) + "    -1   -1   ");
    // Without title rows, row 0 gives the titles and the data start with row 1, numbered 1.
    EXPECT_TRUE(lines[4].startsWith(mv::toGbk(QStringLiteral("名称"))));
    EXPECT_EQ(lines[6].left(1), QByteArray("a"));
    EXPECT_EQ(lines[6].right(10), QByteArray("1    1    "));
    // Lengths are counted in GBK bytes, where a Chinese character takes two. The first three lines
    // have layouts of their own and are left out.
    for (int i = 3; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 200) << i;

    // A text longer than its field is written whole.
    print.DataSource()->setTextMatrix(1, 0, QString(95, QChar(0x6750)));
    lines = raskLines(print, RaskPeriod{QStringLiteral("7"), 2026, 12, QStringLiteral("乙")});
    // 95 characters are 190 bytes, and the 20 bytes of fields behind the text follow unshortened:
    // 210 and not 200.
    EXPECT_EQ(lines[6].size(), 210);
    EXPECT_EQ(mv::fromGbk(lines[2]), QStringLiteral("20261201元      乙"));
}

TEST(RaskParFile, ConnectionTextAndFolder)
{
    EXPECT_EQ(RaskConnectionText(QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("p;w"), QStringLiteral("QuarnZW")),
              QStringLiteral("DRIVER={SQL Server};SERVER=srv;UID=sa;PWD=p;w;DATABASE=QuarnZW"));
    // Empty values keep their keys, so the shape of the text does not depend on what is filled in.
    EXPECT_EQ(RaskConnectionText(QString(), QString(), QString(), QString()),
              QStringLiteral("DRIVER={SQL Server};SERVER=;UID=;PWD=;DATABASE="));
    const QString library = EngineLibraryFolder();
    ASSERT_FALSE(library.isEmpty());
    EXPECT_TRUE(QFile::exists(library + QStringLiteral("/libLantra.so"))) << library.toStdString();
    EXPECT_EQ(ChooseRaskFolder(library), library);
    // Which folder replaces a missing one depends on the machine, so the test asks just that it is
    // a different one and can be written to.
    const QString elsewhere = ChooseRaskFolder(QStringLiteral("/no/such/folder"));
    EXPECT_NE(elsewhere, QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(QFileInfo(elsewhere).isWritable()) << elsewhere.toStdString();

    // A failure the generator reports comes back with its description.
    QString error;
    EXPECT_FALSE(CallRaskFormGen(QStringLiteral("/no/such/folder/RaskPar.txt"), QStringLiteral("x"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("不能打开参数文件"))) << error.toStdString();
}

// The generator writes its task file beside the parameter file: in a folder that cannot be
// written it says which file and why in the user's words, not the system's.
class RaskTaskFile : public printtest::PrintTest {};

TEST_F(RaskTaskFile, InAFolderThatCannotBeWrittenIsToldInTheUsersWords)
{
    clsPrint print;
    setUpRaskReport(print);
    const QString folder = path(QStringLiteral("generator"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString parameters = QDir(folder).filePath(QStringLiteral("RaskPar.txt"));
    QString error;
    // The parameter file has to be written before the folder is locked. Otherwise this write would
    // fail, and the generator would stop at opening its input without ever reaching the task file.
    ASSERT_TRUE(WriteRaskParFile(print, RaskPeriod{QStringLiteral("0012"), 2003, 5, QStringLiteral("甲公司")}, parameters, &error))
        << error.toStdString();
    mvtest::ReadOnlyFolder locked(folder);
    // Where the folder cannot be made read-only the refusal cannot be provoked, so the test is
    // skipped, not failed.
    if (!locked.failure().isEmpty())
        GTEST_SKIP() << locked.failure().toStdString();
    EXPECT_FALSE(CallRaskFormGen(parameters, QStringLiteral("x"), &error));
    // The message is checked from both ends: the start names the task file, of which just the
    // folder and the beginning Rask are fixed, and the end gives the folder and the reason.
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件“%1/Rask").arg(folder))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("：文件夹“%1”不能写入（没有写入权限或磁盘只读）").arg(folder))) << error.toStdString();
}

} // namespace
