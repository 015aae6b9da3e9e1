// The order and invoice entry windows driven from the keyboard as a purchasing clerk drives
// them: heads through their lookups, lines with unit changes, letters refused in number
// cells, saves, changes by the maker, kits, fills from an in-store bill, and the tables and
// totals read afterwards, on both database kinds.
#include "PurchaseTestSupport.h"

#include "AdvGrids.h"
#include "GridTestSupport.h"
#include "KeyBurst.h"
#include "MDIInput_new.h"
#include "cls_PurchaseLineCalc.h"
#include "cls_LinkUnit.h"
#include "frm_IndentInput.h"
#include "frm_IndentQuery.h"
#include "frm_InputIndentBillNo.h"
#include "frm_SelectSetPrice.h"
#include "frm_SelectIndent.h"
#include "frm_StockInvoiceInput.h"
#include "frm_StockInvoiceQuery.h"
#include "fun_BillLedger.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Sends key events to the order and invoice entry windows and checks the cells, the line records
// and the stored rows they lead to. typeAndEnter and typeCell type as a clerk does and let settle
// finish any lookup, while setCell jumps straight to a cell. save and changeStored set up a dialog
// script before sending their key, because the dialogs are answered while that key is still being
// handled. The fixtures derived from this one reuse these helpers. The windows are reached through
// global pointers, so each test opens its window first and the teardown closes it.
class PurchaseEntry : public purchtest::PurchaseWindowTest {
protected:
    // The windows are closed before the base fixture is torn down. A pointer is null when the test
    // never opened that window, and the loop passes over it.
    void TearDown() override
    {
        for (TPurchaseEntryWindow *w :
             {static_cast<TPurchaseEntryWindow *>(frmIndentInput.data()), static_cast<TPurchaseEntryWindow *>(frmStockInvoiceInput.data())})
            if (w) {
                // Whatever the test left typed goes.
                mvtest::DialogScript script;
                // A standing answer, because a window with something typed may ask before it
                // closes and one without may not.
                script.always(mv::IDYES);
                w->close();
            }
        PurchaseWindowTest::TearDown();
    }

    // Returns the pointer it was given, with its own type, so the call can wrap the global
    // pointer. A null passes through, which leaves the failure to the caller's own check.
    template <class TForm>
    static TForm *activate(TForm *w)
    {
        if (w) {
            // Without an active window QApplication::focusWidget() gives null and hasFocus() is
            // false, and the tests rely on both.
            QApplication::setActiveWindow(w);
            w->activateWindow();
        }
        return w;
    }
    static void settle(TPurchaseEntryWindow *w)
    {
        // Enter in the list picks its current entry, and one pick may open the next lookup. The
        // bound of four keeps a list that does not close from hanging the test.
        for (int i = 0; i < 4 && w->LookupOpen(); ++i)
            QTest::keyClick(w->FLink->ListView.data(), Qt::Key_Return);
        // Work the window queued in answer to the keys runs now, so the next check sees its
        // result.
        QCoreApplication::processEvents();
    }
    // Selecting everything first makes the text replace what the field shows. An empty text sends
    // no keys, so the field keeps its content and only gets the Enter.
    static void typeAndEnter(TPurchaseEntryWindow *w, QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle(w);
    }
    // Department 01, store room 01, clerk Y1, supplier S1, the arrival days; then the material
    // 001 with its Enter, which leads to the quantity (the unit is chosen with Space).
    static void typeOrderHeadAndMaterial(TfrmIndentInput *w)
    {
        typeAndEnter(w, w->edtbm, QStringLiteral("01"));
        typeAndEnter(w, w->edtckmc, QStringLiteral("01"));
        typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
        typeAndEnter(w, w->edtgys, QStringLiteral("S1"));
        // The days are left as they stand. The Enter is still needed, since it moves the focus on
        // to the grid's cell editor.
        typeAndEnter(w, w->edtdhzq, QString());
        typeCell(w, QStringLiteral("001"));
    }
    // Types into whatever cell is current, without selecting its content first, so it suits cells
    // still empty. The Enter moves the window on, which is why calls in a row fill material,
    // quantity and price.
    static void typeCell(TPurchaseEntryWindow *w, const QString &text)
    {
        QTest::keyClicks(w->edtCELLS, text);
        QTest::keyClick(w->edtCELLS, Qt::Key_Return);
        settle(w);
    }
    // Rows count from 1 here as in the grid, while FLines counts from 0: row 1 is GetItem(0). The
    // row and column are set before PlaceCellEditor, so that the editor goes to the cell meant.
    static void setCell(TPurchaseEntryWindow *w, int row, int col, const QString &text)
    {
        w->FCurRow = row;
        w->FCurCol = col;
        w->PlaceCellEditor();
        // Typed over what the cell shows, as a user types; a figure works the line out as the
        // cell takes it, the editor leaving it with Tab.
        w->edtCELLS->selectAll();
        // Typing an empty string would send no key and leave the old figure, so Backspace deletes
        // the selected text instead.
        if (text.isEmpty())
            QTest::keyClick(w->edtCELLS, Qt::Key_Backspace);
        else
            QTest::keyClicks(w->edtCELLS, text);
        // This relies on the figure columns coming after the others in the column numbering. A
        // column before the quantity gets its text but no Tab.
        if (col >= pcQuantity)
            QTest::keyClick(w->edtCELLS, Qt::Key_Tab);
    }
    // Answers "数据是否正确，保存否?" with Yes, then OK to whatever follows.
    static QStringList save(TPurchaseEntryWindow *w)
    {
        // The script must exist before the key is sent, because keyClick returns only after the
        // dialogs have been answered.
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        // Covers a refusal message as well as a save without one, so the same helper serves both
        // outcomes.
        script.always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        // The texts come in the order they were shown, the save question first. Tests compare the
        // whole list when nothing else may appear, or take the last text when a refusal is
        // expected.
        return script.texts();
    }
    // 修改 by its key, Ctrl+E as its tool tip says, on the control with the focus; answers the
    // bill-number dialog with the number.
    static void changeStored(QToolButton *button, const QString &number, QStringList *texts = nullptr)
    {
        EXPECT_EQ(button->toolTip(), QStringLiteral("Ctrl+E"));
        mvtest::DialogScript script;
        // The number is filled in from inside the answer because the dialog is at hand only while
        // it is being asked. The cast is unchecked, so the first dialog after the key has to be
        // the number dialog.
        script.answerWith([number](const mv::DialogRequest &r) {
            static_cast<TfrmSelectIndent *>(r.dialog)->EdtDjh->setText(number);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        script.always(mv::IDOK);
        // The focus may be nowhere or in another window. The key then goes to the button's own
        // window, so it cannot reach the wrong one.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == button->window() ? focused : button->window(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_GE(script.count(), 1) << "Ctrl+E asks for the number";
        if (texts)
            *texts = script.texts();
    }
};

TEST_P(PurchaseEntry, AClerkTypesAnOrderChangesItAndPrintsIt)
{
    // Gives material 001 a second unit of 12 base units, set before the window looks the material
    // up. The checks on f_bzsl below rest on this factor.
    main().run(QStringLiteral("update tb202301_clda set f_jldw2='箱',f_dwbl2=12 where f_clbm='001'"));
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购订单录入"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("000000000001"));
    typeAndEnter(w, w->edtbm, QStringLiteral("01"));
    typeAndEnter(w, w->edtckmc, QStringLiteral("01"));
    typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
    typeAndEnter(w, w->edtgys, QStringLiteral("S1"));
    EXPECT_EQ(w->edtgys->text(), QStringLiteral("甲供应商"));
    w->edtdhzq->setFocus();
    // Eight nines are typed and only four are taken, as a longer count of days would push the due
    // date's year past four digits.
    QTest::keyClicks(w->edtdhzq, QStringLiteral("99999999"));
    EXPECT_EQ(w->edtdhzq->text(), QStringLiteral("9999")) << "the due date stays an eight-digit date";
    // The 9999 is selected and replaced, and the x is dropped.
    typeAndEnter(w, w->edtdhzq, QStringLiteral("7x"));
    EXPECT_EQ(w->edtdhzq->text(), QStringLiteral("7")) << "days are digits only";
    ASSERT_TRUE(w->edtCELLS->hasFocus());

    // Material 001 in its second unit (boxes of 12), quantity 3, price 2.5; letters stay out.
    typeCell(w, QStringLiteral("001"));
    EXPECT_EQ(w->FCurCol, int(pcQuantity)) << "the unit is chosen with Space";
    // Enter on the material went past the unit to the quantity, so Left goes back to it.
    QTest::keyClick(w->edtCELLS, Qt::Key_Left);
    ASSERT_EQ(w->FCurCol, int(pcUnit));
    QTest::keyClick(w->edtCELLS, Qt::Key_Space);
    EXPECT_EQ(w->Cell(pcUnit, 1), QStringLiteral("箱"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    // The refused letter leaves 3, shown as 3.00. With the price of 2.5 the amount becomes 7.50.
    typeCell(w, QStringLiteral("3a"));
    typeCell(w, QStringLiteral("2.5"));
    ASSERT_EQ(w->FLines.GetCount(), 1);
    EXPECT_EQ(w->Cell(pcQuantity, 1), QStringLiteral("3.00"));
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("7.50"));
    // 3 boxes of 12 are 36 in the base unit, while the quantity cell keeps showing the 3 that was
    // typed.
    EXPECT_DOUBLE_EQ(w->FLines.GetItem(0)->f_bzsl, 36);
    EXPECT_EQ(w->FCurRow, 2) << "a complete row moves on";
    // A second line with a negative amount: the quantity takes the sign, the price stays positive.
    typeCell(w, QStringLiteral("002"));
    typeCell(w, QStringLiteral("5"));
    // Enter on the empty price passes over it to the amount, so that the price can be worked out
    // from the amount.
    QTest::keyClick(w->edtCELLS, Qt::Key_Return);
    QTest::keyClicks(w->edtCELLS, QStringLiteral("-50"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Tab);
    // -50 over a quantity of 5 gives a price of 10, and the minus goes to the quantity. This
    // material has no second unit in play, so f_bzsl is -5 too.
    EXPECT_DOUBLE_EQ(w->FLines.GetItem(1)->f_sl, -5);
    EXPECT_DOUBLE_EQ(w->FLines.GetItem(1)->f_bzsl, -5);
    // 7.50 from the first line and -50 from the second.
    EXPECT_EQ(w->labjesum->text(), QStringLiteral("-42.50"));
    // The ASCII comma and apostrophe are stored as their full-width forms, which the check of f_bz
    // after the save shows.
    w->edtbz->setText(QStringLiteral("急,件's"));

    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_djh='000000000001' and f_scbz='0'")), 2);
    // The expected due date is worked out from the stored order date plus the 7 days typed, so the
    // check holds whatever day the order was given.
    EXPECT_EQ(text(QStringLiteral("select f_dhrq from tb202301_cgddmx where f_dnxh=1")),
              AddDaysToDateText(text(QStringLiteral("select f_ddrq from tb202301_cgddmx where f_dnxh=1")), 7));
    EXPECT_EQ(text(QStringLiteral("select f_jldw from tb202301_cgddmx where f_dnxh=1")), QStringLiteral("箱"));
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_cgddmx where f_dnxh=1")), QStringLiteral("急，件’s"));
    EXPECT_EQ(w->FLines.GetCount(), 0);
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("000000000002"));
    EXPECT_EQ(StoredNextBillNumber(bnIndent).value_or(QString()), QStringLiteral("000000000002"));

    // An in-store bill takes it; the maker changes it; it stays taken.
    main().run(QStringLiteral("update tb202301_cgddmx set f_rkbz=1"));
    changeStored(w->btnmod, QStringLiteral("000000000001"));
    ASSERT_TRUE(w->FEditMode);
    EXPECT_TRUE(w->edtdjh->isReadOnly());
    EXPECT_EQ(w->edtdhzq->text(), QStringLiteral("7"));
    EXPECT_EQ(w->Cell(pcUnit, 1), QStringLiteral("箱"));
    // Changed in boxes: 4 times 12 is 48, so the unit's factor came back with the stored line.
    setCell(w, 1, pcQuantity, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(w->FLines.GetItem(0)->f_bzsl, 48);
    save(w);
    // A change marks the two old rows with f_scbz '1' and writes two new ones with '0'. The new
    // rows must carry over the f_rkbz set above, or the order would count as not taken.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='0' and f_rkbz=1")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='1'")), 2);
    // 4 at the kept price of 2.5.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_je from tb202301_cgddmx where f_scbz='0' and f_dnxh=1")).toDouble(), 10);
    // Opening the stored order cleared the window, which moved the counter past the number it
    // showed; saving the change moves it no further.
    EXPECT_EQ(StoredNextBillNumber(bnIndent).value_or(QString()), QStringLiteral("000000000003"));
    EXPECT_EQ(w->edtdjh->text(), QStringLiteral("000000000002"));

    // Another operator bound to a store room may not change it.
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='02' where f_czybm='ADMIN'"));
    // Both updates are needed for the refusal tested here: the operator is tied to a store room
    // and the bill's maker is someone else.
    main().run(QStringLiteral("update tb202301_cgddmx set f_zdrbm='OTHER'"));
    QStringList texts;
    changeStored(w->btnmod, QStringLiteral("000000000001"), &texts);
    EXPECT_EQ(texts.last(), QStringLiteral("该单据的制单人与当前登陆人不一致，不能修改！"));
    changeStored(w->btnmod, QStringLiteral("nope"), &texts);
    EXPECT_EQ(texts.last(), QStringLiteral("当前期中没有该采购订单！"));
}

// An order loaded for change that another desktop changes, then deletes, meanwhile: each
// Ctrl+S is refused with the message of a bill changed meanwhile, writes nothing, and the
// window keeps the change being typed.
TEST_P(PurchaseEntry, AnOrderChangedOrDeletedOnAnotherDesktopIsNotSavedOverAndStaysOnScreen)
{
    // Stored before the window opens, with a quantity of 2. The 5 typed later is therefore a
    // figure that exists only on the screen.
    ASSERT_TRUE(
        SaveIndentBill(MainConnection(), bill({orderLine(QStringLiteral("D1"), QStringLiteral("01"), QStringLiteral("001"), 2, 20)}), {})
            .ok());
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    changeStored(w->btnmod, QStringLiteral("D1"));
    ASSERT_TRUE(w->FEditMode);
    setCell(w, 1, pcQuantity, QStringLiteral("5"));

    // A second connection to the same database plays the other desktop.
    std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
    // The order of the two steps matters: the delete needs the live bill that the change leaves.
    // Both reload the bill first, so neither is refused as stale.
    const std::pair<const char *, std::function<TServiceResult()>> meanwhile[] = {
        {"changed",
         [] {
             return SaveIndentBill(MainConnection(),
                                   bill({orderLine(QStringLiteral("D1"), QStringLiteral("01"), QStringLiteral("002"), 3, 30)}),
                                   purchtest::changing(pkIndent, QStringLiteral("D1")));
         }},
        {"deleted", [] { return purchtest::deleteLoaded(pkIndent, QStringLiteral("D1")); }},
    };
    for (const auto &[what, act] : meanwhile) {
        {
            // Makes the second connection the one MainConnection() returns, for this block only.
            // It has to end before the window saves, which must go through the window's own
            // connection.
            TConnectionScope scope(*other);
            ASSERT_TRUE(act().ok()) << what;
        }
        // Taken after the other desktop has written, so any difference found later comes from the
        // refused save.
        const purchtest::Snapshot before = snapshot();
        EXPECT_EQ(save(w), (QStringList{QStringLiteral("数据是否正确，保存否?"), StaleRecordMessage()})) << what;
        expectSame(before, snapshot(), QString::fromLatin1(what));
        EXPECT_TRUE(w->FEditMode) << what;
        EXPECT_EQ(w->edtdjh->text(), QStringLiteral("D1")) << what;
        ASSERT_EQ(w->FLines.GetCount(), 1) << what;
        // The window still holds its own 001 with 5, not the 002 with 3 that the other desktop
        // stored. The second round needs this too, as it saves from the same window again.
        EXPECT_EQ(w->FLines.GetItem(0)->f_clbm, QStringLiteral("001")) << what;
        EXPECT_DOUBLE_EQ(w->FLines.GetItem(0)->f_sl, 5) << what;
    }
}

TEST_P(PurchaseEntry, OrderChecksStopAtTheFirstGapAndPrintSavesFirst)
{
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    {
        // This script has its own block, so its standing OK is gone before save sets up another
        // script.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        w->btnPreview->click();
        w->btninsert->click();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("没有数据，无法预览！"), QStringLiteral("你还没有输入数据，无法插行")}));
    }
    typeOrderHeadAndMaterial(w);
    typeCell(w, QStringLiteral("2"));
    EXPECT_EQ(save(w).last(), QStringLiteral("单价不能为空"));
    // Besides the message, the refusal puts the current cell on the figure at fault, so the clerk
    // can type at once.
    EXPECT_EQ(w->FCurCol, int(pcPrice));
    // The price is filled before the quantity is made 0, so that the quantity is the only gap the
    // next save can stop at.
    setCell(w, 1, pcPrice, QStringLiteral("3"));
    setCell(w, 1, pcQuantity, QStringLiteral("0"));
    EXPECT_EQ(save(w).last(), QStringLiteral("数量不能为0"));
    EXPECT_EQ(w->FCurCol, int(pcQuantity));
    setCell(w, 1, pcQuantity, QStringLiteral("2"));
    setCell(w, 1, pcPrice, QStringLiteral("3"));
    // The print saves first, prints, then clears the window.
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    // The print dialog is turned down. The checks below show that the order is stored and the
    // window cleared all the same.
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("票据打印"));
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    w->btnPrint->click();
    EXPECT_EQ(script.texts().value(0), QStringLiteral("数据是否正确，保存否?"));
    EXPECT_EQ(script.captions().value(1), QStringLiteral("票据打印")) << script.texts().value(1).toStdString();
    // 2 at 3 makes the 6 looked for.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='0' and f_je=6")), 1);
    EXPECT_EQ(w->FLines.GetCount(), 0);
    EXPECT_TRUE(w->edtbm->text().isEmpty());
}

TEST_P(PurchaseEntry, ARetypedOrderQuantityKeepsItsPriceAndAnOrderLineWithoutAPriceIsRefused)
{
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    typeOrderHeadAndMaterial(w);
    typeCell(w, QStringLiteral("2"));
    typeCell(w, QStringLiteral("3"));
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("6.00"));
    // Back on the quantity: cleared with Backspace and typed again.
    w->FCurRow = 1;
    w->FCurCol = pcQuantity;
    w->PlaceCellEditor();
    QTest::keyClick(w->edtCELLS, Qt::Key_End);
    // The cell shows 2.00, four characters, so four Backspaces from its end empty it. The emptied
    // quantity must not take the price with it.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w->edtCELLS, Qt::Key_Backspace);
    QTest::keyClicks(w->edtCELLS, QStringLiteral("5"));
    QTest::keyClick(w->edtCELLS, Qt::Key_Tab);
    EXPECT_EQ(w->Cell(pcPrice, 1), QStringLiteral("3.00"));
    // 5 at the kept 3.00.
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("15.00"));

    // An amount of 0 makes the price 0: the line is not ordered for nothing.
    setCell(w, 1, pcAmount, QStringLiteral("0"));
    EXPECT_EQ(w->Cell(pcPrice, 1), QStringLiteral("0.00"));
    EXPECT_EQ(save(w).last(), QStringLiteral("单价不能为0"));
    EXPECT_EQ(w->FCurCol, int(pcPrice));
    // Counts retired rows as well as live ones, so it shows that the refused save wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx")), 0);
    setCell(w, 1, pcPrice, QStringLiteral("3"));
    save(w);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='0' and f_sl=5 and f_dj=3 and f_je=15")), 1);
}

// The amount typed over a line's amount is the figure the line keeps: a quantity typed after
// it works the price out again, never the amount from the price rounded from it.
TEST_P(PurchaseEntry, ATypedAmountStaysWhenTheQuantityIsTypedAgain)
{
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    // Department, store room, an Enter that passes over a field, clerk, supplier, an Enter for the
    // days, then one line of 3 at 2.5. The full line leaves the current row at 2.
    mvtest::TypeWithWaits(QStringLiteral("01\n01\n\nY1\nS1\n\n001\n3\n2.5\n"));
    ASSERT_EQ(w->FCurRow, 2);
    // Keys go to whatever has the focus, not to a named control, so the walk depends on the window
    // moving the focus correctly.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // Up to the line, along it to the amount, and 10 typed over it.
    press(Qt::Key_Up);
    // End comes before Right because Right inside the text only moves the caret; from the end of
    // the text it leaves the cell. The bound of 8 stops the walk if the column does not advance.
    for (int i = 0; i < 8 && w->FCurCol < pcAmount; ++i) {
        press(Qt::Key_End);
        press(Qt::Key_Right);
    }
    // Home and then Shift+End select the whole cell, so the typed figure replaces the old one.
    press(Qt::Key_Home);
    press(Qt::Key_End, Qt::ShiftModifier);
    mvtest::TypeWithWaits(QStringLiteral("10\n"));
    // 10 over 3, rounded to two places. Multiplying back would give 9.99, which is the loss this
    // test watches for.
    EXPECT_EQ(w->Cell(pcPrice, 1), QStringLiteral("3.33"));
    // Back to the quantity, and 6 typed over it.
    press(Qt::Key_Up);
    for (int i = 0; i < 8 && w->FCurCol < pcQuantity; ++i) {
        press(Qt::Key_End);
        press(Qt::Key_Right);
    }
    press(Qt::Key_Home);
    press(Qt::Key_End, Qt::ShiftModifier);
    mvtest::TypeWithWaits(QStringLiteral("6\n"));
    // The amount stays 10.00. Worked out from the rounded price it would have become 6 times 3.33,
    // or 19.98.
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("10.00"));
    // 10 over 6, rounded. The stored row therefore holds 6, 1.67 and 10, although 6 times 1.67 is
    // 10.02.
    EXPECT_EQ(w->Cell(pcPrice, 1), QStringLiteral("1.67"));
    EXPECT_EQ(save(w), QStringList{QStringLiteral("数据是否正确，保存否?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cgddmx where f_scbz='0' and f_sl=6 and f_dj=1.67 and f_je=10")), 1);
}

TEST_P(PurchaseEntry, AKitAddsItsMaterialsTimesTheKitsAfterTheTypedLines)
{
    main().run(QStringLiteral("insert into tb202301_tcda(f_tcbm,f_tcmc) values('T1','焊接套件')"));
    // One kit holds 2 of material 002 and 1.5 of material 003, so a part quantity is covered too.
    main().run(QStringLiteral("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('T1','002',2),('T1','003',1.5)"));
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        // Clicked while the head is still empty, which must bring the refusal and not the kit
        // dialog.
        w->btnset->click();
        EXPECT_EQ(script.texts().value(0), QStringLiteral("请将部门，仓库，材料员及供应商信息录入完整，否则不能进行套件录入！"));
    }
    typeOrderHeadAndMaterial(w);
    typeCell(w, QStringLiteral("1"));
    typeCell(w, QStringLiteral("9"));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        // The checked cast turns an unexpected dialog into a failed expectation, where using it as
        // a kit dialog would crash.
        auto *d = dynamic_cast<TfrmSelectSetPrice *>(r.dialog);
        EXPECT_TRUE(d);
        if (d) {
            d->edttcBm->setText(QStringLiteral("T1"));
            // Looks the kit up from its code and fills in the name, which proves the code was
            // found before the dialog is accepted.
            d->spnbmClick();
            EXPECT_EQ(d->edttcMc->text(), QStringLiteral("焊接套件"));
            d->Edttcsl->setText(QStringLiteral("2"));
        }
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    w->btnset->click();
    // One typed line plus the kit's two materials.
    ASSERT_EQ(w->FLines.GetCount(), 3);
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("9.00")) << "the typed line keeps its cells";
    EXPECT_EQ(w->Cell(pcName, 2), QStringLiteral("材料002"));
    EXPECT_EQ(w->Cell(pcQuantity, 2), QStringLiteral("4.00"));
    EXPECT_DOUBLE_EQ(w->FLines.GetItem(2)->f_bzsl, 3);
    // A kit brings quantities without prices, so its lines still need one before the order can be
    // saved.
    EXPECT_TRUE(w->Cell(pcPrice, 3).isEmpty());
    EXPECT_EQ(w->FCurRow, 3);
}

TEST_P(PurchaseEntry, ClosingWhileALookupListIsOpenLeavesNothingBehind)
{
    // A second department whose code begins with 0. The typed 0 fits more than one code, so the
    // list stays open instead of settling on a single match.
    main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('0201','供应一科',2,1)"));
    FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
    TfrmIndentInput *w = activate(frmIndentInput.data());
    ASSERT_NE(w, nullptr);
    w->edtbm->setFocus();
    QTest::keyClicks(w->edtbm, QStringLiteral("0"));
    QTest::keyClick(w->edtbm, Qt::Key_Return);
    ASSERT_TRUE(w->LookupOpen());
    // The window keys rest while the list is open.
    QTest::keyClick(w->edtbm, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(frmIndentInput);
    // A QPointer turns null when its object is destroyed, so it can be asked about the window
    // after the close.
    QPointer<TfrmIndentInput> alive(w);
    {
        // The "0" typed is given up.
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        w->close();
    }
    // Deletions put off with deleteLater are carried out here by name, since a plain processEvents
    // outside an event loop may leave them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(alive);
}

TEST_P(PurchaseEntry, AnInvoiceIsTypedWithTaxCorrectedAndFilledFromAnInStoreBill)
{
    main().run(QStringLiteral("update tb202301_clda set f_clsl=17"));
    // With this setting prices are typed and shown with tax, as the column title checked below
    // says. The stored figures are without it.
    g_sPriceType = QStringLiteral("1");
    FindWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"))(QStringLiteral("020501"));
    TfrmStockInvoiceInput *w = activate(frmStockInvoiceInput.data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->edtdjh->text().isEmpty());
    EXPECT_EQ(w->sgdinput->Columns()->GetColumn(pcPrice)->Title()->Caption(), QStringLiteral("含税单价"));
    w->edtdjh->setText(QStringLiteral("FP'01"));
    typeAndEnter(w, w->edtbm, QStringLiteral("01"));
    typeAndEnter(w, w->edtywy, QStringLiteral("Y1"));
    typeAndEnter(w, w->edtgysmc, QStringLiteral("S1"));
    EXPECT_EQ(w->edtgysmc->text(), QStringLiteral("甲供应商"));
    w->EnterGrid();
    typeCell(w, QStringLiteral("001"));
    // The rate comes from the material's record as updated above.
    EXPECT_EQ(w->Cell(ivcRate, 1), QStringLiteral("17"));
    typeCell(w, QStringLiteral("10"));
    // 10 at 11.70 is 117.00 with tax. At 17 percent that is 100 net and 17 tax.
    typeCell(w, QStringLiteral("11.70"));
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("117.00"));
    EXPECT_EQ(w->Cell(ivcTax, 1), QStringLiteral("17.00"));
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("117.00"));
    EXPECT_EQ(w->labjshjbigsum->text(), AmountToChineseUpper(117));
    // A typed tax sets a whole-percent rate and stays when the editor passes the rate again.
    setCell(w, 1, ivcTax, QStringLiteral("16.6"));
    EXPECT_EQ(w->Cell(ivcRate, 1), QStringLiteral("17"));
    // Only passing over the rate must not work the tax out again, which would turn 16.60 back into
    // 17.00.
    w->FCurCol = ivcRate;
    w->PlaceCellEditor();
    EXPECT_EQ(w->Cell(ivcTax, 1), QStringLiteral("16.60"));
    setCell(w, 1, ivcTax, QStringLiteral("17"));
    // 无税 and 含税 rewrite the cells only.
    w->ToolButton1->click();
    // 11.70 divided by 1.17. The total with tax stays at 117.00, as only the way the cells are
    // written changes.
    EXPECT_EQ(w->Cell(pcPrice, 1), QStringLiteral("10.00"));
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("117.00"));
    w->ToolButton2->click();
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("117.00"));

    save(w);
    // Stored net, whichever way the cells were last shown. The number is bound as a parameter
    // because it contains an apostrophe.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_jhfp where f_djh=? and f_dj=10 and f_je=100 and f_jxsj=17"),
                    {QStringLiteral("FP'01")}),
              1);
    // The payable includes the tax, unlike the net price and amount in the invoice's own row.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_jhfpje from tb202301_yfyhj")).toDouble(), 117);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx where f_djh=?"), {QStringLiteral("FP'01")}), 1);
    EXPECT_TRUE(w->edtdjh->text().isEmpty());

    // Corrected by its maker: the payables move by the difference.
    changeStored(w->ToolButton5, QStringLiteral("FP'01"));
    ASSERT_TRUE(w->FEditMode);
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("117.00"));
    setCell(w, 1, pcAmount, QStringLiteral("175.50"));
    save(w);
    // 175.50 is the new total, not 117 plus 175.50: the old posting was taken back. The goods in
    // transit carry the net part, 175.50 over 1.17, or 150.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_jhfpje from tb202301_yfyhj")).toDouble(), 175.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_gjje from tbztmx")).toDouble(), 150);
    QStringList refused;
    changeStored(w->ToolButton5, QStringLiteral("nope"), &refused);
    EXPECT_EQ(refused.last(), QStringLiteral("当前期中没有该进货发票！"));
    EXPECT_FALSE(w->FEditMode);

    // Filled from an in-store bill, under a number already in transit: refused, nothing stored.
    main().run(QStringLiteral(
        "insert into "
        "tb202301_clrk(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_sl,f_bzsl,f_jldw,f_dj,f_je,f_clsl,f_ywybm,f_scbz,f_qrbz) "
        "values('20230105','01','002','S2','RK1',1,'01','',4,4,'个',5,20,17,'Y1','0','0')"));
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            static_cast<TfrmSelectIndent *>(r.dialog)->EdtDjh->setText(QStringLiteral("RK1"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        w->btnSelBill->click();
    }
    ASSERT_EQ(w->FLines.GetCount(), 1);
    EXPECT_EQ(w->edtgysmc->text(), QStringLiteral("乙供应商"));
    // The in-store line of 4 at 5 is 20 net, shown here with its 17 percent tax as 23.40.
    EXPECT_EQ(w->Cell(pcAmount, 1), QStringLiteral("23.40"));
    // This number belongs to a live invoice, so the save stops on the invoice table's own check.
    w->edtdjh->setText(QStringLiteral("FP'01"));
    EXPECT_EQ(save(w).last(), QStringLiteral("进货发票内存在相同单据号"));
    // This number exists only among the goods in transit, so the save gets past the invoice check
    // and fails on the later one.
    main().run(QStringLiteral(
        "insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values('QC9','S2','20221231','','01',1,0,'')"));
    w->edtdjh->setText(QStringLiteral("QC9"));
    const QStringList texts = save(w);
    // The first text is the save question and is dropped. The reason comes next, then the general
    // message.
    EXPECT_EQ(texts.mid(1),
              (QStringList{QStringLiteral("该单据号在在途明细表中已经存在，请更换单据号！"), QStringLiteral("保存进货发票时错误")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_jhfp where f_djh='QC9'")), 0);
    EXPECT_EQ(w->FLines.GetCount(), 1) << "the lines stay for correction";
    w->edtdjh->setText(QStringLiteral("FP02"));
    save(w);
    EXPECT_EQ(text(QStringLiteral("select f_ckbm from tb202301_jhfp where f_djh='FP02'")), QStringLiteral("01"));
    // Filling an invoice from the in-store bill leaves that bill live and single.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='RK1' and f_scbz='0'")), 1);
}

// A figure typed over a stored one and not confirmed with Enter belongs to the bill that
// Ctrl+S, 预览 or 打印 saves right after: the line of 2 at 3.00 is saved with the typed 7.
class PurchaseTyped : public PurchaseEntry {
protected:
    enum Window { Order, Invoice };
    // Types one line of 2 at 3, overwrites its quantity with 7 without confirming it, and sends
    // the action's key with Ctrl. The stored line comes back as one text, so each test needs a
    // single comparison.
    QString typeThenAct(Window which, Qt::Key action)
    {
        qputenv("MORVANE_SORREL_PDF", path(QStringLiteral("purchase.pdf")).toLocal8Bit());
        TPurchaseEntryWindow *w = nullptr;
        if (which == Order) {
            FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
            auto *order = activate(frmIndentInput.data());
            EXPECT_NE(order, nullptr);
            if (!order)
                return {};
            typeOrderHeadAndMaterial(order);
            w = order;
        } else {
            FindWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"))(QStringLiteral("020501"));
            auto *invoice = activate(frmStockInvoiceInput.data());
            EXPECT_NE(invoice, nullptr);
            if (!invoice)
                return {};
            invoice->edtdjh->setFocus();
            QTest::keyClicks(invoice->edtdjh, QStringLiteral("FP1"));
            typeAndEnter(invoice, invoice->edtbm, QStringLiteral("01"));
            typeAndEnter(invoice, invoice->edtywy, QStringLiteral("Y1"));
            typeAndEnter(invoice, invoice->edtgysmc, QStringLiteral("S1"));
            invoice->EnterGrid();
            typeCell(invoice, QStringLiteral("001"));
            w = invoice;
        }
        // Both windows must stand on the quantity here, as everything from this line on is shared.
        EXPECT_EQ(w->FCurCol, int(pcQuantity));
        typeCell(w, QStringLiteral("2"));
        typeCell(w, QStringLiteral("3"));
        EXPECT_EQ(w->FCurRow, 2);
        // Back up to the line and right to its quantity, typed over, no Enter.
        QTest::keyClick(w->edtCELLS, Qt::Key_Up);
        for (int i = 0; i < 4 && w->FCurCol != pcQuantity; ++i)
            QTest::keyClick(w->edtCELLS, Qt::Key_Right);
        EXPECT_EQ(w->FCurCol, int(pcQuantity));
        // End and then Shift+Home select the whole figure, so the 7 replaces it. No Enter or Tab
        // follows, which is the point of the test.
        QTest::keyClick(w->edtCELLS, Qt::Key_End);
        QTest::keyClick(w->edtCELLS, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(w->edtCELLS, QStringLiteral("7"));
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        QTest::keyClick(w->edtCELLS, action, Qt::ControlModifier);
        // Cleared right after the action, so later tests in the same process do not inherit it.
        qunsetenv("MORVANE_SORREL_PDF");
        purchtest::expectSavedThenPrinted(script, action);
        EXPECT_EQ(w->FLines.GetCount(), 0) << "saved and cleared";
        const QString table = which == Order ? QStringLiteral("tb202301_cgddmx") : QStringLiteral("tb202301_jhfp");
        // One row only: the empty second row the cursor had moved on to is not stored.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where f_scbz='0'").arg(table)), 1);
        // arg fills the lowest marker left, so the table goes to %1 and %2 stays free for the
        // column chosen below.
        const QString line = QStringLiteral("select %2 from %1 where f_scbz='0'").arg(table);
        return QStringLiteral("%1 at %2 = %3")
            .arg(value(line.arg(QStringLiteral("f_sl"))).toDouble())
            .arg(value(line.arg(QStringLiteral("f_dj"))).toDouble())
            .arg(value(line.arg(QStringLiteral("f_je"))).toDouble());
    }
    // If the typed figure were lost, the stored line would read 2 at 3 = 6.
    const QString sevenAtThree = QStringLiteral("7 at 3 = 21");
};

TEST_P(PurchaseTyped, OrderQuantitySavedByCtrlS)
{
    EXPECT_EQ(typeThenAct(Order, Qt::Key_S), sevenAtThree);
}

TEST_P(PurchaseTyped, OrderQuantitySavedByPreview)
{
    // Ctrl+W is the preview, which has to take the open cell into the bill before it saves.
    EXPECT_EQ(typeThenAct(Order, Qt::Key_W), sevenAtThree);
}

TEST_P(PurchaseTyped, OrderQuantitySavedByPrint)
{
    EXPECT_EQ(typeThenAct(Order, Qt::Key_P), sevenAtThree);
}

TEST_P(PurchaseTyped, InvoiceQuantitySavedByCtrlS)
{
    EXPECT_EQ(typeThenAct(Invoice, Qt::Key_S), sevenAtThree);
}

TEST_P(PurchaseTyped, InvoiceQuantitySavedByPreview)
{
    EXPECT_EQ(typeThenAct(Invoice, Qt::Key_W), sevenAtThree);
}

TEST_P(PurchaseTyped, InvoiceQuantitySavedByPrint)
{
    EXPECT_EQ(typeThenAct(Invoice, Qt::Key_P), sevenAtThree);
}

// No figure is ever cut: the order and invoice entry and browse windows show a bill of 11- and
// 12-digit amounts and 13-digit prices (1000 at 11010.75, 3 at 411,522,630.04) with every
// figure of the grid and every total under it whole, as drawn, the widened grid inside its
// form. One row a window kind.
class PurchaseFigureWindows : public PurchaseEntry {
public:
    // What the check needs from a window of any kind. Each total pairs a grid column with the
    // label under it, and a null grid means the window did not open.
    struct Shown {
        QWidget *window = nullptr;
        TAdvStringGrid *grid = nullptr;
        QList<QPair<int, QLabel *>> totals;
    };

    static void saveOrder()
    {
        // 1000 at 11010.75 is 11,010,750, and 3 at 411,522,630.04 is 1,234,567,890.12. Together
        // they make a total longer than either line's amount.
        const TInStoreRecords lines = bill(
            {orderLine(QStringLiteral("F1"), QStringLiteral("01"), QStringLiteral("001"), 1000, 11010750),
             orderLine(QStringLiteral("F1"), QStringLiteral("01"), QStringLiteral("002"), 3, 1234567890.12)});
        EXPECT_TRUE(SaveIndentBill(MainConnection(), lines, {}).ok());
    }
    static void saveInvoice()
    {
        const QString date = QStringLiteral("20230105");
        const TInStoreRecords lines = bill(
            {invoiceLine(QStringLiteral("F1"), date, QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("001"), 1000, 11010750),
             invoiceLine(QStringLiteral("F1"), date, QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("002"), 3, 1234567890.12)});
        EXPECT_TRUE(SaveStockInvoice(MainConnection(), lines, {}).ok());
    }
    // The order entry window with the stored order F1 called up for change (修改).
    static Shown orderEntry()
    {
        saveOrder();
        FindWindowOpener(QStringLiteral("OpenIndentInputForm"))(QStringLiteral("020401"));
        TfrmIndentInput *w = activate(frmIndentInput.data());
        if (!w)
            return {};
        changeStored(w->btnmod, QStringLiteral("F1"));
        return {w, w->sgdinput, {{pcQuantity, w->labslsum}, {pcAmount, w->labjesum}}};
    }
    static Shown invoiceEntry()
    {
        saveInvoice();
        FindWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"))(QStringLiteral("020501"));
        TfrmStockInvoiceInput *w = activate(frmStockInvoiceInput.data());
        if (!w)
            return {};
        // Loads the stored invoice directly, without the number dialog that the order's window
        // goes through.
        w->LoadStockInvoice(QStringLiteral("F1"));
        return {w, w->sgdinput, {{pcQuantity, w->labslsum}, {pcAmount, w->labjesum}, {ivcTax, w->labsjsum}}};
    }
    static Shown orderBrowse()
    {
        saveOrder();
        OpenIndentQueryForm(QStringLiteral("020402"));
        TfrmIndentQuery *w = frmIndentQuery.data();
        if (!w)
            return {};
        // This grid's columns are given by position, as the entry windows' column names are not
        // used for it.
        return {w, w->sgdinput, {{3, w->labslsum}, {5, w->labjesum}}};
    }
    static Shown invoiceBrowse()
    {
        saveInvoice();
        OpenStockInvoiceQueryForm(QStringLiteral("020502"));
        TfrmStockInvoicequery *w = frmStockInvoicequery.data();
        if (!w)
            return {};
        return {w, w->sgdinput, {{ivcQuantity, w->labslsum}, {ivcAmount, w->labjesum}, {ivcTax, w->labsjsum}}};
    }

protected:
    void TearDown() override
    {
        // The browse windows are not among those the base teardown closes, so they are deleted
        // here first. Deleting a null pointer does nothing.
        delete frmIndentQuery.data();
        delete frmStockInvoicequery.data();
        PurchaseEntry::TearDown();
    }
};

struct FigureWindowRow {
    const char *name;
    // A function and not a finished window, so the bill is stored and the window opened only when
    // its own test runs, after the fixture is set up.
    PurchaseFigureWindows::Shown (*show)();
};

const FigureWindowRow kFigureWindows[] = {
    {"order_entry", &PurchaseFigureWindows::orderEntry},
    {"invoice_entry", &PurchaseFigureWindows::invoiceEntry},
    {"order_browse", &PurchaseFigureWindows::orderBrowse},
    {"invoice_browse", &PurchaseFigureWindows::invoiceBrowse},
};

TEST_P(PurchaseFigureWindows, EveryFigureAndTotalIsShownWhole)
{
    const PurchaseFigureWindows::Shown s = mvtest::currentRow(kFigureWindows).show();
    ASSERT_NE(s.grid, nullptr);
    // The window is shown and its events are run first, so that widths and drawing are settled
    // before anything is measured.
    s.window->show();
    QCoreApplication::processEvents();
    // An empty grid would have no figure to cut and would pass without testing anything.
    ASSERT_FALSE(s.grid->Cells(5, 1).isEmpty()) << "the bill's lines are shown";
    // Every fault found is joined into one text, so a failure lists them all at once.
    EXPECT_EQ(gridtest::figureFaults(s.window, s.grid, s.totals).join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace

MORVANE_DB_SUITE(PurchaseEntry);
// A derived fixture needs its own suite, and the tests written for PurchaseEntry do not run again
// under it.
MORVANE_DB_SUITE(PurchaseTyped);
// The row table is handed over too, so each window kind becomes a test of its own.
MORVANE_DB_ROWS(PurchaseFigureWindows, kFigureWindows);
