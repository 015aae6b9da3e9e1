// The start-period dialog and the server dialog: what they propose, what OK writes into the
// settings and the registry, and that Cancel leaves everything as it was.
#include "SmallDisk.h"
#include "TestHarness.h"

#include "frm_SetDBAccess.h"
#include "frm_SetServer.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// The dialogs take their starting values from the global settings and OK writes back to them, so
// the settings are reset before and after each test to keep one test's values out of the next.
class ConnectionDialogs : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        ResetGlobalSettings();
    }
    void TearDown() override
    {
        ResetGlobalSettings();
        mvtest::WorkspaceTest::TearDown();
    }
    // Shows the dialog as the active window, so keys and focus behave as for a user.
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        // Activation is asynchronous; without this wait, key presses and focus checks could run
        // before the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

// The proposed period is always the first of the current year, while the three SpinEdit boxes show
// today's date and the month among them cannot be edited.
TEST_F(ConnectionDialogs, StartPeriodProposesThisYearAndTheFirstPeriodWhateverTheMonth)
{
    TFrmSetDBAccess dialog;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置启用期"));
    EXPECT_EQ(dialog.speYear->value(), today.year());
    EXPECT_EQ(dialog.SpeMonth->value(), 1);
    EXPECT_EQ(dialog.SpinEdit1->value(), today.year());
    EXPECT_EQ(dialog.SpinEdit2->value(), today.month());
    EXPECT_EQ(dialog.SpinEdit3->value(), today.day());
    EXPECT_FALSE(dialog.SpinEdit2->isEnabled());
    // The limit is 99 and not 12, so the box takes period numbers beyond the calendar months; 99
    // still fits the two digits a period has.
    EXPECT_EQ(dialog.SpeMonth->maximum(), 99);

    dialog.edtDWMC->setText(QStringLiteral(" 星河公司 "));
    // The handler is called directly on a dialog that was never shown; result() can be read all
    // the same.
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_sCurPeriod, QString::number(today.year()) + QStringLiteral("01"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral(" 星河公司 ")); // as typed

    // The same dialog is confirmed again. Its result is already Accepted from the first press, so
    // the changed period is what shows that the second one worked: 2003 and 12 give "200312",
    // where period 1 above was padded to "01".
    dialog.speYear->setValue(2003);
    dialog.SpeMonth->setValue(12);
    dialog.BitBtn1Click();
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200312"));
}

TEST_F(ConnectionDialogs, StartPeriodEnterInTheCompanyNamePressesOk)
{
    TFrmSetDBAccess dialog;
    dialog.speYear->setValue(2005);
    activate(&dialog);
    {
        // An empty name is refused and the name keeps the keyboard.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        QTest::keyClick(dialog.edtDWMC, Qt::Key_Return);
        EXPECT_EQ(script.count(), 1);
        // Rejected is 0, which is also the result of a dialog that has not finished, so this shows
        // that the empty name was not accepted.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    dialog.edtDWMC->setText(QStringLiteral("星河公司"));
    // The same key in the same field now goes through, because the name is filled in; 2005 with
    // the proposed first period gives "200501".
    QTest::keyClick(dialog.edtDWMC, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200501"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("星河公司"));
}

TEST_F(ConnectionDialogs, StartPeriodRunnerReportsOkAndCancelLeavesTheSettings)
{
    g_sCurPeriod = QStringLiteral("199901");
    g_sCompanyName = QStringLiteral("旧公司");
    {
        mvtest::DialogScript script;
        // The name is changed but OK is never pressed, so the typed text must stay in the dialog
        // and not reach g_sCompanyName.
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TFrmSetDBAccess *>(r.dialog);
            EXPECT_NE(d, nullptr);
            d->edtDWMC->setText(QStringLiteral("旧公司改名"));
            return mv::DialogReply{QDialog::Rejected, {}};
        });
        EXPECT_FALSE(ShowStartPeriodDialog());
    }
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("199901"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("旧公司"));
    EXPECT_TRUE(FrmSetDBAccess.isNull()); // freed after its showing

    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<TFrmSetDBAccess *>(r.dialog);
        d->speYear->setValue(2004);
        d->SpeMonth->setValue(3);
        d->edtDWMC->setText(QStringLiteral("新公司"));
        // Clicking the button lets the dialog store the values itself; the reply then passes on
        // its own result, which the runner turns into true. Year 2004 and period 3 become
        // "200403".
        d->BitBtn1->click();
        return mv::DialogReply{d->result(), {}};
    });
    EXPECT_TRUE(ShowStartPeriodDialog());
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200403"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("新公司"));
}

// The server keeps its own files: the dialog shows no folder of this desktop, makes none,
// and asks the company's name only for a database it makes.
TEST_F(ConnectionDialogs, ServerDialogProposesTheComputerAndShowsOnlyWhatTheServerUses)
{
    TFrmSetServer dialog;
    // Checked here after construction and again at the end after SetCreating(true), since neither
    // step may make the folder.
    EXPECT_FALSE(QDir(path(QStringLiteral("database"))).exists());
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // field, while isHidden() tells which ones were hidden on purpose.
    EXPECT_TRUE(dialog.edtDBpath->isHidden());
    EXPECT_TRUE(dialog.SpeedButton1->isHidden());
    EXPECT_TRUE(dialog.findChild<QWidget *>(QStringLiteral("labDBpath"))->isHidden());
    EXPECT_TRUE(dialog.GroupBox1->isHidden());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置数据库连接信息"));
    EXPECT_EQ(dialog.edtDBServer->text(), GetComputerNameText());
    EXPECT_EQ(dialog.edtDBName->text(), QStringLiteral("QuarnCL"));
    EXPECT_FALSE(dialog.edtDBName->isEnabled());
    EXPECT_EQ(dialog.edtUser->text(), QStringLiteral("sa"));
    EXPECT_EQ(dialog.edtPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.speQyn->value(), QDate::currentDate().year());
    EXPECT_EQ(dialog.speQyy->value(), 1);
    EXPECT_EQ(dialog.edtDBpath->text(), QCoreApplication::applicationDirPath() + QStringLiteral("/Database/"));
    EXPECT_TRUE(dialog.Panel1->isHidden());

    // Switching to creating mode brings up the panel and the group with the company name, but the
    // folder field stays hidden in both modes.
    dialog.SetCreating(true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("创建数据库"));
    EXPECT_FALSE(dialog.Panel1->isHidden());
    EXPECT_FALSE(dialog.GroupBox1->isHidden());
    EXPECT_FALSE(dialog.edtDWMC->isHidden());
    EXPECT_TRUE(dialog.edtDBpath->isHidden());
    EXPECT_FALSE(QDir(path(QStringLiteral("database"))).exists());
}

TEST_F(ConnectionDialogs, ServerOkStoresTheTrimmedConnectionDataInDBConfig)
{
    // These three values are not entered through any field here. They are set in the globals
    // beforehand, and OK must store them along with what was typed.
    g_iDBType = 1;
    g_iDBCreate = 1;
    g_sStartDate = QStringLiteral("20230105");
    TFrmSetServer dialog;
    dialog.edtDBServer->setText(QStringLiteral("  dbhost:5433 "));
    dialog.edtUser->setText(QStringLiteral(" morvane "));
    dialog.edtPwd->setText(QStringLiteral(" s3cret "));
    dialog.edtDWMC->setText(QStringLiteral("星河公司"));
    dialog.speQyn->setValue(2005);
    dialog.speQyy->setValue(7);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Outer spaces are dropped from the server, the user and also the password, so " s3cret " is
    // stored as "s3cret". The start-period dialog, by contrast, keeps the company name as typed.
    EXPECT_EQ(g_sServerName, QStringLiteral("dbhost:5433"));
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
    EXPECT_EQ(g_sDBUser, QStringLiteral("morvane"));
    EXPECT_EQ(g_sDBPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("200507"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("星河公司"));
    const QList<QPair<const char *, QString>> stored = {{"DBServerName", QStringLiteral("dbhost:5433")},
                                                        {"DBName", QStringLiteral("QuarnCL")},
                                                        {"UserName", QStringLiteral("morvane")},
                                                        {"UserPassWord", QStringLiteral("s3cret")},
                                                        {"DBType", QStringLiteral("1")},
                                                        {"DBDateStart", QStringLiteral("20230105")},
                                                        {"DBCreate", QStringLiteral("1")}};
    // Reading each value back by its key shows that OK wrote the stored configuration and not just
    // the globals checked above.
    for (const auto &[name, value] : stored)
        EXPECT_EQ(ReadDBConfigValue(QString::fromLatin1(name)), value) << name;
}

TEST_F(ConnectionDialogs, ServerDialogComesBackWithWhatWasSavedOrTyped)
{
    // The settings of the last try (or the saved ones, loaded before the dialog).
    g_sServerName = QStringLiteral("dbhost:5433");
    g_sDBUser = QStringLiteral("morvane");
    g_sDBPassword = QStringLiteral("s3cret");
    g_sCompanyName = QStringLiteral("星河公司");
    g_sCurPeriod = QStringLiteral("200507");
    TFrmSetServer dialog;
    EXPECT_EQ(dialog.edtDBServer->text(), QStringLiteral("dbhost:5433"));
    EXPECT_EQ(dialog.edtUser->text(), QStringLiteral("morvane"));
    EXPECT_EQ(dialog.edtPwd->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(dialog.edtDWMC->text(), QStringLiteral("星河公司"));
    // The stored period is split back into its parts, the reverse of what OK does: "200507" gives
    // year 2005 and period 7.
    EXPECT_EQ(dialog.speQyn->value(), 2005);
    EXPECT_EQ(dialog.speQyy->value(), 7);
}

TEST_F(ConnectionDialogs, NewDatabaseNeedsACompanyName)
{
    mvtest::DialogScript script;
    // Every message is answered with OK, so the number of messages is not limited here; the
    // comparison at the end of the test checks it.
    script.always(mv::IDOK);
    {
        TFrmSetDBAccess dialog;
        // A name made of spaces counts as empty, although an accepted name keeps its outer spaces.
        dialog.edtDWMC->setText(QStringLiteral("   "));
        dialog.BitBtn1Click();
        EXPECT_EQ(dialog.result(), 0); // still open
        EXPECT_TRUE(g_sCurPeriod.isEmpty());
        dialog.edtDWMC->setText(QStringLiteral("星河公司"));
        dialog.BitBtn1Click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        TFrmSetServer dialog;
        dialog.SetCreating(true);
        dialog.edtDWMC->clear();
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result(), 0);
        // The refusal has to come before the first write, otherwise a half-confirmed dialog would
        // leave connection data behind.
        EXPECT_TRUE(ReadDBConfigValue(QStringLiteral("DBServerName")).isEmpty());
        // Only connecting to a database that is there needs no company name.
        dialog.SetCreating(false);
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Exactly two messages, one for each refused press; the accepted presses, including the one
    // with an empty name in connect mode, add none.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请输入单位名称！"), QStringLiteral("请输入单位名称！")}));
}

TEST_F(ConnectionDialogs, ServerCancelWritesNothing)
{
    g_sServerName = QStringLiteral("old");
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *d = qobject_cast<TFrmSetServer *>(r.dialog);
        // The caption shows that the argument true of ShowServerSettingsDialog reached the dialog
        // as creating mode.
        EXPECT_EQ(r.caption, QStringLiteral("创建数据库"));
        d->edtDBServer->setText(QStringLiteral("new"));
        d->btnCancel->click();
        return mv::DialogReply{d->result(), {}};
    });
    EXPECT_FALSE(ShowServerSettingsDialog(true));
    // The typed "new" is gone: neither the global nor the stored configuration took it.
    EXPECT_EQ(g_sServerName, QStringLiteral("old"));
    EXPECT_TRUE(ReadDBConfigValue(QStringLiteral("DBServerName")).isEmpty());
}

TEST_F(ConnectionDialogs, ChosenFolderGetsATrailingSeparator)
{
    TFrmSetServer dialog;
    const QString before = dialog.edtDBpath->text();
    mvtest::DialogScript script;
    // The answers are used in this order, one for each click below: a cancelled choice keeps the
    // old folder, "/srv/data" gains a separator, and "/srv/other/" already has one and is not
    // given a second.
    script.answer(mv::IDCANCEL).answer(mv::IDOK, QStringLiteral("/srv/data")).answer(mv::IDOK, QStringLiteral("/srv/other/"));
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.edtDBpath->text(), before);
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.edtDBpath->text(), QStringLiteral("/srv/data/"));
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.edtDBpath->text(), QStringLiteral("/srv/other/"));
    // Fatal on a wrong count, because the lines below index into the recorded dialogs.
    ASSERT_EQ(script.count(), 3);
    EXPECT_EQ(script.shown()[0].kind, mv::DialogKind::Folder);
    EXPECT_EQ(script.captions()[0], QStringLiteral("选择数据库文件存放目录:"));
}

TEST_F(ConnectionDialogs, ServerKeysWalkTheFields)
{
    TFrmSetServer dialog;
    activate(&dialog);
    struct Step {
        QLineEdit *from;
        Qt::Key key;
        QWidget *to;
    };
    // Return and Down move forward and Up moves back. In connect mode Return in the password goes
    // straight to the OK button, since the period and company fields are not in use.
    const Step steps[] = {
        {dialog.edtDBServer, Qt::Key_Return, dialog.edtUser}, {dialog.edtDBServer, Qt::Key_Down, dialog.edtUser},
        {dialog.edtUser, Qt::Key_Return, dialog.edtPwd},      {dialog.edtUser, Qt::Key_Down, dialog.edtPwd},
        {dialog.edtUser, Qt::Key_Up, dialog.edtDBServer},     {dialog.edtPwd, Qt::Key_Return, dialog.btnOK},
        {dialog.edtPwd, Qt::Key_Up, dialog.edtUser},
    };
    for (const Step &s : steps) {
        // Each step sets its own starting focus, so a failed step does not upset the ones after
        // it.
        s.from->setFocus();
        QTest::keyClick(s.from, s.key);
        EXPECT_TRUE(s.to->hasFocus()) << s.from->objectName().toStdString() << " key " << int(s.key);
    }
    // Creating a database: the start period comes between the password and the company.
    TFrmSetServer creating;
    creating.SetCreating(true);
    activate(&creating);
    // The starting widgets are plain QWidget pointers here because two of them are spin boxes.
    // These steps press Key_Enter, the keypad key, where the table above uses Key_Return, so both
    // keys are covered.
    const struct {
        QWidget *from;
        QWidget *to;
    } periodSteps[] = {{creating.edtPwd, creating.speQyn}, {creating.speQyn, creating.speQyy}, {creating.speQyy, creating.edtDWMC}};
    for (const auto &s : periodSteps) {
        s.from->setFocus();
        QTest::keyClick(s.from, Qt::Key_Enter);
        EXPECT_TRUE(s.to->hasFocus()) << s.from->objectName().toStdString();
    }
    // The second dialog is closed first so that the other one can become the active window again
    // for the Escape check.
    creating.reject();
    activate(&dialog);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.edtUser, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // This is the check that proves the closing: Rejected is 0, which result() also returns while
    // a dialog is still open.
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace

// OK with the settings file on a full disk: the dialog says the settings were not saved and
// why, stays with what was typed and tries nothing; Cancel then leaves the settings file and
// the program's values as they were.
TEST_F(ConnectionDialogs, ServerOkOnAFullDiskSaysSoAndLeavesTheSettingsAsTheyWere)
{
    // The old value has to be stored while writing still works, so this comes before the full disk
    // is set up.
    ASSERT_TRUE(WriteDBConfigValue(QStringLiteral("DBServerName"), QStringLiteral("old")));
    g_sServerName = QStringLiteral("old");
    mvtest::FullSettingsDisk disk(path(QStringLiteral("disk")));
    // Where the full disk cannot be set up, the test is skipped and not failed.
    if (!disk.skipReason.isEmpty())
        GTEST_SKIP() << disk.skipReason.toStdString();
    mvtest::DialogScript script;
    QString typedStays;
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *d = qobject_cast<TFrmSetServer *>(r.dialog);
        // Ctrl+A selects the proposed "old", so the keys that follow replace it and do not add to
        // it.
        QTest::keyClick(d->edtDBServer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->edtDBServer, QStringLiteral("dbhost"));
        // Space presses the focused OK button. The failure message comes up during this key press,
        // while this answer is still running, and takes the next answer in the script.
        QTest::keyClick(d->btnOK, Qt::Key_Space);
        // The text is kept only if the dialog is still open (result 0); otherwise the empty string
        // makes the later comparison with "dbhost" fail.
        typedStays = d->result() == 0 ? d->edtDBServer->text() : QString();
        QTest::keyClick(d->btnCancel, Qt::Key_Space);
        return mv::DialogReply{d->result(), {}};
    });
    // Queued before the dialog is shown, because the message it answers appears from inside the
    // first answer.
    script.answer(mv::IDOK);
    EXPECT_FALSE(ShowServerSettingsDialog(false));
    // The first entry is the settings dialog itself, so mid(1) leaves just the messages; there
    // must be one, ending with the reason the disk gave.
    EXPECT_EQ(script.texts().mid(1), QStringList{QStringLiteral("数据库连接设置没有保存：") + disk.failureText()});
    EXPECT_EQ(script.captions().mid(1), QStringList{QStringLiteral("错误")});
    EXPECT_EQ(typedStays, QStringLiteral("dbhost"));
    EXPECT_EQ(g_sServerName, QStringLiteral("old"));
    // Compares the settings with the state kept from before the attempt, so a partly written or
    // emptied file would be noticed.
    EXPECT_EQ(disk.now(), disk.earlier);
}
