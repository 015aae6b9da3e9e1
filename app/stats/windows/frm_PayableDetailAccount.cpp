/*
 * Queries and shows the detail ledger of payables for one supplier or for all of them. The
 * condition dialog adds a department and a choice between two ways of counting to the shared
 * periods and tree. TakeConditions copies the dialog's inputs into the window, Run builds the rows
 * from those copies, and FillDialog puts them back into a dialog, all but the supplier. Run
 * empties the grid before it builds, so rows of an earlier query do not stay under new conditions.
 */
#include "frm_PayableDetailAccount.h"

#include "MDIStatForm.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_StatResult.h"
#include "fun_ErrorDisplay.h"
#include "fun_PayableLedger.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The last list is matched by position with the captions before it. The final false limits the
// tree to one selected node, which is why TakeConditions reads just the first text.
TLedgerTreeKind supplierTree()
{
    return {5,
            QStringLiteral("所有供应商"),
            QStringLiteral("gysda"),
            QStringLiteral("f_gysbm"),
            QStringLiteral("供应商搜索"),
            {QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("供应商类别"), QStringLiteral("助记符")},
            {QStringLiteral("f_gysbm"), QStringLiteral("f_gysmc"), QStringLiteral("f_gyslb"), QStringLiteral("f_zjf")},
            false};
}

} // namespace

TfrmPayableDetailAccountCondition::TfrmPayableDetailAccountCondition(QWidget *parent)
    : TfrmLedgerCondition(QStringLiteral("应付帐款明细帐查询条件"), supplierTree(), parent)
{
    auto *box = new QGroupBox(QStringLiteral("条件选择"), this);
    auto *grid = new QGridLayout(box);
    edtDepartmentID = new QLineEdit(box);
    edtDepartmentName = new QLineEdit(box);
    edtDepartmentName->setReadOnly(true);
    edtDepartmentName->setStyleSheet(QStringLiteral("background:#e0e0e0"));
    btnAssnDepart = new QToolButton(box);
    btnAssnDepart->setText(QStringLiteral("…"));
    grid->addWidget(new QLabel(QStringLiteral("部    门："), box), 0, 0);
    grid->addWidget(edtDepartmentID, 0, 1);
    grid->addWidget(btnAssnDepart, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("部门名称："), box), 0, 3);
    grid->addWidget(edtDepartmentName, 0, 4);
    auto *basis = new QGroupBox(QStringLiteral("统计方式"), box);
    auto *bl = new QHBoxLayout(basis);
    rbnGoods = new QRadioButton(QStringLiteral("按实物统计"), basis);
    rbnInvoice = new QRadioButton(QStringLiteral("按结算统计"), basis);
    rbnGoods->setChecked(true);
    bl->addWidget(rbnGoods);
    bl->addWidget(rbnInvoice);
    grid->addWidget(basis, 1, 0, 1, 5);
    ExtraLayout->addWidget(box);
    if (!g_sOperatorStore.isEmpty())
        edtDepartmentID->setText(g_sOperatorStore);
    connect(btnAssnDepart, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnAssnDepartClick(); }, this); });
}

// The answer is split at spaces: the first field is the code and everything from the second on is
// the name, so a name that contains spaces stays whole.
void TfrmPayableDetailAccountCondition::btnAssnDepartClick()
{
    const QString answer = PickDepartment(edtDepartmentID->text().trimmed());
    edtDepartmentID->setText(ExtractField(answer, QLatin1Char(' '), 1));
    edtDepartmentName->setText(ExtractFieldsFrom(answer, QLatin1Char(' '), 2));
}

bool TfrmPayableDetailAccountCondition::Validate()
{
    return CheckPeriodsAndNode(QStringLiteral("请选择一个供应商"), true);
}

TfrmPayableDetailAccount::TfrmPayableDetailAccount(QWidget *parent)
    : TfrmLedgerWindow(QStringLiteral("应付帐款明细帐"), QStringLiteral("应付帐款明细帐 "), {28, 31, 88, 106, 139, 133, 205}, {4, 5, 6}, 20,
                       parent)
{
    setObjectName(QStringLiteral("frmPayableDetailAccount"));
    lblSupplierName = AddHeaderLabel(0, 0, QStringLiteral("供应商名称："), "lblSupplierName");
    ShowGrid(stats::FillPayableLedgerGrid({}, QString()));
}

// The QPointer becomes null by itself when the window is deleted on closing, so it does not keep
// pointing to a dead window. It is returned by reference so that the holder can be set from
// outside.
QPointer<TfrmPayableDetailAccount> &TfrmPayableDetailAccount::Instance()
{
    static QPointer<TfrmPayableDetailAccount> instance;
    return instance;
}

// Without a parent nothing in Qt's object tree deletes the dialog, so it belongs to the caller.
TfrmPayableDetailAccountCondition *TfrmPayableDetailAccount::MakeDialog()
{
    return new TfrmPayableDetailAccountCondition(nullptr);
}

// Before the first query Periods is empty, and the dialog keeps the current period it started
// with. The tree's selection is left as the dialog has it.
void TfrmPayableDetailAccount::FillDialog(Dialog &d) const
{
    (Basis == 0 ? d.rbnGoods : d.rbnInvoice)->setChecked(true);
    if (!Periods.isEmpty())
        d.SetPeriods(Periods.first(), Periods.last());
    d.edtDepartmentID->setText(DepartmentCode);
    d.edtDepartmentName->setText(DepartmentName);
}

void TfrmPayableDetailAccount::TakeConditions(const Dialog &d)
{
    Periods = stats::ListLedgerPeriods(MainConnection(), d.FirstPeriod(), d.LastPeriod());
    Basis = d.rbnGoods->isChecked() ? 0 : 1;
    const QStringList selected = d.SelectedTexts();
    const QString node = selected.isEmpty() ? QString() : selected.first();
    // A node's text is the code, a space and the name: "0101 甲" gives the code 0101 and the name
    // 甲. The root's text has no code in it, so it is turned into an empty SupplierCode, which
    // stands for all suppliers and leaves the name empty too.
    SupplierCode = ExtractField(node, QLatin1Char(' '), 1);
    if (SupplierCode == QStringLiteral("所有供应商"))
        SupplierCode.clear();
    SupplierName = SupplierCode.isEmpty() ? QString() : ExtractFieldsFrom(node, QLatin1Char(' '), 2);
    DepartmentCode = d.edtDepartmentID->text();
    DepartmentName = d.edtDepartmentName->text();
}

void TfrmPayableDetailAccount::Run()
{
    stats::TPayableLedgerConditions c;
    c.periods = Periods;
    c.basis = Basis;
    c.supplierCode = SupplierCode;
    c.departmentCode = DepartmentCode;
    ClearGrid();
    stats::TStatRows rows;
    const bool failed = !BuildWithWaitBox(
        [&](const QString &base) {
            return stats::BuildPayableLedgerRows(MainConnection(), c, base,
                                                 [](const QString &code) { return IsLeafSupplier(MainConnection(), code); });
        },
        rows);
    // A failed build and an empty result get different messages; both leave the grid cleared and
    // Keys empty.
    if (failed) {
        mv::showWarning(QStringLiteral("初始化数据出错"), QStringLiteral("警告"));
        return;
    }
    if (rows.rows.isEmpty()) {
        mv::showInfo(QStringLiteral("查询不到记录"), QStringLiteral("提示"));
        return;
    }
    // Periods.first() needs a list that is not empty. Of that period's start date only the first
    // four characters, the year, go into the grid.
    ShowGrid(stats::FillPayableLedgerGrid(rows, stats::LedgerPeriodStartDate(MainConnection(), Periods.first()).left(4)));
    lblSupplierName->setText(SupplierName.isEmpty() ? QStringLiteral("所有供应商") : SupplierName);
}

void TfrmPayableDetailAccount::btnSearchClick()
{
    ShowStatCondition<TfrmPayableDetailAccount>(2);
}

// mode comes from the tool bar, 0 for 预览 and 1 for 打印, and is passed on to PrintAdvGrid unchanged.
void TfrmPayableDetailAccount::Print(int mode)
{
    Lantra.AddHeadLine(QStringLiteral("应付账款明细帐"), 1, 1);
    Lantra.AddFootLine(QStringLiteral("单位负责人：                     复核：                        制表人：        "), 1, 0);
    Lantra.PrintAdvGrid(asg, mode, 1);
}

void OpenPayableDetailAccountForm(const QString &rightCode)
{
    OpenStatForm<TfrmPayableDetailAccount>(rightCode);
}
