// The operators of a period and their rights, as the operator administration and the
// operator archive keep them: add, change, rename and delete an operator, clear its
// password, read and grant its rights, and the rule that an operator who made bills
// cannot be removed. No window: each routine takes what the user chose and gives a
// result with the message to show; each write runs in one transaction of its own on the
// connection it is given.
//
// Operators live in the period's table "_czyda" (f_czybm code, f_czymc name, f_czykl
// password in plain text, f_ckbm store room, f_ck and f_rk the two "1"/"0" permissions);
// rights are rows of tbczyqx (operator code, right code of tbqx).
#pragma once

#include "fun_ServiceResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace mv {
class Connection;
}

// What the user entered for one operator. The two permissions are left alone when unset.
struct TOperatorEntry {
    QString code;
    QString name;
    QString storeCode;
    std::optional<bool> negativeRequisition; // f_ck "领料数量可录负值"
    std::optional<bool> confirmInStore;      // f_rk "入库单审核"
};

// One operator as the lists show it.
struct TOperatorRow {
    QString code;
    QString name;
    QString storeCode;
};

// A bill table whose rows name the operator who made them, and the column that names it:
// receipts and payments keep their maker in f_zdr, every other bill table in f_zdrbm. A name
// beginning with "_" is a period table's suffix, any other a global table's name.
struct TBillMakerTable {
    const char *table;
    const char *makerColumn;
    bool lines; // a bill is many rows numbered by f_dnxh; else one row a bill
};
// Every such table: each check of who made a bill (who may delete or change it) and whether
// an operator made any reads the maker's column from this one list.
std::span<const TBillMakerTable> BillMakerTables();
// The entry of a table of that list (compared without regard to case); throws
// std::invalid_argument for a table that names no maker.
const TBillMakerTable &BillMakerTable(const QString &table);

namespace OperatorAdmin {

// The rights table rebuilt from its seed rows and the preset operator given every right
// again, as each opening of the operator administration does, in one unit of work: failed
// with the words of why ("权限表没有更新：" and the reason), the old tree kept whole.
TServiceResult ReseedRights(mv::Connection &conn);
// Every operator of the period in code order, the administrator ("ADMIN") left out.
QList<TOperatorRow> ListOperators(mv::Connection &conn, const QString &period);
// The permissions of the operator: f_ck and f_rk read as "1"; nullopt when there is no row.
std::optional<std::pair<bool, bool>> Permissions(mv::Connection &conn, const QString &period, const QString &code);
// Whether a row of the period's store rooms has the code; true for an empty code.
bool StoreRoomExists(mv::Connection &conn, const QString &period, const QString &code);
// Whether any row of the period has the operator code (the administrator's included).
bool OperatorExists(mv::Connection &conn, const QString &period, const QString &code);

// A new operator, whose first password is its own code; the permissions when set. A code
// that is already stored fails with the database's reason.
TServiceResult AddOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry);
// Name and store room of the stored operator, and the permissions when set ("1" or "0");
// the password stays.
TServiceResult ChangeOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry);
// Adds the operator when its code is not stored yet (saved 1), else changes it (saved 2).
TServiceResult SaveOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry);
// The operator's row stored under a new code: the entry saved and the old code's row and
// rights removed, together or not at all. An operator who made anything (OperatorMadeBills)
// keeps its code: refused with "操作员编码：<old code>已经发生业务，不能修改！". A failure says
// that nothing was changed.
TServiceResult RenameOperator(mv::Connection &conn, const QString &period, const QString &oldCode, const TOperatorEntry &entry);

// Whether the operator made any bill, opening balance, stock-taking sheet, order,
// invoice, payment or receipt of the period (or a global goods-in-transit or provisional
// goods line): such an operator cannot be removed.
bool OperatorMadeBills(mv::Connection &conn, const QString &period, const QString &code);
// Whether a row of the table has the code in the column: a name beginning with "_" is a
// period table's suffix, any other a global table.
bool TableHasRowsFor(mv::Connection &conn, const QString &period, const QString &table, const QString &code, const QString &column);
// Whether the operator may be removed: not the preset operator, and made no bill.
bool CanDeleteOperator(mv::Connection &conn, const QString &period, const QString &code);
// Removes the operator and its rights, from whichever window asks. An operator that may not
// be removed (CanDeleteOperator) is refused with "无法删除已发生业务的操作员!". The operator's
// row is locked before the check, so a bill another desktop is saving for the operator is
// either seen by it or finds the operator gone (LockOperators).
// On conn, joining a transaction open there.
TServiceResult DeleteOperator(mv::Connection &conn, const QString &period, const QString &code);
// The password set back to the code.
TServiceResult ClearPassword(mv::Connection &conn, const QString &period, const QString &code);

// The names of the rights the operator holds, upper-cased in ASCII, without blanks around.
QSet<QString> RightNames(mv::Connection &conn, const QString &code);
// The operator's rights replaced by those of tbqx whose names are listed (compared as the
// database compares captions); names that name no right grant nothing. A failure rolls
// back and says "操作员权限保存失败!".
TServiceResult SaveRights(mv::Connection &conn, const QString &code, const QStringList &names);

} // namespace OperatorAdmin
