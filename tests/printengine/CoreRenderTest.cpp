// The paging core on its own (LantraCore, no window, no printer): a report laid out and
// drawn into a PDF file, with a progress callback that sees each page before it is drawn
// and can cancel the run.
#include "FlexGrid.h"
#include "PdfOutput.h"
#include "TestHarness.h"
#include "clsPrintCore.h"
#include "mdlMain.h"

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
    qint16 pageFilter;      // 0 all pages, 1 odd, 2 even
    int cancelAt;           // the callback refuses this page; 0 never
    QList<int> announced;   // the pages the callback sees, in order
    int pdfPages;           // pages of the file; 0: no file is written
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
    engine.setMr(true);   // the caller's settings: no scheme tables needed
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

INSTANTIATE_TEST_SUITE_P(
    Runs, CoreProgressTest,
    ::testing::Values(ProgressCase{"AllPages", 0, 0, {1, 2, 3, 4}, 4},
                      ProgressCase{"OddPagesOnly", 1, 0, {1, 3}, 2},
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
    EXPECT_TRUE(outcome.errDescription.startsWith(QStringLiteral("无法创建文件"))) << outcome.errDescription.toStdString();
    EXPECT_EQ(calls, 0) << "nothing is drawn";
}

} // namespace
