// The material archive's saves and deletes as its window runs them, without the window: the
// code must fit the scheme CLJB with every code above it stored, a material with stock
// movements neither goes nor gets materials under it, and the row, its photo and its
// parent's leaf flag are written in one transaction.
#pragma once

#include "RecordInfoUnit.h"
#include "fun_TreeArchiveService.h"

#include <QByteArray>
#include <QString>

namespace mv {
class Connection;
}

namespace MaterialService {

// "tb" + period + "_clda".
QString Table(const QString &period);
// True when the material has no movement in the period's totals: every quantity and
// amount column of its rows sums to zero, as the ledgers round them.
bool HasNoBusiness(mv::Connection &conn, const QString &period, const QString &code);
// Saves the material with its photo (the bytes of a bitmap file; empty for none), its level
// taken from the code: saved 1 new, 2 changed. Refused with "输入的材料编码不符合编码级别
// 定义！", "输入材料编码的上级编码不存在！\r\n无法保存！" or, for the first material under a
// material with movements, "此材料已有业务发生，不能增加次级材料！"; failed with
// "保存材料信息的过程中，出现异常错误。".
TServiceResult Save(mv::Connection &conn, const QString &period, TMaterialInfo info, const QByteArray &photo);
// Deletes the material: refused with "此材料已有业务发生，不能删除此材料！"; failed with
// "删除材料信息时，出现异常错误。".
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);

} // namespace MaterialService
