// The paging core on its own (LantraCore, no window, no printer): a report laid out and
// drawn into a PDF file, with a progress callback that sees each page before it is drawn
// and can cancel the run.
#include "FlexGrid.h"
#include "PdfOutput.h"
#include "TestHarness.h"
#include "clsPrintCore.h"
#include "Gbk.h"
#include "XlsxReader.h"
#include "mdlExcel.h"
#include "mdlHtml.h"
#include "mdlMain.h"
#include "mdlRask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lantra;

namespace {

// A grid of n data rows under one title row, three columns of 1000 twips.
std::shared_ptr<FlexGrid> rowsGrid(int dataRows)
{
    auto grid = std::make_shared<FlexGrid>();
    grid->setCols(3);
    grid->setRows(dataRows + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int c = 0; c < 3; ++c) {
        grid->setColWidth(c, 1000);
        grid->setTextMatrix(0, c, QStringLiteral("列%1").arg(c));
    }
    for (int r = 1; r <= dataRows; ++r)
        for (int c = 0; c < 3; ++c)
            grid->setTextMatrix(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    return grid;
}

int pdfPageCount(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct ProgressCase {
    const char *name;
    qint16 pageFilter;    // 0 all pages, 1 odd, 2 even
    int cancelAt;         // the callback refuses this page; 0 never
    QList<int> announced; // the pages the callback sees, in order
    int pdfPages;         // pages of the file; 0: no file is written
};

void PrintTo(const ProgressCase &c, std::ostream *os)
{
    *os << c.name;
}

class CoreProgressTest : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<ProgressCase> {
protected:
    void TearDown() override
    {
        Library().iPageFilter = 0;
        mvtest::WorkspaceTest::TearDown();
    }
};

// 100 rows at 30 to a page: four pages, each announced before it is drawn. A refused page
// ends the run: the file is not written, and a file of the same name from before stays.
TEST_P(CoreProgressTest, EachPageIsAnnouncedAndARefusalCancelsTheRun)
{
    const ProgressCase &c = GetParam();
    const QString out = path(QStringLiteral("report.pdf"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier report");
    }
    clsPrintCore engine;
    engine.setDataSource(rowsGrid(100));
    engine.setMr(true); // the caller's settings: no scheme tables needed
    ASSERT_EQ(engine.LayOut(), 4);
    engine.SetOE(c.pageFilter);

    QList<int> announced;
    const DrawOutcome outcome = RenderToPdf(engine, out, 1, 4, [&](int page, int pages) {
        EXPECT_EQ(pages, 4) << "the last page of the run";
        announced << page;
        return page != c.cancelAt;
    });

    EXPECT_FALSE(outcome.failed()) << outcome.errDescription.toStdString();
    EXPECT_EQ(announced, c.announced);
    EXPECT_EQ(outcome.cancelled, c.pdfPages == 0);
    EXPECT_FALSE(engine.GetCancelPrint()) << "the cancel flag is clear after the run";
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    if (c.pdfPages == 0) {
        EXPECT_EQ(bytes, QByteArray("an earlier report")) << "no half-written file takes the name";
    } else {
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_EQ(pdfPageCount(out), c.pdfPages);
    }
    EXPECT_EQ(QDir(workDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")})
        << "no temporary file is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Runs, CoreProgressTest,
                         ::testing::Values(ProgressCase{"AllPages", 0, 0, {1, 2, 3, 4}, 4}, ProgressCase{"OddPagesOnly", 1, 0, {1, 3}, 2},
                                           ProgressCase{"EvenPagesOnly", 2, 0, {2, 4}, 2},
                                           ProgressCase{"CancelledBeforeTheThirdPage", 0, 3, {1, 2, 3}, 0},
                                           ProgressCase{"CancelledBeforeTheFirstPage", 0, 1, {1}, 0},
                                           ProgressCase{"CancelledOnTheLastOddPage", 1, 3, {1, 3}, 0}),
                         [](const ::testing::TestParamInfo<ProgressCase> &info) { return std::string(info.param.name); });

// A file that cannot be made is an error of the run, handed back with its reason.
TEST_F(CoreProgressTest, AnUnwritableFileComesBackAsAnError)
{
    clsPrintCore engine;
    engine.setDataSource(rowsGrid(10));
    engine.setMr(true);
    ASSERT_EQ(engine.LayOut(), 1);
    int calls = 0;
    const DrawOutcome outcome = RenderToPdf(engine, path(QStringLiteral("no/such/folder/report.pdf")), 1, 1,
                                            [&](int, int) { return ++calls > 0; });
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.errDescription, QStringLiteral("无法写入文件“%1”：文件夹“%2”不存在")
                                          .arg(path(QStringLiteral("no/such/folder/report.pdf")), path(QStringLiteral("no/such/folder"))));
    EXPECT_EQ(calls, 0) << "nothing is drawn";
}

// The page marks of heads and foots in what the exports write. A file holds the whole
// report as one table, so the marks read as page 1 of 1 there, while the printed report of
// several pages numbers each page; no export leaves a mark as written.
class CoreExportMarksTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        engine.setDataSource(rowsGrid(100));
        engine.setMr(true);
        engine.AddHead(QStringLiteral("库存表 第<当前页号>页"));
        engine.AddHead(QStringLiteral("第<当前页号>／<总页号>页"));
        engine.AddFoot(QStringLiteral("共<总页号>页"));
        ASSERT_EQ(engine.LayOut(), 4);
    }
    static void expectNoMarks(const QString &text, const char *where)
    {
        EXPECT_FALSE(text.contains(QStringLiteral("当前页号")) || text.contains(QStringLiteral("总页号")))
            << where << ": " << text.toStdString();
    }
    clsPrintCore engine;
};

TEST_F(CoreExportMarksTest, WorkbookCellsHoldThePageOfOnePage)
{
    const QString file = path(QStringLiteral("report.xlsx"));
    QString error;
    ASSERT_EQ(WriteExcelWorkbook(BuildExcelSheet(engine), file, &error), ExcelWriteResult::Written) << error.toStdString();
    mv::XlsxBook reader;
    ASSERT_TRUE(reader.open(file, &error)) << error.toStdString();
    const mv::XlsxSheet &sheet = reader.activeSheet();
    EXPECT_EQ(sheet.name(), QStringLiteral("库存表 第1页"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("库存表 第1页"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("第1／1页"));
    // 1 title row and 100 data rows from row 3: the foot line is row 104.
    EXPECT_EQ(sheet.text(104, 1), QStringLiteral("共1页"));
    for (int r = 1; r <= sheet.rowCount(); ++r)
        for (int c = 1; c <= sheet.columnCount(); ++c)
            expectNoMarks(sheet.text(r, c), "workbook cell");
}

TEST_F(CoreExportMarksTest, HtmlAndReportSystemFilesHoldThePageOfOnePage)
{
    QStringList html;
    BuildHtmlLines(engine, ScreenTwips{15, 15}, [&](const QString &line) { html << line; });
    const QString htmlText = html.join('\n');
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<TITLE>库存表 第1页</TITLE>"))) << htmlText.toStdString();
    EXPECT_TRUE(htmlText.contains(QStringLiteral("第1／1页")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("共1页")));
    expectNoMarks(htmlText, "HTML file");

    QStringList rask;
    BuildRaskParLines(engine, RaskPeriod{QStringLiteral("0012"), 2026, 12, QStringLiteral("甲公司")},
                      [&](const QByteArray &line) { rask << mv::fromGbk(line); });
    const QString raskText = rask.join('\n');
    EXPECT_TRUE(raskText.contains(QStringLiteral("库存表 第1页"))) << raskText.toStdString();
    EXPECT_TRUE(raskText.contains(QStringLiteral("第1／1页")));
    EXPECT_TRUE(raskText.contains(QStringLiteral("共1页")));
    expectNoMarks(raskText, "report-system file");
}

// The printed pages number themselves through the same filling: page 3 of 4, and a second
// mark in one line stays as written, as it always has on paper.
TEST(PageMarks, FirstMarksTakeThePageAndTheCount)
{
    EXPECT_EQ(PageMarksFilled(QStringLiteral("第<当前页号>／<总页号>页"), 3, 4), QStringLiteral("第3／4页"));
    EXPECT_EQ(PageMarksFilled(QStringLiteral("<当前页号>-<当前页号>"), 2, 4), QStringLiteral("2-<当前页号>"));
    EXPECT_EQ(PageMarksFilled(QStringLiteral("制表："), 2, 4), QStringLiteral("制表："));
}

} // namespace
