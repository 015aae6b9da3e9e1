/*
 * Sets up and tears down tests that drive the program's windows against a test database, and
 * queues answers for the login dialog. Set-up runs the base database fixture first and then
 * installs the window openers; for a new database it also upgrades the schema and loads the
 * parameters. The login helpers just queue an answer, so they must be called before the code that
 * shows the dialog. Tear-down frees the windows first, then clears the openers and handlers, and
 * ends with the base fixture.
 */
#include "WindowTestSupport.h"

#include "Frm_ChangePassword.h"
#include "Frm_UserLoginUnit.h"
#include "frm_FlashForm.h"
#include "frm_MDIMain.h"
#include "frm_OpPowerUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace wintest {

void answerLogin(mvtest::DialogScript &script, const QString &code, const QString &password)
{
    // Code and password are captured by value because the answer runs later, after this helper has
    // returned.
    script.answerWith([code, password](const mv::DialogRequest &r) {
        auto *login = qobject_cast<TFrmLogin *>(r.dialog);
        EXPECT_NE(login, nullptr) << "expected the login dialog, got " << r.caption.toStdString();
        if (!login)
            return mv::DialogReply{QDialog::Rejected, {}};
        EXPECT_EQ(r.caption, QStringLiteral("操作员登陆"));
        login->edtbm->setEditText(code);
        login->edtKl->setText(password);
        // The click runs the dialog's own OK handling, so the reply carries whatever result that
        // left and not a forced Accepted.
        login->btnOK->click();
        return mv::DialogReply{login->result(), {}};
    });
}

void cancelLogin(mvtest::DialogScript &script, QStringList *proposed)
{
    script.answerWith([proposed](const mv::DialogRequest &r) {
        auto *login = qobject_cast<TFrmLogin *>(r.dialog);
        EXPECT_NE(login, nullptr) << "expected the login dialog, got " << r.caption.toStdString();
        // The caller's list is filled when the dialog is answered, so it must live until then;
        // null means the proposal is not wanted.
        if (login && proposed)
            *proposed = {login->edtbm->currentText(), login->edtKl->text()};
        return mv::DialogReply{QDialog::Rejected, {}};
    });
}

void destroyProgramWindows()
{
    if (FrmOpPower) {
        // Closed without its close handler: the database may be gone already.
        delete FrmOpPower.data();
    }
    delete FlashForm.data();
    delete FrmQuarnTovka.data();
    delete FrmLogin.data();
    delete FrmChangePassWord.data();
    QApplication::processEvents();
}

void WindowDbTest::SetUp()
{
    coretest::CoreDbTest::SetUp();
    // A fatal failure or a skip in the base only returns from the base's own SetUp, so it has to
    // be checked here before going on.
    if (HasFatalFailure() || IsSkipped())
        return;
    registerWindows();
}

void WindowDbTest::SetUpWithNewDatabase()
{
    SetUpNewDatabase(QStringLiteral("202301"));
    if (HasFatalFailure() || IsSkipped())
        return;
    registerWindows();
    loadNewDatabase();
}

void WindowDbTest::registerWindows()
{
    ClearWindowOpeners();
    RegisterCoreWindows();
}

void WindowDbTest::TearDown()
{
    destroyProgramWindows();
    mainWindow = nullptr;
    ClearWindowOpeners();
    SetUpgradeDialogRunner(nullptr);
    SetConvertWaitHandler(nullptr);
    coretest::CoreDbTest::TearDown();
}

void WindowDbTest::newDatabase()
{
    createNewDatabase(QStringLiteral("202301"));
    loadNewDatabase();
}

void WindowDbTest::loadNewDatabase()
{
    UpgradeSchema(MainConnection());
    LoadSysParams(MainConnection());
}

void WindowDbTest::addOperator(const QString &code, const QString &name, const QString &password)
{
    // The table name carries period 202301, the same period the new databases are created with.
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values(?,?,?,'')"), {code, name, password});
}

void WindowDbTest::grant(const QString &operatorCode, const QString &rightCode)
{
    AddOperatorRight(operatorCode, rightCode, main());
}

void WindowDbTest::fakeOpener(const QString &name)
{
    RegisterWindowOpener(name, [this, name](const QString &code) {
        // The call is recorded before the rights check, so a refused call shows up in the list
        // too.
        calls.append({name, code});
        if (CheckRight(code))
            LogFunctionEnter(MainConnection(), code);
    });
}

void WindowDbTest::loginAs(const QString &code, const QString &name)
{
    // Sets the current operator without a dialog or password; no operator row is looked up or
    // added.
    g_sOperatorCode = code;
    g_sOperatorName = name;
}

TFrmQuarnTovka *WindowDbTest::createMainWindow()
{
    mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->resize(1024, 700);
    // The suites bring their own database: the start-up stays out of the way unless a test
    // runs it itself.
    if (DM && DM->g_conn.isOpen())
        mainWindow->RemoveActivationHandler();
    return mainWindow;
}

} // namespace wintest
