// The purchasing windows driven as a clerk drives them: the order browse steps, refuses and
// deletes, its drill-down form keeps only the print keys, the openers log once, and the
// print grids hold what the printed order shows.
#include "PurchaseTestSupport.h"

#include "AdvGrids.h"
#include "MDIInput_new.h"
#include "frm_IndentQuery.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>

using purchtest::PurchaseDbTest;

namespace {

class PurchaseWindows : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        main().run(QStringLiteral("update tb202301_czyda set f_czymc='管理员',f_ckbm='' where f_czybm='ADMIN'"));
        for (const char *n : {"00000001", "00000002", "00000003"}) {
            TInStoreRecords b = bill({orderLine(QString::fromLatin1(n), QStringLiteral("01"), QStringLiteral("001"), 2, 20),
                                      orderLine(QString::fromLatin1(n), QStringLiteral("01"), QStringLiteral("002"), 1, 5)});
            ASSERT_TRUE(SaveIndentBill(b, {}).ok());
        }
    }
    void TearDown() override
    {
        delete frmIndentQuery.data();
        g_bLocateOrder = false;
        g_sDBName.clear();
        PurchaseDbTest::TearDown();
    }
    static void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
    }
};

TEST_P(PurchaseWindows, OrderBrowseStepsDeletesAndReportsTheEnds)
{
    mvtest::DialogScript script;
    OpenIndentQueryForm(QStringLiteral("020402"));
    ASSERT_TRUE(frmIndentQuery);
    TfrmIndentQuery *w = frmIndentQuery;
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    EXPECT_EQ(w->sgdinput->Cells(0, 1), QStringLiteral("材料001"));
    EXPECT_EQ(w->sgdinput->Cells(3, 2), QStringLiteral("1.00"));
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("25.00"));
    EXPECT_EQ(w->edtgys->text(), QStringLiteral("甲供应商"));
    EXPECT_EQ(w->edtdhzq->text(), QStringLiteral("5"));
    EXPECT_EQ(w->labzdr->text(), QStringLiteral("管理员"));

    script.always(mv::IDOK);
    key(w->edtbm, Qt::Key_PageDown);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("已经到达最末张单据！"));
    key(w->edtbm, Qt::Key_Home);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000001"));
    key(w->edtbm, Qt::Key_PageUp);
    EXPECT_EQ(script.texts().value(1), QStringLiteral("已经到达第一张单据！"));
    key(w->edtbm, Qt::Key_End);
    key(w->edtbm, Qt::Key_PageUp);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_EQ(script.count(), 2);

    // Another operator may not delete; the maker deletes and the next lower order shows.
    g_sOperatorCode = QStringLiteral("OP9");
    w->btnDeleteBillClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("你无权对该单据删除"));
    g_sOperatorCode = QStringLiteral("ADMIN");
    mvtest::DialogScript yes;
    yes.answer(mv::IDYES);
    key(w->edtbm, Qt::Key_End);
    key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(yes.texts().value(0), QStringLiteral("是否确认删除该单据?"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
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
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020402' and f_tcsj<>''")), 1);
}

TEST_P(PurchaseWindows, DrillDownKeepsOnlyThePrintKeysAndLogsNothing)
{
    mvtest::DialogScript script;
    OpenIndentQueryAtBill(purchtest::kPeriod, QStringLiteral("00000002"));
    TfrmIndentQuery *w = frmIndentQuery;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_TRUE(w->btnNext->isHidden() || !w->btnNext->isEnabled());
    key(w->edtbm, Qt::Key_PageDown);
    key(w->edtbm, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_TRUE(script.empty());
    key(w->edtbm, Qt::Key_Escape);
    EXPECT_FALSE(g_bLocateOrder);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz")), 0);
}

TEST_P(PurchaseWindows, AnOrderOfNoQualifyingBillShowsItsMessage)
{
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='02' where f_czybm='ADMIN'"));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    OpenIndentQueryForm(QStringLiteral("020402"));
    ASSERT_TRUE(frmIndentQuery);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("当前查询业务期内没有符合条件的记录！"));
    EXPECT_TRUE(frmIndentQuery->edtdjh->text().isEmpty());
    frmIndentQuery->btnPreviewClick();
    EXPECT_EQ(script.texts().value(1), QStringLiteral("没有数据，无法预览！"));
}

TEST_P(PurchaseWindows, PrintGridsOfAnOrder)
{
    TInStoreRecords lines;
    ASSERT_TRUE(LoadIndentLines(purchtest::kPeriod, QStringLiteral("00000001"), QString(), QString(), QString(), &lines));
    lines.GetItem(0)->f_clhh = QStringLiteral("HH1");
    TIndentPrintHead head;
    head.number = QStringLiteral("00000001");
    head.year = QStringLiteral("2023");
    head.operatorCode = QStringLiteral("ADMIN");
    head.amountTotal = QStringLiteral("25.00");
    head.supplierCode = QStringLiteral("S1");
    head.bank = QStringLiteral("工行");
    head.account = QStringLiteral("123");
    head.address = QStringLiteral("北京");
    head.phone = QStringLiteral("010");
    std::unique_ptr<TStringGrid> h(BuildIndentHeadGrid(head, lines));
    ASSERT_EQ(h->RowCount(), 28);
    ASSERT_EQ(h->ColCount(), 1);
    EXPECT_EQ(h->Cells(0, 0), QStringLiteral("00000001"));
    EXPECT_EQ(h->Cells(0, 4), QStringLiteral("ADMIN"));
    EXPECT_EQ(h->Cells(0, 16), QStringLiteral("价税总计：28.25"));
    EXPECT_EQ(h->Cells(0, 17), QStringLiteral("去税总计：25.00"));
    EXPECT_EQ(h->Cells(0, 18), QStringLiteral("税金总计：3.25"));
    EXPECT_EQ(h->Cells(0, 20), QStringLiteral("S1"));
    EXPECT_EQ(h->Cells(0, 23), QStringLiteral("工行，123"));
    EXPECT_EQ(h->Cells(0, 25), QStringLiteral("北京，010"));
    std::unique_ptr<TStringGrid> l(BuildIndentLineGrid(lines));
    ASSERT_EQ(l->ColCount(), 15);
    ASSERT_EQ(l->RowCount(), 2);
    const QStringList first{"001", "HH1", "", "M6", "", "材料001", "个", "2.00", "2.00", "11.30", "22.60", "10.00", "20.00", "13", "2.60"};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(l->Cells(c, 0), first[c]) << c;
}

} // namespace

MORVANE_DB_SUITE(PurchaseWindows);
