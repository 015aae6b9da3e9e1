// The item-cost archive's saves, deletes and rebuild as its window runs them, without the
// window: codes under the scheme XMCBJB, every code above a saved one stored, and an item
// cost that any out-store line of the period carries (deleted bills included) kept.
#pragma once

#include "RecordInfoUnit.h"
#include "fun_TreeArchiveService.h"

#include <QString>

namespace mv {
class Connection;
}

namespace ItemCostService {

// "tb" + period + "_xmcbda".
QString Table(const QString &period);
// Saves code, name and remark. Refused with "输入的项目成本编码不符合编码级别定义！" or
// "输入项目成本编码的上级编码不存在！\r\n无法保存！"; failed with "保存项目成本信息的过程中，出现
// 异常错误。".
TServiceResult Save(mv::Connection &conn, const QString &period, const TItemCostInfo &info);
// "此项目成本存在分类项目成本！\r\n此部门无法删除！" for an item cost with others under it.
QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code);
// Deletes the item cost unless the refusal above holds or a line of tb<period>_clck carries
// it ("项目成本编码：" + code + "已经发生业务，不能删除！"); failed with "删除项目成本信息时，出现
// 异常错误。".
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);
// Levels and leaf flags recomputed from the codes, in one transaction.
bool RebuildLevels(mv::Connection &conn, const QString &period);

} // namespace ItemCostService
