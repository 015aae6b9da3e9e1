/*
 * Describes the detail queries as data: each public function returns a TResultSpec with captions,
 * columns, number masks, a query definition and the conditions from which TQueryConditionDialog
 * builds its rows. The def lambdas capture nothing and get the conditions and the preset when
 * called, so a spec holds no values of a run. Keys tie the parts together: rangeKeys and the store
 * key of a position row must name rows in fields, because the dialog uses those edits without a
 * null test. Similar queries start from a shared spec returned by value, so changing one result
 * leaves the others alone.
 */
#include "frm_QueryPairs.h"

#include "fun_DetailQueries.h"

using query::TQueryConditions;
using query::TQueryDef;

namespace {

// The decimal kinds whose masks the number columns show.
constexpr DecimalKind kQty = DecimalKind::Quantity, kPrice = DecimalKind::Price, kTaxPrice = DecimalKind::TaxPrice,
                      kAmount = DecimalKind::Amount;

// Shorthand for the tables below. A row that should receive the picker's name instead of its code
// passes 2, and a position row also passes the key of the store row whose text narrows its picker.
TConditionField field(const char *key, const char *caption, const char *name, TPickerKind picker = pkNone, int pickField = 1,
                      const char *storeKey = "")
{
    return ConditionField(key, caption, name, picker, pickField, storeKey);
}

} // namespace

// The one query here whose definition depends on the preset: the dialog's three preset boxes stand
// for 1 to 3, and no tick gives 0.
TResultSpec InStoreResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("入库明细查询");
    s.gridKey = QStringLiteral("Rkdmx");
    s.printTitle = QStringLiteral("入库单明细");
    s.drillCaption = QStringLiteral("入库单查询");
    s.drillDateField = QStringLiteral("f_rkrq");
    // The third value is true for quantities, amounts and tax, and left out for unit prices and
    // the tax rate, whose totals would mean nothing.
    s.columns = {
        {"f_djh", "单据号"},
        {"f_bmbm", "部门编码"},
        {"f_bmmc", "部门名称"},
        {"f_clbm", "材料编码"},
        {"f_clhh", "材料货号"},
        {"f_cltm", "材料条码"},
        {"f_gysbm", "供应商编码"},
        {"f_gysmc", "供应商名称"},
        {"f_clmc", "材料名称"},
        {"f_ggxh", "规格型号"},
        {"f_clcd", "材料产地"},
        {"f_jldw", "计量单位"},
        {"f_ckbm", "仓库编码"},
        {"f_ckmc", "仓库名称"},
        {"f_cwbm", "仓位编码"},
        {"f_rkrq", "入库日期"},
        {"f_pc", "批次"},
        {"f_sl", "数量", true},
        {"f_dj", "无税单价"},
        {"f_je", "无税金额", true},
        {"f_sj", "税金", true},
        {"f_hsdj", "含税单价"},
        {"f_hsje", "含税金额", true},
        {"f_scrq", "生产日期"},
        {"f_bzq", "保质期"},
        {"f_bz", "备注"},
        {"f_zdrbm", "制单人编码"},
        {"f_czymc", "制单员名称"},
        {"f_ywybm", "材料员编码"},
        {"f_clymc", "业务员名称"},
        {"f_clsl", "材料税率(%)"},
        {"f_rklxmc", "入库类型名称"},
        {"f_bzsl", "标准数量", true},
    };
    // Masks are tied to columns by field name, so renaming a column means renaming its entry here.
    // The price with tax has a decimal kind of its own, separate from the price without tax.
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}, {"f_hsdj", kTaxPrice}, {"f_hsje", kAmount}, {"f_sj", kAmount}};
    s.def = [](const TQueryConditions &, int preset) { return query::InStoreQueryDef(preset); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("入库单查询条件");
    // The order of the rows is their order on the dialog, two to a line: bmbm at index 0 is on the
    // left and bmmc at index 1 on its right. Code and name rows alternate so that such pairs
    // mostly stand together.
    c.fields = {
        field("bmbm", "部门编码：", "Bmbm", pkDepartment),
        field("bmmc", "部门名称：", "Bmmc", pkDepartment, 2),
        field("clbm", "材料编码：", "Clbm", pkMaterial),
        field("clmc", "材料名称：", "Clmc", pkMaterial, 2),
        field("ywybm", "材料员码：", "ywybm", pkMaterialMan),
        field("ckbm", "仓库编码：", "Ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "Ckmc", pkStoreRoom, 2),
        field("cw", "仓    位：", "Cw", pkStorePosition, 1, "ckbm"),
        field("gysbm", "厂商编码：", "gysbm", pkSupplier),
        field("djh", "单 据 号：", "Djh"),
        field("zdrbm", "制 单 人：", "Zdrbm"),
        field("pc", "批    次：", "Pc"),
        field("bz", "备    注：", "bz"),
        field("clhh", "材料货号：", "clhh"),
        field("ggxh", "规格型号：", "Ggxh"),
    };
    // The dialog files the type's check box in FChecks under typeKey, next to those of the rows.
    // The key therefore has to differ from the row keys, or it would replace one of them.
    c.typeBox = tbInStore;
    c.typeKey = QStringLiteral("rklx");
    c.typeCaption = QStringLiteral("入库类型：");
    c.typeCheckName = QStringLiteral("chkrklx");
    c.typeBoxName = QStringLiteral("cmbrklx");
    c.presets = true;
    // btnokClick walks this list from the front and stops at the first text CheckCodeRanges
    // returns true for, so the order decides which row is dealt with first. It is independent of
    // the order of the rows.
    c.rangeKeys = {"bmbm", "bmmc", "ckbm", "ckmc", "clbm", "clmc", "gysbm", "ywybm", "zdrbm"};
    return s;
}

// Has the in-store query's rows except that a project row takes the place of the supplier row.
// There are no presets, so the definition ignores its second argument.
TResultSpec OutStoreResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("领料明细查询");
    s.gridKey = QStringLiteral("ckdmx");
    s.chooserCaption = QStringLiteral("选择");
    s.printTitle = QStringLiteral("领料单明细");
    s.drillCaption = QStringLiteral("领料单查询");
    s.drillDateField = QStringLiteral("f_ckrq");
    s.errorMessage = QStringLiteral("查询数据库出错!");
    s.prepareFooter = true;
    // The values are positional: f_dj and f_xmmc have to spell out the third one in order to set
    // the fourth.
    s.columns = {
        {"f_djh", "单据号"},
        {"f_bmbm", "部门编码"},
        {"f_bmmc", "部门名称"},
        {"f_clbm", "材料编码"},
        {"f_clhh", "材料货号"},
        {"f_cltm", "材料条码"},
        {"f_clmc", "材料名称"},
        {"f_ggxh", "规格型号"},
        {"f_clcd", "材料产地"},
        {"f_jldw", "计量单位"},
        {"f_ckrq", "出库日期"},
        {"f_ckbm", "仓库编码"},
        {"f_ckmc", "仓库名称"},
        {"f_cwbm", "仓位编码"},
        {"f_pc", "批次"},
        {"f_sl", "数量", true},
        {"f_dj", "单价", false, false},
        {"f_cb", "成本", true},
        {"f_zdrbm", "制单人编码"},
        {"f_czymc", "制单人名称"},
        {"f_clybm", "材料员编码"},
        {"f_clymc", "材料员名称"},
        {"f_bz", "备注"},
        {"f_bzsl", "标准数量", true},
        {"f_cklxmc", "出库类型名称"},
        {"f_xmmc", "所属项目", false, false},
    };
    s.formats = {{"f_sl", kQty}, {"f_bzsl", kQty}, {"f_dj", kPrice}, {"f_cb", kAmount}};
    // costWithTax is read when the lambda is called, so one spec serves both ways of costing. The
    // lambda's c is the conditions of the run, not the TConditionSpec c declared below.
    s.def = [](const TQueryConditions &c, int) { return query::OutStoreQueryDef(c.costWithTax); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("领料单查询条件");
    c.fields = {
        field("bmbm", "部门编码：", "Bmbm", pkDepartment),
        field("bmmc", "部门名称：", "Bmmc", pkDepartment, 2),
        field("clbm", "材料编码：", "Clbm", pkMaterial),
        field("clmc", "材料名称：", "Clmc", pkMaterial, 2),
        field("ckbm", "仓库编码：", "Ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "Ckmc", pkStoreRoom, 2),
        field("cw", "仓位编码：", "Cw", pkStorePosition, 1, "ckbm"),
        field("ywybm", "材料员码：", "Ywybm", pkMaterialMan),
        field("xmbm", "项目编码：", "xmbm", pkProject),
        field("djh", "单 据 号：", "Djh"),
        field("pc", "批    次：", "Pc"),
        field("zdrbm", "制 单 人：", "Zdrbm"),
        field("bz", "备    注：", "bz"),
        field("clhh", "材料货号：", "clhh"),
        field("ggxh", "规格型号：", "Ggxh"),
    };
    // The type box follows the fifteen rows. At index 15 it gets grid row 7, right half; when the
    // batch row is hidden it moves to index 14, the left half of the same row.
    c.typeBox = tbOutStore;
    c.typeKey = QStringLiteral("cklx");
    c.typeCaption = QStringLiteral("出库类型：");
    c.typeCheckName = QStringLiteral("chkcklx");
    c.typeBoxName = QStringLiteral("cmbCklx");
    // Unlike the in-store list, this one also has the cw row checked for code ranges.
    c.rangeKeys = {"bmbm", "bmmc", "ckbm", "ckmc", "clbm", "clmc", "ywybm", "cw", "zdrbm"};
    return s;
}

// A move involves two store rooms, so the settings that normally rely on the single row ckbm have
// to say which of the two they mean.
TResultSpec MoveStoreResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("移库明细查询");
    s.gridKey = QStringLiteral("ykdmx");
    s.printTitle = QStringLiteral("移库单明细");
    s.drillCaption = QStringLiteral("移库单查询");
    s.drillDateField = QStringLiteral("f_ykrq");
    s.prepareFooter = true;
    s.columns = {
        {"f_djh", "单据号"},
        {"f_clbm", "材料编码"},
        {"f_clhh", "材料货号"},
        {"f_cltm", "材料条码"},
        {"f_clmc", "材料名称"},
        {"f_ggxh", "规格型号"},
        {"f_clcd", "材料产地"},
        {"f_jldw", "计量单位"},
        {"f_yrck", "移入仓库编码"},
        {"f_yrckmc", "移入仓库名称"},
        {"f_ycck", "移出仓库编码"},
        {"f_ycckmc", "移出仓库名称"},
        {"f_yrcw", "移入仓位"},
        {"f_yccw", "移出仓位"},
        {"f_pc", "批次"},
        {"f_sl", "数量"},
        {"f_dj", "单价"},
        {"f_je", "金额", true},
        {"f_zdrbm", "制单人编码"},
        {"f_czymc", "制单人名称"},
        {"f_bz", "备注"},
        {"f_ykrq", "移库日期"},
        {"f_bzsl", "标准数量", true},
    };
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}};
    s.def = [](const TQueryConditions &c, int) { return query::MoveStoreQueryDef(c.costWithTax); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("移库单查询条件");
    // Each position row names the store row of its own side: yccwbm goes with ycckbm and yrcwbm
    // with yrckbm. Swapping the keys would hand the picker the other side's store room.
    c.fields = {
        field("ycckbm", "移出仓库：", "Ycckbm", pkStoreRoom),
        field("yrckbm", "移入仓库：", "Yrckbm", pkStoreRoom),
        field("yccwbm", "移出仓位：", "Yccwbm", pkStorePosition, 1, "ycckbm"),
        field("yrcwbm", "移入仓位：", "Yrcwbm", pkStorePosition, 1, "yrckbm"),
        field("clbm", "材料编码：", "Clbm", pkMaterial),
        field("clmc", "材料名称：", "Clmc", pkMaterial, 2),
        field("djh", "单 据 号：", "Djh"),
        field("pc", "批    次：", "Pc"),
        field("bz", "备    注：", "bz"),
        field("clhh", "材料货号：", "clhh"),
    };
    // The store room moved out of is the one ticked and prefilled for the operator and the one
    // IsStoreRoomAllowed tests on "确定". The default ckbm names no row here, so without this line
    // both steps would be skipped. The store room moved into is not tested by that call.
    c.storeKey = QStringLiteral("ycckbm");
    c.rangeKeys = {"yrckbm", "ycckbm", "yrcwbm", "yccwbm", "clbm", "clmc"};
    // The only spec here that sets this. TodayText then skips the server, so on a desktop with a
    // wrong clock it can return another day than the other dialogs do.
    c.desktopClock = true;
    return s;
}

// Takes its type names from query::ProfitLossTypes instead of the database lists the in-store and
// out-store dialogs use.
TResultSpec ProfitAndLossResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("损溢明细查询");
    s.gridKey = QStringLiteral("sydmx");
    s.printTitle = QStringLiteral("损溢单明细");
    s.drillCaption = QStringLiteral("损溢单查询");
    s.drillDateField = QStringLiteral("f_syrq");
    s.prepareFooter = true;
    // Goes with prepareFooter: the footers are prepared again after a column has been moved, not
    // just after a run.
    s.columnMoved = true;
    s.columns = {
        {"f_djh", "单据号"},    {"f_clbm", "材料编码"},    {"f_clhh", "材料货号"},    {"f_cltm", "材料条码"}, {"f_clmc", "材料名称"},
        {"f_ggxh", "规格型号"}, {"f_clcd", "材料产地"},    {"f_jldw", "计量单位"},    {"f_syrq", "损溢日期"}, {"f_ckbm", "仓库编码"},
        {"f_ckmc", "仓库名称"}, {"f_cwbm", "仓位编码"},    {"f_pc", "批次"},          {"f_sl", "数量"},       {"f_dj", "单价"},
        {"f_je", "金额", true}, {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"}, {"f_bz", "备注"},       {"f_bzsl", "标准数量", true},
    };
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}};
    s.def = [](const TQueryConditions &c, int) { return query::ProfitAndLossQueryDef(c.costWithTax); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("损溢单查询条件");
    c.fields = {
        field("clbm", "材料编码：", "Clbm", pkMaterial),
        field("clmc", "材料名称：", "Clmc", pkMaterial, 2),
        field("ckbm", "仓库编码：", "Ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "Ckmc", pkStoreRoom, 2),
        field("cw", "仓    位：", "Cw", pkStorePosition, 1, "ckbm"),
        field("zdrbm", "制单人码：", "Zdrbm"),
        field("djh", "单 据 号：", "Djh"),
        field("pc", "批    次：", "Pc"),
        field("bz", "备    注：", "bz"),
        field("clhh", "材料货号：", "clhh"),
    };
    // This kind of type box has a label and no check box, so there is no typeKey or typeCheckName
    // to set. chkType stays null, "全选" and "全清" pass the box by, and it starts without a text.
    c.typeBox = tbProfitLoss;
    c.typeCaption = QStringLiteral("   损溢类型：");
    c.typeBoxName = QStringLiteral("cmbSylx");
    c.rangeKeys = {"ckbm", "ckmc", "clbm", "clmc", "zdrbm", "cw"};
    return s;
}

namespace {

// Common start of the three stock-taking queries, which ask for one count date instead of a range.
// countDate on the result and singleDate on the dialog are set as a pair: with singleDate the
// dialog has no end date edit, and code reading edtEndDate would meet a null pointer.
TResultSpec stocktakingSpec()
{
    TResultSpec s;
    s.prepareFooter = true;
    s.columnMoved = true;
    s.countDate = true;
    s.printFooter = false;
    s.conditions.singleDate = true;
    return s;
}

} // namespace

// Its definition takes nothing from the conditions, while the other two stock-taking queries hand
// over the count date. No drill-down caption or date field is set.
TResultSpec BookStockResultSpec()
{
    TResultSpec s = stocktakingSpec();
    s.caption = QStringLiteral("帐面库存查询");
    s.gridKey = QStringLiteral("pdxz");
    s.printTitle = QStringLiteral("帐面库存查询");
    s.filter = true;
    s.prefillFromAccepted = true;
    s.columns = {
        {"f_pdrq", "盘点日期"},
        {"f_ckbm", "仓库编码"},
        {"f_ckmc", "仓库名称"},
        {"f_clbm", "材料编码"},
        {"f_clhh", "材料货号"},
        {"f_cltm", "材料条码"},
        {"f_clmc", "材料名称"},
        {"f_ggxh", "规格型号"},
        {"f_clcd", "材料产地"},
        {"f_jldw1", "计量单位"},
        {"f_zmsl", "帐面数量", true},
        {"f_zmdj", "帐面单价"},
        {"f_zmje", "帐面金额", true},
        {"f_pc", "批次"},
        {"f_spsl", "实盘数量", false, false},
        {"f_spdj", "实盘单价", false, false},
        {"f_spje", "实盘金额", false, false},
        {"f_cwbm", "仓位名称", false, false},
    };
    // The masks cover the book figures alone. The counted columns f_spsl, f_spdj and f_spje have
    // no entry, and both their flags are false.
    s.formats = {{"f_zmsl", kQty}, {"f_zmdj", kPrice}, {"f_zmje", kAmount}};
    s.def = [](const TQueryConditions &, int) { return query::BookStockQueryDef(); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("帐面库存提取查询条件");
    // Without this box cmbscbz stays null in the dialog, so whoever reads the category has to test
    // for it first.
    c.categoryBox = false;
    c.fields = {field("ckbm", "仓库编码：", "Ckbm", pkStoreRoom), field("clbm", "材料编码：", "Clbm", pkMaterial),
                field("clhh", "材料货号：", "clhh")};
    // The clhh row is left out, as it is in the other specs here, so its text goes through without
    // a range check.
    c.rangeKeys = {"ckbm", "clbm"};
    return s;
}

// Of the three stock-taking queries this one alone has a category box and a drill-down, and it
// treats the category specially through the two flags below.
TResultSpec StocktakingResultSpec()
{
    TResultSpec s = stocktakingSpec();
    s.caption = QStringLiteral("盘点表明细查询");
    s.gridKey = QStringLiteral("pdmx");
    s.printTitle = QStringLiteral("盘点表明细");
    s.drillCaption = QStringLiteral("盘点表查询");
    s.drillDateField = QStringLiteral("f_pdrq");
    s.keepCategory = true;
    s.prefillCategory = false;
    s.columns = {
        {"f_pdrq", "盘点日期"},         {"f_ckbm", "连锁店编码"},
        {"f_ckmc", "连锁店名称"},       {"f_clbm", "材料编码"},
        {"f_clhh", "材料货号"},         {"f_cltm", "材料条码"},
        {"f_clmc", "材料名称"},         {"f_ggxh", "规格型号"},
        {"f_clcd", "材料产地"},         {"f_jldw1", "计量单位"},
        {"f_zdrbm", "制单人编码"},      {"f_czymc", "制单人名称"},
        {"f_sl", "盘点数量", true},     {"f_dj", "盘点单价"},
        {"f_je", "盘点金额", true},     {"f_cwbm", "仓位编码", false, false},
        {"f_bz", "备注", false, false}, {"f_djh", "单据号", false, false},
    };
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}};
    // beginDate carries the count date here, because a dialog with singleDate uses edtBeginDate
    // for its only date. The definition is built anew from that date at each call.
    s.def = [](const TQueryConditions &c, int) { return query::StocktakingQueryDef(c.beginDate); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("盘点查询条件");
    c.categoryLabel = QStringLiteral("     查询类别：");
    c.fields = {
        field("ckbm", "  仓库编码：", "Ckbm", pkStoreRoom),
        field("ckmc", "  仓库名称：", "Ckmc", pkStoreRoom, 2),
        field("clbm", "  材料编码：", "Clbm", pkMaterial),
        field("clmc", "  材料名称：", "Clmc", pkMaterial, 2),
        field("zdrbm", "制单人编码：", "Zdrbm"),
        field("zdrmc", "制单人名称：", "Zdrmc"),
        field("clhh", "  材料货号：", "clhh"),
        field("djh", "    单据号：", "Djh"),
        field("bz", "      备注：", "Bz"),
    };
    // "全选" and "全清" leave the bill number and the remark alone.
    c.fields[7].keptByAll = true;
    // The flags are set by position: index 7 is djh and index 8 is bz. A row inserted further up
    // shifts them, and the flags would then land on the wrong rows without any error.
    c.fields[8].keptByAll = true;
    c.rangeKeys = {"ckbm", "ckmc", "clbm", "clmc", "zdrbm", "zdrmc"};
    return s;
}

// Sets book and counted stock side by side and lists the difference in quantity and amount. There
// is no category box and no drill-down.
TResultSpec StocktakingProfitLossResultSpec()
{
    TResultSpec s = stocktakingSpec();
    s.caption = QStringLiteral("盘点损溢明细查询");
    s.gridKey = QStringLiteral("pdsymx");
    s.printTitle = QStringLiteral("盘点损溢明细");
    s.columns = {
        {"f_pdrq", "盘点日期"},       {"f_ckbm", "仓库编码"},       {"f_ckmc", "仓库名称"},
        {"f_cwbm", "仓位"},           {"f_czy", "操作员编码"},      {"f_czymc", "操作员名称"},
        {"f_clbm", "材料编码"},       {"f_clhh", "材料货号"},       {"f_cltm", "材料条码"},
        {"f_clmc", "材料名称"},       {"f_ggxh", "规格型号"},       {"f_clcd", "材料产地"},
        {"f_jldw1", "计量单位"},      {"f_zmsl", "帐面数量", true}, {"f_dj", "单价"},
        {"f_zmje", "帐面金额", true}, {"f_spsl", "实盘数量", true}, {"f_spje", "实盘金额", true},
        {"f_sysl", "损溢数量", true}, {"f_syje", "损溢金额", true},
    };
    // One price column serves the whole line, so there is a single price mask beside three
    // quantity masks and three amount masks.
    s.formats = {{"f_zmsl", kQty},    {"f_spsl", kQty},    {"f_sysl", kQty},   {"f_dj", kPrice},
                 {"f_zmje", kAmount}, {"f_spje", kAmount}, {"f_syje", kAmount}};
    s.def = [](const TQueryConditions &c, int) { return query::StocktakingProfitLossQueryDef(c.beginDate); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("盘点损溢查询条件");
    c.categoryBox = false;
    // The two operator rows have no picker and are typed by hand, yet both are in rangeKeys and
    // accept code lists like the picked rows.
    c.fields = {
        field("clbm", "材料编码：", "Clbm", pkMaterial),
        field("clmc", "材料名称：", "Clmc", pkMaterial, 2),
        field("ckbm", "仓库编码：", "Ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "Ckmc", pkStoreRoom, 2),
        field("czybm", "操作员码：", "Czybm"),
        field("czymc", "操作员名：", "Czymc"),
        field("clhh", "材料货号：", "clhh"),
    };
    c.rangeKeys = {"ckbm", "ckmc", "clbm", "clmc", "czybm", "czymc"};
    return s;
}

namespace {

// The four queries of goods whose invoice and receipt have not met: no store room, no
// drill-down, footers prepared after every "条件" and column move.
TResultSpec goodsSpec(bool opening)
{
    // The callers still have to add captions, grid key, columns, definition and rangeKeys. The
    // opening flag switches three things: which pair of rows comes first, whether there is a
    // category box, and which amount field gets the mask.
    TResultSpec s;
    s.prepareFooter = true;
    s.columnMoved = true;
    s.countDate = false;
    TConditionSpec &c = s.conditions;
    // An empty key matches no row, so the dialog neither prefills the operator's store room nor
    // calls IsStoreRoomAllowed. prefillStore can keep its default because of this.
    c.storeKey.clear();
    // Both pairs are built up front so that the two row orders below use identical rows and cannot
    // drift apart.
    const TConditionField supplier[] = {field("gysbm", "厂商编码：", "gysbm", pkSupplier),
                                        field("gysmc", "厂商名称：", "gysmc", pkSupplier, 2)};
    const TConditionField department[] = {field("bmbm", "部门编码：", "bmbm", pkDepartment),
                                          field("bmmc", "部门名称：", "bmmc", pkDepartment, 2)};
    if (opening)
        c.fields = {department[0], department[1], supplier[0], supplier[1]};
    else
        c.fields = {supplier[0], supplier[1], department[0], department[1]};
    // These three take index 4 to 6 in either order. With a category box it follows at index 7,
    // which is grid row 3, right half.
    c.fields << field("zdrbm", "制单人码：", "zdrbm") << field("zdrmc", "制单人名：", "zdrmc") << field("bz", "备    注：", "bz");
    c.categoryBox = opening;
    c.categoryBoxName = QStringLiteral("cmbcxlb");
    // The masks are fixed here before the caller adds its columns, so those columns must use the
    // same names: f_je for an opening query, f_gjje otherwise, and f_jxsj in both.
    s.formats = {{opening ? "f_je" : "f_gjje", kAmount}, {"f_jxsj", kAmount}};
    return s;
}

// Shared start of the purchase order and the purchase invoice queries. storeKey keeps its default
// ckbm, which matches a row below, so the operator's store room is prefilled and tested. Captions,
// columns, definition and rangeKeys are left to the caller.
TResultSpec purchaseSpec()
{
    TResultSpec s;
    s.prepareFooter = true;
    TConditionSpec &c = s.conditions;
    c.fields = {
        field("gysbm", "厂商编码：", "gysbm", pkSupplier),
        field("gysmc", "厂商名称：", "gysmc", pkSupplier, 2),
        field("clbm", "材料编码：", "clbm", pkMaterial),
        field("clmc", "材料名称：", "clmc", pkMaterial, 2),
        field("ckbm", "仓库编码：", "ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "ckmc", pkStoreRoom, 2),
        field("bmbm", "部门编码：", "bmbm", pkDepartment),
        field("bmmc", "部门名称：", "bmmc", pkDepartment, 2),
        field("djh", "单 据 号：", "djh"),
        field("clybm", "材料员码：", "clybm", pkMaterialMan),
        field("bz", "备    注：", "bz"),
        field("clhh", "材料货号：", "clhh"),
    };
    return s;
}

} // namespace

// goodsSpec(false) puts the supplier rows first and leaves out the category box, so this dialog
// has no cmbscbz.
TResultSpec HalfwayResultSpec()
{
    TResultSpec s = goodsSpec(false);
    s.caption = QStringLiteral("在途明细查询");
    s.gridKey = QStringLiteral("ztcx");
    s.printTitle = QStringLiteral("在途单明细");
    s.columns = {{"f_djh", "单据号"},       {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"}, {"f_djrq", "单据日期"},
                 {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"}, {"f_bmbm", "部门编码"},    {"f_bmmc", "部门名称"},
                 {"f_gjje", "金额", true},  {"f_jxsj", "税金", true},  {"f_bz", "备注"}};
    s.def = [](const TQueryConditions &, int) { return query::HalfwayQueryDef(); };
    s.conditions.caption = QStringLiteral("材料在途查询条件");
    // Follows the order of the rows, suppliers before departments, and covers six of the seven;
    // only the remark is left out.
    s.conditions.rangeKeys = {"gysbm", "gysmc", "bmbm", "bmmc", "zdrbm", "zdrmc"};
    return s;
}

// Has the same condition rows as the query for goods on the way. The maker can be asked for by
// name through zdrmc, although the columns show only the code f_zdrbm.
TResultSpec TempEstimateResultSpec()
{
    TResultSpec s = goodsSpec(false);
    s.caption = QStringLiteral("暂估明细查询");
    s.gridKey = QStringLiteral("zgcx");
    s.printTitle = QStringLiteral("暂估单明细");
    s.columns = {{"f_djh", "单据号"},          {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"}, {"f_djrq", "单据日期"},
                 {"f_zdrbm", "制单人编码"},    {"f_bmbm", "部门编码"},    {"f_bmmc", "部门名称"},    {"f_gjje", "金额", true},
                 {"f_jxsj", "进项税金", true}, {"f_bz", "备注"}};
    s.def = [](const TQueryConditions &, int) { return query::TempEstimateQueryDef(); };
    s.conditions.caption = QStringLiteral("暂估查询条件");
    s.conditions.rangeKeys = {"gysbm", "gysmc", "bmbm", "bmmc", "zdrbm", "zdrmc"};
    return s;
}

// goodsSpec(true) puts the department rows first, adds the category box and sets the mask on f_je,
// which is why the amount column is f_je here and not f_gjje.
TResultSpec InitHalfwayResultSpec()
{
    TResultSpec s = goodsSpec(true);
    s.caption = QStringLiteral("在途材料初始化查询");
    s.gridKey = QStringLiteral("ztclcshcx");
    s.printTitle = QStringLiteral("在途材料初始化");
    s.columns = {{"f_djh", "单据号"},       {"f_cshrq", "初始化日期"},    {"f_bmbm", "部门编码"},    {"f_bmmc", "部门名称"},
                 {"f_jhfph", "进货发票号"}, {"f_fprq", "发票日期"},       {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"},
                 {"f_je", "金额", true},    {"f_jxsj", "进项税金", true}, {"f_bz", "备注"},          {"f_zdrbm", "制单人编码"},
                 {"f_czymc", "制单人名称"}};
    s.def = [](const TQueryConditions &, int) { return query::InitHalfwayQueryDef(); };
    s.conditions.caption = QStringLiteral("在途材料初始化查询条件");
    // Just the department and supplier rows go through CheckCodeRanges here. The opening query of
    // estimated goods lists the two maker rows as well, so the lists are not interchangeable.
    s.conditions.rangeKeys = {"bmbm", "bmmc", "gysbm", "gysmc"};
    return s;
}

// Differs from the opening query of goods on the way mainly in the document it refers to: receipt
// number and date (f_rkdh, f_rkdrq) stand where that one has the invoice number and date.
TResultSpec InitTempEstimateResultSpec()
{
    TResultSpec s = goodsSpec(true);
    s.caption = QStringLiteral("暂估材料初始化查询");
    s.gridKey = QStringLiteral("zgclcshmx");
    s.printTitle = QStringLiteral("暂估材料初始化明细");
    s.columns = {{"f_djh", "单据号"},      {"f_cshrq", "初始化日期"},    {"f_bmbm", "部门编码"},    {"f_bmmc", "部门名称"},
                 {"f_rkdh", "入库单号"},   {"f_rkdrq", "入库单日期"},    {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"},
                 {"f_je", "金额", true},   {"f_jxsj", "进项税金", true}, {"f_bz", "备注"},          {"f_zdrbm", "制单人编码"},
                 {"f_czymc", "制单人名称"}};
    s.def = [](const TQueryConditions &, int) { return query::InitTempEstimateQueryDef(); };
    s.conditions.caption = QStringLiteral("暂估材料初始化查询条件");
    s.conditions.rangeKeys = {"bmbm", "bmmc", "gysbm", "gysmc", "zdrbm", "zdrmc"};
    return s;
}

// Condition keys need not match column names: the department is asked for under bmbm but shown
// from f_fkbm. The key is what the dialog files the row under, the field name what the grid shows.
TResultSpec PaymentResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("付款单明细查询");
    s.gridKey = QStringLiteral("fkdmx");
    s.printTitle = QStringLiteral("付款单明细");
    s.drillCaption = QStringLiteral("付款单查询");
    s.drillDateField = QStringLiteral("f_djrq");
    s.prepareFooter = true;
    s.columnMoved = true;
    s.keepCategory = true;
    s.columns = {{"f_djh", "单据号"},       {"f_djrq", "单据日期"},    {"f_fkbm", "部门编码"}, {"f_bmmc", "部门名称"},
                 {"f_fkjbr", "业务员编码"}, {"f_clymc", "业务员名称"}, {"f_fkyh", "付款银行"}, {"f_fkzh", "付款帐号"},
                 {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"}, {"f_skyh", "收款银行"}, {"f_skzh", "收款帐号"},
                 {"f_zdr", "制单人编码"},   {"f_czymc", "制单人名称"}, {"f_fkfs", "付款方式"}, {"f_fkje", "金额", true},
                 {"f_fkzl", "付款种类"},    {"f_bz", "备注"}};
    s.formats = {{"f_fkje", kAmount}};
    s.def = [](const TQueryConditions &, int) { return query::PaymentQueryDef(); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("付款单查询条件");
    // A payment has no store row, so the key is emptied to make plain that no store room is
    // prefilled or tested.
    c.storeKey.clear();
    c.fields = {
        field("gysbm", "厂商编码：", "gysbm", pkSupplier),
        field("gysmc", "厂商名称：", "gysmc", pkSupplier, 2),
        field("bmbm", "部门编码：", "bmbm", pkDepartment),
        field("bmmc", "部门名称：", "bmmc", pkDepartment, 2),
        field("skyh", "收款银行：", "skyh"),
        field("skzh", "收款帐号：", "skzh"),
        field("djh", "单 据 号：", "djh"),
        field("clybm", "材料员名：", "clybm", pkMaterialMan),
        field("bz", "备    注：", "bz"),
    };
    // Coded boxes have no check box and are filed in FCoded, so "全选" and "全清" do not touch them.
    // They follow the nine rows: index 9 is grid row 4, right half, index 10 is row 5, left half,
    // and the category box takes index 11 beside it.
    c.codedBoxes = {{QStringLiteral("fkfs"), QStringLiteral("   付款方式："), QStringLiteral("cmbfkfs"), query::PaymentMethods()},
                    {QStringLiteral("fklx"), QStringLiteral("   付款类型："), QStringLiteral("cmbfklx"), query::PaymentKinds()}};
    c.rangeKeys = {"gysbm", "gysmc", "bmbm", "bmmc"};
    return s;
}

// Adds the order's own columns, order date and arrival date, to the shared purchase rows. Drilling
// down goes by the order date f_ddrq.
TResultSpec IndentBillResultSpec()
{
    TResultSpec s = purchaseSpec();
    s.caption = QStringLiteral("采购单明细查询");
    s.gridKey = QStringLiteral("cgdmx");
    s.printTitle = QStringLiteral("采购订单明细");
    s.drillCaption = QStringLiteral("采购单查询");
    s.drillDateField = QStringLiteral("f_ddrq");
    s.columns = {{"f_djh", "单据号"},       {"f_gysbm", "供应商编码"},    {"f_gysmc", "供应商名称"}, {"f_ddrq", "订单日期"},
                 {"f_dhrq", "到货日期"},    {"f_ckbm", "仓库编码"},       {"f_ckmc", "仓库名称"},    {"f_bmbm", "部门编码"},
                 {"f_bmmc", "部门名称"},    {"f_clbm", "材料编码"},       {"f_clhh", "材料货号"},    {"f_cltm", "材料条码"},
                 {"f_clmc", "材料名称"},    {"f_ggxh", "规格型号"},       {"f_clcd", "材料产地"},    {"f_jldw", "计量单位"},
                 {"f_sl", "数量", true},    {"f_bzsl", "标准数量", true}, {"f_dj", "单价"},          {"f_je", "金额", true},
                 {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"},    {"f_ywybm", "业务员编码"}, {"f_clymc", "业务员名称"},
                 {"f_bz", "备注"}};
    // Quantity and standard quantity share one decimal kind, so a change to that setting shows in
    // both columns.
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}, {"f_bzsl", kQty}};
    s.def = [](const TQueryConditions &, int) { return query::IndentBillQueryDef(); };
    s.conditions.caption = QStringLiteral("采购订单查询条件");
    // Checks the supplier rows first, while the invoice query begins with the store rows. Both
    // lists hold the same nine keys; djh, bz and clhh are in neither.
    s.conditions.rangeKeys = {"gysbm", "gysmc", "ckbm", "ckmc", "bmbm", "bmmc", "clbm", "clmc", "clybm"};
    return s;
}

// Close to the purchase order query, with the document date f_djrq in place of the two order dates
// and an input tax column added.
TResultSpec BuyInvoiceResultSpec()
{
    TResultSpec s = purchaseSpec();
    s.caption = QStringLiteral("进货发票明细查询");
    s.gridKey = QStringLiteral("jhfpmx");
    s.printTitle = QStringLiteral("进货发票明细");
    s.drillCaption = QStringLiteral("进货发票查询");
    s.drillDateField = QStringLiteral("f_djrq");
    // Set here and not in purchaseSpec, because the purchase order query leaves it at its default.
    // Moving it there would change both windows.
    s.columnMoved = true;
    s.columns = {{"f_djh", "单据号"},       {"f_gysbm", "供应商编码"},    {"f_gysmc", "供应商名称"},
                 {"f_djrq", "单据日期"},    {"f_ckbm", "仓库编码"},       {"f_ckmc", "仓库名称"},
                 {"f_bmbm", "部门编码"},    {"f_bmmc", "部门名称"},       {"f_clbm", "材料编码"},
                 {"f_clhh", "材料货号"},    {"f_cltm", "材料条码"},       {"f_clmc", "材料名称"},
                 {"f_ggxh", "规格型号"},    {"f_clcd", "材料产地"},       {"f_jldw", "计量单位"},
                 {"f_sl", "数量", true},    {"f_bzsl", "标准数量", true}, {"f_dj", "单价"},
                 {"f_je", "金额", true},    {"f_jxsj", "进项税金", true}, {"f_zdrbm", "制单人编码"},
                 {"f_czymc", "制单人名称"}, {"f_ywybm", "业务员编码"},    {"f_clymc", "业务员名称"},
                 {"f_bz", "备注"}};
    s.formats = {{"f_sl", kQty}, {"f_dj", kPrice}, {"f_je", kAmount}, {"f_bzsl", kQty}, {"f_jxsj", kAmount}};
    s.def = [](const TQueryConditions &, int) { return query::BuyInvoiceQueryDef(); };
    s.conditions.caption = QStringLiteral("进货发票查询条件");
    s.conditions.rangeKeys = {"ckbm", "ckmc", "gysbm", "gysmc", "bmbm", "bmmc", "clbm", "clmc", "clybm"};
    return s;
}

// Has the same seven rows as goodsSpec(true) but is written out by itself, as its one amount is
// f_yfje and there is no tax column; the masks set in goodsSpec would not fit.
TResultSpec InitPaymentResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("应付帐款初始化查询");
    s.gridKey = QStringLiteral("yfzkcshcx");
    s.printTitle = QStringLiteral("应付帐款初始化明细");
    s.prepareFooter = true;
    s.columnMoved = true;
    s.columns = {{"f_djh", "单据号"},       {"f_cshrq", "初始化日期"}, {"f_bmbm", "部门编码"},   {"f_bmmc", "部门名称"},
                 {"f_gysbm", "供应商编码"}, {"f_gysmc", "供应商名称"}, {"f_yfje", "金额", true}, {"f_bz", "备注"},
                 {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"}};
    s.formats = {{"f_yfje", kAmount}};
    s.def = [](const TQueryConditions &, int) { return query::InitPaymentQueryDef(); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("应付帐款初始化查询条件");
    // None of the rows is a store room, so prefilling and the store test are switched off through
    // the empty key.
    c.storeKey.clear();
    c.categoryBoxName = QStringLiteral("cmbcxlb");
    c.fields = {
        field("bmbm", "部门编码：", "bmbm", pkDepartment),
        field("bmmc", "部门名称：", "bmmc", pkDepartment, 2),
        field("gysbm", "厂商编码：", "gysbm", pkSupplier),
        field("gysmc", "厂商名称：", "gysmc", pkSupplier, 2),
        field("zdrbm", "制单人码：", "zdrbm"),
        field("zdrmc", "制单人名：", "zdrmc"),
        field("bz", "备    注：", "bz"),
    };
    c.rangeKeys = {"bmbm", "bmmc", "gysbm", "gysmc", "zdrbm", "zdrmc"};
    return s;
}

// The store room row is here but starts empty: the operator's store room is not proposed, yet
// still tested on "确定".
TResultSpec InitStockResultSpec()
{
    TResultSpec s;
    s.caption = QStringLiteral("材料库存初始化查询");
    s.gridKey = QStringLiteral("clkccshcx");
    s.printTitle = QStringLiteral("材料库存初始化明细");
    s.prepareFooter = true;
    s.columns = {{"f_djh", "单据号"},       {"f_cshrq", "初始化日期"},    {"f_ckbm", "仓库编码"}, {"f_ckmc", "仓库名称"},
                 {"f_cwbm", "仓位编码"},    {"f_clbm", "材料编码"},       {"f_clhh", "材料货号"}, {"f_cltm", "材料条码"},
                 {"f_clmc", "材料名称"},    {"f_ggxh", "规格型号"},       {"f_clcd", "材料产地"}, {"f_jldw", "计量单位"},
                 {"f_pc", "批次"},          {"f_bzsl", "标准数量", true}, {"f_sl", "数量", true}, {"f_dj", "单价"},
                 {"f_je", "金额", true},    {"f_rkrq", "入库日期"},       {"f_scrq", "生产日期"}, {"f_bzq", "保质期"},
                 {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"}};
    s.formats = {{"f_je", kAmount}, {"f_bzsl", kQty}, {"f_sl", kQty}, {"f_dj", kPrice}};
    s.def = [](const TQueryConditions &, int) { return query::InitStockQueryDef(); };
    TConditionSpec &c = s.conditions;
    c.caption = QStringLiteral("材料库存初始化查询条件");
    // Turns off the prefilling alone. storeKey keeps its default ckbm, so btnokClick still passes
    // that row to IsStoreRoomAllowed. Emptying storeKey instead would drop the test too.
    c.prefillStore = false;
    c.categoryBoxName = QStringLiteral("cmbcxlb");
    // The position row cwbm has neither a picker nor a store key, unlike the position rows of the
    // in-store, out-store and move queries, so its code is typed by hand.
    c.fields = {
        field("ckbm", "仓库编码：", "ckbm", pkStoreRoom),
        field("ckmc", "仓库名称：", "ckmc", pkStoreRoom, 2),
        field("cwbm", "仓位编码：", "cwbm"),
        field("clbm", "材料编码：", "clbm", pkMaterial),
        field("clmc", "材料名称：", "clmc", pkMaterial, 2),
        field("zdrmc", "制单人名：", "zdrmc"),
        field("zdrbm", "制单人码：", "zdrbm"),
        field("clhh", "材料货号：", "clhh"),
    };
    // The list has zdrbm before zdrmc although the rows stand the other way round; only the order
    // of checking depends on it.
    c.rangeKeys = {"ckbm", "ckmc", "clbm", "clmc", "cwbm", "zdrbm", "zdrmc"};
    return s;
}
