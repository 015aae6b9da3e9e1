// Who works with the program, and whether the program may work with the database: the
// data-version check, the login, the change of one's own password and the opener of the
// operator administration.
#pragma once

#include "fun_OperatorLogin.h"
#include "fun_Version.h"

#include <QString>

// Compares the data version (parameter SJKBBH) with the program's: older data goes through
// the upgrade dialog, newer data ends the program. False when the program was asked to end.
bool CheckDataVersion();

// Reloads the parameters, checks the data version and runs up to three login dialogs. The
// outcome is the logged-in operator in the program-wide settings (empty: nobody). Without
// an open database it only says "请先建立数据库".
void RunOperatorLogin(int mode = 0);

// The password dialog, up to three showings; the right code is not used.
void OpenChangePassword(const QString &rightCode);

// Opener of the operator administration "操作员管理": rights check, the window created when
// none is open, brought to the front, and an operation-log entry on every call.
void OpenOperatorManagement(const QString &rightCode);
