/*
 * Keeps a department's bank accounts as plain rows, with no record object between the SQL and the
 * list. Reading turns rows into list entries; saving wipes the department's rows and inserts the
 * list again, so nothing has to work out which entries changed. Both writes go through
 * RunUnitOfWork with the sentence to tell on failure. The duplicate check looks only at the list
 * in memory, and saving does not call it, so a caller that wants it runs it first.
 */
#include "fun_DepartmentBankService.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>

namespace DepartmentBankService {

namespace {

QString table(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_bmyhda"));
}

} // namespace

QList<TBankAccount> Accounts(mv::Connection &conn, const QString &period, const QString &departmentCode)
{
    QList<TBankAccount> out;
    QSqlQuery q = conn.query(QStringLiteral("select f_khh,f_zh,f_dh,f_dz from ") + table(period) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_bmbm")) + QStringLiteral(" order by f_khh,f_zh"),
                             {departmentCode});
    // Values fill TBankAccount by position, so the select list must keep the order of the struct's
    // fields.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

TServiceResult SaveAccounts(mv::Connection &conn, const QString &period, const QString &departmentCode, const QList<TBankAccount> &accounts)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // Must run before the inserts, as it clears by department alone and would take the new
            // rows too. An empty list therefore leaves the department without accounts.
            conn.run(QStringLiteral("delete from ") + table(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm")),
                     {departmentCode});
            const QString insert = QStringLiteral("insert into ") + table(period)
                                   + QStringLiteral("(f_bmbm,f_khh,f_zh,f_dh,f_dz) values(?,?,?,?,?)");
            // Of three entries, one with an empty account number, two are stored and the result is
            // still done.
            for (const TBankAccount &a : accounts)
                if (!a.bank.isEmpty() && !a.account.isEmpty())
                    conn.run(insert, {departmentCode, a.bank, a.account, a.phone, a.address});
            return TServiceResult::done();
        },
        QStringLiteral("保存银行帐号时出错，保存的帐号没有改变。"));
}

TServiceResult DeleteAccount(mv::Connection &conn, const QString &period, const QString &departmentCode, const QString &bank,
                             const QString &account)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            conn.run(QStringLiteral("delete from ") + table(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm"))
                         + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_khh")) + QStringLiteral(" and ")
                         + mv::textEquals(QStringLiteral("f_zh")),
                     {departmentCode, bank, account});
            return TServiceResult::done();
        },
        QStringLiteral("删除银行帐号时出错，帐号仍然保存着。"));
}

bool IsDuplicate(const QList<TBankAccount> &accounts, int index, const QString &bank, const QString &account)
{
    // The comparison is exact, so "a1" and "A1" count as different. An index outside the list,
    // such as -1 for an entry not yet added, excludes nothing.
    for (int i = 0; i < accounts.size(); ++i)
        if (i != index && accounts[i].bank == bank && accounts[i].account == account)
            return true;
    return false;
}

} // namespace DepartmentBankService
