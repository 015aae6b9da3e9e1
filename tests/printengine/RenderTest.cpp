// The page renderer: geometry, page mapping and filter, heads and foots, lines, cells and
// merged cells, read back from a surface whose pixels are twips.
#include "PrintTestSupport.h"

#include <cmath>

using namespace lantra;
using printtest::layOut;
using printtest::numberedGrid;
using printtest::RecordingTarget;
using printtest::tableHeight;
using printtest::tableTop;

namespace {

// Millimetres to twips. The fixed height of 8 mm below comes out as 453.4857142857, so k is about
// 56.6857, slightly less than 1440 / 25.4. Expected positions need this same constant: over a
// length of 300 mm the two factors differ by about two twips.
constexpr double k = kTwipsPerMm;

class RenderTest : public printtest::PrintTest {};

// x of the right edge of column c (fitted widths, left margin first).
double rightEdge(clsPrint &print, int c, int fromCol = 0)
{
    // The sum stays unrounded so that callers can round it once, as their expectations do. With
    // fromCol it starts at the first column of a later column page, which begins again at the left
    // margin: rightEdge(split, 4, 3) adds only columns 3 and 4.
    double x = print.FormLeft() * k;
    for (int i = fromCol; i <= c; ++i)
        x += print.GetColAttrs()[i].dColWidth * k;
    return x;
}

TEST_F(RenderTest, RowHeightsShareTheTableAndTablesStackDown)
{
    clsPrint print;
    // Forty data rows need two pages at thirty rows a table. Page 1 is therefore full: one title
    // row and thirty data rows share the height T, T / 31 each, and 31 rows are bounded by 32
    // lines.
    print.setDataSource(numberedGrid(40, 3));
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 2, 1.0);
    const double T = tableHeight(print);
    EXPECT_NEAR(print.GetHeadRowHeight(), T / 31, 1e-9);
    EXPECT_NEAR(print.GetDataRowHeight(), T / 31, 1e-9);
    auto lines = target.horizontalLines();
    ASSERT_EQ(lines.size(), 32) << "title line, thirty data rows, both outer lines";
    EXPECT_EQ(lines.first().line.y1(), RoundL(30 * k));
    EXPECT_EQ(lines.last().line.y1(), RoundL(30 * k + T));
    EXPECT_EQ(lines.first().width, 2);
    EXPECT_EQ(lines[1].width, 1);
    EXPECT_EQ(lines.last().width, 2);
    EXPECT_EQ(target.clears, 1);

    print.setFixHeight(8);
    // The fixed height applies to the title row alone. The thirty data rows then share what
    // remains of T, hence the division by 30 and no longer by 31.
    print.DrawPages(target, 1, 1, 2, 1.0);
    EXPECT_NEAR(print.GetHeadRowHeight(), 453.4857142857, 1e-6);
    EXPECT_NEAR(print.GetDataRowHeight(), (T - 8 * k) / 30, 1e-9);

    print.setFixHeight(0);
    // With two tables on a page, all forty rows fit on page 1, so the total passed to DrawPages
    // drops to 1. The table height changes as well, which is why it is read again as T2.
    print.setForms(2);
    target.reset();
    print.DrawPages(target, 1, 1, 1, 1.0);
    lines = target.horizontalLines();
    ASSERT_EQ(lines.size(), 64) << "the second table holds the last ten rows, drawn full";
    const double T2 = tableHeight(print);
    // Index 32 is the top line of the second table, after the 32 lines of the first. It lies one
    // table height and a 20 mm gap below the first table's top at 30 mm.
    EXPECT_EQ(lines[32].line.y1(), RoundL(T2 + (30 + 20) * k));
}

TEST_F(RenderTest, PrinterPensFollowTheResolution)
{
    struct Case {
        double tpp;
        double normal, outer;
    };
    // At 1440 twips to the inch, 2.4 twips per pixel is 600 dpi and 4.8 is 300 dpi. The outer
    // lines are three times as wide as the inner ones at both resolutions, whereas on a picture
    // the widths are 2 and 1.
    for (const Case &c : {Case{2.4, 3, 9}, Case{4.8, 2, 6}}) {
        clsPrint print;
        print.setDataSource(numberedGrid(3, 3));
        layOut(print);
        RecordingTarget target(true, c.tpp);
        print.DrawPages(target, 1, 1, 1, 1.0);
        // Comparing sets proves that both widths occur and that no third one does, whatever the
        // number of lines.
        QSet<double> horizontal, vertical;
        for (const auto &l : target.horizontalLines())
            horizontal.insert(l.width);
        for (const auto &l : target.verticalLines())
            vertical.insert(l.width);
        EXPECT_EQ(horizontal, (QSet<double>{c.normal, c.outer})) << c.tpp;
        EXPECT_EQ(vertical, (QSet<double>{c.normal, c.outer})) << c.tpp;
        EXPECT_EQ(target.pages, 1);
    }
}

// Six columns on two column pages, thirty rows in tables of ten: six pages.
void twoColumnPages(clsPrint &print)
{
    print.setDataSource(numberedGrid(30, 6));
    print.setRows(10);
    // This has to come first, because layOut assigns column pages and fits widths itself. The
    // split by hand then replaces its result, and the widths are fitted again only once the column
    // pages are known.
    layOut(print);
    for (int c = 0; c < 6; ++c)
        print.GetColAttrs()[c].iInPage = c < 3 ? 1 : 2;
    print.SetColPageCount(print.CountColPages(print.GetColAttrs()));
    // The 40 mm are the left and right margins of 20 mm each.
    print.FitColumnsToWidth(PaperWidthByOrientation(print.PaperWidth(), print.PaperHeight(), print.Orientation()) - 40);
}

TEST_F(RenderTest, PagesRunOverColumnPagesFirstAndFollowTheOddEvenFilter)
{
    clsPrint print;
    twoColumnPages(print);
    print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"));
    // Thirty rows in tables of ten give three row pages, times two column pages. Page p shows
    // column page (p - 1) % 2 + 1 of row page (p - 1) / 2 + 1, so page 4 is column page 2 of rows
    // 11 to 20.
    ASSERT_EQ(print.GetColPageCount() * print.CountRowPages(), 6);

    qint16 even = 2;
    print.SetOE(even);
    RecordingTarget printer(true, 2.4);
    // The range 1 to 6 counts column pages too, while the total of 3 counts row pages only. The
    // heads still read six as the total.
    print.DrawPages(printer, 1, 6, 3, 1.0);
    ASSERT_EQ(printer.pages, 3) << "pages 2, 4 and 6";
    // Page 4: column page 2 of row page 2.
    EXPECT_NE(printer.find(QStringLiteral("列3"), 1), nullptr);
    // The page argument of find counts printed sheets from 0, not page numbers. With pages 2, 4
    // and 6 printed, index 1 is page 4 and index 2 is page 6.
    EXPECT_EQ(printer.find(QStringLiteral("列0"), 1), nullptr);
    EXPECT_NE(printer.find(QStringLiteral("11-3"), 1), nullptr);
    EXPECT_EQ(printer.find(QStringLiteral("1-3"), 1), nullptr);
    // Each column page is a page of its own in the numbers, as many as the print counts.
    EXPECT_NE(printer.find(QStringLiteral("第4／6页"), 1), nullptr);
    EXPECT_NE(printer.find(QStringLiteral("第6／6页"), 2), nullptr);

    qint16 odd = 1;
    print.SetOE(odd);
    printer.reset();
    // Page 2 is the only page asked for and the odd filter drops it, so the call ends without a
    // sheet.
    print.DrawPages(printer, 2, 2, 3, 1.0);
    EXPECT_EQ(printer.pages, 0);
    EXPECT_TRUE(printer.texts.isEmpty());
    EXPECT_EQ(printer.opens, 1) << "the printer's document is still opened";
    EXPECT_EQ(printer.spaces, 0);

    print.SetOE(even);
    RecordingTarget picture;
    print.DrawPages(picture, 1, 1, 3, 1.0);
    EXPECT_EQ(picture.clears, 1);
    EXPECT_TRUE(picture.texts.isEmpty()) << "the filter holds for pictures too";

    clsPrint another;
    // The filter is read from the library's shared state, not from the new object. Creating a
    // clsPrint is enough to set it back, even while print, which chose even pages, still exists.
    EXPECT_EQ(Library().iPageFilter, 0) << "a new object prints all pages again";
}

TEST_F(RenderTest, HeadsAndFootsRepeatOrNotAsTheSettingsSay)
{
    clsPrint print;
    print.setDataSource(numberedGrid(15, 3));
    print.setRows(5);
    print.setForms(3);
    // With this off, a plain head appears once on the sheet, but a head holding page numbers still
    // appears over each table. Fifteen rows in tables of five make three tables on one sheet,
    // numbered 1 to 3.
    print.setPageHead(false);
    print.AddHead(QStringLiteral("标题"));
    print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"));
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
    EXPECT_EQ(target.count(QStringLiteral("标题")), 1);
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(target.count(QStringLiteral("第%1／3页").arg(t)), 1) << t;

    // Foots of blank-row groups: under the last table of each group.
    QList<QStringList> rows = {{QStringLiteral("名称")}};
    for (const char *s : {"A", "B", "C", "D", "", "E", "F", "G", "H"})
        rows.append({QString::fromLatin1(s)});
    clsPrint groups;
    groups.setDataSource(printtest::makeGrid(rows));
    groups.setRows(2);
    groups.setForms(4);
    // The blank row splits the list into A to D and E to H. In tables of two rows these become AB,
    // CD, EF and GH, all on one sheet, and the foot stands under CD and GH only.
    groups.setSpaceRowIsNewPage(true);
    groups.setPageFoot(false);
    groups.AddFoot(QStringLiteral("制表"));
    layOut(groups);
    target.reset();
    groups.DrawPages(target, 1, 1, 1, 1.0);
    EXPECT_EQ(target.count(QStringLiteral("制表")), 2);
}

TEST_F(RenderTest, HeadAndFootPlacesAtDistanceZero)
{
    clsPrint print;
    print.setDataSource(numberedGrid(3, 3));
    // Without blank filler rows the table ends after its three data rows. The foot's expected
    // place is therefore taken from the last line drawn, not from the full table height.
    print.setSpRow(false);
    print.AddHead(QStringLiteral("表头"), true, true, kDefaultFontSpec, 1, 0, 0);
    print.AddFoot(QStringLiteral("表尾"), true, true, kDefaultFontSpec, 2, 10, 0);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
    const auto *head = target.find(QStringLiteral("表头"));
    const auto *foot = target.find(QStringLiteral("表尾"));
    ASSERT_TRUE(head && foot);
    const double top = tableTop(print, 1);
    const double textH = target.textHeight(QStringLiteral("表头"));
    // QRect::bottom() is one less than top plus height, hence the + 1 here and at the right edges
    // below. The 15 is the inset the renderer keeps on each side of a text.
    EXPECT_EQ(head->rect.bottom() + 1, RoundL(top) - 15) << "the head ends at the table's top line";
    EXPECT_EQ(head->rect.top(), RoundL(RoundL(top) - textH) + 15) << "and is as high as its text";
    EXPECT_EQ(head->flag, int(Qt::AlignHCenter));
    const double bottom = target.horizontalLines().last().line.y1();
    EXPECT_EQ(foot->rect.top(), RoundL(bottom) + 15);
    EXPECT_EQ(foot->rect.bottom() + 1, RoundL(print.PaperHeight() * k) - 15);
    // The 20 mm are the right margin, and the 10 mm are the foot's own distance given to AddFoot.
    // The renderer rounds after each subtraction, so the expectation must round in the same two
    // steps.
    EXPECT_EQ(foot->rect.right() + 1, RoundL(RoundL((print.PaperWidth() - 20) * k) - 10 * k) - 15)
        << "a right-aligned line keeps its distance from the right margin";
}

TEST_F(RenderTest, HeadsKeepTheirHeightOnAZoomedPicture)
{
    clsPrint print;
    print.setDataSource(numberedGrid(3, 3));
    print.AddHead(QStringLiteral("表头"), true, true, QStringLiteral("1,0,宋体,14,0,0,0,"), 1, 0, 0);
    layOut(print);
    RecordingTarget target;
    const double z = 0.5;
    print.DrawPages(target, 1, 1, 1, z);
    const auto *head = target.find(QStringLiteral("表头"));
    ASSERT_NE(head, nullptr);
    // The text measured on the zoomed picture fills its rectangle there, less the insets,
    // as it does at full size: a fitted preview shows whole heads.
    FontAttr font;
    font.bold = true;
    font.size = 14;
    // textHeight measures with the surface's current font, so the head's font has to be set at 14
    // * 0.5 = 7 points before it is asked.
    target.setFont(font, 14 * z);
    const double textH = target.textHeight(QStringLiteral("表头"));
    // The insets do not shrink with the zoom: 15 pixels above and below make 30 at half size as
    // well. The tolerance of 2 leaves room for rounding at the edges.
    EXPECT_NEAR(head->rect.height(), textH - 30, 2);
    EXPECT_EQ(head->rect.bottom() + 1, RoundL(RoundL(tableTop(print, 1)) * z - 15));
}

TEST_F(RenderTest, VariableLinesComeFromTheHeadGrid)
{
    auto heads = std::make_shared<FlexGrid>();
    heads->setCols(6);
    heads->setRows(11);
    // Only column 5 is filled, and each text names its row, so a drawn head tells which cell it
    // came from.
    for (int r = 0; r < 11; ++r)
        heads->setTextMatrix(r, 5, QStringLiteral("表头%1").arg(r));
    clsPrint print;
    print.setDataSource(numberedGrid(10, 3));
    print.setHeadDataSource(heads);
    print.setRows(5);
    print.setForms(2);
    // The digits after the marker choose column 5 of the head grid. The row is the first data row
    // of the table being drawn: with five rows a table, row 1 for the first and row 6 for the
    // second.
    print.AddHead(QStringLiteral("kvt005"));
    print.AddHead(QStringLiteral("KVT005"));
    print.AddFoot(QStringLiteral("kvt05"));
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
    EXPECT_EQ(target.count(QStringLiteral("表头1")), 1) << "the first table's first data row";
    EXPECT_EQ(target.count(QStringLiteral("表头6")), 1) << "the second table's";
    EXPECT_EQ(target.count(QStringLiteral("KVT005")), 2) << "the marker is lower case only";
    EXPECT_EQ(target.count(QStringLiteral("kvt05")), 2) << "five characters are no variable line";

    // A row the head grid lacks stops the call with a message; what was drawn stays.
    heads->setRows(3);
    // The script must exist before DrawPages runs, since it answers the message box that the call
    // opens.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    RecordingTarget printer(true, 2.4);
    print.setForms(1);
    print.DrawPages(printer, 1, 2, 2, 1.0);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("9\r\n下标越界")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    EXPECT_EQ(printer.pages, 1);
    EXPECT_NE(printer.find(QStringLiteral("5-2"), 0), nullptr);
}

TEST_F(RenderTest, PrePrintedFormsPrintDataAndMarkedLinesOnly)
{
    clsPrint print;
    print.setDataSource(numberedGrid(3, 3));
    // The last argument decides whether a line is kept on a pre-printed form: false drops 甲, true
    // keeps 乙.
    print.AddHead(QStringLiteral("甲"), true, false);
    print.AddHead(QStringLiteral("乙"), true, true);
    // Joins two title cells, so the test also covers the path of merged cells, which would
    // otherwise leave a fill box and a text.
    print.AddMeger(0, 0, 0, 1);
    print.setPkg(true);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
    EXPECT_TRUE(target.lines.isEmpty());
    EXPECT_EQ(target.find(QStringLiteral("甲")), nullptr);
    EXPECT_NE(target.find(QStringLiteral("乙")), nullptr);
    EXPECT_EQ(target.find(QStringLiteral("列0")), nullptr) << "no column heads, merged or not";
    EXPECT_EQ(target.find(QStringLiteral("列2")), nullptr);
    EXPECT_TRUE(target.boxes.isEmpty());
    EXPECT_NE(target.find(QStringLiteral("3-2")), nullptr);
}

TEST_F(RenderTest, NumbersFollowTheZeroAndThousandsSettings)
{
    clsPrint print;
    print.setZero(false);
    // Values are compared with zero within a small tolerance, not as text: a ten-millionth counts
    // as zero, while the millionth checked next is kept.
    for (const char *blank : {"0", "0.00", "-0.0000001", " 0 "})
        EXPECT_EQ(print.FormatCellNumber(QString::fromLatin1(blank)), QString()) << blank;
    EXPECT_EQ(print.FormatCellNumber(QStringLiteral("0.000001")), QStringLiteral("0.000001"));
    // Zeros must be shown again here, otherwise the last case, "0", would come back empty.
    print.setZero(true);
    print.setThousand(true);
    // Commas are put into the text as it stands: 1234.50 keeps its final zero, the sign is not
    // counted as a digit, and text that is no number comes back unchanged.
    const QList<QPair<QString, QString>> cases = {{"12345", "12,345"},
                                                  {"1234.50", "1,234.50"},
                                                  {"-1234567", "-1,234,567"},
                                                  {"-0.5", "-0.5"},
                                                  {"abc", "abc"},
                                                  {"", ""},
                                                  {"12a", "12a"},
                                                  {"0", "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(print.FormatCellNumber(c.first), c.second) << c.first.toStdString();
}

TEST_F(RenderTest, CarryForwardRowsShowTheirLabels)
{
    clsPrint print;
    print.setDataSource(numberedGrid(12, 3));
    print.setRows(5);
    print.setPreNext(true);
    print.setPreNextCol(1);
    layOut(print);
    RecordingTarget target;
    // The carry rows take their places from the five of a table. Page 1 holds rows 1 to 4, page 2
    // rows 5 to 7 between both labels, page 3 rows 8 to 10 and page 4 rows 11 and 12, hence four
    // pages for twelve rows.
    print.DrawPages(target, 2, 2, 4, 1.0);
    ASSERT_EQ(target.count(QStringLiteral("承前页")), 1);
    const auto *from = target.find(QStringLiteral("承前页"));
    EXPECT_EQ(from->flag, int(Qt::AlignHCenter));
    EXPECT_EQ(from->rect.left(), RoundL(rightEdge(print, 0)) + 15) << "in the carry-forward column";
    const double top = tableTop(print, 1);
    const double d = print.GetDataRowHeight();
    const auto *first = target.find(QStringLiteral("5-1"));
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->rect.top(), RoundL(top + print.GetHeadRowHeight() + d)) << "the data rows follow it";
    EXPECT_EQ(target.count(QStringLiteral("过次页")), 1);
}

TEST_F(RenderTest, StripLayoutGivesEveryRowItsHead)
{
    clsPrint print;
    print.setDataSource(numberedGrid(6, 3));
    print.setRows(3);
    print.setSalaryWay(true);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 2, 1.0);
    const double T = tableHeight(print);
    const double G = 2 * k;
    // Three strips of one head row and one data row make six rows of equal height, with two gaps
    // of 2 mm taken off first.
    EXPECT_NEAR(print.GetDataRowHeight(), (T - 2 * G) / 6, 1e-9);
    const auto lines = target.horizontalLines();
    // Each strip has three lines of its own. Index 4 is the middle line of the second strip,
    // between its head and its data row, so it is thin.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.first().width, 2);
    EXPECT_EQ(lines[4].width, 1);
    EXPECT_EQ(lines.last().width, 2);
    EXPECT_EQ(target.count(QStringLiteral("列0")), 3);
}

TEST_F(RenderTest, ShortLastTableEndsAfterItsRows)
{
    clsPrint print;
    print.setDataSource(numberedGrid(33, 3));
    print.setSpRow(false);
    print.AddFoot(QStringLiteral("尾"), true, true, kDefaultFontSpec, 0, 0, 5);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 2, 2, 2, 1.0);
    const auto lines = target.horizontalLines();
    // Page 2 holds rows 31 to 33. With the title row that makes four rows and five lines.
    ASSERT_EQ(lines.size(), 5);
    const auto *foot = target.find(QStringLiteral("尾"));
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->rect.top(), RoundL(lines.last().line.y1() + 5 * k) + 15);
}

QList<QStringList> twoLevelTitles(int dataRows)
{
    // The three cells to be merged carry different texts, so a test can tell which cell a merged
    // area took its text from.
    QList<QStringList> rows = {{"编码", "名称", "甲", "乙", "丙", "备注"}, {"", "", "数量", "单价", "金额", ""}};
    for (int r = 1; r <= dataRows; ++r)
        rows.append({QString::number(r), QStringLiteral("材料%1").arg(r), "1", "2", "3", ""});
    return rows;
}

TEST_F(RenderTest, GridMergesJoinTitleCellsOnEveryColumnPage)
{
    clsPrint print;
    print.setDataSource(printtest::makeGrid(twoLevelTitles(3), 2));
    // The arguments are first row, first column, last row and last column, counted from 0 with the
    // title rows included.
    print.AddMeger(0, 2, 0, 4);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 1, 1, 1, 1.0);
    EXPECT_EQ(target.count(QStringLiteral("甲")), 1);
    EXPECT_EQ(target.count(QStringLiteral("乙")), 0);
    EXPECT_EQ(target.count(QStringLiteral("丙")), 0);
    EXPECT_EQ(target.count(QStringLiteral("数量")), 1) << "the second title row is not merged";
    const auto *merged = target.find(QStringLiteral("甲"));
    EXPECT_EQ(merged->rect.left(), RoundL(rightEdge(print, 1)) + 15);
    EXPECT_EQ(merged->rect.right() + 1, RoundL(rightEdge(print, 4)) - 15);
    ASSERT_EQ(target.boxes.size(), 1);
    EXPECT_EQ(target.boxes[0].color, QColor(255, 255, 254));

    // Two column pages: each page's piece carries the text of its own first cell.
    clsPrint split;
    split.setDataSource(printtest::makeGrid(twoLevelTitles(3), 2));
    split.AddMeger(0, 2, 0, 4);
    layOut(split);
    // The page break falls inside the merge of columns 2 to 4, leaving column 2 on the first page
    // and columns 3 and 4 on the second. The second piece thus shows 乙, and 丙 stays covered.
    for (int c = 0; c < 6; ++c)
        split.GetColAttrs()[c].iInPage = c < 3 ? 1 : 2;
    split.SetColPageCount(2);
    split.FitColumnsToWidth(150);
    RecordingTarget printer(true, 1.0);
    split.DrawPages(printer, 1, 2, 1, 1.0);
    const auto *first = printer.find(QStringLiteral("甲"), 0);
    const auto *second = printer.find(QStringLiteral("乙"), 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(printer.count(QStringLiteral("丙")), 0);
    EXPECT_EQ(first->rect.right() + 1, RoundL(rightEdge(split, 2)) - 15);
    EXPECT_EQ(second->rect.left(), RoundL(20 * k) + 15);
    EXPECT_EQ(second->rect.right() + 1, RoundL(rightEdge(split, 4, 3)) - 15);
}

TEST_F(RenderTest, PageMergesRepeatInEveryTable)
{
    clsPrint print;
    print.setDataSource(numberedGrid(67, 4));
    // A row of -1 means the last data row that a table holds. The 67 rows fill tables of 30, 30
    // and 7, so the merge falls on rows 30, 60 and 67, and in the short table not on a blank row.
    print.AddPageMeger(-1, 0, -1, 2);
    layOut(print);
    RecordingTarget printer(true, 1.0);
    print.DrawPages(printer, 1, 3, 3, 1.0);
    ASSERT_EQ(printer.pages, 3);
    int page = 0;
    for (const char *last : {"30", "60", "67"}) {
        const auto *t = printer.find(QString::fromLatin1(last), page);
        ASSERT_NE(t, nullptr) << last;
        EXPECT_EQ(t->rect.right() + 1, RoundL(rightEdge(print, 2)) - 15) << last;
        EXPECT_EQ(printer.find(QStringLiteral("%1-1").arg(QLatin1String(last)), page), nullptr);
        EXPECT_NE(printer.find(QStringLiteral("%1-3").arg(QLatin1String(last)), page), nullptr);
        ++page;
    }
}

TEST_F(RenderTest, MergesMoveBelowTheBroughtForwardRow)
{
    clsPrint print;
    print.setDataSource(numberedGrid(12, 3));
    print.setRows(5);
    print.setPreNext(true);
    // Row 5 is the first data row of page 2, because the carried-forward label takes the fifth
    // place on page 1. The brought-forward row pushes it into the second data place.
    print.AddMeger(5, 0, 5, 1);
    layOut(print);
    RecordingTarget target;
    print.DrawPages(target, 2, 2, 4, 1.0);
    ASSERT_EQ(target.boxes.size(), 1);
    const double top = tableTop(print, 1) + print.GetHeadRowHeight() + print.GetDataRowHeight();
    EXPECT_EQ(target.boxes[0].rect.top(), RoundL(top)) << "one data row lower, under 承前页";
}

TEST_F(RenderTest, MergeFillsAreScaledAndPulledInAtTheBorderOnPictures)
{
    clsPrint print;
    print.setDataSource(numberedGrid(10, 4));
    print.setRows(10);
    // Merging all four columns of the last row makes the fill touch both the right and the bottom
    // border, the two edges that are pulled in.
    print.AddPageMeger(-1, 0, -1, 3);
    layOut(print);
    RecordingTarget target;
    const double z = 0.5;
    print.DrawPages(target, 1, 1, 1, z);
    ASSERT_EQ(target.boxes.size(), 1);
    const QRectF box = target.boxes[0].rect;
    const double top = tableTop(print, 1) + print.GetHeadRowHeight() + 9 * print.GetDataRowHeight();
    const double bottom = tableTop(print, 1) + tableHeight(print);
    // Positions are rounded in twips first and again after scaling, so the expectation nests both
    // roundings. The 15 is subtracted after the zoom and is not scaled itself.
    EXPECT_EQ(box.left(), RoundL(RoundL(20 * k) * z));
    EXPECT_EQ(box.top(), RoundL(RoundL(top) * z));
    EXPECT_EQ(box.right(), RoundL(RoundL(rightEdge(print, 3)) * z) - 15);
    EXPECT_EQ(box.bottom(), RoundL(RoundL(bottom) * z) - 15);
}

TEST_F(RenderTest, CancelStopsBeforeTheNextPage)
{
    clsPrint print;
    print.setDataSource(numberedGrid(100, 3));
    layOut(print);
    RecordingTarget printer(true, 2.4);
    // The callback runs when a page has ended, so cancelling at the count of 2 falls between pages
    // 2 and 3 of the four that a hundred rows need.
    printer.onNewPage = [&] {
        if (printer.pages == 2)
            print.SetCancelPrint(true);
    };
    print.DrawPages(printer, 1, 4, 4, 1.0);
    EXPECT_EQ(printer.pages, 2);
    EXPECT_NE(printer.find(QStringLiteral("60-2"), 1), nullptr) << "page 2 is complete";
    EXPECT_TRUE(printer.textsOn(2).isEmpty()) << "nothing of page 3";
}

} // namespace
