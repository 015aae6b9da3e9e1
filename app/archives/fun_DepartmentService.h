// The department archive's saves and deletes as its window runs them, without the window:
// the code must fit the scheme BMJB and every code above it must be stored; a department
// with departments under it, or one named on stock bills, is not deleted. The row and its
// parent's leaf flag are written in one transaction.
#pragma once

#include "fun_ArchiveSheetImport.h"
#include "fun_TreeArchiveService.h"

#include <QString>

namespace mv {
class Connection;
}

struct TDepartmentEntry {
    QString code;
    QString name;
    QString person; // 负责人
};

namespace DepartmentService {

// "tb" + period + "_bmda".
QString Table(const QString &period);
// Saves the department (saved 1 new, 2 changed). Refused with "输入的部门编码不符合编码级别
// 定义！" or "输入部门编码的上级编码不存在！\r\n无法保存！"; failed with "保存部门信息的过程中，
// 出现异常错误。".
TServiceResult Save(mv::Connection &conn, const QString &period, const TDepartmentEntry &entry);
// The refusal asked before the user is asked to confirm a delete: "此部门存在分类部门！\r\n
// 此部门无法删除！" when a department lies under the code; empty otherwise.
QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code);
// Deletes the department, refused when it is under the rule above or named on in-store or
// out-store bills ("部门编码：" + code + "已经发生业务，不能删除！"); failed with
// "删除部门信息时，出现异常错误。".
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);
// The department sheet: code, name, person in charge, level and leaf flag; each row's code
// must be given and fit a level of the scheme (the cumulative lengths), its name given.
TArchiveImportSpec ImportSpec(const QString &period, const QList<int> &levelLengths);
// Levels and leaf flags recomputed from the codes (two passes, so the second counts the
// children by the levels the first corrected), in one transaction; false when it failed
// and nothing changed.
bool RebuildLevels(mv::Connection &conn, const QString &period);

} // namespace DepartmentService
