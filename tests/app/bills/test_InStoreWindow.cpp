// The in-store entry window and the openers of the bill group, driven offscreen: heads and
// lines typed with their lookups, message boxes answered through the seam, and the tables
// read afterwards, on both database kinds.
#include "BillTestSupport.h"

#include "AdvGrids.h"
#include "MDIBillsForm.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "frm_EditBill.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_InputSetPiece.h"
#include "frm_SelectIndent.h"
#include "frm_inputinstore.h"
#include "fun_BillLoad.h"
#include "fun_BillNumber.h"
#include "fun_InStore.h"
#include "fun_SorrelUnit.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"
#include "var_GlobeUnit.h"
#include "KeyBurst.h"
#include "SmallDisk.h"

#include <QAction>
#include <QApplication>
#include <functional>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

class InStoreWindow : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallEnteredTextCleaning(); // as the program does at its start
        g_sDBName = QStringLiteral("QuarnCL");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_iScrollBarWidth = 16;
        g_sPriceType = QStringLiteral("0");
        g_bBatch = false;
        g_bUsePosition = false;
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
        main().run(QStringLiteral("delete from tb202301_rklxda"));
        main().run(QStringLiteral("insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(1,'采购入库',''),(3,'其它入库','')"));
        main().run(QStringLiteral("update tb202301_clda set f_jldw2='箱',f_dwbl2=10,f_clsl=17 where f_clbm='001'"));
        main().run(QStringLiteral("update tb202301_clda set f_clsl=17 where f_clbm<>'001'"));
        ClearWindowOpeners();
        RegisterBillWindows();
    }
    void TearDown() override
    {
        if (frminputstore) {
            // Whatever the test left typed goes.
            mvtest::DialogScript script;
            script.always(mv::IDYES);
            frminputstore->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        BillDbTest::TearDown();
    }

    Tfrminputstore *open()
    {
        FindWindowOpener(QStringLiteral("OpenInStoreBillForm"))(QStringLiteral("020101"));
        if (frminputstore) {
            QApplication::setActiveWindow(frminputstore);
            frminputstore->activateWindow();
        }
        return frminputstore;
    }

    // The server edition's first bill of this desktop: the window opens from the queue with
    // keys queued behind it, and no dialog seam, so the notice is what the user meets.
    Tfrminputstore *openFirstBillTyping(const QString &keys)
    {
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = true;
        QMetaObject::invokeMethod(
            qApp, [this] { open(); }, Qt::QueuedConnection);
        const mv::DialogAnswerer seam = mv::setDialogAnswerer({});
        mvtest::TypeBurst(keys);
        mv::setDialogAnswerer(seam);
        TBillEntryWindow::s_stationNoticeOnAnyDatabase = false;
        return frminputstore;
    }

    // Answers an open lookup list with Enter until it is gone.
    static void settle(Tfrminputstore *w)
    {
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void typeAndEnter(Tfrminputstore *w, QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle(w);
    }
    // Department 01, store room 01, material man Y1, supplier S1, in-store type 1; the
    // editor ends in the grid's first cell.
    static void typeHead(Tfrminputstore *w)
    {
        typeAndEnter(w, w->edtbm, QStringLiteral("01"));
        typeAndEnter(w, w->edtckmc, QStringLiteral("01"));
        typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
        typeAndEnter(w, w->edtgys, QStringLiteral("S1"));
        typeAndEnter(w, w->edtrklx, QStringLiteral("1"));
    }
    // Material, quantity, price, each with Enter; the editor ends on the next row.
    static void typeLine(Tfrminputstore *w, const QString &material, const QString &quantity, const QString &price)
    {
        QTest::keyClicks(w->edtCELLS, material);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        settle(w);
        QTest::keyClicks(w->edtCELLS, quantity);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        QTest::keyClicks(w->edtCELLS, price);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    }
    static void setCell(Tfrminputstore *w, int row, int col, const QString &text)
    {
        w->FCurRow = row;
        w->FCurCol = col;
        w->PlaceCellEditor();
        // Typed over the value placed, selected; a figure goes into the line as the cell takes
        // it: the editor leaves it with Tab. The cell's own text is there already.
        if (text == w->Cell(col, row))
            return;
        QTest::keyClicks(w->edtCELLS, text);
        if (col >= icQuantity)
            QTest::keyClick(w->edtCELLS, Qt::Key_Tab);
    }
    // Saves with Ctrl+S, answering "数据是否正确" with Yes and the notice with OK.
    static QStringList save(Tfrminputstore *w, int answers = 2)
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        for (int i = 1; i < answers; ++i)
            script.answer(mv::IDOK);
        QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        return script.texts();
    }
    int liveRows(const QString &number)
    {
        return count(QStringLiteral("select count(*) from tb202301_clrk where f_djh=? and f_scbz='0'"), {number});
    }
    double periodIn(const QString &material)
    {
        return value(QStringLiteral("select sum(f_rksl) from tb202301_clyhj where f_clbm=?"), {material}).toDouble();
    }
    void addOrder()
    {
        const QString sql = QStringLiteral(
            "insert into "
            "tb202301_cgddmx(f_djh,f_dnxh,f_rklxbm,f_cwbm,f_ddrq,f_dhrq,f_gysbm,f_ckbm,f_bmbm,f_clbm,f_sl,f_bzsl,f_jldw,f_dj,f_je,f_clsl,f_"
            "rkbz,f_ywybm,"
            "f_bz,f_scbz) values('D001',?,'','','20230102','20230110','S1','01','01',?,?,?,?,?,?,17,0,'Y1','订单','0')");
        main().run(sql, {0, QStringLiteral("001"), 2, 20, QStringLiteral("箱"), 50, 100});
        main().run(sql, {1, QStringLiteral("002"), 5, 5, QStringLiteral("个"), 3, 15});
    }
};

TEST_P(InStoreWindow, AnOperatorTypesABillWithItsLookupsAndSavesIt)
{
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("入库单录入"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000001"));
    EXPECT_EQ(w->sgdinput->RowCount(), 7);
    typeHead(w);
    EXPECT_EQ(w->edtbm->text(), QStringLiteral("生产部"));
    EXPECT_EQ(w->FDeptCode, QStringLiteral("01"));
    EXPECT_EQ(w->edtckmc->text(), QStringLiteral("原料库"));
    EXPECT_EQ(w->edtywy->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->edtgys->text(), QStringLiteral("甲供应商"));
    EXPECT_EQ(w->edtrklx->text(), QStringLiteral("采购入库"));
    EXPECT_EQ(w->FInTypeCode, 1);
    EXPECT_TRUE(w->edtCELLS->hasFocus());

    typeLine(w, QStringLiteral("001"), QStringLiteral("10"), QStringLiteral("2.5"));
    ASSERT_EQ(w->LineCount(), 1);
    const TInStoreRecord &l = *w->FBill->Records.GetItem(0);
    EXPECT_EQ(l.f_clbm, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(l.f_bzsl, 10);
    EXPECT_DOUBLE_EQ(l.f_je, 25);
    EXPECT_DOUBLE_EQ(l.f_sj, 4.25);
    EXPECT_EQ(w->Cell(icMaterial, 1), QStringLiteral("001 材料001"));
    EXPECT_EQ(w->Cell(icTax, 1), QStringLiteral("4.25"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("25.00"));
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("29.25"));
    EXPECT_EQ(w->labjshjbigsum->text(), QStringLiteral("贰拾玖圆贰角伍分"));
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, int(icMaterial));

    const QStringList texts = save(w);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("保存成功")}));
    EXPECT_EQ(liveRows(QStringLiteral("00000001")), 1);
    EXPECT_EQ(text(QStringLiteral("select f_qrbz from tb202301_clrk where f_djh='00000001'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select f_rklxbm from tb202301_clrk where f_djh='00000001'")).toInt(), 1);
    EXPECT_EQ(text(QStringLiteral("select f_ywybm from tb202301_clrk where f_djh='00000001'")), QStringLiteral("Y1"));
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("001")), 10);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_rkje from tb202301_yfyhj where f_gysbm='S1'")).toDouble(), 29.25);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_gjje from tbzgmx where f_djh='00000001'")).toDouble(), 25);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='001'")).toDouble(), 2.5);
    // The window starts the next bill from the advanced counter.
    EXPECT_EQ(StoredNextBillNumber(bnInStore).value_or(QString()), QStringLiteral("00000002"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_TRUE(w->labjehj->text().isEmpty());

    // Its maker changes it: loaded, read-only number, saved in place, counter unmoved.
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = static_cast<TfrmEditBill *>(r.dialog);
            EXPECT_EQ(d->edtdjh->text(), QStringLiteral("00000002"));
            d->edtdjh->setText(QStringLiteral("00000001"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(w->edtCELLS, Qt::Key_E, Qt::ControlModifier);
    }
    ASSERT_TRUE(w->FModifyMode);
    EXPECT_TRUE(w->edtdjh->isReadOnly());
    EXPECT_EQ(w->edtbm->text(), QStringLiteral("生产部"));
    EXPECT_EQ(w->edtrklx->text(), QStringLiteral("采购入库"));
    EXPECT_EQ(w->Cell(icQuantity, 1), QStringLiteral("10.00"));
    setCell(w, 1, icQuantity, QStringLiteral("20"));
    save(w);
    EXPECT_EQ(liveRows(QStringLiteral("00000001")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_sl from tb202301_clrk where f_djh='00000001' and f_scbz='0'")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("001")), 20);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_gjje from tbzgmx where f_djh='00000001'")).toDouble(), 50);
    EXPECT_EQ(StoredNextBillNumber(bnInStore).value_or(QString()), QStringLiteral("00000002"));

    // Another operator may not load it.
    g_sOperatorCode = QStringLiteral("739");
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            static_cast<TfrmEditBill *>(r.dialog)->edtdjh->setText(QStringLiteral("00000001"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        script.answer(mv::IDOK);
        w->btnEdit->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("此单据不存在或您没权限修改!"));
    }
    EXPECT_FALSE(w->FModifyMode);
}

// A line typed as 1 x 0.145 is worth 0.15, as the store keeper reads it: the cell, the total,
// the stored line, the totals it posts and the line loaded again all say 0.15.
// The settings file on a full disk: the saved bill's successor is proposed all the same, and
// the window says once, not at every bill, that it could not keep it.
TEST_P(InStoreWindow, TheNextNumberIsProposedWhenItsCounterCannotBeKept)
{
    mvtest::FullSettingsDisk disk(path(QStringLiteral("disk")));
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000001"));
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("10"), QStringLiteral("2.5"));
    EXPECT_EQ(save(w, 3), (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("保存成功"),
                                       QStringLiteral("下一张单据号没有保存：") + disk.failureText()}));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("3"));
    EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("保存成功")}));
    EXPECT_EQ(liveRows(QStringLiteral("00000002")), 1);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000003"));
    EXPECT_EQ(disk.now(), disk.earlier);
}

TEST_P(InStoreWindow, ATypedHalfRoundsUpInTheCellTheLineAndTheTotals)
{
    g_iPriceDecimals = 3; // the price keeps its three decimals; the amount has two
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("0.145"));
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->Cell(icPrice, 1), QStringLiteral("0.145"));
    EXPECT_EQ(w->Cell(icAmount, 1), QStringLiteral("0.15"));
    EXPECT_EQ(w->FBill->Records.GetItem(0)->f_je, 0.15);
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("0.15"));

    save(w);
    EXPECT_EQ(value(QStringLiteral("select f_je from tb202301_clrk where f_djh='00000001' and f_scbz='0'")).toDouble(), 0.15);
    EXPECT_EQ(value(QStringLiteral("select sum(f_rkje) from tb202301_clyhj where f_clbm='002'")).toDouble(), 0.15);
    expectOnHandMatchesRecount(QStringLiteral("after the save"));

    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            static_cast<TfrmEditBill *>(r.dialog)->edtdjh->setText(QStringLiteral("00000001"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(w->edtCELLS, Qt::Key_E, Qt::ControlModifier);
    }
    ASSERT_TRUE(w->FModifyMode);
    EXPECT_EQ(w->Cell(icAmount, 1), QStringLiteral("0.15"));
}

// An amount typed against its line's quantity (negative prices not treated, so the quantity
// stays) is refused at the save, naming the line, the caret on its amount; a return that would
// leave its stock's value without quantity is refused with the stock's figures. Nothing of
// either is written. 002 holds 10 worth 10.
TEST_P(InStoreWindow, AnAmountAgainstItsQuantityAndAReturnOfTooMuchValueAreRefused)
{
    g_bNegativePrice = false;
    stockOf(10, 10);
    ASSERT_FALSE(HasFatalFailure());
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("5"), QStringLiteral("1"));
    setCell(w, 1, icAmount, QStringLiteral("-5"));
    EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，存盘否？"),
                                    QStringLiteral("第1行材料“材料002”的数量为5、金额为-5，金额与数量的正负不一致，请重新输入金额！")}));
    EXPECT_EQ(w->FCurCol, int(icAmount));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 1);

    setCell(w, 1, icQuantity, QStringLiteral("-10"));
    setCell(w, 1, icPrice, QStringLiteral("0.5"));
    ASSERT_EQ(w->FBill->Records.GetItem(0)->f_je, -5);
    EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，存盘否？"),
                                    QStringLiteral("材料“材料002”的库存数量为10、金额为10，减少后库存数量将为0、金额将为5，不能保存！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 1);
    expectOnHandMatchesRecount(QStringLiteral("after the refusals"));
}

// The window holds a stored bill for change when another desktop changes it: the save is
// refused, nothing is written, and the window keeps the change typed. Loaded afresh, the
// change saves.
TEST_P(InStoreWindow, AChangeOfABillAnotherDesktopChangedIsRefusedAndTheWindowKeepsIt)
{
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("10"), QStringLiteral("2.5"));
    const QString number = w->edtdjh->text();
    save(w);
    ASSERT_EQ(liveRows(number), 1);
    // Loading over lines the window holds asks first whether to give them up.
    auto load = [w, &number] {
        mvtest::DialogScript script;
        if (w->LineCount() > 0)
            script.answer(mv::IDYES);
        script.answerWith([&number](const mv::DialogRequest &r) {
            static_cast<TfrmEditBill *>(r.dialog)->edtdjh->setText(number);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(w->edtCELLS, Qt::Key_E, Qt::ControlModifier);
    };
    load();
    ASSERT_TRUE(w->FModifyMode);
    {
        auto other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        TInStoreRecords lines;
        ASSERT_TRUE(LoadStoredBill(MainConnection(), kPeriod, number, lines));
        TInStoreRecord &l = *lines.GetItem(0);
        l.f_sl = l.f_bzsl = 15;
        l.f_je = 37.5;
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), lines, false, {true, number}, false).ok());
    }
    const billtest::Snapshot before = snapshot(true);
    setCell(w, 1, icQuantity, QStringLiteral("20"));
    EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，存盘否？"), StaleRecordMessage()}));
    expectSame(before, snapshot(true), 0, false, QStringLiteral("a change of a bill changed meanwhile"));
    EXPECT_TRUE(w->FModifyMode);
    EXPECT_EQ(w->edtdjh->text(), number);
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->Cell(icQuantity, 1), QStringLiteral("20.00"));

    load();
    ASSERT_TRUE(w->FModifyMode);
    EXPECT_EQ(w->Cell(icQuantity, 1), QStringLiteral("15.00"));
    setCell(w, 1, icQuantity, QStringLiteral("30"));
    EXPECT_EQ(save(w).last(), QStringLiteral("保存成功"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_sl from tb202301_clrk where f_djh=? and f_scbz='0'"), {number}).toDouble(), 30);
    expectOnHandMatchesRecount(QStringLiteral("after the change"));
}

TEST_P(InStoreWindow, APurchaseOrderIsPulledWithItsMaterialsUnitsAndMarkedReceived)
{
    addOrder();
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            static_cast<TfrmSelectIndent *>(r.dialog)->EdtDjh->setText(QStringLiteral("D001"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QTest::keyClick(w->edtbm, Qt::Key_Q, Qt::ControlModifier);
    }
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_TRUE(w->FFromPurchaseOrder);
    EXPECT_TRUE(w->edtrklx->hasFocus());
    EXPECT_EQ(w->edtgys->text(), QStringLiteral("甲供应商"));
    EXPECT_EQ(w->Cell(icMaterial, 1), QStringLiteral("材料001"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("115.00"));
    // The order's box unit is the material's unit 2: three boxes are thirty units.
    const TInStoreRecord &first = *w->FBill->Records.GetItem(0);
    EXPECT_EQ(first.f_dwxh, 2);
    setCell(w, 1, icQuantity, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(first.f_bzsl, 30);
    EXPECT_EQ(w->Cell(icAmount, 1), QStringLiteral("150.00"));
    typeAndEnter(w, w->edtrklx, QStringLiteral("3"));
    save(w);
    EXPECT_EQ(liveRows(QStringLiteral("00000001")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh='D001' and f_rkbz=1")), 2);
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("001")), 30);
    // Every line's price per standard unit reaches the last price, visited or not.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='001'")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='002'")).toDouble(), 3);

    // A received order is not pulled again.
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            static_cast<TfrmSelectIndent *>(r.dialog)->EdtDjh->setText(QStringLiteral("D001"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        script.answer(mv::IDOK);
        w->btnSelect->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("此单据号不存在或已入库!"));
    }
    EXPECT_EQ(w->LineCount(), 0);
}

TEST_P(InStoreWindow, KitLinesFollowTheLinesTypedAndArePricedAfterwards)
{
    main().run(QStringLiteral("insert into tb202301_tcda(f_tcbm,f_tcmc) values('K1','套件一')"));
    main().run(QStringLiteral("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('K1','003',2),('K1','004',1)"));
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("1"));
    setCell(w, 1, icQuantity, QStringLiteral("1"));
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = static_cast<TfrmInputSetPiece *>(r.dialog);
            d->edtBm->setText(QStringLiteral("K1"));
            QTest::keyClick(d->edtBm, Qt::Key_Return);
            d->EdtNumber->setText(QStringLiteral("3"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        w->btnSet->click();
    }
    ASSERT_EQ(w->LineCount(), 3);
    EXPECT_EQ(w->FBill->Records.GetItem(1)->f_clbm, QStringLiteral("003"));
    EXPECT_EQ(w->Cell(icQuantity, 2), QStringLiteral("6.00"));
    EXPECT_EQ(w->Cell(icQuantity, 3), QStringLiteral("3.00"));
    EXPECT_DOUBLE_EQ(w->FBill->Records.GetItem(2)->f_bzsl, 3);
    setCell(w, 2, icPrice, QStringLiteral("4"));
    setCell(w, 3, icPrice, QStringLiteral("5"));
    save(w);
    EXPECT_EQ(liveRows(QStringLiteral("00000001")), 3);
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("003")), 6);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_je from tb202301_clrk where f_clbm='004'")).toDouble(), 15);
}

TEST_P(InStoreWindow, ABillPricedBeyondTheLimitAwaitsConfirmationAndTheTestIsMadeAfresh)
{
    g_bInConfirm = true;
    g_dPriceDiffLimit = 5;
    main().run(QStringLiteral("update tb202301_clda set f_zhjj=106 where f_clbm='001'"));
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("100"));
    save(w);
    EXPECT_EQ(text(QStringLiteral("select f_qrbz from tb202301_clrk where f_djh='00000001'")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("001")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='001'")).toDouble(), 106);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbzgmx where f_djh='00000001'")), 1);

    // A save held back by the number after the price test, then a price within the limit:
    // the bill posts.
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("100"));
    w->edtdjh->setText(QStringLiteral("00000001"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        w->btnSave->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("单据号重复，请重新输入单据号"));
    }
    EXPECT_TRUE(w->FPriceDeviates);
    setCell(w, 1, icPrice, QStringLiteral("105"));
    w->edtdjh->setText(QStringLiteral("00000002"));
    save(w);
    EXPECT_EQ(text(QStringLiteral("select f_qrbz from tb202301_clrk where f_djh='00000002'")), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(periodIn(QStringLiteral("001")), 1);
}

TEST_P(InStoreWindow, NumbersThatCannotBeFollowedOrBelongToAProvisionalRowAreRefused)
{
    // tbzgmx keeps the provisional rows of every period by number: 00000001 is taken there.
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('00000001','S2','20221215','ADMIN','02',7,1,'')"));
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("1"));
    for (const auto &[number, message] :
         {std::pair<QString, QString>{QStringLiteral("00000001"), QStringLiteral("单据号重复，请重新输入单据号")},
          {QStringLiteral("RK"), QStringLiteral("单据号必须以数字结尾")}}) {
        w->edtdjh->setText(number);
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        w->btnSave->click();
        EXPECT_EQ(script.texts().last(), message);
        EXPECT_TRUE(w->edtdjh->hasFocus());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_gjje from tbzgmx where f_djh='00000001'")).toDouble(), 7);
    // A longer number asks first; a short one is padded to the proposed width.
    w->edtdjh->setText(QStringLiteral("123456789"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        w->btnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据号长度大于原来单据号长度，存盘否？")});
    }
    w->edtdjh->setText(QStringLiteral("7"));
    save(w);
    EXPECT_EQ(liveRows(QStringLiteral("00000007")), 1);
    EXPECT_EQ(StoredNextBillNumber(bnInStore).value_or(QString()), QStringLiteral("00000008"));

    // The save itself refuses a new bill under such a number.
    TInStoreRecords lines;
    *lines.Add() = inLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QString(), QStringLiteral("001"),
                          QString(), 1, 10);
    const TServiceResult result = SaveInStoreBill(MainConnection(), lines, false, TBillEditState{}, false);
    EXPECT_EQ(result.status, TServiceResult::Refused);
    EXPECT_EQ(result.step, 0);
    EXPECT_EQ(result.message, QStringLiteral("单据号“00000001”已经被使用，请换一个单据号！"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_gjje from tbzgmx where f_djh='00000001'")).toDouble(), 7);
}

// "10 Enter 2.5 Enter" typed right after the material and its Enter, without looking: the
// quantity and the price of the line, whichever widget has the focus as each key arrives.
TEST_P(InStoreWindow, KeysTypedAheadAfterTheMaterialAreTheQuantityAndThePrice)
{
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    ASSERT_TRUE(w->edtCELLS->hasFocus());
    for (QChar c : QStringLiteral("001\n10\n2.5\n")) {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(at, Qt::Key_Return);
        else
            QTest::keyClicks(at, QString(c));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(w->LineCount(), 1);
    const TInStoreRecord &l = *w->FBill->Records.GetItem(0);
    EXPECT_DOUBLE_EQ(l.f_sl, 10);
    EXPECT_DOUBLE_EQ(l.f_dj, 2.5);
    EXPECT_DOUBLE_EQ(l.f_je, 25);
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, int(icMaterial));
}

// On a server database the first bill of a desktop brings the notice that each desktop sets
// its own numbers, with the focus on №. Keys typed as the window opens go on into the window:
// Enter takes the proposed number, and the head and the line land in their fields; the notice
// goes at the first of them.
TEST_P(InStoreWindow, TheFirstBillsNoticeTakesNoneOfTheKeysTypedAsTheWindowOpens)
{
    // Enter on the number, the department, Enter.
    Tfrminputstore *w = openFirstBillTyping(QStringLiteral("\n01\n"));
    ASSERT_NE(w, nullptr);
    auto *notice = w->findChild<QMessageBox *>(QStringLiteral("StationNumberNotice"));
    EXPECT_TRUE(!notice || !notice->isVisible());
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000001"));
    EXPECT_EQ(w->FDeptCode, QStringLiteral("01"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtckmc);

    // The rest of the bill goes on where the keys left off.
    mvtest::TypeWithWaits(QStringLiteral("01\n\nY1\nS1\n1\n001\n2\n3\n"));
    EXPECT_EQ(w->FStoreCode, QStringLiteral("01"));
    EXPECT_EQ(w->FMaterialManCode, QStringLiteral("Y1"));
    EXPECT_EQ(w->FSupplierCode, QStringLiteral("S1"));
    ASSERT_EQ(w->LineCount(), 1);
    const TInStoreRecord &l = *w->FBill->Records.GetItem(0);
    EXPECT_EQ(l.f_clbm, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(l.f_sl, 2);
    EXPECT_DOUBLE_EQ(l.f_dj, 3);
}

// The first bill's number typed as the window opens replaces the proposed one, which the
// notice asks the user to set: it is selected when the focus comes to it.
TEST_P(InStoreWindow, TheFirstBillsNumberTypedAsTheWindowOpensReplacesTheProposal)
{
    Tfrminputstore *w = openFirstBillTyping(QStringLiteral("00000007\n01\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000007"));
    EXPECT_EQ(w->FDeptCode, QStringLiteral("01"));
    if (auto *notice = w->findChild<QMessageBox *>(QStringLiteral("StationNumberNotice")))
        notice->close();
}

TEST_P(InStoreWindow, KeysStayInTheirColumnsAndTheGridGrowsWithItsScrollBar)
{
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("1"), QStringLiteral("1"));
    // Letters and quotes stay out of the number cells; a quote is fine in a batch or name.
    setCell(w, 1, icQuantity, QStringLiteral("1.00"));
    QTest::keyClicks(w->edtCELLS, QStringLiteral("a'x"));
    EXPECT_EQ(w->edtCELLS->text(), QStringLiteral("1.00"));
    // Space on the unit cell steps to the box and counts the quantity in boxes.
    setCell(w, 1, icUnit, w->Cell(icUnit, 1));
    QTest::keyClick(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->Cell(icUnit, 1), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(w->FBill->Records.GetItem(0)->f_bzsl, 10);
    // Another material picked on the line takes its place, back in unit 1, with the quantity.
    setCell(w, 1, icMaterial, QStringLiteral("002"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    settle(w);
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->FBill->Records.GetItem(0)->f_clbm, QStringLiteral("002"));
    EXPECT_EQ(w->FBill->Records.GetItem(0)->f_dwxh, 1);
    EXPECT_DOUBLE_EQ(w->FBill->Records.GetItem(0)->f_bzsl, 1);
    EXPECT_EQ(w->Cell(icQuantity, 1), QStringLiteral("1.00"));
    // Enter on a material cell two rows below the last line does nothing.
    setCell(w, 3, icMaterial, QStringLiteral("001"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    EXPECT_FALSE(w->LookupOpen());
    EXPECT_EQ(w->LineCount(), 1);
    // Up from the first row goes to the in-store type, Down from the last row to the remark.
    setCell(w, 1, icMaterial, w->Cell(icMaterial, 1));
    QTest::keyClick(w->edtCELLS, Qt::Key_Up);
    EXPECT_TRUE(w->edtrklx->hasFocus());

    const int taxWidth = w->sgdinput->ColWidths(icTax);
    const int gridWidth = w->sgdinput->width();
    for (int i = 0; i < 7; ++i) {
        w->FCurRow = w->LineCount() + 1;
        w->FCurCol = icMaterial;
        w->PlaceCellEditor();
        typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("1"));
    }
    EXPECT_EQ(w->LineCount(), 8);
    EXPECT_EQ(w->sgdinput->RowCount(), 10);
    // The scroll bar stands beside the tax, which keeps its width, inside the form.
    EXPECT_EQ(w->sgdinput->ColWidths(icTax), taxWidth);
    EXPECT_EQ(w->sgdinput->width(), gridWidth + g_iScrollBarWidth);
    EXPECT_LE(w->sgdinput->geometry().right(), w->panparent->width());
    for (int i = 0; i < 3; ++i) {
        w->FCurRow = 1;
        w->btnDelete->click();
    }
    // The grid shrinks while it holds more than six lines, then keeps its rows.
    EXPECT_EQ(w->LineCount(), 5);
    EXPECT_EQ(w->sgdinput->RowCount(), 8);
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("5.00"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        QTest::keyClick(w->edtCELLS, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否放弃当前录入的单据，生成新单?")});
    }
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->sgdinput->RowCount(), 7);
    EXPECT_EQ(w->sgdinput->ColWidths(icTax), taxWidth);
    EXPECT_EQ(w->sgdinput->width(), gridWidth);
    typeHead(w);
    typeLine(w, QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("1"));

    // While a lookup list is open, no window key acts.
    w->FCurRow = w->LineCount() + 1;
    w->FCurCol = icMaterial;
    w->PlaceCellEditor();
    QTest::keyClicks(w->edtCELLS, QStringLiteral("00"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 0);
    // Closing asks, and No keeps the window.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        w->close();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前数据未保存，是否确认退出？")});
    }
    EXPECT_TRUE(frminputstore);
}

TEST_P(InStoreWindow, PrintingSavesTheBillHandsOverBothGridsAndStartsTheNextNumber)
{
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("50"));
    typeLine(w, QStringLiteral("002"), QStringLiteral("3"), QStringLiteral("10"));
    // The remark is stored and printed with full-width marks: a comma would split its field
    // in the grid the bill-print library reads.
    w->edtbz->setText(QStringLiteral("合同,A'01"));

    std::unique_ptr<TStringGrid> head(w->BuildPrintHead());
    std::unique_ptr<TStringGrid> lines(w->BuildPrintLines());
    ASSERT_EQ(head->RowCount(), 29);
    const std::pair<int, QString> headRows[] = {{0, QStringLiteral("00000001")},
                                                {4, QStringLiteral("张三")},
                                                {6, QStringLiteral("生产部")},
                                                {7, QStringLiteral("01")},
                                                {8, QStringLiteral("采购入库")},
                                                {9, QStringLiteral("01")},
                                                {10, QStringLiteral("原料库")},
                                                {17, QStringLiteral("价税总计：152.10")},
                                                {18, QStringLiteral("去税总计：130.00")},
                                                {19, QStringLiteral("税金总计：22.10")},
                                                {20, QStringLiteral("S1")},
                                                {21, QStringLiteral("甲供应商")},
                                                {26, QStringLiteral("合同，A＇01")}};
    for (const auto &[row, text] : headRows)
        EXPECT_EQ(head->Cells(0, row), text) << row;
    ASSERT_EQ(lines->ColCount(), 19);
    ASSERT_EQ(lines->RowCount(), 2);
    const QString firstLine[] = {QStringLiteral("001"),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QStringLiteral("材料001"),
                                 QStringLiteral("个"),
                                 QStringLiteral("2.00"),
                                 QStringLiteral("2.00"),
                                 QStringLiteral("58.50"),
                                 QStringLiteral("117.00"),
                                 QStringLiteral("50.00"),
                                 QStringLiteral("100.00"),
                                 QStringLiteral("17"),
                                 QStringLiteral("17.00")};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(lines->Cells(c, 0), firstLine[c]) << c;

    const QString pdf = path(QStringLiteral("bill.pdf"));
    qputenv("MORVANE_SORREL_PDF", pdf.toLocal8Bit());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(QDialog::Accepted);
        QTest::keyClick(w->edtCELLS, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("询问"), QStringLiteral("票据打印")}))
            << script.texts().join(QLatin1Char('|')).toStdString();
    }
    qunsetenv("MORVANE_SORREL_PDF");
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(liveRows(QStringLiteral("00000001")), 2);
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_clrk where f_dnxh=0")), QStringLiteral("合同，A＇01"));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("00000002"));
    EXPECT_EQ(StoredNextBillNumber(bnInStore).value_or(QString()), QStringLiteral("00000002"));
    // Nothing to print says so.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        w->btnPreview->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有数据，无法预览！")});
    }
}

TEST_P(InStoreWindow, TheMenuAndTheNavigationOpenTheWindowInTheWorkArea)
{
    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    mainWindow->UpdateActions();
    QAction *action = mainWindow->ActionByCaption(QStringLiteral("入库单录入"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    ASSERT_TRUE(frminputstore);
    billtest::expectPaperFormFrame(mainWindow->SubWindowOf(frminputstore), frminputstore);
    // Ctrl+W is the window's 预览, not its frame's close key.
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        frminputstore->edtbz->setFocus();
        QTest::keyClick(frminputstore->edtbz, Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有数据，无法预览！")});
    }
    ASSERT_TRUE(frminputstore);
    EXPECT_NE(mainWindow->SubWindowOf(frminputstore), nullptr);
    // The navigation's command 12 brings the same window forward.
    auto *flash = new TFlashForm(nullptr);
    flash->FlashFSCommand(QStringLiteral("12"), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020101'")), 1);
    delete flash;
    frminputstore->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete mainWindow;
}

TEST_P(InStoreWindow, LeavingTheProgramKeepsAnUnsavedBillUnlessItIsGivenUp)
{
    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    mainWindow->UpdateActions();
    mainWindow->ActionByCaption(QStringLiteral("入库单录入"))->trigger();
    ASSERT_TRUE(frminputstore);
    Tfrminputstore *w = frminputstore;
    typeHead(w);
    typeLine(w, QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(w->LineCount(), 1);
    // 退出系统 from the menu, the tool bar and the close box: OK to leave, No to the bill.
    const QList<std::function<void()>> exits = {[&] { mainWindow->ActionByCaption(QStringLiteral("退出本系统"))->trigger(); },
                                                [&] { mainWindow->ToolButtonByCaption(QStringLiteral("退出系统"))->click(); },
                                                [&] { mainWindow->close(); }};
    for (const auto &exit : exits) {
        mvtest::DialogScript script;
        script.answer(mv::IDOK).answer(mv::IDNO);
        exit();
        QCoreApplication::processEvents();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请确认是否退出系统？"), QStringLiteral("当前数据未保存，是否确认退出？")}));
        EXPECT_TRUE(mainWindow->isVisible());
        ASSERT_TRUE(frminputstore) << "the bill window stays";
        EXPECT_EQ(frminputstore->LineCount(), 1);
    }
    // Giving the bill up ends the program.
    mvtest::DialogScript script;
    script.answer(mv::IDOK).answer(mv::IDYES);
    mainWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mainWindow->isVisible());
    EXPECT_FALSE(frminputstore);
    delete mainWindow;
}

TEST_P(InStoreWindow, EndingTheWorkOrDeletingTheDatabaseStopsWhileABillIsKept)
{
    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    mainWindow->UpdateActions();
    SetConvertWaitHandler([](const QString &) {});
    // An empty requisition first, which would close without a question, then the bill.
    mainWindow->ActionByCaption(QStringLiteral("领料单录入"))->trigger();
    mainWindow->ActionByCaption(QStringLiteral("入库单录入"))->trigger();
    ASSERT_TRUE(frminputstore);
    typeHead(frminputstore);
    typeLine(frminputstore, QStringLiteral("001"), QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(frminputstore->LineCount(), 1);
    const QString unsaved = QStringLiteral("当前数据未保存，是否确认退出？");
    auto expectAllKept = [&](const char *when) {
        ASSERT_TRUE(frminputstore) << when;
        EXPECT_EQ(frminputstore->LineCount(), 1) << when;
        EXPECT_EQ(mainWindow->mdiArea->subWindowList().size(), 2) << when << ": no window closed";
        EXPECT_EQ(g_sOperatorCode, QStringLiteral("ADMIN")) << when;
        EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL")) << when;
        EXPECT_TRUE(DM->g_conn.isOpen()) << when;
    };
    // 结束我的操作 from the menu and the tool bar, No to the bill: the operator stays.
    for (const auto &end : QList<std::function<void()>>{[&] { mainWindow->ActionByCaption(QStringLiteral("结束我的操作"))->trigger(); },
                                                        [&] { mainWindow->ToolButtonByCaption(QStringLiteral("结束操作"))->click(); }}) {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        end();
        QCoreApplication::processEvents();
        EXPECT_EQ(script.texts(), QStringList{unsaved});
        expectAllKept("end of work");
    }
    // 删除本单位帐套 confirmed, No to the bill: the database stays. Only the file kind runs it,
    // since a deletion that went on would drop a server database.
    if (kind() == mv::DbKind::Sqlite) {
        mvtest::DialogScript script;
        auto reply = [&](const mv::DialogRequest &r) {
            return mv::DialogReply{r.text == unsaved                                   ? mv::IDNO
                                   : r.text.startsWith(QStringLiteral("数据库删除后")) ? mv::IDYES
                                                                                       : mv::IDOK,
                                   {}};
        };
        script.answerWith(reply).answerWith(reply).answerWith(reply);
        mainWindow->ActionByName(QStringLiteral("N160"))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(script.texts().last(), unsaved);
        expectAllKept("deleting the database");
        EXPECT_TRUE(mainWindow->ActionByName(QStringLiteral("N160"))->isEnabled());
    }
    // Giving the bill up ends the work: every window closes and the login comes at once.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        script.answerWith([](const mv::DialogRequest &) { return mv::DialogReply{QDialog::Rejected, {}}; });
        mainWindow->ActionByCaption(QStringLiteral("结束我的操作"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(script.count(), 2);
        EXPECT_EQ(script.texts().first(), unsaved);
    }
    EXPECT_FALSE(frminputstore);
    EXPECT_TRUE(mainWindow->mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    SetConvertWaitHandler(nullptr);
    delete mainWindow;
}

TEST_P(InStoreWindow, HeadFieldsFollowTheirRules)
{
    // The operator works in store room 01 only.
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='01' where f_czybm='ADMIN'"));
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edtckmc->text(), QStringLiteral("原料库"));
    EXPECT_TRUE(w->edtckmc->isReadOnly());
    EXPECT_EQ(w->FStoreCode, QStringLiteral("01"));

    // A key in the material man's edit before a department is chosen.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        w->edtywy->setFocus();
        QTest::keyClick(w->edtywy, Qt::Key_Control);
        EXPECT_TRUE(w->edtywy->hasFocus());
        QTest::keyClick(w->edtywy, Qt::Key_A);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("部门不能为空。")});
    }
    EXPECT_TRUE(w->edtbm->hasFocus());
    EXPECT_TRUE(w->edtywy->text().isEmpty());
    // The field with the focus is highlighted, also while its lookup list is open.
    const auto base = [](QLineEdit *e) { return e->palette().color(QPalette::Base); };
    EXPECT_EQ(base(w->edtbm), TBillEntryWindow::clInfoBk);
    QTest::keyClick(w->edtbm, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    EXPECT_EQ(base(w->edtbm), TBillEntryWindow::clInfoBk);
    QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The department's pick from its list skips the bound store room.
    typeAndEnter(w, w->edtbm, QStringLiteral("0"));
    EXPECT_TRUE(w->edtywy->hasFocus());
    EXPECT_EQ(base(w->edtbm), QColor(Qt::white));
    EXPECT_EQ(base(w->edtywy), TBillEntryWindow::clInfoBk);

    // In-store types by number or by name, each taking its own code.
    typeAndEnter(w, w->edtrklx, QStringLiteral("3"));
    EXPECT_EQ(w->edtrklx->text(), QStringLiteral("其它入库"));
    EXPECT_EQ(w->FInTypeCode, 3);
    // A name comes as an input method gives it, whole.
    w->edtrklx->setFocus();
    w->edtrklx->selectAll();
    w->edtrklx->insert(QStringLiteral("采购入库"));
    QTest::keyClick(w->edtrklx, Qt::Key_Return);
    EXPECT_EQ(w->FInTypeCode, 1);
    typeAndEnter(w, w->edtrklx, QStringLiteral("9"));
    EXPECT_TRUE(w->lstrklx->isVisible());
    QTest::keyClick(w->lstrklx, Qt::Key_Escape);
    EXPECT_FALSE(w->lstrklx->isVisible());
    EXPECT_TRUE(frminputstore);

    // Letters and digits only in the number.
    w->edtdjh->clear();
    w->edtdjh->setFocus();
    QTest::keyClicks(w->edtdjh, QStringLiteral("RK-0'1"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("RK01"));

    // A date before the period's start is refused; a later one is taken.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        w->edtdjrq->setText(QStringLiteral("2000.12.31"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("你选择的日期小于业务期的起始日期\r请重新选择日期！")});
    }
    EXPECT_NE(w->BillDate(), QStringLiteral("20001231"));
    const QString start = text(QStringLiteral("select f_qsrq from tbxtjzq where f_jzq='202301'"));
    w->edtdjrq->setText(start.left(4) + QLatin1Char('.') + start.mid(4, 2) + QLatin1Char('.') + start.mid(6, 2));
    EXPECT_EQ(w->BillDate(), start);
    w->edtdjrq->setText(QStringLiteral("2099.03.15"));
    EXPECT_EQ(w->BillDate(), QStringLiteral("20990315"));

    // The input means steps round and the next window starts with the last one chosen.
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(w->edtbz, Qt::Key_M, Qt::ControlModifier);
        captions << w->btnInput->text();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("名称"), QStringLiteral("货号"), QStringLiteral("条码"), QStringLiteral("编码")}));
    w->btnInput->click();
    {
        // The head typed above is given up.
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        w->close();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("“入库单录入”中的数据尚未保存，是否确认关闭？")});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FInputMeans, 1);
    EXPECT_EQ(w->btnInput->text(), QStringLiteral("名称"));
    EXPECT_EQ(w->sgdinput->Columns()->GetColumn(icMaterial)->Title()->Caption(), QStringLiteral("材料名称"));
}

// --- openers

int g_chartsAlive = 0;
class TestChart : public QDialog {
public:
    explicit TestChart(QWidget *parent) : QDialog(parent) { ++g_chartsAlive; }
    ~TestChart() override { --g_chartsAlive; }
};
QPointer<TestChart> testChart;

TEST_P(InStoreWindow, OpenersLogOnceCheckTheRightAndFreeTheirModalWindows)
{
    const QString logCount = QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020101'");
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenInStoreBillForm")));
    Tfrminputstore *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(open(), w);
    EXPECT_EQ(count(logCount), 1);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frminputstore);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020101' and f_tcsj<>''")), 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(count(logCount), 2);

    // Without the right: the message, no window, no log row.
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc) values('U1','新手')"));
    frminputstore->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_sOperatorCode = QStringLiteral("U1");
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK).answer(mv::IDOK);
        open();
        OpenWithRightOnly(QStringLiteral("20"), [] { ADD_FAILURE() << "ran without the right"; });
        EXPECT_EQ(script.texts().first(), QStringLiteral("您没有进行这项操作的权限！"));
    }
    EXPECT_FALSE(frminputstore);
    EXPECT_EQ(count(logCount), 2);

    // A modal window is freed when its modal run raises.
    g_sOperatorCode = QStringLiteral("ADMIN");
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &) -> mv::DialogReply { throw std::runtime_error("chart failed"); });
        EXPECT_THROW(OpenModalWindow(testChart, QStringLiteral("1301")), std::runtime_error);
    }
    EXPECT_EQ(g_chartsAlive, 0);
    EXPECT_FALSE(testChart);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='1301'")), 1);

    // Re-posting runs with the right and writes no log row of its own.
    bool reposted = false;
    OpenWithRightOnly(QStringLiteral("20"), [&reposted] { reposted = true; });
    EXPECT_TRUE(reposted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='20'")), 0);
}

MORVANE_DB_SUITE(InStoreWindow);

} // namespace
