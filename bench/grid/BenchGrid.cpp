// How long the editable grid takes to be filled with 1,000 to 100,000 rows, to paint one
// screen and to page through its rows. Only the rows in view are painted, so the painting
// figures should not grow with the number of rows; filling should grow with them, not faster.
//
//   bench_grid [--sizes=1000,10000,100000]   (offscreen; --benchmark_filter=... as usual)
#include "AdvGrids.h"
#include "../BenchSizes.h"
#include "Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <map>
#include <memory>

namespace {

constexpr int Columns = 12;

struct BenchGrid {
    std::unique_ptr<QWidget> window;
    TAdvStringGrid *grid = nullptr;
    QImage canvas;
};

// The grids of the paint benchmarks, one per row count, filled once. Owned by main, so they
// go before the application object does.
std::map<int, std::unique_ptr<BenchGrid>> *g_grids = nullptr;

// An entry grid of twelve columns, two-level titles, right-aligned numbers and a few row
// colours, on a window of its own.
TAdvStringGrid *makeGrid(QWidget *window)
{
    window->resize(1000, 700);
    TAdvStringGrid *g = new TAdvStringGrid(window);
    g->setGeometry(0, 0, 1000, 700);
    g->SetFixedCols(0);
    g->SetDefaultRowHeight(20);
    g->SetTitleColor(Qt::white);
    g->SetTitle3D(false);
    g->SetLineColor(QColor(0, 128, 0));
    g->SetOptions(g->Options() | goEditing);
    const char *captions[Columns] = {"材料编码",  "材料名称",  "规格型号",  "计量单位",  "仓位",      "批次",
                                     "入库|数量", "入库|单价", "入库|金额", "出库|数量", "出库|金额", "备注"};
    for (int c = 0; c < Columns; ++c) {
        TColumn *col = g->Columns()->Add();
        col->Title()->SetCaption(QString::fromUtf8(captions[c]));
        if (c >= 6 && c <= 10)
            col->SetAlignment(Qt::AlignRight);
    }
    g->SetColCount(Columns);
    return g;
}

void fillRows(TAdvStringGrid *g, int rows)
{
    g->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g->SetCells(0, r, QStringLiteral("0101%1").arg(r % 10000, 4, 10, QLatin1Char('0')));
        g->SetCells(1, r, QStringLiteral("钢板 Q235 第%1批").arg(r));
        g->SetCells(2, r, QStringLiteral("6*1500*6000"));
        g->SetCells(3, r, QStringLiteral("吨"));
        g->SetCells(4, r, QStringLiteral("A-%1").arg(r % 40));
        g->SetCells(5, r, QStringLiteral("P%1").arg(r));
        g->SetCells(6, r, QString::number(r % 97 + 0.5, 'f', 2));
        g->SetCells(7, r, QStringLiteral("4,250.00"));
        g->SetCells(8, r, QString::number((r % 97 + 0.5) * 4250.0, 'f', 2));
        g->SetCells(9, r, QString::number(r % 13, 'f', 2));
        g->SetCells(10, r, QString::number((r % 13) * 4250.0, 'f', 2));
        if (r % 7 == 0)
            g->SetCells(11, r, QStringLiteral("质检合格"));
        if (r % 50 == 0)
            g->SetRowColor(r, QColor(0xFF, 0xF2, 0xCC));
    }
}

BenchGrid &gridWithRows(int rows)
{
    auto &slot = (*g_grids)[rows];
    if (slot)
        return *slot;
    slot = std::make_unique<BenchGrid>();
    slot->window = std::make_unique<QWidget>();
    TAdvStringGrid *g = makeGrid(slot->window.get());
    fillRows(g, rows);
    slot->window->show();
    QApplication::processEvents();
    slot->grid = g;
    slot->canvas = QImage(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint settles the title row; it is not measured.
    g->viewport()->render(&slot->canvas);
    return *slot;
}

void paintScreen(BenchGrid &b)
{
    b.grid->viewport()->render(&b.canvas);
    benchmark::ClobberMemory();
}

// One full screen painted with the first rows in view.
void BM_PaintScreenTop(benchmark::State &state)
{
    BenchGrid &b = gridWithRows(int(state.range(0)));
    b.grid->SetTopRow(1);
    for (auto _ : state)
        paintScreen(b);
    state.counters["rows_in_view"] = b.grid->VisibleRowCount();
}

// One full screen painted in the middle of the rows.
void BM_PaintScreenMiddle(benchmark::State &state)
{
    BenchGrid &b = gridWithRows(int(state.range(0)));
    b.grid->SetTopRow(int(state.range(0)) / 2);
    for (auto _ : state)
        paintScreen(b);
    b.grid->SetTopRow(1);
}

// Page Down as the keyboard gives it, and the screen painted again, page after page.
void BM_PageDownAndPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    BenchGrid &b = gridWithRows(rows);
    TAdvStringGrid *g = b.grid;
    g->SetRow(1);
    g->SetTopRow(1);
    for (auto _ : state) {
        int key = Qt::Key_PageDown;
        g->KeyDown(key, Qt::NoModifier);
        if (g->Row() >= rows) {
            int home = Qt::Key_Home;
            g->KeyDown(home, Qt::ControlModifier);
        }
        paintScreen(b);
    }
}

// Page Up through the scroll bar, one page of cells per step, and the screen painted again.
void BM_ScrollBarPageAndPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    BenchGrid &b = gridWithRows(rows);
    TAdvStringGrid *g = b.grid;
    g->SetTopRow(rows / 2);
    for (auto _ : state) {
        g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        if (g->TopRow() <= 1)
            g->SetTopRow(rows / 2);
        paintScreen(b);
    }
    g->SetTopRow(1);
}

// Filling a shown grid with its rows, as a query window fills its result grid.
void BM_FillRows(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        TAdvStringGrid *g = makeGrid(window.get());
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        fillRows(g, rows);
        g->viewport()->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The ledger windows add their lines one by one with AppendRow and fill them: the cost
// of one line on a shown grid that already holds the given number of rows.
void BM_AppendRowAndFill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QWidget window;
    window.resize(1000, 700);
    TAdvStringGrid *g = new TAdvStringGrid(&window);
    g->setGeometry(0, 0, 1000, 700);
    g->SetFixedCols(0);
    g->SetColCount(Columns);
    g->SetRowCount(rows);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        g->AppendRow();
        const int r = g->RowCount() - 1;
        for (int c = 0; c < Columns; ++c)
            g->SetCells(c, r, QStringLiteral("1,234.56"));
        if (g->RowCount() > rows + 2000) {
            state.PauseTiming();
            g->SetRowCount(rows);
            state.ResumeTiming();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::map<int, std::unique_ptr<BenchGrid>> grids;
    g_grids = &grids;
    const std::vector<long> sizes = benchSizes(argc, argv, {1000, 10000, 100000});
    const std::pair<const char *, void (*)(benchmark::State &)> benches[] = {
        {"BM_FillRows", BM_FillRows},
        {"BM_AppendRowAndFill", BM_AppendRowAndFill},
        {"BM_PaintScreenTop", BM_PaintScreenTop},
        {"BM_PaintScreenMiddle", BM_PaintScreenMiddle},
        {"BM_PageDownAndPaint", BM_PageDownAndPaint},
        {"BM_ScrollBarPageAndPaint", BM_ScrollBarPageAndPaint},
    };
    for (const auto &[name, fn] : benches) {
        auto *b = benchmark::RegisterBenchmark(name, fn);
        for (long n : sizes)
            b->Arg(n);
        b->Unit(std::string(name) == "BM_FillRows" ? benchmark::kMillisecond : benchmark::kMicrosecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    grids.clear();
    return 0;
}
