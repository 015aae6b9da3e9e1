// Who may work with the program: the login check, the change of one's own password and the
// data-version comparison. No window here: the login and password dialogs gather what was
// typed, call one routine and show the message it gives back.
#pragma once

#include "cls_DataSet.h"
#include "fun_ServiceResult.h"
#include "fun_Version.h"

#include <QString>
#include <QStringList>

// How the data version (parameter SJKBBH) stands to the program's.
enum class DataVersionState { Same, Older, Newer, Unreadable };
DataVersionState CompareDataVersion(mv::Connection &conn, QString *dataVersion = nullptr);

// The codes the login offers: every operator of the current period but the administrator,
// in the order the table gives them.
QStringList LoginOperatorCodes(mv::Connection &conn);
// Whether the database is new (parameter FIRSTRUN is "1"); also sets g_bFirstRun.
bool ReadFirstRun(mv::Connection &conn);

struct LoginResult {
    enum Outcome { Accepted, UnknownCode, WrongPassword, NotChecked };
    Outcome outcome = NotChecked;
    // What the dialog shows when it refuses; empty when accepted.
    QString message;
    bool accepted() const { return outcome == Accepted; }
};

// The login check. The typed code is compared upper-cased and trimmed; an ordinary
// operator's password exactly, the administrator's ("ADMIN") against the parameter PWD
// (or "KT571" while none is stored). Accepted: the operator's code, name and store room
// go into the program-wide settings, and the preset operator's first login ends the
// first-run state (FIRSTRUN "0", written in a unit of work of its own: when it cannot be
// written nobody is logged in, not checked). Refused or not checked: the settings stay as they
// were.
LoginResult CheckOperatorLogin(const QString &typedCode, const QString &password, mv::Connection &conn);

// Changes the logged-in operator's own password in one unit of work: the old one must match
// (refused "旧密码输入错误，请重新输入！"), the new one and its confirmation must be equal
// (refused "两次新密码输入不一致，请重新输入！"). The administrator's goes to the parameter PWD.
// A database failure fails with its words ("密码没有修改：" and why); nothing is changed unless
// it is done.
TServiceResult ChangeOwnPassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation, mv::Connection &conn);
