// The maintenance commands as a user meets them: the openers with their rights check and
// log, the carry-over window and the clearing window, driven offscreen.
#include "MaintenanceTestSupport.h"

#include "MDISystemForm.h"
#include "frm_CarryOver.h"
#include "frm_ClearOldData.h"
#include "fun_CarryOver.h"
#include "frm_FlashForm.h"
#include "frm_MDIMainMenu.h"
#include "fun_OpenerPatterns.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace mainttest;

namespace {

// Drives the maintenance commands through their openers, with a DialogScript answering each dialog
// in turn. Answers are queued before the opener is called: the first goes to the window itself,
// and its lambda works the form's fields and buttons, while the messages raised meanwhile use up
// the answers queued after it. Once the opener returns, the tests compare the recorded texts, the
// current period, the period table and the log rows. The last test does the same with a small
// dialog of its own to check the general opener patterns.
class MaintenanceWindowTest : public MaintenanceDbTest {
protected:
    // The log table belongs to a period, so the same entry is found under another period once a
    // carry has moved it.
    int logRows(const QString &period, const QString &code)
    {
        return count("select count(*) from " + table(period, "_czrz") + " where f_qxbm=?", {code});
    }
    // Adds the operator's row alone and grants nothing, then makes that operator the current one
    // through the globals. The row goes into the current period's table, so g_sCurPeriod has to be
    // set already.
    void loginWithoutRights()
    {
        main().run("insert into " + table(g_sCurPeriod, "_czyda") + "(f_czybm,f_czymc,f_czykl) values('007','张三','')");
        g_sOperatorCode = QStringLiteral("007");
        g_sOperatorName = QStringLiteral("张三");
    }
};

TEST_P(MaintenanceWindowTest, CommandsAreRegisteredUnderTheMenusOpenerNames)
{
    // Emptied first, so that the openers found below can only come from
    // RegisterMaintenanceWindows.
    ClearWindowOpeners();
    RegisterMaintenanceWindows();
    EXPECT_TRUE(HasWindowOpener("OpenCarryOverForm"));
    EXPECT_TRUE(HasWindowOpener("OpenClearOldDataForm"));
    // The main menu and the navigation window reach them by these names and codes.
    EXPECT_EQ(FindMainMenuItem("CarryOverAction")->opener, "OpenCarryOverForm");
    EXPECT_EQ(FindMainMenuItem("ClearOldDataAction")->opener, "OpenClearOldDataForm");
    bool navigation = false;
    // Number, right code and opener have to match in one and the same command; a match spread over
    // several does not count.
    for (const TFlashForm::Command &command : TFlashForm::Commands())
        navigation |= command.number == 76 && command.rightCode == "0607" && command.opener == "OpenCarryOverForm";
    EXPECT_TRUE(navigation);
    // The rights table has to give the same codes that the other tests hand to the openers, 0607
    // and 18.
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("系统结转下期")), "0607");
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("清除数据")), "18");
    // Leaves no registered opener behind for tests that run later.
    ClearWindowOpeners();
}

TEST_P(MaintenanceWindowTest, ARefusedRightOpensNothingAndWritesNoLogRow)
{
    loginWithoutRights();
    mvtest::DialogScript script;
    // One answer for each refusal. The exact comparison of texts below also shows that no window
    // came up, since a window would add an entry of its own.
    script.answer(mv::IDOK).answer(mv::IDOK);
    OpenCarryOverForm("0607");
    OpenClearOldDataForm("18");
    EXPECT_EQ(script.texts(), QStringList({QStringLiteral("您没有进行这项操作的权限！"), QStringLiteral("您没有进行这项操作的权限！")}));
    EXPECT_EQ(logRows(kOld, "0607") + logRows(kOld, "18"), 0);
    EXPECT_TRUE(FrmCarry.isNull());
}

TEST_P(MaintenanceWindowTest, ACarryFromTheWindowSaysWhatItDidAndCloses)
{
    SeedPeriod();
    mvtest::DialogScript script;
    bool closedByTheCarry = false;
    // Runs while the opener waits for the window, so the form has to be examined in here; it is
    // gone once the opener returns.
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TFrmCarry *>(req.dialog);
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(req.caption, QStringLiteral("系统结转"));
        form->FormShow();
        EXPECT_EQ(form->edtCurPhase->text(), QStringLiteral("2024年第01期"));
        EXPECT_EQ(form->lblStatus->text(), QStringLiteral("准备就绪"));
        // A carry date of another period first, then the right one.
        form->edtCarryDate->setText("2023.12.31");
        // The current period is 2024-01, so a date in December 2023 is refused with a message,
        // which takes the first of the answers queued below.
        form->BitBtn1Click();
        EXPECT_EQ(form->result(), 0) << "a refused date keeps the window";
        form->edtCarryDate->setText("2024.01.31");
        // Pressing Space goes through the button's own click signal, so this also checks that the
        // button is connected to the carry, which a direct call of BitBtn1Click does not.
        QTest::keyClick(form->BitBtn1, Qt::Key_Space);
        closedByTheCarry = form->result() == QDialog::Accepted;
        return mv::DialogReply{form->result(), QString()};
    });
    script.answer(mv::IDOK);  // 结转日期无效！
    script.answer(mv::IDYES); // the carry question
    script.answer(mv::IDOK);  // what the carry did
    OpenCarryOverForm("0607");

    const QStringList texts = script.texts();
    // The window's own entry comes first and the three messages follow, so messages start at index
    // 1. The ASSERT stops the test before a shorter list is indexed.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1], QStringLiteral("结转日期无效！"));
    EXPECT_EQ(texts[2], QStringLiteral("结转期从2024年第01期结转到2024年第02期，确定要结转到下期吗?"));
    EXPECT_EQ(texts[3], QStringLiteral("已从2024年第01期结转到2024年第02期，当前期为2024年第02期。"));
    EXPECT_EQ(script.captions()[3], QStringLiteral("提示"));
    EXPECT_TRUE(closedByTheCarry) << "the window goes with the carry, offering no period after the new one";
    EXPECT_EQ(g_sCurPeriod, kNext);
    // One row each for 202401 and 202402; a second carry would have added a third.
    EXPECT_EQ(count("select count(*) from tbxtjzq"), 2) << "never a second carry";
    EXPECT_TRUE(FrmCarry.isNull()) << "the window frees itself";
    // The entry row moved with the carry and got its exit time in the new period.
    EXPECT_EQ(logRows(kOld, "0607"), 0);
    EXPECT_EQ(count("select count(*) from " + table(kNext, "_czrz") + " where f_qxbm='0607' and f_tcsj<>''"), 1);
}

TEST_P(MaintenanceWindowTest, CarryBackFromTheWindow)
{
    SeedPeriod();
    mvtest::DialogScript script;
    // Carried over first, in a window of its own.
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TFrmCarry *>(req.dialog);
        form->FormShow();
        // Refused with a message that takes an answer, so the queue below starts with an OK for
        // it, ahead of the carry question.
        form->BitBtn3Click(); // first period: nothing before it
        EXPECT_EQ(form->result(), 0);
        form->edtCarryDate->setText("2024.01.31");
        form->BitBtn1Click();
        return mv::DialogReply{form->result(), QString()};
    });
    script.answer(mv::IDOK).answer(mv::IDYES).answer(mv::IDOK); // first period, the question, what it did
    OpenCarryOverForm("0607");
    // The second half needs the carry done: without it the window would still be in the first
    // period, with nothing to go back to.
    ASSERT_EQ(g_sCurPeriod, kNext);
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TFrmCarry *>(req.dialog);
        form->FormShow();
        EXPECT_EQ(form->edtCurPhase->text(), QStringLiteral("2024年第02期"));
        form->BitBtn3Click();
        EXPECT_EQ(form->lblStatus->text(), QStringLiteral("成功结转到202401期"));
        return mv::DialogReply{form->result(), QString()};
    });
    script.answer(mv::IDYES).answer(mv::IDOK);
    OpenCarryOverForm("0607");
    const QStringList texts = script.texts();
    // Four entries from the first opening (window, refusal, question, outcome) and three from the
    // second, whose window is at index 4.
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts[1], QStringLiteral("  当前期已经是第一期!  "));
    EXPECT_EQ(texts[5], CarryBackQuestion(kOld));
    EXPECT_EQ(texts[6], QStringLiteral("已从2024年第02期回到2024年第01期，当前期为2024年第01期。"));
    EXPECT_EQ(g_sCurPeriod, kOld);
    // The stored parameter has to follow the global, or the two would disagree about the current
    // period.
    EXPECT_EQ(GetSysParam("DQYWQ", MainConnection()), kOld);
    EXPECT_TRUE(FrmCarry.isNull());
}

TEST_P(MaintenanceWindowTest, ClearingWindowTicksFromTheTopAndClears)
{
    mv::Connection &c = main();
    mv::Transaction tx(c);
    for (const char *p : {"202201", "202202", "202203"}) {
        ASSERT_TRUE(CreatePeriodTables(p, c));
        // Each period ends on the 28th, whatever the month, which is why the list is expected to
        // show 28 January and 28 March.
        c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')",
              {QString::fromLatin1(p), QString::fromLatin1(p) + "01", QString::fromLatin1(p) + "28"});
    }
    tx.commit();
    mvtest::DialogScript script;
    QStringList shown;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *form = qobject_cast<TfrmClearOldData *>(req.dialog);
        form->FormActivate();
        for (int i = 0; i < form->lv->topLevelItemCount(); ++i)
            shown.append(form->lv->topLevelItem(i)->text(0) + ' ' + form->lv->topLevelItem(i)->text(2));
        form->Button1Click(); // nothing ticked
        // Ticking a row ticks those above it, and unticking one unticks those below, so the ticked
        // periods stay an unbroken run from the oldest. Row 2 gives all three; unticking row 1
        // then leaves only 202201.
        form->lv->topLevelItem(2)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(form->TickedPeriods(), QStringList({"202201", "202202", "202203"}));
        form->lv->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(form->TickedPeriods(), QStringList({"202201"}));
        form->lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // Rows 0 and 1 are ticked again by now, so 202201 and 202202 go and 202203 is the one row
        // left.
        form->Button1Click();
        EXPECT_EQ(form->lv->topLevelItemCount(), 1);
        EXPECT_EQ(form->Label1->text(), QStringLiteral("数据清理完毕!"));
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    // Answers the message for the click with nothing ticked; the end of the clearing is read from
    // Label1 instead.
    script.answer(mv::IDOK);
    OpenClearOldDataForm("18");
    EXPECT_EQ(shown, QStringList({QStringLiteral("202201 2022年01月28日"), QStringLiteral("202202 2022年02月28日"),
                                  QStringLiteral("202203 2022年03月28日")}));
    // value() gives an empty string when the entry is missing, so a lost message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(script.texts().value(1), QStringLiteral("没有需要清理的数据!"));
    // Left are 202203 and the open period 202401.
    EXPECT_EQ(count("select count(*) from tbxtjzq"), 2);
    EXPECT_EQ(GetTableNames(c).filter("202201").size(), 0);
    EXPECT_EQ(logRows(kOld, "18"), 1);
    // Together with the count above: the single entry row is the one that got an exit time.
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm='18' and f_tcsj<>''"), 1);
}

// The patterns that later commands use: the window logs its own exit (B); no right and no
// log, one window kept (D).
class TestDialog : public QDialog {
public:
    explicit TestDialog(QWidget *parent = nullptr) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("数据备份"));
        // Closing destroys the dialog, which empties the QPointer to it, so the next opening has
        // to build another.
        setAttribute(Qt::WA_DeleteOnClose);
        ++made;
    }
    void closeEvent(QCloseEvent *e) override
    {
        // Logged before the base class handles the close, while the window is still whole.
        LogWindowExit(this);
        QDialog::closeEvent(e);
    }
    // Shared by all instances and kept between runs of the suite, hence the reset at the start of
    // the test.
    static inline int made = 0;
};
QPointer<TestDialog> testDialog;

TEST_P(MaintenanceWindowTest, WindowThatLogsItsExitAndWindowWithoutRight)
{
    TestDialog::made = 0;
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &req) {
        req.dialog->close();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    script.answerWith([](const mv::DialogRequest &req) {
        req.dialog->close();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    OpenWindowLogsExit("060601", testDialog);
    OpenWindowLogsExit("060601", testDialog);
    // Two openings, two dialogs: the first did not outlive its close.
    EXPECT_EQ(TestDialog::made, 2);
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm='060601' and f_tcsj<>''"), 2);

    QPointer<QDialog> kept;
    script.answer(QDialog::Accepted).answer(QDialog::Accepted);
    // Takes no right code. The plain QDialog has no delete-on-close, so the pointer is still set
    // at the second call and the same window is used again.
    OpenWithoutRight(kept);
    QDialog *first = kept.data();
    OpenWithoutRight(kept);
    EXPECT_EQ(kept.data(), first) << "a window without delete-on-close is kept";
    // Nothing else deletes a kept window here, and a QPointer does not own what it points to.
    delete kept.data();
    // Counts the whole log, whatever the code: still the two rows from OpenWindowLogsExit, so
    // OpenWithoutRight added none.
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz")), 2);
}

MORVANE_DB_SUITE(MaintenanceWindowTest);

} // namespace
