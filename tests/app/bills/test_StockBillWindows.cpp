// The out-store, move and profit-and-loss entry windows driven by the keyboard, offscreen:
// Enter through the head into the lines, costs from stock, refusals, the save, a change and
// closing while a lookup list is open.
#include "BillTestSupport.h"

#include "KeyBurst.h"

#include "AdvGrids.h"
#include "CommitCutProxy.h"
#include "MDIBillsForm.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "frm_BillBrowse.h"
#include "frm_EditBill.h"
#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_moveinstore.h"
#include "frm_outputinstore.h"
#include "frm_MDIMain.h"
#include "fun_BillBrowse.h"
#include "fun_BillNumber.h"
#include "fun_InStore.h"
#include "fun_output.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "fun_StockQuery.h"
#include "fun_UnitOutcome.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using billtest::BillDbTest;

namespace {

class StockBillWindows : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // 10 of 001 for 100.00 in store room 01.
        TInStoreRecords in;
        *in.Add() = inLine("R1", "20230102", "01", "", "001", "", 10, 100);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
        main().run("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')");
        InstallEnteredTextCleaning(); // as the program does at its start
        g_sDBName = QStringLiteral("QuarnCL");
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        g_iScrollBarWidth = 16;
        ClearWindowOpeners();
    }
    void TearDown() override
    {
        delete frmoutputinstore.data();
        delete frmmoveinstore.data();
        delete frmindecreaseinstore.data();
        delete m_inStore.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        BillDbTest::TearDown();
    }

    template <class TWindow>
    TWindow *open()
    {
        auto *w = new TWindow;
        w->show();
        w->FormActivate();
        QCoreApplication::processEvents();
        return w;
    }
    // A key to the widget; what the window queued meanwhile runs.
    static void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, Qt::Key(k), m);
        QCoreApplication::processEvents();
    }
    // Enter on the widget; a lookup list it drops takes its first row with Enter.
    static void enter(TBillEntryWindow *w, QWidget *on)
    {
        key(on, Qt::Key_Return);
        if (w->FLink->ListVisible())
            key(w->FLink->ListView, Qt::Key_Return);
    }
    static void type(TBillEntryWindow *w, QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        enter(w, edit);
    }
    // A requisition's head by the keyboard: department, store room, material man and the first
    // out-store type; the editor ends in the grid.
    static void typeOutHead(Tfrmoutputinstore *w)
    {
        type(w, w->edtlybm, QStringLiteral("01"));
        type(w, w->edtckmc, QStringLiteral("01"));
        type(w, w->edtcly, QStringLiteral("Y1"));
        w->edtcklx->setFocus();
        key(w->edtcklx, Qt::Key_Return);
        key(w->lstcklx, Qt::Key_Return);
    }
    // Ctrl+E with the number typed into the dialog: the stored bill called up for change.
    static void callUp(TBillEntryWindow *w, const QString &number)
    {
        mvtest::DialogScript script;
        script.answerWith([&number](const mv::DialogRequest &r) {
            static_cast<TfrmEditBill *>(r.dialog)->edtdjh->setText(number);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        key(w->edtCELLS, Qt::Key_E, Qt::ControlModifier);
    }
    QPointer<Tfrminputstore> m_inStore;
    // Types into the cell editor as a user does, key by key; a figure cell is then left with
    // Tab, which is when the line takes the figure.
    static void typeCell(TBillEntryWindow *w, const QString &text)
    {
        w->edtCELLS->selectAll();
        key(w->edtCELLS, Qt::Key_Backspace);
        QTest::keyClicks(w->edtCELLS, text);
        QCoreApplication::processEvents();
        for (const TFigureEntry &e : w->FigureEntries())
            if (e.column >= 0 && e.column == w->FCurCol) {
                key(w->edtCELLS, Qt::Key_Tab);
                break;
            }
    }
};

// A whole bill typed as one burst, faster than the window answers: every key is queued
// before the first lookup runs, and each goes where the focus is when its turn comes. Enter
// after the last cell the user types in (the quantity; prices of stock bills are costed)
// goes to the next line's material, so the second line is not lost in cells that take no
// keys.
struct BurstRow {
    const char *name;
    int kind;          // 0 in-store, 1 requisition, 2 move, 3 profit and loss
    const char *keys;  // "\n" is Enter
    double amounts[2]; // of the two lines
};
const BurstRow kBurstRows[] = {
    {"in_store", 0, "001\n2\n5\n002\n3\n4\n", {10, 12}},
    {"requisition", 1, "001\n4\n002\n2\n", {40, 10}},
    {"move", 2, "001\n4\n002\n2\n", {40, 10}},
    {"profit_and_loss", 3, "001\n4\n002\n2\n", {40, 10}},
};

class StockBillBurst : public StockBillWindows {};

TEST_P(StockBillBurst, TwoLinesTypedInOneBurstAreBothKept)
{
    const BurstRow &row = mvtest::currentRow(kBurstRows);
    // 002 in stock too: 10 for 50.00.
    TInStoreRecords in;
    *in.Add() = inLine("R2", "20230102", "01", "", "002", "", 10, 50);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    g_sPriceType = QStringLiteral("0");
    TBillEntryWindow *w = nullptr;
    int quantityCol = 0, amountCol = 0;
    if (row.kind == 0) {
        auto *store = open<Tfrminputstore>();
        m_inStore = store;
        type(store, store->edtbm, QStringLiteral("01"));
        type(store, store->edtckmc, QStringLiteral("01"));
        type(store, store->edtywy, QStringLiteral("Y1"));
        type(store, store->edtgys, QStringLiteral("S1"));
        type(store, store->edtrklx, QStringLiteral("0"));
        w = store;
        quantityCol = icQuantity;
        amountCol = icAmount;
    } else {
        TStockBillWindow *stock = nullptr;
        if (row.kind == 1) {
            auto *out = open<Tfrmoutputinstore>();
            typeOutHead(out);
            stock = out;
        } else if (row.kind == 2) {
            auto *move = open<Tfrmmoveinstore>();
            type(move, move->edtycck, QStringLiteral("01"));
            type(move, move->edtyrck, QStringLiteral("02"));
            stock = move;
        } else {
            auto *loss = open<Tfrmindecreaseinstore>();
            type(loss, loss->edtckmc, QStringLiteral("01"));
            loss->edtsylx->setFocus();
            key(loss->edtsylx, Qt::Key_Return);
            key(loss->lstsylx, Qt::Key_Return);
            stock = loss;
        }
        w = stock;
        quantityCol = stock->Cols.quantity;
        amountCol = stock->Cols.amount;
    }
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->edtCELLS->hasFocus());
    ASSERT_EQ(w->FCurRow, 1);
    ASSERT_EQ(w->FCurCol, 0);

    mvtest::TypeBurst(QString::fromUtf8(row.keys));

    ASSERT_EQ(w->LineCount(), 2);
    const QStringList materials{QStringLiteral("001"), QStringLiteral("002")};
    const QStringList quantities = row.kind == 0 ? QStringList{QStringLiteral("2"), QStringLiteral("3")}
                                                 : QStringList{QStringLiteral("4"), QStringLiteral("2")};
    for (int r = 1; r <= 2; ++r) {
        EXPECT_TRUE(w->Cell(0, r).contains(materials[r - 1])) << "row " << r << ": " << w->Cell(0, r).toStdString();
        EXPECT_DOUBLE_EQ(w->Cell(quantityCol, r).toDouble(), quantities[r - 1].toDouble()) << "row " << r;
        EXPECT_DOUBLE_EQ(w->Cell(amountCol, r).toDouble(), row.amounts[r - 1]) << "row " << r;
    }
    EXPECT_EQ(w->FCurRow, 3);
    EXPECT_EQ(w->FCurCol, 0);
    EXPECT_TRUE(w->edtCELLS->text().isEmpty());
}

// 出库类型 settles as 入库类型 does: a code or a name of a type takes that type, anything else
// (or nothing) drops the list to choose from.
struct TypeEditRow {
    const char *name;
    bool inStore;
    const char *typed;
    const char *shown; // null: the list drops
    int code;
};
const TypeEditRow kTypeEditRows[] = {{"out_code", false, "0", "领料", 0},      {"out_name", false, "借用", "借用", 2},
                                     {"out_unknown", false, "9", nullptr, -1}, {"out_empty", false, "", nullptr, -1},
                                     {"in_code", true, "0", "购进", 0},        {"in_name", true, "退回", "退回", 1},
                                     {"in_unknown", true, "9", nullptr, -1}};

class StockBillTypeEdit : public StockBillWindows {};

TEST_P(StockBillTypeEdit, EnterInTheTypeSettlesACodeOrANameAndListsOtherwise)
{
    const TypeEditRow &row = mvtest::currentRow(kTypeEditRows);
    std::unique_ptr<Tfrminputstore> in;
    TPaperBillWindow *w = nullptr;
    QLineEdit *edit = nullptr;
    QListWidget *list = nullptr;
    if (row.inStore) {
        in.reset(new Tfrminputstore);
        in->show();
        w = in.get();
        edit = in->edtrklx;
        list = in->lstrklx;
    } else {
        auto *out = open<Tfrmoutputinstore>();
        w = out;
        edit = out->edtcklx;
        list = out->lstcklx;
    }
    // Typed as the keyboard or an input method gives it.
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(row.typed));
    key(edit, Qt::Key_Return);
    if (!row.shown) {
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(list->hasFocus());
        return;
    }
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(edit->text(), QString::fromUtf8(row.shown));
    EXPECT_EQ(row.inStore ? in->FInTypeCode : static_cast<Tfrmoutputinstore *>(w)->FOutTypeCode, row.code);
    EXPECT_TRUE(w->edtCELLS->hasFocus()) << "the lines follow";
}

TEST_P(StockBillWindows, ARequisitionIsTypedFromTheKeyboardCostedRefusedBeyondStockAndSaved)
{
    auto *w = open<Tfrmoutputinstore>();
    type(w, w->edtlybm, QStringLiteral("01"));
    EXPECT_EQ(w->FDeptCode, QStringLiteral("01"));
    type(w, w->edtssxm, QString());
    type(w, w->edtckmc, QStringLiteral("01"));
    EXPECT_EQ(w->FStoreCode, QStringLiteral("01"));
    type(w, w->edtcly, QStringLiteral("Y1"));
    EXPECT_EQ(w->FMaterialManCode, QStringLiteral("Y1"));
    w->edtcklx->setFocus();
    key(w->edtcklx, Qt::Key_Return);
    ASSERT_TRUE(w->lstcklx->isVisible());
    key(w->lstcklx, Qt::Key_Return);
    EXPECT_FALSE(w->edtcklx->text().isEmpty());
    ASSERT_EQ(w->FCurRow, 1);
    ASSERT_EQ(w->FCurCol, 0);

    // A material by its code: Enter goes on to the quantity (no positions, no batches).
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    // A requisition's material cell reads code and name, as its paper form does.
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.material, 1), QStringLiteral("001 材料001"));
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("a4")); // a letter is dropped
    EXPECT_EQ(w->edtCELLS->text(), QStringLiteral("4"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.price, 1), QStringLiteral("10.00"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("40.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("40.00"));
    // The price and the amount are costed, not typed: Enter ends the line.
    key(w->edtCELLS, Qt::Key_Return);
    ASSERT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, w->Cols.material);

    // A second line of the same material beyond the stock is refused on Enter.
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    typeCell(w, QStringLiteral("12"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        key(w->edtCELLS, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！")});
    }
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
    // Each line fits alone; together they do not, and the save says so.
    typeCell(w, QStringLiteral("7"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("系统不允许负库存销售！")}));
    }
    EXPECT_EQ(count("select count(*) from tb202301_clck"), 0);
    w->FCurRow = 2;
    w->FCurCol = w->Cols.quantity;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("6"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 2), QStringLiteral("60.00")); // the rest of the stock
    const QString number = w->edtdjh->text();
    w->edtbz->setText(QStringLiteral("急用,王's"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(count("select count(*) from tb202301_clck where f_djh=?", {number}), 2);
    // Stored (and printed) with full-width signs, so no comma splits a printed field.
    EXPECT_EQ(text("select f_bz from tb202301_clck where f_djh=? and f_dnxh=1", {number}), QStringLiteral("急用，王＇s"));
    EXPECT_DOUBLE_EQ(value("select sum(f_cb) from tb202301_clck").toDouble(), 100);
    EXPECT_DOUBLE_EQ(GetStockAmount(MainConnection(), false, "01", "001", ""), 0);
    expectOnHandMatchesRecount(QStringLiteral("after the requisition"));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_NE(w->edtdjh->text(), number);
}

// Another desktop takes the stock after this window read it: the window's own check still
// passes on what it read, the save's check refuses with the stock message, and the window
// keeps the bill.
TEST_P(StockBillWindows, StockTakenByAnotherDesktopMeanwhileRefusesTheMoveAndTheBillStays)
{
    auto *w = open<Tfrmmoveinstore>();
    type(w, w->edtycck, QStringLiteral("01"));
    type(w, w->edtyrck, QStringLiteral("02"));
    ASSERT_EQ(w->FCurRow, 1);
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("4"));
    const QString number = w->edtdjh->text();

    ToutStoreRecords other;
    *other.Add() = outLine(QStringLiteral("OTHER"), "20230110", "01", "", "001", "", 8, 80);
    other.GetItem(0)->f_kcsl = 10;
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), other, {}).ok());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("数据是否正确，存盘否？"),
                                               QStringLiteral("材料“材料001”的库存数量为2 小于移库数量4，不能开单！")}));
    }
    EXPECT_EQ(count("select count(*) from tb202301_clyk"), 0);
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->edtdjh->text(), number);
    EXPECT_EQ(GetStockQuantity(MainConnection(), false, "01", "001", ""), 2.0);
    expectOnHandMatchesRecount(QStringLiteral("after the refused move"));
}

// The window holds a stored move for change when another desktop deletes it: the save is
// refused, nothing is written, and the window keeps the bill as typed.
TEST_P(StockBillWindows, AChangeOfAMoveAnotherDesktopDeletedIsRefusedAndTheWindowKeepsIt)
{
    auto *w = open<Tfrmmoveinstore>();
    type(w, w->edtycck, QStringLiteral("01"));
    type(w, w->edtyrck, QStringLiteral("02"));
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("4"));
    const QString number = w->edtdjh->text();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_EQ(count("select count(*) from tb202301_clyk where f_djh=? and f_scbz='0'", {number}), 1);
    callUp(w, number);
    ASSERT_TRUE(w->FModifyMode);
    {
        auto other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        ASSERT_TRUE(DeleteBrowsedBill(MainConnection(), bkMove, billtest::kPeriod, number, g_sOperatorCode).ok());
    }
    const billtest::Snapshot before = snapshot(true);
    w->FCurRow = 1;
    w->FCurCol = w->Cols.quantity;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("3"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("数据是否正确，存盘否？"), StaleRecordMessage()}));
    }
    expectSame(before, snapshot(true), 0, false, QStringLiteral("a change of a deleted move"));
    EXPECT_EQ(count("select count(*) from tb202301_clyk where f_djh=? and f_scbz='0'", {number}), 0);
    EXPECT_TRUE(w->FModifyMode);
    EXPECT_EQ(w->edtdjh->text(), number);
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("3.00"));
    expectOnHandMatchesRecount(QStringLiteral("after the refused change"));
}

TEST_P(StockBillWindows, ANegativeIssueNeedsTheRightANegativeCostAYesAndTheNumberADigitAtItsEnd)
{
    auto *w = open<Tfrmoutputinstore>();
    typeOutHead(w);
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    typeCell(w, QStringLiteral("-2")); // a return of two
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("-20.00"));
    auto save = [w](std::initializer_list<int> answers) {
        mvtest::DialogScript script;
        for (int a : answers)
            script.answer(a);
        w->btnSave->click();
        return script.texts();
    };
    EXPECT_EQ(save({mv::IDYES, mv::IDOK}),
              (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("领料数量为负值，您没有这项操作的权限！")}));
    main().run("update tb202301_czyda set f_ck='1' where f_czybm='ADMIN'");
    EXPECT_EQ(save({mv::IDYES, mv::IDNO}),
              (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("材料“材料001”的成本是负值，是否保存?")}));
    EXPECT_EQ(count("select count(*) from tb202301_clck"), 0);
    // A number the next one cannot be formed from is refused before anything is saved.
    w->edtdjh->setText(QStringLiteral("LL0001A"));
    EXPECT_EQ(save({mv::IDYES, mv::IDOK}), (QStringList{QStringLiteral("数据是否正确，存盘否？"), QStringLiteral("单据号必须以数字结尾")}));
    w->edtdjh->setText(QStringLiteral("LL0001"));
    EXPECT_EQ(save({mv::IDYES, mv::IDYES}).size(), 2);
    EXPECT_DOUBLE_EQ(value("select f_bzsl from tb202301_clck where f_djh='LL0001'").toDouble(), -2);
    EXPECT_DOUBLE_EQ(GetStockQuantity(MainConnection(), false, "01", "001", ""), 12);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("LL0002"));
}

// Keys typed ahead at a few milliseconds a key, as the window system hands them on
// (mvtest::TypeAhead), around the menu, 修改's number dialog and the save's question: a key
// for the window under a dialog that is up but not yet active, or gone with the window under
// it not active again, or for the menu that ran the command, goes where it would have gone
// typed slowly; the number goes into the dialog, the keys after its Enter into the called-up
// bill (the material passed, the quantity replaced), the save's Enter answers its question.
// Keys typed while a refusal is up are dropped: the user has not read it yet.
struct TypedAheadRow {
    const char *name;
    const char *keys; // from the main window with the requisition window open, or
                      // from its menu (the window opened by the keys themselves)
    bool byMenu;
    const char *leftUp; // the box still up once every key is in; "" none
    double stored;      // the bill's quantity after the keys
};
const TypedAheadRow kTypedAheadRows[] = {
    {"menu_then_change_and_save",
     "{Alt+S}{Right}{Return}\x05"
     "00000001\n\n5\n\x13\n",
     true, "", 5},
    {"change_and_save",
     "\x05"
     "00000001\n\n5\n\x13\n",
     false, "", 5},
    {"refusal_drops_the_keys_after_it",
     "\x05"
     "00000009\n\n5\n\x13\n",
     false, "此单据不存在或您没权限修改!", 2},
};

class KeysTypedAhead : public StockBillWindows {};

TEST_P(KeysTypedAhead, LandWhereTheyWouldHaveGoneTypedSlowly)
{
    const TypedAheadRow &row = mvtest::currentRow(kTypedAheadRows);
    ToutStoreRecords stored;
    *stored.Add() = outLine(QStringLiteral("00000001"), "20230105", "01", "", "001", "", 2, 20);
    stored.GetItem(0)->f_kcsl = 10;
    stored.GetItem(0)->f_clybm = QStringLiteral("Y1");
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), stored, {}).ok());
    RegisterBillWindows();
    std::unique_ptr<TFrmQuarnTovka, void (*)(TFrmQuarnTovka *)> mainWindow(billtest::openMainWindow(), billtest::closeMainWindow);
    if (!row.byMenu) {
        ASSERT_NE(billtest::openFromMainWindow(mainWindow.get(), QStringLiteral("领料单录入"), QString()), nullptr);
    }
    QApplication::setActiveWindow(mainWindow.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));

    const QStringList leftUp = mvtest::TypeAhead(QString::fromUtf8(row.keys));

    EXPECT_EQ(leftUp.join(QLatin1Char('|')), QString::fromUtf8(row.leftUp));
    Tfrmoutputinstore *w = frmoutputinstore;
    ASSERT_NE(w, nullptr) << "the menu command opened the window";
    EXPECT_DOUBLE_EQ(value("select f_sl from tb202301_clck where f_djh='00000001' and f_scbz='0'").toDouble(), row.stored);
    EXPECT_EQ(count("select count(*) from tb202301_clck where f_djh<>'00000001'"), 0) << "no other bill was made";
    EXPECT_EQ(w->edtlybm->text(), QString()) << "no key went into the head";
    if (row.stored != 2) {
        EXPECT_EQ(w->LineCount(), 0) << "saved, the window begins a new bill";
    }
}

// The material cell of a called-up line reads "001 材料001": Enter there with the text as it
// was loaded moves on to the quantity, where a lookup of the whole text found nothing; a
// material typed over it is looked up as ever.
TEST_P(StockBillWindows, EnterOnTheUnchangedMaterialOfALoadedLineMovesOn)
{
    ToutStoreRecords stored;
    *stored.Add() = outLine(QStringLiteral("00000001"), "20230105", "01", "", "001", "", 2, 20);
    *stored.Add() = outLine(QStringLiteral("00000001"), "20230105", "01", "", "001", "", 3, 30);
    for (int i = 0; i < stored.GetCount(); ++i)
        stored.GetItem(i)->f_kcsl = 10;
    const TServiceResult saved = SaveOutStoreBill(MainConnection(), stored, {});
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    auto *w = open<Tfrmoutputinstore>();
    callUp(w, QStringLiteral("00000001"));
    ASSERT_EQ(w->LineCount(), 2);
    for (int row : {1, 2}) {
        w->FCurRow = row;
        w->FCurCol = w->Cols.material;
        w->PlaceCellEditor();
        ASSERT_EQ(w->edtCELLS->text(), QStringLiteral("001 材料001"));
        key(w->edtCELLS, Qt::Key_Return); // a message box would fail the test
        EXPECT_FALSE(w->FLink->ListVisible());
        EXPECT_EQ(w->FCurRow, row);
        EXPECT_EQ(w->FCurCol, w->Cols.quantity) << "row " << row;
    }
    w->FCurRow = 1;
    w->FCurCol = w->Cols.material;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("002"));
    key(w->edtCELLS, Qt::Key_Return);
    EXPECT_EQ(w->Cell(w->Cols.material, 1), QStringLiteral("002 材料002"));
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
}

TEST_P(StockBillWindows, AMoveTakesNoMinusTakesTheWholeStockAndIsChangedByItsMaker)
{
    auto *w = open<Tfrmmoveinstore>();
    type(w, w->edtycck, QStringLiteral("01"));
    EXPECT_EQ(w->FSourceCode, QStringLiteral("01"));
    type(w, w->edtyrck, QStringLiteral("02"));
    EXPECT_EQ(w->FTargetCode, QStringLiteral("02"));
    ASSERT_EQ(w->FCurRow, 1);
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    // The move's material column holds the name alone, typed and reloaded.
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.material, 1), QStringLiteral("材料001"));
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("-10"));
    EXPECT_EQ(w->edtCELLS->text(), QStringLiteral("10"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("100.00"));
    const QString number = w->edtdjh->text();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_DOUBLE_EQ(value("select f_je from tb202301_clyk where f_djh=?", {number}).toDouble(), 100);
    EXPECT_DOUBLE_EQ(GetStockAmount(MainConnection(), false, "02", "001", ""), 100);
    expectOnHandMatchesRecount(QStringLiteral("after the move"));

    // Opened for change: the stored 10 are credited back to the source.
    callUp(w, number);
    ASSERT_TRUE(w->FModifyMode);
    EXPECT_EQ(w->edtyrck->text(), QStringLiteral("成品库"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.material, 1), QStringLiteral("材料001"));
    w->FCurCol = w->Cols.quantity;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("8"));
    // The cost of the stock before the bill took it, the stored 10 for 100.00.
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.price, 1), QStringLiteral("10.00"));
    key(w->edtCELLS, Qt::Key_Return);
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_EQ(w->FCurCol, w->Cols.material);

    // Closed while the material list is open: the list's end finds no window.
    QPointer<Tfrmmoveinstore> alive(w);
    w->FCurRow = 2;
    w->FCurCol = 0;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("0"));
    key(w->edtCELLS, Qt::Key_Return);
    ASSERT_TRUE(w->FLink->ListVisible());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        w->btnClose->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前数据未保存，是否确认退出？")});
    }
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(frmmoveinstore.isNull());
}

TEST_P(StockBillWindows, ALossIsSignedByItsDirectionAndAStoredOtherTypeReadsAsStored)
{
    auto *w = open<Tfrmindecreaseinstore>();
    type(w, w->edtckmc, QStringLiteral("01"));
    EXPECT_EQ(w->FStoreCode, QStringLiteral("01"));
    w->edtsylx->setFocus();
    key(w->edtsylx, Qt::Key_Return);
    ASSERT_TRUE(w->lstsylx->isVisible());
    key(w->lstsylx, Qt::Key_Down);
    key(w->lstsylx, Qt::Key_Down);
    key(w->lstsylx, Qt::Key_Down);
    key(w->lstsylx, Qt::Key_Return);
    EXPECT_EQ(w->edtsylx->text(), QStringLiteral("其它损溢"));
    EXPECT_EQ(w->FProfitLossType, 3);
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.material, 1), QStringLiteral("材料001"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.direction, 1), QStringLiteral("损耗"));
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    key(w->edtCELLS, Qt::Key_Left);
    ASSERT_EQ(w->FCurCol, w->Cols.direction);
    key(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.direction, 1), QStringLiteral("溢余"));
    key(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.direction, 1), QStringLiteral("损耗"));
    key(w->edtCELLS, Qt::Key_Return);
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("-2"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("20.00"));
    const QString number = w->edtdjh->text();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_EQ(text("select f_sl from tb202301_clsy where f_djh=?", {number}).toDouble(), -2);
    EXPECT_DOUBLE_EQ(value("select f_je from tb202301_clsy where f_djh=?", {number}).toDouble(), -20);
    EXPECT_EQ(value("select f_sylx from tb202301_clsy where f_djh=?", {number}).toInt(), 3);
    expectOnHandMatchesRecount(QStringLiteral("after the loss"));
    {
        mvtest::DialogScript script;
        script.answerWith([&number](const mv::DialogRequest &r) {
            static_cast<TfrmEditBill *>(r.dialog)->edtdjh->setText(number);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        w->btnEdit->click();
    }
    EXPECT_EQ(w->edtsylx->text(), QStringLiteral("其它损溢"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.material, 1), QStringLiteral("材料001"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.direction, 1), QStringLiteral("损耗"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("2.00"));

    // A bill of the automatic profit and loss keeps its type when it is saved again.
    main().run("update tb202301_clsy set f_sylx=9");
    ASSERT_TRUE(w->LoadBill(number));
    EXPECT_EQ(w->edtsylx->text(), QStringLiteral("自动转损溢"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        w->btnSave->click();
    }
    EXPECT_EQ(value("select f_sylx from tb202301_clsy where f_djh=? and f_scbz='0'", {number}).toInt(), 9);
    expectOnHandMatchesRecount(QStringLiteral("after the change"));
}

TEST_P(StockBillWindows, TheMenuOpensEachWindowOnceInAFrameOfItsPaperFormsSize)
{
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    RegisterBillWindows();
    struct Opener {
        const char *name;
        const char *right;
        std::function<QWidget *()> window;
        const char *caption;
    };
    const Opener openers[] = {{"OpenOutStoreBillForm", "020201", [] { return frmoutputinstore.data(); }, "领料单录入"},
                              {"OpenMoveBillForm", "020301", [] { return frmmoveinstore.data(); }, "移库单录入"},
                              {"OpenProfitLossBillForm", "030101", [] { return frmindecreaseinstore.data(); }, "损溢单录入"}};
    for (const Opener &o : openers) {
        const WindowOpener open = FindWindowOpener(QString::fromLatin1(o.name));
        ASSERT_TRUE(open) << o.name;
        open(QString::fromLatin1(o.right));
        QWidget *first = o.window();
        ASSERT_NE(first, nullptr) << o.name;
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8(o.caption));
        billtest::expectPaperFormFrame(mainWindow->SubWindowOf(first), first);
        open(QString::fromLatin1(o.right));
        EXPECT_EQ(o.window(), first) << o.name;
    }
    mainWindow->CloseWithoutQuestion();
}

// A command that closes every window (a reconnection, the end of the work) asks about each
// window that holds anything typed, a head alone included, by its name and over that window,
// brought forward from behind the others.
TEST_P(StockBillWindows, ClosingEveryWindowAsksAboutATypedHeadByNameWithThatWindowInFront)
{
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    RegisterBillWindows();
    FindWindowOpener(QStringLiteral("OpenInStoreBillForm"))(QStringLiteral("020101"));
    QPointer<Tfrminputstore> in = frminputstore.data();
    ASSERT_TRUE(in);
    in->edtgys->setFocus();
    QTest::keyClicks(in->edtgys, QStringLiteral("G"));
    ASSERT_EQ(in->LineCount(), 0) << "a head only";
    // The requisition opens over it, with nothing typed.
    FindWindowOpener(QStringLiteral("OpenOutStoreBillForm"))(QStringLiteral("020201"));
    QPointer<Tfrmoutputinstore> out = frmoutputinstore.data();
    ASSERT_TRUE(out);
    ASSERT_EQ(mainWindow->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), mainWindow->SubWindowOf(out))
        << "the in-store bill is behind";

    for (const int answer : {mv::IDNO, mv::IDYES}) {
        mvtest::DialogScript script;
        QWidget *inFront = nullptr;
        script.answerWith([&](const mv::DialogRequest &) {
            QMdiSubWindow *active = mainWindow->mdiArea->activeSubWindow();
            inFront = active ? active->widget() : nullptr;
            return mv::DialogReply{answer, QString()};
        });
        EXPECT_EQ(mainWindow->CloseWorkWindows(), answer == mv::IDYES);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("“入库单录入”中的数据尚未保存，是否确认关闭？")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("询问")});
        EXPECT_EQ(inFront, in.data()) << "asked over the window it is about";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No keeps every window with what was typed; Yes closes them all.
        EXPECT_EQ(!in.isNull() && !out.isNull(), answer == mv::IDNO);
        if (in) {
            EXPECT_EQ(in->edtgys->text(), QStringLiteral("G"));
        }
    }
    mainWindow->CloseWithoutQuestion();
}

TEST_P(StockBillWindows, AKitGivesLinesOfKitQuantityTimesKitCountCostedFromStock)
{
    auto *w = open<Tfrmoutputinstore>();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        w->btnSet->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓库不能为空，请先输入仓库名称!")});
    }
    type(w, w->edtckmc, QStringLiteral("01"));
    // Kit K1: 2 of 001 and 1 of 002, taken 3 times; a count that is no number keeps the last.
    main().run("insert into tb202301_tcda(f_tcbm,f_tcmc) values('K1','套件一')");
    main().run("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('K1','001',2),('K1','002',1)");
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = static_cast<TfrmSelectSetPiece *>(r.dialog);
            d->edtBm->setText(QStringLiteral("K1"));
            QTest::keyClick(d->edtBm, Qt::Key_Return);
            d->EdtNumber->setText(QStringLiteral("3"));
            d->EdtNumber->setText(QStringLiteral("3x"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        w->btnSet->click();
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("选择套件")});
    }
    EXPECT_FALSE(w->FKitData);
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("6.00"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.price, 1), QStringLiteral("10.00"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("60.00"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 2), QStringLiteral("3.00"));
    EXPECT_DOUBLE_EQ(w->FBill->Records.GetItem(1)->f_bzsl, 3);
    EXPECT_DOUBLE_EQ(w->FBill->Records.GetItem(0)->f_kcsl, 10);
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("9.00"));
}

TEST_P(StockBillWindows, UpFromTheMoveTargetGoesBackToTheSourceShown)
{
    for (const bool positions : {false, true}) {
        g_bUsePosition = positions;
        auto *w = open<Tfrmmoveinstore>();
        w->edtyrck->setFocus();
        key(w->edtyrck, Qt::Key_Up);
        EXPECT_EQ(w->focusWidget(), positions ? w->edtyccw : w->edtycck) << "positions " << positions;
        delete w;
    }
}

TEST_P(StockBillWindows, WithPositionsAPositionWaitsForItsStoreRoom)
{
    g_bUsePosition = true;
    auto *move = open<Tfrmmoveinstore>();
    ASSERT_FALSE(move->edtyccw->isHidden());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        key(move->edtyccw, Qt::Key_A);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("移出仓库不能为空")});
    }
    EXPECT_EQ(move->focusWidget(), move->edtycck);
    EXPECT_TRUE(move->edtyccw->text().isEmpty());

    // In the profit-and-loss grid a position lookup without a store room goes to the store room.
    auto *loss = open<Tfrmindecreaseinstore>();
    loss->FCurRow = 1;
    loss->FCurCol = 0;
    loss->PlaceCellEditor();
    typeCell(loss, QStringLiteral("001"));
    enter(loss, loss->edtCELLS);
    ASSERT_EQ(loss->FCurCol, loss->Cols.position);
    key(loss->edtCELLS, Qt::Key_Return);
    EXPECT_EQ(loss->focusWidget(), loss->edtckmc);
    EXPECT_FALSE(loss->FLink->ListVisible());
}

TEST_P(StockBillWindows, WithBatchesABlankBatchDropsTheStoreRoomsBatchesAndAnExpiredOneIsOnlyNoticed)
{
    g_bBatch = true;
    TInStoreRecords in;
    *in.Add() = inLine("R2", "20230103", "01", "", "002", "P9", 5, 50); // made 20221201, 90 days
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    auto *w = open<Tfrmoutputinstore>();
    type(w, w->edtckmc, QStringLiteral("01"));
    w->FCurRow = 1;
    w->FCurCol = 0;
    w->PlaceCellEditor();
    typeCell(w, QStringLiteral("002"));
    enter(w, w->edtCELLS);
    ASSERT_EQ(w->FCurCol, w->Cols.batch);
    key(w->edtCELLS, Qt::Key_Return);
    ASSERT_TRUE(w->lbxBatch->isVisible());
    ASSERT_EQ(w->lbxBatch->count(), 1);
    // Enter on the list takes the batch and goes on as Enter in a filled batch cell does:
    // the notice of an expired batch, then the quantity, where what is typed next lands.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        key(w->lbxBatch, Qt::Key_Return);
        // Long past 90 days after 20221201 by the clock of the test.
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("该材料已过期,你想领用吗？")});
    }
    EXPECT_FALSE(w->lbxBatch->isVisible());
    EXPECT_EQ(w->FBill->Records.GetItem(0)->f_pc, QStringLiteral("P9"));
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
    EXPECT_EQ(w->edtCELLS->text(), QString());
    typeCell(w, QStringLiteral("5"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.batch, 1), QStringLiteral("P9"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("5.00"));
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.amount, 1), QStringLiteral("50.00")); // the whole batch
}

TEST_P(StockBillWindows, EachKindIsSavedBeforeItIsPrintedOrPreviewedAndTheWindowMovesOn)
{
    const QString pdf = path(QStringLiteral("stock_bill.pdf"));
    qputenv("MORVANE_SORREL_PDF", pdf.toLocal8Bit());
    // A line by the keyboard: the material, Enter through to the quantity, the quantity.
    auto typeLine = [](TStockBillWindow *w, const QString &quantity) {
        typeCell(w, QStringLiteral("001"));
        enter(w, w->edtCELLS);
        for (int i = 0; i < 4 && w->FCurCol != w->Cols.quantity; ++i)
            key(w->edtCELLS, Qt::Key_Return);
        ASSERT_EQ(w->FCurCol, w->Cols.quantity);
        typeCell(w, quantity);
    };
    // Ctrl+P or Ctrl+W: the save's question, then the library's print or preview dialog.
    auto print = [](TStockBillWindow *w, Qt::Key k) {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(QDialog::Accepted);
        key(w->edtCELLS, k, Qt::ControlModifier);
        return script.captions() + script.texts();
    };

    auto *out = open<Tfrmoutputinstore>();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        key(out->edtlybm, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有数据，无法打印！")});
    }
    typeOutHead(out);
    typeLine(out, QStringLiteral("2"));
    const QString outNumber = out->edtdjh->text();
    EXPECT_EQ(print(out, Qt::Key_P), (QStringList{"询问", "票据打印", "数据是否正确，存盘否？", ""}));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(count("select count(*) from tb202301_clck where f_djh=?", {outNumber}), 1);
    EXPECT_EQ(out->LineCount(), 0);
    EXPECT_EQ(out->edtdjh->text(), IncrementBillNumber(outNumber));
    EXPECT_EQ(out->edtlybm->text(), QString());

    auto *move = open<Tfrmmoveinstore>();
    type(move, move->edtycck, QStringLiteral("01"));
    type(move, move->edtyrck, QStringLiteral("02"));
    typeLine(move, QStringLiteral("3"));
    const QString moveNumber = move->edtdjh->text();
    EXPECT_EQ(print(move, Qt::Key_W), (QStringList{"询问", "票据预览 - 移库单", "数据是否正确，存盘否？", ""}));
    EXPECT_EQ(count("select count(*) from tb202301_clyk where f_djh=?", {moveNumber}), 1);
    EXPECT_EQ(move->LineCount(), 0);
    EXPECT_EQ(move->edtdjh->text(), IncrementBillNumber(moveNumber));

    QFile::remove(pdf);
    auto *loss = open<Tfrmindecreaseinstore>();
    type(loss, loss->edtckmc, QStringLiteral("01"));
    loss->edtsylx->setFocus();
    key(loss->edtsylx, Qt::Key_Return);
    key(loss->lstsylx, Qt::Key_Return);
    typeLine(loss, QStringLiteral("1"));
    const QString lossNumber = loss->edtdjh->text();
    EXPECT_EQ(print(loss, Qt::Key_P), (QStringList{"询问", "票据打印", "数据是否正确，存盘否？", ""}));
    qunsetenv("MORVANE_SORREL_PDF");
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_DOUBLE_EQ(value("select f_je from tb202301_clsy where f_djh=?", {lossNumber}).toDouble(), -10);
    EXPECT_EQ(loss->LineCount(), 0);
    // 10 in, 2 issued, 3 moved away, 1 lost.
    EXPECT_DOUBLE_EQ(GetStockQuantity(MainConnection(), false, "01", "001", ""), 4);
    expectOnHandMatchesRecount(QStringLiteral("after the printed bills"));
}

TEST_P(StockBillWindows, AMousePressPutsTheEditorOnThePressedCell)
{
    auto *w = open<Tfrmindecreaseinstore>();
    const QRect cell = w->sgdinput->CellRect(w->Cols.direction, 2);
    QTest::mouseClick(w->sgdinput->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->FCurCol, w->Cols.direction);
    EXPECT_EQ(w->FCurRow, 2);
    EXPECT_TRUE(w->edtCELLS->isVisible());
}

TEST_P(StockBillWindows, AProfitAndLossBillShowsOneNetTotalAndOneDirectionWordInEntryReloadAndBrowse)
{
    auto *w = open<Tfrmindecreaseinstore>();
    type(w, w->edtckmc, QStringLiteral("01"));
    w->edtsylx->setFocus();
    key(w->edtsylx, Qt::Key_Return);
    key(w->lstsylx, Qt::Key_Return);
    // A line by the keyboard, costed from stock at 10.00: a surplus takes one Space on the
    // direction.
    auto typeLine = [w](int row, bool surplus, const QString &quantity) {
        w->FCurRow = row;
        w->FCurCol = w->Cols.material;
        w->PlaceCellEditor();
        typeCell(w, QStringLiteral("001"));
        enter(w, w->edtCELLS);
        ASSERT_EQ(w->FCurCol, w->Cols.quantity);
        if (surplus) {
            // Back to the direction with Left, Space, and Enter on to the quantity again.
            key(w->edtCELLS, Qt::Key_Left);
            ASSERT_EQ(w->FCurCol, w->Cols.direction);
            key(w->edtCELLS, Qt::Key_Space);
            key(w->edtCELLS, Qt::Key_Return);
        }
        ASSERT_EQ(w->FCurCol, w->Cols.quantity);
        typeCell(w, quantity);
    };
    typeLine(1, true, QStringLiteral("2"));
    typeLine(2, false, QStringLiteral("3"));
    EXPECT_EQ(w->Cell(w->Cols.amount, 1), QStringLiteral("20.00"));
    EXPECT_EQ(w->Cell(w->Cols.amount, 2), QStringLiteral("30.00"));
    // 2 found, 3 lost: the bill nets to 1 lost for 10.00, as stored.
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("-1.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("-10.00"));
    const QString number = w->edtdjh->text();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_DOUBLE_EQ(value("select sum(f_je) from tb202301_clsy where f_djh=?", {number}).toDouble(), -10);

    // Called up again for change: the same word and the same totals.
    callUp(w, number);
    ASSERT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->Cell(w->Cols.direction, 1), QStringLiteral("溢余"));
    EXPECT_EQ(w->Cell(w->Cols.direction, 2), QStringLiteral("损耗"));
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("-1.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("-10.00"));
    // Space on the surplus turns it into a loss: 5 lost for 50.00.
    w->FCurRow = 1;
    w->FCurCol = w->Cols.direction;
    w->PlaceCellEditor();
    key(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("-50.00"));
    key(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("-10.00"));

    // The browse window of the stored bill.
    TfrmBillBrowse *browse = OpenBillDrillDown(bkProfitLoss, QStringLiteral("202301"), number);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->sgdinput->Cells(5, 1), QStringLiteral("溢余"));
    EXPECT_EQ(browse->sgdinput->Cells(5, 2), QStringLiteral("损耗"));
    EXPECT_EQ(browse->labslhj->text(), w->labslhj->text());
    EXPECT_EQ(browse->labjehj->text(), w->labjehj->text());
    delete browse;
}

MORVANE_DB_SUITE(StockBillWindows);
MORVANE_DB_ROWS(KeysTypedAhead, kTypedAheadRows);
MORVANE_DB_ROWS(StockBillBurst, kBurstRows);
MORVANE_DB_ROWS(StockBillTypeEdit, kTypeEditRows);

// The desktop's connection ends while a quantity is typed (the server ends the session; the
// file database's connection is closed): the stock lookup says the connection is lost, the
// line keeps what was typed, and Enter says so again rather than that the stock is too low.
struct TLostConnectionCase {
    const char *name;
    bool move;
};
const TLostConnectionCase kLostConnectionCases[] = {{"out_store", false}, {"move", true}};

class QuantityWithConnectionLost : public StockBillWindows {};

TEST_P(QuantityWithConnectionLost, SaysSoAndTheLineKeepsWhatWasTyped)
{
    const TLostConnectionCase &c = mvtest::currentRow(kLostConnectionCases);
    TStockBillWindow *w = nullptr;
    if (c.move) {
        auto *move = open<Tfrmmoveinstore>();
        type(move, move->edtycck, QStringLiteral("01"));
        type(move, move->edtyrck, QStringLiteral("02"));
        move->PlaceCellEditor();
        w = move;
    } else {
        auto *out = open<Tfrmoutputinstore>();
        typeOutHead(out);
        w = out;
    }
    typeCell(w, QStringLiteral("001"));
    // Enter after the material goes straight on to the quantity.
    enter(w, w->edtCELLS);
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    // The server ends the session and lets no new one in while the test lasts, so the
    // connection cannot simply be opened again.
    std::optional<mvtest::ServerGone> gone;
    if (kind() == mv::DbKind::Postgres)
        gone.emplace(databaseName(), main().scalar(QStringLiteral("select pg_backend_pid()")).toInt());
    else
        main().close();
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    QTest::keyClicks(w->edtCELLS, QStringLiteral("4"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->edtCELLS->text(), QStringLiteral("4"));
    EXPECT_EQ(script.count(), 0) << "typing reads no stock";
    // Enter: the cell takes the quantity and the stock cannot be read.
    key(w->edtCELLS, Qt::Key_Return);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("4"));
    ASSERT_GE(script.count(), 1);
    // A lookup saves nothing, and says nothing of saving.
    EXPECT_EQ(script.texts().first(), QStringLiteral("与数据库服务器的连接已断开。请用“我的操作 → 重新连接数据库”重新连接。"));
    // Enter again does not judge the line by a stock never read: it reads again and says the same.
    key(w->edtCELLS, Qt::Key_Return);
    const QStringList texts = script.texts();
    EXPECT_GE(texts.size(), 2);
    EXPECT_EQ(texts.last(), texts.first());
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
    EXPECT_EQ(w->sgdinput->Cells(w->Cols.quantity, 1), QStringLiteral("4"));
    EXPECT_EQ(w->LineCount(), 1);
}

MORVANE_DB_ROWS(QuantityWithConnectionLost, kLostConnectionCases);

// The connection breaks while the save's COMMIT is on its way (a loopback proxy between the
// desktop and the server closes both sides). Cut before the server got it, the bill is told
// not saved, nothing is stored and the window keeps it, so the next save stores it once. Cut
// after the server committed and before its answer came back, the bill is told saved as any
// save is and the window moves on to the next bill: typing it again is not asked for.
class SaveCutAtCommit : public StockBillWindows {};

TEST_P(SaveCutAtCommit, IsToldAsItEndedAndStoredOnce)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's commit has no connection to lose";
    const mvtest::TCommitCutRow &c = mvtest::currentRow(mvtest::kCommitCuts);
    mvtest::CommitCutProxy proxy(databaseName());
    QString error;
    ASSERT_TRUE(main().openServer(proxy.params(), &error)) << error.toStdString();

    auto *w = open<Tfrmoutputinstore>();
    typeOutHead(w);
    typeCell(w, QStringLiteral("001"));
    enter(w, w->edtCELLS);
    ASSERT_EQ(w->FCurCol, w->Cols.quantity);
    typeCell(w, QStringLiteral("4"));
    const QString number = w->edtdjh->text();
    const auto save = [&] {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        key(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        return script.texts();
    };
    const QString question = QStringLiteral("数据是否正确，存盘否？");
    proxy.arm(c.cut);
    const QStringList said = save();
    ASSERT_TRUE(proxy.cutMade());
    if (c.cut == mvtest::CommitCutProxy::Cut::BeforeCommitSent) {
        EXPECT_EQ(said, (QStringList{question, LostConnectionNotSavedMessage()}));
        EXPECT_EQ(count("select count(*) from tb202301_clck where f_djh=?", {number}), 0);
        EXPECT_EQ(w->LineCount(), 1);
        EXPECT_EQ(w->edtdjh->text(), number);
        // Saved again, once the server answers: stored once.
        EXPECT_EQ(save(), QStringList{question});
    } else {
        EXPECT_EQ(said, QStringList{question});
    }
    EXPECT_EQ(count("select count(*) from tb202301_clck where f_djh=?", {number}), 1);
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_NE(w->edtdjh->text(), number);
    EXPECT_DOUBLE_EQ(GetStockQuantity(MainConnection(), false, "01", "001", ""), 6);
    expectOnHandMatchesRecount(QStringLiteral("after the save cut at its commit"));
}

MORVANE_DB_ROWS(SaveCutAtCommit, mvtest::kCommitCuts);

} // namespace
