// The spreadsheet export without windows: the marks and maps every export shares, the
// worksheet laid out from a report, and the workbook read back from its file.
#include "ExportTestSupport.h"
#include "Golden.h"

#include "XlsxReader.h"
#include "Database.h"
#include "LantraGlobal.h"
#include "mdlExcel.h"
#include "mdlExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

#include <functional>
#include <stdexcept>

using namespace lantra;

namespace {

// The width the workbook file holds for a column width: the character width plus padding,
// in 256ths, as the spreadsheet stores it.
double storedWidth(double width)
{
    // A width of 0 must skip the formula, since the five padding pixels would still give a hidden
    // column a width of about 0.71.
    if (width <= 0)
        return 0;
    // The int casts cut off at the same steps as the stored value. Width 10 gives 70 pixels, 75
    // with padding, 75 / 7 * 256 = 2742 after the cut, and 2742 / 256 = 10.7109375.
    return int((int(width * 7 + 0.5) + 5) / 7.0 * 256) / 256.0;
}

// A mark is exactly six characters: kvt in either letter case, then three digits. A text that
// fails this comes back unchanged from both the head and the foot function, so callers can pass
// ordinary texts through them too.
TEST(ExportMarks, VariableMarksAndTheirTexts)
{
    struct Case {
        const char *text;
        bool mark;
        const char *head;
        const char *foot;
    };
    const Case cases[] = {
        {"kvt001", true, "可变标题001", "可变页尾001"},
        {"KVT003", true, "可变标题003", "可变页尾003"},
        {"KvT120", true, "可变标题120", "可变页尾120"},
        {"kvt12a", false, "kvt12a", "kvt12a"},    // last three no number
        {"kvt0012", false, "kvt0012", "kvt0012"}, // seven characters
        {"kvt01", false, "kvt01", "kvt01"},
        {"kvtabc", false, "kvtabc", "kvtabc"},
        {"abc001", false, "abc001", "abc001"},
        {"", false, "", ""},
    };
    for (const Case &c : cases) {
        // The expected texts hold Chinese in narrow literals, so they are read as UTF-8 before the
        // comparison.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsVariableMark(text), c.mark) << c.text;
        EXPECT_EQ(VariableHeadText(text), QString::fromUtf8(c.head)) << c.text;
        EXPECT_EQ(VariableFootText(text), QString::fromUtf8(c.foot)) << c.text;
    }
    // The digits of a mark are read as a plain number, leading zeros dropped.
    EXPECT_EQ(MarkColumn(QStringLiteral("007")), 7);
}

// What an export failure tells the user: the engine's own words, a database failure's kind,
// never a driver's or a library's English.
struct FailureWords {
    const char *name;
    // The throw is wrapped in a function so that it happens inside the test's try block, not while
    // the parameter list is being built.
    std::function<void()> raise;
    QString told;
};

// The fixture adds nothing of its own; it gives the parameterised suite its name.
class ExportFailureWords : public ::testing::TestWithParam<FailureWords> {};

TEST_P(ExportFailureWords, AreTheUsersWords)
{
    try {
        GetParam().raise();
        // Reached only when raise returns normally, so a row that throws nothing cannot pass
        // unnoticed.
        FAIL() << "nothing was raised";
    } catch (const std::exception &e) {
        // The exception was caught by reference to its base class, so its real type is kept and
        // ExportErrorText can still tell an engine error from a database or library one.
        EXPECT_EQ(lantra::ExportErrorText(e), GetParam().told);
    }
}

// An engine error keeps its own words and a lost connection gets the message of its kind. The
// remaining three rows must share one general sentence, whether or not the database error carries
// a statement. The row names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExportFailureWords,
    ::testing::Values(FailureWords{"EngineWords", [] { throw lantra::EngineError(9, QStringLiteral("下标越界")); },
                                   QStringLiteral("下标越界")},
                      FailureWords{"DriverTextOfAStatement",
                                   [] {
                                       throw mv::DbError(QStringLiteral("no such table: tb_PrintPrj"), mv::DbFailure::Other,
                                                         QStringLiteral("select 1"));
                                   },
                                   QStringLiteral("操作没有完成，详细原因已记入日志。")},
                      FailureWords{"DriverTextWithoutAStatement",
                                   [] { throw mv::DbError(QStringLiteral("unable to open database file Error opening database")); },
                                   QStringLiteral("操作没有完成，详细原因已记入日志。")},
                      FailureWords{"LostConnection",
                                   [] { throw mv::DbError(QStringLiteral("server closed the connection"), mv::DbFailure::ConnectionLost); },
                                   mv::failureMessage(mv::DbFailure::ConnectionLost)},
                      FailureWords{"LibraryEnglish", [] { throw std::out_of_range("vector::_M_range_check"); },
                                   QStringLiteral("操作没有完成，详细原因已记入日志。")}),
    [](const ::testing::TestParamInfo<FailureWords> &info) { return std::string(info.param.name); });

TEST(ExportMarks, ColumnLetters)
{
    // Column letters count in base 26 without a zero, so the turns are the places to check: 26 is
    // Z and 27 is AA, 702 is 26 * 26 + 26 or ZZ, and 703 needs a third letter. 16384 is 24 * 676 +
    // 6 * 26 + 4, giving X, F, D, the last column of an xlsx sheet. Numbers below 1 give an empty
    // text.
    const std::pair<int, const char *> cases[] = {{-1, ""},   {0, ""},    {1, "A"},    {26, "Z"},    {27, "AA"},
                                                  {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto &[n, letters] : cases)
        EXPECT_EQ(ColumnLetters(n), QLatin1String(letters)) << n;
}

TEST(ExportMarks, AlignmentCodesGiveTheCellStyle)
{
    struct Case {
        int code;
        HAlign h;
        VAlign v;
    };
    // Codes 0 to 8 hold both directions: code / 3 picks left, centre or right, and code % 3 picks
    // top, middle or bottom. Code 7 gives 2 and 1, so right and middle. Code 9 stands outside this
    // rule: general and middle, where the remainder alone would say top.
    const Case cases[] = {{0, HAlign::Left, VAlign::Top},      {1, HAlign::Left, VAlign::Middle},   {2, HAlign::Left, VAlign::Bottom},
                          {3, HAlign::Centre, VAlign::Top},    {4, HAlign::Centre, VAlign::Middle}, {5, HAlign::Centre, VAlign::Bottom},
                          {6, HAlign::Right, VAlign::Top},     {7, HAlign::Right, VAlign::Middle},  {8, HAlign::Right, VAlign::Bottom},
                          {9, HAlign::General, VAlign::Middle}};
    for (const Case &c : cases) {
        const ExcelCellStyle s = ExcelStyleOf(kDefaultFontSpec, c.code);
        EXPECT_EQ(s.horizontal, c.h) << c.code;
        EXPECT_EQ(s.vertical, c.v) << c.code;
    }
    // The font spec: bold, italic, name, size, strikethrough, underline, colour (red low).
    const ExcelCellStyle s = ExcelStyleOf(QStringLiteral("1,1,黑体,14,1,1,4227327,"), 4);
    EXPECT_EQ(s.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(s.fontSize, 14);
    EXPECT_TRUE(s.bold && s.italic && s.strikethrough && s.underline);
    // 4227327 is 0x4080FF with red in the low byte: red FF, green 80, blue 40. The style holds red
    // in the high byte, so the bytes come out reversed as FF8040.
    EXPECT_EQ(s.rgb, 0xFF8040u);
    // A spec of spaces counts as no spec and falls back to the default font, not to an empty name
    // or a size of 0.
    const ExcelCellStyle blank = ExcelStyleOf(QStringLiteral("  "), 0);
    EXPECT_EQ(blank.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(blank.fontSize, 9);
    EXPECT_FALSE(blank.bold);
}

class ExcelExportTest : public printtest::PrintTest {
protected:
    // Builds and writes in one step for tests that look only at the file. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value; the path
    // therefore comes back even after a failed write.
    QString write(clsPrint &print, const QString &name = QStringLiteral("report.xlsx"))
    {
        const ExcelSheet sheet = BuildExcelSheet(print);
        QString error;
        EXPECT_EQ(WriteExcelWorkbook(sheet, path(name), &error), ExcelWriteResult::Written) << error.toStdString();
        return path(name);
    }
    static QStringList strayFiles(const QString &folder, const QStringList &expected)
    {
        // Hidden files are listed as well, so a temporary file with a leading dot is also found.
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &e : expected)
            files.removeAll(e);
        // A file named out.pdf is let through whatever the caller expects.
        files.removeAll(QStringLiteral("out.pdf"));
        return files;
    }
};

TEST_F(ExcelExportTest, WorkbookHoldsTheReportWithItsVariableColumns)
{
    clsPrint print;
    exporttest::setUpReport(print);
    QList<int> steps;
    const ExcelSheet sheet = BuildExcelSheet(print, [&](int v) { steps << v; });
    // The whole list is compared, so order, repeats and gaps all count. Building the sheet ends at
    // 98; the callback never gets 100 from here.
    EXPECT_EQ(steps, (QList<int>{1, 3, 5, 10, 15, 32, 50, 67, 85, 88, 90, 95, 98}));
    QString error;
    ASSERT_EQ(WriteExcelWorkbook(sheet, path(QStringLiteral("report.xlsx")), &error), ExcelWriteResult::Written) << error.toStdString();
    const QString file = path(QStringLiteral("report.xlsx"));
    EXPECT_TRUE(strayFiles(workDir(), {QStringLiteral("report.xlsx")}).isEmpty()) << "no temporary file stays";

    mv::XlsxBook book;
    ASSERT_TRUE(book.open(file, &error)) << error.toStdString();
    ASSERT_EQ(book.sheetCount(), 1);
    const mv::XlsxSheet &ws = book.activeSheet();
    // The sheet name comes from the first head line with its slash, colon and brackets dropped,
    // while cell A1 below keeps that line in full.
    EXPECT_EQ(ws.name(), QStringLiteral("材料收发汇总表")) << "the seven characters leave the name";
    // Columns: A the variable head, B to E the grid, F the variable foot.
    const QStringList expected[] = {
        {"材料/收发:汇总[表]", "", "", "", "", ""},
        {"可变标题001,单位：元", "", "", "", "", ""},
        {"可变标题001", "材料", "数量", "单价", "", "可变页尾002"},
        {"", "", "本月", "", "", ""},
        {"h2", "钢材", "12", "x", "34.5", "f2"},
        {"h3", "水泥", "", "y", "<b>8</b>", "f3"},
        {"h4", "木材", "3", "z", "9", "f4"},
        {"制表：张三,可变页尾002", "", "", "", "", ""},
    };
    // The expected table counts from 0 and the sheet from 1. Empty entries are checked too, which
    // catches text left under a merge, and the markup in E6 must come back as plain text.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(ws.text(r + 1, c + 1), expected[r][c]) << "row " << r + 1 << " column " << c + 1;
    // Two head lines, two title rows, three data rows and one foot line, with nothing written
    // below them.
    EXPECT_EQ(ws.rowCount(), 8);

    exporttest::SheetLayout layout;
    ASSERT_TRUE(layout.read(file));
    // Texts under a merged block stay only in its upper-left cell (E3 "金额" and the rest).
    EXPECT_EQ(layout.merges, (QStringList{"A1:F1", "A2:F2", "A3:A4", "F3:F4", "A8:F8", "D3:E4"}));
    EXPECT_DOUBLE_EQ(layout.widths.value(1), storedWidth(10));
    EXPECT_DOUBLE_EQ(layout.widths.value(2), storedWidth(10)) << "28.34 mm";
    EXPECT_DOUBLE_EQ(layout.widths.value(3), storedWidth(5));
    EXPECT_DOUBLE_EQ(layout.widths.value(4), 0) << "a column laid out 0 wide stays 0 wide";
    // A lookup of an absent column would also give a width of 0, so this check is what shows that
    // column D was really written, as hidden.
    EXPECT_EQ(layout.hiddenColumns, QList<int>{4});
    EXPECT_DOUBLE_EQ(layout.widths.value(5), storedWidth(20));
    EXPECT_DOUBLE_EQ(layout.widths.value(6), storedWidth(10));
    // Row heights go from twips to millimetres and then to points, at 2.834 points to the
    // millimetre: a row 10 mm high becomes 28.34 points.
    const double head = print.GetHeadRowHeight() / kTwipsPerMm * 2.834;
    const double data = print.GetDataRowHeight() / kTwipsPerMm * 2.834;
    // Guards the comparison below: if the title height were 0, rows missing from the file would
    // also read as 0 and match.
    EXPECT_GT(head, 10);
    // Head and foot lines have a fixed height of 30, whatever row heights the report sets for its
    // table.
    for (int r : {1, 2, 8})
        EXPECT_DOUBLE_EQ(layout.heights.value(r), 30) << r;
    for (int r : {3, 4})
        EXPECT_NEAR(layout.heights.value(r), head, 0.01) << r;
    for (int r : {5, 6, 7})
        EXPECT_NEAR(layout.heights.value(r), data, 0.01) << r;

    struct Style {
        const char *cell;
        const char *font;
        double size;
        bool bold, italic, underline, strike;
        // The colour is eight hex digits, opaque alpha first and then red, green and blue. An
        // empty alignment is what the general code 9 is expected to read back as.
        const char *colour, *horizontal, *vertical;
        bool border;
    };
    // The rows sample each band of the sheet: heads, titles, data and foot. Borders belong to the
    // table in rows 3 to 7; the head and foot lines have none.
    const Style styles[] = {
        {"A1", "黑体", 16, true, false, false, false, "FFFF0000", "center", "center", false},
        {"A2", "宋体", 10, false, true, false, false, "FF000000", "left", "", false},
        {"A3", "宋体", 10, true, false, false, false, "FF000000", "center", "center", true}, // first attribute
        {"C3", "宋体", 10, true, false, false, false, "FF000000", "center", "center", true},
        {"E4", "宋体", 10, true, false, false, false, "FF000000", "center", "top", true}, // hidden, own style
        {"F3", "宋体", 10, true, false, false, false, "FF000000", "center", "top", true}, // last attribute
        {"A5", "仿宋", 9, false, false, false, true, "FF000000", "left", "center", true},
        {"C5", "仿宋", 9, false, false, false, true, "FF000000", "right", "center", true},
        {"D6", "仿宋", 9, false, false, false, true, "FF000000", "", "center", true}, // code 9: general
        {"F7", "仿宋", 9, false, false, false, true, "FF000000", "right", "top", true},
        {"A8", "宋体", 9, false, false, true, false, "FF0000FF", "left", "top", false},
    };
    for (const Style &s : styles) {
        // A lookup of a missing cell would hand back a default format and fail on every property,
        // so the test stops here and names the cell instead.
        ASSERT_TRUE(layout.formats.contains(QLatin1String(s.cell))) << s.cell;
        // value() returns a temporary; binding it to a const reference keeps it alive for the
        // checks in this loop body.
        const exporttest::CellFormat &f = layout.formats.value(QLatin1String(s.cell));
        EXPECT_EQ(f.fontName, QString::fromUtf8(s.font)) << s.cell;
        EXPECT_EQ(f.fontSize, s.size) << s.cell;
        EXPECT_EQ(f.bold, s.bold) << s.cell;
        EXPECT_EQ(f.italic, s.italic) << s.cell;
        EXPECT_EQ(f.underline, s.underline) << s.cell;
        EXPECT_EQ(f.strike, s.strike) << s.cell;
        EXPECT_EQ(f.colour, QLatin1String(s.colour)) << s.cell;
        EXPECT_EQ(f.horizontal, QLatin1String(s.horizontal)) << s.cell;
        EXPECT_EQ(f.vertical, QLatin1String(s.vertical)) << s.cell;
        EXPECT_EQ(f.thinBorders, s.border) << s.cell;
    }
    // Formatting ends with the foot line in row 8.
    EXPECT_FALSE(layout.formats.contains(QStringLiteral("A9")));

    // PRINTTEST_KEEP keeps the workbook, to open it in a spreadsheet program.
    const QString keep = qEnvironmentVariable("PRINTTEST_KEEP");
    if (!keep.isEmpty()) {
        // QFile::copy refuses to overwrite, so a workbook kept from an earlier run has to go
        // first.
        QFile::remove(keep + QStringLiteral("/report.xlsx"));
        QFile::copy(file, keep + QStringLiteral("/report.xlsx"));
    }
}

// The parts of the workbook that hold the report, pinned: the sheet (cells, merges, widths,
// heights, page set-up), its texts and its styles. The zip's own bytes carry times and are
// left out.
TEST_F(ExcelExportTest, TheWorkbookOfTheReportIsPinned)
{
    clsPrint print;
    exporttest::setUpReport(print);
    const QString file = write(print);
    for (const char *entry : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"}) {
        const QByteArray xml = exporttest::zipEntry(file, QString::fromLatin1(entry));
        EXPECT_FALSE(xml.isEmpty()) << entry;
        EXPECT_TRUE(mvtest::matchesGolden(QStringLiteral("xlsx/report/") + QFileInfo(QString::fromLatin1(entry)).fileName(),
                                          exporttest::indentedXml(xml)));
    }
}

TEST_F(ExcelExportTest, ReportWithoutHeadsOrDataRows)
{
    clsPrint print;
    // The grid is a single title row with no data under it.
    print.setDataSource(printtest::makeGrid({{"编码", "名称"}}, 1));
    print.AddColAttr(20, 0, 4, 1);
    print.AddColAttr(30, 0, 4, 1);
    print.AddFoot(QStringLiteral("合计"));
    exporttest::setRowHeights(print);
    exporttest::drawFirstPage(print);
    const QString file = write(print);
    mv::XlsxBook book;
    ASSERT_TRUE(book.open(file));
    const mv::XlsxSheet &ws = book.activeSheet();
    EXPECT_EQ(ws.name(), QStringLiteral("Sheet1")) << "the default sheet name stays";
    EXPECT_EQ(ws.text(1, 1), QString());
    // Rows 1 and 2 are kept for the heads even when there are none, so the titles still start on
    // row 3.
    EXPECT_EQ(ws.text(3, 1), QStringLiteral("编码"));
    EXPECT_EQ(ws.text(4, 1), QStringLiteral("合计")) << "the foot line follows the titles at once";
    exporttest::SheetLayout layout;
    ASSERT_TRUE(layout.read(file));
    // The two empty head rows are merged across the table like filled ones.
    EXPECT_EQ(layout.merges, (QStringList{"A1:B1", "A2:B2", "A4:B4"}));
    EXPECT_FALSE(layout.heights.contains(1)) << "rows 1 and 2 keep the default height";
    EXPECT_FALSE(layout.heights.contains(2));
    EXPECT_DOUBLE_EQ(layout.heights.value(4), 30);
}

TEST_F(ExcelExportTest, FailuresWriteNoFileAndKeepAnExistingOne)
{
    const QString file = path(QStringLiteral("keep.xlsx"));
    {
        // The inner scope closes the file, so its contents are on disk before the first export
        // tries to replace it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    struct Case {
        const char *what;
        // Runs after the shared set-up of the loop below, so a case can add to the report or take
        // something away from it.
        std::function<void(clsPrint &)> setUp;
        const char *error; // a refused layout raises instead when empty
    };
    // The first three cases build a sheet whose name the writer refuses: 32 characters is one over
    // the limit, a question mark is not dropped from the name, and two colons are dropped and
    // leave nothing. The last two cannot be laid out at all.
    const Case cases[] = {
        {"a sheet name over 31 characters", [](clsPrint &p) { p.AddHead(QString(32, QChar(0x8868))); }, "工作表名称不能超过31个字符。"},
        {"a sheet name with a question mark", [](clsPrint &p) { p.AddHead(QStringLiteral("月报?")); },
         "工作表名称不能含有字符 [ ] : * ? / \\ 。"},
        {"a first head of removed characters only", [](clsPrint &p) { p.AddHead(QStringLiteral("::")); }, "工作表名称不能为空。"},
        {"a mark naming a column the head grid lacks", [](clsPrint &p) { p.AddHead(QStringLiteral("kvt009")); }, ""},
        {"a variable column without a head grid",
         [](clsPrint &p) {
             // Takes away the head grid that the loop has just set, so the mark in the foot has no
             // column to read.
             p.setHeadDataSource(nullptr);
             p.AddFoot(QStringLiteral("kvt001"));
         },
         ""},
    };
    for (const Case &c : cases) {
        // Each case gets a new report, so heads and feet from one case do not carry over into the
        // next.
        clsPrint print;
        print.setDataSource(printtest::makeGrid({{"编码"}, {"01"}}, 1));
        print.setHeadDataSource(printtest::makeGrid({{"a", "b"}, {"c", "d"}}, 1));
        print.AddColAttr(20, 0, 4, 1);
        c.setUp(print);
        QString error;
        if (*c.error) {
            const ExcelSheet sheet = BuildExcelSheet(print);
            EXPECT_EQ(WriteExcelWorkbook(sheet, file, &error), ExcelWriteResult::Failed) << c.what;
            EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.what;
        } else {
            // The error is raised while the sheet is being built, before the writer is called, so
            // there is no message to compare.
            EXPECT_THROW(BuildExcelSheet(print), EngineError) << c.what;
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Checked after every case, since a failed export must leave the earlier workbook byte for
        // byte as it was.
        EXPECT_EQ(f.readAll(), QByteArray("old workbook")) << c.what;
        EXPECT_TRUE(strayFiles(workDir(), {QStringLiteral("keep.xlsx")}).isEmpty()) << c.what;
    }

    clsPrint print;
    print.setDataSource(printtest::makeGrid({{"编码"}}, 1));
    print.AddColAttr(20, 0, 4, 1);
    QString error;
    // The report itself is valid here, so the failure can come only from the missing folder.
    EXPECT_EQ(WriteExcelWorkbook(BuildExcelSheet(print), path(QStringLiteral("no/such/folder/a.xlsx")), &error), ExcelWriteResult::Failed);
    EXPECT_EQ(error, QStringLiteral("无法写入文件“%1”：文件夹“%2”不存在")
                         .arg(path(QStringLiteral("no/such/folder/a.xlsx")), path(QStringLiteral("no/such/folder"))));
}

// A workbook is written with the mode every other export gets: what the umask leaves of 0666,
// as a file saved through QSaveFile (the HTML and contract exports) gets it.
TEST_F(ExcelExportTest, WorkbookTakesTheModeOtherExportsGet)
{
    auto mode = [](const QString &file) {
        struct stat st {};
        // Keeps the nine permission bits and drops the file type. A file that cannot be read gives
        // -1, which equals no real mode.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    clsPrint print;
    exporttest::setUpReport(print);
    // umask can be read only by setting it, and it holds for the whole process. The value set here
    // is replaced in the loop; the call serves to keep the old mask, which is put back after the
    // loop.
    const mode_t before = ::umask(022);
    // 0666 under mask 022 leaves 0644, and under 027 leaves 0640. Two masks show that the mode
    // follows the umask and is not a fixed number.
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        ::umask(mask);
        // The mask is written in octal, padded to three digits, so the first file is mode022.xlsx.
        const QString name = QStringLiteral("mode%1.xlsx").arg(int(mask), 3, 8, QLatin1Char('0'));
        QSaveFile other(path(name + QStringLiteral(".html")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("<html/>");
        // The file takes its final name on commit, so its mode can be read only after this.
        ASSERT_TRUE(other.commit());
        // The first check compares with a real QSaveFile under the same mask, the second with the
        // computed mode, so both files being wrong in the same way would still show.
        EXPECT_EQ(mode(write(print, name)), mode(path(name + QStringLiteral(".html")))) << name.toStdString();
        EXPECT_EQ(mode(path(name)), int(0666 & ~mask)) << name.toStdString();
    }
    ::umask(before);
}

TEST_F(ExcelExportTest, OverlappingMergesBecomeOneBlock)
{
    clsPrint print;
    print.setDataSource(printtest::makeGrid({{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}}, 1));
    for (int c = 0; c < 3; ++c)
        print.AddColAttr(20, 0, 4, 1);
    // The arguments are row and column of the first corner, then of the last, counted from 0 in
    // the grid. This block and the next share cell (1, 1), so they must become one block over rows
    // 1 to 2 and columns 0 to 2.
    print.AddMeger(1, 0, 1, 1);
    print.AddMeger(1, 1, 2, 2);
    print.AddMeger(0, 0, 0, 0); // one cell: nothing to merge
    const ExcelSheet sheet = BuildExcelSheet(print);
    // Two merges come from the empty head rows and one from the joined blocks; the single cell
    // adds none.
    ASSERT_EQ(sheet.merges.size(), 3);
    // Grid row 0 is sheet row 3, so grid rows 1 and 2 become 4 and 5, and columns 0 to 2 become 1
    // to 3: A4:C5.
    EXPECT_EQ(sheet.merges.last(), (ExcelRange{4, 1, 5, 3}));
    const QString file = write(print);
    exporttest::SheetLayout layout;
    ASSERT_TRUE(layout.read(file));
    EXPECT_EQ(layout.merges, (QStringList{"A1:C1", "A2:C2", "A4:C5"}));
    mv::XlsxBook book;
    ASSERT_TRUE(book.open(file));
    EXPECT_EQ(book.activeSheet().text(4, 1), QStringLiteral("1"));
    // The 6 from the grid's last cell is gone, because a merged block keeps just the text of its
    // upper-left cell.
    EXPECT_EQ(book.activeSheet().text(5, 3), QString());
}

} // namespace
