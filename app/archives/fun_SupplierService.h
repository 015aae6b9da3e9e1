// The supplier archive's saves, deletes, rebuild, print rows and import as its window runs
// them, without the window: codes under the scheme GYSJB, every code above a saved one
// stored, and a supplier with payables this period neither deleted nor given sub-suppliers.
#pragma once

#include "RecordInfoUnit.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_TreeArchiveService.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mv {
class Connection;
}

class TDataSet;

namespace SupplierService {

// "tb" + period + "_gysda".
QString Table(const QString &period);
// Whether the supplier has payables this period: the sums of the opening, in-store,
// invoice and payment amounts of tb<period>_yfyhj over all departments, each rounded to the
// amount decimals, are not all zero. Database errors throw.
bool HasPayables(mv::Connection &conn, const QString &period, const QString &code);
// The refusal of a sub-supplier under the code: a supplier without sub-suppliers that has
// payables ("此供应商已有业务发生，不能增加次级供应商！"); empty otherwise.
QString AddChildRefusal(mv::Connection &conn, const QString &period, const QString &code);
// Saves the supplier whose fields the window read (level and leaf flag are not taken from
// it). Refused with "输入的供应商编码不符合编码级别定义！" or "输入供应商编码的上级编码不存在！
// \r\n无法保存！"; failed with "保存供应商信息的过程中，出现异常错误。".
TServiceResult Save(mv::Connection &conn, const QString &period, const TGoodsSupplierInfo &info);
// "此商品供应商存在分类供应商！\r\n此供应商无法删除！" for a supplier with sub-suppliers.
QString DeleteRefusal(mv::Connection &conn, const QString &period, const QString &code);
// Deletes the supplier unless the refusal above holds or it has payables ("此供应商已有业务
// 发生，不能删除供应商！"); failed with "删除供应商信息时，出现异常错误。".
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);
// Levels and leaf flags recomputed from the codes, in one transaction.
bool RebuildLevels(mv::Connection &conn, const QString &period);

// The print's column captions, in the order of the rows PrintBranch hands over.
QStringList PrintCaptions();
// The suppliers of the branch (every one for an empty code) with the province and type
// lists as texts, handed open to print. The two small lookup tables the query joins are
// named from the operator code and the time, created, read and dropped inside one
// transaction, so none outlives the print. False with the reason when the operator code
// cannot form a table name or a statement failed; then nothing is left behind.
bool PrintBranch(mv::Connection &conn, const QString &period, const QString &operatorCode, const QString &branchCode,
                 const std::function<void(TDataSet &rows)> &print, QString *reason = nullptr);

// The supplier sheet: the 21 titles, the checks of code, its level and name, level and leaf
// flag as whole numbers ("1" when empty), every other cell as the sheet holds it.
TArchiveImportSpec ImportSpec(const QString &period, const QList<int> &levelLengths);

} // namespace SupplierService
