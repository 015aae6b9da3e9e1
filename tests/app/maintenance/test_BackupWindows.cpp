// The backup, restore and print-scheme windows as a user meets them: opened from the menu's
// and the navigation window's names, driven offscreen, answered through the dialog seam.
#include "MaintenanceTestSupport.h"

#include "MDIRestoreBackupForm.h"
#include "MDISystemForm.h"
#include "Registry.h"
#include "frm_DataBackup.h"
#include "frm_DataRestore.h"
#include "frm_FlashForm.h"
#include "frm_MDIMainMenu.h"
#include "frm_PrintSchemePackage.h"
#include "fun_BackupArchive.h"
#include "fun_PeriodBackup.h"
#include "fun_PrintSchemePackage.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace mainttest;

namespace {

// The fixture drives the real windows without a user: the dialog script gets the request for the
// window itself and then every message box raised while the steps run on it.
class BackupWindowTest : public MaintenanceDbTest {
protected:
    // Counts the log rows of one right code whose exit time has been filled. A row still without
    // its exit time, whether empty or null, fails the comparison with '', so a window that was
    // opened but not closed through its own path is not counted.
    int exitRows(const QString &code)
    {
        return count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm=? and f_tcsj<>''", {code});
    }
    // Opens the window through its opener and runs the steps on it; the window is closed
    // afterwards as the user would close it.
    template <class Form>
    void drive(void (*opener)(const QString &), const QString &code, mvtest::DialogScript &script, const std::function<void(Form *)> &steps,
               const QList<int> &answers = {})
    {
        // The first request the opener raises is the window itself, so this handler takes it and
        // runs the steps inside the modal call. That request also stays in the script's record as
        // entry 0, which is why the tests read their messages from texts().mid(1) or shown[1]
        // onward.
        script.answerWith([&](const mv::DialogRequest &req) {
            // A failed cast means the opener showed another class of window. The steps are then
            // left out, since they would work on a null pointer, and the mismatch is reported by
            // the expectation.
            auto *form = qobject_cast<Form *>(req.dialog);
            EXPECT_NE(form, nullptr);
            if (form) {
                form->show();
                steps(form);
                // Some steps end with the window already closed, as a successful restore does, so
                // only a window still on screen is closed here.
                if (form->isVisible())
                    form->close();
            }
            return mv::DialogReply{QDialog::Rejected, QString()};
        });
        // The replies to the message boxes are queued before the opener runs, because the boxes
        // appear while the opener is still working. They are used in order: the first answer goes
        // to the first box after the window.
        for (int a : answers)
            script.answer(a);
        opener(code);
    }
};

// One row of the table ties together the menu action, the opener's registered name, the caption
// and the right code, so a change to any one of them that breaks the link to the others shows up
// here.
TEST_P(BackupWindowTest, CommandsAreRegisteredUnderTheMenusAndNavigationNames)
{
    // Starting from an empty register shows that RegisterMaintenanceWindows adds the names itself
    // and that none was left over from an earlier test.
    ClearWindowOpeners();
    RegisterMaintenanceWindows();
    const struct {
        const char *action, *opener, *caption, *code;
    } commands[] = {
        {"DataBackupAction", "OpenDataBackupForm", "数据备份", "060601"},
        {"DataRestoreAction", "OpenDataRestoreForm", "数据恢复", "060602"},
        {"ExportPrintSchemeAction", "OpenExportPrintSchemeForm", "打印方案导出", "060502"},
        {"InportPrintSchemeAction", "OpenInportPrintSchemeForm", "打印方案导入", "060503"},
    };
    for (const auto &c : commands) {
        EXPECT_TRUE(HasWindowOpener(c.opener)) << c.opener;
        EXPECT_EQ(FindMainMenuItem(c.action)->opener, c.opener);
        // The right code is looked up by caption in the database, so the caption has to match the
        // stored name exactly; it is converted from UTF-8 because the literals are plain char
        // strings.
        EXPECT_EQ(GetRightCodeByName(MainConnection(), QString::fromUtf8(c.caption)), c.code);
    }
    int navigation = 0;
    // Each command that has both the right number and the right opener adds 1. With both pairs
    // present once the sum is 2; a number joined to the wrong opener adds nothing and leaves 1.
    for (const TFlashForm::Command &command : TFlashForm::Commands())
        navigation += (command.number == 74 && command.opener == "OpenDataBackupForm")
                      + (command.number == 75 && command.opener == "OpenDataRestoreForm");
    EXPECT_EQ(navigation, 2);
    // The register outlives the test, so it is emptied again for the tests that follow.
    ClearWindowOpeners();
}

// Runs the whole round trip through the windows: back up, empty one table, restore, compare. The
// second half depends on the first, as the restore window takes its folder from what the backup
// window stored.
TEST_P(BackupWindowTest, BackUpThenRestoreFromTheWindows)
{
    SeedPeriod();
    const QString folder = path("backups");
    QDir().mkpath(folder);
    // Taken before anything runs, so the comparison at the end is with the data as it was seeded,
    // not with a later state.
    const QStringList before = DumpTable(main(), table(kOld, "_clda"));
    {
        mvtest::DialogScript script;
        QString shownFolder;
        drive<TfrmDataBackup>(OpenDataBackupForm, "060601", script,
                              [&](TfrmDataBackup *w) {
                                  // The folder is read before the steps change it and checked
                                  // after the window has closed.
                                  shownFolder = w->edtPath->text();
                                  EXPECT_EQ(w->start.code(), kOld);
                                  // An empty path must stop the backup with a message and leave
                                  // the window open, because the next two presses work on the same
                                  // window.
                                  w->edtPath->clear();
                                  w->BitBtn1Click();
                                  w->edtPath->setText(folder);
                                  w->BitBtn1Click();
                                  w->BitBtn1Click(); // declined: nothing more is said
                              },
                              {mv::IDOK, mv::IDOK, mv::IDNO});
        // No backup has stored a folder yet in this test, so the window falls back to the home
        // folder, written with the platform's separators.
        EXPECT_EQ(shownFolder, QDir::toNativeSeparators(QDir::homePath())) << "a new key starts at the home folder";
        // Three presses give three messages: the path is missing, the backup succeeded, and the
        // archive for 202401 already exists. Answering the last with IDNO adds no fourth message.
        EXPECT_EQ(script.texts().mid(1), QStringList({QStringLiteral("请选择备份数据路径！"), QStringLiteral("备份成功！"),
                                                      QStringLiteral("备份期202401的备份数据已存在，是否覆盖？")}));
        // The global pointer has to be null once the window is closed; a pointer left behind would
        // refer to a window that is gone.
        EXPECT_TRUE(frmDataBackup.isNull());
        EXPECT_EQ(exitRows("060601"), 1);
    }
    // The successful backup stored its folder under this key. The value is kept as the test typed
    // it, while the restore window shows it with native separators.
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey("PATH", false));
    EXPECT_EQ(reg.readString("BackupPath"), folder);
    // With the table emptied, equality with the first dump can come only from the restore putting
    // the rows back.
    main().run("delete from " + table(kOld, "_clda"));
    {
        mvtest::DialogScript script;
        bool closedAfterSuccess = false;
        drive<TfrmDataRestore>(OpenDataRestoreForm, "060602", script,
                               [&](TfrmDataRestore *w) {
                                   EXPECT_EQ(w->edtBackupPath->text(), QDir::toNativeSeparators(folder));
                                   // Only the year is changed, so the range becomes 202401 to
                                   // 202501. The message names 202402, the first period in that
                                   // range without an archive, and a second message reports the
                                   // failure; no question is asked.
                                   w->end.edtYear->setText("2025");
                                   w->BitBtn1Click(); // 202501 has no archive
                                   // Sets the end back to 202401, so the range is the single
                                   // period that has an archive and the next press reaches the
                                   // question.
                                   w->end.show(kOld);
                                   w->BitBtn1Click();
                                   // Noted inside the steps, because the helper closes a window
                                   // that is still open and visibility afterwards would prove
                                   // nothing.
                                   closedAfterSuccess = !w->isVisible();
                               },
                               {mv::IDOK, mv::IDOK, mv::IDYES, mv::IDOK});
        const QString archive = QDir::toNativeSeparators(QDir(folder).filePath("202401.QRC"));
        // The first press uses two answers and the second press two more: IDYES for the question
        // and IDOK for the success message.
        EXPECT_EQ(script.texts().mid(1),
                  QStringList({QStringLiteral("没有业务期202402的备份数据，无法恢复！"), QStringLiteral("恢复数据失败！"),
                               QStringLiteral("恢复将用备份“%1”替换2024年第01期的数据，现有的数据不能再找回。\r是否继续？").arg(archive),
                               QStringLiteral("恢复数据成功！")}));
        EXPECT_TRUE(closedAfterSuccess);
    }
    EXPECT_EQ(DumpTable(main(), table(kOld, "_clda")), before);
    // Restoring a period's data must not move the period in use.
    EXPECT_EQ(g_sCurPeriod, kOld);
}

// Covers the restore window when no backup folder is known, and the mode switched on by CheckBox1,
// in which a single archive named in Edit2 is the source and only archive information is replaced.
TEST_P(BackupWindowTest, RestoreWindowWithoutABackupAndItsArchiveOnlyMode)
{
    mvtest::DialogScript script;
    drive<TfrmDataRestore>(OpenDataRestoreForm, "060602", script,
                           [&](TfrmDataRestore *w) {
                               EXPECT_TRUE(w->edtBackupPath->text().isEmpty());
                               // A real click is used so that the window's own handler runs and
                               // switches the fields: Edit2 becomes usable while the folder box
                               // and CheckBox2 are blocked.
                               w->CheckBox1->click();
                               EXPECT_TRUE(w->Edit2->isEnabled());
                               EXPECT_FALSE(w->edtBackupPath->isEnabled());
                               EXPECT_FALSE(w->CheckBox2->isEnabled());
                               w->BitBtn1Click();
                               // Nothing is asked for the .bak name; the one question shown later
                               // names the .QRC file. A wrong name is thus turned away before the
                               // user is asked to replace anything.
                               w->Edit2->setText(path("202401.bak"));
                               w->BitBtn1Click();
                               // An archive asks first, naming itself and the current period; 否 changes nothing.
                               w->Edit2->setText(path("202401.QRC"));
                               w->BitBtn1Click();
                           },
                           {mv::IDOK, mv::IDOK, mv::IDOK, mv::IDOK, mv::IDNO});
    const QList<mv::DialogRequest> shown = script.shown();
    // Six entries are the window and five message boxes, matching the five queued answers. The
    // size is asserted first because the lines below index the list directly.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[1].text, QStringLiteral("没有备份的数据，无法恢复！"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("信息"));
    EXPECT_EQ(shown[2].text, QStringLiteral("请选择备份数！"));
    EXPECT_EQ(shown[3].text, QStringLiteral("请正确选择备份数据！"));
    EXPECT_EQ(shown[4].text, QStringLiteral("恢复数据失败！"));
    EXPECT_EQ(shown[5].text,
              QStringLiteral("恢复将用备份“%1”中的档案信息替换2024年第01期的档案信息，现有的档案信息不能再找回。\r是否继续？")
                  .arg(QDir::toNativeSeparators(path("202401.QRC"))));
    // The second button, No, is the default, so a user who presses Enter without reading changes
    // nothing.
    EXPECT_EQ(shown[5].buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2);
}

// Exports both kinds of scheme to a folder, then imports the bill package again, first under the
// wrong choice and then under the right one.
TEST_P(BackupWindowTest, PrintSchemesExportedAndImportedFromTheWindows)
{
    const QString folder = path("schemes");
    QDir().mkpath(folder);
    {
        mvtest::DialogScript script;
        // Every message in this part has just an OK to give, so one standing answer replaces a
        // queue.
        script.always(mv::IDOK);
        drive<TfrmExportPrintScheme>(OpenExportPrintSchemeForm, "060502", script, [&](TfrmExportPrintScheme *w) {
            w->edtPath->setText(folder);
            // Pressed with neither box ticked, the export must ask for a type and write nothing;
            // the second press exports both kinds, bills before reports.
            w->BitBtn1Click();
            w->CheckBox1->setChecked(true);
            w->CheckBox2->setChecked(true);
            w->BitBtn1Click();
        });
        EXPECT_EQ(script.texts().mid(1), QStringList({QStringLiteral("请选择备份类型！"), QStringLiteral("导出单据打印方案成功！"),
                                                      QStringLiteral("导出报表打印方案成功！")}));
    }
    // The package name is built from the kind, 0 for bills, and today's date, so the test asks the
    // same function the export relies on instead of fixing a name.
    const QString bills = QDir(folder).filePath(PrintSchemePackageName(0, QDate::currentDate()) + ".QRC");
    ASSERT_TRUE(QFileInfo::exists(bills));
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        drive<TfrmInportPrintScheme>(OpenInportPrintSchemeForm, "060503", script, [&](TfrmInportPrintScheme *w) {
            EXPECT_TRUE(w->RadioButton1->isChecked());
            w->BitBtn1Click();
            w->Edit1->setText(bills);
            // A bill package offered while the report choice is set must be refused with a
            // message. Setting the first choice back lets the same file through, so the refusal
            // depends on the choice and not on the file.
            w->RadioButton2->setChecked(true);
            w->BitBtn1Click();
            w->RadioButton1->setChecked(true);
            w->BitBtn1Click();
        });
        EXPECT_EQ(script.texts().mid(1), QStringList({QStringLiteral("请选择导入方案！"), QStringLiteral("请选择合适的报表导入方案！"),
                                                      QStringLiteral("导入单据打印方案成功！")}));
    }
    EXPECT_EQ(exitRows("060502") + exitRows("060503"), 2);
}

// Keys as a user presses them: each goes to the control that has the focus.
QWidget *press(QWidget *window, Qt::Key key)
{
    // Qt reports a focus widget only while one of the application's windows is active, so callers
    // run activate() first. If there is none the expectation fails, and the key goes to the window
    // so that no null pointer is used.
    QWidget *focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    QTest::keyClick(focus ? focus : window, key);
    // Returns the widget that has the focus after the key, which lets a test check a move in one
    // line. It can be null when the key closed the window.
    return QApplication::focusWidget();
}

void activate(QWidget *window)
{
    window->activateWindow();
    // Activation arrives as an event, so the test waits for it; a key sent earlier could find no
    // focus widget.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// Enter and the arrows move between the boxes in both windows, and the work starts only when Enter
// reaches the confirm button.
TEST_P(BackupWindowTest, KeysWalkTheBoxesAndOnlyConfirmStartsABackupOrARestore)
{
    SeedPeriod();
    const QString folder = path("backups");
    QDir().mkpath(folder);
    const QString archive = QDir(folder).filePath(kOld + ".QRC");
    {
        mvtest::DialogScript script;
        drive<TfrmDataBackup>(OpenDataBackupForm, "060601", script,
                              [&](TfrmDataBackup *w) {
                                  activate(w);
                                  w->edtPath->setText(folder);
                                  w->start.edtYear->setFocus();
                                  // Enter walks start year, period, end year, period, folder and then "确定".
                                  EXPECT_EQ(press(w, Qt::Key_Return), w->start.cmbPhase);
                                  EXPECT_EQ(press(w, Qt::Key_Return), w->end.edtYear);
                                  EXPECT_EQ(press(w, Qt::Key_Return), w->end.cmbPhase);
                                  EXPECT_EQ(press(w, Qt::Key_Up), w->end.edtYear);
                                  EXPECT_EQ(press(w, Qt::Key_Down), w->end.cmbPhase);
                                  // The period box shows the last two digits, 01 for 202401. An
                                  // arrow key left to the combo box would have changed them.
                                  EXPECT_EQ(w->end.cmbPhase->currentText(), kOld.right(2))
                                      << "the arrows move, they do not change the period";
                                  EXPECT_EQ(press(w, Qt::Key_Return), w->edtPath);
                                  EXPECT_EQ(press(w, Qt::Key_Return), w->BitBtn1);
                                  EXPECT_FALSE(QFileInfo::exists(archive)) << "no key in a box starts the backup";
                                  // The count is still 1, the window itself, so no message has
                                  // been raised on the way to the button.
                                  EXPECT_EQ(script.count(), 1);
                                  // "确定" itself starts it; a second run asks before the archive goes, 否 first.
                                  press(w, Qt::Key_Return);
                                  EXPECT_TRUE(QFileInfo::exists(archive));
                                  // The archive library's progress window took the activation; a desktop gives it back
                                  // when that window closes, the offscreen one does not.
                                  activate(w);
                                  // Getting the window active again does not say which control
                                  // holds the focus, so the button is given it explicitly before
                                  // Enter is sent.
                                  w->BitBtn1->setFocus();
                                  press(w, Qt::Key_Return);
                                  // A declined overwrite leaves the window open, and so does the
                                  // successful backup before it; the restore window behaves
                                  // differently and closes after success.
                                  EXPECT_TRUE(w->isVisible());
                              },
                              {mv::IDOK, mv::IDNO});
        const QList<mv::DialogRequest> shown = script.shown();
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown[1].text, QStringLiteral("备份成功！"));
        EXPECT_EQ(shown[2].text, QStringLiteral("备份期202401的备份数据已存在，是否覆盖？"));
        EXPECT_EQ(shown[2].buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2) << "Enter on the question keeps the old archive";
    }
    // An empty table makes a restore visible as rows coming back, and lets the check inside the
    // steps prove that none has started yet.
    main().run("delete from " + table(kOld, "_clda"));
    mvtest::DialogScript script;
    drive<TfrmDataRestore>(OpenDataRestoreForm, "060602", script,
                           [&](TfrmDataRestore *w) {
                               activate(w);
                               w->start.edtYear->setFocus();
                               EXPECT_EQ(press(w, Qt::Key_Return), w->start.cmbPhase);
                               // In this window Down leaves the period box for the next box and Up
                               // returns to it, and the period shown stays the same throughout.
                               EXPECT_EQ(press(w, Qt::Key_Down), w->end.edtYear);
                               EXPECT_EQ(press(w, Qt::Key_Up), w->start.cmbPhase);
                               EXPECT_EQ(w->start.cmbPhase->currentText(), kOld.right(2));
                               EXPECT_EQ(press(w, Qt::Key_Down), w->end.edtYear);
                               EXPECT_EQ(press(w, Qt::Key_Return), w->end.cmbPhase);
                               EXPECT_EQ(press(w, Qt::Key_Return), w->edtBackupPath);
                               EXPECT_EQ(press(w, Qt::Key_Return), w->BitBtn1);
                               EXPECT_EQ(count("select count(*) from " + table(kOld, "_clda")), 0) << "no key in a box starts the restore";
                               EXPECT_TRUE(w->isVisible());
                               w->CheckBox2->setFocus();
                               // From CheckBox2, Enter goes to Edit2 when that is enabled and
                               // otherwise to the button. The cast gives both branches of the
                               // conditional one pointer type.
                               EXPECT_EQ(press(w, Qt::Key_Return), w->Edit2->isEnabled() ? static_cast<QWidget *>(w->Edit2) : w->BitBtn1);
                               // Enter moves on from the check box without ticking it, so walking
                               // through the window cannot change an option.
                               EXPECT_FALSE(w->CheckBox2->isChecked());
                               w->BitBtn1->setFocus();
                               press(w, Qt::Key_Return);
                               EXPECT_FALSE(w->isVisible()) << "the window closes after a restore";
                           },
                           {mv::IDYES, mv::IDOK});
    // Entries 0 and 1 are the window and the question; the text of the question is checked in the
    // next test.
    EXPECT_EQ(script.texts().mid(2), QStringList({QStringLiteral("恢复数据成功！")}));
    EXPECT_GT(count("select count(*) from " + table(kOld, "_clda")), 0);
}

// Six Enters from the first box reach "确定" and press it: the restore asks once, naming the
// period and the backup, with 否 the default; 否 replaces nothing and keeps the window.
TEST_P(BackupWindowTest, RestoreAsksBeforeItReplacesAnythingAndNoKeepsTheData)
{
    SeedPeriod();
    const QString folder = path("backups");
    QDir().mkpath(folder);
    // The archive is made by calling the backup function directly, so this test depends on the
    // restore window alone. Code 0 is its result for success.
    ASSERT_EQ(BackupPeriodData(MainConnection(), folder, kOld, kOld, {}).code, 0);
    // Stores the folder where the restore window looks for it; an empty result means there was no
    // error text.
    ASSERT_EQ(WriteBackupFolder("PATH", folder), QString());
    main().run("delete from " + table(kOld, "_clda"));
    // This row exists only after the backup. It is still there if nothing was replaced and gone
    // once the archive has been brought back, so it tells the two outcomes apart.
    put(table(kOld, "_clda"), {{"f_clbm", QString("NEW")}, {"f_clmc", QStringLiteral("备份后的材料")}});
    const QStringList changed = DumpTable(main(), table(kOld, "_clda"));
    mvtest::DialogScript script;
    drive<TfrmDataRestore>(OpenDataRestoreForm, "060602", script,
                           [&](TfrmDataRestore *w) {
                               activate(w);
                               w->start.edtYear->setFocus();
                               // Five Enters walk start year, start period, end year, end period
                               // and folder to the button; the sixth presses it.
                               for (int i = 0; i < 6; ++i)
                                   press(w, Qt::Key_Return);
                               // The count of 2 is the window and one question, and no success
                               // message has followed the No.
                               EXPECT_EQ(script.count(), 2) << "the sixth Enter asks";
                               EXPECT_EQ(DumpTable(main(), table(kOld, "_clda")), changed) << "否 replaces nothing";
                               EXPECT_TRUE(w->isVisible());
                               // Asked again and answered 是, the backup comes back.
                               activate(w);
                               w->BitBtn1->setFocus();
                               press(w, Qt::Key_Return);
                           },
                           {mv::IDNO, mv::IDYES, mv::IDOK});
    const QList<mv::DialogRequest> shown = script.shown();
    // The four entries are the window, the question answered No, the same question answered Yes,
    // and the success message.
    ASSERT_EQ(shown.size(), 4);
    const QString question = QStringLiteral("恢复将用备份“%1”替换2024年第01期的数据，现有的数据不能再找回。\r是否继续？")
                                 .arg(QDir::toNativeSeparators(QDir(folder).filePath("202401.QRC")));
    for (int i : {1, 2}) {
        EXPECT_EQ(shown[i].text, question);
        EXPECT_EQ(shown[i].caption, QStringLiteral("询问"));
        EXPECT_EQ(shown[i].buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2) << "Enter on the question keeps the data";
    }
    EXPECT_EQ(shown[3].text, QStringLiteral("恢复数据成功！"));
    // The table no longer equals the edited state, so the second answer really did replace the
    // data.
    EXPECT_NE(DumpTable(main(), table(kOld, "_clda")), changed);
}

// Esc closes each of the four windows as "退出" does, and the log gets its exit time.
TEST_P(BackupWindowTest, EscapeClosesTheWindowsWithTheirExitTimeLogged)
{
    const struct {
        void (*opener)(const QString &);
        const char *code;
    } windows[] = {{OpenDataBackupForm, "060601"},
                   {OpenDataRestoreForm, "060602"},
                   {OpenExportPrintSchemeForm, "060502"},
                   {OpenInportPrintSchemeForm, "060503"}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.code);
        mvtest::DialogScript script;
        // The same handler serves the window and any message box. A request without a dialog is a
        // message box and gets OK; the window gets Esc and must hide by itself before the handler
        // returns.
        script.answerWith([&](const mv::DialogRequest &req) {
            if (!req.dialog)
                return mv::DialogReply{mv::IDOK, QString()};
            req.dialog->show();
            activate(req.dialog);
            press(req.dialog, Qt::Key_Escape);
            EXPECT_FALSE(req.dialog->isVisible());
            return mv::DialogReply{QDialog::Rejected, QString()};
        });
        w.opener(QString::fromLatin1(w.code));
        EXPECT_EQ(exitRows(QString::fromLatin1(w.code)), 1);
        // Together with the line above this shows one row per window: closing fills the exit time
        // of the row that opening wrote and does not add a second row.
        EXPECT_EQ(count("select count(*) from " + table(kOld, "_czrz") + " where f_qxbm=?", {QString::fromLatin1(w.code)}), 1);
    }
    // All four global pointers must be null again, whichever way the window was closed.
    EXPECT_TRUE(frmDataBackup.isNull() && frmDataRestore.isNull() && frmExportPrintScheme.isNull() && frmInportPrintScheme.isNull());
}

MORVANE_DB_SUITE(BackupWindowTest);

} // namespace
