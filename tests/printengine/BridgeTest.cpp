// The main program's grid-print bridge: grids, queries and data grids handed to the engine
// through the carrier, with head and foot lines, the ledgers' title layouts and the
// program's own scheme tables.
#include "PrintTestSupport.h"

#include "AdvGrids.h"
#include "cls_Lantra.h"
#include "dmd_DataModule.h"
#include "frmPreview.h"
#include "frmPrint.h"
#include "frmPrn.h"
#include "fun_SQLPublic.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

using namespace lantra;

namespace {

class BridgeTest : public printtest::PrintDbTest {
protected:
    // SetUp makes the scheme tables itself with CreatePrintTables, over the connection of the
    // program.
    bool makesSchemeTables() const override { return false; }

    void SetUp() override
    {
        printtest::PrintDbTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's SetUp, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The data module must exist before anything goes through DM, and the bridge tests reach
        // the database through DM->g_conn.
        m_dm = std::make_unique<TDM>();
        QString error;
        if (kind() == mv::DbKind::Sqlite) {
            ASSERT_TRUE(DM->g_conn.openFile(databaseName(), &error)) << error.toStdString();
        } else {
            const mv::ServerParams p = serverParams(databaseName());
            ASSERT_TRUE(DM->g_conn.openServer(p, &error)) << error.toStdString();
        }
        // The tables can only be made once the connection is open.
        ASSERT_TRUE(CreatePrintTables(DM->g_conn));
    }

    void TearDown() override
    {
        // The data module and its connection go first, while the database of the base fixture is
        // still there.
        m_dm.reset();
        printtest::PrintDbTest::TearDown();
    }

    // The material ledger's grid: thirteen columns under two-line titles, a row per entry.
    static std::unique_ptr<TAdvStringGrid> ledgerGrid(int rows)
    {
        auto grid = std::make_unique<TAdvStringGrid>();
        // The bar splits a title into its upper and lower line. Neighbours with the same upper
        // part form a group, such as the three columns under 增加.
        const QStringList titles = {"2023年|月", "2023年|日", "凭证号",    "摘要",      "增加|数量", "增加|单价", "增加|金额",
                                    "减少|数量", "减少|单价", "减少|金额", "结余|数量", "结余|单价", "结余|金额"};
        for (const QString &t : titles) {
            TColumn *c = grid->Columns()->Add();
            c->Title()->SetCaption(t);
            // The position is looked up by text, which works because no title occurs twice. The
            // columns from 4 on hold numbers and stand at the right.
            c->SetAlignment(titles.indexOf(t) >= 4 ? Qt::AlignRight : Qt::AlignLeft);
        }
        // Row 0 holds the titles, so the entries run from 1 to rows.
        grid->SetRowCount(rows + 1);
        for (int c = 0; c < titles.size(); ++c)
            grid->SetColWidths(c, c == 3 ? 120 : 60);
        for (int r = 1; r <= rows; ++r) {
            grid->SetCells(0, r, QStringLiteral("01"));
            grid->SetCells(1, r, QString::number(r));
            // The number is padded to four digits, so row 1 gives R0001.
            grid->SetCells(2, r, QStringLiteral("R%1").arg(r, 4, 10, QChar('0')));
            grid->SetCells(3, r, QStringLiteral("入库第%1笔").arg(r));
            // Each figure is row times column, so row 2 has 10 in column 5.
            for (int c = 4; c < titles.size(); ++c)
                grid->SetCells(c, r, QString::number(r * c));
        }
        return grid;
    }

    // Wraps a check so that it can answer a dialog in the script. The check runs while the preview
    // is open, that is, inside the print call, so whatever it captures by reference must live
    // until that call returns. An ASSERT in the check ends only the check, not the test.
    static std::function<mv::DialogReply(const mv::DialogRequest &)> onPreview(std::function<void(frmPreview &)> check)
    {
        return [check](const mv::DialogRequest &request) {
            mv::DialogReply reply;
            auto *preview = qobject_cast<frmPreview *>(request.dialog);
            EXPECT_NE(preview, nullptr) << "expected the preview, got " << request.caption.toStdString();
            if (preview)
                check(*preview);
            return reply;
        };
    }

    // Presses OK on either print dialog. The click runs the dialog's own handler, so the result is
    // read only after it, and the reply carries what the dialog decided rather than a fixed code.
    static mv::DialogReply confirm(const mv::DialogRequest &request)
    {
        mv::DialogReply reply;
        if (auto *dialog = qobject_cast<frmPrn *>(request.dialog)) {
            dialog->cmdOK->click();
            reply.code = dialog->result();
        } else if (auto *print = qobject_cast<frmPrint *>(request.dialog)) {
            print->cmdOK->click();
            reply.code = print->result();
        } else {
            ADD_FAILURE() << "unexpected dialog " << request.caption.toStdString();
        }
        return reply;
    }

    std::unique_ptr<TDM> m_dm;
};

// Two answers are queued: the first checks the preview and starts the print from it, the second
// confirms the dialog that this print opens while the first is still running. Both must be queued
// before PrintAdvGrid is called.
TEST_P(BridgeTest, LedgerPrintsWithTwoTitleLinesHeadsAndFoots)
{
    auto grid = ledgerGrid(40);
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("材料库存明细帐"), 1, 1);
    // The third argument becomes the alignment of the line, as the check of iAlign shows. The
    // marks in angle brackets are filled in page by page.
    bridge.AddHeadLine(QStringLiteral("第<当前页号>／<总页号>页"), 3, 2);
    bridge.AddFootLine(QStringLiteral("制表：        "), 0, 2);
    mvtest::DialogScript script;
    script.answerWith(onPreview([&](frmPreview &p) {
        clsPrint &engine = *p.PrintObject();
        // Four upper titles span several columns (2023年, 增加, 减少, 结余) and two titles have a single
        // line (凭证号, 摘要), which makes six joined areas.
        EXPECT_EQ(engine.GetMegers().size(), 6);
        ASSERT_EQ(engine.GetHeads().size(), 2);
        EXPECT_EQ(engine.GetHeads()[0].sFont, QStringLiteral("1, 0, 宋体, 14, 0, 0, 255"));
        EXPECT_EQ(engine.GetHeads()[0].dBottomDist, 14);
        EXPECT_EQ(engine.GetHeads()[1].dBottomDist, 2);
        EXPECT_EQ(engine.GetHeads()[1].iAlign, 2);
        EXPECT_EQ(engine.GetFoots()[0].dBottomDist, 6);
        EXPECT_FALSE(engine.SpRow());
        // At 30 rows a page the 40 entries need two pages: entry 30 is on the first page and entry
        // 40 on the second.
        EXPECT_EQ(engine.Rows(), 30);

        const FlexGrid &carrier = *bridge.Carrier();
        EXPECT_EQ(carrier.FixedRows(), 2);
        EXPECT_EQ(carrier.Rows(), 42) << "two title lines and every grid row once";
        EXPECT_EQ(carrier.TextMatrix(0, 4), QStringLiteral("增加"));
        EXPECT_EQ(carrier.TextMatrix(1, 4), QStringLiteral("数量"));
        EXPECT_EQ(carrier.TextMatrix(1, 2), QStringLiteral("凭证号"));
        EXPECT_EQ(carrier.TextMatrix(2, 3), QStringLiteral("入库第1笔"));
        // With two title lines, grid row r stands in carrier row r + 1, so entry 40 is in row 41.
        EXPECT_EQ(carrier.TextMatrix(41, 3), QStringLiteral("入库第40笔"));
        EXPECT_EQ(carrier.ColAlignment(4), flexAlignRightBottom);
        EXPECT_EQ(carrier.ColAlignment(3), flexAlignLeftBottom);
        EXPECT_EQ(p.totalPages(), 2);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrint"));
        // The print has to be over before the check returns, because the PDF is read right after
        // the preview closes.
        EXPECT_TRUE(printtest::waitForPrint(p));
    }));
    script.answerWith(confirm);
    bridge.PrintAdvGrid(grid.get(), 0, 0);
    EXPECT_FALSE(bridge.HasEngine()) << "the engine goes after each print";

    ASSERT_EQ(printtest::pdfPages(pdfPath()), 2);
    const QString page1 = printtest::pdfText(pdfPath(), 1, 1);
    const QString page2 = printtest::pdfText(pdfPath(), 2, 2);
    EXPECT_TRUE(page1.contains(QStringLiteral("材料库存明细帐")));
    EXPECT_TRUE(page1.contains(QStringLiteral("第1／2页")));
    EXPECT_TRUE(page2.contains(QStringLiteral("第2／2页")));
    EXPECT_EQ(page1.count(QStringLiteral("增加")), 1) << "the upper title joined over its three columns";
    EXPECT_EQ(page1.count(QStringLiteral("数量")), 3);
    EXPECT_EQ(page1.count(QStringLiteral("2023年")), 1);
    EXPECT_TRUE(page1.contains(QStringLiteral("入库第30笔")));
    EXPECT_TRUE(page2.contains(QStringLiteral("入库第40笔")));
    EXPECT_TRUE(page2.contains(QStringLiteral("制表：")));
}

TEST_P(BridgeTest, WithoutAPrinterThePrintSaysWhichFileItWentTo)
{
    // No file named: the PDF stands in for a printer this machine does not have.
    Printer::setPdfOutputFile(QString());
    if (!Printer::instance().isPdf())
        GTEST_SKIP() << "this machine has a printer";
    auto grid = ledgerGrid(3);
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("材料库存明细帐"), 1, 1);
    mvtest::DialogScript script;
    script.answerWith(&confirm);
    script.answerWith(printtest::runPrintWait);
    // The third dialog is the notice with the file name, which comes after the print dialog and
    // the wait for the print.
    script.answer(mv::IDOK);
    // With 1 as the second argument the print dialog comes at once; with 0 the preview opens
    // first.
    bridge.PrintAdvGrid(grid.get(), 1, 0);
    // An ASSERT, because the checks below take the third text and the third caption.
    ASSERT_EQ(script.count(), 3);
    const QString file = Printer::instance().outputFileName();
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // Only the folder and the start of the name are fixed, so the rest of the name is not
    // compared.
    EXPECT_TRUE(file.startsWith(QDir::current().filePath(QStringLiteral("printout/Lantra-"))));
    EXPECT_EQ(script.texts()[2], QStringLiteral("没有可用的打印机，已打印到文件：\n") + QDir::toNativeSeparators(file));
    EXPECT_EQ(script.captions()[2], QStringLiteral("提示"));
}

TEST_P(BridgeTest, StoredSchemeOfTheProgramIsApplied)
{
    // The scheme allows ten rows a page, so the 40 entries fill four pages instead of the two they
    // take without it.
    printtest::insertScheme(DM->g_conn, 0, 1, QStringLiteral("明细帐"), true, {{"F_Rows", 10}});
    // Stored columns count from 1, while grid columns count from 0: stored column 4, the wide one,
    // is 摘要 at grid column 3.
    for (int c = 1; c <= 13; ++c)
        printtest::insertColumn(DM->g_conn, 0, 1, c, c == 4 ? 40 : 15);
    auto grid = ledgerGrid(40);
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("材料库存明细帐"), 1, 1);
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrn *>(request.dialog);
        mv::DialogReply reply;
        // An ASSERT cannot be used in a lambda that returns a value, so the null case is left by
        // hand.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return reply;
        EXPECT_EQ(dialog->cmbProject->currentText(), QStringLiteral("明细帐"));
        EXPECT_EQ(dialog->TotalPages, 4) << "ten rows a table";
        // The page count is checked before this click, while the dialog is still open with the
        // stored scheme applied.
        dialog->cmdOK->click();
        reply.code = dialog->result();
        return reply;
    });
    script.answerWith(printtest::runPrintWait);
    bridge.PrintAdvGrid(grid.get(), 1, 0);
    EXPECT_EQ(printtest::pdfPages(pdfPath()), 4);
    EXPECT_TRUE(printtest::pdfText(pdfPath(), 4, 4).contains(QStringLiteral("入库第40笔")));
}

TEST_P(BridgeTest, EachPrintCarriesOnlyItsOwnLines)
{
    TAdvStringGrid empty;
    empty.SetColCount(3);
    // One title row and one row without any text: a grid like this counts as having nothing to
    // print.
    empty.SetRowCount(2);
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("不会打印"), 1, 1);
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    bridge.PrintAdvGrid(&empty, 0, -1);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有可以打印的信息")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("提示")});
    // The refused print must also drop the head line added for it. If it stayed, the next print
    // would have two heads instead of one.
    EXPECT_FALSE(bridge.HasEngine());

    auto grid = ledgerGrid(3);
    // Column 2 is 凭证号. Hiding it must not shift the columns after it, which is why 增加 is still
    // looked for at column 4.
    grid->Columns()->GetColumn(2)->SetVisible(false);
    for (const QString &title : {QStringLiteral("第一次"), QStringLiteral("第二次")}) {
        bridge.AddHeadLine(title, 1, 1);
        // The title is captured by reference, which holds because the print call below runs within
        // the same turn of the loop.
        script.answerWith(onPreview([&](frmPreview &p) {
            ASSERT_EQ(p.PrintObject()->GetHeads().size(), 1);
            EXPECT_EQ(p.PrintObject()->GetHeads()[0].sContent, title);
            EXPECT_TRUE(p.PrintObject()->GetMegers().isEmpty());
            const FlexGrid &carrier = *bridge.Carrier();
            // With -1 as the last argument the titles are not split in two lines: one fixed row,
            // no joined areas, and the upper part as the text. With 0 the same grid gets two title
            // lines.
            EXPECT_EQ(carrier.FixedRows(), 1);
            EXPECT_EQ(carrier.Rows(), 4) << "no empty row after the data";
            EXPECT_EQ(carrier.TextMatrix(0, 4), QStringLiteral("增加"));
            EXPECT_EQ(carrier.ColWidth(2), 0) << "a hidden column is carried without width";
            EXPECT_EQ(carrier.TextMatrix(1, 2), QStringLiteral("R0001"));
            EXPECT_EQ(p.totalPages(), 1);
        }));
        bridge.PrintAdvGrid(grid.get(), 0, -1);
    }
    // One notice for the empty grid and one preview for each of the two titles.
    EXPECT_EQ(script.count(), 3);
}

TEST_P(BridgeTest, QueriesPrintUnderTheirCaptions)
{
    DM->g_conn.run(QStringLiteral("create table tbdept (f_bmbm varchar(12), f_bmmc varchar(40), f_fzr varchar(20))"));
    for (int i = 1; i <= 3; ++i)
        DM->g_conn.run(QStringLiteral("insert into tbdept values (?,?,?)"),
                       {QStringLiteral("0%1").arg(i), QStringLiteral("部门%1").arg(i), QStringLiteral("张%1").arg(i)});
    TDataSet query(&DM->g_conn);
    // The order is needed because the carrier check below expects the third department in row 3.
    query.open(QStringLiteral("select f_bmbm,f_bmmc,f_fzr from tbdept order by f_bmbm"));
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("部门档案"), 1, 1);
    bridge.AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    mvtest::DialogScript script;
    script.answerWith(confirm).answerWith(printtest::runPrintWait);
    bridge.PrintQuery(query, {QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("负责人")}, 1);
    // The carrier can still be read after the print has finished.
    const FlexGrid &carrier = *bridge.Carrier();
    EXPECT_EQ(carrier.Rows(), 4);
    EXPECT_EQ(carrier.TextMatrix(3, 1), QStringLiteral("部门3"));
    const QString text = printtest::pdfText(pdfPath());
    EXPECT_TRUE(text.contains(QStringLiteral("部门档案")));
    EXPECT_TRUE(text.contains(QStringLiteral("负责人")));
    EXPECT_TRUE(text.contains(QStringLiteral("张2")));
    EXPECT_TRUE(text.contains(QStringLiteral("第1页，共1页")));

    TDataSet none(&DM->g_conn);
    none.open(QStringLiteral("select f_bmbm from tbdept where 1=0"));
    // The script goes on after its first two answers, so the notice is the last text in it.
    script.answer(mv::IDOK);
    bridge.PrintQuery(none, {QStringLiteral("部门编码")}, 0);
    EXPECT_EQ(script.texts().last(), QStringLiteral("没有可以打印的信息"));
}

TEST_P(BridgeTest, DataGridsPrintTheirColumnsAndFooter)
{
    QStandardItemModel model(5, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("材料"), QStringLiteral("批号"), QStringLiteral("金额")});
    for (int r = 0; r < 5; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("材料%1").arg(r + 1)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("P%1").arg(r + 1)));
        auto *amount = new QStandardItem(QString::number((r + 1) * 10));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.setItem(r, 2, amount);
    }
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    // One entry for each column of the model, the hidden one included; 150 is the sum of the
    // amounts 10 to 50.
    const QStringList footer = {QStringLiteral("合计"), QString(), QStringLiteral("150")};
    TLantra bridge;
    mvtest::DialogScript script;
    script.answerWith(onPreview([&](frmPreview &p) {
        const FlexGrid &carrier = *bridge.Carrier();
        EXPECT_EQ(carrier.Rows(), 7) << "titles, five records and the footer";
        EXPECT_EQ(carrier.TextMatrix(0, 2), QStringLiteral("金额"));
        EXPECT_EQ(carrier.ColWidth(1), 0);
        // The hidden column keeps its texts in the carrier and only loses its width, so column
        // numbers stay those of the model.
        EXPECT_EQ(carrier.TextMatrix(2, 1), QStringLiteral("P2"));
        EXPECT_EQ(carrier.ColAlignment(2), flexAlignRightBottom);
        // Row 0 holds the titles and rows 1 to 5 the records, so the footer is row 6.
        EXPECT_EQ(carrier.TextMatrix(6, 0), QStringLiteral("合计"));
        EXPECT_EQ(p.totalPages(), 1);
    }));
    // The footer is passed by address and must live until the call returns.
    bridge.PrintDBGridEh(&view, 0, &footer);

    QStandardItemModel empty(0, 3);
    view.setModel(&empty);
    script.answer(mv::IDOK);
    // Without records the print is refused, and no preview or print dialog is answered for it.
    bridge.PrintDBGridEh(&view, 1);
    EXPECT_EQ(script.texts().last(), QStringLiteral("没有可以打印的信息"));
}

// The stock warnings put their maker line in the head, in the title's type: it stands on a
// line of its own under the title and above the page-number line, not level with the title.
TEST_P(BridgeTest, AMakerLineInTheHeadStandsUnderTheTitle)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("材料名称"), QStringLiteral("当前库存")});
    for (int r = 0; r < 2; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("钢板%1").arg(r + 1)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("3050.00")));
    }
    QTableView view;
    view.setModel(&model);
    const QString maker = QStringLiteral("制表              ");
    TLantra bridge;
    bridge.AddHeadLine(QStringLiteral("最高库存报警"), 1, 1);
    bridge.AddHeadLine(QStringLiteral("第<当前页号>/<总页号>页"), 3, 2);
    // The maker line is added last but has to be drawn between the two others, so its place does
    // not follow from the order of the calls.
    bridge.AddHeadLine(maker, 1, 2);
    mvtest::DialogScript script;
    // The checks sit in a callback. Without this flag nothing in the test itself would tell that
    // they had run.
    bool shown = false;
    script.answerWith(onPreview([&](frmPreview &p) {
        shown = true;
        printtest::RecordingTarget page;
        // Draws page 1 into a target that records the texts and their rectangles, so positions can
        // be compared without a printer.
        p.PrintObject()->DrawPages(page, 1, 1, 1, 1.0);
        const auto *title = page.find(QStringLiteral("最高库存报警"));
        const auto *makerLine = page.find(maker);
        const auto *pageLine = page.find(QStringLiteral("第1/1页"));
        ASSERT_TRUE(title && makerLine && pageLine);
        const double k = kTwipsPerMm;
        // FormTop is in millimetres and the recorded rectangles are in twips. Positions grow
        // downwards: with the table at 40 mm, the maker line may start no higher than 26 mm and
        // the page-number line no higher than 32 mm.
        const double tableTop = p.PrintObject()->FormTop() * k;
        // The title's letters end 14 mm above the table; the maker line starts below them
        // and ends above the page-number line.
        EXPECT_GE(makerLine->rect.top(), RoundL(tableTop - 14 * k));
        EXPECT_LE(RoundL(tableTop - 8 * k), pageLine->rect.top());
        EXPECT_EQ(makerLine->rect.right(), title->rect.right()) << "still at the right margin";
    }));
    bridge.PrintDBGridEh(&view, 0);
    EXPECT_TRUE(shown);

    // Printed, the title stands alone on its line.
    bridge.AddHeadLine(QStringLiteral("最高库存报警"), 1, 1);
    // The lines have to be added again, because those of the preview went with that print.
    bridge.AddHeadLine(maker, 1, 2);
    mvtest::DialogScript print;
    print.answerWith(&confirm);
    print.answerWith(printtest::runPrintWait);
    bridge.PrintDBGridEh(&view, 1);
    // Texts at the same height come out on one line of the PDF text, so a maker line level with
    // the title would share its line.
    const QStringList lines = printtest::pdfText(pdfPath()).split(QLatin1Char('\n'));
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const QString &l) { return l.contains(QStringLiteral("最高库存报警")); });
    // Guards the dereference below, as find_if gives the end when the title is not found.
    ASSERT_NE(title, lines.end());
    EXPECT_FALSE(title->contains(QStringLiteral("制表"))) << title->toStdString();

    // The next print starts its title lines afresh.
    bridge.AddHeadLine(QStringLiteral("最低库存预警"), 1, 1);
    // Adding a line is enough to make a new engine; no print has to be started.
    ASSERT_TRUE(bridge.HasEngine());
    // The first head line is again 14 mm above the table, as in the ledger test, so no distance
    // has been carried over from the prints before.
    EXPECT_EQ(bridge.Engine().GetHeads().first().dBottomDist, 14);
}

MORVANE_DB_SUITE(BridgeTest);

} // namespace
