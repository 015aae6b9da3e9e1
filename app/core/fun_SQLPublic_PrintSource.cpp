/*
 * Clears four print-catalogue tables and refills them from constant arrays compiled into the
 * program. The item arrays hold names only: an item's number is its zero-based position, so array
 * order is stored data and not just layout. A table of sources ties each kind code and bill name
 * to its head array and line array, and one helper walks either array up to its nullptr end mark.
 * InitPrintSourceData does the deletes and inserts in one step, and ReseedPrintSources wraps that
 * call so the outcome comes back as a service result.
 */
#include "fun_SQLPublic.h"

#include "fun_UnitOfWork.h"

#include <optional>

// The catalogue of printable data items of the eight bill kinds: one data source per kind,
// the kind itself, and the numbered head items and line items a bill layout can show. The
// bill printing fills its grids in exactly this numbering.

namespace {

// 入库单
const char *const kHead001[] = {"单据号",
                                "入库年",
                                "入库月",
                                "入库日",
                                "业务员名称",
                                "制单人名称",
                                "部门名称",
                                "部门编码",
                                "入库类型",
                                "仓库编码",
                                "仓库名称",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "供应商编码",
                                "供应商名称",
                                "供应商类型",
                                "供应商开户行及帐号",
                                "供应商税号",
                                "供应商地址、电话",
                                "备注",
                                "页号",
                                "总页数",
                                nullptr};
// Numbers 0 to 14, from 材料编码 to 税金, mean the same in every non-empty line table here, apart from
// the wording of the quantity at 7 and 材料 becoming 商品 in two of them. From 15 on each kind goes
// its own way; here 15 is 生产日期 and 18 is 仓位.
const char *const kLine001[] = {"材料编码", "材料货号", "材料条码", "规格型号", "材料产地", "材料名称", "计量单位",
                                "入库数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "材料税率",
                                "税金",     "生产日期", "保质期",   "批次",     "仓位",     nullptr};
// 领料单
const char *const kHead002[] = {"单据号",
                                "出库年",
                                "出库月",
                                "出库日",
                                "材料员名称",
                                "制单人名称",
                                "部门名称",
                                "部门编码",
                                "出库类型",
                                "仓库编码",
                                "仓库名称",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "备注",
                                "页号",
                                "总页数",
                                "所属项目",
                                nullptr};
// 成本 takes number 15, which puts 生产日期 at 16 and 仓位 at 19, one higher than in the in-store table.
// In the head items above, 所属项目 stands after 总页数 as number 23, so numbers 0 to 22 do not depend on
// it.
const char *const kLine002[] = {"材料编码", "材料货号", "材料条码", "规格型号", "材料产地", "材料名称", "计量单位",
                                "领料数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "材料税率",
                                "税金",     "成本",     "生产日期", "保质期",   "批次",     "仓位",     nullptr};
// 移库单
const char *const kHead003[] = {"单据号",
                                "移库年",
                                "移库月",
                                "移库日",
                                "经办人",
                                "制单人编码",
                                "制单人名称",
                                "移库部门",
                                "移入仓库",
                                "移出仓库",
                                "移入仓位",
                                "移出仓位",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "备注",
                                "页号",
                                "总页数",
                                nullptr};
// Only two items follow the common fifteen: 调拨成本 at 15 and 商品批次 at 16. Warehouses and bin
// positions are head items for this kind, at 8 to 11, because they are given as a move-in and
// move-out pair.
const char *const kLine003[] = {"材料编码", "材料货号", "材料条码", "规格型号", "材料产地", "材料名称", "计量单位", "移库数量", "标准数量",
                                "含税单价", "含税金额", "去税单价", "去税金额", "材料税率", "税金",     "调拨成本", "商品批次", nullptr};
// 损溢单
const char *const kHead004[] = {"单据号",
                                "损溢年",
                                "损溢月",
                                "损溢日",
                                "损溢仓库",
                                "制单人名称",
                                "损溢类型",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "备注",
                                "页号",
                                "总页数",
                                "损溢类型",
                                nullptr};
// 损溢类型 appears twice in the head items above, as numbers 6 and 19, so within this source an item
// is identified by its number and not by its name.
const char *const kLine004[] = {"材料编码", "材料货号", "材料条码", "规格型号", "材料产地", "材料名称", "计量单位",
                                "损溢数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "材料税率",
                                "税金",     "损溢仓位", "损溢方式", "批次",     nullptr};
// 盘点表
const char *const kHead005[] = {"单据号",
                                "录入年",
                                "录入月",
                                "录入日",
                                "盘点年",
                                "盘点月",
                                "盘点日",
                                "仓库名称",
                                "制单人",
                                "备注",
                                "仓位编码",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "页号",
                                "总页数",
                                nullptr};
// The batch and date items are the same as in the in-store table but in another order: 仓位 is 15
// here and 18 there, while 生产日期 is 17 here and 15 there. A number therefore means something only
// together with its source name.
const char *const kLine005[] = {"材料编码", "材料货号", "材料条码", "规格型号", "材料产地", "材料名称", "计量单位",
                                "盘点数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "材料税率",
                                "税金",     "仓位",     "批次",     "生产日期", "保质期",   nullptr};
// 采购订单
const char *const kHead006[] = {"单据号",
                                "订单年",
                                "订单月",
                                "订单日",
                                "制单人编码",
                                "制单人名称",
                                "订货部门",
                                "业务员",
                                "到货地点",
                                "备注",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "订货周期",
                                "供应商编码",
                                "供应商名称",
                                "供应商类型",
                                "供应商开户行及帐号",
                                "供应商税号",
                                "供应商地址、电话",
                                "页号",
                                "总页数",
                                nullptr};
// Ends at the common 税金, number 14. The head items above list the untaxed totals before the taxed
// ones, so 去税金额合计（小写） is 10 and 含税金额合计（小写） is 12, the reverse of the order used by kinds 001 to
// 005.
const char *const kLine006[] = {"商品编码", "商品货号", "商品条码", "规格型号", "商品产地", "商品名称", "计量单位", "购进数量",
                                "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "商品税率", "税金",     nullptr};
// 进货发票
const char *const kHead007[] = {"单据号",
                                "年",
                                "月",
                                "日",
                                "供应商编码",
                                "供应商名称",
                                "供应商类型",
                                "供应商开户行及帐号",
                                "供应商税号",
                                "供应商地址、电话",
                                "业务员",
                                "进货部门",
                                "制单人名称",
                                "去税金额合计（小写）",
                                "去税金额合计（大写）",
                                "含税金额合计（小写）",
                                "含税金额合计（大写）",
                                "税金合计（小写）",
                                "税金合计（大写）",
                                "价税总计（小写）",
                                "去税总计（小写）",
                                "税金总计（小写）",
                                "备注",
                                "页号",
                                "总页数",
                                nullptr};
// Differs from the purchase order's line items only at number 7, 进货数量 in place of 购进数量.
const char *const kLine007[] = {"商品编码", "商品货号", "商品条码", "规格型号", "商品产地", "商品名称", "计量单位", "进货数量",
                                "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "商品税率", "税金",     nullptr};
// 付款单
const char *const kHead008[] = {"单据号",       "付款年",       "付款月",       "付款日",         "付款部门编码",
                                "付款部门名称", "业务员",       "付款单位帐号", "付款单位开户行", "付款单位地址及电话",
                                "供应商编码",   "供应商名称",   "供应商开户行", "供应商帐号",     "供应商地址及电话",
                                "付款金额",     "付款方式",     "付款类型",     "制单人编码",     "制单人名称",
                                "备注",         "应付帐款余额", "页号",         "总页数",         nullptr};
// A payment has no line items. The lone nullptr lets the insert loop stop at once, so this kind
// adds no rows to tbPrnFormData and needs no special case.
const char *const kLine008[] = {nullptr};

// Ties one bill kind to its two item arrays. The pointers refer to arrays of static lifetime and
// carry no length, so each array must end in nullptr.
struct BillSource {
    // Three-digit code written to InvKind and matched against kKindOrder.
    const char *kind;
    // Bill name in UTF-8; it is also the SourceName under which the items are stored.
    const char *name;
    // Items written to tbPrnCellData.
    const char *const *heads;
    // Items written to tbPrnFormData; may hold just the end mark, but must not be null itself,
    // since the loop reads its first element.
    const char *const *lines;
};

// The sources in the order their items are written: purchase order, purchase invoice,
// payment, in-store, out-store, move, profit and loss, stock-taking.
const BillSource kItemOrder[] = {{"006", "采购订单", kHead006, kLine006}, {"007", "进货发票", kHead007, kLine007},
                                 {"008", "付款单", kHead008, kLine008},   {"001", "入库单", kHead001, kLine001},
                                 {"002", "领料单", kHead002, kLine002},   {"003", "移库单", kHead003, kLine003},
                                 {"004", "损溢单", kHead004, kLine004},   {"005", "盘点表", kHead005, kLine005}};

// Insert order for tbPrnSourceName, running from kind 001 to 008 and so unlike kItemOrder. Each
// name must be spelled exactly as in kItemOrder, because the item rows refer to their source by
// that text.
const char *const kSourceOrder[] = {"入库单", "领料单", "移库单", "损溢单", "盘点表", "采购订单", "进货发票", "付款单"};
// Insert order for tbPrnInv. A new kind has to be added here, in kSourceOrder and in kItemOrder;
// nothing checks that the three agree.
const char *const kKindOrder[] = {"006", "007", "008", "001", "002", "003", "004", "005"};

// Writes one row per item, reusing a statement the caller has prepared with three placeholders:
// source, number, name. For kHead001 it binds 入库单, 0, 单据号 first and 入库单, 28, 总页数 last, 29 rows in
// all.
void insertItems(mv::Connection &conn, QSqlQuery &insert, const QString &source, const char *const *items)
{
    // The number comes from the position, so putting a name in the middle of an array raises the
    // number of every later item by one. Appending before the nullptr leaves existing numbers
    // alone.
    for (int no = 0; items[no]; ++no)
        conn.execPrepared(insert, {source, no, QString::fromUtf8(items[no])});
}

} // namespace

// Takes no account of what the tables held before: running it again gives the same rows. It either
// returns true or leaves by an exception, so the result never reports a failure.
bool InitPrintSourceData(mv::Connection &conn)
{
    // Deletes and inserts share one callable, so the emptying of the tables and their refilling
    // belong to the same step.
    RunUnitStep(conn, [](mv::Connection &conn) {
        // The deletes have no where clause, so rows that did not come from the arrays above go
        // too. Without them a second run would add every item again.
        conn.run(QStringLiteral("delete from tbPrnSourceName"));
        conn.run(QStringLiteral("delete from tbPrnInv"));
        conn.run(QStringLiteral("delete from tbPrnCellData"));
        conn.run(QStringLiteral("delete from tbPrnFormData"));
        for (const char *name : kSourceOrder)
            conn.run(QStringLiteral("Insert Into tbPrnSourceName(SourceName) values(?)"), {QString::fromUtf8(name)});
        // Looks up each code in kItemOrder to find its name. Codes are unique there, so each kind
        // gives one row; a code without a match would be passed over silently.
        for (const char *kind : kKindOrder) {
            for (const BillSource &s : kItemOrder) {
                // Compares the characters; comparing the two pointers would depend on whether
                // equal literals share storage.
                if (qstrcmp(s.kind, kind) != 0)
                    continue;
                // The bill name fills both InvName and SourceName, so kind 006 is stored as 006,
                // 采购订单, 采购订单.
                const QString name = QString::fromUtf8(s.name);
                conn.run(QStringLiteral("insert into tbPrnInv(InvKind,InvName,SourceName) values(?,?,?)"),
                         {QString::fromLatin1(kind), name, name});
            }
        }
        // Both statements are prepared once and run again for every item, with only the bound
        // values changing. Head items and line items go to separate tables, each numbered from 0.
        QSqlQuery heads = conn.prepared(QStringLiteral("insert into tbPrnCellData(SourceName,DataNo,DataName) values(?,?,?)"));
        QSqlQuery lines = conn.prepared(QStringLiteral("insert into tbPrnFormData(SourceName,DataNo,DataName) values(?,?,?)"));
        // Writes all head items of a source, then its line items, before going on to the next
        // source.
        for (const BillSource &s : kItemOrder) {
            const QString source = QString::fromUtf8(s.name);
            insertItems(conn, heads, source, s.heads);
            insertItems(conn, lines, source, s.lines);
        }
        // Ends both statements inside the callable, so neither is still active when control goes
        // back to RunUnitStep.
        heads.finish();
        lines.finish();
    });
    return true;
}

// Entry point for callers that expect a TServiceResult instead of the bare bool of
// InitPrintSourceData.
TServiceResult ReseedPrintSources(mv::Connection &conn)
{
    // The text given to PrefixedFailure says that the printable data items of the bills were not
    // updated, and ends in a colon so that a reason can follow it.
    return RunUnitOfWork(
        conn,
        [](mv::Connection &conn) {
            // The bool is dropped because it can only be true; done() is reached only if the
            // refill did not throw.
            InitPrintSourceData(conn);
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("单据的打印数据项没有更新：")));
}
