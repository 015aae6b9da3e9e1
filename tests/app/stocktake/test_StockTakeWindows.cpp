// The stock-taking windows driven as a user drives them, offscreen: the check, the
// adjustment, the re-posting dialog and the book-stock dialog, opened by their openers'
// names where they have one.
#include "StockTakeTestSupport.h"
#include "GridTestSupport.h"

#include "MDIBillsForm.h"
#include "MDIStockTakeForm.h"
#include "frm_AfreshAccount.h"
#include "frm_CheckInventory.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MDIMain.h"
#include "frm_stocktakingdownload.h"
#include "fun_WindowOpeners.h"
#include "fun_BillLedger.h"
#include "fun_InventorySheetView.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <tuple>

using namespace stocktest;

namespace {

class StockTakeWindowTest : public StockTakeTest {
protected:
    void SetUp() override
    {
        StockTakeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        registerWindows();
        main().run(
            "insert into tb202301_pdxz(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmje,f_zmdj) values('20230120','01','A','001','',5,10,2)");
        main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                   "values('20230120','20230120','001','','00000001',1,'01','A',3,2,6,0,'0')");
    }
    void TearDown() override
    {
        for (QWidget *w : {static_cast<QWidget *>(frmCheckInventory.data()), static_cast<QWidget *>(frmInventoryMoveProLoss.data())})
            delete w;
        ClearWindowOpeners();
        StockTakeTest::TearDown();
    }
    template <class Form>
    void runGauge(Form *form)
    {
        ASSERT_TRUE(form->Timer1->isActive());
        EXPECT_FALSE(form->BitBtn1->isEnabled());
        while (form->Timer1->isActive())
            form->Timer1Timer();
        EXPECT_EQ(form->Gauge1->value(), 100);
        EXPECT_TRUE(form->BitBtn1->isEnabled());
    }
};

TEST_P(StockTakeWindowTest, TheCheckWindowRefusesEmptyInputAndRebuildsTheDifferences)
{
    for (const char *name :
         {"OpenInventoryBillSearchForm", "OpenCheckInventoryForm", "OpenInventoryMoveProLossForm", "OpenAfreshAccountForm"})
        EXPECT_TRUE(HasWindowOpener(name)) << name;
    FindWindowOpener("OpenCheckInventoryForm")("030206");
    TfrmCheckInventory *form = frmCheckInventory;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "盘点核对处理");
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    form->edtlsd->clear();
    form->BitBtn1Click();
    form->edtpdrq->clear();
    form->BitBtn1Click();
    EXPECT_EQ(script.texts(), (QStringList{"仓库不能为空", "盘点日期不能为空"}));
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0);

    form->edtpdrq->setText("2023.01.20");
    form->edtlsd->setText("01");
    // Enter in the store room goes on to the material; Enter there runs the check, as a
    // dialog's default button would.
    form->edtlsd->setFocus();
    QTest::keyClick(form->edtlsd, Qt::Key_Return);
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0);
    ASSERT_EQ(form->focusWidget(), form->edtsp);
    QTest::keyClick(form->edtsp, Qt::Key_Return);
    EXPECT_EQ(form->Timer1->interval(), 5);
    EXPECT_EQ(rows("tb202301_pdsy", "f_clbm,f_zmsl,f_spsl"), QStringList{"001|5.0000|3.0000"});
    runGauge(form);
    EXPECT_EQ(script.texts().last(), "核对完毕");
}

// Esc in any control is the window's 退出, as a dialog's cancel button would take it.
TEST_P(StockTakeWindowTest, EscInTheCheckWindowClosesIt)
{
    FindWindowOpener("OpenCheckInventoryForm")("030206");
    QPointer<TfrmCheckInventory> form = frmCheckInventory.data();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    form->edtlsd->setFocus();
    QTest::keyClick(form->edtlsd, Qt::Key_Escape);
    EXPECT_TRUE(!form || !form->isVisible());
}

TEST_P(StockTakeWindowTest, TheAdjustmentWindowChecksItsInputAsksBeforeTheOpeningAndPostsOnce)
{
    OpenInventoryMoveProLossForm("030208");
    TfrmInventoryMoveProLoss *form = frmInventoryMoveProLoss;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->edtnumber->text(), "20");
    form->edtpdrq->setText("2023.01.20");
    form->edtlsd->setText("01");
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDOK).answer(mv::IDNO).answer(mv::IDYES);
    form->edtnumber->setText("0");
    form->BitBtn1Click();
    form->edtnumber->setText("x");
    form->BitBtn1Click();
    form->edtnumber->setText("20");
    form->cbboxjzfa->setCurrentIndex(1);
    EXPECT_FALSE(form->edtnumber->isEnabled()) << "the lines per bill are for bills only";
    form->BitBtn1Click(); // No
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0);
    form->BitBtn1Click(); // Yes
    EXPECT_EQ(value("select f_qcsl from tb202301_clyhj").toDouble(), -2.0);
    script.always(mv::IDOK);
    runGauge(form);
    form->cbboxjzfa->setCurrentIndex(0);
    form->BitBtn1Click();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(script.texts(), (QStringList{"单据行数必须大于0", "请在单据行数项输入整数", "此操作将结转到期初，确信？",
                                           "此操作将结转到期初，确信？", "盘点调整完毕", "盘点损溢表内无符合调整条件的记录"}));
    EXPECT_EQ(count("select count(*) from tb202301_clsy"), 0);
}

// A loss of 2 where none is on hand, negative stock not allowed: typed and run by keys, the
// refusal is told once and nothing is written; the window can run again.
TEST_P(StockTakeWindowTest, TheAdjustmentWindowTellsTheStockRefusalAndWritesNothing)
{
    g_bNegativeStock = false;
    FindWindowOpener("OpenInventoryMoveProLossForm")("030208");
    TfrmInventoryMoveProLoss *form = frmInventoryMoveProLoss;
    ASSERT_NE(form, nullptr);
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    form->edtpdrq->setFocus();
    QTest::keyClick(form->edtpdrq, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->edtpdrq, "2023.01.20");
    QTest::keyClick(form->edtpdrq, Qt::Key_Return);
    ASSERT_EQ(form->focusWidget(), form->edtlsd);
    QTest::keyClick(form->edtlsd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->edtlsd, "01");
    // Enter through the material, the scheme (转本期损溢) and the lines per bill runs it.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(script.texts(), QStringList{"材料“材料001”的库存数量为0 小于损耗数量2，不能自动调整库存损溢！"});
    EXPECT_EQ(script.captions(), QStringList{"提示"});
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_EQ(count("select count(*) from tb202301_clsy"), 0);
    EXPECT_EQ(count("select count(*) from tb202301_clyhj"), 0);
    EXPECT_EQ(count("select count(*) from tb202301_pdsy"), 0) << "the rebuild is rolled back with the rest";
}

TEST_P(StockTakeWindowTest, TheRepostingDialogListsPeriodsTicksAllAndReports)
{
    mvtest::DialogScript script;
    QString selected;
    int kinds = 0, gauge = -1;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TfrmAfreshAccount *>(req.dialog);
        EXPECT_NE(form, nullptr);
        selected = form->cbxPhaseNo->currentText();
        form->BitBtn1Click(); // nothing ticked: an empty run
        form->BitBtn3Click();
        kinds = form->TickedKinds();
        form->BitBtn1Click();
        gauge = form->ggProgress->value();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    script.always(mv::IDOK);
    main().run("update tb202301_clyhj set f_rksl=5");
    FindWindowOpener("OpenAfreshAccountForm")("0605");
    EXPECT_EQ(selected, "202301");
    EXPECT_EQ(kinds, 31);
    EXPECT_EQ(gauge, 0);
    EXPECT_EQ(script.texts().mid(1), (QStringList{"更新数据成功！!", "更新数据成功！!"}));
    EXPECT_EQ(frmAfreshAccount, nullptr);
    EXPECT_EQ(count("select count(*) from tb202301_czrz where f_qxbm='0605'"), 0) << "no log row";
}

TEST_P(StockTakeWindowTest, TheBookStockDialogRefusesTomorrowAndDrawsToday)
{
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','A','002',4,8)");
    main().run("update tbxtjzq set f_qsrq='20230101'");
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<Tfrmstoretakingdownload *>(req.dialog);
        EXPECT_NE(form, nullptr);
        form->edtDate->setText(QDate::currentDate().addDays(1).toString("yyyy.MM.dd"));
        form->btnOkClick();
        form->edtDate->setText("2023.13.40");
        form->btnOkClick();
        form->edtDate->setText(QDate::currentDate().toString("yyyy.MM.dd"));
        form->btnOkClick();
        EXPECT_EQ(form->State(), Tfrmstoretakingdownload::rsDone);
        return mv::DialogReply{QDialog::Accepted, QString()};
    });
    script.always(mv::IDOK);
    ShowStocktakingDownloadForm();
    EXPECT_EQ(script.texts().mid(1), (QStringList{"输入的日期不能大于当前日期!", "盘点日期输入错误,请重新输入", "帐面数据已提取完毕"}));
    EXPECT_EQ(script.shown().last().icon, mv::MB_ICONINFORMATION) << "a notice with only OK asks nothing";
    EXPECT_EQ(count("select count(*) from tb202301_pdxz where f_clbm='002'"), 1);
}

MORVANE_DB_SUITE(StockTakeWindowTest);

} // namespace

// --- the count-sheet browse ------------------------------------------------------------------

#include "AdvGrids.h"
#include "frm_InventoryBillSearch.h"
#include "frm_SearchCondition.h"
#include "frm_Selectdjh.h"
#include "fun_InventorySheet.h"
#include "fun_InventorySheetView.h"
#include "fun_SearchPublic.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

class SheetBrowseTest : public StockTakeWindowTest {
protected:
    void sheet(const char *number, const char *store, const char *date = "20230110", const char *period = "202301")
    {
        main().run(QString("insert into tb") + period
                       + "_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                         "values(?,?,'001','',?,1,?,'A',2,3,6,0,'0')",
                   {date, date, number, store});
    }
    TfrmInventoryBillSearch *open()
    {
        OpenInventoryBillSearchForm("030204");
        return frmInventoryBillSearch;
    }
    void TearDown() override
    {
        delete frmInventoryBillSearch.data();
        StockTakeWindowTest::TearDown();
    }
};

TEST_P(SheetBrowseTest, StepsThroughTheSheetsOfTheOperatorsStoreRoomAndDeletes)
{
    main().run("delete from tb202301_clpd");
    sheet("00000003", "01");
    sheet("00000004", "1012");
    sheet("00000005", "0101");
    main().run("update tb202301_czyda set f_ckbm='01' where f_czybm='ADMIN'");
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDOK).answer(mv::IDNO).answer(mv::IDYES);
    TfrmInventoryBillSearch *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ShownNumber, "00000005") << "the last sheet of a store room beginning with 01";
    EXPECT_EQ(form->Sheet->edtdjh->text(), "00000005");
    EXPECT_EQ(form->Sheet->labjesum->text(), "6.00");
    EXPECT_GT(form->Sheet->sgdinput->ColWidths(8), 100) << "the hidden batch columns widen the price for four decimals";
    form->btnMaxClick();
    form->btnPriorClick();
    EXPECT_EQ(form->ShownNumber, "00000003") << "1012 is not a store room of 01";
    form->btnPriorClick();
    form->btnDelBillClick(); // No
    form->btnDelBillClick(); // Yes
    EXPECT_EQ(script.texts(), (QStringList{"已是最末号盘点表!", "已是最首号盘点表!", "确认要删除第 00000003 号盘点表吗?",
                                           "确认要删除第 00000003 号盘点表吗?"}));
    EXPECT_EQ(count("select count(*) from tb202301_clpd where f_djh='00000003' and f_scbz='1'"), 1);
    EXPECT_EQ(form->ShownNumber, "00000005");
}

TEST_P(SheetBrowseTest, FindsASheetOfAnEarlierPeriodAndRefusesToDeleteIt)
{
    main().run("update tbxtjzq set f_qsrq='20230201' where f_jzq='202301'");
    main().run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values('202212','20221201','20230131')");
    ASSERT_TRUE(CreatePeriodTables("202212", main()));
    main().run("insert into tb202212_ckda select * from tb202301_ckda");
    main().run("insert into tb202212_clda select * from tb202301_clda");
    sheet("00000077", "01", "20221215", "202212");
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<Tfrmsearchcondition *>(r.dialog);
        EXPECT_NE(d, nullptr);
        d->edtDjrqBegin->setText("2022.12.01");
        d->edtDjrqEnd->setText("2022.12.31");
        d->edtBillNo->setText("00000077");
        return mv::DialogReply{QDialog::Accepted, QString()};
    });
    script.answer(mv::IDOK); // the refused delete
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<Tfrmsearchcondition *>(r.dialog);
        if (!d)
            return mv::DialogReply{mv::IDOK, QString()};
        d->edtDjrqBegin->setText("2022.12.01");
        d->edtDjrqEnd->setText("2022.12.31");
        d->edtBillNo->setText("00000099");
        return mv::DialogReply{QDialog::Accepted, QString()};
    });
    script.always(mv::IDOK);
    TfrmInventoryBillSearch *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ShownNumber, "00000001");
    form->btnSearchClick();
    EXPECT_EQ(form->Period, "202212");
    EXPECT_EQ(form->Sheet->edtdjh->text(), "00000077");
    EXPECT_EQ(form->Sheet->ShownDate(), "20221215");
    form->btnDelBillClick();
    form->btnSearchClick();
    EXPECT_EQ(form->Sheet->edtdjh->text(), "00000077") << "not found: the sheet shown before comes back";
    EXPECT_EQ(script.texts().mid(1),
              (QStringList{"此单据已结转，不能删除！", "", "此张单据在你所选定的日期范围内不存在\r\r如需查询，请重新选定日期或单据号"}));
    EXPECT_EQ(count("select count(*) from tb202212_clpd where f_scbz='0'"), 1);
}

TEST_P(SheetBrowseTest, ADrillDownShowsOneSheetAndItsHiddenButtonsKeysDoNothing)
{
    sheet("00000002", "02");
    mvtest::DialogScript script;
    TfrmInventoryBillSearch *form = OpenInventoryDrillDown("202301", "00000002");
    ASSERT_TRUE(form->DrillDown);
    EXPECT_EQ(form->Sheet->edtdjh->text(), "00000002");
    EXPECT_TRUE(form->btnDelBill->isHidden());
    EXPECT_FALSE(form->btnPrint->isHidden());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    EXPECT_FALSE(form->FormKeyDown(&del));
    EXPECT_FALSE(form->FormKeyDown(&home));
    EXPECT_TRUE(script.empty()) << "no question, no message";
    form->close();
    EXPECT_FALSE(g_bLocateStockTaking);
    EXPECT_EQ(count("select count(*) from tb202301_czrz"), 0) << "a drill-down writes no log row";
}

TEST_P(SheetBrowseTest, BatchPrintAsksTheRangeOverTheCountSheets)
{
    mvtest::DialogScript script;
    QString table;
    script.answerWith([&](const mv::DialogRequest &r) {
        EXPECT_NE(dynamic_cast<TfrmSelectdjh *>(r.dialog), nullptr);
        table = g_sPickBillTable;
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    TfrmInventoryBillSearch *form = open();
    ASSERT_NE(form, nullptr);
    form->ToolButton1Click();
    EXPECT_EQ(table, "_clpd");
    EXPECT_EQ(form->Timer1->interval(), 500);
    EXPECT_FALSE(form->Timer1->isActive());
}

MORVANE_DB_SUITE(SheetBrowseTest);

// Ctrl+D on a count sheet that another desktop changed or deleted since the window showed it:
// that is told first and alone, no question before it, and nothing is deleted.
struct SheetMeanwhileRow {
    const char *name;
    const char *otherDesktop; // what the other desktop's connection runs
};
const SheetMeanwhileRow kSheetMeanwhileRows[] = {
    {"changed", "update tb202301_clpd set f_sl=5 where f_djh='00000003'"},
    {"deleted", "update tb202301_clpd set f_scbz='1' where f_djh='00000003'"},
};

class SheetDeleteMeanwhile : public SheetBrowseTest {};

TEST_P(SheetDeleteMeanwhile, TheChangeIsToldBeforeAnyQuestion)
{
    const SheetMeanwhileRow &row = mvtest::currentRow(kSheetMeanwhileRows);
    main().run("delete from tb202301_clpd");
    sheet("00000003", "01");
    TfrmInventoryBillSearch *form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ShownNumber, "00000003");
    openSecond(QStringLiteral("other"))->run(QString::fromUtf8(row.otherDesktop));
    const QString before = text("select f_scbz || ':' || f_sl from tb202301_clpd");
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(script.texts(), QStringList{StaleRecordMessage()});
    EXPECT_EQ(text("select f_scbz || ':' || f_sl from tb202301_clpd"), before) << "nothing deleted";
}

MORVANE_DB_ROWS(SheetDeleteMeanwhile, kSheetMeanwhileRows);

} // namespace

// --- the count-sheet entry -------------------------------------------------------------------

#include "KeyBurst.h"
#include "cls_LinkUnit.h"
#include "frm_MaterialInventory.h"
#include "fun_BillNumber.h"

#include <QApplication>
#include <QListView>
#include <QTest>

namespace {

class SheetEntryTest : public StockTakeWindowTest {
protected:
    void SetUp() override
    {
        StockTakeWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        main().run("delete from tb202301_clpd");
        main().run("update tb202301_clda set f_jldw2='箱',f_dwbl2=12,f_zhjj=2 where f_clbm='001'");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
    }
    void TearDown() override
    {
        if (frmMaterialInventory) {
            // Whatever the test left typed goes.
            mvtest::DialogScript script;
            script.always(mv::IDYES);
            frmMaterialInventory->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StockTakeWindowTest::TearDown();
    }
    TfrmMaterialInventory *open()
    {
        FindWindowOpener("OpenMaterialInventoryForm")("030203");
        if (frmMaterialInventory) {
            QApplication::setActiveWindow(frmMaterialInventory);
            frmMaterialInventory->activateWindow();
        }
        return frmMaterialInventory;
    }
    static void settle(TfrmMaterialInventory *w)
    {
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void enter(TfrmMaterialInventory *w, const QString &text = QString())
    {
        if (!text.isEmpty())
            QTest::keyClicks(w->edtCELLS, text);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        settle(w);
    }
    static void typeStore(TfrmMaterialInventory *w)
    {
        w->edtlsdmc->setFocus();
        QTest::keyClicks(w->edtlsdmc, "01");
        QTest::keyClick(w->edtlsdmc, Qt::Key_Return);
        settle(w);
    }
    QStringList save(TfrmMaterialInventory *w)
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        return script.texts();
    }
    QStringList stored() { return rows("tb202301_clpd", "f_djh,f_dnxh,f_ckbm,f_clbm,f_sl,f_dj,f_je,f_pdrq,f_zdrbm,f_bz", "f_scbz='0'"); }
};

// A sheet of more lines than the grid shows: the grid grows by the scroll bar and the amount
// column keeps its width, so "3050.00" keeps its first digit.
TEST_P(SheetEntryTest, ALongSheetKeepsItsAmountsWholeWhileTheGridScrolls)
{
    g_bBatch = true;
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    const int last = w->sgdinput->ColCount() - 1;
    const int amount = w->sgdinput->ColWidths(last);
    const int width = w->sgdinput->width();
    const QFontMetrics metrics(w->sgdinput->Columns()->GetColumn(last)->Font());
    ASSERT_GE(amount, metrics.horizontalAdvance(QStringLiteral("3050.00")) + 4);
    w->SetGridRows(15);
    EXPECT_EQ(w->sgdinput->ColWidths(last), amount);
    EXPECT_EQ(w->sgdinput->width(), width + (g_iScrollBarWidth > 0 ? g_iScrollBarWidth : 16));
    EXPECT_LE(w->sgdinput->geometry().right(), w->panparent->width()) << "the grid stays inside its panel";
    w->SetGridRows(12);
    EXPECT_EQ(w->sgdinput->width(), width);
    EXPECT_EQ(w->sgdinput->ColWidths(last), amount);
}

TEST_P(SheetEntryTest, ADateAndAPriceOfThousandsAreShownWhole)
{
    g_bBatch = true;
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    for (const auto &[column, text] :
         {std::pair{TfrmMaterialInventory::icProduction, "2026.12.15"}, std::pair{TfrmMaterialInventory::icPrice, "3000.0000"}}) {
        const QFontMetrics metrics(w->sgdinput->Columns()->GetColumn(column)->Font());
        EXPECT_GE(w->sgdinput->ColWidths(column), metrics.horizontalAdvance(QLatin1String(text)) + 4) << text;
    }
}

TEST_P(SheetEntryTest, TypesASheetWithLookupsAndUnitsSavesItAndProposesTheNextNumber)
{
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->sgdinput->RowCount(), 12) << "a title row and eleven lines before the grid scrolls";
    EXPECT_EQ(w->edtdjh->text(), "00000001") << "the first sheet of this desktop";
    EXPECT_EQ(w->focusWidget(), w->edtlsdmc) << "the store room is typed first";
    typeStore(w);
    EXPECT_EQ(w->StoreCode, "01");
    ASSERT_TRUE(w->edtCELLS->hasFocus());
    // A line in the first unit priced from the book: 4 on hand for 12.00.
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','','002',4,12)");
    enter(w, "002");
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icQuantity) << "the unit is chosen with Space";
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icPrice, 1), "3.00");
    enter(w, "3");
    enter(w);
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icAmount, 1), "9.00");
    // The amount is worked out, never typed: Enter on the price ends the line.
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icMaterial);
    // A line switched to the second unit of ratio 12: no book stock, so the last purchase
    // price is proposed, and it follows the unit.
    enter(w, "001");
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icPrice, 2), "2.00");
    QTest::keyClick(w->edtCELLS, Qt::Key_Left);
    ASSERT_EQ(w->FCurCol, TfrmMaterialInventory::icUnit);
    QTest::keyClick(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icUnit, 2), "箱");
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icPrice, 2), "24.00");
    enter(w);
    enter(w, "2");
    enter(w);
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icAmount, 2), "48.00");
    EXPECT_EQ(w->FCurRow, 3);
    EXPECT_EQ(w->labjesum->text(), "57.00");
    w->edtbz->setText("a,b's");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        EXPECT_FALSE(w->close()) << "No keeps the typed sheet";
        EXPECT_EQ(script.captions(), QStringList{"退出？"});
        EXPECT_EQ(w->LineCount(), 2);
    }
    EXPECT_EQ(save(w), QStringList{"数据是否正确，保存否？"});
    const QString date = w->CountDate();
    EXPECT_EQ(stored(), (QStringList{"00000001|1|01|002|3.0000|3.0000|9.0000|" + date + "|ADMIN|a，b’s",
                                     "00000001|2|01|001|24.0000|2.0000|48.0000|" + date + "|ADMIN|a，b’s"}));
    EXPECT_EQ(w->LineCount(), 0) << "a saved sheet clears the window";
    EXPECT_TRUE(w->StoreCode.isEmpty()) << "the store room is chosen again for the next sheet";
    EXPECT_EQ(w->edtlsdmc->text(), "");
    EXPECT_EQ(w->edtdjh->text(), "00000002");
    EXPECT_EQ(StoredNextBillNumber(bnInventory).value_or(QString()), "00000001");
}

TEST_P(SheetEntryTest, AMissingCellIsNamedByItsVisibleColumnAndALoadedSheetIsReplaced)
{
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    typeStore(w);
    enter(w, "003");
    enter(w, "4");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        w->btnsaveClick();
        EXPECT_EQ(script.texts().last(), "第1行，第5列没填写") << "without positions and batches the price is column 5";
    }
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icPrice);
    enter(w, "1");
    enter(w);
    save(w);
    ASSERT_EQ(count("select count(*) from tb202301_clpd"), 1);

    // 修改: the number dialog, then the sheet comes back; saved under its own number it is replaced.
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<TfrmInventoryUpdateSel *>(r.dialog);
        EXPECT_NE(d, nullptr);
        if (d)
            d->edtdjh->setText("00000001");
        return mv::DialogReply{QDialog::Accepted, QString()};
    });
    w->btnSelBillClick();
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_TRUE(w->ModifyMode);
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icQuantity, 1), "4.00");
    w->FCurRow = 1;
    w->FCurCol = TfrmMaterialInventory::icQuantity;
    w->PlaceCellEditor();
    w->edtCELLS->setText("6");
    enter(w);
    enter(w);
    script.answer(mv::IDYES);
    w->btnsaveClick();
    EXPECT_EQ(rows("tb202301_clpd", "f_djh,f_sl,f_je", "f_scbz='0'"), QStringList{"00000001|6.0000|6.0000"});
    EXPECT_EQ(w->edtdjh->text(), "00000002") << "a changed sheet does not move the number";
}

// Type a figure and act at once, without Enter: the figure is part of what is saved,
// previewed or printed (the sheet is saved first either way).
struct TypedThenActed {
    Qt::Key action; // Ctrl+S, Ctrl+W or Ctrl+P
    bool price;     // the price is typed, else the quantity
    bool downFirst; // Down leaves the cell before the action
};

class SheetTypedTest : public SheetEntryTest {
protected:
    QStringList typeThenAct(const TypedThenActed &c)
    {
        qputenv("MORVANE_SORREL_PDF", path(QStringLiteral("sheet.pdf")).toLocal8Bit());
        main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','','002',4,12)");
        TfrmMaterialInventory *w = open();
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        typeStore(w);
        enter(w, "002");
        EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icQuantity);
        // A whole line first: 3 at the book price 3.00, the amount worked out.
        enter(w, "3");
        enter(w);
        EXPECT_EQ(w->Cell(TfrmMaterialInventory::icAmount, 1), "9.00");
        EXPECT_EQ(w->FCurRow, 2) << "Enter past the price goes on to the next line";
        // Back to the price (or the quantity) of the line, as a click puts the editor there,
        // typed over.
        w->FCurRow = 1;
        w->FCurCol = c.price ? TfrmMaterialInventory::icPrice : TfrmMaterialInventory::icQuantity;
        w->PlaceCellEditor();
        EXPECT_EQ(w->FCurCol, c.price ? TfrmMaterialInventory::icPrice : TfrmMaterialInventory::icQuantity);
        w->edtCELLS->selectAll();
        QTest::keyClick(w->edtCELLS, Qt::Key_Backspace);
        QTest::keyClicks(w->edtCELLS, c.price ? "5" : "7");
        if (c.downFirst)
            QTest::keyClick(w->edtCELLS, Qt::Key_Down);
        mvtest::DialogScript script;
        script.answer(c.action == Qt::Key_S ? mv::IDYES : mv::IDOK).always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, c.action, Qt::ControlModifier);
        qunsetenv("MORVANE_SORREL_PDF");
        return rows("tb202301_clpd", "f_sl,f_dj,f_je", "f_scbz='0'");
    }
    const QStringList sevenAtThree{"7.0000|3.0000|21.0000"};
};

TEST_P(SheetTypedTest, QuantitySavedByCtrlS)
{
    EXPECT_EQ(typeThenAct({Qt::Key_S, false, false}), sevenAtThree);
}

TEST_P(SheetTypedTest, PriceSavedByCtrlS)
{
    EXPECT_EQ(typeThenAct({Qt::Key_S, true, false}), QStringList{"3.0000|5.0000|15.0000"});
}

TEST_P(SheetTypedTest, QuantityLeftByDownSavedByCtrlS)
{
    EXPECT_EQ(typeThenAct({Qt::Key_S, false, true}), sevenAtThree);
}

TEST_P(SheetTypedTest, QuantitySavedByPreview)
{
    EXPECT_EQ(typeThenAct({Qt::Key_W, false, false}), sevenAtThree);
}

TEST_P(SheetTypedTest, PriceSavedByPrint)
{
    EXPECT_EQ(typeThenAct({Qt::Key_P, true, false}), QStringList{"3.0000|5.0000|15.0000"});
}

MORVANE_DB_SUITE(SheetTypedTest);

// A first count typed on a new line and saved at once with Ctrl+S: the amount is the count at
// the proposed price, as Enter through the price works it out, and the sheet is saved.
TEST_P(SheetEntryTest, AFirstCountSavedAtOnceIsPricedAsOnEnter)
{
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','','002',4,12)");
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    typeStore(w);
    enter(w, "002");
    ASSERT_EQ(w->FCurCol, TfrmMaterialInventory::icQuantity);
    QTest::keyClicks(w->edtCELLS, "7");
    EXPECT_EQ(save(w), QStringList{"数据是否正确，保存否？"});
    EXPECT_EQ(rows("tb202301_clpd", "f_sl,f_dj,f_je", "f_scbz='0'"), QStringList{"7.0000|3.0000|21.0000"});
}

TEST_P(SheetEntryTest, ABatchIsTypedAsTheBillsStoreItAndLeavesTheQuantityEmpty)
{
    struct Batches {
        bool was = g_bBatch;
        Batches() { g_bBatch = true; }
        ~Batches() { g_bBatch = was; }
    } batches;
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    typeStore(w);
    enter(w, "002");
    ASSERT_EQ(w->FCurCol, TfrmMaterialInventory::icBatch);
    enter(w, "P2610");
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icBatch, 1), "P2610");
    ASSERT_EQ(w->FCurCol, TfrmMaterialInventory::icQuantity);
    EXPECT_EQ(w->edtCELLS->text(), "") << "nothing proposed before the count is typed";
    enter(w, "70");
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icQuantity, 1), "70.00");
    w->edtCELLS->selectAll();
    QTest::keyClick(w->edtCELLS, Qt::Key_Backspace);
    enter(w, "2");
    enter(w);
    save(w);
    EXPECT_EQ(rows("tb202301_clpd", "f_pc,f_sl,f_dj,f_je", "f_scbz='0'"), QStringList{"P2610|70.0000|2.0000|140.0000"});
}

// No figure is ever cut: the count sheet's entry and browse windows show 11- and 12-digit
// amounts and 13-digit prices (1000 at 11010.75, 3 at 411,522,630.04) with every figure of the
// grid and both totals whole, as drawn, the widened grid inside its sheet. One row a window.
class SheetFigureWindows : public SheetEntryTest {
protected:
    void TearDown() override
    {
        delete frmInventoryBillSearch.data();
        SheetEntryTest::TearDown();
    }
};

struct SheetFigureRow {
    const char *name;
    bool stored; // stored and browsed, else typed
};
const SheetFigureRow kSheetFigureRows[] = {{"count_sheet_entry", false}, {"count_sheet_browse", true}};

TEST_P(SheetFigureWindows, EveryFigureAndTotalIsShownWhole)
{
    const SheetFigureRow &row = mvtest::currentRow(kSheetFigureRows);
    QWidget *form = nullptr;
    TAdvStringGrid *grid = nullptr;
    QList<QPair<int, QLabel *>> totals;
    if (row.stored) {
        for (const auto &[line, material, quantity, price, amount] :
             {std::tuple{1, "002", 1000.0, 11010.75, 11010750.0}, std::tuple{2, "001", 3.0, 411522630.04, 1234567890.12}})
            main().run("insert into tb202301_clpd(f_lrrq,f_pdrq,f_clbm,f_pc,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_dj,f_je,f_jzbz,f_scbz) "
                       "values('20230120','20230120',?,'','00000009',?,'01','A',?,?,?,0,'0')",
                       {QString::fromLatin1(material), line, quantity, price, amount});
        OpenInventoryBillSearchForm("030204");
        TfrmInventoryBillSearch *w = frmInventoryBillSearch;
        ASSERT_NE(w, nullptr);
        form = w;
        grid = w->Sheet->sgdinput;
        totals = {{7, w->Sheet->labslsum}, {9, w->Sheet->labjesum}};
    } else {
        TfrmMaterialInventory *w = open();
        ASSERT_NE(w, nullptr);
        typeStore(w);
        for (const auto &[material, quantity, price] : {std::tuple{"002", "1000", "11010.75"}, std::tuple{"001", "3", "411522630.04"}}) {
            enter(w, QString::fromLatin1(material));
            enter(w, QString::fromLatin1(quantity));
            enter(w, QString::fromLatin1(price));
            enter(w); // the amount as reckoned
        }
        form = w;
        grid = w->sgdinput;
        totals = {{TfrmMaterialInventory::icQuantity, w->labslsum}, {TfrmMaterialInventory::icAmount, w->labjesum}};
    }
    form->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid->Cells(9, 2).isEmpty()) << "the sheet's lines are shown";
    EXPECT_EQ(gridtest::figureFaults(form, grid, totals).join(QLatin1Char('\n')).toStdString(), "");
}

MORVANE_DB_SUITE(SheetEntryTest);
MORVANE_DB_ROWS(SheetFigureWindows, kSheetFigureRows);

// A sheet typed in one burst, from the store room on, faster than the window answers: every
// key is queued before the first lookup runs. Enter on the price (proposed or typed) ends the
// line, since the amount takes no keys, so the second material lands in the second row.
struct SheetBurstRow {
    const char *name;
    const char *keys; // "\n" is Enter
    const char *lines[2];
};
const SheetBurstRow kSheetBurstRows[] = {
    // 002 priced from the book (4 for 12.00), 001 from its last purchase price (2.00).
    {"proposed_prices", "02\n002\n3\n\n001\n2\n\n", {"002|3.00|3.00|9.00", "001|2.00|2.00|4.00"}},
    // No price to propose: the price is typed.
    {"typed_prices", "02\n003\n3\n7\n004\n1\n5\n", {"003|3.00|7.00|21.00", "004|1.00|5.00|5.00"}},
};

class SheetBurstTest : public SheetEntryTest {};

TEST_P(SheetBurstTest, TwoLinesTypedInOneBurstAreBothKept)
{
    const SheetBurstRow &row = mvtest::currentRow(kSheetBurstRows);
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('02','','002',4,12)");
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    w->edtlsdmc->setFocus();
    ASSERT_TRUE(w->edtlsdmc->hasFocus());

    mvtest::TypeBurst(QString::fromUtf8(row.keys));

    EXPECT_EQ(w->StoreCode, "02");
    ASSERT_EQ(w->LineCount(), 2);
    for (int r = 1; r <= 2; ++r) {
        const TInventoryRecord &l = *w->Lines.GetItem(r - 1);
        const QString line = l.f_clbm + "|" + w->Cell(TfrmMaterialInventory::icQuantity, r) + "|"
                             + w->Cell(TfrmMaterialInventory::icPrice, r) + "|" + w->Cell(TfrmMaterialInventory::icAmount, r);
        EXPECT_EQ(line, QString::fromUtf8(row.lines[r - 1])) << "row " << r;
    }
    EXPECT_EQ(w->FCurRow, 3);
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icMaterial);
}

MORVANE_DB_ROWS(SheetBurstTest, kSheetBurstRows);

// A changed sheet, then Esc, Enter, Ctrl+S and Enter typed ahead at a few milliseconds a key
// as the window system hands them on: the close question takes its Enter (否, the default: the
// sheet stays), the save its Ctrl+S and the save's question its Enter (是).
TEST_P(SheetEntryTest, QuestionsTypedAheadTakeTheirAnswersAndTheSaveGoesOn)
{
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('02','','002',4,12)");
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    w->edtlsdmc->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    mvtest::TypeWithWaits(QStringLiteral("02\n002\n3\n"));
    ASSERT_EQ(w->LineCount(), 1);

    EXPECT_EQ(mvtest::TypeAhead(QStringLiteral("\x1b\n\x13\n")), QStringList());

    EXPECT_TRUE(frmMaterialInventory && w->isVisible()) << "the sheet stays";
    ASSERT_EQ(stored().size(), 1) << "the sheet is saved";
    EXPECT_TRUE(stored().first().contains(QStringLiteral("|002|"))) << stored().first().toStdString();
}

// The sheet as its menu command opens it, typed by keys alone, at once and with waits: the
// proposed price is selected, so a price typed replaces it, also one that widens its column;
// a price that is no figure is said so and kept for putting right, never taken as 0.
struct SheetKeysRow {
    const char *name;
    bool paced;
};
const SheetKeysRow kSheetKeysRows[] = {{"at_once", false}, {"with_waits", true}};

class SheetKeysTest : public SheetEntryTest {
protected:
    // The keys at once, or key by key waiting for the window, as the row says.
    static void type(const char *keys)
    {
        mvtest::currentRow(kSheetKeysRows).paced ? mvtest::TypeWithWaits(QString::fromUtf8(keys))
                                                 : mvtest::TypeBurst(QString::fromUtf8(keys));
    }
    // The sheet as its menu command opens it; 002 is on hand in store room 02, 4 for 12.00.
    TfrmMaterialInventory *openStocked()
    {
        main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('02','','002',4,12)");
        return open();
    }
};

TEST_P(SheetKeysTest, PricesTypedOverTheProposalsAreStoredAsTyped)
{
    // 002 is proposed 3.00 from the book, 001 2.00, its last purchase price.
    TfrmMaterialInventory *w = openStocked();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->edtlsdmc->hasFocus());
    type("02\n002\n3\n411522630.04\n001\n2\n");
    EXPECT_EQ(w->Cell(TfrmMaterialInventory::icPrice, 2), "2.00") << "the proposal, shown";
    mvtest::DialogScript bad;
    bad.always(mv::IDOK);
    type("1.2.3\n");
    EXPECT_EQ(bad.texts(), QStringList{QStringLiteral("单价“1.2.3”不是数字，请重新输入！")});
    EXPECT_TRUE(w->edtCELLS->hasFocus());
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icPrice) << "the editor stays on the price";
    EXPECT_EQ(w->edtCELLS->selectedText(), "1.2.3") << "kept, selected for typing over";
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->Lines.GetItem(1)->f_dj, 2) << "never taken as 0";
    type("69958847.11\n");
    const QString date = w->CountDate();
    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否？")});
    EXPECT_EQ(stored(), (QStringList{"00000001|1|02|002|3.0000|411522630.0400|1234567890.1200|" + date + "|ADMIN|",
                                     "00000001|2|02|001|2.0000|69958847.1100|139917694.2200|" + date + "|ADMIN|"}));
}

MORVANE_DB_ROWS(SheetKeysTest, kSheetKeysRows);

// A sheet called up by its key and passed through by keys, at once and with waits: its store
// room shows the room it was counted in, and Enter there goes on into the lines without
// looking the name up as a code; the keys typed on land in the first line's quantity and price.
class SheetCalledUpTest : public SheetKeysTest {};

TEST_P(SheetCalledUpTest, EnterPassesTheStoreRoomItHoldsAndTheKeysTypedOnLandInTheLine)
{
    TfrmMaterialInventory *w = openStocked();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->edtlsdmc->hasFocus());
    type("02\n002\n3\n\n");
    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否？")});
    ASSERT_TRUE(w->edtlsdmc->hasFocus()) << "a saved sheet starts the next at its store room";
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmInventoryUpdateSel *>(r.dialog))
                d->edtdjh->setText("00000001");
            return mv::DialogReply{QDialog::Accepted, QString()};
        });
        QTest::keyClick(w->edtlsdmc, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(script.count(), 1) << "the number dialog alone";
    }
    ASSERT_EQ(w->LineCount(), 1);
    ASSERT_TRUE(w->edtlsdmc->hasFocus());
    EXPECT_EQ(w->edtlsdmc->text(), QStringLiteral("成品库"));
    EXPECT_TRUE(!w->edtCELLS->isVisible() || w->edtCELLS->text() == w->Cell(w->FCurCol, w->FCurRow))
        << "no editor stands empty over the line called up";

    mvtest::DialogScript script;
    type("\n\n1600\n3.25\n");
    EXPECT_EQ(script.texts(), QStringList()) << "the store room it holds is looked up no more";
    EXPECT_EQ(w->StoreCode, "02");
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->Lines.GetItem(0)->f_clbm, "002") << "the material stays";
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, TfrmMaterialInventory::icMaterial);
    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否？")});
    const QString date = w->CountDate();
    EXPECT_EQ(stored(), QStringList{"00000001|1|02|002|1600.0000|3.2500|5200.0000|" + date + "|ADMIN|"});
}

// 修改 pressed in the grid over a called-up sheet left as it came calls up the next without a
// word, and the editor stands over the first line's material showing it selected, as in every
// bill; once a count is typed over, 修改 asks for the sheet to be saved first and it stays.
TEST_P(SheetCalledUpTest, AnUntouchedSheetGivesWayToAnotherAndAChangedOneStays)
{
    for (const auto &[number, quantity] : {std::pair{"00000001", 4.0}, std::pair{"00000002", 5.0}}) {
        TInventoryRecords sheet;
        *sheet.Add() = countLine(number, "20230120", "02", "", "002", "", quantity, 3);
        ASSERT_TRUE(SaveSheet(MainConnection(), sheet, {}, false).ok());
    }
    TfrmMaterialInventory *w = openStocked();
    ASSERT_NE(w, nullptr);
    type("02\n");
    ASSERT_TRUE(w->edtCELLS->hasFocus());
    // Ctrl+E, the number typed into its dialog: what was shown, the dialog as "number".
    const auto callUp = [](const char *number) {
        QStringList shown;
        const mv::DialogAnswerer outer = mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmInventoryUpdateSel *>(r.dialog)) {
                shown << QStringLiteral("number");
                QTest::keyClick(d->edtdjh, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d->edtdjh, QString::fromLatin1(number));
                return mv::DialogReply{QDialog::Accepted, QString()};
            }
            shown << r.text;
            return mv::DialogReply{mv::IDOK, QString()};
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::processEvents();
        mv::setDialogAnswerer(outer);
        return shown;
    };
    for (const char *number : {"00000001", "00000002"}) {
        EXPECT_EQ(callUp(number), QStringList{QStringLiteral("number")}) << "the number dialog alone, for " << number;
        ASSERT_EQ(w->LineCount(), 1);
        EXPECT_EQ(w->LoadedNumber, number);
        EXPECT_TRUE(w->edtCELLS->hasFocus());
        EXPECT_EQ(w->FCurRow, 1);
        EXPECT_EQ(w->edtCELLS->text(), w->Cell(TfrmMaterialInventory::icMaterial, 1));
        EXPECT_FALSE(w->edtCELLS->text().isEmpty());
        EXPECT_EQ(w->edtCELLS->selectedText(), w->edtCELLS->text());
    }

    type("\n7\n");
    EXPECT_EQ(callUp("00000001"), QStringList{QStringLiteral("请先保存您已输入的盘点材料")});
    EXPECT_EQ(w->LoadedNumber, "00000002");
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_DOUBLE_EQ(w->Lines.GetItem(0)->f_sl, 7);
}

MORVANE_DB_ROWS(SheetCalledUpTest, kSheetKeysRows);

// The tool tips of the sheet's tool buttons name the keys that work them.
TEST_P(SheetEntryTest, TheToolTipsNameTheKeysTheButtonsAnswer)
{
    TfrmMaterialInventory *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->btnSelBill->toolTip(), "Ctrl+E");
    EXPECT_EQ(w->btnpreview->toolTip(), "Ctrl+W");
    EXPECT_EQ(w->btnsave->toolTip(), "Ctrl+S");
    EXPECT_EQ(w->btnClose->toolTip(), "Ctrl+X");
}

} // namespace

// --- from the menu ---------------------------------------------------------------------------

#include "frm_MDIMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class StockTakeMenuTest : public StockTakeWindowTest {};

TEST_P(StockTakeMenuTest, TheStockTakingCommandsOpenTheirWindowsInTheWorkArea)
{
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->show();
    mainWindow->UpdateActions();
    for (const char *caption : {"盘点表录入", "盘点表查询", "盘点核对处理", "自动调整库存损溢", "数据重新登账"}) {
        QAction *a = mainWindow->ActionByCaption(QString::fromUtf8(caption));
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_TRUE(a->isEnabled()) << caption;
    }
    mainWindow->ActionByCaption(QStringLiteral("盘点核对处理"))->trigger();
    ASSERT_NE(frmCheckInventory, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(frmCheckInventory->parentWidget()), nullptr) << "a window of the work area";
    mainWindow->ActionByCaption(QStringLiteral("盘点核对处理"))->trigger();
    EXPECT_EQ(mainWindow->mdiArea->subWindowList().size(), 1) << "a second command brings the open window forward";
    EXPECT_EQ(count("select count(*) from tb202301_czrz where f_qxbm='030206'"), 1);
    CloseWorkWindow(frmCheckInventory);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count("select count(*) from tb202301_czrz where f_qxbm='030206' and f_tcsj<>''"), 1) << "the exit time is written";
    mainWindow->CloseWithoutQuestion();
}

TEST_P(StockTakeMenuTest, TheCountSheetFillsTheWorkAreaWithItsSheetInTheMiddle)
{
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1280, 760);
    mainWindow->show();
    mainWindow->UpdateActions();
    mainWindow->ActionByCaption(QStringLiteral("盘点表录入"))->trigger();
    ASSERT_NE(frmMaterialInventory, nullptr);
    QMdiSubWindow *frame = mainWindow->SubWindowOf(frmMaterialInventory);
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->geometry(), QRect(0, 0, g_iClientWidth, g_iClientHeight));
    QWidget *panel = frmMaterialInventory->panparent;
    ASSERT_GT(panel->width(), 1000);
    const int gridCentre = frmMaterialInventory->sgdinput->geometry().center().x();
    EXPECT_NEAR(gridCentre, panel->width() / 2, 24) << "the sheet stands in the middle";
    mainWindow->CloseWithoutQuestion();
}

MORVANE_DB_SUITE(StockTakeMenuTest);

// A sheet of more lines than the grid shows scrolls: the grid grows by the scroll bar and the
// amount column keeps its width, so "3050.00" does not lose its first digit; with few lines
// again the grid goes back to its width.
TEST(SheetView, AScrollingSheetKeepsItsAmountsWhole)
{
    const bool batch = g_bBatch, positions = g_bUsePosition;
    const int bar = g_iScrollBarWidth;
    g_bBatch = true;
    g_bUsePosition = true;
    g_iScrollBarWidth = 17;
    {
        TInventorySheetView view({147, 57, 38, 77, 67, 62, 48, 48, 59, 64});
        const int amount = view.sgdinput->ColWidths(9);
        const int width = view.sgdinput->width();
        view.SizeRows(15);
        for (int r = 1; r <= 15; ++r)
            view.sgdinput->SetCells(9, r, QStringLiteral("3050.00"));
        EXPECT_EQ(view.sgdinput->ColWidths(9), amount);
        EXPECT_EQ(view.sgdinput->width(), width + 17);
        const QFontMetrics metrics(view.sgdinput->Columns()->GetColumn(9)->Font());
        EXPECT_GE(view.sgdinput->ColWidths(9), metrics.horizontalAdvance(QStringLiteral("3050.00")) + 4);
        view.SizeRows(3);
        EXPECT_EQ(view.sgdinput->width(), width);
        EXPECT_EQ(view.sgdinput->ColWidths(9), amount);
    }
    g_bBatch = batch;
    g_bUsePosition = positions;
    g_iScrollBarWidth = bar;
}

} // namespace
