// The purchasing windows driven as a clerk drives them: the order browse steps, refuses and
// deletes, its drill-down form keeps only the print keys, the openers log once, and the
// print grids hold what the printed order shows.
#include "PurchaseTestSupport.h"

#include "AdvGrids.h"
#include "MDIInput_new.h"
#include "frm_IndentInput.h"
#include "frm_MDIMain.h"
#include "frm_MoneyBillInput.h"
#include "frm_StockInvoiceInput.h"
#include "frm_IndentQuery.h"
#include "frm_SearchCondition.h"
#include "frm_Selectdjh.h"
#include "fun_SQLPublic.h"
#include "frm_StockInvoiceQuery.h"
#include "fun_BillLedger.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>
#include <QMdiSubWindow>
#include <functional>
#include <memory>

using purchtest::PurchaseDbTest;

namespace {

// Every case starts from the same stock of data: orders 00000001 to 00000003, each with a line of
// 2 for 20 and a line of 1 for 5, so each order totals 25.00. The expected figures below rest on
// these numbers, and a change here moves them in several cases at once.
class PurchaseWindows : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the database is touched.
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        // The name is what the browse shows as the order's maker. The empty f_ckbm leaves the
        // orders unrestricted; setting it to '02' is how a later case gets a browse with nothing
        // in it.
        main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员',f_ckbm='' where f_czybm='ADMIN'"));
        for (const char *n : {"00000001", "00000002", "00000003"}) {
            TInStoreRecords b = bill({orderLine(QString::fromLatin1(n), QStringLiteral("01"), QStringLiteral("001"), 2, 20),
                                      orderLine(QString::fromLatin1(n), QStringLiteral("01"), QStringLiteral("002"), 1, 5)});
            // The orders are saved through the program's own save, not by plain inserts, so what
            // the windows read and delete is what an entry would have left.
            ASSERT_TRUE(SaveIndentBill(MainConnection(), b, {}).ok());
        }
    }
    void TearDown() override
    {
        // Windows a failed case left open are deleted before the base takes its part down.
        // Deleting a null pointer does nothing, so a case that closed its window already needs no
        // check.
        delete frmIndentQuery.data();
        delete frmStockInvoicequery.data();
        g_bLocateOrder = false;
        g_sDBName.clear();
        PurchaseDbTest::TearDown();
    }
    // The press is sent straight to the widget and handled before the call returns, so the next
    // line can check the result. Only a press is sent, with no text and no release, which is
    // enough for command keys but not for typing.
    static void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
    }
};

TEST_P(PurchaseWindows, OrderBrowseStepsDeletesAndReportsTheEnds)
{
    mvtest::DialogScript script;
    // The browse opens on the highest number, so the first step down already meets the end.
    OpenIndentQueryForm(QStringLiteral("020402"));
    ASSERT_TRUE(frmIndentQuery);
    TfrmIndentQuery *w = frmIndentQuery;
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    // Cells takes the column first, then the row. The first order line is in row 1 here, while the
    // print grids further down have it in row 0.
    EXPECT_EQ(w->sgdinput->Cells(0, 1), QStringLiteral("材料001"));
    EXPECT_EQ(w->sgdinput->Cells(3, 2), QStringLiteral("1.00"));
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("25.00"));
    EXPECT_EQ(w->edtgys->text(), QStringLiteral("甲供应商"));
    EXPECT_EQ(w->edtdhzq->text(), QStringLiteral("5"));
    EXPECT_EQ(w->labzdr->text(), QStringLiteral("管理员"));

    script.always(mv::IDOK);
    key(w->edtbm, Qt::Key_PageDown);
    // value(0) gives an empty string when no message came, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(script.texts().value(0), QStringLiteral("已经到达最末张单据！"));
    key(w->edtbm, Qt::Key_Home);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000001"));
    key(w->edtbm, Qt::Key_PageUp);
    EXPECT_EQ(script.texts().value(1), QStringLiteral("已经到达第一张单据！"));
    key(w->edtbm, Qt::Key_End);
    key(w->edtbm, Qt::Key_PageUp);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    // Only the two steps past an end brought a message; Home, End and the step from 00000003 to
    // 00000002 brought none.
    EXPECT_EQ(script.count(), 2);

    // Another operator may not delete; the maker deletes and the next lower order shows.
    g_sOperatorCode = QStringLiteral("OP9");
    // The order was saved under ADMIN, so changing the operator code alone is enough to be
    // refused. The code is put back right after, because the delete that follows depends on it.
    w->btnDeleteBillClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("你无权对该单据删除"));
    g_sOperatorCode = QStringLiteral("ADMIN");
    // A second script starts its own list of messages, so the question is its text 0 whatever the
    // first script has collected.
    mvtest::DialogScript yes;
    yes.answer(mv::IDYES);
    key(w->edtbm, Qt::Key_End);
    key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(yes.texts().value(0), QStringLiteral("是否确认删除该单据?"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    // A delete marks rows and does not remove them: both lines of the order are still in the table
    // with f_scbz '1'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh='00000003' and f_scbz='1'")), 2);

    // A period other than the current one is never deleted from.
    w->FPeriod = QStringLiteral("202212");
    mvtest::DialogScript refused;
    refused.always(mv::IDOK);
    w->btnDeleteBillClick();
    EXPECT_EQ(refused.captions().value(0), QStringLiteral("删除失败"));
    w->FPeriod = purchtest::kPeriod;
    key(w->edtbm, Qt::Key_Escape);
    EXPECT_FALSE(frmIndentQuery);
    // One opening and one closing leave one log row, with f_tcsj filled by the time the window has
    // gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020402' and f_tcsj<>''")), 1);
}

// 删单 of an order another desktop changed after the browse showed it: refused with the
// message of a bill changed meanwhile before the question, nothing deleted, the order still shown as it was; shown
// again, it is deleted.
TEST_P(PurchaseWindows, ADeleteOfAnOrderChangedMeanwhileIsRefusedAndTheOrderStaysShown)
{
    OpenIndentQueryForm(QStringLiteral("020402"));
    ASSERT_TRUE(frmIndentQuery);
    TfrmIndentQuery *w = frmIndentQuery;
    ASSERT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    {
        // The second connection plays the other desktop. The scope is declared after it and so
        // ends first, and the window's delete below runs on the first connection again.
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        // The other desktop turns the order into one line of 9 for 90, so the total tells the two
        // states apart: 25.00 is what was read before, 90.00 is what is stored now.
        ASSERT_TRUE(SaveIndentBill(MainConnection(),
                                   bill({orderLine(QStringLiteral("00000003"), QStringLiteral("01"), QStringLiteral("001"), 9, 90)}),
                                   purchtest::changing(pkIndent, QStringLiteral("00000003")))
                        .ok());
    }
    // Taken after the other desktop's save, so a difference found later can come only from the
    // refused delete.
    const purchtest::Snapshot before = snapshot();
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        // The whole list of messages is compared, so a question asked before or after the refusal
        // would fail the case too.
        key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
        // Told before the question, as the maker's refusal is.
        EXPECT_EQ(script.texts(), QStringList{StaleRecordMessage()});
    }
    expectSame(before, snapshot(), QStringLiteral("refused delete"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("25.00")) << "the order as the window showed it";

    // End reads the order again even though it is already the last one, and the delete is then
    // measured against the fresh state and goes through.
    key(w->edtbm, Qt::Key_End);
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("90.00"));
    mvtest::DialogScript yes;
    yes.answer(mv::IDYES);
    key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh='00000003' and f_scbz='0'")), 0);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
}

TEST_P(PurchaseWindows, DrillDownKeepsOnlyThePrintKeysAndLogsNothing)
{
    mvtest::DialogScript script;
    OpenIndentQueryAtBill(purchtest::kPeriod, QStringLiteral("00000002"));
    EXPECT_FALSE(frmIndentQuery) << "the menu's window is another one";
    EXPECT_FALSE(g_bLocateOrder);
    TfrmIndentQuery *w = nullptr;
    // No global pointer holds the drill-down window, so it is looked for among the top-level
    // widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *q = qobject_cast<TfrmIndentQuery *>(top))
            w = q;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_TRUE(w->btnNext->isHidden() || !w->btnNext->isEnabled());
    key(w->edtbm, Qt::Key_PageDown);
    key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    // The step and the delete are ignored silently: neither a refusal nor a question appears,
    // unlike the same keys in the menu's window.
    EXPECT_TRUE(script.empty());
    QPointer<TfrmIndentQuery> alive(w);
    key(w->edtbm, Qt::Key_Escape);
    // Nothing runs an event loop here, so a deletion put off with deleteLater would stay pending;
    // sending those events by hand lets the QPointer turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    // The menu's window leaves a row in this table; the drill-down must leave none, even after it
    // has been closed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz")), 0);
}

TEST_P(PurchaseWindows, AnOrderOfNoQualifyingBillShowsItsMessage)
{
    // The fixture's orders are all made with '01', so an operator bound to '02' matches none of
    // them.
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='02' where f_czybm='ADMIN'"));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    OpenIndentQueryForm(QStringLiteral("020402"));
    ASSERT_TRUE(frmIndentQuery);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("当前查询业务期内没有符合条件的记录！"));
    EXPECT_TRUE(frmIndentQuery->edtdjh->text().isEmpty());
    // An empty browse still lets the preview be called; it must answer with its own message, the
    // second one after that of the opening.
    frmIndentQuery->btnPreviewClick();
    EXPECT_EQ(script.texts().value(1), QStringLiteral("没有数据，无法预览！"));
}

TEST_P(PurchaseWindows, PrintGridsOfAnOrder)
{
    TInStoreRecords lines;
    ASSERT_TRUE(LoadIndentLines(MainConnection(), purchtest::kPeriod, QStringLiteral("00000001"), QString(), QString(), QString(), &lines));
    // Set by hand on the loaded line only, so that the second print column has something to show;
    // the second line keeps its own value.
    lines.GetItem(0)->f_clhh = QStringLiteral("HH1");
    TIndentPrintHead head;
    head.number = QStringLiteral("00000001");
    head.year = QStringLiteral("2023");
    head.operatorCode = QStringLiteral("ADMIN");
    head.amountTotal = QStringLiteral("25.00");
    head.supplier.code = QStringLiteral("S1");
    head.supplier.bank = QStringLiteral("工行");
    head.supplier.account = QStringLiteral("123");
    head.supplier.address = QStringLiteral("北京");
    head.supplier.phone = QStringLiteral("010");
    // The builder hands over a grid the caller has to delete, hence the unique_ptr. The head is a
    // single column with one printed field to a row.
    std::unique_ptr<TStringGrid> h(BuildIndentHeadGrid(head, lines));
    ASSERT_EQ(h->RowCount(), 28);
    ASSERT_EQ(h->ColCount(), 1);
    EXPECT_EQ(h->Cells(0, 0), QStringLiteral("00000001"));
    EXPECT_EQ(h->Cells(0, 4), QStringLiteral("ADMIN"));
    // The head's 25.00 is the amount without tax: at 13 per cent the tax is 3.25 and the sum
    // 28.25.
    EXPECT_EQ(h->Cells(0, 16), QStringLiteral("价税总计：28.25"));
    EXPECT_EQ(h->Cells(0, 17), QStringLiteral("去税总计：25.00"));
    EXPECT_EQ(h->Cells(0, 18), QStringLiteral("税金总计：3.25"));
    EXPECT_EQ(h->Cells(0, 20), QStringLiteral("S1"));
    EXPECT_EQ(h->Cells(0, 23), QStringLiteral("工行，123"));
    EXPECT_EQ(h->Cells(0, 25), QStringLiteral("北京，010"));
    std::unique_ptr<TStringGrid> l(BuildIndentLineGrid(lines));
    ASSERT_EQ(l->ColCount(), 15);
    ASSERT_EQ(l->RowCount(), 2);
    // One line in print order: quantity 2.00, price and amount with tax 11.30 and 22.60, the same
    // without tax 10.00 and 20.00, then the rate 13 and the tax 2.60, which is 22.60 less 20.00.
    const QStringList first{"001", "HH1", "", "M6", "", "材料001", "个", "2.00", "2.00", "11.30", "22.60", "10.00", "20.00", "13", "2.60"};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(l->Cells(c, 0), first[c]) << c;
}

TEST_P(PurchaseWindows, InvoiceBrowseTogglesTaxDeletesAndPrintsItsGrids)
{
    // The supplier's details are filled in before the invoices are saved and the window opened, as
    // both the window and the printed head are checked for them.
    main().run(QStringLiteral(
        "update tb202301_gysda set f_khh='工行',f_zh='88',f_dz='北京',f_dh='010',f_sh='T1',f_gyslb='甲类' where f_gysbm='S1'"));
    // FP01 comes to 150 without tax and 169.50 with 13 per cent; FP02, saved next, comes to 10 and
    // 11.30. These sums return in the totals and in the payables check at the end.
    TInStoreRecords first = bill({invoiceLine(QStringLiteral("FP01"), QStringLiteral("20230105"), QStringLiteral("01"),
                                              QStringLiteral("S1"), QStringLiteral("001"), 10, 100),
                                  invoiceLine(QStringLiteral("FP01"), QStringLiteral("20230105"), QStringLiteral("01"),
                                              QStringLiteral("S1"), QStringLiteral("002"), 2, 50)});
    ASSERT_TRUE(SaveStockInvoice(MainConnection(), first, {}).ok());
    ASSERT_TRUE(SaveStockInvoice(MainConnection(),
                                 bill({invoiceLine(QStringLiteral("FP02"), QStringLiteral("20230106"), QStringLiteral("01"),
                                                   QStringLiteral("S1"), QStringLiteral("001"), 1, 10)}),
                                 {})
                    .ok());
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    OpenStockInvoiceQueryForm(QStringLiteral("020502"));
    TfrmStockInvoicequery *w = frmStockInvoicequery;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("FP02"));
    key(w->edtbmmc, Qt::Key_Home);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("FP01"));
    EXPECT_EQ(w->edtgyskhh->text(), QStringLiteral("工行，88"));
    EXPECT_EQ(w->sgdinput->Cells(4, 1), QStringLiteral("10.00"));
    EXPECT_EQ(w->sgdinput->Cells(6, 1), QStringLiteral("13"));
    // This total includes tax even while the cells show prices without it, so the switch below
    // must leave it as it is.
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("169.50"));
    EXPECT_EQ(w->labjshjbigsum->text(), AmountToChineseUpper(169.5));

    // With tax: the cells change, the total is the amount column's sum, the table does not.
    key(w->edtbmmc, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(w->sgdinput->Columns()->GetColumn(4)->Title()->Caption(), QStringLiteral("含税单价"));
    EXPECT_EQ(w->sgdinput->Cells(4, 1), QStringLiteral("11.30"));
    EXPECT_EQ(w->sgdinput->Cells(5, 2), QStringLiteral("56.50"));
    // The column's sum follows the view: 113.00 and 56.50 make 169.50, where the view without tax
    // adds up to 150.
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("169.50"));
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("169.50"));
    key(w->edtbmmc, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(w->sgdinput->Cells(5, 2), QStringLiteral("50.00"));
    // The stored line still has amount 100 and price 10 after switching there and back, so the
    // switch is a matter of display only.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_jhfp where f_djh='FP01' and f_je=100 and f_dj=10")), 1);

    TInvoicePrintHead head;
    head.supplier = TPrintSupplier::Of(w->FLines);
    head.total = w->labjshjsmallsum->text();
    head.tax = w->labsjsum->text();
    std::unique_ptr<TStringGrid> h(BuildInvoiceHeadGrid(head, w->FLines));
    ASSERT_EQ(h->RowCount(), 25);
    EXPECT_EQ(h->Cells(0, 6), QStringLiteral("甲类"));
    EXPECT_EQ(h->Cells(0, 9), QStringLiteral("北京，010"));
    EXPECT_EQ(h->Cells(0, 19), QStringLiteral("价税总计：169.50"));
    EXPECT_EQ(h->Cells(0, 20), QStringLiteral("去税总计：150.00"));
    EXPECT_EQ(h->Cells(0, 21), QStringLiteral("税金总计：19.50"));
    std::unique_ptr<TStringGrid> l(BuildInvoiceLineGrid(w->FLines));
    ASSERT_EQ(l->ColCount(), 15);
    // Row 1 is the second line: 50 for 2 gives 25.00 without tax and 28.25 with it, and the tax is
    // 56.50 less 50.00.
    const QStringList second{"002", "", "", "M6", "", "材料002", "个", "2.00", "2.00", "28.25", "56.50", "25.00", "50.00", "13", "6.50"};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(l->Cells(c, 1), second[c]) << c;

    // A delete that a missing payables row refuses keeps the invoice shown; then it goes.
    main().run(QStringLiteral("delete from tb202301_yfrhj where f_rq='20230105'"));
    // One yes is queued for the question; the failure message after it falls to the standing OK
    // set when the script was made.
    script.answer(mv::IDYES);
    w->btndel->click();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("删除失败！退回应付帐款日合计（结算）出错！")));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("FP01"));
    // The ledger row of FP01 is still there, so the failed payables step left no half-done delete
    // behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx where f_djh='FP01'")), 1);
    // Puts back the day's row with FP01's 169.5, which gives the delete something to take the
    // amount from.
    main().run(
        QStringLiteral("insert into tb202301_yfrhj(f_rq,f_bmbm,f_gysbm,f_brrkje,f_brfpje,f_brfk) values('20230105','01','S1',0,169.5,0)"));
    script.answer(mv::IDYES);
    w->btndel->click();
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("FP02"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx where f_djh='FP01'")), 0);
    // With FP01 taken back only FP02's 11.30 is left. The column is compared with a tolerance
    // because it is read as a double.
    EXPECT_NEAR(value(QStringLiteral("select f_jhfpje from tb202301_yfyhj")).toDouble(), 11.3, 1e-9);
}

TEST_P(PurchaseWindows, OrderBrowseFindsAcrossPeriodsAndPrintsARange)
{
    ASSERT_TRUE(CreatePeriodTables(QStringLiteral("202212"), main()));
    // The search goes by dates, so the earlier period needs its own first and last day here; its
    // tables alone would not tie December dates to 202212.
    main().run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values('202212','20221201','20221231')"));
    main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq='202301'"));
    main().run(QStringLiteral("insert into "
                              "tb202212_cgddmx(f_djh,f_dnxh,f_gysbm,f_ddrq,f_dhrq,f_ckbm,f_bmbm,f_clbm,f_rklxbm,f_cwbm,f_sl,f_bzsl,f_jldw,"
                              "f_dj,f_je,f_clsl,f_rkbz,f_zdrbm,f_ywybm,f_bz,f_scbz) "
                              "values('OLD1',1,'S1','20221210','20221210','01','01','001','','',1,1,'个',3,3,13,0,'ADMIN','','','0')"));
    mvtest::DialogScript script;
    OpenIndentQueryForm(QStringLiteral("020402"));
    TfrmIndentQuery *w = frmIndentQuery;
    ASSERT_TRUE(w);
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<Tfrmsearchcondition *>(r.dialog);
        EXPECT_TRUE(d);
        if (d) {
            // The range covers parts of two periods, and the number is typed with blanks around
            // it. The browse must still find OLD1 and move its period to 202212.
            d->edtDjrqBegin->setText(QStringLiteral("2022.12.01"));
            d->edtDjrqEnd->setText(QStringLiteral("2023.01.31"));
            d->edtBillNo->setText(QStringLiteral(" OLD1 "));
        }
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    key(w->edtbm, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(w->FPeriod, QStringLiteral("202212"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("OLD1"));
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("3.00"));
    script.always(mv::IDOK);
    w->btnDeleteBillClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("正在删除的采购订单不在当前期内，不能对其进行删除操作！"));

    // A backwards range prints the live orders of the current period; deleted ones are left out.
    ASSERT_TRUE(purchtest::deleteLoaded(pkIndent, QStringLiteral("00000002")).ok());
    mvtest::DialogScript batch;
    QStringList printed;
    batch.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<TfrmSelectdjh *>(r.dialog);
        EXPECT_TRUE(d);
        if (d) {
            d->EdtDjh1->setText(QStringLiteral("00000003"));
            d->EdtDjh2->setText(QStringLiteral("00000001"));
        }
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // Two replies for the two orders expected to print. Each notes which order the window shows at
    // the moment its print dialog opens, then cancels, so nothing is printed.
    for (int i = 0; i < 2; ++i)
        batch.answerWith([&printed, w](const mv::DialogRequest &r) {
            printed << r.caption + QLatin1Char(':') + w->edtdjh->text();
            return mv::DialogReply{QDialog::Rejected, {}};
        });
    w->ToolButton1->click();
    // Entered as 00000003 to 00000001, the range is still printed upwards, and 00000002 is missing
    // because it was deleted.
    EXPECT_EQ(printed, QStringList({QStringLiteral("票据打印:00000001"), QStringLiteral("票据打印:00000003")}));
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->FPeriod, QStringLiteral("202212")) << "the browse position stays";
}

// The order, invoice, payment and receipt entry windows open in a frame of their paper
// form's size, with a minimise button and no maximise button, as the stock bills do.
TEST_P(PurchaseWindows, EntryWindowsOpenInAFixedFrameWithoutMaximise)
{
    // The entry windows need a real main window here, since the frame under test is the one it
    // puts around each of them.
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    // Each window is fetched by a function, called after its opener has run; a plain pointer
    // stored in the table would be read before the window exists.
    const std::pair<void (*)(const QString &), std::function<QWidget *()>> entries[] = {
        {&OpenIndentInputForm, [] { return static_cast<QWidget *>(frmIndentInput.data()); }},
        {&OpenStockInvoiceInputForm, [] { return static_cast<QWidget *>(frmStockInvoiceInput.data()); }},
        {&OpenPaymentBillInputForm, [] { return static_cast<QWidget *>(frmPaymentbillinput.data()); }},
        {&OpenGatheringBillInputForm, [] { return static_cast<QWidget *>(frmgatheringbillinput.data()); }}};
    mvtest::DialogScript script;
    script.always(mv::IDOK); // a server desktop's number notice
    for (const auto &[open, window] : entries) {
        open(QString());
        QWidget *form = window();
        ASSERT_NE(form, nullptr);
        const QMdiSubWindow *frame = mainWindow->SubWindowOf(form);
        ASSERT_NE(frame, nullptr) << form->windowTitle().toStdString();
        EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint) << form->windowTitle().toStdString();
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint) << form->windowTitle().toStdString();
        // Equal smallest and largest sizes are what make the frame fixed: it cannot be resized by
        // its border either.
        EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << form->windowTitle().toStdString();
    }
    mainWindow->CloseWithoutQuestion();
}

} // namespace

// TEST_P cases run only once their suite is instantiated with parameters, so the cases above
// depend on this line.
MORVANE_DB_SUITE(PurchaseWindows);
