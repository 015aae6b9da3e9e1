// The system parameters editor and the code-level dialog (their records as tables of cases,
// then the windows' glue), the reconnection, the bill-layout design command, the about box,
// and the registration of these commands and of the upgrade window.
#include "MaintenanceTestSupport.h"
#include "SmallDisk.h"
#include "fun_UnitOutcome.h"

#include "Frm_ReConnected.h"
#include "Frm_Update.h"
#include "MDISystemForm.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_MDIMainMenu.h"
#include "frm_WorkWindow.h"
#include "frm_SetLevel.h"
#include "frm_SysMsgUnit.h"
#include "fun_MaintenanceSql.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_SysParams.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace mainttest;

namespace {

// Drives the system commands as a user would and checks what they leave in the database, the
// settings file and the program's globals. The first tests call the rules behind the dialogs
// directly, without a window. The later ones queue answers in a DialogScript before they open a
// command; each answer is used when the next dialog or message box appears, so the order of
// queueing must match the order of the windows, nested ones included. The reconnection tests run
// on the server database only, and the last test makes a parameter save fail.
TEST(CodeLevels, LocksRemainingLengthAndTheSchemeAsTheRulesGiveThem)
{
    const auto enabled = [](const TLevelScheme &s) {
        QString e;
        for (bool b : s.enabled)
            e += b ? '1' : '0';
        return e;
    };
    {
        // No codes yet: levels 1 to 4 open, the rest closed and empty.
        TLevelScheme s = MakeLevelScheme("333", 0, 20);
        // One digit stands for one level, first level on the left. The three used levels and the
        // next free one are open, and the total of 20 less 3+3+3 leaves 11.
        EXPECT_EQ(enabled(s), "1111000");
        EXPECT_EQ(s.remaining(), 11);
        // Clearing level 2 clears and closes everything after it.
        s.setLevel(2, 0);
        // The third level must go with the second, since a scheme is a run of lengths without a
        // gap: 333 becomes 3, and only level 2 is open for a new length.
        EXPECT_EQ(s.text(), "3");
        EXPECT_EQ(enabled(s), "1100000");
        s.setLevel(1, 0);
        EXPECT_EQ(s.text(), "");
        // An empty scheme is valid, so an archive may have no levels at all.
        EXPECT_EQ(CheckLevelScheme(s), "");
    }
    {
        // Codes on levels 1 to 3: those are locked, level 4 may be added.
        TLevelScheme s = MakeLevelScheme("333", 3, 20);
        // A level in use may not change its length, because existing codes were built with it.
        // That leaves only the first level after the used ones open.
        EXPECT_EQ(enabled(s), "0001000");
        s.setLevel(4, 2);
        // Giving level 4 a length opens level 5, while the used levels stay locked. The remaining
        // length is 20-(3+3+3+2)=9.
        EXPECT_EQ(enabled(s), "0001100");
        EXPECT_EQ(s.remaining(), 9);
        EXPECT_EQ(s.text(), "3332");
    }
    {
        // The whole length is allowed, one digit more is not.
        TLevelScheme s = MakeLevelScheme("99", 0, 20);
        s.setLevel(3, 2);
        // 9+9+2 is exactly 20 and passes.
        EXPECT_EQ(CheckLevelScheme(s), "");
        s.setLevel(3, 3);
        // 9+9+3=21 is over by one. The remaining length goes negative and is not cut off at 0, and
        // it is the check that refuses the scheme.
        EXPECT_EQ(s.remaining(), -1);
        EXPECT_EQ(CheckLevelScheme(s), "级别之和大于20");
    }
    EXPECT_THROW(MakeLevelScheme("3a3", 0, 20), EConvertError);
    // Eight digits, while a scheme holds seven levels.
    EXPECT_THROW(MakeLevelScheme("12345678", 0, 20), EConvertError) << "more levels than the dialog has";
}

// Starts from a default TSysMsgValues and sets three fields, so the other values checked here are
// the defaults that a save would write.
TEST(SysParams, AWriteForEveryControlInTheEditorsOrder)
{
    TSysMsgValues v;
    v.QSSL = 5;
    v.XGCKDJ = true;
    v.CJ = "3.5";
    QStringList names, values;
    for (const auto &[name, value] : SysMsgWrites(v)) {
        names.append(name);
        values.append(value);
    }
    // The order is part of the contract: the half-way failure test below counts on XGCKDJ and DWMC
    // being written before KHH, and on SH, CJ and CBHS coming after it.
    EXPECT_EQ(names.join(','), "XGCKDJ,DWMC,DWBM,ZH,KHH,SH,DZ,DH,CZ,WZ,DZXX,SJKBBH,KHJB,CLJB,GYSJB,XMCBJB,BMJB,QSSL,SLJD,"
                               "DJJD,HSDJJD,YXJD,CBHSFF,JJLX,g_bSaveBeforePrint,PCHS,CWGL,RKQRSX,CJ,YXJY,FKCXS,FDJCL,CBHS");
    EXPECT_EQ(values[0], "1");
    // QSSL is held as whole hundredths and stored as a fraction, so 5 becomes 0.05 with its
    // leading zero.
    EXPECT_EQ(values[names.indexOf("QSSL")], "0.05");
    // A choice that was not made is written as -1, not as 0, which would be an index.
    EXPECT_EQ(values[names.indexOf("CBHSFF")], "-1");
    EXPECT_EQ(values[names.indexOf("FDJCL")], "1") << "an absent FDJCL shows yes";
    EXPECT_EQ(values[names.indexOf("CJ")], "3.5");
    // Empty input and a trailing point are accepted. A point without any digit, or a second point,
    // is refused.
    for (const char *cj : {"", "12", "0.5", "12."})
        EXPECT_EQ(CheckPriceDifference(cj), "") << cj;
    for (const char *cj : {".", "1.2.3", ".."})
        EXPECT_FALSE(CheckPriceDifference(cj).isEmpty()) << cj;
}

class SystemCommandsTest : public MaintenanceDbTest {
protected:
    QString param(const char *name) { return GetSysParam(QString::fromLatin1(name), main()); }
    void setParam(const char *name, const char *value) { SetSysParam(QString::fromLatin1(name), QString::fromUtf8(value), main()); }
    // Removes the row itself, because an absent parameter can read differently from one stored
    // with an empty or zero value.
    void dropParam(const char *name) { main().run("delete from tbsysmsg where f_csmc=?", {QString::fromLatin1(name)}); }
    QStringList params() { return DumpTable(main(), "tbsysmsg"); }
};

TEST_P(SystemCommandsTest, ParametersReadIntoTheControlsAndBack)
{
    // Cases of one round name different parameters; each round is one save.
    const struct {
        int round;
        const char *name;
        const char *stored;  // nullptr: absent
        const char *written; // what a save without change writes
    } cases[] = {
        {1, "QSSL", "0.17", "0.17"},  {1, "FDJCL", nullptr, "1"},  {1, "JJLX", nullptr, "-1"},
        {1, "CBHSFF", nullptr, "-1"}, {1, "PCHS", nullptr, "0"},   {1, "CWGL", nullptr, "0"},
        {1, "SLJD", nullptr, "2"},    {1, "HSDJJD", nullptr, "0"}, {1, "DWMC", "abc公司", "ABC公司"},
        {2, "QSSL", "0.05", "0.05"},  {2, "FDJCL", "0", "0"},      {2, "JJLX", "1", "1"},
        {2, "PCHS", "Y", "0"},        {3, "QSSL", "0.00", "0.00"}, {3, "PCHS", "1", "1"},
        {4, "QSSL", nullptr, "0.17"},
    };
    for (int round = 1; round <= 4; ++round) {
        for (const auto &c : cases)
            if (c.round == round) {
                if (c.stored)
                    setParam(c.name, c.stored);
                else
                    dropParam(c.name);
            }
        // Loads and saves without touching a field, so what differs afterwards comes from the
        // reading and writing alone: PCHS stored as Y comes back as 0, and an absent QSSL comes
        // back as 0.17.
        const TSysMsgSaveResult r = SaveSysMsgValues(main(), LoadSysMsgValues(main()));
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.message, "");
        for (const auto &c : cases) {
            if (c.round == round) {
                EXPECT_EQ(param(c.name), QString::fromUtf8(c.written)) << c.name << "=" << (c.stored ? c.stored : "<absent>");
            }
        }
    }
    // Saved values are the program's at once: the company name as stored, in upper case.
    EXPECT_EQ(g_sCompanyName, "ABC公司");
    // The absent FDJCL that the editor shows as yes is read as no by the program.
    dropParam("FDJCL");
    LoadSysParams(MainConnection());
    // The editor and the program have different defaults for the same missing row. Saving the
    // editor unchanged therefore turns the setting from no to yes.
    EXPECT_FALSE(g_bNegativePrice);
    EXPECT_TRUE(LoadSysMsgValues(main()).FDJCL);

    setParam("SLJD", "x");
    EXPECT_THROW(LoadSysMsgValues(main()), EConvertError);
    // The good value has to be back before DQYWQ is spoiled, or the next throw could still come
    // from SLJD.
    setParam("SLJD", "2");
    setParam("DQYWQ", "2024ab");
    EXPECT_THROW(LoadSysMsgValues(main()), EConvertError);
    setParam("DQYWQ", "202401");
    const TSysMsgValues v = LoadSysMsgValues(main());
    // DQYWQ holds the year in four digits and the period in two, so 202401 splits into 2024 and 1.
    EXPECT_EQ(v.periodYear, 2024);
    EXPECT_EQ(v.periodNo, 1);
}

TEST_P(SystemCommandsTest, APriceDifferenceThatIsNoNumberIsRefusedBeforeAnyWrite)
{
    const QStringList before = params();
    TSysMsgValues v = LoadSysMsgValues(main());
    // DWMC is written ahead of CJ. Changing it as well shows that the price difference is checked
    // before the first write and not when its turn comes.
    v.DWMC = "新单位";
    v.CJ = "1.2.3";
    const TSysMsgSaveResult r = SaveSysMsgValues(main(), v);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, "差价超出允许值“1.2.3”不是有效的数字，请重新输入！");
    EXPECT_EQ(params(), before);
}

// A write that fails half way (as a program ended between two parameters would leave them)
// takes back the ones before it: every parameter keeps its old value. Once the write can go
// in, the same save stores them all.
TEST_P(SystemCommandsTest, AFailureHalfWayLeavesEveryParameterAsItWas)
{
    // The old values go in before the trigger exists, since the trigger would refuse this insert
    // of KHH too.
    setParam("DWMC", "老单位");
    setParam("KHH", "老银行");
    setParam("SH", "OLD");
    setParam("CJ", "3");
    LoadSysParams(MainConnection());
    mv::Connection &c = main();
    if (c.kind() == mv::DbKind::Sqlite) {
        // KHH is the fifth parameter written, so four writes have succeeded when the trigger
        // fires. In SQLite raise(abort) undoes only the failing statement, so taking back those
        // four is up to the save itself.
        c.run("create trigger refuse_khh before insert on tbsysmsg when new.f_csmc='KHH' "
              "begin select raise(abort, 'refused'); end");
    } else {
        c.run("create function refuse_khh() returns trigger language plpgsql as $$ begin "
              "if new.f_csmc = 'KHH' then raise exception 'refused'; end if; return new; end $$");
        c.run("create trigger refuse_khh before insert on tbsysmsg for each row execute function refuse_khh()");
    }
    TSysMsgValues v = LoadSysMsgValues(main());
    // The changed fields lie on both sides of KHH: XGCKDJ and DWMC are written before it, SH, CJ
    // and CBHS after it.
    v.XGCKDJ = !v.XGCKDJ;
    v.DWMC = "新单位";
    v.KHH = "新银行";
    v.SH = "NEW";
    v.CJ = "7";
    v.CBHS = true;
    const QStringList before = params();
    const TSysMsgSaveResult r = SaveSysMsgValues(main(), v);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, "写入时出错!");
    EXPECT_EQ(params(), before) << "the parameters written before the failure are taken back";
    EXPECT_EQ(g_sCompanyName, "老单位") << "the settings reloaded are the stored ones";

    // PostgreSQL needs the table name to drop a trigger, SQLite does not take one.
    c.run("drop trigger refuse_khh" + QString(c.kind() == mv::DbKind::Sqlite ? "" : " on tbsysmsg"));
    const TSysMsgSaveResult again = SaveSysMsgValues(main(), v);
    EXPECT_TRUE(again.written);
    EXPECT_EQ(again.message, "");
    for (const auto &[name, value] : SysMsgWrites(v))
        EXPECT_EQ(GetSysParam(name, main()), UpperCaseAscii(value)) << name.toStdString();
    EXPECT_EQ(g_sCompanyName, "新单位");
}

// Enter as the user presses it on a control.
void pressReturn(QWidget *target)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Delivers the key directly and returns once it is handled, so the test does not depend on the
    // window being active on the desktop.
    QApplication::sendEvent(target, &e);
}

TEST_P(SystemCommandsTest, TheDialogOpensOnTheCompanyNameAndEnterWalksFromItToOkWhichSaves)
{
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *w = qobject_cast<TFrmSysMsg *>(req.dialog);
        // EXPECT and a return instead of ASSERT: an ASSERT returns without a value, which a
        // callback that owes a reply cannot do.
        EXPECT_TRUE(w);
        if (!w)
            return mv::DialogReply{QDialog::Rejected, QString()};
        w->show();
        // The window has to be shown and its events handled before its starting focus can be read.
        QApplication::processEvents();
        EXPECT_EQ(w->focusWidget(), w->edtDWMC) << "keys typed at once go into the company name";
        w->edtDWMC->setText("回车单位");
        // Sends each Enter to whichever control has the focus at that moment, so the focus must
        // really move on. The limit of nine ends the walk even if a control keeps the focus.
        for (int i = 0; i < 9 && w->focusWidget(); ++i)
            pressReturn(w->focusWidget());
        EXPECT_EQ(w->focusWidget(), w->btnOK);
        pressReturn(w->btnOK);
        // Passes on the result that the dialog set itself when Enter pressed OK, so the save
        // follows from the key and not from a reply made up by the test.
        return mv::DialogReply{w->result(), QString()};
    });
    OpenSysMsgForm("0603");
    EXPECT_EQ(param("DWMC"), "回车单位");
}

TEST_P(SystemCommandsTest, HighestUsedLevelOfAnArchive)
{
    // An empty archive gives 0, the same value that MakeLevelScheme takes for no codes yet. With
    // rows the highest f_jb counts, here 2.
    EXPECT_EQ(HighestUsedLevel(main(), kOld, "_xmcbda"), 0);
    put(table(kOld, "_xmcbda"), {{"f_xmbm", "01"}, {"f_jb", 1}});
    put(table(kOld, "_xmcbda"), {{"f_xmbm", "01001"}, {"f_jb", 2}});
    EXPECT_EQ(HighestUsedLevel(main(), kOld, "_xmcbda"), 2);
    // A period without tables must throw. A 0 would look like an unused archive and leave its
    // levels open to change.
    EXPECT_THROW(HighestUsedLevel(main(), "209912", "_xmcbda"), mv::DbError);
}

TEST_P(SystemCommandsTest, EditorAppliesCancelsAndTakesASchemeFromTheLevelDialog)
{
    setParam("CLJB", "333");
    mvtest::DialogScript script;
    QString codeLength;
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *w = qobject_cast<TFrmSysMsg *>(req.dialog);
        EXPECT_TRUE(w);
        if (!w)
            return mv::DialogReply{QDialog::Rejected, QString()};
        EXPECT_EQ(w->edtDWBM->maxLength(), 255);
        EXPECT_FALSE(w->edtCJ->isEnabled()) << "RKQRSX is no";
        w->edtDWMC->setText("abc");
        w->btnApply->click();
        EXPECT_FALSE(w->btnApply->isEnabled());
        // Opens the level dialog from inside this answer. The second queued answer runs and
        // finishes before click returns, so the new scheme can be read on the next line.
        w->SpeedButton1->click();
        EXPECT_EQ(w->edtCLJB->text(), "3332");
        EXPECT_TRUE(w->btnApply->isEnabled()) << "a new scheme asks to be applied";
        w->btnCancel->click();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    script.answerWith([&](const mv::DialogRequest &req) {
        auto *d = qobject_cast<TFrmSetLevel *>(req.dialog);
        EXPECT_TRUE(d);
        if (!d)
            return mv::DialogReply{QDialog::Rejected, QString()};
        // Kept for a check after both dialogs are closed: 333 uses 9 of 20, which leaves 11.
        codeLength = d->Label9->text();
        // The array counts from 0, so spe[3] is level 4. Its length of 2 brings the rest down to 9
        // and opens level 5 in spe[4].
        d->spe[3]->setValue(2);
        EXPECT_EQ(d->Label9->text(), "剩余长度：9");
        EXPECT_TRUE(d->spe[4]->isEnabled());
        d->BitBtn1->click();
        return mv::DialogReply{d->result(), QString()};
    });
    OpenSysMsgForm("0603");
    EXPECT_EQ(script.count(), 2);
    EXPECT_EQ(codeLength, "剩余长度：11");
    EXPECT_EQ(param("DWMC"), "ABC") << "applied before cancelling";
    EXPECT_EQ(param("CLJB"), "333") << "the cancelled scheme is not saved";
    // Exactly one log row with f_tcsj filled in: Apply and Cancel within one opening make no
    // further entries.
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm='0603' and f_tcsj<>''"), 1);
    EXPECT_FALSE(FrmSysMsg);
}

TEST_P(SystemCommandsTest, TheUpgradeWindowRunsTheUpgradeAndClosesWithOk)
{
    RegisterMaintenanceWindows();
    setParam("SJKBBH", "8.1.19");
    // Takes away the table that the 8.1.20 step creates, so its return proves that the step ran
    // and that more than the version number was changed.
    main().run("drop table tbzgmxmx");
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &req) {
        auto *w = qobject_cast<TfrmUpdate *>(req.dialog);
        EXPECT_TRUE(w);
        if (!w)
            return mv::DialogReply{QDialog::Rejected, QString()};
        EXPECT_EQ(w->Label1->text(), "当前程序的版本(8.1.20)与数据版本(8.1.19)不一致");
        // The same button does two jobs. This first click runs the upgrade and leaves the window
        // open with the button relabelled, and the second click closes it with OK.
        w->BitBtn1->click();
        EXPECT_EQ(w->Label3->text(), "完成升级！");
        EXPECT_EQ(w->BitBtn1->text(), "确定");
        EXPECT_FALSE(w->BitBtn2->isEnabled());
        w->BitBtn1->click();
        return mv::DialogReply{w->result(), QString()};
    });
    EXPECT_TRUE(RunUpgradeDialog());
    EXPECT_EQ(param("SJKBBH"), "8.1.20");
    EXPECT_TRUE(main().tableExists("tbzgmxmx"));

    // A failed run: "升级失败！", and only "取消" is left.
    setParam("SJKBBH", "8.1.19");
    main().run("drop table tbzgmxmx");
    // Fails the first statement that names the table. Cancel must then make RunUpgradeDialog
    // return false with the recorded release still at 8.1.19.
    SetMaintenanceStepHook([](const QString &s) {
        if (s.contains("tbzgmxmx"))
            throw mv::DbError("forced");
    });
    script.answerWith([](const mv::DialogRequest &req) {
        auto *w = qobject_cast<TfrmUpdate *>(req.dialog);
        w->BitBtn1->click();
        EXPECT_EQ(w->Label3->text(), "升级失败！");
        EXPECT_FALSE(w->BitBtn1->isEnabled());
        EXPECT_TRUE(w->BitBtn2->isEnabled());
        w->BitBtn2->click();
        return mv::DialogReply{w->result(), QString()};
    });
    EXPECT_FALSE(RunUpgradeDialog());
    EXPECT_EQ(param("SJKBBH"), "8.1.19");
}

TEST_P(SystemCommandsTest, DesignRewritesThePrintSourcesAndLogsAroundTheLibrary)
{
    const int sources = count("select count(*) from tbPrnSourceName");
    // With no sources to begin with, the comparison after the delete would be 0 against 0 and
    // prove nothing.
    ASSERT_GT(sources, 0);
    main().run("delete from tbPrnSourceName");
    mvtest::DialogScript script;
    QString title;
    script.answerWith([&](const mv::DialogRequest &req) {
        title = req.dialog->windowTitle();
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    OpenBillLayoutDesign("060501");
    EXPECT_TRUE(title.startsWith("打印单据设计")) << title.toStdString();
    EXPECT_EQ(count("select count(*) from tbPrnSourceName"), sources);
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm='060501' and f_tcsj<>''"), 1);
}

TEST_P(SystemCommandsTest, AboutBoxIsMadeOnceAndNamesTheBuildsKind)
{
    mvtest::DialogScript script;
    // Two answers, one for each opening. The second opening must show the same object again and
    // not build a new one.
    script.answer(QDialog::Accepted).answer(QDialog::Accepted);
    OpenAboutBox();
    QDialog *first = AboutBox.data();
    ASSERT_TRUE(first);
    OpenAboutBox();
    EXPECT_EQ(AboutBox.data(), first);
    EXPECT_EQ(AboutBox->windowTitle(), "关于");
    EXPECT_EQ(AboutBox->lblversion->text(), "8.2 [14L12]-Y ");
    EXPECT_EQ(AboutBox->lblName->text(), g_iDatabaseKind == 0 ? "Quarn原材料管理软件单机版 " : "Quarn原材料管理软件网络版 ");
    EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz")), 0) << "no right, no log";
    // The box outlives both openings, so the test has to delete it or it would be left over for
    // later tests.
    delete AboutBox.data();
}

TEST_P(SystemCommandsTest, CommandsAreRegisteredUnderTheMenusOpenerNames)
{
    // Openers and the runner are global. Clearing them first makes sure that the names found below
    // come from this registration and not from an earlier test.
    ClearWindowOpeners();
    SetUpgradeDialogRunner(nullptr);
    RegisterMaintenanceWindows();
    for (const char *name : {"OpenSysMsgForm", "OpenBillLayoutDesign", "OpenAboutBox"})
        EXPECT_TRUE(HasWindowOpener(QString::fromLatin1(name))) << name;
    // The reconnection is registered for the network kind only, although its menu item exists in
    // both kinds.
    EXPECT_EQ(HasWindowOpener("OpenReconnectForm"), g_iDatabaseKind == 1);
    // The main menu and the navigation window reach them by these names and codes.
    EXPECT_EQ(FindMainMenuItem("SysMsgAction")->opener, "OpenSysMsgForm");
    EXPECT_EQ(FindMainMenuItem("BillLayoutDesignAction")->opener, "OpenBillLayoutDesign");
    EXPECT_EQ(FindMainMenuItem("ReConnectedAction")->opener, "OpenReconnectForm");
    EXPECT_EQ(FindMainMenuItem("AboutAction")->opener, "OpenAboutBox");
    QStringList navigation;
    for (const TFlashForm::Command &command : TFlashForm::Commands())
        if (command.number == 72 || command.number == 73)
            navigation.append(QString::number(command.number) + ' ' + command.rightCode + ' ' + command.opener);
    EXPECT_EQ(navigation, QStringList({"72 0603 OpenSysMsgForm", "73 060501 OpenBillLayoutDesign"}));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("系统参数设置")), "0603");
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("打印单据设计")), "060501");
    // Leaves no registration behind that a later test could mistake for its own.
    ClearWindowOpeners();
    SetUpgradeDialogRunner(nullptr);
}

// The reconnection needs a server to try the values on.
class ReconnectTest : public SystemCommandsTest {
protected:
    // A fatal failure or a skip in the base SetUp only returns from that function, so it must be
    // asked for here before the connection is used.
    void SetUp() override
    {
        SystemCommandsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (GetParam() != mv::DbKind::Postgres)
            GTEST_SKIP() << "the server database only";
        const mv::ServerParams p = mv::ServerParams::fromDsn(qEnvironmentVariable("MORVANE_PG_DSN"));
        server = p.host + ':' + QString::number(p.port);
        user = p.user;
        password = p.password;
        WriteDBConfigValue("DBName", main().db().databaseName());
        // A server name that differs from the real one, so that a test can tell whether the
        // command wrote the setting. LoadDBConfig then brings it into the globals, as at a normal
        // start.
        WriteDBConfigValue("DBServerName", "old-server");
        LoadDBConfig();
    }
    // Answers one reconnect dialog: types the values, presses the button; a dialog that
    // refuses to close is then cancelled. byEnter types them key by key, Enter after each
    // field: the Enter in the password presses 确定.
    void typeInto(mvtest::DialogScript &script, const QString &s, const QString &u, const QString &pw, bool confirm, bool byEnter = false)
    {
        // Captures by copy, because the script calls this long after typeInto has returned and its
        // arguments are gone.
        script.answerWith([=](const mv::DialogRequest &req) {
            auto *d = qobject_cast<TfrmReConnected *>(req.dialog);
            EXPECT_TRUE(d);
            if (!d)
                return mv::DialogReply{QDialog::Rejected, QString()};
            const QList<QPair<QLineEdit *, QString>> fields = {{d->Edit1, s}, {d->Edit2, u}, {d->Edit3, pw}};
            // Neither Accepted (1) nor Rejected (0) is -1. If it is still there after the button
            // or the Enter, the dialog refused to close and is cancelled below.
            d->setResult(-1);
            for (const auto &[edit, text] : fields) {
                if (!byEnter) {
                    edit->setText(text);
                    continue;
                }
                edit->clear();
                for (const QChar c : text) {
                    // The line edit takes the character from the event's text, so the key code
                    // does not matter.
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &key);
                }
                pressReturn(edit);
            }
            if (!byEnter)
                (confirm ? d->BitBtn1 : d->BitBtn2)->click();
            if (d->result() == -1)
                d->BitBtn2->click();
            return mv::DialogReply{d->result(), QString()};
        });
    }
    QString server, user, password;
};

TEST_P(ReconnectTest, GoodValuesAreWrittenAndTheLoginIsAskedForAgain)
{
    mvtest::DialogScript script;
    typeInto(script, server, user, password, true);
    int logins = 0;
    // The login that follows: nobody is logged in when it is offered.
    script.answerWith([&](const mv::DialogRequest &) {
        ++logins;
        // The old operator must be cleared before the login appears. Otherwise a cancelled login
        // would leave the former user logged in.
        EXPECT_TRUE(g_sOperatorCode.isEmpty());
        return mv::DialogReply{QDialog::Rejected, QString()};
    });
    OpenReconnectForm();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(ReadDBConfigValue("DBServerName"), server);
    EXPECT_EQ(g_sServerName, server);
    EXPECT_TRUE(main().isOpen());
    EXPECT_TRUE(g_sOperatorName.isEmpty());
}

TEST_P(ReconnectTest, EnterInThePasswordPressesOkAndReconnects)
{
    mvtest::DialogScript script;
    typeInto(script, server, user, password, true, true);
    // The login that follows a successful reconnection needs an answer too, and rejecting it ends
    // the command.
    script.answerWith([&](const mv::DialogRequest &) { return mv::DialogReply{QDialog::Rejected, QString()}; });
    OpenReconnectForm();
    EXPECT_EQ(ReadDBConfigValue("DBServerName"), server);
}

TEST_P(ReconnectTest, BadValuesAreRefusedAndCancelLeavesEverythingAsItWas)
{
    mvtest::DialogScript script;
    // "确定" with a login the server does not know: the message, then "取消" closes.
    typeInto(script, server, "nobody_here", "x", true);
    script.answer(mv::IDOK);
    OpenReconnectForm();
    // Entry 0 is the reconnect dialog and entry 1 the message box raised while that dialog is
    // still open.
    EXPECT_EQ(script.texts().value(1), "无效的连接参数！");
    EXPECT_EQ(script.captions().value(1), "信息");
    EXPECT_EQ(ReadDBConfigValue("DBServerName"), "old-server");
    EXPECT_TRUE(main().isOpen()) << "nothing was reconnected";
    EXPECT_EQ(g_sOperatorCode, "ADMIN");

    // "取消" with values that reach the server writes them and ends the command.
    typeInto(script, server, user, password, false);
    OpenReconnectForm();
    EXPECT_EQ(ReadDBConfigValue("DBServerName"), server);
    EXPECT_EQ(g_sOperatorCode, "ADMIN");
}

// Values that reach the server but cannot be saved (the settings file on a full disk): "确定"
// says so and stays, and "取消" says it again and leaves: the connection, the operator and the
// settings stay as they were, since the next start would read the old ones.
TEST_P(ReconnectTest, ValuesThatCannotBeSavedAreSaidSoAndNothingIsReconnected)
{
    mvtest::FullSettingsDisk disk(path("disk"));
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    mvtest::DialogScript script;
    typeInto(script, server, user, password, true, true);
    script.answer(mv::IDOK).answer(mv::IDOK);
    OpenReconnectForm();
    const QString said = QStringLiteral("数据库连接设置没有保存：") + disk.failureText();
    // Skips the dialog's own entry. The same message must come twice, once for the Enter in the
    // password and once for the cancel that typeInto sends because the result is still -1.
    EXPECT_EQ(script.texts().mid(1), (QStringList{said, said}));
    EXPECT_EQ(script.captions().mid(1), (QStringList{"错误", "错误"}));
    EXPECT_EQ(disk.now(), disk.earlier);
    EXPECT_EQ(g_sServerName, "old-server");
    EXPECT_TRUE(main().isOpen()) << "nothing was reconnected";
    EXPECT_EQ(g_sOperatorCode, "ADMIN");
}

TEST_P(ReconnectTest, TheRetryLoopEndsWhenTheDialogIsNotConfirmed)
{
    // The server is reached, but the database named in DBConfig is not there.
    WriteDBConfigValue("DBName", "no_such_database_here");
    mvtest::DialogScript script;
    typeInto(script, server, user, password, true);
    script.answer(mv::IDOK);
    typeInto(script, server, user, password, false);
    OpenReconnectForm();
    // Dialog, message and second dialog have all been used, so the loop asked again once and then
    // stopped.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(script.texts().value(1).contains("上没有数据库“no_such_database_here”")) << script.texts().value(1).toStdString();
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    // Here the old connection is already closed when the new one fails. Giving up leaves the
    // program without connection and operator, unlike a refusal inside the dialog.
    EXPECT_FALSE(main().isOpen());
}

// A work window holding what was typed and not saved: it asks before it goes, as the bill
// entry windows do.
class UnsavedWorkWindow : public TWorkWindow {
public:
    bool FormCloseQuery() override
    {
        // No is the default button, and any reply but Yes keeps the window open.
        return mv::messageBox("当前数据未保存，是否确认退出？", "询问", mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
               == mv::IDYES;
    }
};

TEST_P(ReconnectTest, AWindowThatKeepsItsUnsavedDataStopsTheReconnection)
{
    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1000, 700);
    mainWindow->show();
    // QPointer turns null when its window is destroyed, which lets the test see safely whether the
    // window still exists.
    QPointer<TWorkWindow> other = new TWorkWindow;
    QPointer<TWorkWindow> unsaved = new UnsavedWorkWindow;
    ShowWorkWindow(other);
    ShowWorkWindow(unsaved);
    const QString connectedTo = main().db().databaseName();
    {
        mvtest::DialogScript script;
        typeInto(script, server, user, password, true, true);
        script.answer(mv::IDNO); // the unsaved window keeps its data
        OpenReconnectForm();
        EXPECT_EQ(script.texts().value(1), "当前数据未保存，是否确认退出？");
        EXPECT_EQ(script.count(), 2) << "no login offered";
        // The plain window had no objection and is still there, so no window may close until all
        // have agreed.
        EXPECT_TRUE(unsaved && other) << "no window closed";
        EXPECT_EQ(g_sOperatorCode, "ADMIN");
        EXPECT_TRUE(main().isOpen());
        EXPECT_EQ(main().db().databaseName(), connectedTo);
    }
    {
        // Given up, the windows close and the connection is made again.
        mvtest::DialogScript script;
        typeInto(script, server, user, password, true, true);
        script.answer(mv::IDYES);
        script.answerWith([](const mv::DialogRequest &) { return mv::DialogReply{QDialog::Rejected, QString()}; });
        OpenReconnectForm();
        // Windows removed with deleteLater live on until their deferred delete events run. Without
        // this the pointers below could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The reconnect dialog, the question of the unsaved window and the login, in that order.
        // Each block has its own script, so the count starts again.
        EXPECT_EQ(script.count(), 3);
        EXPECT_FALSE(unsaved || other);
        EXPECT_TRUE(g_sOperatorCode.isEmpty());
        EXPECT_TRUE(main().isOpen());
    }
    mainWindow->CloseWithoutQuestion();
    delete mainWindow;
}

MORVANE_DB_SUITE(SystemCommandsTest);
MORVANE_DB_SUITE(ReconnectTest);

// Parameters the database cannot take: the save says why in the user's words and keeps the
// stored values. (A parameter is written in the room its old value leaves: the file never
// runs out of pages here.)
const mvtest::TFailureRow kParameterFileFailures[] = {{"read_only", mv::DbFailure::ReadOnly}};

class ParameterSaveFailures : public SystemCommandsTest {};

TEST_P(ParameterSaveFailures, SaysWhyAndKeepsTheStoredValues)
{
    const mvtest::TFailureRow &f = failureRow();
    // Loaded before the failure is set up, so only the save meets it.
    TSysMsgValues v = LoadSysMsgValues(main());
    v.DWMC = QStringLiteral("新单位");
    v.CJ = "7";
    const QStringList before = params();
    makeFailure(main(), f);
    const TSysMsgSaveResult r = SaveSysMsgValues(main(), v);
    EXPECT_FALSE(r.written);
    // A change a lost connection cut off says so, and, run as a unit of work, that nothing was saved.
    if (f.failure == mv::DbFailure::ConnectionLost)
        EXPECT_TRUE(r.message == mv::failureMessage(f.failure) || r.message == LostConnectionNotSavedMessage()) << r.message.toStdString();
    else
        EXPECT_EQ(r.message, mv::failureMessage(f.failure));
    // The failure has to be lifted before the table can be read again for the comparison.
    undoFailure(main());
    std::unique_ptr<mv::Connection> other;
    // On the server the main connection may be the very thing that was lost, so the stored values
    // are read through a second one. The file database uses its main connection.
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond("check");
    EXPECT_EQ(DumpTable(other ? *other : main(), "tbsysmsg"), before);
}

MORVANE_DB_ROWS_BY_KIND(ParameterSaveFailures, kParameterFileFailures, mvtest::kServerFailureRows);

} // namespace
