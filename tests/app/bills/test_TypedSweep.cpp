// Typed is stored: every figure cell of the in-store, requisition (with and without price
// editing), move and profit-and-loss entry windows, swept from the windows' own figure cells
// (TypedSweep.h); the leaving sweep over those and the purchase order and invoice; then how the
// grid editor edits in place, refuses on a click and costs a line again when its batch changes.
#include "TypedSweep.h"

#include "KeyBurst.h"

#include "AdvGrids.h"
#include "MDIBillsForm.h"
#include "MDIInput_new.h"
#include "dmd_DataModule.h"
#include "frm_indecreaseinstore.h"
#include "frm_inputinstore.h"
#include "frm_moveinstore.h"
#include "frm_outputinstore.h"
#include "frm_PurchaseEntry.h"
#include "fun_PurchaseBills.h"
#include "fun_FigureEntry.h"
#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace sweeptest;

namespace {

// The static cast checks nothing, so this may only be named in rows whose window is a
// TPaperBillWindow. The number goes back without the blanks around it.
QString stockNumber(TBillEntryWindow *w)
{
    return static_cast<TPaperBillWindow *>(w)->edtdjh->text().trimmed();
}

// The stored field of a stock bill's column; amountField: the amount's.
std::function<QString(TBillEntryWindow *, int)> stockField(const QString &amountField)
{
    // The field name is captured by value: the function returned is kept in a table long after the
    // argument, often a temporary, is gone.
    return [amountField](TBillEntryWindow *w, int column) {
        // The columns are asked of the window at each call, so one function serves the
        // requisition, move and profit-and-loss windows, whose positions may differ. A column that
        // is none of the three gives a null string.
        const TStockColumns &c = static_cast<TStockBillWindow *>(w)->Cols;
        return column == c.quantity ? QStringLiteral("f_sl")
               : column == c.price  ? QStringLiteral("f_dj")
               : column == c.amount ? amountField
                                    : QString();
    };
}

// The bills 修改 calls up: one line of 001 whose amount is no product of its rounded price and
// quantity, so that a figure worked out again shows.
TServiceResult storeInStore(const QString &number)
{
    TInStoreRecords r;
    TInStoreRecord &l = *r.Add();
    // 2500.04 over 1000 is 2.50004. At a price of 2.50 the product would be 2500.00, so an amount
    // worked out again is off by 0.04.
    l = billtest::BillDbTest::inLine(number, QStringLiteral("20230105"), QStringLiteral("01"), QString(), QStringLiteral("001"), QString(),
                                     1000, 2500.04);
    // Set after the line is assigned, since that assignment replaces the whole record.
    l.f_ywybm = QStringLiteral("Y1");
    l.f_rklxbm = 1;
    return SaveInStoreBill(MainConnection(), r, false, {}, false);
}

TServiceResult storeRequisition(const QString &number)
{
    ToutStoreRecords r;
    ToutStoreRecord &l = *r.Add();
    // Half of 3.01 is 1.505, which two decimals cannot hold: twice 1.51 is 3.02 and twice 1.50 is
    // 3.00, so neither gives back the 3.01 stored.
    l = billtest::BillDbTest::outLine(number, QStringLiteral("20230107"), QStringLiteral("01"), QString(), QStringLiteral("001"), QString(),
                                      2, 3.01);
    l.f_clybm = QStringLiteral("Y1");
    l.f_cklxbm = 0;
    return SaveOutStoreBill(MainConnection(), r, {});
}

TServiceResult storeMove(const QString &number)
{
    TmoveStoreRecords r;
    *r.Add() = billtest::BillDbTest::moveLine(number, QStringLiteral("20230108"), QStringLiteral("01"), QString(), QStringLiteral("02"),
                                              QString(), QStringLiteral("001"), QString(), 2, 3.01);
    return SaveMoveBill(MainConnection(), r, {});
}

// Quantity and amount are both negative, so the line is a loss while its unit price, 1.505, stays
// positive.
TServiceResult storeProfitLoss(const QString &number)
{
    TsyStoreRecords r;
    *r.Add() = billtest::BillDbTest::plLine(number, QStringLiteral("20230109"), QStringLiteral("01"), QString(), QStringLiteral("001"),
                                            QString(), -2, -3.01);
    return SaveProfitLossBill(MainConnection(), r, {});
}

// Each row is filled by position: its name, the window's caption, the keys for the head and for
// one line, the table read back, the function that stores a bill to call up, then the
// column-to-field and number functions. In the keys "\n" is Enter, and two in a row pass a field
// by. The price-editing requisition needs one Enter more in its line than the plain one.
const std::vector<SweepWindow> kWindows = {
    {"in_store", QStringLiteral("入库单录入"), QStringLiteral("01\n01\n\nY1\nS1\n1\n"), QStringLiteral("001\n1000\n2.5\n"),
     QStringLiteral("tb202301_clrk"), storeInStore,
     [](TBillEntryWindow *, int column) {
         // The in-store window has fixed column constants and two figures the other stock bills
         // lack, the tax rate and the tax, so it cannot share stockField.
         switch (column) {
         case icQuantity: return QStringLiteral("f_sl");
         case icPrice: return QStringLiteral("f_dj");
         case icAmount: return QStringLiteral("f_je");
         case icTaxRate: return QStringLiteral("f_clsl");
         case icTax: return QStringLiteral("f_sj");
         default: return QString();
         }
     },
     stockNumber},
    {"requisition", QStringLiteral("领料单录入"), QStringLiteral("01\n\n01\n\nY1\n\n\n"), QStringLiteral("001\n2\n"),
     QStringLiteral("tb202301_clck"), storeRequisition, stockField(QStringLiteral("f_cb")), stockNumber},
    {"requisition_price_editing", QStringLiteral("领料单录入"), QStringLiteral("01\n\n01\n\nY1\n\n\n"), QStringLiteral("001\n2\n\n"),
     QStringLiteral("tb202301_clck"), storeRequisition, stockField(QStringLiteral("f_cb")), stockNumber, false,
     [] { g_bEditOutPrice = true; }},
    {"move", QStringLiteral("移库单录入"), QStringLiteral("01\n\n02\n\n"), QStringLiteral("001\n2\n"), QStringLiteral("tb202301_clyk"),
     storeMove, stockField(QStringLiteral("f_je")), stockNumber},
    {"profit_and_loss", QStringLiteral("损溢单录入"), QStringLiteral("01\n\n\n\n"), QStringLiteral("001\n2\n"),
     QStringLiteral("tb202301_clsy"), storeProfitLoss, stockField(QStringLiteral("f_je")), stockNumber, true},
};
// Built from kWindows when the program starts, so it must stay below it: objects of one source
// file are initialised in the order they are written.
const std::vector<SweepRow> kRows = SweepRows(kWindows);

class BillTypedSweep : public TypedSweepTest {};

TEST_P(BillTypedSweep, EveryFigureCellStoresWhatIsTyped)
{
    // The rows were made from this very table, so the two have to be passed together.
    SweepCurrentRow(kWindows, kRows);
}

MORVANE_DB_ROWS(BillTypedSweep, kRows);

// The purchase order and invoice called up: one line of 3 of 001 at 2.50, 13 % tax.
TInStoreRecords purchaseLines(const QString &number)
{
    // One builder serves both purchase bills: the order and the invoice differ in the function
    // that saves these lines, not in the lines.
    TInStoreRecords r;
    TInStoreRecord &l = *r.Add();
    l = billtest::BillDbTest::inLine(number, QStringLiteral("20230101"), QStringLiteral("01"), QString(), QStringLiteral("001"), QString(),
                                     3, 7.5);
    l.f_bmbm = QStringLiteral("01");
    l.f_gysbm = QStringLiteral("S1");
    l.f_ywybm = QStringLiteral("Y1");
    l.f_ddrq = l.f_dhrq = QStringLiteral("20230101");
    l.f_clsl = 13;
    // 13 % of 7.50 is 0.975, kept as 0.98 at two decimals.
    l.f_sj = 0.98;
    return r;
}

QString purchaseNumber(TBillEntryWindow *w)
{
    return static_cast<TPurchaseEntryWindow *>(w)->edtdjh->text().trimmed();
}

// An empty tax field stands for a bill without tax columns, the order: the rate and the tax then
// both give an empty name. The invoice passes the field its tax is stored in, and its rate is read
// from f_clsl.
std::function<QString(TBillEntryWindow *, int)> purchaseField(const QString &taxField)
{
    return [taxField](TBillEntryWindow *, int column) {
        switch (column) {
        case pcQuantity: return QStringLiteral("f_sl");
        case pcPrice: return QStringLiteral("f_dj");
        case pcAmount: return QStringLiteral("f_je");
        case ivcRate: return taxField.isEmpty() ? QString() : QStringLiteral("f_clsl");
        case ivcTax: return taxField;
        default: return QString();
        }
    };
}

// Every figure cell of the stock bills and the purchase order and invoice, left every way.
const std::vector<SweepWindow> kLeavingWindows = [] {
    // A copy, so the purchase windows join the leaving sweep without also entering the typing
    // sweep, which keeps using kWindows.
    std::vector<SweepWindow> windows = kWindows;
    // The empty braces mean that no setting is switched before the window opens. The caption after
    // them is given for the two purchase windows only; the stock bills keep the default.
    windows.push_back({"order",
                       QStringLiteral("采购订单录入"),
                       QStringLiteral("01\n01\n\nY1\nS1\n\n"),
                       QStringLiteral("001\n3\n2.5\n"),
                       QStringLiteral("tb202301_cgddmx"),
                       [](const QString &number) { return SaveIndentBill(MainConnection(), purchaseLines(number), {}); },
                       purchaseField(QString()),
                       purchaseNumber,
                       false,
                       {},
                       QStringLiteral("修改")});
    windows.push_back({"invoice",
                       QStringLiteral("进货发票录入"),
                       QStringLiteral("FP1\n01\nY1\nS1\n"),
                       QStringLiteral("001\n3\n2.5\n"),
                       QStringLiteral("tb202301_jhfp"),
                       [](const QString &number) { return SaveStockInvoice(MainConnection(), purchaseLines(number), {}); },
                       purchaseField(QStringLiteral("f_jxsj")),
                       purchaseNumber,
                       false,
                       {},
                       QStringLiteral("修改")});
    return windows;
}();
const std::vector<LeavingRow> kLeavingRows = LeavingRows(kLeavingWindows);

class LeavingSweep : public TypedSweepTest {
protected:
    // This override takes the place of the base's registration, so the stock bill windows are
    // registered here along with the purchase windows: kLeavingWindows has both.
    void RegisterWindows() override
    {
        RegisterBillWindows();
        RegisterPurchaseWindows();
    }
};

TEST_P(LeavingSweep, EveryWayOfLeavingTakesAFigureAndKeepsWhatARefusedOrEmptiedCellHeld)
{
    LeaveCurrentRow(kLeavingWindows, kLeavingRows);
}

MORVANE_DB_ROWS(LeavingSweep, kLeavingRows);

// The in-store bill F1 called up, the editor on its quantity "1000.00", selected.
class CalledUpQuantity : public TypedSweepTest {
protected:
    // Returns null when the window did not open. The checks inside only record a failure and go
    // on, because a fatal assertion cannot be used in a function that returns a value; callers
    // must therefore assert the pointer before using it.
    Tfrminputstore *callUpQuantity()
    {
        EXPECT_TRUE(storeInStore(QStringLiteral("F1")).ok());
        mainWindow->ActionByCaption(QStringLiteral("入库单录入"))->trigger();
        // Without an active window the application has no focus widget, and the keys below are
        // sent to whichever widget has the focus.
        QApplication::setActiveWindow(mainWindow.get());
        QCoreApplication::processEvents();
        Tfrminputstore *w = frminputstore;
        if (!w)
            return nullptr;
        {
            // The script has to be in place before Ctrl+E is pressed, as the dialog asking for the
            // number opens during that key press and would wait for an answer. The block ends the
            // script before a test sets up its own.
            mvtest::DialogScript script;
            script.answerWith([](const mv::DialogRequest &r) {
                QTest::keyClicks(r.dialog->findChild<QLineEdit *>(), QStringLiteral("F1"));
                return mv::DialogReply{QDialog::Accepted, {}};
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        }
        // Enter from the loaded material goes to its quantity.
        mvtest::TypeWithWaits(QStringLiteral("\n"));
        EXPECT_EQ(w->FCurCol, icQuantity);
        // The whole value being selected is what the tests build on: a plain character typed now
        // would replace "1000.00" altogether.
        EXPECT_EQ(w->edtCELLS->selectedText(), QStringLiteral("1000.00"));
        return w;
    }
    double storedQuantity() { return value(QStringLiteral("select f_sl from tb202301_clrk where f_djh='F1' and f_scbz='0'")).toDouble(); }
    void save()
    {
        // The first dialog of the save is answered with yes and whatever follows with OK, so a
        // message after the question cannot hold up the test.
        mvtest::DialogScript script;
        script.answer(mv::IDYES).always(mv::IDOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }
};

// The arrows, Home, End and F2 edit the value in place: what is typed then goes into it.
struct InPlaceRow {
    const char *name;
    int key;
    const char *typed;
    double stored;
};
// Home and Left put the caret before the value, so "1" makes 11000.00 and "2" makes 21000.00. End,
// Right and F2 put it behind, so "5" makes 1000.005, stored as 1000.01. Had the key left the value
// selected, 1, 2 or 5 would be stored instead.
const InPlaceRow kInPlaceRows[] = {
    {"home", Qt::Key_Home, "1", 11000},     {"left", Qt::Key_Left, "2", 21000}, {"end", Qt::Key_End, "5", 1000.01},
    {"right", Qt::Key_Right, "5", 1000.01}, {"f2", Qt::Key_F2, "5", 1000.01},
};

class EditingInPlace : public CalledUpQuantity {};

TEST_P(EditingInPlace, AKeyThatMovesTheCaretKeepsTheValueToTypeInto)
{
    const InPlaceRow &row = mvtest::currentRow(kInPlaceRows);
    Tfrminputstore *w = callUpQuantity();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->edtCELLS, Qt::Key(row.key));
    // Left and Right could also have gone to the next cell, which would send the typed digit into
    // another column.
    EXPECT_EQ(w->FCurCol, icQuantity) << "the editor stays on the cell";
    mvtest::TypeWithWaits(QString::fromLatin1(row.typed) + QLatin1Char('\n'));
    save();
    EXPECT_DOUBLE_EQ(storedQuantity(), row.stored);
}

MORVANE_DB_ROWS(EditingInPlace, kInPlaceRows);

// A click out of a cell that holds no figure, on another cell or on a head field, is refused in
// the same words as the keys are, and the focus comes back to the cell.
struct ClickRow {
    const char *name;
    bool onGrid;
};
const ClickRow kClickRows[] = {{"on_another_cell", true}, {"on_a_head_field", false}};

class ClickedAway : public CalledUpQuantity {};

TEST_P(ClickedAway, ATextThatIsNoFigureIsRefusedAndNothingIsStored)
{
    const ClickRow &row = mvtest::currentRow(kClickRows);
    Tfrminputstore *w = callUpQuantity();
    ASSERT_NE(w, nullptr);
    // The loaded value is still selected, so this text replaces it rather than being added to it.
    QTest::keyClicks(w->edtCELLS, QStringLiteral("1.2.3"));
    // Set up before the click, because the refusal is shown while the click is handled. It stays
    // in force to the end of the test and so covers the save as well.
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    if (row.onGrid) {
        // Row 2 lies below the bill's only line, so the click would change both row and column if
        // it were let through. The mouse event goes to the viewport, which is where a scrolling
        // grid receives it.
        const QRect cell = w->sgdinput->CellRect(icMaterial, 2);
        QTest::mouseClick(w->sgdinput->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(w->edtbz, Qt::LeftButton, {}, w->edtbz->rect().center());
    }
    // Lets whatever the click has posted run before the focus and the cell are checked.
    QCoreApplication::processEvents();
    // The list must hold exactly one text: a refusal shown twice for one click, once for the lost
    // focus and once for the new cell, would fail here.
    EXPECT_EQ(script.texts(), QStringList{NotFigureText(QStringLiteral("数量"), QStringLiteral("1.2.3"))});
    EXPECT_TRUE(w->edtCELLS->hasFocus());
    EXPECT_EQ(w->FCurRow, 1);
    EXPECT_EQ(w->FCurCol, icQuantity);
    // The refused text is kept and selected, so it can be read and then typed over at once.
    EXPECT_EQ(w->edtCELLS->selectedText(), QStringLiteral("1.2.3"));
    // A yes is made ready for the save, so the quantity staying at 1000 does not come from a
    // question answered with no.
    script.answer(mv::IDYES);
    QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(storedQuantity(), 1000) << "nothing is stored";
}

MORVANE_DB_ROWS(ClickedAway, kClickRows);

// A line whose batch changes is costed from the new batch's stock, without its quantity
// typed again: batch P1 costs 1.00 a unit, P2 3.00.
class BatchChanged : public TypedSweepTest {};

TEST_P(BatchChanged, TheLineIsCostedFromTheNewBatch)
{
    // Switched on before the stock is saved and the window opened: the keys typed below count on a
    // batch cell between material and quantity.
    g_bBatch = true;
    // Ten of each batch, more than the four moved, so either batch can supply the whole line and
    // only the cost tells them apart.
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R1"), QStringLiteral("20230103"), QStringLiteral("01"), QString(), QStringLiteral("002"),
                       QStringLiteral("P1"), 10, 10);
    *in.Add() = inLine(QStringLiteral("R1"), QStringLiteral("20230103"), QStringLiteral("01"), QString(), QStringLiteral("002"),
                       QStringLiteral("P2"), 10, 30);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    mainWindow->ActionByCaption(QStringLiteral("移库单录入"))->trigger();
    QApplication::setActiveWindow(mainWindow.get());
    QCoreApplication::processEvents();
    Tfrmmoveinstore *w = frmmoveinstore;
    ASSERT_NE(w, nullptr);
    mvtest::TypeWithWaits(QStringLiteral("01\n\n02\n\n002\nP1\n4\n"));
    ASSERT_EQ(w->LineCount(), 1);
    // Four of P1 at 1.00. This is the figure that must change later.
    EXPECT_EQ(w->Cell(w->Cols.amount, 1), QStringLiteral("4.00"));
    // Back to the line and across from its material to its batch.
    QTest::keyClick(w->edtCELLS, Qt::Key_Up);
    // At most eight presses: if Right never reached the batch column, the assertion below would
    // fail instead of the loop running for ever.
    for (int guard = 0; guard < 8 && w->FCurCol != w->Cols.batch; ++guard)
        QTest::keyClick(w->edtCELLS, Qt::Key_Right);
    ASSERT_EQ(w->FCurCol, w->Cols.batch);
    mvtest::TypeWithWaits(QStringLiteral("P2\n"));
    EXPECT_EQ(w->FCurCol, w->Cols.quantity);
    // Four of P2 at 3.00. The Enter after the batch has only just reached the quantity, so the new
    // cost came from the batch change alone.
    EXPECT_EQ(w->Cell(w->Cols.amount, 1), QStringLiteral("12.00"));
    // Read before the save, so the queries do not depend on what the window shows afterwards.
    const QString number = w->edtdjh->text().trimmed();
    mvtest::DialogScript script;
    script.answer(mv::IDYES).always(mv::IDOK);
    QTest::keyClick(w->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    // The table is checked as well as the grid: the new batch and its cost must both reach the
    // stored line, not the batch with the old 4.00.
    EXPECT_EQ(text(QStringLiteral("select f_pc from tb202301_clyk where f_djh=? and f_scbz='0'"), {number}), QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_je from tb202301_clyk where f_djh=? and f_scbz='0'"), {number}).toDouble(), 12);
}

MORVANE_DB_SUITE(BatchChanged);

} // namespace
