/*
 * Shows what is owed to suppliers over a date range, with a dialog that asks for the conditions
 * and a window that lists the result. Saved is the link between the two: TakeConditions copies the
 * dialog's controls into it, Run searches with it and words the labels from it, and FillDialog
 * puts it back into a dialog. The dialog builds on the general condition dialog, which makes the
 * two code rows and the date fields, and adds two pairs of radio buttons and its own checks.
 */
#include "frm_PayableStat.h"

#include "MDIStatForm.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmPayableStatCondition::TfrmPayableStatCondition(QWidget *parent)
    : TfrmStatCondition(
        QStringLiteral("应付帐款统计条件"),
        {{QStringLiteral("DepartNo"), QStringLiteral("部门编码  ："), TStatPicker::DepartmentCode, QStringLiteral("btnDepartHelp")},
         {QStringLiteral("SupplierNo"), QStringLiteral("供应商编码："), TStatPicker::SupplierCode, QStringLiteral("btnClientHelp")}},
        true, parent)
{
    auto *choice = new QHBoxLayout;
    // The buttons come in as references to pointers so that the members themselves are set. Each
    // pair has its own group box as parent, which makes the two exclude each other; with one
    // parent for all four, only one of the four could be on. The first of a pair starts checked.
    auto group = [&](const QString &caption, QRadioButton *&first, const QString &a, QRadioButton *&second, const QString &b) {
        auto *box = new QGroupBox(caption, this);
        auto *l = new QVBoxLayout(box);
        first = new QRadioButton(a, box);
        second = new QRadioButton(b, box);
        first->setChecked(true);
        l->addWidget(first);
        l->addWidget(second);
        choice->addWidget(box);
    };
    group(QStringLiteral("统计结果："), rbnDetail, QStringLiteral("按供应商明细统计"), rbnGroup, QStringLiteral("按供应商分类统计"));
    group(QStringLiteral("统计口径："), rbnGoods, QStringLiteral("按实物统计"), rbnAccount, QStringLiteral("按结算统计"));
    // ExtraLayout lies between the date box and the button row, so the two groups appear there.
    ExtraLayout->addLayout(choice);
    // This dialog words its groups and buttons its own way.
    for (QGroupBox *box : findChildren<QGroupBox *>()) {
        // The base class keeps no pointer to its group boxes, so they are found by title. These
        // texts must stay equal to those the base constructor sets, or the box keeps its general
        // title. The two radio groups are visited too and match neither.
        if (box->title() == QStringLiteral("条件"))
            box->setTitle(QStringLiteral("基本信息"));
        else if (box->title() == QStringLiteral("日期范围"))
            box->setTitle(QStringLiteral("日期信息"));
    }
    btnallclear->setText(QStringLiteral("清除"));
    btnOk->setText(QStringLiteral("确  定"));
    btnCancel->setText(QStringLiteral("取  消"));
    Edit(QStringLiteral("DepartNo"))->clear();
    Edit(QStringLiteral("SupplierNo"))->clear();
    // The base constructor proposes the operator's store only for a row with the key Ckbm, which
    // this dialog lacks, so it is done here for the department. With no operator store the row
    // starts unticked, which Run words as all departments.
    Check(QStringLiteral("DepartNo"))->setChecked(!g_sOperatorStore.isEmpty());
    if (!g_sOperatorStore.isEmpty())
        Edit(QStringLiteral("DepartNo"))->setText(g_sOperatorStore);
}

// Takes the place of the base check and does not call it, so only the tests below apply. The first
// one that fails shows its message and leaves the dialog open.
bool TfrmPayableStatCondition::Validate()
{
    auto refuse = [](const QString &text) {
        mv::showWarning(text, QStringLiteral("提示"));
        return false;
    };
    if (BeginDate().isEmpty())
        return refuse(QStringLiteral("开始日期错误"));
    if (EndDate().isEmpty())
        return refuse(QStringLiteral("结束日期错误"));
    // The dates are compared as text. That gives the order in time because year, month and day
    // stand in this order with fixed widths: "2024.02.01" sorts after "2024.01.31". Both have
    // passed the tests above by now.
    if (edtBeginDate->text().trimmed() > edtEndDate->text().trimmed())
        return refuse(QStringLiteral("开始日期不能大于结束日期"));
    if (!IsStoreRoomAllowed(Check(QStringLiteral("DepartNo"))->isChecked(), Edit(QStringLiteral("DepartNo"))->text())) {
        mv::showInfo(QStringLiteral("选择的部门不在操作员所属部门范围之内,请重新选择部门"), QStringLiteral("提示"));
        Edit(QStringLiteral("DepartNo"))->setFocus();
        return false;
    }
    return true;
}

TfrmPayableStat::TfrmPayableStat(QWidget *parent)
    : TfrmStatResult(QStringLiteral("应付帐款统计"), QStringLiteral("PayableStat"), TStatKeys::CVX, parent)
{
    btnChoose->setText(QStringLiteral("选择"));
    const QString mask = DecimalMask(DecimalKind::Amount);
    // The four amounts share one decimal mask and are marked for summing; the code column is
    // marked Total and the name column takes no part.
    SetColumns({{QStringLiteral("f_gysbm"), QStringLiteral("供应商编码"), true, false, TStatColumn::Total, QString(), Qt::AlignLeft, 100},
                {QStringLiteral("f_gysmc"), QStringLiteral("供应商名称"), true, false, TStatColumn::None, QString(), Qt::AlignLeft, 180},
                {QStringLiteral("f_qcyf"), QStringLiteral("期初应付"), true, false, TStatColumn::Sum, mask, Qt::AlignRight, 110},
                {QStringLiteral("f_bqgj"), QStringLiteral("本期购进"), true, false, TStatColumn::Sum, mask, Qt::AlignRight, 110},
                {QStringLiteral("f_bqfk"), QStringLiteral("本期付款"), true, false, TStatColumn::Sum, mask, Qt::AlignRight, 110},
                {QStringLiteral("f_qmyf"), QStringLiteral("期末应付"), true, false, TStatColumn::Sum, mask, Qt::AlignRight, 110}});
    auto *panel = new QGridLayout;
    // A caption and its value take two grid columns, so col 1 puts the caption in column 2 and the
    // value in column 3. Column 4 is therefore the first free one.
    auto add = [&](int row, int col, const QString &caption, const char *name) {
        panel->addWidget(new QLabel(caption, this), row, col * 2, Qt::AlignRight);
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        panel->addWidget(l, row, col * 2 + 1);
        return l;
    };
    lblDepartment = add(0, 0, QStringLiteral("部 门 ："), "lblDepartment");
    lblSupplier = add(0, 1, QStringLiteral("供应商："), "lblSupplier");
    lblStatResult = add(1, 0, QStringLiteral("统计结果："), "lblStatResult");
    lblStatMethod = add(1, 1, QStringLiteral("统计口径："), "lblStatMethod");
    // The labels keep to the left, beside their captions, however wide the window.
    panel->setColumnStretch(4, 1);
    TopPanel->addLayout(panel);
}

// Returned by reference so that a caller can store the window in it. The QPointer turns null by
// itself when the window is destroyed, so it does not dangle.
QPointer<TfrmPayableStat> &TfrmPayableStat::Instance()
{
    static QPointer<TfrmPayableStat> instance;
    return instance;
}

// The dialog has no parent, so no Qt parent deletes it; that is left to the caller.
TfrmPayableStatCondition *TfrmPayableStat::MakeDialog()
{
    return new TfrmPayableStatCondition(nullptr);
}

void TfrmPayableStat::FillDialog(Dialog &d) const
{
    d.SetDates(Saved.beginDate, Saved.endDate);
    // This also replaces the operator's department proposed by the dialog's constructor, even with
    // an unticked row.
    d.SetConditions({{QStringLiteral("DepartNo"), Saved.department}, {QStringLiteral("SupplierNo"), Saved.supplier}});
    (Saved.resultKind == 0 ? d.rbnDetail : d.rbnGroup)->setChecked(true);
    (Saved.basis == 0 ? d.rbnGoods : d.rbnAccount)->setChecked(true);
}

void TfrmPayableStat::TakeConditions(const Dialog &d)
{
    Saved.beginDate = d.BeginDate();
    Saved.endDate = d.EndDate();
    const QMap<QString, stats::TStatCondition> c = d.Conditions();
    // The keys must be those given to the base constructor; an unknown one would yield a default
    // condition without an error.
    Saved.department = c.value(QStringLiteral("DepartNo"));
    Saved.supplier = c.value(QStringLiteral("SupplierNo"));
    Saved.resultKind = d.rbnDetail->isChecked() ? 0 : 1;
    Saved.basis = d.rbnGoods->isChecked() ? 0 : 1;
}

void TfrmPayableStat::Run()
{
    const bool ok = RunSearch(
        [this] {
            return stats::SearchPayableStat(
                MainConnection(), Saved, g_sCurPeriod,
                stats::MakeWorkBase(g_sOperatorCode, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))));
        },
        [](const QString &) { mv::showWarning(QStringLiteral("查询出错"), QStringLiteral("错误")); }, {},
        [](const QString &) { mv::showInfo(QStringLiteral("初始化数据失败"), QStringLiteral("提示")); });
    // The labels change only after a search that worked, so after a failure they keep the wording
    // of the last good run.
    if (!ok)
        return;
    // An unticked row counts as all departments, whatever text its edit still holds.
    lblDepartment->setText(Saved.department.checked ? GetCodeFilterCaption(MainConnection(), Saved.department.text, 1)
                                                    : QStringLiteral("所有部门"));
    lblSupplier->setText(Saved.supplier.checked ? GetCodeFilterCaption(MainConnection(), Saved.supplier.text, 3)
                                                : QStringLiteral("所有供应商"));
    lblStatResult->setText(Saved.resultKind == 0 ? QStringLiteral("按供应商明细统计") : QStringLiteral("按供应商分类统计"));
    lblStatMethod->setText(Saved.basis == 0 ? QStringLiteral("按实物统计") : QStringLiteral("按结算统计"));
}

void TfrmPayableStat::btnSearchClick()
{
    ShowStatCondition<TfrmPayableStat>(2);
}

void TfrmPayableStat::Print(int mode)
{
    PrintGrid(mode, {{QStringLiteral("应付帐款统计："), 1, 1}, {QStringLiteral("第<当前页号>／<总页号>页"), 3, 2}},
              {{QStringLiteral("制表：        "), 1, 2}});
}

void OpenPayableStatForm(const QString &rightCode)
{
    OpenStatForm<TfrmPayableStat>(rightCode);
}
