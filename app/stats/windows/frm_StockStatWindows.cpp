/*
 * Runs the stock-range search for two result windows and lays out their grids, headings and
 * printouts. A window's saved conditions are copied by StockRangeConditions into one struct, which
 * Run hands to SearchStockRange inside a closure; RunSearch executes it and gets the row test and
 * the two failure handlers alongside. The work that depends on the outcome, column visibility in
 * one window and condition labels in the other, follows after RunSearch returns. The globals
 * g_bUsePosition and g_bBatch decide which condition rows and columns are usable, and g_sCurPeriod
 * names the period searched.
 */
#include "frm_StockStatWindows.h"

#include "DBGridEh.h"
#include "MsgBox.h"
#include "fun_SQLPublic.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <cmath>

using namespace stats;

namespace {

const QString kPageLine = QStringLiteral("第<当前页号>／<总页号>页");
const QString kMaker = QStringLiteral("制表：        ");

// The frame's "no message of its own" for a failed fill: the database's text.
void showDatabaseError(const QString &text)
{
    mv::showError(text, QStringLiteral("错误"));
}
// Work tables that cannot be made end the search without a message.
void ignoreFailedCreate(const QString &) {}

} // namespace

// Reads each condition by the key of its dialog row, so a key changed in a dialog must change here
// too. Both windows share this although their dialogs differ: the stock on hand dialog has no
// "Clhh" or "ggxh" row and the in, out and stock dialog has no "pc" row, so Saved is also asked
// for keys the window's own dialog does not offer.
TStockRangeConditions StockRangeConditions(const TfrmStatResult &w)
{
    TStockRangeConditions c;
    c.beginDate = w.BeginDate;
    c.endDate = w.EndDate;
    c.store = w.Saved(QStringLiteral("Ckbm"));
    c.storeName = w.Saved(QStringLiteral("Ckmc"));
    c.position = w.Saved(QStringLiteral("Cwbm"));
    c.batch = w.Saved(QStringLiteral("pc"));
    c.material = w.Saved(QStringLiteral("Clbm"));
    c.materialName = w.Saved(QStringLiteral("Clmc"));
    c.itemNumber = w.Saved(QStringLiteral("Clhh"));
    c.sizeModel = w.Saved(QStringLiteral("ggxh"));
    return c;
}

// --- stock on hand ---------------------------------------------------------------------------

Tfrmstoresearchcondition::Tfrmstoresearchcondition(QWidget *parent)
    : TfrmStatCondition(QStringLiteral("库存材料查询条件"),
                        {statrows::MaterialCode(), statrows::MaterialName(), statrows::StoreCode(), statrows::StoreName(),
                         statrows::Position(), statrows::Batch()},
                        true, parent)
{
    // Both settings are read once, while the dialog is being built; a later change of either
    // global does not reach a dialog that already exists.
    SetRowEnabled(QStringLiteral("Cwbm"), g_bUsePosition);
    SetRowEnabled(QStringLiteral("pc"), g_bBatch);
}

TfrmStoreSearch::TfrmStoreSearch(QWidget *parent)
    : TStatPairWindow(QStringLiteral("库存材料查询"), QStringLiteral("StoreSearch"), TStatKeys::CVX, parent)
{
    // Quantities and amounts carry a Sum footer, while the price columns have none because unit
    // prices of different materials do not add up to anything. The visibility of position and
    // batch given here is a starting value that ShowStoreSearchColumns sets again after a run.
    SetColumns({StatColumn("f_ckbm", "仓库编码", true, true, TStatColumn::Total), StatColumn("f_ckmc", "仓库名称"),
                StatColumn("f_cwbm", "仓位编码", g_bUsePosition), StatColumn("f_pc", "批次", g_bBatch, true),
                StatColumn("f_clbm", "材料编码", true, true), StatColumn("f_clmc", "材料名称", true, true),
                StatColumn("f_qmsl", "期末数量", true, true, TStatColumn::Sum, DecimalKind::Quantity),
                StatColumn("f_cbdj", "成本单价", true, true, TStatColumn::None, DecimalKind::Price),
                StatColumn("f_qmje", "期末金额", true, true, TStatColumn::Sum, DecimalKind::Amount),
                StatColumn("f_zhjj", "最后进价", true, false, TStatColumn::None, DecimalKind::Price),
                StatColumn("f_jhcb", "计划成本", true, false, TStatColumn::None, DecimalKind::Price), StatColumn("f_jldw", "计量单位"),
                StatColumn("f_ggxh", "规格型号")});
    // The closing amount is the one column whose text depends on a second field, so it gets a text
    // hook that fetches the quantity of the same row. The loop finds it by field name, which keeps
    // the hook in place when columns are reordered.
    for (int i = 0; i < dbgView->ColumnCount(); ++i)
        if (dbgView->Column(i)->FieldName == QLatin1String("f_qmje"))
            dbgView->Column(i)->OnGetText = [this](int row) {
                return rstf_qmjeGetText(dbgView->FieldValue(row, QStringLiteral("f_qmsl")).toDouble(),
                                        dbgView->FieldValue(row, QStringLiteral("f_qmje")).toDouble());
            };
}

// Decides on the size of the quantity, so small negative remainders count as gone too: a quantity
// of -0.004 with an amount of 12.50 reads "0.00", while exactly 0.01, or -3, still shows its
// amount. It uses no window state, and the stored amount stays as it was.
QString rstf_qmjeGetText(double closingQuantity, double closingAmount)
{
    // Stock that is as good as gone has no value to show, whatever amount is left over.
    if (std::fabs(closingQuantity) < 0.01)
        return QStringLiteral("0.00");
    return FormatDecimal(DecimalKind::Amount, closingAmount);
}

void TfrmStoreSearch::Run()
{
    const TStockRangeConditions c = StockRangeConditions(*this);
    // With batch accounting on, one material can take several rows, one per batch; otherwise its
    // batches are not told apart and the batch column is hidden.
    const TStockGrain grain = g_bBatch ? TStockGrain::Batch : TStockGrain::Material;
    // The closure holds c and grain by reference, so it has to be executed before Run returns.
    // NewWorkBase is called inside it, which means a work table base is requested only when the
    // search really starts.
    RunSearch([&] { return SearchStockRange(MainConnection(), c, grain, g_sCurPeriod, NewWorkBase(MainConnection())); }, showDatabaseError,
              std::function<bool(const TStatRows &, int)>(HasClosingStock), ignoreFailedCreate);
    ShowStoreSearchColumns();
}

// Runs after a search whether or not it succeeded, since Run does not look at the result, and so
// picks up settings changed since the window was built. Columns are matched by caption: a caption
// reworded in the constructor must be reworded here, or that column stops following its setting.
void TfrmStoreSearch::ShowStoreSearchColumns()
{
    for (int i = 0; i < dbgView->ColumnCount(); ++i) {
        TColumnEh *c = dbgView->Column(i);
        if (c->Title.Caption == QStringLiteral("仓位编码"))
            c->SetVisible(g_bUsePosition);
        else if (c->Title.Caption == QStringLiteral("批次"))
            c->SetVisible(g_bBatch);
    }
    dbgView->LayoutChanged();
}

void TfrmStoreSearch::Print(int mode)
{
    PrintGrid(mode, {{QStringLiteral("库存材料查询"), 1, 1}, {kPageLine, 3, 2}}, {{kMaker, 0, 2}});
}

// --- in, out and stock -----------------------------------------------------------------------

TfrmJCCStatCondition::TfrmJCCStatCondition(QWidget *parent)
    : TfrmStatCondition(QStringLiteral("材料进出存统计查询条件"),
                        {statrows::StoreCode(), statrows::StoreName(), statrows::Position(), statrows::MaterialCode(),
                         statrows::MaterialName(), statrows::ItemNumber(), statrows::SizeAndModel()},
                        true, parent)
{
    SetRowEnabled(QStringLiteral("Cwbm"), g_bUsePosition);
}

TfrmJCCStat::TfrmJCCStat(QWidget *parent)
    : TStatPairWindow(QStringLiteral("材料进出存统计"), QStringLiteral("JCCStat"), TStatKeys::CVX, parent,
                      {QStringLiteral("ToolButton1"), QStringLiteral("过滤")})
{
    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(group);
    // Adds a caption and an empty green value label to the row. The value parameter is a reference
    // to the member pointer, so the new label is stored in the window itself; its text stays empty
    // until ShowJCCConditionLabels fills it after a successful run.
    auto label = [&](const QString &caption, QLabel *&value, const char *name) {
        row->addWidget(new QLabel(caption, group));
        value = new QLabel(group);
        value->setObjectName(QString::fromLatin1(name));
        value->setStyleSheet(QStringLiteral("color: green"));
        row->addWidget(value);
        row->addSpacing(24);
    };
    label(QStringLiteral("仓    库："), lblStore, "lblStore");
    label(QStringLiteral("日期范围："), lblDateRange, "lblDateRange");
    label(QStringLiteral("仓    位："), lblStorePos, "lblStorePos");
    row->addStretch();
    TopPanel->addWidget(group);
    connect(ExtraButton, &QToolButton::clicked, this, [this] { ToolButton1Click(); });

    const TStatColumn::Footer S = TStatColumn::Sum;
    // The figures run from opening stock through the three incoming pairs (received, moved in,
    // gains) and the three outgoing pairs (issued, moved out, losses) to closing stock, each pair
    // as quantity then amount. The unit prices again go without a sum.
    QList<TStatColumn> columns = {StatColumn("f_ckbm", "仓库编码", true, true, TStatColumn::Total),
                                  StatColumn("f_ckmc", "仓库名称"),
                                  StatColumn("f_clbm", "材料编码", true, true),
                                  StatColumn("f_clmc", "材料名称", true, true),
                                  StatColumn("f_clhh", "材料货号", false),
                                  StatColumn("f_cltm", "材料条码", false),
                                  StatColumn("f_ggxh", "规格型号", false),
                                  StatColumn("f_clcd", "材料产地", false),
                                  StatColumn("f_jldw", "计量单位", false),
                                  StatColumn("f_clsl", "材料税率", false),
                                  StatColumn("f_qcsl", "期初数量", true, true, S, DecimalKind::Quantity),
                                  StatColumn("f_qcje", "期初金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_rksl", "入库数量", true, true, S, DecimalKind::Quantity),
                                  StatColumn("f_rkje", "入库金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_yrsl", "移入数量", true, false, S, DecimalKind::Quantity),
                                  StatColumn("f_yrje", "移入金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_sysl", "升溢数量", true, false, S, DecimalKind::Quantity),
                                  StatColumn("f_syje", "升溢金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_cksl", "出库数量", true, true, S, DecimalKind::Quantity),
                                  StatColumn("f_ckje", "出库金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_ycsl", "移出数量", true, false, S, DecimalKind::Quantity),
                                  StatColumn("f_ycje", "移出金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_shsl", "损耗数量", true, false, S, DecimalKind::Quantity),
                                  StatColumn("f_shje", "损耗金额", true, false, S, DecimalKind::Amount),
                                  StatColumn("f_qmsl", "期末数量", true, true, S, DecimalKind::Quantity),
                                  StatColumn("f_cbdj", "成本单价", true, true, TStatColumn::None, DecimalKind::Price),
                                  StatColumn("f_qmje", "期末金额", true, true, S, DecimalKind::Amount),
                                  StatColumn("f_cwbm", "仓位"),
                                  StatColumn("f_zhjj", "最后进价", true, false, TStatColumn::None, DecimalKind::Price),
                                  StatColumn("f_jhcb", "计划成本", true, false, TStatColumn::None, DecimalKind::Price)};
    SetColumns(columns);
}

void TfrmJCCStat::Run()
{
    // The grain passed below is fixed to Material even when batch accounting is on, because this
    // grid has no batch column to tell such rows apart.
    const TStockRangeConditions c = StockRangeConditions(*this);
    // The row test is chosen anew at each run: HasAnyFigure once the filter button has been
    // pressed, an empty function before that.
    const bool ran = RunSearch(
        [&] {
            TStatRows rows = SearchStockRange(MainConnection(), c, TStockGrain::Material, g_sCurPeriod, NewWorkBase(MainConnection()));
            return rows;
        },
        showDatabaseError,
        m_filtered ? std::function<bool(const TStatRows &, int)>(HasAnyFigure) : std::function<bool(const TStatRows &, int)>(),
        ignoreFailedCreate);
    // A search that did not run leaves the labels alone, so they keep describing the last
    // successful one.
    if (ran)
        ShowJCCConditionLabels();
}

// Filters a copy of the rows already loaded and shows the result, without asking the database
// again. The flag is set first and nothing here clears it, so the rows dropped now do not return
// with the next search in this window.
void TfrmJCCStat::ToolButton1Click()
{
    m_filtered = true;
    TStatRows rows;
    rows.fields = rst.fieldNames();
    rows.rows = rst.rows();
    rows.filter(HasAnyFigure);
    ShowRows(rows);
}

void TfrmJCCStat::ShowJCCConditionLabels()
{
    // The store code is turned into a caption through the database, while a position is shown
    // exactly as entered. A condition that is not in force reads as all stores or all positions.
    const TStatCondition store = Saved(QStringLiteral("Ckbm"));
    lblStore->setText(store.inForce() ? GetCodeFilterCaption(MainConnection(), store.text, 4) : QStringLiteral("所有仓库"));
    const TStatCondition position = Saved(QStringLiteral("Cwbm"));
    lblStorePos->setText(position.inForce() ? position.text : QStringLiteral("所有仓位"));
    // Cuts the date by position, so it expects eight digits without separators: "20240305" becomes
    // "2024年03月05日". An empty date would leave just the three unit characters.
    auto date = [](const QString &d) {
        return d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) + QStringLiteral("日");
    };
    lblDateRange->setText(date(BeginDate) + QStringLiteral("  至  ") + date(EndDate));
}

void TfrmJCCStat::Print(int mode)
{
    PrintGrid(mode, {{QStringLiteral("材料进出存统计"), 1, 1}, {kPageLine, 3, 2}}, {{kMaker, 0, 2}});
}
