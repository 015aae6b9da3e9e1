/*
 * Holds the main menu as one flat table and turns it into Qt menus. Small row makers fill the
 * table, where nesting is given only by a row's depth and position, and two accessors build their
 * lists once and share them read-only. BuildMainMenu walks the rows in order with a stack of open
 * menus, makes the menus and separators itself and asks the caller's factory for the actions.
 * Lookup by name searches the menu rows first, then the list of actions that no menu shows.
 */
#include "frm_MDIMainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using K = TMainMenuItem;

// Menu rows carry no name, so the QMenu made from them gets an empty object name. Captions go
// through fromUtf8 because they hold Chinese text, so the source has to stay UTF-8.
TMainMenuItem menu(int depth, const char *caption, bool hidden = false)
{
    return {depth, K::Menu, QString::fromUtf8(caption), QString(), QString(), hidden, QString()};
}

TMainMenuItem sep(int depth)
{
    return {depth, K::Separator, QStringLiteral("-"), QString(), QString(), false, QString()};
}

// The caption is more than display text: the rights window makes a tree node of it and matches it
// with the operator's stored rights, so rewording one changes what is matched. A toolCaption left
// out becomes an empty string.
TMainMenuItem cmd(int depth, const char *caption, const char *name, const char *opener, const char *toolCaption = nullptr)
{
    return {depth,
            K::Command,
            QString::fromUtf8(caption),
            QString::fromLatin1(name),
            QString::fromLatin1(opener),
            false,
            toolCaption ? QString::fromUtf8(toolCaption) : QString()};
}

// The needs argument goes into the opener field, so opener is filled for "ReConnectedAction" but
// empty for "ExitAction"; code that reads opener has to look at kind as well.
TMainMenuItem own(int depth, const char *caption, const char *name, const char *needs = nullptr, const char *toolCaption = nullptr)
{
    return {depth,
            K::Own,
            QString::fromUtf8(caption),
            QString::fromLatin1(name),
            needs ? QString::fromLatin1(needs) : QString(),
            false,
            toolCaption ? QString::fromUtf8(toolCaption) : QString()};
}

TMainMenuItem plain(int depth, const char *caption, const char *name, bool hidden = false)
{
    return {depth, K::Plain, QString::fromUtf8(caption), QString::fromLatin1(name), QString(), hidden, QString()};
}

// A row belongs to the nearest menu above it whose depth is one less, so moving a row can move it
// to another menu. The order of the depth 1 menus matters elsewhere too: the rights window leaves
// out the first and the last two by position. A new menu after "帮助(&H)" would bring "窗口(&W)" into
// the rights tree and stay out of it itself.
QList<TMainMenuItem> buildItems()
{
    return {
        menu(1, "我的操作(&O)"),
        own(2, "开始我的操作", "StartMyWorkAction"),
        own(2, "结束我的操作", "EndMyWorkAction", nullptr, "结束操作"),
        sep(2),
        plain(2, "新建核算单位", "N159"),
        plain(2, "删除本单位帐套", "N160"),
        sep(2),
        own(2, "重新连接数据库", "ReConnectedAction", "OpenReconnectForm"),
        sep(2),
        own(2, "修改我的口令", "ChangePassWordAction"),
        sep(2),
        own(2, "退出本系统", "ExitAction", nullptr, "退出系统"),

        menu(1, "材料采购(&I)"),
        menu(2, "材料采购订单"),
        cmd(3, "采购订单录入", "IndentInputAction", "OpenIndentInputForm", "采购订单"),
        cmd(3, "采购订单查询", "IndentQueryAction", "OpenIndentQueryForm"),
        sep(3),
        cmd(3, "采购单明细查询", "IndentBillSearchAction", "OpenIndentBillSearchForm"),
        sep(2),
        menu(2, "材料入库处理"),
        cmd(3, "入库单录入", "InStoreBillAction", "OpenInStoreBillForm", "入库单"),
        cmd(3, "入库单查询", "InStoreBillSearchAction", "OpenInStoreBillSearchForm"),
        sep(3),
        cmd(3, "入库明细查询", "InStoreSearchAction", "OpenInStoreSearchForm"),
        menu(2, "进货发票处理"),
        cmd(3, "进货发票录入", "StockInvoiceInputAction", "OpenStockInvoiceInputForm", "进货发票"),
        cmd(3, "进货发票查询", "StockInvoiceQueryAction", "OpenStockInvoiceQueryForm"),
        sep(3),
        cmd(3, "进货发票明细查询", "BuyInvoiceSearchAction", "OpenBuyInvoiceSearchForm"),
        sep(2),
        cmd(2, "在途暂估勾兑", "TickoffAction", "OpenTickoffForm"),
        sep(2),
        cmd(2, "在途明细查询", "HalfwaySearchAction", "OpenHalfwaySearchForm"),
        cmd(2, "暂估明细查询", "TempEstimateSearchAction", "OpenTempEstimateSearchForm"),

        menu(1, "往来管理(&C)"),
        menu(2, "付款处理"),
        cmd(3, "付款单录入", "PaymentBillInputAction", "OpenPaymentBillInputForm", "付款单"),
        cmd(3, "付款单查询", "PaymentBillQueryAction", "OpenPaymentBillQueryForm"),
        sep(3),
        cmd(3, "付款单明细查询", "PaymentSearchAction", "OpenPaymentSearchForm"),
        sep(2),
        cmd(2, "应付帐款明细帐", "PayableDetailAccountAction", "OpenPayableDetailAccountForm"),

        menu(1, "库存管理(&S)"),
        menu(2, "部门领料处理"),
        cmd(3, "领料单录入", "OutStoreBillAction", "OpenOutStoreBillForm", "领料单"),
        cmd(3, "领料单查询", "OutStoreBillSearchAction", "OpenOutStoreBillSearchForm"),
        sep(3),
        cmd(3, "领料明细查询", "OutStoreSearchAction", "OpenOutStoreSearchForm"),
        menu(2, "材料移库处理"),
        cmd(3, "移库单录入", "MoveBillAction", "OpenMoveBillForm", "移库单"),
        cmd(3, "移库单查询", "MoveBillSearchAction", "OpenMoveBillSearchForm"),
        sep(3),
        cmd(3, "移库明细查询", "MoveStoreSearchAction", "OpenMoveStoreSearchForm"),
        menu(2, "材料损溢处理"),
        cmd(3, "损溢单录入", "ProfitLossBillAction", "OpenProfitLossBillForm", "损溢单"),
        cmd(3, "损溢单查询", "ProfitLossBillSearchAction", "OpenProfitLossBillSearchForm"),
        sep(3),
        cmd(3, "损溢明细查询", "ProfitAndLossSearchAction", "OpenProfitAndLossSearchForm"),
        sep(2),
        menu(2, "库存盘点处理"),
        cmd(3, "帐面库存提取", "StocktakingDownloadAction", "OpenStocktakingDownloadForm"),
        cmd(3, "帐面库存查询  ", "StocktakingDownloadSearchAction", "OpenStocktakingDownloadSearchForm"),
        sep(3),
        cmd(3, "盘点表录入", "MaterialInventoryAction", "OpenMaterialInventoryForm"),
        cmd(3, "盘点表查询", "InventoryBillSearchAction", "OpenInventoryBillSearchForm"),
        cmd(3, "盘点表明细查询", "StocktakingSearchAction", "OpenStocktakingSearchForm"),
        sep(3),
        cmd(3, "盘点核对处理", "CheckInventoryAction", "OpenCheckInventoryForm"),
        cmd(3, "盘点损溢明细查询", "StocktakingProfitAndLossSearchAction", "OpenStocktakingProfitAndLossSearchForm"),
        sep(3),
        cmd(3, "自动调整库存损溢", "InventoryMoveProLossAction", "OpenInventoryMoveProLossForm"),
        sep(2),
        cmd(2, "库存材料查询", "StoreSearchAction", "OpenStoreSearchForm"),
        sep(2),
        cmd(2, "材料库存明细帐", "GoodsDetailAccountAction", "OpenGoodsDetailAccountForm", "库存帐"),

        // The contract commands are reached from the navigation window only.
        menu(1, "合同管理(&B) ", true),
        cmd(2, "合同模板管理", "TemplateManagementAction", "OpenTemplateManagement"),
        cmd(2, "合同制作", "ContractsAction", "OpenContractsWindow"),
        sep(2),
        cmd(2, "合同查询", "ContractQueryAction", "OpenContractQuery"),

        menu(1, "统计报表(&R)"),
        cmd(2, "材料进出存统计", "JCCStatAction", "OpenJCCStatForm"),
        sep(2),
        cmd(2, "部门领料统计", "DepartGetStatAction", "OpenDepartGetStatForm", "领用统计"),
        sep(2),
        cmd(2, "应付帐款统计", "PayableStatAction", "OpenPayableStatForm"),
        sep(2),
        cmd(2, "最高库存预警", "TopStockWarningAction", "OpenTopStockWarningForm"),
        cmd(2, "最低库存预警", "BottomStockWarningAction", "OpenBottomStockWarningForm"),
        sep(2),
        cmd(2, "保质期预警", "QualityAssureWarningAction", "OpenQualityAssureWarningForm"),
        sep(2),
        menu(2, "自动生成凭证"),
        cmd(3, "财务系统路径设置", "FinancingPathSetupAction", "OpenFinancingPathSetupForm"),
        cmd(3, "会计科目设置", "AccountantSubjectSetupAction", "OpenAccountantSubjectSetupForm"),
        sep(3),
        cmd(3, "会计凭证制作", "ConvertToVoucherAction", "OpenConvertToVoucherForm"),
        sep(2),
        menu(2, "图表分析"),
        cmd(3, "材料进出存分析", "StockChartAction", "OpenStockChartForm"),
        sep(3),
        cmd(3, "应付帐款分析", "PayableChartAction", "OpenPayableChartForm"),
        sep(2),
        menu(2, "数据通讯"),
        cmd(3, "总部数据通讯", "HeadOfficeComAction", "OpenHeadOfficeComForm"),
        cmd(3, "分仓库数据通讯", "BranchComAction", "OpenBranchComForm"),

        menu(1, "基础档案(&A)"),
        menu(2, "材料档案管理"),
        cmd(3, "材料档案编辑", "MaterialArchivesAction", "OpenMaterialArchivesForm"),
        cmd(3, "材料档案浏览", "ScanMaterialAction", "OpenScanMaterialForm"),
        sep(3),
        cmd(3, "材料套件档案", "SetMealArchivesAction", "OpenSetMealArchivesForm"),
        sep(2),
        cmd(2, "供应商档案管理", "GoodsSupplierArchivesAction", "OpenGoodsSupplierArchivesForm"),
        sep(2),
        cmd(2, "部门档案管理", "DepartmentArchivesAction", "OpenDepartmentArchivesForm"),
        cmd(2, "仓库档案管理", "StoreRoomArchivesAction", "OpenStoreRoomArchivesForm"),
        cmd(2, "仓位档案管理", "StoreRoomPositionAction", "OpenStoreRoomPositionForm"),
        sep(2),
        cmd(2, "材料员档案管理", "MaterialManArchivesAction", "OpenMaterialManArchivesForm"),
        sep(2),
        cmd(2, "入库类型维护", "InStoreRoomStyleAction", "OpenInStoreRoomStyleForm"),
        cmd(2, "出库类型维护", "OutStoreRoomStyleAction", "OpenOutStoreRoomStyleForm"),
        sep(2),
        cmd(2, "项目成本档案", "ItemCostArchivesAction", "OpenItemCostArchivesForm"),

        menu(1, "系统维护(&M)"),
        cmd(2, "操作员管理", "OperatorManagementAction", "OpenOperatorManagement"),
        cmd(2, "操作日志查询", "LogSearchAction", "OpenLogSearchForm"),
        sep(2),
        cmd(2, "系统参数设置", "SysMsgAction", "OpenSysMsgForm"),
        menu(2, "打印方案设计"),
        cmd(3, "打印单据设计", "BillLayoutDesignAction", "OpenBillLayoutDesign"),
        sep(3),
        cmd(3, "打印方案导出", "ExportPrintSchemeAction", "OpenExportPrintSchemeForm"),
        cmd(3, "打印方案导入", "InportPrintSchemeAction", "OpenInportPrintSchemeForm"),
        sep(2),
        menu(2, "数据备份与恢复"),
        cmd(3, "数据备份", "DataBackupAction", "OpenDataBackupForm"),
        cmd(3, "数据恢复", "DataRestoreAction", "OpenDataRestoreForm"),
        sep(2),
        cmd(2, "系统结转下期", "CarryOverAction", "OpenCarryOverForm"),
        cmd(2, "结转期查询", "CarryOverSearchAction", "OpenCarryOverSearchForm"),
        sep(2),
        menu(2, "系统数据初始化"),
        cmd(3, "材料库存初始化", "StockGoodsInitAction", "OpenStockGoodsInitForm"),
        sep(3),
        cmd(3, "暂估材料初始化", "ValuationGoodsInitAction", "OpenValuationGoodsInitForm"),
        cmd(3, "在途材料初始化", "InTransitGoodsInitAction", "OpenInTransitGoodsInitForm"),
        sep(3),
        cmd(3, "应付帐款初始化", "DuesInitAction", "OpenDuesInitForm"),
        menu(2, "初始化数据查询"),
        cmd(3, "材料库存初始化查询", "InitStockSearchAction", "OpenInitStockSearchForm"),
        sep(3),
        cmd(3, "暂估材料初始化查询", "InitTempEstimateSearchAction", "OpenInitTempEstimateSearchForm"),
        cmd(3, "在途材料初始化查询", "InitHalfwaySearchAction", "OpenInitHalfwaySearchForm"),
        sep(3),
        cmd(3, "应付帐款初始化查询", "InitPaymentSearchAction", "OpenInitPaymentSearchForm"),
        sep(2),
        menu(2, "系统工具箱"),
        cmd(3, "数据重新登账", "AfreshAccountAction", "OpenAfreshAccountForm"),
        sep(3),
        cmd(3, "清除数据", "ClearOldDataAction", "OpenClearOldDataForm"),

        menu(1, "窗口(&W)"),
        plain(2, "层叠窗口", "WindowCascadeItem"),
        plain(2, "水平平铺", "WindowTileHorizontalItem"),
        plain(2, "垂直平铺", "WindowTileVerticalItem"),
        plain(2, "全部最小化", "WindowMinimizeAllItem", true),
        plain(2, "关闭窗口", "WindowCloseItem", true),

        menu(1, "帮助(&H)"),
        plain(2, "帮助", "HelpItem"),
        sep(2),
        own(2, "关于...", "AboutAction", "OpenAboutBox"),
        plain(2, "反馈信息", "N161"),
    };
}

} // namespace

const QList<TMainMenuItem> &MainMenuItems()
{
    // Built on the first call, and only once even if threads call together. The list is const and
    // lives until the program ends, so pointers to its items stay valid.
    static const QList<TMainMenuItem> items = buildItems();
    return items;
}

// Depth 0 marks rows that belong to no menu; BuildMainMenu does not read this list. The last two
// rows have an empty opener, so a Command row alone is no proof that an opener exists.
const QList<TMainMenuItem> &UnshownMainActions()
{
    static const QList<TMainMenuItem> items = {
        cmd(0, "操作员档案管理", "OperatorArchivesAction", "OpenOperatorArchivesForm"),
        cmd(0, "收款单录入", "GatheringBillInputAction", "OpenGatheringBillInputForm"),
        cmd(0, "收款单查询", "GatheringBillQueryAction", "OpenGatheringBillQueryForm"),
        cmd(0, "收款单明细查询", "GatheringSearchAction", ""),
        cmd(0, "应收帐款明细帐", "ReceivableDetailAccountAction", ""),
    };
    return items;
}

// Names are compared exactly, case included. The pointer refers into the static lists, so the
// caller must not delete it.
const TMainMenuItem *FindMainMenuItem(const QString &name)
{
    // Menus and separators have empty names, so without this test an empty name would return the
    // first row, the menu "我的操作(&O)".
    if (name.isEmpty())
        return nullptr;
    // item has to be a reference: the address of a copy would dangle after the return.
    for (const TMainMenuItem &item : MainMenuItems())
        if (item.name == name)
            return &item;
    for (const TMainMenuItem &item : UnshownMainActions())
        if (item.name == name)
            return &item;
    return nullptr;
}

// Adds to what the bar already holds and clears nothing, so a second call on the same bar would
// double the menus. bar must not be null. A submenu is owned by its parent menu, a top-level menu
// by the bar, and the factory is handed the parent menu as owner for its action.
void BuildMainMenu(QMenuBar *bar, const MenuActionFactory &makeAction)
{
    // The menu open at each depth; depth 0 is the bar itself.
    QList<QMenu *> open;
    // The null entry stands for the bar and makes index and depth agree: open[1] is the current
    // top-level menu, open[2] the menu inside it.
    open.append(nullptr);
    for (const TMainMenuItem &item : MainMenuItems()) {
        // Closes the menus that are as deep as this item or deeper. With "材料采购(&I)" and "材料采购订单"
        // open the list has size 3: a depth 3 command keeps it, a depth 2 separator cuts it to 2,
        // and the next depth 1 menu cuts it to 1, the bar's entry.
        while (open.size() > item.depth)
            open.removeLast();
        // value() gives null outside the list as well, so an item that skips a level finds no
        // parent instead of reading past the end.
        QMenu *parentMenu = open.value(item.depth - 1);
        if (item.kind == TMainMenuItem::Menu) {
            QMenu *m = parentMenu ? parentMenu->addMenu(item.caption) : bar->addMenu(item.caption);
            m->setObjectName(item.name);
            // A menu's entry in its parent is its menuAction, so that is what gets hidden. The
            // commands under a hidden menu are still made and keep their own visible state.
            m->menuAction()->setVisible(!item.hidden);
            // Comes after the trimming above, which leaves exactly depth entries when no level is
            // skipped, so the new menu lands at the index equal to its depth.
            open.append(m);
            continue;
        }
        // Only menus can sit directly on the bar; a depth 1 command or separator would be dropped
        // here.
        if (!parentMenu)
            continue;
        if (item.kind == TMainMenuItem::Separator) {
            parentMenu->addSeparator();
            continue;
        }
        // Calling an empty std::function would throw, hence the test. The factory may also return
        // null for an item to get the plain action below.
        QAction *action = makeAction ? makeAction(item, parentMenu) : nullptr;
        if (!action) {
            action = new QAction(item.caption, parentMenu);
            action->setObjectName(item.name);
        }
        // Only hides and never shows, so an action that the factory has hidden itself stays
        // hidden.
        if (item.hidden)
            action->setVisible(false);
        parentMenu->addAction(action);
    }
}
