/*
 * Runs the department requisition, stock limit and shelf-life searches and shows their results. A
 * dialog's input is kept in its window by TakeConditions and put back by FillDialog where the
 * window has settings beyond the ordinary condition rows. Run then copies the saved values into
 * the condition struct of its search and passes the call to RunSearch as a closure, with a handler
 * for failure. The requisition window rearranges its columns and total after a successful run, and
 * the two stock limit windows are one template instantiated twice.
 */
#include "frm_StockWarningWindows.h"

#include "DBGridEh.h"
#include "MsgBox.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

using namespace stats;

namespace {

const QString kMakerTwelve = QStringLiteral("制表            ");

// "查询出错" with the caption the window gives it and a warning icon.
std::function<void(const QString &)> queryFailed(const QString &caption)
{
    // The database's own text is dropped in favour of the fixed message. The caption is captured
    // by value because the handler is used after this function has returned.
    return [caption](const QString &) { mv::showWarning(QStringLiteral("查询出错"), caption); };
}

// Works on its own copy and returns it, so a column can be adjusted in place inside a column list.
TStatColumn align(TStatColumn c, Qt::Alignment a)
{
    c.alignment = a;
    return c;
}

// Replaces the mask the column came with by a given one, again on a copy, so the configured
// decimals no longer decide how it is shown.
TStatColumn fixedMask(TStatColumn c, const QString &mask)
{
    c.mask = mask;
    return c;
}

} // namespace

// --- department requisitions -----------------------------------------------------------------

TfrmDepartGetStatCondition::TfrmDepartGetStatCondition(QWidget *parent)
    : TfrmStatCondition(
        QStringLiteral("部门领料统计查询条件"),
        {{QStringLiteral("Bmbm"), QStringLiteral("部门编码："), TStatPicker::DepartmentCode, QStringLiteral("btnDepartNoHelp")},
         {QStringLiteral("Bmmc"), QStringLiteral("部门名称："), TStatPicker::DepartmentName, QStringLiteral("btnDepartNameHelp")},
         statrows::MaterialCode(),
         statrows::MaterialName(),
         statrows::StoreCode(),
         statrows::StoreName(),
         statrows::Position(),
         {QStringLiteral("Xmbm"), QStringLiteral("项目编码："), TStatPicker::ProjectCode, QStringLiteral("spbXmbm")},
         {QStringLiteral("Xmmc"), QStringLiteral("项目名称："), TStatPicker::ProjectName, QStringLiteral("spbXmmc")}},
        true, parent)
{
    // The two boxes are independent, so four groupings are possible. With neither ticked the
    // result is the material detail; with both ticked it is grouped by department and project
    // together.
    auto *group = new QGroupBox(QStringLiteral("统计方式"), this);
    auto *row = new QHBoxLayout(group);
    chbGroupByDptmt = new QCheckBox(QStringLiteral("按部门统计"), group);
    chbGroupByDptmt->setObjectName(QStringLiteral("chbGroupByDptmt"));
    chbGroupByProj = new QCheckBox(QStringLiteral("按项目统计"), group);
    chbGroupByProj->setObjectName(QStringLiteral("chbGroupByProj"));
    row->addWidget(chbGroupByDptmt);
    row->addWidget(chbGroupByProj);
    ExtraLayout->addWidget(group);
}

TfrmDepartGetStat::TfrmDepartGetStat(QWidget *parent)
    : TStatPairWindow(QStringLiteral("部门领料统计"), QStringLiteral("DepartGetStat"), TStatKeys::EYW, parent)
{
    // This is the detail layout. The cost column has no footer here, because
    // ApplyDepartGetStatGrouping writes its total as text after each successful run and also moves
    // the total caption to another column when departments are hidden.
    SetColumns({StatColumn("f_bmbm", "部门编码", true, true, TStatColumn::Total), StatColumn("f_bmmc", "部门名称", true, true),
                StatColumn("f_xmbm", "项目编码", true, true), StatColumn("f_xmmc", "项目名称", true, true),
                StatColumn("f_clbm", "材料编码", true, true), StatColumn("f_clmc", "材料名称", true, true),
                StatColumn("f_cksl", "出库数量", true, true, TStatColumn::Sum, DecimalKind::Quantity),
                StatColumn("f_cbdj", "单价", true, false, TStatColumn::None, DecimalKind::Price),
                StatColumn("f_ckcb", "出库成本", true, true, TStatColumn::None, DecimalKind::Amount)});
}

void TfrmDepartGetStat::FillDialog(Dialog &dialog) const
{
    // FillConditions is given no grouping, so the two flags are carried over by hand. A setting
    // added to the dialog needs a line here and its counterpart in TakeConditions, or it is lost
    // when the dialog is next filled.
    FillConditions(dialog);
    dialog.chbGroupByDptmt->setChecked(ByDepartment);
    dialog.chbGroupByProj->setChecked(ByProject);
}

void TfrmDepartGetStat::TakeConditions(const Dialog &dialog)
{
    SaveConditions(dialog, false);
    ByDepartment = dialog.chbGroupByDptmt->isChecked();
    ByProject = dialog.chbGroupByProj->isChecked();
}

void TfrmDepartGetStat::Run()
{
    TDepartGetConditions c;
    c.beginDate = BeginDate;
    c.endDate = EndDate;
    c.department = Saved(QStringLiteral("Bmbm"));
    c.departmentName = Saved(QStringLiteral("Bmmc"));
    c.material = Saved(QStringLiteral("Clbm"));
    c.materialName = Saved(QStringLiteral("Clmc"));
    c.store = Saved(QStringLiteral("Ckbm"));
    c.storeName = Saved(QStringLiteral("Ckmc"));
    c.position = Saved(QStringLiteral("Cwbm"));
    c.project = Saved(QStringLiteral("Xmbm"));
    c.projectName = Saved(QStringLiteral("Xmmc"));
    c.byDepartment = ByDepartment;
    c.byProject = ByProject;
    // The grouping is applied after the search because the cost total is added up from the rows
    // then held in rst. If the search fails, the columns keep the layout of the earlier result.
    // ByDepartment and ByProject serve both the query and the layout, which keeps the two in step.
    if (RunSearch([&] { return SearchDepartGetStat(MainConnection(), c, g_sCurPeriod, g_bCostWithTax); },
                  queryFailed(QStringLiteral("提示"))))
        ApplyDepartGetStatGrouping();
}

void TfrmDepartGetStat::ApplyDepartGetStatGrouping()
{
    // No box ticked shows departments, projects and materials. Department alone shows departments,
    // project alone shows projects, and both together show the two without materials, since a
    // grouped row no longer stands for one material.
    const bool detail = !ByDepartment && !ByProject;
    const bool departments = ByDepartment || detail;
    const bool projects = ByProject || detail;
    // The grouped rows show their numbers with two decimals, the detail rows with the
    // configured ones; the cost total is written with the decimals of the column above it.
    const int costDecimals = detail ? DecimalsOf(DecimalKind::Amount) : 2;
    for (int i = 0; i < dbgView->ColumnCount(); ++i) {
        TColumnEh *c = dbgView->Column(i);
        const QString t = c->Title.Caption;
        // "合    计" stands under the first key column shown, so the totals row says what
        // it is on screen and on paper in every grouping.
        if (c->FieldName == QStringLiteral("f_bmbm") || c->FieldName == QStringLiteral("f_xmbm")) {
            // Departments come first, so they take the caption whenever they are shown; only
            // grouping by project alone moves it to "f_xmbm". The other key column is cleared
            // explicitly, as it may still carry the caption from a previous run.
            const bool label = c->FieldName == QStringLiteral("f_bmbm") ? departments : !departments;
            c->Footer.ValueType = label ? fvtStaticText : fvtNon;
            c->Footer.Value = label ? QStringLiteral("合    计") : QString();
            c->Footer.Alignment = Qt::AlignCenter;
        }
        // Key columns are matched by caption and figures by field name. The captions must stay
        // equal to those in the constructor, or a column keeps the visibility of the previous
        // grouping.
        if (t == QStringLiteral("部门编码") || t == QStringLiteral("部门名称"))
            c->SetVisible(departments);
        else if (t == QStringLiteral("项目编码") || t == QStringLiteral("项目名称"))
            c->SetVisible(projects);
        else if (t == QStringLiteral("材料编码") || t == QStringLiteral("材料名称"))
            c->SetVisible(detail);
        else if (c->FieldName == QStringLiteral("f_cksl"))
            c->DisplayFormat = detail ? DecimalMask(DecimalKind::Quantity) : QStringLiteral("0.00");
        else if (c->FieldName == QStringLiteral("f_cbdj"))
            c->DisplayFormat = detail ? DecimalMask(DecimalKind::Price) : QStringLiteral("0.00");
        else if (c->FieldName == QStringLiteral("f_ckcb")) {
            // Every grouping totals its own rows: a total left from an earlier run would be
            // printed under rows it does not belong to.
            c->DisplayFormat = detail ? DecimalMask(DecimalKind::Amount) : QStringLiteral("0.00");
            // The footer is fixed text and not a grid sum, so that it adds the rounded costs as
            // they are displayed.
            c->Footer.ValueType = fvtStaticText;
            c->Footer.Alignment = Qt::AlignRight | Qt::AlignVCenter;
            c->Footer.Value = SumDepartGetStatCost(rst, costDecimals);
        }
    }
    dbgView->LayoutChanged();
    dbgView->DataChanged();
}

// Rounding comes before adding so that the total agrees with the figures a reader can add up on
// paper. Three costs of 1.004 at two decimals are shown as 1.00 each and total 3.00, where adding
// first would give 3.012 and print 3.01. Without rows, or without an "f_ckcb" field, the total is
// zero.
QString SumDepartGetStatCost(const TDataSet &rows, int decimals)
{
    double total = 0;
    const int f = rows.fieldIndex(QStringLiteral("f_ckcb"));
    if (f >= 0)
        for (const QVariantList &r : rows.rows())
            total += RoundToPlaces(r[f].toDouble(), decimals);
    return FormatWithDecimals(total, decimals);
}

void TfrmDepartGetStat::Print(int mode)
{
    PrintGrid(mode, {{QStringLiteral("部门领用统计"), 1, 1}}, {{kMakerTwelve, 0, 2}});
}

// --- maximum and minimum stock ----------------------------------------------------------------

namespace {
// One list for both dialogs, so the twins offer the same conditions in the same order. Run of the
// window template reads these keys, and a row added here has no effect until it is read there as
// well.
QList<TStatConditionRow> warningRows()
{
    return {statrows::StoreCode(),    statrows::StoreName(),  statrows::MaterialCode(),
            statrows::MaterialName(), statrows::ItemNumber(), statrows::Position()};
}
} // namespace

TfrmTopStockAmountWarningStatCondition::TfrmTopStockAmountWarningStatCondition(QWidget *parent)
    : TfrmStatCondition(QStringLiteral("最高库存预警查询条件"), warningRows(), false, parent)
{
}

TfrmBottomStockAmountWarningStatCondition::TfrmBottomStockAmountWarningStatCondition(QWidget *parent)
    : TfrmStatCondition(QStringLiteral("最低库存预警查询条件"), warningRows(), false, parent)
{
}

template <class Self, class DialogT, bool Maximum>
TStockWarningWindow<Self, DialogT, Maximum>::TStockWarningWindow(QWidget *parent)
    : TStatPairWindow<Self, DialogT>(Maximum ? QStringLiteral("最高库存预警") : QStringLiteral("最低库存预警"),
                                     Maximum ? QStringLiteral("TopStockAmountWarningStat") : QStringLiteral("BottomStockAmountWarningStat"),
                                     TStatKeys::CVX, parent)
{
    // The base class depends on the template parameters, so its members are reached through
    // this->; a plain call would not be looked up there. Maximum swaps the last two columns: the
    // upper limit with the excess quantity, or the lower limit with the missing quantity.
    this->SetColumns({StatColumn("f_ckbm", "仓库编码", true, false, TStatColumn::Total), StatColumn("f_ckmc", "仓库名称"),
                      StatColumn("f_clbm", "材料编码"), StatColumn("f_clmc", "材料名称"), StatColumn("f_clhh", "材料货号", false),
                      StatColumn("f_cltm", "材料条码", false), StatColumn("f_ggxh", "规格型号", false),
                      StatColumn("f_clcd", "材料产地", false), StatColumn("f_jldw", "计量单位", false),
                      StatColumn("f_clsl", "材料税率(%)", false),
                      StatColumn("f_dqkc", "当前库存", true, false, TStatColumn::Sum, DecimalKind::Quantity),
                      Maximum ? StatColumn("f_zgkc", "最高库存", true, false, TStatColumn::Sum, DecimalKind::Quantity)
                              : StatColumn("f_zdkc", "最低库存", true, false, TStatColumn::Sum, DecimalKind::Quantity),
                      Maximum ? StatColumn("f_ccsl", "超出数量", true, false, TStatColumn::Sum, DecimalKind::Quantity)
                              : StatColumn("f_qssl", "缺少数量", true, false, TStatColumn::Sum, DecimalKind::Quantity)});
}

template <class Self, class DialogT, bool Maximum>
void TStockWarningWindow<Self, DialogT, Maximum>::Run()
{
    // The conditions hold no dates: the search compares stock with its limit for the current
    // period and does not cover a date range.
    TStockWarningConditions c;
    c.store = this->Saved(QStringLiteral("Ckbm"));
    c.storeName = this->Saved(QStringLiteral("Ckmc"));
    c.material = this->Saved(QStringLiteral("Clbm"));
    c.materialName = this->Saved(QStringLiteral("Clmc"));
    c.itemNumber = this->Saved(QStringLiteral("Clhh"));
    c.position = this->Saved(QStringLiteral("Cwbm"));
    // Maximum is a compile-time constant of the window but an ordinary argument of the search, so
    // one search function serves both directions.
    this->RunSearch([&] { return SearchStockWarning(MainConnection(), c, g_sCurPeriod, Maximum); }, queryFailed(QStringLiteral("错误")));
}

template <class Self, class DialogT, bool Maximum>
void TStockWarningWindow<Self, DialogT, Maximum>::Print(int mode)
{
    this->PrintGrid(mode,
                    {{Maximum ? QStringLiteral("最高库存报警") : QStringLiteral("最低库存预警"), 1, 1},
                     {QStringLiteral("第<当前页号>/<总页号>页"), 3, 2},
                     {Maximum ? QStringLiteral("制表              ") : QStringLiteral("制表             "), 1, 2}},
                    {});
}

// The template's members are defined in this source file and not in the header, so other sources
// rely on these two instantiations when linking. They must stand below the definitions, and a
// further variant of the window would need a line of its own.
template class TStockWarningWindow<TfrmTopStockAmountWarningStat, TfrmTopStockAmountWarningStatCondition, true>;
template class TStockWarningWindow<TfrmBottomStockAmountWarningStat, TfrmBottomStockAmountWarningStatCondition, false>;

// --- shelf life -------------------------------------------------------------------------------

TfrmQualityAssureTimeWarningStatCondition::TfrmQualityAssureTimeWarningStatCondition(QWidget *parent)
    : TfrmStatCondition(QStringLiteral("保质期预警查询条件"),
                        {statrows::StoreCode(), statrows::StoreName(), statrows::Position(), statrows::MaterialCode(),
                         statrows::MaterialName(), statrows::ItemNumber()},
                        false, parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("预警天数："), this));
    sedtWarningDays = new QSpinBox(this);
    sedtWarningDays->setObjectName(QStringLiteral("sedtWarningDays"));
    // The range has to be set before FillDialog puts in a value, because a spin box clamps what it
    // is given. With Qt's default upper limit of 99, a saved 180 days would silently turn into 99.
    sedtWarningDays->setRange(0, 10000000);
    row->addWidget(sedtWarningDays);
    row->addWidget(new QLabel(QStringLiteral("天"), this));
    row->addStretch();
    ExtraLayout->addLayout(row);
}

TfrmQualityAssureTimeWarningStat::TfrmQualityAssureTimeWarningStat(QWidget *parent)
    : TStatPairWindow(QStringLiteral("保质期预警"), QStringLiteral("QualityAssureTimeWarningStat"), TStatKeys::EYW, parent)
{
    const Qt::Alignment centre = Qt::AlignCenter;
    // Current stock has no sum and no column carries the total caption, so this grid has no
    // totals. The days left are a plain count, hence the fixed "0" mask in place of a decimals
    // setting.
    SetColumns({StatColumn("f_clbm", "材料编码"), StatColumn("f_clmc", "材料名称"), StatColumn("f_clhh", "材料货号", false),
                StatColumn("f_cltm", "材料条码", false), StatColumn("f_ggxh", "规格型号", false), StatColumn("f_clcd", "材料产地", false),
                StatColumn("f_jldw", "计量单位", false), StatColumn("f_pc", "批次"), StatColumn("f_clsl", "材料税率(%)", false),
                StatColumn("f_dqkc", "当前库存", true, false, TStatColumn::None, DecimalKind::Quantity),
                align(StatColumn("f_rkrq", "入库日期"), centre), align(StatColumn("f_scrq", "生产日期"), centre),
                StatColumn("f_bzq", "保质期(天)"), align(StatColumn("f_dqrq", "到期日期"), centre),
                fixedMask(StatColumn("f_jdqts", "距到期日天数"), QStringLiteral("0"))});
}

void TfrmQualityAssureTimeWarningStat::FillDialog(Dialog &dialog) const
{
    FillConditions(dialog);
    // WarningDays lives in the window, so the number entered last is offered again when the dialog
    // is filled; a new window starts at 0.
    dialog.sedtWarningDays->setValue(WarningDays);
}

void TfrmQualityAssureTimeWarningStat::TakeConditions(const Dialog &dialog)
{
    SaveConditions(dialog, false);
    WarningDays = dialog.sedtWarningDays->value();
}

void TfrmQualityAssureTimeWarningStat::Run()
{
    TShelfLifeConditions c;
    c.store = Saved(QStringLiteral("Ckbm"));
    c.storeName = Saved(QStringLiteral("Ckmc"));
    c.position = Saved(QStringLiteral("Cwbm"));
    c.material = Saved(QStringLiteral("Clbm"));
    c.materialName = Saved(QStringLiteral("Clmc"));
    c.itemNumber = Saved(QStringLiteral("Clhh"));
    c.warningDays = WarningDays;
    // Today as the system parameters were last loaded; the clock before they ever were.
    const QString today = g_sToday.isEmpty() ? GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyy-MM-dd")) : g_sToday;
    // The empty braces mean no row test, so the search alone decides which rows count as due. The
    // last handler covers work tables that cannot be made: here the user is told, whereas the
    // stock on hand search ends silently in that case.
    RunSearch([&] { return SearchShelfLife(MainConnection(), c, g_sCurPeriod, today, NewWorkBase(MainConnection())); },
              queryFailed(QStringLiteral("提示")), {},
              [](const QString &) { mv::showInfo(QStringLiteral("初始化数据出错"), QStringLiteral("提示")); });
}

void TfrmQualityAssureTimeWarningStat::Print(int mode)
{
    PrintGrid(mode, {{QStringLiteral("保质期预警"), 1, 1}}, {{kMakerTwelve, 0, 2}});
}
