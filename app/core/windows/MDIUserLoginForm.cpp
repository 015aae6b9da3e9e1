/*
 * Gates work with the database and runs the operator dialogs. RunOperatorLogin passes an open
 * connection, the parameter load and CheckDataVersion in that order before it shows a login box.
 * Login and password change share one scheme: the dialog object is reused, FormShow prepares each
 * showing, and the code returned by execDialog decides whether to go round again. The logged-in
 * operator reaches the rest of the program through shared settings, not through a return value.
 */
#include "MDIUserLoginForm.h"

#include "Frm_ChangePassword.h"
#include "Frm_UserLoginUnit.h"
#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "frm_OpPowerUnit.h"
#include "fun_OperatorLogin.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

bool CheckDataVersion()
{
    // Filled by CompareDataVersion and quoted in the messages, so the user sees which version was
    // found.
    QString data;
    DataVersionState state = CompareDataVersion(MainConnection(), &data);
    // A version that cannot be read cannot be compared: the program does not guess whether
    // it may work on such data.
    if (state == DataVersionState::Unreadable) {
        mv::messageBox(QStringLiteral("数据版本(") + data + QStringLiteral(")无法识别，程序被终止！"), QStringLiteral("信息"), mv::MB_OK,
                       mv::MB_ICONINFORMATION);
        RequestProgramEnd(false);
        return false;
    }
    if (state == DataVersionState::Older) {
        if (!RunUpgradeDialog()) {
            RequestProgramEnd(false);
            return false;
        }
        // The upgrade changes the data, so state and text are read again and the Newer test below
        // works on fresh values.
        state = CompareDataVersion(MainConnection(), &data);
    }
    if (state == DataVersionState::Newer) {
        mv::messageBox(QStringLiteral("当前程序的版本(") + g_sProgramVersion + QStringLiteral(")低于数据版本(") + data
                           + QStringLiteral(")，请先升级应用程序！"),
                       QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION);
        RequestProgramEnd(false);
        return false;
    }
    return true;
}

void RunOperatorLogin(int)
{
    // Without a database there is nobody to log in; the commands say so themselves.
    if (!DatabaseIsOpen(MainConnection())) {
        ShowNoDatabaseMessage();
        return;
    }
    LoadSysParams(MainConnection());
    if (!CheckDataVersion())
        return;
    if (!FrmLogin)
        FrmLogin = new TFrmLogin(nullptr);
    // Only mrNo (7) leads to another round; closing or cancelling gives another result and ends
    // the login at once.
    for (int tries = 0; tries < 3; ++tries) {
        FrmLogin->FormShow();
        const int result = mv::execDialog(FrmLogin);
        if (result == QDialog::Accepted) {
            if (FrmQuarnTovka)
                FrmQuarnTovka->RefreshStatusBar();
            return;
        }
        if (result != TFrmLogin::mrNo)
            return;
    }
}

void OpenChangePassword(const QString &)
{
    if (!FrmChangePassWord)
        FrmChangePassWord = new TFrmChangePassWord(nullptr);
    // Success and cancel both leave here; only a refused entry uses up one of the three showings.
    for (int tries = 0; tries < 3; ++tries) {
        FrmChangePassWord->FormShow();
        const int result = mv::execDialog(FrmChangePassWord);
        if (result != TFrmChangePassWord::mrNo)
            return;
    }
}

void OpenOperatorManagement(const QString &rightCode)
{
    // The rights check comes first, so a refused operator causes neither a window nor a log entry.
    if (!CheckRight(rightCode))
        return;
    if (!FrmOpPower)
        FrmOpPower = new TFrmOpPower(nullptr);
    ShowWorkWindow(FrmOpPower);
    LogFunctionEnter(MainConnection(), rightCode);
}
