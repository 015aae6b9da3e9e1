// The opening payables, goods-in-transit and provisionally-valued-goods windows, driven
// offscreen through keys, lookups and message boxes on a real database of each kind.
#include "OpeningBillTestSupport.h"

#include "HostileTexts.h"
#include "KeyBurst.h"

#include "AdvGrids.h"
#include "MDIArchivesForm.h"
#include "MsgBox.h"
#include "Registry.h"
#include "cls_Lantra.h"
#include "dmd_DataModule.h"
#include "frm_DuesInit.h"
#include "frm_InTransitGoodsInit.h"
#include "frm_ValuationGoodsInit.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using openingtest::OpeningBillDbTest;

namespace {

// Drives the opening bill windows the way an operator does, against a real database, and checks
// what the cells, the message boxes and the tables hold afterwards. The helpers chain: open()
// brings a window up under number 1, chooseDepartment() and typeAt() fill it, enter() confirms a
// cell, pick() answers a lookup list and callUp() loads a stored bill. The windows live in global
// pointers that empty themselves when a window is deleted, and TearDown() relies on this to close
// what a test left open. The suites further down derive from this class to reuse the helpers with
// their own row tables.
class OpeningBalanceWindows : public OpeningBillDbTest {
protected:
    // Windows go first and the base class last, so that no window is still alive when the base
    // fixture takes down what the windows work on.
    void TearDown() override
    {
        // These are the global pointers alone. A test that holds its window in a local pointer has
        // to close or delete it itself. A pointer that is already null is passed over.
        for (QPointer<TfrmOpeningBill> f : {QPointer<TfrmOpeningBill>(frmDuesInit), QPointer<TfrmOpeningBill>(frmInTransitGoodsInit),
                                            QPointer<TfrmOpeningBill>(frmValuationGoodsInit)})
            if (f) {
                // The script must be in place before close(), because a window holding lines asks
                // whether to leave; Yes lets it go.
                mvtest::DialogScript script;
                script.always(mv::IDYES);
                f->close();
            }
        // A closed window is deleted through a deferred delete event. Sending those events here
        // deletes the windows at once instead of leaving them to a later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Takes back what RegisterArchiveWindows() set up in some of the tests, so the next test
        // starts without openers.
        ClearWindowOpeners();
        OpeningBillDbTest::TearDown();
    }

    // Opens the window, active, with the number 1 (typed where the window asks for one:
    // the file database with no bill of the kind yet).
    template <class Form>
    Form *open(QPointer<Form> &var)
    {
        // The window is built before the number is stored because the storage name comes from its
        // Kind, and the number is stored before show() so that it is there when the window comes
        // up.
        var = new Form(nullptr);
        // EXPECT and not ASSERT: the function returns a pointer, and ASSERT can leave a void
        // function only. An empty string is the result that counts as success.
        EXPECT_EQ(StoreOpeningNumber(OpeningBillNumberValue(var->Kind), QStringLiteral("00000000")), QString());
        {
            mvtest::DialogScript script;
            // Any box raised while the window comes up is confirmed, and the script ends with this
            // block, so a test's own script starts with no texts from the opening.
            script.always(mv::IDOK);
            var->show();
            // Keys and focus checks need the active window, so the tests must not go on before it
            // is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(var));
        }
        // Whatever number the window came up with is overwritten, so the tests can count on 1, as
        // the preview test does in its heading.
        var->edtDjh->setText(QStringLiteral("1"));
        return var;
    }
    // Sets the department without going through its lookup. The code, the name and the shown text
    // are three separate values and must be set together to look like a real choice.
    static void chooseDepartment(TfrmOpeningBill *f, const QString &code, const QString &name)
    {
        f->DeptCode = code;
        f->DeptName = name;
        f->edtBmmc->setText(name);
    }
    // Puts the editor on the cell and types the keys into it.
    static void typeAt(TfrmOpeningBill *f, int col, int row, const QString &keys)
    {
        // The position is set first and the editor placed on it afterwards; clear() then removes
        // the text the editor brought along, so the keys replace the old value. No Enter is sent:
        // an amount typed here is still in the editor and not yet in the cell, which several tests
        // depend on.
        f->CurCol = col;
        f->CurRow = row;
        f->PlaceCellEditor();
        f->edtCELLS->clear();
        QTest::keyClicks(f->edtCELLS, keys);
    }
    // Enter may leave work in the event queue, such as opening a list or moving the focus. Running
    // the queue here lets the caller check the result on its next line.
    static void enter(QWidget *w)
    {
        QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Picks the row of the open list whose texts hold the code.
    static void pick(TfrmOpeningBill *f, const QString &code)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(f->Link->ListVisible());
        // The text must equal the code exactly, in whichever column it stands. The loops do not
        // stop at a hit, so the last matching row is the one chosen; without a match the current
        // row stays and Enter goes to it.
        QTreeWidget *list = f->Link->ListView;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->columnCount(); ++c)
                if (list->topLevelItem(i)->text(c) == code)
                    list->setCurrentItem(list->topLevelItem(i));
        enter(list);
    }
    // 修改 answered with the number.
    static QStringList callUp(TfrmOpeningBill *f, const QString &number)
    {
        // The first dialog is the one asking for the number, so it gets the special answer; the
        // boxes that follow it are confirmed with OK.
        mvtest::DialogScript script;
        script.answerWith([number](const mv::DialogRequest &r) {
            r.dialog->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(number);
            return mv::DialogReply{QDialog::Accepted, QString()};
        });
        script.always(mv::IDOK);
        f->btnUpdate->click();
        // Drops the text of the number dialog and returns what was said after it. An empty list
        // therefore means that the bill was loaded without a message.
        return script.texts().mid(1);
    }
};

// One long session in the payables window: opened from the menu, filled by keys, saved, refused
// twice and closed. The steps build on each other, since bill 001 saved in the first part is the
// used number of the second.
TEST_P(OpeningBalanceWindows, APayablesBillIsEnteredByKeyboardFromTheMenu)
{
    RegisterArchiveWindows();
    // Counts the log rows of this window's code. The second opening below must find the window
    // already there and leave the count at 1.
    const QString log = QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0612'");
    {
        // The first opening at this desktop asks for a number, in the number field.
        mvtest::DialogScript script;
        FindWindowOpener(QStringLiteral("OpenDuesInitForm"))(QStringLiteral("0612"));
        EXPECT_EQ(script.texts(), QStringList());
    }
    ASSERT_TRUE(frmDuesInit);
    EXPECT_EQ(frmDuesInit->edtDjh->placeholderText(), QStringLiteral("请输入单据号！"));
    // Kept as a plain pointer to compare with after the second opening, which must bring back the
    // same window and not a new one.
    TfrmDuesInit *f = frmDuesInit;
    OpenDuesInitForm(QStringLiteral("0612"));
    EXPECT_EQ(frmDuesInit.data(), f);
    EXPECT_EQ(count(log), 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));

    // The letter and the quote are dropped while typing, so 0, a, 0, quote, 1 leaves 001. The
    // leading zeros stay, as the number is text.
    QTest::keyClicks(f->edtDjh, QStringLiteral("0a0'1"));
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("001"));
    enter(f->edtDjh);
    EXPECT_TRUE(f->edtBmmc->hasFocus());
    // Enter in the empty department field opens its list; the pick must fill both the code kept by
    // the window and the name shown.
    enter(f->edtBmmc);
    pick(f, QStringLiteral("002"));
    EXPECT_EQ(f->DeptCode, QStringLiteral("002"));
    EXPECT_EQ(f->edtBmmc->text(), QStringLiteral("生产部"));
    // The editor is on the first cell: Enter drops the supplier list, the pick fills code
    // and name, and typing goes on in the amount.
    ASSERT_TRUE(f->edtCELLS->hasFocus());
    enter(f->edtCELLS);
    pick(f, QStringLiteral("003"));
    EXPECT_EQ(f->Cell(TfrmDuesInit::colCode, 1), QStringLiteral("003"));
    EXPECT_EQ(f->Cell(TfrmDuesInit::colName, 1), QStringLiteral("同名公司"));
    EXPECT_EQ(f->CurCol, int(TfrmDuesInit::colAmount));
    // The x and the comma are dropped on the way in, which leaves 125.5 in the editor. Enter then
    // writes it to the cell with two decimals as 125.50 and brings the total label up to date.
    QTest::keyClicks(f->edtCELLS, QStringLiteral("1x2,5.5"));
    EXPECT_EQ(f->Cell(TfrmDuesInit::colAmount, 1), QString()) << "the cell takes the figure as it is left";
    enter(f->edtCELLS);
    EXPECT_EQ(f->Cell(TfrmDuesInit::colAmount, 1), QStringLiteral("125.50"));
    EXPECT_EQ(f->labjesum->text(), QStringLiteral("125.50"));
    // The quote is dropped and the trailing space trimmed. The remark is the last column, so Enter
    // goes on to row 2.
    QTest::keyClicks(f->edtCELLS, QStringLiteral("O'Neil pay "));
    enter(f->edtCELLS);
    EXPECT_EQ(f->Cell(TfrmDuesInit::colRemark, 1), QStringLiteral("ONeil pay"));
    EXPECT_EQ(f->CurRow, 2);
    // A line in row 3, row 2 left empty.
    f->SetCell(TfrmDuesInit::colCode, 3, QStringLiteral("001"));
    f->SetCell(TfrmDuesInit::colName, 3, QStringLiteral("钢厂"));
    // The amount is left in the editor on purpose: the save by Ctrl+S has to take it from there.
    typeAt(f, TfrmDuesInit::colAmount, 3, QStringLiteral("-50"));
    {
        mvtest::DialogScript script;
        // No answer is prepared, since a good save raises no box; a message would show up in the
        // script and fail the check.
        QTest::keyClick(f->edtCELLS, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("select f_dnxh||f_gysbm||'/'||f_bz from tb202301_yfzkcsh where f_djh='001' order by f_dnxh")),
              QStringLiteral("1003/ONeil pay"));
    // The second line keeps its grid row 3 as its number; the empty row 2 is not closed up.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_yfzkcsh where f_djh='001' and f_dnxh=3 and f_bmbm='002'")), 1);
    // Saving a bill also carries its amounts into the balance kept by department and supplier,
    // here the -50 of row 3.
    EXPECT_EQ(text(QStringLiteral("select f_qcswje from tb202301_yfyhj where f_bmbm='002' and f_gysbm='001'")).toDouble(), -50.0);
    // After a save the window is ready for the next bill: the number goes up by one at the same
    // width, 001 to 002, and lines and department are empty.
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("002"));
    EXPECT_FALSE(f->HasLines());
    EXPECT_TRUE(f->edtBmmc->text().isEmpty());
    QString notKept;
    // Asks for the next number directly, apart from the window, and must arrive at the same 002
    // that the window shows.
    EXPECT_EQ(
        ProposeOpeningNumber(MainConnection(), QStringLiteral("DUESINIT"), QStringLiteral("tb202301_yfzkcsh"), kind(), QString(), notKept),
        QStringLiteral("002"));

    // A new bill under a used number is refused.
    f->edtDjh->setText(QStringLiteral("001"));
    chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
    f->SetCell(TfrmDuesInit::colCode, 1, QStringLiteral("001"));
    typeAt(f, TfrmDuesInit::colAmount, 1, QStringLiteral("1"));
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->btnsave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据号001已存在，请检查！")});
    }
    enter(f->edtCELLS); // the amount's cell left: the editor holds it no more
    // A line without amount is refused as a whole, and the number is still remembered.
    f->edtDjh->setText(QStringLiteral("007"));
    // Emptied straight in the grid, which holds only because the editor has moved to another cell.
    // Row 1 now has a supplier but no amount.
    f->SetCell(TfrmDuesInit::colAmount, 1, QString());
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->btnsave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请将数据填写完整")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_yfzkcsh where f_djh='007'")), 0);
    // The number is remembered outside the database, under BILLNUM. It is 007 here although no
    // bill 007 was stored.
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("BILLNUM"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("DUESINIT")), QStringLiteral("007"));
    // Closing with lines asks first.
    {
        mvtest::DialogScript script;
        // The answer No must leave the window standing. The pending deletes are sent before the
        // pointer is checked, so a window already on its way out would be noticed.
        script.answer(mv::IDNO);
        f->btnclose->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前数据未保存，是否确认退出？")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("退出？")});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(frmDuesInit);
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    f->btnclose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmDuesInit);
    // Closing the window completes the log row written at its opening: f_tcsj is no longer blank.
    EXPECT_FALSE(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm='0612'")).trimmed().isEmpty());
}

// Follows one bill through a refused save, a move to another number and a deletion. After each
// step the balance must agree with the lines that are stored, which would fail if a called-up bill
// were booked again instead of replaced.
TEST_P(OpeningBalanceWindows, AFailedSaveKeepsTheCalledUpBillSoItIsNeverCountedTwice)
{
    // The other amounts are put in before the baseline is taken, so they are part of it and later
    // differences come from this test's own bills.
    addOtherWriters();
    takeBaseline();
    ASSERT_EQ(
        SaveOpeningBill(MainConnection(), TOpeningBillKind::Dues, kPeriod, head("1"), {dues(1, "001", "100"), dues(2, "002", "40")}).status,
        TServiceResult::Done);
    ASSERT_EQ(SaveOpeningBill(MainConnection(), TOpeningBillKind::Dues, kPeriod, head("2"), {dues(1, "003", "9")}).status,
              TServiceResult::Done);
    TfrmDuesInit *f = open(frmDuesInit);
    // A number without rows leaves the window as it was.
    EXPECT_EQ(callUp(f, QStringLiteral("77")), QStringList{QStringLiteral("没有单据号77的明细数据，请检查")});
    EXPECT_FALSE(f->Editing);
    EXPECT_TRUE(callUp(f, QStringLiteral("1")).isEmpty());
    ASSERT_TRUE(f->Editing);
    EXPECT_TRUE(f->btnDeleteBill->isEnabled());
    EXPECT_EQ(f->edtBmmc->text(), QStringLiteral("采购部"));
    EXPECT_EQ(f->Cell(TfrmDuesInit::colName, 2), QStringLiteral("同名公司"));
    // Changes 100 to 80 without Enter. The save below is refused, yet the figure has reached the
    // cell by then and stays there as 80.00.
    typeAt(f, TfrmDuesInit::colAmount, 1, QStringLiteral("80"));
    // Moved onto a number in use: refused, and the called-up bill stays called up.
    f->edtDjh->setText(QStringLiteral("2"));
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->btnsave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据号2已存在，请检查！")});
    }
    // These three values hold the tie to the stored bill. If the refusal dropped them, the next
    // save would add a second bill beside number 1 instead of replacing it.
    EXPECT_TRUE(f->Editing);
    EXPECT_EQ(f->LoadedBillNo, QStringLiteral("1"));
    EXPECT_TRUE(f->btnDeleteBill->isEnabled());
    EXPECT_EQ(f->Cell(TfrmDuesInit::colAmount, 1), QStringLiteral("80.00"));
    expectBaselinePlusLiveLines(QStringLiteral("after the refused save"));
    // Saved again under a new number, the bill moves instead of being added a second time.
    f->edtDjh->setText(QStringLiteral("3"));
    {
        mvtest::DialogScript script;
        f->btnsave->click();
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(f->Editing);
    // The old number must be gone, as the bill now lives under 3 alone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_yfzkcsh where f_djh='1'")), 0);
    // Department 001 and supplier 001 have 5 from elsewhere. The stored 100 is replaced by 80, so
    // the balance is 5 + 80 = 85; counting the bill twice would give 5 + 100 + 80 = 185.
    EXPECT_EQ(text(QStringLiteral("select f_qcswje from tb202301_yfyhj where f_bmbm='001' and f_gysbm='001'")).toDouble(), 85.0);
    expectBaselinePlusLiveLines(QStringLiteral("after the bill moved"));

    // 删单 names the called-up bill and takes its amounts back.
    EXPECT_TRUE(callUp(f, QStringLiteral("3")).isEmpty());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->btnDeleteBill->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要删除单据号为3的单据吗？")});
    }
    EXPECT_FALSE(f->Editing);
    EXPECT_FALSE(f->btnDeleteBill->isEnabled());
    // With the bill's 80 taken back, the 5 that did not come from this bill is left.
    EXPECT_EQ(text(QStringLiteral("select f_qcswje from tb202301_yfyhj where f_bmbm='001' and f_gysbm='001'")).toDouble(), 5.0);
    expectBaselinePlusLiveLines(QStringLiteral("after the delete"));
}

// Another desktop deletes or changes the called-up bill before this window saves or deletes it.
class OpeningBillOtherDesktop : public OpeningBalanceWindows {};

// The window calls a bill up, a second connection changes or deletes it, and then the window tries
// to save or delete. The row decides who does what. The refusal must leave both the database and
// the window as they were.
TEST_P(OpeningBillOtherDesktop, TheWindowsChangeIsRefusedWritesNothingAndKeepsTheBill)
{
    const archivetest::OtherDesktopCase &c = mvtest::currentRow(archivetest::kOtherDesktopCases);
    using K = TOpeningBillKind;
    addOtherWriters();
    takeBaseline();
    ASSERT_EQ(SaveOpeningBill(MainConnection(), K::Dues, kPeriod, head("1"), {dues(1, "001", "100"), dues(2, "002", "40")}).status,
              TServiceResult::Done);
    TfrmDuesInit *f = open(frmDuesInit);
    EXPECT_TRUE(callUp(f, QStringLiteral("1")).isEmpty());
    ASSERT_TRUE(f->Editing);
    // Entered in full, so that the grid has a change of its own which the refusal must not lose.
    typeAt(f, TfrmDuesInit::colAmount, 1, QStringLiteral("80"));
    enter(f->edtCELLS);
    {
        // The second desktop is a second connection. While the scope lives, MainConnection() means
        // that one; the scope is declared after the connection and so ends before it, and the
        // window is back on its own connection once the block is left.
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        // Holds the number with the stamp as it is at this moment, so the other desktop's change
        // goes through. The window still holds the stamp from its call-up, and that difference is
        // what gets it refused.
        const TOpeningLoadedBill stored{QStringLiteral("1"), OpeningBillStamp(MainConnection(), K::Dues, kPeriod, QStringLiteral("1"))};
        if (c.otherDeletes)
            ASSERT_TRUE(DeleteOpeningBill(MainConnection(), K::Dues, kPeriod, stored).ok());
        else
            ASSERT_EQ(SaveOpeningBill(MainConnection(), K::Dues, kPeriod, head("1"), {dues(1, "003", "9")}, &stored).status,
                      TServiceResult::Done);
    }
    // Taken after the other desktop's change and before the window's attempt, so an equal snapshot
    // afterwards proves that the attempt wrote nothing.
    const QString before = snapshot();
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        (c.weDelete ? f->btnDeleteBill : f->btnsave)->click();
        EXPECT_EQ(script.texts(), archivetest::staleRefusalTexts());
    }
    EXPECT_EQ(snapshot(), before);
    expectBaselinePlusLiveLines(QStringLiteral("after the refusal"));
    EXPECT_TRUE(f->Editing);
    EXPECT_EQ(f->LoadedBillNo, QStringLiteral("1"));
    EXPECT_TRUE(f->btnDeleteBill->isEnabled());
    // The operator's figures stay on the screen, the changed 80 as well as the untouched 40,
    // although the stored bill is now different or gone.
    EXPECT_EQ(f->Cell(TfrmDuesInit::colAmount, 1), QStringLiteral("80.00"));
    EXPECT_EQ(f->Cell(TfrmDuesInit::colAmount, 2), QStringLiteral("40.00"));
}

MORVANE_DB_ROWS(OpeningBillOtherDesktop, archivetest::kOtherDesktopCases);

// The two goods windows, one row each.
struct GoodsKindRow {
    const char *name;
    TOpeningBillKind kind;
};
const GoodsKindRow kGoodsKinds[] = {{"in_transit", TOpeningBillKind::InTransit}, {"valuation", TOpeningBillKind::Valuation}};

class GoodsOpeningWindows : public OpeningBalanceWindows {};

// Enters one line by keys from the document number to the remark and sets a second one further
// down. The kind of the row changes the messages, the table and the column names, while the steps
// are the same for both windows.
TEST_P(GoodsOpeningWindows, GoodsRowsKeepTheSupplierPickedTakeRealDatesAndSignTheTax)
{
    using G = TfrmGoodsOpeningBill;
    const TOpeningBillKind kind = mvtest::currentRow(kGoodsKinds).kind;
    addOtherWriters();
    // The window is held in a local pointer and not in the globals that TearDown() goes through,
    // so the test closes it at its end.
    QPointer<TfrmInTransitGoodsInit> transit;
    QPointer<TfrmValuationGoodsInit> valuation;
    G *f = kind == TOpeningBillKind::InTransit ? static_cast<G *>(open(transit)) : open(valuation);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    const QString badDate = kind == TOpeningBillKind::InTransit ? QStringLiteral("发票日期格式不对，格式如：2003.01.01")
                                                                : QStringLiteral("入库单日期格式不对，格式如：2003.01.01");
    chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
    // Here the cell has the text while it is being typed, without Enter, unlike an amount. The x
    // is dropped, which leaves 1001.
    typeAt(f, G::colDocument, 1, QStringLiteral("10x01"));
    EXPECT_EQ(f->Cell(G::colDocument, 1), QStringLiteral("1001"));
    enter(f->edtCELLS);
    ASSERT_EQ(f->CurCol, int(G::colDate));
    // The three fail for different reasons: no dots at all, a month with one digit, and a date in
    // the right form that the calendar does not have. Each time the editor stays on the date with
    // its text, ready to be corrected.
    for (const char *bad : {"20030101", "2003.1.01", "2003.02.30"}) {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->edtCELLS->setText(QString::fromLatin1(bad));
        enter(f->edtCELLS);
        EXPECT_EQ(script.texts(), QStringList{badDate}) << bad;
        EXPECT_EQ(f->CurCol, int(G::colDate)) << bad;
        EXPECT_EQ(f->edtCELLS->text(), QString::fromLatin1(bad));
    }
    f->edtCELLS->setText(QStringLiteral("2022.12.31"));
    enter(f->edtCELLS);
    ASSERT_EQ(f->CurCol, int(G::colSupplier));
    // Two suppliers share the name; the one picked stays with the row.
    f->edtCELLS->setText(QStringLiteral("同名"));
    enter(f->edtCELLS);
    pick(f, QStringLiteral("003"));
    EXPECT_EQ(f->Cell(G::colSupplier, 1), QStringLiteral("同名公司"));
    EXPECT_EQ(f->Cell(G::colSupplierCode, 1), QStringLiteral("003"));
    ASSERT_EQ(f->CurCol, int(G::colAmount));
    // The letter is dropped, leaving -100. The tax is then typed as 17 without a sign and takes
    // the sign of the amount, so cell and total both show -17.00.
    QTest::keyClicks(f->edtCELLS, QStringLiteral("-1a00"));
    enter(f->edtCELLS);
    QTest::keyClicks(f->edtCELLS, QStringLiteral("17"));
    enter(f->edtCELLS);
    EXPECT_EQ(f->Cell(G::colTax, 1), QStringLiteral("-17.00"));
    EXPECT_EQ(f->labJxsj->text(), QStringLiteral("-17.00"));
    QTest::keyClicks(f->edtCELLS, QStringLiteral("it's"));
    enter(f->edtCELLS);
    EXPECT_EQ(f->Cell(G::colRemark, 1), QStringLiteral("its"));
    // A second line in row 4: an amount of 0 makes the tax 0.
    f->SetCell(G::colDocument, 4, QStringLiteral("1005"));
    f->SetCell(G::colDate, 4, QStringLiteral("2023.01.02"));
    f->SetCell(G::colSupplier, 4, QStringLiteral("同名公司"));
    // The same supplier name as in row 1 but the other code, so a save that looked the code up by
    // name could not get both lines right.
    f->SetCell(G::colSupplierCode, 4, QStringLiteral("002"));
    typeAt(f, G::colAmount, 4, QStringLiteral("0"));
    enter(f->edtCELLS);
    typeAt(f, G::colTax, 4, QStringLiteral("3"));
    enter(f->edtCELLS);
    EXPECT_EQ(f->Cell(G::colTax, 4), QStringLiteral("0.00"));
    {
        mvtest::DialogScript script;
        f->btnsave->click();
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    const QString table = QStringLiteral("tb202301") + OpeningBillTableSuffix(kind);
    const QString doc = kind == TOpeningBillKind::InTransit ? QStringLiteral("f_jhfph") : QStringLiteral("f_rkdh");
    // Goods in transit number the lines by grid row, provisionally valued goods count them.
    EXPECT_EQ(text(QStringLiteral("select f_dnxh from ") + table + QStringLiteral(" where ") + doc + QStringLiteral("='1005'")),
              kind == TOpeningBillKind::InTransit ? QStringLiteral("4") : QStringLiteral("2"));
    // The date is stored without its dots: 2022.12.31 becomes 20221231. The supplier is stored by
    // the picked code.
    EXPECT_EQ(text(QStringLiteral("select f_gysbm||'/'||") + (kind == TOpeningBillKind::InTransit ? "f_fprq" : "f_rkdrq")
                   + QStringLiteral(" from ") + table + QStringLiteral(" where ") + doc + QStringLiteral("='1001'")),
              QStringLiteral("003/20221231"));
    // The list table has the document number in f_djh, and the picked supplier 003 must have
    // reached it too.
    EXPECT_EQ(text(QStringLiteral("select f_gysbm from ") + OpeningBillListTable(kind) + QStringLiteral(" where f_djh='1001'")),
              QStringLiteral("003"));
    // No question is expected here, since the bill has been saved.
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs several faulty bills through one window and expects a single message for each. A case
// breaks one rule and leaves the other fields usable, so the message shows which check stopped the
// save.
TEST_P(OpeningBalanceWindows, TheGoodsChecksComeInOrder)
{
    using G = TfrmGoodsOpeningBill;
    G *f = open(frmValuationGoodsInit);
    // An empty document text leaves that row of the grid empty. The third case gives both rows
    // document 1, the fourth leaves the tax of row 1 blank, and the last has no rows at all.
    const struct {
        const char *bill;
        bool dept;
        const char *doc1;
        const char *doc2;
        bool complete;
        const char *message;
    } cases[] = {{"", true, "1", "", true, "没有输入单据号，请输入！"},
                 {"5", false, "1", "", true, "没有选择部门，请选择！"},
                 {"5", true, "1", "1", true, "入库单号1存在重复的输入，请删除一个！"},
                 {"5", true, "1", "", false, "有数据没有填写完整，请检查！"},
                 {"5", true, "", "", true, "没有输入入库单号，请检查！"}};
    for (const auto &c : cases) {
        // Clears what the case before left behind. The second case needs this, as it expects no
        // department although the first case chose one.
        f->ClearBill();
        f->edtDjh->setText(QString::fromLatin1(c.bill));
        if (c.dept)
            chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
        for (int row : {1, 2}) {
            const QString doc = QString::fromLatin1(row == 1 ? c.doc1 : c.doc2);
            if (doc.isEmpty())
                continue;
            f->SetCell(G::colDocument, row, doc);
            f->SetCell(G::colDate, row, QStringLiteral("2023.01.01"));
            f->SetCell(G::colSupplier, row, QStringLiteral("钢厂"));
            f->SetCell(G::colSupplierCode, row, QStringLiteral("001"));
            f->SetCell(G::colAmount, row, QStringLiteral("1.00"));
            // The missing tax is the one gap in an otherwise filled row, which makes it incomplete
            // rather than empty.
            f->SetCell(G::colTax, row, c.complete ? QStringLiteral("0.17") : QString());
        }
        // A new script for each case, so its texts hold the message of this case alone.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        f->btnsave->click();
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // None of the refused bills may have left a row behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_zgclcsh")), 0);
}

// The arrows move a column or a row and stop at the ends; in the payables window they leave
// the cell only from the ends of its text, else the editor keeps the key.
TEST_P(OpeningBalanceWindows, ArrowsMoveBetweenCellsAndStopAtTheEnds)
{
    using G = TfrmGoodsOpeningBill;
    QPointer<TfrmOpeningBill> goods = open(frmInTransitGoodsInit);
    // The 12 is left unconfirmed, and the first step of the walk has to commit it.
    typeAt(goods, G::colAmount, 2, QStringLiteral("12"));
    // Each step starts where the one before ended. The repeated keys test the ends: Right on the
    // remark stays there and Up in row 1 stays in row 1, as row 0 has the headings. From the
    // amount, Left lands on the supplier and not on the hidden code.
    const struct {
        int key;
        int col, row;
    } walk[] = {{Qt::Key_Right, G::colTax, 2}, {Qt::Key_Right, G::colRemark, 2}, {Qt::Key_Right, G::colRemark, 2},
                {Qt::Key_Left, G::colTax, 2},  {Qt::Key_Up, G::colTax, 1},       {Qt::Key_Up, G::colTax, 1},
                {Qt::Key_Down, G::colTax, 2},  {Qt::Key_Left, G::colAmount, 2},  {Qt::Key_Left, G::colSupplier, 2}};
    for (const auto &step : walk) {
        // True means the window has taken the key, also at an end where the position does not
        // change.
        EXPECT_TRUE(goods->sgdinputKeyDown(step.key));
        EXPECT_EQ(QPoint(goods->CurCol, goods->CurRow), QPoint(step.col, step.row)) << "key " << step.key;
    }
    EXPECT_EQ(goods->Cell(G::colAmount, 2), QStringLiteral("12.00")) << "committed on the way out";
    // Pressed in the editor the arrows take the same way.
    goods->CurCol = G::colAmount;
    goods->CurRow = 2;
    goods->PlaceCellEditor();
    // Key, column and row expected. The first walk called the handler directly; this one sends the
    // keys to the editor.
    for (const auto &step : {std::tuple{Qt::Key_Up, G::colAmount, 1}, std::tuple{Qt::Key_Down, G::colAmount, 2},
                             std::tuple{Qt::Key_Left, G::colSupplier, 2}, std::tuple{Qt::Key_Right, G::colAmount, 2}}) {
        // The caret is put at the end the key points to, so the key has no text left to cross and
        // can leave the cell.
        if (std::get<0>(step) == Qt::Key_Right)
            goods->edtCELLS->end(false);
        if (std::get<0>(step) == Qt::Key_Left)
            goods->edtCELLS->home(false);
        QTest::keyClick(goods->edtCELLS, std::get<0>(step));
        EXPECT_EQ(QPoint(goods->CurCol, goods->CurRow), QPoint(std::get<1>(step), std::get<2>(step))) << "key " << std::get<0>(step);
    }

    TfrmDuesInit *dues = open(frmDuesInit);
    typeAt(dues, TfrmDuesInit::colAmount, 1, QStringLiteral("12"));
    // Between the 1 and the 2 the caret has text on both sides. The handler answers false to both
    // keys and leaves them to the editor; at position 2, the end of the text, Right goes to the
    // next cell.
    dues->edtCELLS->setCursorPosition(1);
    EXPECT_FALSE(dues->sgdinputKeyDown(Qt::Key_Right));
    EXPECT_FALSE(dues->sgdinputKeyDown(Qt::Key_Left));
    EXPECT_EQ(dues->CurCol, int(TfrmDuesInit::colAmount));
    dues->edtCELLS->setCursorPosition(2);
    EXPECT_TRUE(dues->sgdinputKeyDown(Qt::Key_Right));
    EXPECT_EQ(dues->CurCol, int(TfrmDuesInit::colRemark));
    // What was typed to walk the cells is given up.
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    for (TfrmOpeningBill *f : {static_cast<TfrmOpeningBill *>(goods.data()), static_cast<TfrmOpeningBill *>(dues)})
        f->btnclose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window closed with its lookup list still open must go away together with the list. Both kinds
// of window are open at once, each with its own list.
TEST_P(OpeningBalanceWindows, ClosingWhileTheSupplierListIsOpenEndsCleanly)
{
    QPointer<TfrmOpeningBill> dues = open(frmDuesInit);
    dues->CurCol = 0;
    dues->CurRow = 1;
    dues->PlaceCellEditor();
    dues->sgdinputKeyDown(Qt::Key_Return);
    ASSERT_TRUE(dues->Link->ListVisible());
    QPointer<TfrmOpeningBill> goods = open(frmInTransitGoodsInit);
    // Without keys this only places the editor on an empty supplier cell; the text to search for
    // follows in one piece.
    typeAt(goods, TfrmGoodsOpeningBill::colSupplier, 1, QString());
    goods->edtCELLS->setText(QStringLiteral("同名"));
    goods->sgdinputKeyDown(Qt::Key_Return);
    ASSERT_TRUE(goods->Link->ListVisible());
    // Keys go to the list, not to the window's shortcuts.
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    // The event is handed to the handler directly. False means the window did not take Ctrl+S as
    // its own while the list is open.
    EXPECT_FALSE(goods->FormKeyDown(&ctrlS));
    for (TfrmOpeningBill *f : {dues.data(), goods.data()})
        f->btnclose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lets anything still queued run after the windows are gone, so work left over from the lists
    // would show up here and not in a later test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dues.isNull());
    EXPECT_TRUE(goods.isNull());
}

// Checks what the preview hands over: the heading and footing lines, and the grid itself.
TEST_P(OpeningBalanceWindows, PreviewHandsTheGridWithoutTheHiddenCodeToTheEngine)
{
    using G = TfrmGoodsOpeningBill;
    G *f = open(frmInTransitGoodsInit);
    chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
    // The date labels are set by hand, so the heading is the same on whatever day the test runs.
    f->labnian->setText(QStringLiteral("2023"));
    f->labyue->setText(QStringLiteral("01"));
    f->labri->setText(QStringLiteral("05"));
    f->SetCell(G::colDocument, 1, QStringLiteral("1001"));
    f->SetCell(G::colSupplier, 1, QStringLiteral("钢厂"));
    f->SetCell(G::colSupplierCode, 1, QStringLiteral("001"));
    typeAt(f, G::colAmount, 1, QStringLiteral("12.5"));
    enter(f->edtCELLS);
    typeAt(f, G::colTax, 1, QStringLiteral("2"));
    enter(f->edtCELLS);
    const archivetest::TPreviewLines lines = archivetest::previewLines(f->btnpreviw);
    // The page number and page count go out as names in angle brackets. The bill number 1 is the
    // one open() put in.
    EXPECT_EQ(lines.heads,
              (QStringList{QStringLiteral("在途材料初始化@1"), QStringLiteral("日期:2023年01月05日@0"), QStringLiteral("部门：采购部@0"),
                           QStringLiteral("单据号：1@1"), QStringLiteral("第<当前页号>页，共<总页号>页@2")}));
    // The two totals come from the entered cells, 12.5 and 2, written with two decimals.
    EXPECT_EQ(lines.foots, (QStringList{QStringLiteral("无税金额合计：12.50  进项税金合计：2.00@0"),
                                        QStringLiteral("制单人：") + g_sOperatorName + QStringLiteral("@2")}));
    ASSERT_TRUE(f->Printer);
    // The grid for printing has the same columns at the same positions as the one on the screen.
    // The supplier code is kept out of sight by a width of 0 and not removed, so the column
    // constants stay good for it.
    std::shared_ptr<lantra::FlexGrid> carrier = f->Printer->Carrier();
    EXPECT_EQ(carrier->TextMatrix(0, G::colDocument), QStringLiteral("进货发票号"));
    EXPECT_EQ(carrier->TextMatrix(1, G::colAmount), QStringLiteral("12.50"));
    EXPECT_EQ(carrier->ColWidth(G::colSupplierCode), 0);
    EXPECT_GT(carrier->ColWidth(G::colRemark), 0);
}

// The three openers of the menu, one row each.
struct OpenerRow {
    const char *name;
    const char *code;
    // A function and not a pointer value: the windows do not exist when the table is built, so the
    // global must be read at the moment of the call.
    QPointer<TfrmOpeningBill> (*window)();
};
const OpenerRow kOpeners[] = {
    {"OpenDuesInitForm", "0612", [] { return QPointer<TfrmOpeningBill>(frmDuesInit.data()); }},
    {"OpenInTransitGoodsInitForm", "0611", [] { return QPointer<TfrmOpeningBill>(frmInTransitGoodsInit.data()); }},
    {"OpenValuationGoodsInitForm", "0610", [] { return QPointer<TfrmOpeningBill>(frmValuationGoodsInit.data()); }}};

class OpeningOpeners : public OpeningBalanceWindows {};

// A second call of the opener must return to the window already open, without a second log row;
// closing it must then complete that one row.
TEST_P(OpeningOpeners, EachOpenerOpensOnceAndClosesItsLogRow)
{
    RegisterArchiveWindows();
    const OpenerRow &o = mvtest::currentRow(kOpeners);
    const QString code = QString::fromLatin1(o.code);
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    FindWindowOpener(QString::fromLatin1(o.name))(code);
    // Guards itself: it turns null when the window is deleted, so holding it across the close
    // below does no harm.
    const QPointer<TfrmOpeningBill> first = o.window();
    ASSERT_TRUE(first);
    FindWindowOpener(QString::fromLatin1(o.name))(code);
    EXPECT_EQ(o.window(), first);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm=?"), {code}), 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(o.window());
    EXPECT_FALSE(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm=?"), {code}).trimmed().isEmpty());
}

MORVANE_DB_SUITE(OpeningBalanceWindows);
MORVANE_DB_ROWS(GoodsOpeningWindows, kGoodsKinds);
MORVANE_DB_ROWS(OpeningOpeners, kOpeners);

// Two lines typed as one burst, faster than the window answers: every key is queued before
// the first supplier lookup runs and goes where the focus is when its turn comes.
struct OpeningBillBurstRow {
    const char *name;
    bool goods;       // goods in transit, else payables
    const char *keys; // "\n" is Enter
    const char *lines[2];
};
// Payables take three Enters a line, after the code, the amount and the remark, since the name is
// filled in by the lookup. Goods take six. The expected lines hold the looked-up name, which shows
// that the lookup had run before the next figure was placed.
const OpeningBillBurstRow kOpeningBillBurstRows[] = {
    {"payables", false, "001\n12.5\nx\n002\n3\ny\n", {"钢厂|12.50", "同名公司|3.00"}},
    {"goods_in_transit",
     true,
     "1001\n2022.12.31\n钢厂\n100\n17\nx\n1002\n2023.01.02\n钢厂\n50\n8\ny\n",
     {"1001|钢厂|100.00|17.00", "1002|钢厂|50.00|8.00"}},
};

class OpeningBillBurst : public OpeningBalanceWindows {};

TEST_P(OpeningBillBurst, TwoLinesTypedInOneBurstAreBothKept)
{
    const OpeningBillBurstRow &row = mvtest::currentRow(kOpeningBillBurstRows);
    QPointer<TfrmDuesInit> dues;
    QPointer<TfrmInTransitGoodsInit> transit;
    TfrmOpeningBill *f = row.goods ? static_cast<TfrmOpeningBill *>(open(transit)) : open(dues);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
    // Starts on the first cell by hand, as the number and department are not part of the burst.
    f->CurCol = 0;
    f->CurRow = 1;
    f->PlaceCellEditor();
    ASSERT_TRUE(f->edtCELLS->hasFocus());

    mvtest::TypeBurst(QString::fromUtf8(row.keys));

    for (int r = 1; r <= 2; ++r) {
        using G = TfrmGoodsOpeningBill;
        const QString line = row.goods ? QStringList{f->Cell(G::colDocument, r), f->Cell(G::colSupplier, r), f->Cell(G::colAmount, r),
                                                     f->Cell(G::colTax, r)}
                                             .join(QLatin1Char('|'))
                                       : f->Cell(TfrmDuesInit::colName, r) + "|" + f->Cell(TfrmDuesInit::colAmount, r);
        EXPECT_EQ(line, QString::fromUtf8(row.lines[r - 1])) << "row " << r;
    }
    // After two whole lines the editor must be on the first cell of row 3. A lost or doubled Enter
    // would leave it elsewhere even if the cells looked right.
    EXPECT_EQ(f->CurRow, 3);
    EXPECT_EQ(f->CurCol, 0);
    // Deleted outright, since close() would ask about the unsaved lines. TearDown() does not know
    // this local pointer.
    delete f;
}

MORVANE_DB_ROWS(OpeningBillBurst, kOpeningBillBurstRows);

// The first opening of each bill window at a desktop, with nothing to propose: the number is
// asked for inside the empty number field, which has the focus, so the number and its Enter
// typed as the window opens are the number, and the department field comes next.
struct OpeningAskedRow {
    const char *name;
    const char *opener;
    TOpeningBillKind kind;
    // True types the keys with waits between them, false queues them all at once.
    bool paced;
};
const OpeningAskedRow kOpeningAskedRows[] = {
    {"payables_at_once", "OpenDuesInitForm", TOpeningBillKind::Dues, false},
    {"payables_with_waits", "OpenDuesInitForm", TOpeningBillKind::Dues, true},
    {"in_transit_at_once", "OpenInTransitGoodsInitForm", TOpeningBillKind::InTransit, false},
    {"in_transit_with_waits", "OpenInTransitGoodsInitForm", TOpeningBillKind::InTransit, true},
    {"valuation_at_once", "OpenValuationGoodsInitForm", TOpeningBillKind::Valuation, false},
    {"valuation_with_waits", "OpenValuationGoodsInitForm", TOpeningBillKind::Valuation, true},
};

class OpeningNumberAsked : public OpeningBalanceWindows {};

TEST_P(OpeningNumberAsked, TheNumberTypedAsTheWindowOpensIsTheNumber)
{
    const OpeningAskedRow &row = mvtest::currentRow(kOpeningAskedRows);
    RegisterArchiveWindows();
    // No answer is prepared: the number must be asked for without any box, and the texts are
    // checked before and after the typing.
    mvtest::DialogScript script;
    // The same code serves for all three windows, because this test does not look at the log.
    FindWindowOpener(QString::fromLatin1(row.opener))(QStringLiteral("0612"));
    TfrmOpeningBill *f = row.kind == TOpeningBillKind::Dues        ? static_cast<TfrmOpeningBill *>(frmDuesInit.data())
                         : row.kind == TOpeningBillKind::InTransit ? static_cast<TfrmOpeningBill *>(frmInTransitGoodsInit.data())
                                                                   : static_cast<TfrmOpeningBill *>(frmValuationGoodsInit.data());
    ASSERT_TRUE(f);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(script.texts(), QStringList()) << "no box takes the keys typed as the window opens";
    EXPECT_TRUE(f->edtDjh->text().isEmpty());
    EXPECT_EQ(f->edtDjh->placeholderText(), QStringLiteral("请输入单据号！"));
    ASSERT_TRUE(f->edtDjh->hasFocus());
    // The zeros in front must survive, and Enter must both hand the number to BillNo and move on
    // to the department.
    row.paced ? mvtest::TypeWithWaits(QStringLiteral("0002\n")) : mvtest::TypeBurst(QStringLiteral("0002\n"));
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("0002"));
    EXPECT_EQ(f->BillNo, QStringLiteral("0002"));
    EXPECT_TRUE(f->edtBmmc->hasFocus());
    EXPECT_EQ(script.texts(), QStringList());
}

MORVANE_DB_ROWS(OpeningNumberAsked, kOpeningAskedRows);

// Each opening bill as its menu command opens it, typed by keys alone from the department on,
// at once and with waits: figures that widen their columns are stored as typed (the editor
// keeps its text and caret when its column widens under it), and a remark pasted with a
// byte order mark, a tab, a line break, a control character and half a character is stored
// as the window's department field takes the same paste (mv::enteredText).
struct OpeningTypedRow {
    const char *name;
    const char *opener;
    const char *code;
    TOpeningBillKind kind;
    bool paced;
    const char *keys;   // up to the remark; "\n" is Enter
    const char *stored; // supplier|amount|tax|remark
};
// One key list for both goods windows: department, document, date, supplier, amount and tax, with
// the editor ending on the remark.
#define MV_GOODS_KEYS "001\n1001\n2022.12.31\n钢厂\n411522630.04\n69958847.11\n"
const OpeningTypedRow kOpeningTypedRows[] = {
    {"payables_at_once", "OpenDuesInitForm", "0612", TOpeningBillKind::Dues, false, "001\n001\n411522630.04\n", "001|411522630.04|0.00|"},
    {"payables_with_waits", "OpenDuesInitForm", "0612", TOpeningBillKind::Dues, true, "001\n001\n411522630.04\n", "001|411522630.04|0.00|"},
    {"in_transit_at_once", "OpenInTransitGoodsInitForm", "0611", TOpeningBillKind::InTransit, false, MV_GOODS_KEYS,
     "001|411522630.04|69958847.11|"},
    {"in_transit_with_waits", "OpenInTransitGoodsInitForm", "0611", TOpeningBillKind::InTransit, true, MV_GOODS_KEYS,
     "001|411522630.04|69958847.11|"},
    {"valuation_at_once", "OpenValuationGoodsInitForm", "0610", TOpeningBillKind::Valuation, false, MV_GOODS_KEYS,
     "001|411522630.04|69958847.11|"},
    {"valuation_with_waits", "OpenValuationGoodsInitForm", "0610", TOpeningBillKind::Valuation, true, MV_GOODS_KEYS,
     "001|411522630.04|69958847.11|"},
};
#undef MV_GOODS_KEYS

class OpeningTypedByKeys : public OpeningBalanceWindows {};

// Types a whole bill from the department on, pastes a remark made of awkward characters and saves
// with Ctrl+S. Figures and remark are then read back from the table and compared with what was
// entered.
TEST_P(OpeningTypedByKeys, FiguresAndAPastedRemarkAreStoredAsEntered)
{
    const OpeningTypedRow &row = mvtest::currentRow(kOpeningTypedRows);
    const auto type = [&row](const QString &keys) { row.paced ? mvtest::TypeWithWaits(keys) : mvtest::TypeBurst(keys); };
    RegisterArchiveWindows();
    InstallEnteredTextCleaning(); // as the program does at its start, for the window's fields
    TfrmOpeningBill *f = nullptr;
    {
        // Where there is no number to propose the window asks for one in its number field.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        FindWindowOpener(QString::fromLatin1(row.opener))(QString::fromLatin1(row.code));
        f = row.kind == TOpeningBillKind::Dues        ? static_cast<TfrmOpeningBill *>(frmDuesInit.data())
            : row.kind == TOpeningBillKind::InTransit ? static_cast<TfrmOpeningBill *>(frmInTransitGoodsInit.data())
                                                      : static_cast<TfrmOpeningBill *>(frmValuationGoodsInit.data());
        ASSERT_TRUE(f);
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
    // The number field has the focus only when the window had nothing to propose; otherwise the
    // window starts on the department and typing a number here would go into the wrong field.
    if (f->edtDjh->hasFocus())
        type(QStringLiteral("1\n"));
    ASSERT_TRUE(f->edtBmmc->hasFocus());
    type(QString::fromUtf8(row.keys));
    ASSERT_TRUE(f->edtCELLS->hasFocus());
    // Proves that the keys ended where the remark belongs. If a key had gone astray, the paste
    // would land in another column.
    ASSERT_EQ(f->KindOf(f->CurCol), TfrmOpeningBill::TCellKind::Remark);

    // The expected result, traced: the byte order mark, the control character and the half
    // character vanish, the tab becomes a space, and the line break of two characters becomes a
    // single space. That leaves 甲 乙 丙丁.
    const QString pasted = mvtest::units({0xFEFF, u'甲', u'\t', u'乙', u'\r', u'\n', u'丙', 0x0001, u'丁', 0xD83D});
    QApplication::clipboard()->setText(pasted);
    // Sent to whatever has the focus, as a real key press would be, and not to a widget chosen by
    // the test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    type(QStringLiteral("\n"));
    const QStringList texts = archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK);
    EXPECT_EQ(texts, QStringList());

    const bool dues = row.kind == TOpeningBillKind::Dues;
    const QString table = QStringLiteral("tb202301") + OpeningBillTableSuffix(row.kind);
    const QString where = QStringLiteral(" where f_scbz='0'");
    // Reads the figure as a number and writes it with two decimals, so the comparison does not
    // hang on how a database prints it.
    const auto figure = [&](const char *column) {
        return QString::number(
            value(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ") + table + where).toDouble(), 'f', 2);
    };
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + where), 1);
    // Builds the line in the form of the stored column. Payables have no tax to read, so 0.00 is
    // put in its place; the remark is compared separately below.
    const QString line = text(QStringLiteral("select f_gysbm from ") + table + where) + "|" + figure(dues ? "f_yfje" : "f_je") + "|"
                         + (dues ? QStringLiteral("0.00") : figure("f_jxsj")) + "|";
    EXPECT_EQ(line, QString::fromUtf8(row.stored));
    const QString remark = text(QStringLiteral("select f_bz from ") + table + where);
    EXPECT_EQ(remark, QStringLiteral("甲 乙 丙丁"));
    // The department field cleans the same paste to the same text.
    f->edtBmmc->setFocus();
    QTest::keyClick(f->edtBmmc, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(f->edtBmmc->text(), remark);
}

MORVANE_DB_ROWS(OpeningTypedByKeys, kOpeningTypedRows);

// An amount or a date typed over the line's and not confirmed with Enter belongs to what
// Ctrl+S saves and Ctrl+V shows.
class OpeningTyped : public OpeningBalanceWindows {
protected:
    using G = TfrmGoodsOpeningBill;
    // The window of the kind with one whole line (goods dated 2022.12.31, 5.00 with tax
    // 1.00; payables 5.00), then the keys typed over the column's cell and no Enter.
    TfrmOpeningBill *typeOver(TOpeningBillKind kind, int column, const QString &keys)
    {
        // Leaves the window in the state these tests are about: an old value confirmed in the cell
        // and a new one waiting in the editor. A save or preview that read the grid alone would
        // show the old one.
        TfrmOpeningBill *f = kind == TOpeningBillKind::Dues        ? static_cast<TfrmOpeningBill *>(open(frmDuesInit))
                             : kind == TOpeningBillKind::InTransit ? static_cast<TfrmOpeningBill *>(open(frmInTransitGoodsInit))
                                                                   : open(frmValuationGoodsInit);
        chooseDepartment(f, QStringLiteral("001"), QStringLiteral("采购部"));
        if (kind == TOpeningBillKind::Dues) {
            f->SetCell(TfrmDuesInit::colCode, 1, QStringLiteral("001"));
            f->SetCell(TfrmDuesInit::colName, 1, QStringLiteral("钢厂"));
            typeAt(f, TfrmDuesInit::colAmount, 1, QStringLiteral("5"));
        } else {
            f->SetCell(G::colDocument, 1, QStringLiteral("1001"));
            f->SetCell(G::colDate, 1, QStringLiteral("2022.12.31"));
            f->SetCell(G::colSupplier, 1, QStringLiteral("钢厂"));
            f->SetCell(G::colSupplierCode, 1, QStringLiteral("001"));
            typeAt(f, G::colAmount, 1, QStringLiteral("5"));
            enter(f->edtCELLS);
            typeAt(f, G::colTax, 1, QStringLiteral("1"));
        }
        // Confirms the last figure of the line, the amount for payables or the tax for goods,
        // before the column under test is typed over.
        enter(f->edtCELLS);
        typeAt(f, column, 1, keys);
        return f;
    }
    // Returns the messages raised by the save; an empty list means that it went through without
    // one.
    static QStringList save(TfrmOpeningBill *f) { return archivetest::pressCtrl(f->edtCELLS, Qt::Key_S, mv::IDOK); }
    QVariant stored(TfrmOpeningBill *f, const QString &column)
    {
        return value(QStringLiteral("select ") + column + QStringLiteral(" from tb202301") + OpeningBillTableSuffix(f->Kind)
                     + QStringLiteral(" where f_scbz='0'"));
    }
    // Ctrl+V; the line's cell of the column as the print engine got it.
    static QString previewed(TfrmOpeningBill *f, int column)
    {
        archivetest::pressCtrl(f->edtCELLS, Qt::Key_V, QDialog::Rejected);
        // Row 1 is the first line, below the headings. If the preview never got as far as a
        // printer, the empty result fails the comparison instead of crashing the test.
        return f->Printer ? f->Printer->Carrier()->TextMatrix(1, column) : QString();
    }
};

TEST_P(OpeningTyped, PayablesAmountSavedByCtrlS)
{
    // The confirmed amount is 5, so a stored 7 can have come from the editor alone.
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::Dues, TfrmDuesInit::colAmount, QStringLiteral("7"));
    EXPECT_EQ(save(f), QStringList());
    EXPECT_DOUBLE_EQ(stored(f, QStringLiteral("f_yfje")).toDouble(), 7);
}

TEST_P(OpeningTyped, InTransitDateSavedByCtrlS)
{
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::InTransit, G::colDate, QStringLiteral("2023.01.05"));
    EXPECT_EQ(save(f), QStringList());
    EXPECT_EQ(stored(f, QStringLiteral("f_fprq")).toString(), QStringLiteral("20230105"));
}

TEST_P(OpeningTyped, ValuationDateSavedByCtrlS)
{
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::Valuation, G::colDate, QStringLiteral("2023.01.05"));
    EXPECT_EQ(save(f), QStringList());
    EXPECT_EQ(stored(f, QStringLiteral("f_rkdrq")).toString(), QStringLiteral("20230105"));
}

TEST_P(OpeningTyped, ValuationTaxSavedByCtrlS)
{
    // The tax goes from 1 to 2 beside an amount of 5; as the amount is positive, the tax keeps its
    // plus sign.
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::Valuation, G::colTax, QStringLiteral("2"));
    EXPECT_EQ(save(f), QStringList());
    EXPECT_DOUBLE_EQ(stored(f, QStringLiteral("f_jxsj")).toDouble(), 2);
}

TEST_P(OpeningTyped, ABadDateTypedStopsTheSaveWithItsMessage)
{
    // The cell still has the good date 2022.12.31. The save must not fall back on it when the
    // typed one is refused, and the editor stays on the date for the correction.
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::InTransit, G::colDate, QStringLiteral("2023.02.30"));
    EXPECT_EQ(save(f), QStringList{QStringLiteral("发票日期格式不对，格式如：2003.01.01")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ztclcsh")), 0) << "nothing saved under the old date";
    EXPECT_EQ(f->CurCol, int(G::colDate));
}

TEST_P(OpeningTyped, InTransitDateShownByPreview)
{
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::InTransit, G::colDate, QStringLiteral("2023.01.05"));
    // The preview shows the date with its dots, as in the grid; the form without dots belongs to
    // the table.
    EXPECT_EQ(previewed(f, G::colDate), QStringLiteral("2023.01.05"));
}

TEST_P(OpeningTyped, PayablesAmountShownByPreview)
{
    TfrmOpeningBill *f = typeOver(TOpeningBillKind::Dues, TfrmDuesInit::colAmount, QStringLiteral("7"));
    EXPECT_EQ(previewed(f, TfrmDuesInit::colAmount), QStringLiteral("7.00"));
}

MORVANE_DB_SUITE(OpeningTyped);

// A date typed over the cell and left by a click elsewhere stays with the line, as Enter
// keeps it; a badly formed one is refused with its message and the cell keeps its date.
struct GoodsDateLeft {
    const char *name;
    TOpeningBillKind kind;
    // Where the click goes: another cell of the grid or one of the two fields above it.
    enum { GridCell, DepartmentField, NumberField } where;
};
const GoodsDateLeft kGoodsDateLeft[] = {{"in_transit_grid_cell", TOpeningBillKind::InTransit, GoodsDateLeft::GridCell},
                                        {"in_transit_department_field", TOpeningBillKind::InTransit, GoodsDateLeft::DepartmentField},
                                        {"valuation_grid_cell", TOpeningBillKind::Valuation, GoodsDateLeft::GridCell},
                                        {"valuation_number_field", TOpeningBillKind::Valuation, GoodsDateLeft::NumberField}};

class OpeningDateLeft : public OpeningTyped {
protected:
    static void clickAway(TfrmOpeningBill *f)
    {
        const auto where = mvtest::currentRow(kGoodsDateLeft).where;
        // A null widget stands for a click in the grid itself, on the amount column; otherwise the
        // given field is clicked.
        archivetest::clickAwayFromCellEditor(f,
                                             where == GoodsDateLeft::GridCell          ? nullptr
                                             : where == GoodsDateLeft::DepartmentField ? static_cast<QWidget *>(f->edtBmmc)
                                                                                       : f->edtDjh,
                                             G::colAmount);
    }
};

// Leaves the date twice by a click, first with a date that does not exist and then with a good
// one, and saves at the end to see that the good one is stored.
TEST_P(OpeningDateLeft, ADateLeftByAClickIsKept)
{
    const GoodsDateLeft &row = mvtest::currentRow(kGoodsDateLeft);
    TfrmOpeningBill *f = typeOver(row.kind, G::colDate, QStringLiteral("2023.02.30"));
    {
        mvtest::DialogScript script;
        // One answer for the one message expected. The cell must still show the old date after it,
        // so the refused text has not been written.
        script.answer(mv::IDOK);
        clickAway(f);
        EXPECT_EQ(script.texts(),
                  QStringList{row.kind == TOpeningBillKind::InTransit ? QStringLiteral("发票日期格式不对，格式如：2003.01.01")
                                                                      : QStringLiteral("入库单日期格式不对，格式如：2003.01.01")});
        EXPECT_EQ(f->Cell(G::colDate, 1), QStringLiteral("2022.12.31"));
    }
    // Puts the editor back on the date and replaces the refused text, whatever the click did to
    // the position.
    typeAt(f, G::colDate, 1, QStringLiteral("2023.01.05"));
    {
        mvtest::DialogScript script;
        clickAway(f);
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f->Cell(G::colDate, 1), QStringLiteral("2023.01.05"));
    }
    // The editor is on another cell by now, so the stored date comes from what the click had
    // already put into the grid.
    EXPECT_EQ(save(f), QStringList());
    EXPECT_EQ(stored(f, row.kind == TOpeningBillKind::InTransit ? QStringLiteral("f_fprq") : QStringLiteral("f_rkdrq")).toString(),
              QStringLiteral("20230105"));
}

MORVANE_DB_ROWS(OpeningDateLeft, kGoodsDateLeft);

} // namespace
