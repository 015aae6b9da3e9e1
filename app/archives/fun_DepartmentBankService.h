// The bank accounts of a department (the period's table "_bmyhda"): read, written back as a
// whole list, one removed, and the rule that one bank holds an account number once. No
// window: the department window's bank page shows the rows and calls these.
#pragma once

#include "fun_ServiceResult.h"

#include <QList>
#include <QString>

namespace mv {
class Connection;
}

struct TBankAccount {
    QString bank;    // f_khh 开户行
    QString account; // f_zh 帐号
    QString phone;   // f_dh
    QString address; // f_dz
};

namespace DepartmentBankService {

// The department's accounts ordered by bank and account number.
QList<TBankAccount> Accounts(mv::Connection &conn, const QString &period, const QString &departmentCode);
// Replaces the department's stored accounts by the listed ones that name both a bank and an
// account, in one unit of work; failed, the stored ones staying, with the words of the
// database's failure (else "保存银行帐号时出错，保存的帐号没有改变。").
TServiceResult SaveAccounts(mv::Connection &conn, const QString &period, const QString &departmentCode,
                            const QList<TBankAccount> &accounts);
// Removes the department's account of that bank and number; failed with the words of the
// database's failure, else "删除银行帐号时出错，帐号仍然保存着。".
TServiceResult DeleteAccount(mv::Connection &conn, const QString &period, const QString &departmentCode, const QString &bank,
                             const QString &account);
// Whether another entry of the list than the one at index has the same bank and account.
bool IsDuplicate(const QList<TBankAccount> &accounts, int index, const QString &bank, const QString &account);

} // namespace DepartmentBankService
