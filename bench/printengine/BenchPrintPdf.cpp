// Printing a 10,000-row (--rows=N), 12-column grid to PDF: pages per second, for the renderer alone,
// for the whole print (start sequence, print dialog switched off, progress window) and for
// the paging core's own PDF path (layout and RenderToPdf, with a progress callback).
#include "Lantra.h"
#include "PdfOutput.h"
#include "Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include "../BenchSizes.h"

#include <algorithm>

using namespace lantra;

namespace {

// Prints one shared grid to PDF in three ways and reports pages per second for each. The grid is
// filled once from g_rows, which main sets first. BM_RenderGridToPdf calls the layout and drawing
// steps of clsPrint itself, BM_StartPrintToPdf leaves them to StartPrint, and BM_CoreRenderToPdf
// uses clsPrintCore with RenderToPdf. The two clsPrint routes name the output file through a
// static Printer setting, while the core route passes the path along. All three use the same
// temporary file and remove it after their loop.
int g_rows = 10000;

std::shared_ptr<FlexGrid> benchGrid()
{
    static std::shared_ptr<FlexGrid> grid;
    if (grid)
        return grid;
    grid = std::make_shared<FlexGrid>();
    const int rows = g_rows, cols = 12;
    grid->setCols(cols);
    grid->setRows(rows + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    const char *titles[] = {"编码",     "名称",     "规格",     "单位",     "期初数量", "期初金额",
                            "入库数量", "入库金额", "出库数量", "出库金额", "结存数量", "结存金额"};
    for (int c = 0; c < cols; ++c) {
        // Widths and alignments are kept in the grid because BM_RenderGridToPdf reads them back
        // for its column settings.
        grid->setColWidth(c, c == 1 ? 2400 : 1100);
        grid->setColAlignment(c, c < 4 ? 1 : 7);
        grid->setTextMatrix(0, c, QString::fromUtf8(titles[c]));
    }
    for (int r = 1; r <= rows; ++r) {
        grid->setTextMatrix(r, 0, QStringLiteral("%1").arg(r, 8, 10, QChar('0')));
        grid->setTextMatrix(r, 1, QStringLiteral("材料名称%1").arg(r));
        grid->setTextMatrix(r, 2, QStringLiteral("规格%1").arg(r % 37));
        grid->setTextMatrix(r, 3, QStringLiteral("千克"));
        // Row 10000, column 11 gives (70000 + 143) % 100000 / 100 = 701.43; the remainder keeps
        // the amounts below 1000.
        for (int c = 4; c < cols; ++c)
            grid->setTextMatrix(r, c, QString::number((r * 7 + c * 13) % 100000 / 100.0, 'f', 2));
    }
    return grid;
}

void addLines(clsPrint &print)
{
    print.AddHead(QStringLiteral("材料进出存统计"), true, false, QStringLiteral("1, 0, 宋体, 14, 0, 0, 255"), 1, 0, 14);
    print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, false, QStringLiteral("0, 0, 宋体, 9, 0, 0, 255"), 2, 0, 2);
    print.AddFoot(QStringLiteral("制表：        "), true, false, QStringLiteral("1, 0, 宋体, 10, 0, 0, 255"), 2, 0, 6);
}

QString pdfFile()
{
    return QDir::temp().filePath(QStringLiteral("lantra-bench.pdf"));
}

void BM_RenderGridToPdf(benchmark::State &state)
{
    Printer::setPdfOutputFile(pdfFile());
    auto grid = benchGrid();
    qint64 pages = 0;
    for (auto _ : state) {
        // A new object each time, so setup and layout are measured along with the drawing.
        clsPrint print;
        print.setDataSource(grid);
        print.setSpRow(false);
        addLines(print);
        for (int c = 0; c < grid->Cols(); ++c)
            print.AddColAttr(grid->ColWidth(c) / kTwipsPerMm, qint16(grid->ColAlignment(c)), 4, 1);
        print.SetColPageCount(1);
        print.BuildRowList();
        print.FitColumnsToWidth(PaperWidthByOrientation(print.PaperWidth(), print.PaperHeight(), print.Orientation()) - 40);
        // The page count has to be known before drawing, as DrawPages takes it as an argument. It
        // is held in a qint16, so --rows must be small enough to keep the job within 32767 pages.
        const qint16 total = print.CountRowPages();
        PrinterTarget target;
        print.DrawPages(target, 1, total, total, 1.0);
        Printer::instance().EndDoc();
        pages += total;
    }
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    QFile::remove(pdfFile());
}
BENCHMARK(BM_RenderGridToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CoreRenderToPdf(benchmark::State &state)
{
    auto grid = benchGrid();
    qint64 pages = 0;
    for (auto _ : state) {
        clsPrintCore print;
        print.setDataSource(grid);
        print.setSpRow(false);
        print.setMr(true);
        const int total = print.LayOut();
        int announced = 0;
        // Pages are counted by the progress callback, one per call, rather than taken from total.
        const DrawOutcome outcome = RenderToPdf(print, pdfFile(), 1, qint16(total), [&](int, int) {
            ++announced;
            return true;
        });
        // SkipWithError does not leave the loop by itself, hence the break, which also keeps a
        // failed run out of the page count.
        if (outcome.failed()) {
            state.SkipWithError(outcome.errDescription.toUtf8().constData());
            break;
        }
        pages += announced;
    }
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    QFile::remove(pdfFile());
}
BENCHMARK(BM_CoreRenderToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StartPrintToPdf(benchmark::State &state)
{
    Printer::setPdfOutputFile(pdfFile());
    auto grid = benchGrid();
    qint64 pages = 0;
    for (auto _ : state) {
        clsPrint print;
        print.setDataSource(grid);
        print.setSpRow(false);
        print.setMr(true); // no scheme tables: the caller's settings
        print.setShowPrintParaDialog(false);
        addLines(print);
        if (!print.StartPrint()) {
            state.SkipWithError(print.ErrorDescription().toUtf8().constData());
            break;
        }
        // No page count is worked out in this benchmark, so it is read from the Printer after each
        // print and summed for the rate.
        pages += Printer::instance().pagesOutput();
    }
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    QFile::remove(pdfFile());
}
BENCHMARK(BM_StartPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    // QApplication picks its platform when constructed, so the variable must be set before that; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Raises a zero or negative count to 1, and has to come before the benchmarks run because the
    // grid is filled only once.
    g_rows = int(std::max(1L, benchCount(argc, argv, "rows", g_rows)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
