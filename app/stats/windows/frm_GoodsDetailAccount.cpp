/*
 * Collects the conditions of the material stock ledger, builds its grid and lets the user step
 * through materials, print, or open the bill of a row. ShowStatCondition drives the window: the
 * accepted dialog goes through TakeConditions into the window's fields, and Run searches with
 * those fields alone. Stepping to a neighbouring material replaces the saved materials and calls
 * Run again, so store room, position and periods stay as last chosen. The ledger itself is
 * computed in the stats functions; this code passes conditions in and shows the result.
 */
#include "frm_GoodsDetailAccount.h"

#include "AdvGrids.h"
#include "MDIStatForm.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_BillBrowse.h"
#include "fun_ErrorDisplay.h"
#include "fun_GoodsLedger.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Returns a reference to the one shared opener, so assigning to the result replaces what a double
// click on a ledger row does from then on.
TLedgerBillOpener &LedgerBillOpener()
{
    static TLedgerBillOpener opener = [](const QString &caption, const QString &period, const QString &number) {
        // The caption in the row's key decides the kind of bill. A caption that is not in this map
        // opens nothing.
        const QMap<QString, TBillKind> kinds = {{QStringLiteral("入库单查询"), bkInStore},
                                                {QStringLiteral("领料单查询"), bkOutStore},
                                                {QStringLiteral("移库单查询"), bkMove},
                                                {QStringLiteral("损溢单查询"), bkProfitLoss}};
        if (kinds.contains(caption))
            OpenBillDrillDown(kinds.value(caption), period, number);
    };
    return opener;
}

namespace {

TLedgerTreeKind materialTree()
{
    // The headings and the field names are parallel lists: the second heading, 材料名称, searches the
    // second field, f_clmc. The root text must stay the same as the one TakeConditions looks for,
    // or the root would be taken for a material code.
    return {0,
            QStringLiteral("所有材料"),
            QStringLiteral("clda"),
            QStringLiteral("f_clbm"),
            QStringLiteral("材料搜索"),
            {QStringLiteral("材料编码"), QStringLiteral("材料名称"), QStringLiteral("材料货号"), QStringLiteral("材料条码")},
            {QStringLiteral("f_clbm"), QStringLiteral("f_clmc"), QStringLiteral("f_clhh"), QStringLiteral("f_cltm")},
            true};
}

} // namespace

TfrmGoodsDetailAccountCondition::TfrmGoodsDetailAccountCondition(QWidget *parent)
    : TfrmLedgerCondition(QStringLiteral("材料库存明细帐查询条件"), materialTree(), parent)
{
    auto *grid = new QGridLayout;
    edtCkbm = new QLineEdit(this);
    edtCkmc = new QLineEdit(this);
    edtCkmc->setReadOnly(true);
    edtCkmc->setStyleSheet(QStringLiteral("background:#e0e0e0"));
    edtCwbm = new QLineEdit(this);
    btnAssnDepart = new QToolButton(this);
    btnAssnDepart->setText(QStringLiteral("…"));
    btnAssnStorePlace = new QToolButton(this);
    btnAssnStorePlace->setText(QStringLiteral("…"));
    cboSymx = new QCheckBox(QStringLiteral("所有明细"), this);
    grid->addWidget(new QLabel(QStringLiteral("仓库编码："), this), 0, 0);
    grid->addWidget(edtCkbm, 0, 1);
    grid->addWidget(btnAssnDepart, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("仓库名称："), this), 0, 3);
    grid->addWidget(edtCkmc, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("仓位编码："), this), 1, 0);
    grid->addWidget(edtCwbm, 1, 1);
    grid->addWidget(btnAssnStorePlace, 1, 2);
    grid->addWidget(cboSymx, 1, 4);
    ExtraLayout->addLayout(grid);
    // The operator's own store room is the starting value; FillDialog overwrites it when the
    // dialog is opened from an existing window.
    edtCkbm->setText(g_sOperatorStore);
    connect(btnAssnDepart, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnAssnDepartClick(); }, this); });
    connect(btnAssnStorePlace, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnAssnStorePlaceClick(); }, this); });
}

void TfrmGoodsDetailAccountCondition::btnAssnDepartClick()
{
    const QString answer = PickStoreRoom(edtCkbm->text());
    // The answer is "code name". The name is taken from the second field to the end, so a name
    // that itself contains spaces stays whole.
    edtCkbm->setText(ExtractField(answer, QLatin1Char(' '), 1));
    edtCkmc->setText(ExtractFieldsFrom(answer, QLatin1Char(' '), 2));
}

void TfrmGoodsDetailAccountCondition::btnAssnStorePlaceClick()
{
    // The store room entered above goes along with the position, so the choice is made for that
    // store room.
    edtCwbm->setText(PickStorePosition(edtCwbm->text(), edtCkbm->text()));
    edtCwbm->setFocus();
}

// Checks the periods and the chosen node first, then whether the operator may see the store room.
// The code can be typed by hand as well as picked, so the permission has to be tested here and not
// just in the picker.
bool TfrmGoodsDetailAccountCondition::Validate()
{
    if (!CheckPeriodsAndNode(QStringLiteral("必须选定一种商品"), false))
        return false;
    if (!IsStoreRoomAllowed(!edtCkbm->text().isEmpty(), edtCkbm->text())) {
        mv::showInfo(QStringLiteral("选择的仓库不在操作员所属仓库范围之内,请重新选择仓库"), QStringLiteral("提示"));
        edtCkbm->setFocus();
        return false;
    }
    return true;
}

TfrmGoodsDetailAccount::TfrmGoodsDetailAccount(QWidget *parent)
    : TfrmLedgerWindow(QStringLiteral("材料库存明细帐"), QStringLiteral(" 材料库存明细帐 "),
                       {37, 42, 63, 65, 57, 58, 56, 61, 66, 63, 61, 58, 62}, {4, 5, 6, 7, 8, 9, 10, 11, 12}, 18, parent)
{
    setObjectName(QStringLiteral("frmGoodsDetailAccount"));
    BtnPreGood = AddButton(QStringLiteral("前户"), "BtnPreGood");
    BtnNextGood = AddButton(QStringLiteral("后户"), "BtnNextGood");
    lblStoreName = AddHeaderLabel(0, 0, QStringLiteral("仓库名称："), "lblStoreName");
    lblcwbm = AddHeaderLabel(0, 1, QStringLiteral("仓位编码："), "lblcwbm");
    lblGoodsbm = AddHeaderLabel(1, 0, QStringLiteral("材料编码："), "lblGoodsbm");
    lblGoodsName = AddHeaderLabel(1, 1, QStringLiteral("材料名称："), "lblGoodsName");
    // A ledger without rows fills the grid before the first search; Run shows the same one when
    // the range holds no period.
    ShowGrid(stats::FillGoodsLedgerGrid({}, QString(), false));
    connect(BtnPreGood, &QToolButton::clicked, this, [this] { GuardedCall([this] { BtnPreGoodClick(); }, this); });
    connect(BtnNextGood, &QToolButton::clicked, this, [this] { GuardedCall([this] { BtnNextGoodClick(); }, this); });
    // The row is read when the double click happens, not when the handler is set.
    asg->OnDblClick = [this](QObject *) { GuardedCall([this] { OpenLedgerRowBill(asg->Row()); }, this); };
}

// The QPointer turns null when the window is destroyed, which is how ShowStatCondition knows that
// it has to create a new one.
QPointer<TfrmGoodsDetailAccount> &TfrmGoodsDetailAccount::Instance()
{
    static QPointer<TfrmGoodsDetailAccount> instance;
    return instance;
}

TfrmGoodsDetailAccountCondition *TfrmGoodsDetailAccount::MakeDialog()
{
    // No parent is given: ShowStatCondition holds the dialog in a unique_ptr and frees it.
    return new TfrmGoodsDetailAccountCondition(nullptr);
}

void TfrmGoodsDetailAccount::FillDialog(Dialog &d) const
{
    // Periods holds the periods found for the last range. When none were found there is no first
    // or last to read, and the dialog keeps its default periods.
    if (!Periods.isEmpty())
        d.SetPeriods(Periods.first(), Periods.last());
    d.edtCkbm->setText(StoreCode);
    d.edtCkmc->setText(StoreName);
    d.edtCwbm->setText(PositionCode);
    d.cboSymx->setChecked(AllDetails == QLatin1String("true"));
}

// Copies the accepted dialog into the saved conditions. MaterialCodes and MaterialNames are filled
// in step, one entry for each chosen node, so the same index means the same material in both.
void TfrmGoodsDetailAccount::TakeConditions(const Dialog &d)
{
    ChosenNodes = d.SelectedTexts();
    // Single choices win over the root: the root ticked together with 01 leaves just 01. After
    // this the root can be present only when it is the sole choice.
    if (ChosenNodes.size() > 1 && ChosenNodes.contains(QStringLiteral("所有材料")))
        ChosenNodes.removeAll(QStringLiteral("所有材料"));
    MaterialCodes.clear();
    MaterialNames.clear();
    for (const QString &node : std::as_const(ChosenNodes)) {
        const QString code = ExtractField(node, QLatin1Char(' '), 1);
        // An empty code stands for all materials, and showHeader tests the first entry for it. A
        // node "0102 Steel pipe" gives the code 0102 and the name "Steel pipe".
        MaterialCodes.append(code == QStringLiteral("所有材料") ? QString() : code);
        MaterialNames.append(code == QStringLiteral("所有材料") ? QString() : ExtractFieldsFrom(node, QLatin1Char(' '), 2));
    }
    StoreCode = d.edtCkbm->text();
    StoreName = d.edtCkmc->text();
    PositionCode = d.edtCwbm->text();
    // The flag is kept as text, "true" or empty; FillDialog and Run compare it with exactly
    // "true".
    AllDetails = d.cboSymx->isChecked() ? QStringLiteral("true") : QString();
    Periods = stats::ListLedgerPeriods(MainConnection(), d.FirstPeriod(), d.LastPeriod());
}

void TfrmGoodsDetailAccount::Run()
{
    stats::TGoodsLedgerConditions c;
    c.materialCodes = MaterialCodes;
    c.periods = Periods;
    c.storeCode = StoreCode;
    c.positionCode = PositionCode;
    c.allDetails = AllDetails == QLatin1String("true");
    c.costWithTax = g_bCostWithTax;
    // A range that holds no period empties the grid without a message.
    if (Periods.isEmpty()) {
        ShowGrid(stats::FillGoodsLedgerGrid({}, QString(), false));
        return;
    }
    stats::TLedgerGrid grid;
    const bool failed = !RunWithWaitBox([&] {
        // The year is the first four characters of the start date of the first period, so a date
        // of 2023-01-01 gives 2023. Periods.first() needs a list that is not empty, which the
        // return above ensures.
        const QString year = stats::LedgerPeriodStartDate(MainConnection(), Periods.first()).left(4);
        grid = stats::BuildGoodsLedgerGrid(
            MainConnection(), c, CurrentCode, [](const QString &code) { return IsLeafMaterial(MainConnection(), code); }, year,
            g_bNegativePrice);
    });
    // After a failed search the grid keeps its earlier rows, because the new grid has not been
    // shown yet.
    if (failed) {
        mv::showWarning(QStringLiteral("查询出错"), QStringLiteral("提示"));
        return;
    }
    // Shown before the test for emptiness, so a search without result also clears the rows of the
    // previous one.
    ShowGrid(grid);
    if (grid.cells.isEmpty()) {
        mv::showInfo(QStringLiteral("没有符合条件的数据"), QStringLiteral("提示"));
        return;
    }
    showHeader();
}

void TfrmGoodsDetailAccount::showHeader()
{
    const bool all = MaterialCodes.isEmpty() || MaterialCodes.first().isEmpty();
    lblGoodsbm->setText(all ? QStringLiteral("所有材料") : MaterialCodes.join(QLatin1Char(',')));
    lblGoodsName->setText(MaterialNames.isEmpty() || MaterialNames.first().isEmpty() ? QStringLiteral("所有材料")
                                                                                     : MaterialNames.join(QLatin1Char(',')));
    lblStoreName->setText(StoreName.isEmpty() ? QStringLiteral("所有仓库") : StoreName);
    lblcwbm->setText(PositionCode.isEmpty() ? QStringLiteral("所有仓位") : PositionCode);
}

void TfrmGoodsDetailAccount::btnSearchClick()
{
    // Mode 2 fills the dialog from this window, so the user starts from the conditions of the last
    // search.
    ShowStatCondition<TfrmGoodsDetailAccount>(2);
}

// Moves to the material next to the current selection. With 0101, 0103 and 0107 chosen, forward
// starts from 0107 and backward from 0101, so the step leaves the selection at the side it moves
// to.
void TfrmGoodsDetailAccount::step(bool forward)
{
    const QString from = MaterialCodes.isEmpty() ? QString() : (forward ? MaterialCodes.last() : MaterialCodes.first());
    if (!forward)
        CurrentCode = from;
    const QStringList found = stats::StepMaterial(MainConnection(), g_sCurPeriod, from, forward);
    // An empty answer means that there is no neighbour in that direction; the selected materials
    // and the grid stay as they are.
    if (found.isEmpty()) {
        mv::showInfo(forward ? QStringLiteral("已经是最后一户了") : QStringLiteral("已经是第一户了"), QStringLiteral("提示窗口"));
        return;
    }
    // The answer holds the code and then the name. This one material replaces the whole selection,
    // and the next step starts from it.
    MaterialCodes = {found[0]};
    MaterialNames = {found[1]};
    ShowWorkWindow(this);
    Run();
}

void TfrmGoodsDetailAccount::OpenLedgerRowBill(int row)
{
    // Row 0 is the heading and Keys has no entry for it, so grid row 3 reads Keys[2]. The upper
    // bound also covers a grid without keys.
    if (row < 1 || row > Keys.size())
        return;
    const stats::TLedgerBillKey key = stats::SplitLedgerKey(Keys[row - 1]);
    if (key.complete())
        LedgerBillOpener()(key.caption, key.period, key.number);
}

// Store room, position and material name are taken from the header labels, so the print says what
// the window says. The specification is not on the window and is looked up in the current period
// for CurrentCode.
void TfrmGoodsDetailAccount::Print(int mode)
{
    Lantra.AddHeadLine(QStringLiteral("材料库存明细帐"), 1, 1);
    Lantra.AddHeadLine(QStringLiteral("仓库名称：") + lblStoreName->text() + QStringLiteral("   仓位编码：") + lblcwbm->text(), 2, 2);
    Lantra.AddHeadLine(QStringLiteral("材料名称：") + lblGoodsName->text() + QStringLiteral("    规格型号：")
                           + stats::GetLeafSpecification(MainConnection(), g_sCurPeriod, CurrentCode),
                       3, 2);
    Lantra.AddFootLine(QStringLiteral("制表      "), 1, 2);
    Lantra.PrintAdvGrid(asg, mode, 0);
}

void OpenGoodsDetailAccountForm(const QString &rightCode)
{
    OpenStatForm<TfrmGoodsDetailAccount>(rightCode);
}
