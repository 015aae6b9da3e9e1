// The decisions of the print-settings dialog without its controls: checks, the mapping to
// the engine, variable lines, the column grid's pages, paper matching and font specs.
#include "PrintTestSupport.h"

#include "mdlOptions.h"

using namespace lantra;

namespace {

class OptionsTest : public printtest::PrintTest {};

// Both readers take the number the text starts with and drop the rest, so "1e2x" gives 100 and
// text with no leading number gives 0. BoxWholeNumber then rounds, an exact half going to the even
// neighbour: 2.5 gives 2, 499.5 gives 500.
TEST_F(OptionsTest, BoxesReadNumbersFromTheirStartWithHalvesToEven)
{
    struct Case {
        const char *text;
        double number;
        double whole;
    };
    for (const Case &c : {Case{"12abc", 12, 12}, Case{"abc", 0, 0}, Case{"", 0, 0}, Case{"2.5", 2.5, 2}, Case{"3.5", 3.5, 4},
                          Case{"-0.5", -0.5, -0}, Case{" 499.5", 499.5, 500}, Case{"1e2x", 100, 100}}) {
        EXPECT_EQ(BoxNumber(QString::fromUtf8(c.text)), c.number) << c.text;
        EXPECT_EQ(BoxWholeNumber(QString::fromUtf8(c.text)), c.whole) << c.text;
    }
    EXPECT_EQ(MmText(20), QStringLiteral("20.0"));
    // A tiny negative length rounds to zero and must not keep its minus sign as "-0.0".
    EXPECT_EQ(MmText(-0.00001), QStringLiteral("0.0"));
    EXPECT_EQ(MmText(209.96), QStringLiteral("210.0"));
}

// ValidateSettings returns the message to show, or an empty string when everything passes. It
// stops at the first failure: with rows and forms both "0" only the message about the rows comes
// back.
TEST_F(OptionsTest, ValidateSettingsRefusesTheFirstValueOutOfRange)
{
    clsPrint print;
    const TableSettings base = LoadTableSettings(print);
    struct Case {
        std::function<void(TableSettings &)> change;
        int columns;
        const char *message;
    };
    const char *rows = "行数必须在1~500之间";
    const char *forms = "每页表数必须在1~100之间";
    const char *height = "标题行行高必须在0~1000之间";
    const char *fixed = "固定列数错误！";
    const char *carry = "承上页、转下页所在列错误！";
    // Rows are rounded before the check, so "500.5" passes as 500. The head height is not:
    // "1000.01" fails, though -0.0000001 is near enough to 0 to pass, and it is checked even with
    // its tick off. Fixed columns must stay below the column count, so a single column allows only
    // 0. The carry-forward column runs from 1 to the column count and matters only when preNext is
    // set.
    const QList<Case> cases = {
        {[](TableSettings &) {}, 4, ""},
        {[](TableSettings &s) { s.rows = "500"; }, 4, ""},
        {[](TableSettings &s) { s.rows = "499.5"; }, 4, ""},
        {[](TableSettings &s) { s.rows = "500.5"; }, 4, ""},
        {[](TableSettings &s) { s.rows = "501"; }, 4, rows},
        {[](TableSettings &s) { s.rows = "0"; }, 4, rows},
        {[](TableSettings &s) { s.rows = "行"; }, 4, rows},
        {[](TableSettings &s) {
             s.rows = "0";
             s.forms = "0";
         },
         4, rows},
        {[](TableSettings &s) { s.forms = "100"; }, 4, ""},
        {[](TableSettings &s) { s.forms = "101"; }, 4, forms},
        {[](TableSettings &s) { s.fixHeight = "-0.0000001"; }, 4, ""},
        {[](TableSettings &s) { s.fixHeight = "1000"; }, 4, ""},
        {[](TableSettings &s) { s.fixHeight = "1000.01"; }, 4, height},
        {[](TableSettings &s) {
             s.fixHeight = "-0.001";
             s.fixHeightTicked = false;
         },
         4, height},
        {[](TableSettings &s) { s.fixCols = "3"; }, 4, ""},
        {[](TableSettings &s) { s.fixCols = "4"; }, 4, fixed},
        {[](TableSettings &s) { s.fixCols = "-1"; }, 4, fixed},
        {[](TableSettings &s) { s.fixCols = "0"; }, 1, ""},
        {[](TableSettings &s) { s.fixCols = "1"; }, 1, fixed},
        {[](TableSettings &s) {
             s.preNext = true;
             s.preNextCol = "";
         },
         4, carry},
        {[](TableSettings &s) {
             s.preNext = true;
             s.preNextCol = "4";
         },
         4, ""},
        {[](TableSettings &s) {
             s.preNext = true;
             s.preNextCol = "5";
         },
         4, carry},
        {[](TableSettings &s) {
             s.preNext = false;
             s.preNextCol = "99999";
         },
         4, ""},
    };
    for (int i = 0; i < cases.size(); ++i) {
        // Each case changes a fresh copy of base, so its message comes from its own change alone.
        TableSettings s = base;
        cases[i].change(s);
        EXPECT_EQ(ValidateSettings(s, cases[i].columns), QString::fromUtf8(cases[i].message)) << "case " << i;
    }
}

// LoadTableSettings turns engine values into box texts and ApplyTableSettings turns them back. The
// carry-forward column counts from 1 in its box and from 0 in the engine, so "3" is stored as 2
// and an empty box, read as 0, becomes -1 for no column.
TEST_F(OptionsTest, TheBoxesOpenFromTheEngineAndApplyBackByTheirRules)
{
    clsPrint print;
    print.setFixHeight(0);
    print.setPreNext(false);
    print.setSalaryWay(false);
    print.setChangeRows(false);
    TableSettings s = LoadTableSettings(print);
    EXPECT_EQ(s.rows, QStringLiteral("30"));
    EXPECT_FALSE(s.fixHeightTicked) << "a height of 0 opens cleared";
    EXPECT_EQ(s.fixHeight, QStringLiteral("0.0"));
    EXPECT_EQ(s.preNextCol, QString()) << "no carry-forward: the column box is empty";
    EXPECT_EQ(s.salaryHeight, QString());
    EXPECT_FALSE(s.salaryEnabled);
    EXPECT_FALSE(s.rowsEnabled);
    EXPECT_TRUE(s.defPrj);
    EXPECT_EQ(s.formDist, QStringLiteral("20.0"));
    EXPECT_EQ(s.colHeadFont, kDefaultFontSpec);

    // Unchanged boxes write back what the engine held, the locked rows too.
    ApplyTableSettings(print, s);
    EXPECT_EQ(print.Rows(), 30);
    EXPECT_EQ(print.PreNextCol(), -1) << "the empty box less one";
    EXPECT_FALSE(print.PreNext());
    EXPECT_EQ(print.SalaryHeight(), 0);
    EXPECT_EQ(print.FormLeft(), 20);
    EXPECT_TRUE(print.GetDefPrj());

    // Rows and forms are rounded to whole numbers, 2 and 4 here, while lengths keep their
    // decimals: "7.5mm" gives 7.5 and "12.25" stays 12.25.
    s.rows = "2.5";
    s.forms = "3.5";
    s.fixHeight = "-0.0000001";
    s.fixHeightTicked = true;
    s.formDist = "7.5mm";
    s.fixCols = "1";
    s.preNext = true;
    s.preNextCol = "3";
    s.formTop = "abc";
    s.formRight = "12.25";
    s.dataFont = "1,0,黑体,10.5,0,0,255,";
    s.pkg = true;
    s.defPrj = false;
    ApplyTableSettings(print, s);
    EXPECT_EQ(print.Rows(), 2);
    EXPECT_EQ(print.Forms(), 4);
    EXPECT_EQ(print.FixHeight(), -0.0000001) << "written as typed";
    EXPECT_EQ(print.FormDist(), 7.5);
    EXPECT_EQ(print.FixCols(), 1);
    EXPECT_TRUE(print.PreNext());
    EXPECT_EQ(print.PreNextCol(), 2);
    EXPECT_EQ(print.FormTop(), 0);
    EXPECT_EQ(print.FormRight(), 12.25);
    EXPECT_EQ(print.DataFont(), QStringLiteral("1,0,黑体,10.5,0,0,255,"));
    EXPECT_TRUE(print.Pkg());
    EXPECT_FALSE(print.GetDefPrj());

    // A cleared head-row box writes 0 whatever it holds; a column beyond 16 bits is none.
    s.fixHeightTicked = false;
    s.fixHeight = "55";
    s.preNext = false;
    s.preNextCol = "70000";
    ApplyTableSettings(print, s);
    EXPECT_EQ(print.FixHeight(), 0);
    // 70000 is above 32767, the largest signed 16-bit value, so the box counts as 0 and 0 - 1 is
    // stored.
    EXPECT_EQ(print.PreNextCol(), -1);
}

// A content is variable only when, trimmed and in any letter case, it is kvt and exactly three
// digits: "kVt12a" has a letter and "kvt0071" a fourth digit, so both show unchanged.
// StoredLineContent goes the other way and writes kvt in lower case.
TEST_F(OptionsTest, VariableLinesShowTheirMarkAndAreStoredAsKvt)
{
    struct Show {
        const char *content;
        bool replace;
        const char *head;
        const char *foot;
        bool readOnly;
    };
    // The box is read-only when the line is variable or when bReplaceContent is off, as for
    // "kvt12" and "普通".
    for (const Show &c :
         {Show{"KVT007", true, "变动页头007", "变动页尾007", true}, Show{"  kvt007 ", true, "变动页头007", "变动页尾007", true},
          Show{"kVt12a", true, "kVt12a", "kVt12a", false}, Show{"kvt12", false, "kvt12", "kvt12", true},
          Show{"kvt0071", true, "kvt0071", "kvt0071", false}, Show{"普通", false, "普通", "普通", true}}) {
        clsHeadFoot line;
        line.sContent = QString::fromUtf8(c.content);
        line.bReplaceContent = c.replace;
        EXPECT_EQ(ShowLineContent(line, true).text, QString::fromUtf8(c.head)) << c.content;
        EXPECT_EQ(ShowLineContent(line, false).text, QString::fromUtf8(c.foot)) << c.content;
        EXPECT_EQ(ShowLineContent(line, true).readOnly, c.readOnly) << c.content;
    }
    struct Store {
        const char *box;
        bool head;
        const char *stored;
    };
    // The mark has to fit the side the line is on: "变动页尾045" becomes kvt045 for a foot but stays
    // as typed for a head. Anything but three digits after the mark also leaves the text alone.
    for (const Store &c :
         {Store{"变动页头007", true, "kvt007"}, Store{"变动页头123", true, "kvt123"}, Store{"变动页尾045", false, "kvt045"},
          Store{"变动页尾045", true, "变动页尾045"}, Store{"变动页头12", true, "变动页头12"}, Store{"变动页头1234", true, "变动页头1234"},
          Store{"变动页头abc", true, "变动页头abc"}, Store{"It's", true, "It's"}})
        EXPECT_EQ(StoredLineContent(QString::fromUtf8(c.box), c.head), QString::fromUtf8(c.stored)) << c.box;
}

// In iInPage a fixed column has -1 and the others the number of their page part, counted from 1.
// The grid shows a break instead of the number: column 4, going from 1 to 2, gets one.
// StoreColumnGrid counts the breaks to get the numbers back.
TEST_F(OptionsTest, TheColumnGridShowsAndStoresColumnPages)
{
    auto grid = printtest::makeGrid({{"标题行"}, {"甲", "乙", "丙", "丁"}, {"1", "2", "3", "4"}}, 2);
    ColAttrList cols = {{10, 9, 4, -1}, {20, 1, 4, -1}, {30, 3, 4, 1}, {40, 7, 4, 2}};
    QList<ColumnRow> rows = ColumnGridRows(cols, 4, grid.get(), 2);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].caption, QStringLiteral("甲")) << "the last fixed row of the data grid";
    EXPECT_EQ(rows[1].width, QStringLiteral("20.0"));
    EXPECT_EQ(rows[0].colAlign, QStringLiteral("9.默认"));
    EXPECT_EQ(rows[2].headAlign, QStringLiteral("4.中中对齐"));
    QStringList pages;
    for (const ColumnRow &r : rows)
        pages << r.page;
    EXPECT_EQ(pages, (QStringList{kFixedColumnText, kFixedColumnText, QString(), kPageBreakText}))
        << "the first column after the fixed ones never shows a break";

    struct Toggle {
        int row;
        double fix;
        bool toggles;
    };
    // Rows count from 1, and a break can be toggled only where row > fix + 1: with 2 fixed columns
    // row 3 refuses and row 4 accepts. A break before the first free column would leave a part
    // without any free column.
    for (const Toggle &t :
         {Toggle{1, 2, false}, Toggle{2, 2, false}, Toggle{3, 2, false}, Toggle{4, 2, true}, Toggle{1, 0, false}, Toggle{2, 0, true}})
        EXPECT_EQ(PageBreakToggles(t.row, t.fix), t.toggles) << t.row << " " << t.fix;

    struct Store {
        QStringList pages;
        QList<qint16> inPage;
    };
    // The counter starts at 1 and goes up on the column that carries the break, so two breaks in a
    // row give 1, 1, 2, 3. Fixed columns store -1 and do not move it.
    for (const Store &s : {Store{{"", "", kPageBreakText, ""}, {1, 1, 2, 2}}, Store{{"", "", kPageBreakText, kPageBreakText}, {1, 1, 2, 3}},
                           Store{{kFixedColumnText, kFixedColumnText, "", ""}, {-1, -1, 1, 1}},
                           Store{{kFixedColumnText, "", "", kPageBreakText}, {-1, 1, 1, 2}}}) {
        QList<ColumnRow> in;
        for (int i = 0; i < 4; ++i)
            in.append({QString::number(i + 1), QString(), i == 1 ? QStringLiteral("宽") : QStringLiteral("5"), QStringLiteral("7.右中对齐"),
                       QStringLiteral("x"), s.pages[i]});
        const ColAttrList out = StoreColumnGrid(in);
        QList<qint16> got;
        for (const clsColAttr &a : out)
            got << a.iInPage;
        EXPECT_EQ(got, s.inPage) << s.pages.join('|').toStdString();
        EXPECT_EQ(out[0].dColWidth, 5);
        EXPECT_EQ(out[1].dColWidth, 0) << "a width that is no number";
        // An alignment is stored as the number its name starts with; "x" has none and gives 0.
        EXPECT_EQ(out[0].iColAlign, 7);
        EXPECT_EQ(out[0].iHeadColAlign, 0);
    }

    // The names form a ring, 9 being followed by 0. Text without a number counts as 0, so 1 comes
    // next.
    EXPECT_EQ(NextAlignName(QStringLiteral("9.默认")), QStringLiteral("0.左上对齐"));
    EXPECT_EQ(NextAlignName(QStringLiteral("3.中上对齐")), QStringLiteral("4.中中对齐"));
    EXPECT_EQ(NextAlignName(QStringLiteral("乱")), QStringLiteral("1.左中对齐"));
}

TEST_F(OptionsTest, PapersAreMatchedByCodeOrBySizeWithinTheirTolerance)
{
    clsPrint print;
    print.AddCustomPaper(-2, QStringLiteral("票据"), 241, 140);
    print.AddCustomPaper(-1, QStringLiteral("凭证"), 212, 120);
    const PaperChoices choices = LoadPaperList(print);
    const PaperList &papers = choices.papers;
    ASSERT_GT(papers.size(), 10);
    EXPECT_EQ(papers[0].sPaperName, QStringLiteral("票据")) << "the caller's papers first, in their order";
    EXPECT_EQ(papers[1].iPaperSize, -1);
    EXPECT_EQ(papers[2].iPaperSize, 1) << "then the PDF printer's, by their codes";
    int a4 = -1;
    for (int i = 0; i < papers.size() && a4 < 0; ++i)
        if (papers[i].sPaperName == QLatin1String("A4"))
            a4 = i;
    ASSERT_GT(a4, 2);
    EXPECT_EQ(papers[a4].iPaperSize, 9);
    EXPECT_EQ(papers[a4].dPaperWidth, 210);
    EXPECT_EQ(papers[a4].dPaperHeight, 297);
    EXPECT_EQ(papers.last().iPaperSize, 256);
    EXPECT_EQ(choices.minWidth, 10);
    EXPECT_EQ(choices.maxHeight, 3276);
    const int user = int(papers.size()) - 1;

    // A known code other than 256 decides alone, so 9 finds A4 even with a size of 0 x 0. Code 256
    // goes by size: 211.05 x 295.95 is 1.05 mm off on both sides and still A4. Where nothing
    // matches, the user-defined entry is taken, or -1 if the list has none.
    EXPECT_EQ(SelectCurrentPaper(papers, 9, 0, 0), a4);
    EXPECT_EQ(SelectCurrentPaper(papers, 256, 210, 297), a4);
    EXPECT_EQ(SelectCurrentPaper(papers, 256, 211.05, 295.95), a4);
    EXPECT_EQ(SelectCurrentPaper(papers, 256, 100, 100), user);
    EXPECT_EQ(SelectCurrentPaper(papers, -1, 0, 0), 1);
    EXPECT_EQ(SelectCurrentPaper(papers, 12345, 0, 0), user) << "an unknown code";
    EXPECT_EQ(SelectCurrentPaper({{9, "A4", 210, 297}}, 256, 1, 1), -1) << "no user-defined entry";

    struct Typed {
        double w, h, tolerance;
        int index;
    };
    // The tolerance passed in covers the height as well: 300 is 3 mm more than A4, which passes
    // with kHeightTolerance and fails with kWidthTolerance. A width 1 mm off passes with
    // kWidthTolerance, 2 mm off does not.
    for (const Typed &t :
         {Typed{211, 297, kWidthTolerance, a4}, Typed{212, 297, kWidthTolerance, user}, Typed{210, 300, kHeightTolerance, a4},
          Typed{210, 300, kWidthTolerance, user}, Typed{241.5, 140, kWidthTolerance, 0}})
        EXPECT_EQ(MatchTypedPaper(papers, t.w, t.h, t.tolerance), t.index) << t.w << "x" << t.h;

    // The false at the end asks for landscape, stored as orientation 2. TakePrinterPaper then
    // replaces code, orientation and size with the printer's own, upright A4 here.
    ApplyPaper(print, 256, 100, 150, false);
    EXPECT_EQ(print.PaperSize(), 256);
    EXPECT_EQ(print.Orientation(), 2);
    EXPECT_EQ(print.PaperWidth(), 100) << "upright width whatever the orientation";
    TakePrinterPaper(print);
    EXPECT_EQ(print.PaperSize(), 9);
    EXPECT_EQ(print.Orientation(), 1);
    EXPECT_NEAR(print.PaperWidth(), 210, 0.1);
}

// A spec is a text of fields that each end in a comma: two flags, name, size, two more flags and
// the colour number. FontSpecSize reads the fourth field and falls back to 9 when the spec ends
// before it.
TEST_F(OptionsTest, FontSpecsKeepFractionalSizesAndColours)
{
    EXPECT_EQ(MakeFontSpec(true, false, QStringLiteral("宋体"), 10.5, false, true, 255), QStringLiteral("1,0,宋体,10.5,0,1,255,"));
    EXPECT_EQ(MakeFontSpec(false, true, QStringLiteral("黑体"), 9, true, false, 16711680), QStringLiteral("0,1,黑体,9,1,0,16711680,"));
    EXPECT_EQ(FontSpecSize(QStringLiteral("1,0,宋体,10.5,0,1,255,")), 10.5);
    EXPECT_EQ(FontSpecSize(QStringLiteral("1,0,宋体")), 9);
}

} // namespace
