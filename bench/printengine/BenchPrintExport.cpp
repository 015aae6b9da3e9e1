// The preview's exports of a 100,000-row (--rows=N), 12-column grid: the workbook beside writing the
// same cells with libxlsxwriter directly (the ratio is the figure to watch, goal at most
// 2), and the HTML file in MB/s.
#include "Lantra.h"
#include "mdlExcel.h"
#include "mdlHtml.h"
#include "Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include "../BenchSizes.h"

#include <algorithm>
#include <chrono>
#include <xlsxwriter.h>

using namespace lantra;

namespace {

// Measures writing one shared grid out as a workbook and as HTML. The grid is filled on first use
// from g_rows, so main sets that count before the benchmarks run. setUpEngine hands the grid to a
// clsPrint along with heads, foot and column settings; the export benchmarks time the work done
// from that object, while writeDirect bypasses it and reads the grid's text itself. Output goes to
// fixed names in the temporary folder, which main deletes at the end.
int g_rows = 100000;
constexpr int kCols = 12;

// The static pointer keeps the grid for the whole process; a later change of g_rows has no effect
// on it.
std::shared_ptr<FlexGrid> benchGrid()
{
    static std::shared_ptr<FlexGrid> grid;
    if (grid)
        return grid;
    grid = std::make_shared<FlexGrid>();
    grid->setCols(kCols);
    grid->setRows(g_rows + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    const char *titles[] = {"编码",     "名称",     "规格",     "单位",     "期初数量", "期初金额",
                            "入库数量", "入库金额", "出库数量", "出库金额", "结存数量", "结存金额"};
    for (int c = 0; c < kCols; ++c)
        grid->setTextMatrix(0, c, QString::fromUtf8(titles[c]));
    for (int r = 1; r <= g_rows; ++r) {
        grid->setTextMatrix(r, 0, QStringLiteral("%1").arg(r, 8, 10, QChar('0')));
        grid->setTextMatrix(r, 1, QStringLiteral("材料名称%1").arg(r));
        grid->setTextMatrix(r, 2, QStringLiteral("规格%1").arg(r % 37));
        grid->setTextMatrix(r, 3, QStringLiteral("千克"));
        // Amounts stay between 0.00 and 999.99: row 1, column 4 gives (7 + 52) % 100000 / 100 =
        // 0.59.
        for (int c = 4; c < kCols; ++c)
            grid->setTextMatrix(r, c, QString::number((r * 7 + c * 13) % 100000 / 100.0, 'f', 2));
    }
    return grid;
}

void setUpEngine(clsPrint &print)
{
    print.setDataSource(benchGrid());
    print.AddHead(QStringLiteral("材料进出存统计"), true, false, QStringLiteral("1,0,宋体,14,0,0,255,"), 1);
    print.AddHead(QStringLiteral("单位：元"));
    print.AddFoot(QStringLiteral("制表："));
    for (int c = 0; c < kCols; ++c)
        print.AddColAttr(c == 1 ? 40 : 20, c < 4 ? 1 : 7, 4, 1);
}

QString outFile(const char *name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

// The same cells written straight from the grid: one format for the data, one for titles.
void writeDirect(const QString &path)
{
    // The reference stays valid after the returned pointer is gone because benchGrid's static
    // pointer still owns the grid.
    const FlexGrid &grid = *benchGrid();
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    lxw_format *data = workbook_add_format(book);
    format_set_border(data, LXW_BORDER_THIN);
    // Titles and data alike are written as strings in the one bordered format, two rows down: grid
    // row 0 lands in sheet row index 2.
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            worksheet_write_string(ws, lxw_row_t(r + 2), lxw_col_t(c), grid.TextMatrix(r, c).toUtf8().constData(), data);
    workbook_close(book);
}

void BM_WorkbookDirect(benchmark::State &state)
{
    // Fills the grid ahead of the loop so that its cost stays out of the timing.
    benchGrid();
    for (auto _ : state)
        writeDirect(outFile("lantra-bench-direct.xlsx"));
    state.counters["cells"] = benchmark::Counter(double(g_rows + 1) * kCols * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_WorkbookExport(benchmark::State &state)
{
    clsPrint print;
    setUpEngine(print);
    // The ratio of one run each, measured here so that it stands beside the export's time.
    double ratio = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const ExcelSheet sheet = BuildExcelSheet(print);
        if (WriteExcelWorkbook(sheet, outFile("lantra-bench-export.xlsx")) != ExcelWriteResult::Written)
            state.SkipWithError("the workbook was not written");
        const auto t1 = std::chrono::steady_clock::now();
        // Keeps the direct write out of the export's reported time; the steady_clock points time
        // the two sides separately. An export of 3 s beside a direct write of 1.5 s gives 2.0, and
        // the last iteration's ratio is the one kept.
        state.PauseTiming();
        writeDirect(outFile("lantra-bench-direct.xlsx"));
        const auto t2 = std::chrono::steady_clock::now();
        ratio = std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count();
        state.ResumeTiming();
    }
    state.counters["cells"] = benchmark::Counter(double(g_rows + 1) * kCols * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["ratio_to_direct"] = ratio;
}

void BM_HtmlExport(benchmark::State &state)
{
    clsPrint print;
    setUpEngine(print);
    const QString file = outFile("lantra-bench.html");
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!WriteHtmlFile(print, ScreenTwips{15, 15}, file))
            state.SkipWithError("the HTML file was not written");
        // Sizes add up over the iterations, since the library divides the total by the whole
        // measured time to get bytes per second.
        bytes += QFileInfo(file).size();
    }
    state.SetBytesProcessed(bytes);
}

// These register before main runs, so g_rows has to be read inside the benchmark bodies, not here.
BENCHMARK(BM_WorkbookDirect)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WorkbookExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HtmlExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_rows = int(std::max(1L, benchCount(argc, argv, "rows", g_rows)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The names must match those the benchmarks write; remove just returns false for a file that a
    // filter kept from being written.
    for (const char *name : {"lantra-bench-direct.xlsx", "lantra-bench-export.xlsx", "lantra-bench.html"})
        QFile::remove(outFile(name));
    return 0;
}
