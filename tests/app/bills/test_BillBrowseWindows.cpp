// The browse windows as their users drive them, on both database kinds: opened from the
// menu's opener on the last bill, stepped through, searched, switched between prices without
// and with tax, confirmed, deleted, printed by range with the timer confirming every print
// window after the first, opened as a drill-down, and printed for each kind.
#include "BillTestSupport.h"
#include "Golden.h"

#include "SorrelDialogs.h"
#include "SorrelFixture.h"
#include "AdvGrids.h"
#include "dmd_DataModule.h"
#include "frm_BillBrowseKinds.h"
#include "frm_SearchCondition.h"
#include "frm_Selectdjh.h"
#include "MDIBillsForm.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "fun_WindowOpeners.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// Two lines for one bill: material 001 in batch P1, quantity 10 at the given amount, and material
// 002 without a batch, quantity 2 for 20. Only the first line's price moves with the argument:
// 123.45 makes it about 12.35 a unit, 200 makes it 20. The second stays at 10.
TInStoreRecords inBill(const QString &n, double amount)
{
    TInStoreRecords r;
    *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "001", "P1", 10, amount);
    *r.Add() = BillDbTest::inLine(n, "20230105", "01", "A", "002", "", 2, 20);
    return r;
}

// Where a run keeps the printed bills and pictures of the windows for looking at them
// (BILLBROWSE_PDF_DIR); nothing is kept without it.
QString pdfFolder()
{
    return QString::fromLocal8Bit(qgetenv("BILLBROWSE_PDF_DIR"));
}

// Does nothing unless pdfFolder() names a folder. The window is shown before it is grabbed and
// stays shown afterwards, so a run that keeps pictures leaves it visible for the rest of the test.
void keepPicture(QWidget *w, const QString &name)
{
    if (!pdfFolder().isEmpty()) {
        w->show();
        w->grab().save(QDir(pdfFolder()).filePath(name + QStringLiteral(".png")));
    }
}

} // namespace

// Fixture for the browse windows: it adds to the bill database the global settings, the registered
// window openers and a file that takes the prints. Tests reach a window through its opener, by
// constructing it, or through the drill-down. Directly constructed ones are deleted by the test
// itself.
class BillBrowseWindows : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        g_sDBName = QStringLiteral("test");
        g_bNegativeStock = true;
        g_bUsePosition = true;
        g_bBatch = true;
        main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq=?"), {kPeriod});
        main().run(QStringLiteral("update tb202301_czyda set f_rk='1' where f_czybm='ADMIN'"));
        // The seed is loaded only while tbPrnCell has no rows, so a database that already has them
        // does not get them a second time.
        if (count(QStringLiteral("select count(*) from tbPrnCell")) == 0)
            sorreltest::loadSeed(main());
        // FindWindowOpener is used by the tests to open windows by name, so the openers have to be
        // registered before a test body runs. TearDown clears them again.
        RegisterBillWindows();
        m_pdf = path(QStringLiteral("bill.pdf"));
        // Prints go to this file instead of a printer. The variable belongs to the whole process,
        // which is why TearDown unsets it.
        qputenv("MORVANE_SORREL_PDF", m_pdf.toLocal8Bit());
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its menu window open. The windows go
        // before the base class takes the database down; a pointer that is already null is
        // harmless to delete. The casts give the list one element type.
        for (QWidget *w : {static_cast<QWidget *>(frminstorebillsearch.data()), static_cast<QWidget *>(frmoutputbillsearch.data()),
                           static_cast<QWidget *>(frmmovebillsearch.data()), static_cast<QWidget *>(frmindecreasesearch.data())})
            delete w;
        ClearWindowOpeners();
        qunsetenv("MORVANE_SORREL_PDF");
        BillDbTest::TearDown();
    }

    // Asks whether the button would be visible if the window were, so it also answers for a window
    // that was never put on the screen, where isVisible() would be false for every button.
    static bool shows(const TfrmBillBrowse *w, const QToolButton *b) { return b->isVisibleTo(w); }

    QString m_pdf;
};

TEST_P(BillBrowseWindows, TheInStoreWindowStepsSearchesSwitchesPricesAndConfirmsOnce)
{
    g_bInConfirm = true;
    g_dPriceDiffLimit = 10;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0001", 123.45), false, {}, false).ok());
    // 20 a unit against the last price 12.35: the first line awaits confirmation, marked.
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0002", 200), false, {}, true).ok());

    // The code passed to the opener is the one the log row carries in f_qxbm. Opening writes one
    // such row, and closing the window at the end of the test fills f_tcsj in that same row.
    FindWindowOpener(QStringLiteral("OpenInStoreBillSearchForm"))(QStringLiteral("020102"));
    Tfrminstorebillsearch *w = frminstorebillsearch.data();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020102'")), 1);
    EXPECT_EQ(w->labTitle->text(), QStringLiteral("材料入库单"));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0002"));
    EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：未审核"));
    EXPECT_TRUE(shows(w, w->btnConfirm));
    EXPECT_EQ(w->sgdinput->RowColor(1), QColor(0, 128, 0));
    // Row 2 is material 002 at 20 / 2 = 10 on both bills, so its price has not moved and it must
    // not carry the mark of row 1.
    EXPECT_NE(w->sgdinput->RowColor(2), QColor(0, 128, 0));
    EXPECT_EQ(w->sgdinput->Cells(0, 1), QStringLiteral("001 材料001"));
    // The totals by hand: quantity 10 + 2 = 12, amount 200 + 20 = 220, tax 28.60, which is 13% of
    // 220, and together 248.60.
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("12.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("220.00"));
    EXPECT_EQ(w->labsjsum->text(), QStringLiteral("28.60"));
    EXPECT_EQ(w->labjshjsmallsum->text(), QStringLiteral("248.60"));
    EXPECT_EQ(w->labjshjbigsum->text(), AmountToChineseUpper(248.60));
    keepPicture(w, QStringLiteral("window-in-store"));

    // A script answers the dialogs opened while it lives and records their texts. Those declared
    // further down in this test take over from this one, so each list of texts covers its own
    // steps.
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    // Home is "首单", whatever has the focus.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    EXPECT_TRUE(w->FormKeyDown(&home));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0001"));
    EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：不需要审核"));
    w->btnFirstClick();
    w->btnFrontClick();
    w->btnEndClick();
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0002"));
    w->btnNextClick();
    w->btnEndClick();
    // Six moves give four notices. Home goes to 0001 silently, then First and Front each find
    // nothing earlier. The first End moves to 0002 silently, then Next and the second End each
    // find nothing later.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("已是首号入库单!"), QStringLiteral("已是最首号入库单!"),
                                           QStringLiteral("已是最末号入库单!"), QStringLiteral("已是最末号入库单!")}));

    // Prices with tax: titles and values of the two columns and the two totals; the grand
    // total and its words stay.
    const QString words = w->labjshjbigsum->text();
    w->btnYesTaxClick();
    EXPECT_EQ(w->sgdinput->Columns()->GetColumn(6)->Title()->Caption(), QStringLiteral("含税单价"));
    // The first line's 200 with 13% tax. The amount total follows in the same way, from 220.00 to
    // 248.60, which is the grand total that was already shown.
    EXPECT_EQ(w->sgdinput->Cells(7, 1), QStringLiteral("226.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("248.60"));
    EXPECT_EQ(w->labjshjbigsum->text(), words);
    w->btnNoTaxClick();
    EXPECT_EQ(w->sgdinput->Columns()->GetColumn(7)->Title()->Caption(), QStringLiteral("无税金额"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("220.00"));

    // Confirmed once: the question, then the label; a second press is refused by the database.
    mvtest::DialogScript confirm;
    // Three answers for two presses: Yes to the first question, Yes to the second press's
    // question, and OK to the refusal that follows it.
    confirm.answer(mv::IDYES).answer(mv::IDYES).answer(mv::IDOK);
    // This counts rows, not quantities. Bill 0001 already created the rows for both materials
    // under the same store and position, so confirming 0002 must not add another one.
    const int postedBefore = count(QStringLiteral("select count(*) from tb202301_clyhj where f_rksl<>0"));
    w->btnConfirmClick();
    EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：已审核"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='0002' and f_qrbz='0'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj where f_rksl<>0")), postedBefore);
    // The confirmed line makes 200 / 10 = 20 the last price of material 001, in place of the price
    // bill 0001 left.
    EXPECT_EQ(text(QStringLiteral("select f_zhjj from tb202301_clda where f_clbm='001'")).toDouble(), 20);
    w->btnConfirmClick();
    EXPECT_EQ(confirm.texts().last(), QStringLiteral("审核失败，当前记录可能已审核，不能重复审核操作!"));

    // The number search, typed dates and number, loads the bill and keeps the range.
    mvtest::DialogScript search;
    // The handler runs in place of the user while the dialog is open. It checks with EXPECT and an
    // early return because a fatal assertion cannot be used in a function that returns a value.
    search.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<Tfrmsearchcondition *>(r.dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return mv::DialogReply{QDialog::Rejected, {}};
        EXPECT_EQ(d->edtBillNo->text(), QStringLiteral("0002"));
        d->edtDjrqBegin->setText(QStringLiteral("2023.01.02"));
        d->edtDjrqEnd->setText(QStringLiteral("2023.01.31"));
        // The blanks around the number are deliberate: the bill must still be found, and
        // CurrentBillNo must hold 0001 without them. The dotted dates likewise come back as plain
        // digits in DateBegin.
        d->edtBillNo->setText(QStringLiteral(" 0001 "));
        d->BitBtn1Click();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    w->btnBillNoClick();
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0001"));
    EXPECT_EQ(w->DateBegin, QStringLiteral("20230102"));
    EXPECT_EQ(w->CurrentBillNo, QStringLiteral("0001"));

    w->close();
    // No event loop runs in the test, so the deletion that close() leaves pending has to be
    // delivered by hand before the global pointer can be seen to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frminstorebillsearch.data(), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='020102' and f_tcsj<>''")), 1);
}

TEST_P(BillBrowseWindows, AFailingConfirmationSaysSoInAnErrorBoxAndLeavesTheBillAwaiting)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0003", 200), false, {}, true).ok());
    // With this table gone the confirmation fails in the database after the user has said Yes.
    // Both lines must still have f_qrbz '1' and tb202301_clyhj must stay empty, so no part of the
    // work may remain.
    main().run(QStringLiteral("drop table tb202301_clrpc"));
    auto *w = new Tfrminstorebillsearch(nullptr);
    mvtest::DialogScript script;
    script.answer(mv::IDYES).answer(mv::IDOK);
    w->btnConfirmClick();
    // Fatal on purpose: the checks below index the second dialog, which does not exist if the
    // error box never came.
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.captions()[1], QStringLiteral("错误"));
    EXPECT_EQ(script.shown()[1].icon, int(mv::MB_ICONERROR));
    EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：未审核"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='0003' and f_qrbz='1'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 0);
    delete w;
}

TEST_P(BillBrowseWindows, TheMakerDeletesTheShownBillAndTheWindowShowsTheLastOneLeft)
{
    ToutStoreRecords first;
    *first.Add() = BillDbTest::outLine("0001", "20230107", "01", "A", "001", "P1", 4, 40.456);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), first, {}).ok());
    // Taken between the two saves, so that deleting the second bill has to bring the stock figures
    // back to exactly this state.
    const billtest::Snapshot before = snapshot(false);
    ToutStoreRecords second;
    *second.Add() = BillDbTest::outLine("0002", "20230108", "02", "", "002", "", 1, 5.1);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), second, {}).ok());

    FindWindowOpener(QStringLiteral("OpenOutStoreBillSearchForm"))(QStringLiteral("020202"));
    Tfrmoutputbillsearch *w = frmoutputbillsearch.data();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0002"));
    mvtest::DialogScript script;
    // The first press is answered No and must leave 0002 shown; the second is answered Yes and
    // deletes it, after which the window falls back to 0001.
    script.answer(mv::IDNO).answer(mv::IDYES);
    w->btnDeleteBillClick();
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0002"));
    w->btnDeleteBillClick();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确认要删除第 0002 号领料单吗?"), QStringLiteral("确认要删除第 0002 号领料单吗?")}));
    EXPECT_EQ(script.shown()[0].buttons, int(mv::MB_YESNO | mv::MB_DEFBUTTON2));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0001"));
    billtest::Snapshot after = snapshot(false);
    // The material table is taken out of the later snapshot before the match. The small tolerance
    // allows for floating-point figures that had 5.1 added and taken away again.
    after.remove(QStringLiteral("clda"));
    expectSame(before, after, 1e-9, true, QStringLiteral("deleted in the window"));

    // Somebody else's bill is refused before the question; as long as the window shows it as
    // it was before the change, the change is what it is told.
    main().run(QStringLiteral("update tb202301_clck set f_zdrbm='007' where f_djh='0001'"));
    {
        mvtest::DialogScript refused;
        refused.answer(mv::IDOK);
        w->btnDeleteBillClick();
        EXPECT_EQ(refused.texts(), QStringList{StaleRecordMessage()});
    }
    // Loading the bill again brings the window's copy level with the changed row. The check for a
    // stale record then passes and the check of the maker is reached, which gives the other
    // message.
    ASSERT_TRUE(w->LoadBill(kPeriod, QStringLiteral("0001")));
    {
        mvtest::DialogScript refused;
        refused.answer(mv::IDOK);
        w->btnDeleteBillClick();
        EXPECT_EQ(refused.texts(), QStringList{QStringLiteral("你无权对该单据删除")});
    }

    // A delete the database fails says so; the bill stays live and shown.
    main().run(QStringLiteral("update tb202301_clck set f_zdrbm='ADMIN' where f_djh='0001'"));
    // The maker has just been changed back in the database, so the window's copy is out of date
    // once more. Without this load the press would end at the stale notice and never reach the
    // failing delete.
    ASSERT_TRUE(w->LoadBill(kPeriod, QStringLiteral("0001")));
    main().run(QStringLiteral("drop table tb202301_clrpc"));
    mvtest::DialogScript failed;
    failed.answer(mv::IDYES).answer(mv::IDOK);
    w->btnDeleteBillClick();
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.texts()[1], QStringLiteral("删单时出现错误"));
    EXPECT_EQ(failed.shown()[1].icon, int(mv::MB_ICONERROR));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clck where f_djh='0001' and f_scbz='0'")), 1);
}

// The window shows a bill that another desktop then changes: its confirmation and its
// delete are refused, nothing is written, and the bill stays shown as it was. A bill the
// window confirmed itself it then deletes.
TEST_P(BillBrowseWindows, ABillAnotherDesktopChangedIsNeitherConfirmedNorDeletedFromTheWindow)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0003", 200), false, {}, true).ok());
    auto *w = new Tfrminstorebillsearch(nullptr);
    ASSERT_EQ(w->labDjh->text(), QStringLiteral("0003"));
    {
        auto other = openSecond(QStringLiteral("other"));
        // While this scope lives, MainConnection() is the second connection, so the save below
        // comes from the other desktop. It ends before the window is used again.
        TConnectionScope scope(*other);
        // The edit state names the stored bill, which makes this a change of 0003 and not a new
        // bill. The first line goes from 200 to 300 while the window still shows 200.
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0003", 300), false, {true, QStringLiteral("0003")}, true).ok());
    }
    // Taken after the other desktop's change, so that any difference found later can only come
    // from the window's own two presses.
    const billtest::Snapshot before = snapshot(true);
    {
        mvtest::DialogScript script;
        // Yes answers the confirmation question and the first OK the stale notice after it. The
        // second OK is for the delete, which gives the notice without asking anything.
        script.answer(mv::IDYES).answer(mv::IDOK).answer(mv::IDOK);
        w->btnConfirmClick();
        // The delete is told before its question.
        w->btnDeleteBillClick();
        EXPECT_EQ(script.texts(), (QStringList{g_sConfirmQuestion, StaleRecordMessage(), StaleRecordMessage()}));
    }
    expectSame(before, snapshot(true), 0, false, QStringLiteral("refused in the window"));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0003"));
    EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：未审核"));

    // Shown afresh, it is confirmed, and then deleted from the same window.
    w->LoadBill(kPeriod, QStringLiteral("0003"));
    {
        mvtest::DialogScript script;
        // Two answers, one for each question. The window's own confirmation must also renew the
        // copy it compares with, or the delete would meet the stale notice instead of its
        // question.
        script.answer(mv::IDYES).answer(mv::IDYES);
        w->btnConfirmClick();
        EXPECT_EQ(w->Labqrbz->text(), QStringLiteral("审核标志：已审核"));
        w->btnDeleteBillClick();
        EXPECT_EQ(script.count(), 2);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='0003' and f_scbz='0'")), 0);
    expectOnHandMatchesRecount(QStringLiteral("confirmed and deleted"));
    delete w;
}

TEST_P(BillBrowseWindows, DeletingTheOnlyBillLeavesNoConfirmationStateShown)
{
    g_bInConfirm = true;
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0003", 200), false, {}, true).ok());
    auto *w = new Tfrminstorebillsearch(nullptr);
    // The window is really shown and its events are processed, so that the hidden state of the
    // label and the button comes from the window's own logic and not from a tool bar not yet laid
    // out.
    w->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->labDjh->text(), QStringLiteral("0003"));
    EXPECT_FALSE(w->Labqrbz->isHidden());
    EXPECT_FALSE(w->btnConfirm->isHidden());
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    w->btnDeleteBillClick();
    QCoreApplication::processEvents(); // the tool bar lays its buttons out
    EXPECT_TRUE(w->labDjh->text().isEmpty());
    EXPECT_TRUE(w->Labqrbz->isHidden()) << "审核标志 of a bill no longer shown";
    EXPECT_TRUE(w->btnConfirm->isHidden()) << "审核 of a bill no longer shown";
    delete w;
}

TEST_P(BillBrowseWindows, ARangeIsPrintedWithOnlyTheFirstPrintWindowWaitingForTheUser)
{
    for (const char *n : {"0101", "0102", "0103", "0104", "0105"}) {
        TmoveStoreRecords r;
        *r.Add() = BillDbTest::moveLine(QString::fromLatin1(n), "20230108", "01", "A", "02", "B", "001", "P1", 3, 33.3);
        ASSERT_TRUE(SaveMoveBill(MainConnection(), r, {}).ok()) << n;
    }
    // Leaves a gap inside the range. Of the five bills, 0102 is deleted and 0105 lies beyond the
    // end, so 0101, 0103 and 0104 remain to be printed.
    deleteBill(QStringLiteral("_clyk"), QStringLiteral("0102"));
    auto *w = new Tfrmmovebillsearch(nullptr);
    w->btnFirstClick();
    ASSERT_EQ(w->CurrentBillNo, QStringLiteral("0101"));

    QStringList printed;
    int byTimer = 0;
    mvtest::DialogScript script;
    // The range, typed the wrong way round.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<TfrmSelectdjh *>(r.dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return mv::DialogReply{QDialog::Rejected, {}};
        EXPECT_EQ(g_sPickBillTable, QStringLiteral("_clyk"));
        d->EdtDjh1->setText(QStringLiteral("0104"));
        d->EdtDjh2->setText(QStringLiteral("0101"));
        // The dialog's own button decides the outcome, and the reply passes on its result. A range
        // it did not accept would therefore not be reported as accepted.
        d->btnokClick();
        return mv::DialogReply{d->result(), {}};
    });
    // The first print window is the user's.
    script.answerWith([&](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("票据打印"));
        // The timer must be idle here, or it would press the button of the one print window that
        // is left to the user.
        EXPECT_FALSE(w->Timer1->isActive());
        printed << w->labDjh->text();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // Every later one runs for real until the timer presses its "确定".
    auto byTheTimer = [&](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("票据打印"));
        EXPECT_TRUE(w->Timer1->isActive());
        printed << w->labDjh->text();
        // A timer that never pressed would leave the test waiting: give up after 5 s.
        QTimer::singleShot(5000, r.dialog, [d = r.dialog] { d->done(QDialog::Rejected); });
        // Runs the dialog's own event loop so that the window's timer can fire. Accepted can then
        // only come from the timer's press, since the fallback ends with Rejected; byTimer counts
        // just those.
        const int code = r.dialog->exec();
        if (code == QDialog::Accepted)
            ++byTimer;
        return mv::DialogReply{code, {}};
    };
    // One handler for 0103 and one for 0104. Answers are used up in the order the dialogs open, so
    // the order of these calls is the order of the run.
    script.answerWith(byTheTimer).answerWith(byTheTimer);
    // One notice at the end: each bill went to a file of its own.
    script.answer(mv::IDOK);
    w->ToolButton1Click();
    EXPECT_EQ(printed, (QStringList{QStringLiteral("0101"), QStringLiteral("0103"), QStringLiteral("0104")}));
    EXPECT_EQ(byTimer, 2);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(w->Timer1->isActive());
    const QFileInfo first(m_pdf);
    // The first bill keeps the configured name and the later ones add their number to it:
    // bill.pdf, bill_0103.pdf, bill_0104.pdf.
    const QString stem = first.absolutePath() + QLatin1Char('/') + first.completeBaseName();
    const QStringList files{m_pdf, stem + QStringLiteral("_0103.pdf"), stem + QStringLiteral("_0104.pdf")};
    for (const QString &f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // Five dialogs in all: the range, three print windows and the closing notice.
    EXPECT_EQ(script.count(), 5);
    EXPECT_EQ(script.texts().last(), QStringLiteral("票据已打印到文件：\n") + QDir::toNativeSeparators(files.join(QLatin1Char('\n'))));
    // The last bill printed is shown; "后单" goes on from where the window stood.
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0104"));
    // Printing changes the bill on the screen but not the position. Next therefore starts from
    // 0101 and lands on 0103, as 0102 is deleted; starting from 0104 it would have gone to 0105.
    EXPECT_EQ(w->CurrentBillNo, QStringLiteral("0101"));
    w->btnNextClick();
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0103"));

    // An empty end keeps the range dialog open with its notice; cancelling prints nothing.
    mvtest::DialogScript cancelled;
    cancelled.answerWith([](const mv::DialogRequest &r) {
        auto *d = dynamic_cast<TfrmSelectdjh *>(r.dialog);
        d->EdtDjh1->setText(QStringLiteral("0101"));
        d->btnokClick();
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    // The notice opens from inside the handler above, when its OK button is clicked with the
    // second number empty. Its answer therefore has to be queued before the print button is
    // pressed.
    cancelled.answer(mv::IDOK);
    w->ToolButton1Click();
    EXPECT_EQ(cancelled.texts().last(), QStringLiteral("开始或结束单据号不能为空"));
    EXPECT_EQ(cancelled.captions().last(), QStringLiteral("提示窗口"));
    delete w;
}

TEST_P(BillBrowseWindows, ADrillDownShowsOneBillOfItsPeriodWithOnlyPreviewPrintAndExit)
{
    TsyStoreRecords r;
    *r.Add() = BillDbTest::plLine("P1", "20230109", "01", "A", "001", "P1", -3, -30.3);
    *r.Add() = BillDbTest::plLine("P1", "20230109", "01", "A", "002", "", 2, 20.2);
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), r, {}).ok());
    TfrmBillBrowse *w = OpenBillDrillDown(bkProfitLoss, kPeriod, QStringLiteral("P1"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(g_bLocateProfitLoss);
    for (QToolButton *b : w->findChildren<QToolButton *>()) {
        // findChildren also returns buttons nested deeper in the window, and only those placed
        // directly on the tool bar are meant here.
        if (b->parentWidget() != static_cast<QWidget *>(w->ToolBar))
            continue;
        const bool wanted = b == w->btnPreview || b == w->btnPrint || b == w->btnClose;
        EXPECT_EQ(shows(w, b), wanted) << b->text().toStdString();
    }
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("P1"));
    EXPECT_EQ(w->sgdinput->Cells(5, 1), QStringLiteral("损耗"));
    // A line shows its kind in words and its figures without a sign: the stored -3 and -30.3
    // appear as a loss of 3.00 and 30.30.
    EXPECT_EQ(w->sgdinput->Cells(6, 1), QStringLiteral("3.00"));
    EXPECT_EQ(w->sgdinput->Cells(8, 1), QStringLiteral("30.30"));
    EXPECT_EQ(w->sgdinput->Cells(5, 2), QStringLiteral("溢余"));
    // The totals keep the signs that the lines drop: -3 + 2 = -1.00 and -30.30 + 20.20 = -10.10.
    EXPECT_EQ(w->labslhj->text(), QStringLiteral("-1.00"));
    EXPECT_EQ(w->labjehj->text(), QStringLiteral("-10.10"));
    EXPECT_EQ(w->Box(QStringLiteral("edtsylx"))->text(), QStringLiteral("盘点损溢"));
    // The drill-down window is its own: the menu still opens its window normally.
    EXPECT_EQ(frmindecreasesearch.data(), nullptr);
    w->close();
    EXPECT_FALSE(g_bLocateProfitLoss);
}

namespace {

// A bill of each kind numbered K1, one row a kind.
struct PrintedKind {
    // Names the expected-output file of the row, so changing it makes the test look for another
    // file.
    const char *name;
    TBillKind kind;
    // A function and not a result, because the table is built before any test has a database. The
    // save runs only when the test calls it.
    std::function<TServiceResult()> save;
};

const PrintedKind kPrintedKinds[] = {
    {"in_store", bkInStore, [] { return SaveInStoreBill(MainConnection(), inBill("K1", 123.45), false, {}, false); }},
    {"out_store", bkOutStore,
     [] {
         ToutStoreRecords out;
         *out.Add() = BillDbTest::outLine("K1", "20230107", "01", "A", "001", "P1", 4, 40.456);
         return SaveOutStoreBill(MainConnection(), out, {});
     }},
    {"move", bkMove,
     [] {
         TmoveStoreRecords move;
         *move.Add() = BillDbTest::moveLine("K1", "20230108", "01", "A", "02", "B", "001", "P1", 3, 33.3);
         return SaveMoveBill(MainConnection(), move, {});
     }},
    {"profit_and_loss", bkProfitLoss,
     [] {
         TsyStoreRecords pl;
         *pl.Add() = BillDbTest::plLine("K1", "20230109", "01", "A", "001", "P1", -3, -30.3);
         return SaveProfitLossBill(MainConnection(), pl, {});
     }},
};

} // namespace

// The two grids a bill print hands the bill-print library, one row of the grid a line.
QString printGrids(const TStringGrid &head, const TStringGrid &lines)
{
    // Each grid starts with its column and row counts, so a grid that only grows or shrinks shows
    // up as a difference even if the added cells are empty.
    QString out;
    for (const TStringGrid *g : {&head, &lines}) {
        out += QStringLiteral("== %1 columns, %2 rows\n").arg(g->ColCount()).arg(g->RowCount());
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c)
                cells << g->Cells(c, r);
            out += cells.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        }
    }
    return out;
}

// A suite of its own, so that it can be run over the rows of kPrintedKinds as well as the database
// kinds without repeating the other window tests for each row.
class BillBrowsePrints : public BillBrowseWindows {};

TEST_P(BillBrowsePrints, EveryKindPrintsItsShownBillThroughItsLayout)
{
    const PrintedKind &k = mvtest::currentRow(kPrintedKinds);
    ASSERT_TRUE(k.save().ok());
    std::unique_ptr<TfrmBillBrowse> w(OpenBillDrillDown(k.kind, kPeriod, QStringLiteral("K1")));
    const QString word = BrowseKind(k.kind).word;
    mvtest::DialogScript script;
    script.answer(QDialog::Accepted);
    // Removes what an earlier print may have left, so that the file found below can only come from
    // this one.
    QFile::remove(m_pdf);
    w->btnPrintClick();
    ASSERT_TRUE(QFile::exists(m_pdf));
    const QString printedText = sorreltest::pdfText(m_pdf);
    EXPECT_TRUE(printedText.contains(QStringLiteral("K1")));
    EXPECT_TRUE(printedText.contains(QStringLiteral("材料001")));
    if (!pdfFolder().isEmpty())
        QFile::copy(m_pdf, QDir(pdfFolder()).filePath(word + QStringLiteral(".pdf")));
    keepPicture(w.get(), QStringLiteral("window-") + word);
    // What the print hands over, pinned.
    const std::unique_ptr<TStringGrid> head(w->BuildPrintHead()), lines(w->BuildPrintLines());
    // The file name holds the bill kind but not the database kind, so both databases must hand
    // over exactly the same cells.
    EXPECT_TRUE(
        mvtest::matchesGolden(QStringLiteral("bill_print/browse_%1.txt").arg(QString::fromLatin1(k.name)), printGrids(*head, *lines)));
}

TEST_P(BillBrowseWindows, ACommaTypedOrStoredKeepsEveryPrintedItemInItsPlace)
{
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("K2", 123.45), false, {}, false).ok());
    // The commas come in by three ways: an address and a material name stored in the database, and
    // a text typed into a box of the window.
    main().run(QStringLiteral("update tb202301_gysda set f_dz='北京路1号,2楼' where f_gysbm='S1'"));
    main().run(QStringLiteral("update tb202301_clda set f_clmc='圆钢,特级' where f_clbm='001'"));
    auto *w = new Tfrminstorebillsearch(nullptr);
    ASSERT_EQ(w->labDjh->text(), QStringLiteral("K2"));
    w->Box(QStringLiteral("edtrklx"))->setText(QStringLiteral("委外,加工"));
    std::unique_ptr<TStringGrid> head(w->BuildPrintHead());
    std::unique_ptr<TStringGrid> lines(w->BuildPrintLines());
    // What the bill-print library reads: the two counts, then one field a cell.
    const QStringList h = SerializeBillGrid(head.get()).split(QLatin1Char(','));
    // Two counts, 29 cells and the empty piece after the last comma make 32. A comma left inside a
    // cell would add a piece and move every later field by one, which is why the neighbours of the
    // changed fields are checked too.
    ASSERT_EQ(h.size(), 2 + 29 + 1);
    EXPECT_EQ(h[2 + 8], QStringLiteral("委外，加工"));
    EXPECT_EQ(h[2 + 9], QStringLiteral("01"));
    EXPECT_TRUE(h[2 + 25].startsWith(QStringLiteral("北京路1号，2楼")));
    EXPECT_EQ(h[2 + 26], w->Box(QStringLiteral("edtbz"))->text());
    const QStringList l = SerializeBillGrid(lines.get()).split(QLatin1Char(','));
    // Two bill lines of 19 cells each, again with the two counts in front and one empty piece at
    // the end: 41.
    ASSERT_EQ(l.size(), 2 + 2 * 19 + 1);
    EXPECT_EQ(l[2 + 5], QStringLiteral("圆钢，特级"));
    EXPECT_EQ(l[2 + 6], QStringLiteral("个"));
    delete w;
}

TEST_P(BillBrowseWindows, SevenLinesGiveEightRowsAndAScrollBarInsideTheLastColumn)
{
    // Fixed here so that the expected column width does not depend on the style of the machine
    // running the test.
    g_iScrollBarWidth = 17;
    TInStoreRecords seven;
    for (int i = 0; i < 7; ++i)
        *seven.Add() = BillDbTest::inLine("0007", "20230105", "01", "A", "001", "P1", 1, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), seven, false, {}, false).ok());
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), inBill("0001", 100), false, {}, false).ok());
    auto *w = new Tfrminstorebillsearch(nullptr);
    // Bill 0001 was saved later and has the same date, so the last bill is the one with the
    // highest number and not the one saved most recently.
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0007"));
    // One title row and seven lines. That is one more row than the seven the grid keeps at least,
    // as the two-line bill below shows, so the scroll bar appears and the last column gives up 17
    // of its 85.
    EXPECT_EQ(w->sgdinput->RowCount(), 8);
    EXPECT_EQ(w->sgdinput->ColWidths(9), 85 - 17);
    ASSERT_TRUE(w->LoadBill(kPeriod, QStringLiteral("0001")));
    EXPECT_EQ(w->sgdinput->RowCount(), 7);
    // The width must come back when the scroll bar is no longer needed, or moving between long and
    // short bills would leave the column narrow.
    EXPECT_EQ(w->sgdinput->ColWidths(9), 85);
    // A number without live lines leaves the screen as it was.
    EXPECT_FALSE(w->LoadBill(kPeriod, QStringLiteral("0009")));
    EXPECT_EQ(w->labDjh->text(), QStringLiteral("0001"));
    delete w;
}

TEST_P(BillBrowseWindows, APeriodWithoutBillsOpensEmptyAfterItsNoticeWithNothingToPrint)
{
    mvtest::DialogScript script;
    // Set up before the window is made, because the constructor itself already opens the first of
    // the five notices.
    script.always(mv::IDOK);
    auto *w = new Tfrmoutputbillsearch(nullptr);
    w->btnFirstClick();
    w->btnEndClick();
    w->btnPreviewClick();
    w->btnPrintClick();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("本期中没有领料单!\n如需查询，请查询其它期的领料单"),
                                           QStringLiteral("已是首号领料单!"), QStringLiteral("已是最末号领料单!"),
                                           QStringLiteral("没有数据，无法预览！"), QStringLiteral("没有数据，无法打印！")}));
    EXPECT_EQ(w->labDjh->text(), QString());
    delete w;
}

MORVANE_DB_SUITE(BillBrowseWindows);
// Runs the print test once for each row of the table, so a kind added there is covered without
// another test, but needs its own expected-output file.
MORVANE_DB_ROWS(BillBrowsePrints, kPrintedKinds);
