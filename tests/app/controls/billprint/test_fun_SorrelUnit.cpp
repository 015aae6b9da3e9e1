// The bill-print bridge: the grid text, the hand-over to the library and the grids' end.
#include "TestHarness.h"

#include "SorrelDialogs.h"
#include "SorrelFixture.h"
#include "SorrelLayout.h"
#include "dmd_DataModule.h"
#include "fun_SorrelUnit.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <memory>

using namespace sorreltest;

namespace {

// A grid that counts how many of its kind are alive.
class CountedGrid : public TStringGrid {
public:
    CountedGrid() { ++alive; }
    ~CountedGrid() override { --alive; }
    static int alive;
};
int CountedGrid::alive = 0;

TStringGrid *grid(int cols, const QList<QStringList> &rows, TStringGrid *g = new CountedGrid)
{
    g->SetColCount(cols);
    g->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g->SetCells(c, r, rows[r][c]);
    return g;
}

TEST(SerializeBillGrid, WritesCountsThenEveryCellEachFollowedByAComma)
{
    struct Case {
        const char *name;
        int cols;
        QList<QStringList> rows;
        QString text;
    } cases[] = {
        {"two cells", 2, {{QStringLiteral("A"), QStringLiteral("B")}}, QStringLiteral("2,1,A,B,")},
        {"no lines", 19, {}, QStringLiteral("19,0,")},
        {"empty cells", 2, {{QString(), QStringLiteral("x")}, {}}, QStringLiteral("2,2,,x,,,")},
        // A comma inside a cell would add a field: it is written full-width.
        {"comma in a cell", 2, {{QStringLiteral("A"), QStringLiteral("B,C")}}, QStringLiteral("2,1,A,B，C,")},
        {"Chinese text", 1, {{QStringLiteral("材料入库单")}}, QStringLiteral("1,1,材料入库单,")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TStringGrid> g(grid(c.cols, c.rows, new TStringGrid));
        EXPECT_EQ(SerializeBillGrid(g.get()), c.text);
    }
    // Only the cells inside the counts are handed on; a new grid is five by five.
    TStringGrid g;
    EXPECT_EQ(SerializeBillGrid(&g), QStringLiteral("5,5,") + QString(25, QLatin1Char(',')));
    g.SetColCount(1);
    g.SetRowCount(1);
    g.SetCells(0, 0, QStringLiteral("a"));
    g.SetCells(3, 3, QStringLiteral("hidden"));
    EXPECT_EQ(SerializeBillGrid(&g), QStringLiteral("1,1,a,"));
    g.SetColCount(4);
    g.SetRowCount(4);
    EXPECT_TRUE(SerializeBillGrid(&g).endsWith(QStringLiteral("hidden,")));
    EXPECT_EQ(SerializeBillGrid(nullptr), QStringLiteral("0,0,"));
}

class BillPrint : public SorrelDbTest {
protected:
    void SetUp() override
    {
        SorrelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's main connection on the same database.
        m_dm = std::make_unique<TDM>();
        QString error;
        bool ok;
        if (kind() == mv::DbKind::Sqlite) {
            ok = m_dm->g_conn.openFile(databaseName(), &error);
        } else {
            const mv::ServerParams p = serverParams(databaseName());
            ok = m_dm->g_conn.openServer(p, &error);
        }
        ASSERT_TRUE(ok) << error.toStdString();
        CountedGrid::alive = 0;
    }
    void TearDown() override
    {
        m_dm.reset();
        EXPECT_EQ(CountedGrid::alive, 0);
        SorrelDbTest::TearDown();
    }

    TStringGrid *headGrid()
    {
        QList<QStringList> rows;
        for (const QString &v : inStoreHead())
            rows.append({v});
        return grid(1, rows);
    }

    std::unique_ptr<TDM> m_dm;
};

TEST_P(BillPrint, InStoreBillPrintsWhereTheSeedLayoutPutsItsValues)
{
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        // The batch print finds this window by its title and presses its "确定".
        EXPECT_EQ(r.caption, QStringLiteral("票据打印"));
        auto *dialog = qobject_cast<sorrel::SorrelPrintDialog *>(r.dialog);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("确定"));
        }
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    EXPECT_TRUE(PrintBill(true, headGrid(), grid(19, inStoreLines(3)), QStringLiteral("入库单")));
    // Without a printer the print window is still asked, once, before the PDF is written.
    EXPECT_EQ(script.count(), 1);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(CountedGrid::alive, 0);
    ASSERT_TRUE(QFile::exists(m_pdf));

    const sorrel::BillLayout L = *sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    auto cell = [&](int dataNo) {
        for (const sorrel::LayoutCell &c : L.cells)
            if (c.dataNo == dataNo)
                return c.rect;
        return QRectF();
    };
    auto line = [&](int dataNo, int row) {
        for (int i = 0; i < L.columns.size(); ++i)
            if (L.columns[i].dataNo == dataNo)
                return QRectF(L.columns[i].left, L.tableRect.top() + (row + 1) * L.rowHeight(), L.columnWidth(i), L.rowHeight());
        return QRectF();
    };
    const QList<PdfWord> words = pdfWords(m_pdf);
    const struct {
        QString text;
        QRectF where;
    } expected[] = {
        {QStringLiteral("RK20240315"), cell(0)},         {QStringLiteral("2024"), cell(1)},
        {QStringLiteral("原料一库"), cell(10)},          {QStringLiteral("华北钢材有限公司"), cell(21)},
        {QStringLiteral("价税总计：1170.00"), cell(17)}, {QStringLiteral("0101001"), line(0, 0)},
        {QStringLiteral("圆钢002"), line(5, 1)},         {QStringLiteral("1002.50"), line(12, 2)},
    };
    for (const auto &e : expected) {
        const QList<PdfWord> found = findWords(words, e.text);
        ASSERT_EQ(found.size(), 1) << e.text.toStdString();
        EXPECT_TRUE(inside(found[0], e.where)) << e.text.toStdString();
    }
}

TEST_P(BillPrint, PreviewRunsToItsEndInsideTheCall)
{
    bool shown = false;
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *preview = qobject_cast<sorrel::SorrelPreviewDialog *>(r.dialog);
        EXPECT_NE(preview, nullptr);
        shown = preview && preview->pageCount() == 1;
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // A payment: no lines, a line grid of one empty cell.
    QList<QStringList> head;
    for (int i = 0; i < 24; ++i)
        head.append({QStringLiteral("P%1").arg(i)});
    EXPECT_TRUE(PrintBill(false, grid(1, head), grid(1, {{QString()}}), QStringLiteral("付款单")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(CountedGrid::alive, 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

TEST_P(BillPrint, FailuresReturnFalseAndStillFreeTheGrids)
{
    {
        // A title without a layout: the library tells the user, the bridge says false.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_FALSE(PrintBill(true, headGrid(), grid(19, inStoreLines(1)), QStringLiteral("收款单")));
        EXPECT_EQ(script.count(), 1);
        EXPECT_EQ(CountedGrid::alive, 0);
    }
    {
        // The layout tables are gone: a database error, told by the library only.
        conn().run(QStringLiteral("drop table tbPrnFormCol"));
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_FALSE(PrintBill(false, headGrid(), grid(19, inStoreLines(1)), QStringLiteral("入库单")));
        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.captions()[0], QStringLiteral("错误"));
        EXPECT_EQ(CountedGrid::alive, 0);
    }
    {
        // No data module at all.
        m_dm.reset();
        EXPECT_FALSE(PrintBill(true, headGrid(), grid(19, {}), QStringLiteral("入库单")));
        EXPECT_EQ(CountedGrid::alive, 0);
    }
    // The same grid passed twice is freed once.
    TStringGrid *both = headGrid();
    EXPECT_FALSE(PrintBill(true, both, both, QStringLiteral("入库单")));
    EXPECT_EQ(CountedGrid::alive, 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

MORVANE_DB_SUITE(BillPrint);

} // namespace
