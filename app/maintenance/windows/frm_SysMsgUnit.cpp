/*
 * Shows the system parameters on three tab pages and writes them back on "确认" or "应用". build makes
 * and connects the widgets, LoadSysMsgForm fills them through SetValues, and SaveSysMsgForm
 * collects them again through Values; a parameter that can be edited has to appear in both. Some
 * boxes are disabled or hidden and only show a value or carry it along. The user changes a code
 * level through the TFrmSetLevel dialog, which writes into an edit of this window, and the
 * database gets it with the next save.
 */
#include "frm_SysMsgUnit.h"

#include "MsgBox.h"
#include "fun_EnterPressesButton.h"
#include "dmd_DataModule.h"
#include "frm_SetLevel.h"
#include "fun_ErrorDisplay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmSysMsg> FrmSysMsg;

namespace {

// The range is set before the value because setValue clamps to the range in force, and a new
// QSpinBox runs from 0 to 99.
QSpinBox *spin(QWidget *parent, int low, int high, int value)
{
    auto *s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// A "是"/"否" pair in a group of its own, in one row of the grid.
void yesNoRow(QGridLayout *grid, int row, const QString &caption, QRadioButton *&yes, QRadioButton *&no, QWidget *parent)
{
    grid->addWidget(new QLabel(caption, parent), row, 0);
    yes = new QRadioButton(QStringLiteral("是"), parent);
    no = new QRadioButton(QStringLiteral("否"), parent);
    // Radio buttons with the same parent exclude each other by default. Without a button group for
    // each pair, a tick in one row would clear the ticks of all the other rows on the page.
    auto *group = new QButtonGroup(parent);
    group->addButton(yes);
    group->addButton(no);
    grid->addWidget(yes, row, 1);
    grid->addWidget(no, row, 2);
}

// Both calls are needed. A ticked button of an exclusive group ignores setChecked(false), so going
// from 是 to 否 the first call does nothing, and the second ticks 否 and thereby clears 是. Neither
// call sends clicked, so the handlers connected in build do not run.
void setYesNo(QRadioButton *yes, QRadioButton *no, bool value)
{
    yes->setChecked(value);
    no->setChecked(!value);
}

} // namespace

// build has to come first, as the other steps use the widgets it makes. "应用" starts enabled even
// if nothing has been changed yet.
TFrmSysMsg::TFrmSysMsg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    LoadSysMsgForm();
    btnApply->setEnabled(true);
    FormShow();
}

void TFrmSysMsg::build()
{
    PageControl1 = new QTabWidget(this);

    // Company data: every edit holds as much as the parameter's value column.
    auto *company = new QWidget;
    auto *form = new QFormLayout(company);
    // Adds one captioned edit to the company page and returns it, so that the caller can keep it
    // in its member.
    const auto edit = [&](const char *caption) {
        auto *e = new QLineEdit(company);
        e->setMaxLength(255);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    edtDWMC = edit("单位名称：");
    edtDWBM = edit("单位编码：");
    edtZH = edit("帐号：");
    edtKHH = edit("开户行：");
    edtSH = edit("税号：");
    edtDZ = edit("地址：");
    edtDH = edit("电话：");
    edtCZ = edit("传真：");
    edtWZ = edit("网址：");
    edtDZXX = edit("电子信箱：");
    PageControl1->addTab(company, QStringLiteral("单位信息"));

    auto *system = new QWidget;
    auto *grid = new QGridLayout(system);
    // One counter for the whole page: the lambdas below capture it by reference, and the last
    // widget placed in a row raises it. A new row has to do the same, or the next one lands on top
    // of it.
    int row = 0;
    speDQQN = spin(system, 1980, 2050, 1980);
    speDQQ = spin(system, 1, 99, 1);
    {
        auto *line = new QHBoxLayout;
        line->addWidget(speDQQN);
        line->addWidget(new QLabel(QStringLiteral("年 第"), system));
        line->addWidget(speDQQ);
        line->addWidget(new QLabel(QStringLiteral("期"), system));
        line->addStretch();
        grid->addWidget(new QLabel(QStringLiteral("当前期："), system), row, 0);
        grid->addLayout(line, row++, 1, 1, 3);
    }
    speQyn = spin(system, 1980, 2050, 1980);
    speQyy = spin(system, 1, 12, 1);
    speQYR = spin(system, 1, 31, 1);
    {
        auto *line = new QHBoxLayout;
        line->addWidget(speQyn);
        line->addWidget(new QLabel(QStringLiteral("年"), system));
        line->addWidget(speQyy);
        line->addWidget(new QLabel(QStringLiteral("月"), system));
        line->addWidget(speQYR);
        line->addWidget(new QLabel(QStringLiteral("日"), system));
        line->addStretch();
        grid->addWidget(new QLabel(QStringLiteral("启用日期："), system), row, 0);
        grid->addLayout(line, row++, 1, 1, 3);
    }
    // The current period and the start date are for display: SetValues fills them, but Values does
    // not read them back.
    for (QSpinBox *s : {speDQQN, speDQQ, speQyn, speQyy, speQYR})
        s->setEnabled(false);
    edtSJKBBH = new QLineEdit(system);
    edtSJKBBH->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("数据库版本号："), system), row, 0);
    grid->addWidget(edtSJKBBH, row++, 1);
    // Builds a level row and hands back the edit and the button through the references. The edit
    // is disabled against typing, yet setText from the level dialog still works. The label is
    // returned for the caller that has to hide the row.
    const auto level = [&](const char *caption, QLineEdit *&e, QToolButton *&button) {
        e = new QLineEdit(system);
        e->setEnabled(false);
        button = new QToolButton(system);
        button->setText(QStringLiteral("..."));
        auto *label = new QLabel(QString::fromUtf8(caption), system);
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row, 1);
        grid->addWidget(button, row++, 2);
        return label;
    };
    level("材料级别：", edtCLJB, SpeedButton1);
    level("部门级别：", edtBMJB, SpeedButton2);
    level("供应商级别：", edtGYSJB, SpeedButton3);
    level(" 项目成本级别：", edtXMCB, SpeedButton5);
    // The customer scheme is kept but not offered.
    QLabel *customer = level("客户级别：", edtKHJB, SpeedButton4);
    // Hidden, but still filled by SetValues and read by Values, so a save writes back the scheme
    // that was loaded.
    for (QWidget *w : std::initializer_list<QWidget *>{customer, edtKHJB, SpeedButton4})
        w->setVisible(false);
    // Puts a spin box that already exists into a row with its caption and unit.
    const auto number = [&](const char *caption, QSpinBox *s, const char *unit) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), system), row, 0);
        grid->addWidget(s, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(unit), system), row++, 2);
    };
    speQssl = spin(system, 0, 99, 17);
    spesljd = spin(system, 0, 9, 2);
    speDJJD = spin(system, 0, 9, 2);
    spehsdjjd = spin(system, 0, 9, 0);
    speYXJD = spin(system, 0, 9, 2);
    number("缺省税率：", speQssl, "%");
    number("数量精度：", spesljd, "位");
    number("无税单价精度：", speDJJD, "位");
    number("含税单价精度：", spehsdjjd, "位");
    number("金额精度：", speYXJD, "位");
    cbJJLX = new QComboBox(system);
    // The index is what gets loaded and saved, 0 for 无税 and 1 for 含税, so the order of the items
    // must not change.
    cbJJLX->addItems({QStringLiteral("无税"), QStringLiteral("含税")});
    grid->addWidget(new QLabel(QStringLiteral("进价类型："), system), row, 0);
    grid->addWidget(cbJJLX, row++, 1);
    cmbcbhsff = new QComboBox(system);
    // Saved by index as well, from 0 for 加权平均 to 5 for 个别计价: a new method can only be added at the
    // end.
    cmbcbhsff->addItems({QStringLiteral("加权平均"), QStringLiteral("移动加权平均"), QStringLiteral("最后进价"), QStringLiteral("先进先出"),
                         QStringLiteral("后进先出"), QStringLiteral("个别计价")});
    auto *costLabel = new QLabel(QStringLiteral("成本核算方法："), system);
    grid->addWidget(costLabel, row, 0);
    grid->addWidget(cmbcbhsff, row++, 1);
    // The costing method is not offered here; the hidden box only carries the loaded index to the
    // next save.
    costLabel->setVisible(false);
    cmbcbhsff->setVisible(false);
    grid->setRowStretch(row, 1);
    PageControl1->addTab(system, QStringLiteral("系统参数"));

    auto *other = new QWidget;
    auto *options = new QGridLayout(other);
    // The counter starts again for the grid of the third page.
    row = 0;
    yesNoRow(options, row++, QStringLiteral("是否批次核算："), rbnYes, rbnNo, other);
    yesNoRow(options, row++, QStringLiteral("是否启用仓位："), rbnCWYes, rbnCWNo, other);
    yesNoRow(options, row++, QStringLiteral("打印、预览前自动保存："), rbnSaveyes, RbnSaveNo, other);
    yesNoRow(options, row++, QStringLiteral("是否允许修改出库单价："), rbnXGCKDJYes, rbnXGCKDJNo, other);
    // The row is not raised here, because the edit for the allowed difference goes into the same
    // row, in column 3; the line that adds it raises the counter.
    yesNoRow(options, row, QStringLiteral("入库差价超出需审核生效："), rbnRKKDQRSXYes, rbnRKKDQRSXNo, other);
    {
        // The pattern limits the characters, not the form: "1.2.3" can still be typed. That is why
        // btnOKClick checks the text again before it saves.
        edtCJ = new QLineEdit(other);
        // Only digits and the decimal point get in; other keys are dropped silently.
        edtCJ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtCJ));
        edtCJ->setFixedWidth(60);
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("差价超出允许值："), other));
        line->addWidget(edtCJ);
        line->addWidget(new QLabel(QStringLiteral("%"), other));
        options->addLayout(line, row++, 3);
    }
    yesNoRow(options, row++, QStringLiteral("库存为零是否允许结余："), rbnYXJYYes, rbnYXJYNo, other);
    yesNoRow(options, row++, QStringLiteral("允许负库存销售："), rbnFKCYes, rbnFKCNo, other);
    yesNoRow(options, row++, QStringLiteral("是否对负数单价进行处理："), rbnFDJYes, rbnFDJNo, other);
    yesNoRow(options, row++, QStringLiteral("成本计算是否含税："), rbnCBHSYes, rbnCBHSNo, other);
    options->setRowStretch(row, 1);
    PageControl1->addTab(other, QStringLiteral("其他"));

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    // Enter in an edit would otherwise also reach the dialog and press an auto-default button, so
    // walking through the company edits with Enter could set off a button.
    for (QPushButton *b : {btnOK, btnCancel, btnApply}) {
        b->setAutoDefault(false);
        PressOnEnter(b);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // The pages keep one size, so the window does not jump when the tab changes.
    PageControl1->setFixedSize(440, 400);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnOKClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnApplyClick(); }, this); });

    // textChanged and valueChanged also fire when code sets a new value, so a scheme written by
    // the level dialog enables "应用" just as typing does.
    const auto enableApply = [this] { btnApply->setEnabled(true); };
    for (QLineEdit *e :
         {edtDWMC, edtZH, edtKHH, edtSH, edtDZ, edtDH, edtCZ, edtWZ, edtDZXX, edtSJKBBH, edtCLJB, edtBMJB, edtGYSJB, edtXMCB, edtCJ})
        connect(e, &QLineEdit::textChanged, this, enableApply);
    for (QSpinBox *s : {speQyn, speQyy, spesljd, speQssl, speDJJD, speYXJD})
        connect(s, &QSpinBox::valueChanged, this, enableApply);
    for (QComboBox *c : {cmbcbhsff, cbJJLX})
        connect(c, &QComboBox::currentIndexChanged, this, enableApply);
    // clicked is enough for the radio buttons: a tick set by setYesNo does not count as a change
    // by the user.
    for (QRadioButton *r : {rbnYes, rbnNo, rbnCWYes, rbnCWNo, rbnSaveyes, RbnSaveNo, rbnXGCKDJYes, rbnXGCKDJNo, rbnYXJYYes, rbnYXJYNo,
                            rbnFKCYes, rbnFKCNo, rbnFDJYes, rbnFDJNo, rbnCBHSYes, rbnCBHSNo})
        connect(r, &QRadioButton::clicked, this, enableApply);
    // This pair has handlers of its own because it also switches the edit for the allowed
    // difference, which matters only with 是.
    connect(rbnRKKDQRSXYes, &QRadioButton::clicked, this, [this] {
        btnApply->setEnabled(true);
        edtCJ->setEnabled(true);
    });
    connect(rbnRKKDQRSXNo, &QRadioButton::clicked, this, [this] {
        btnApply->setEnabled(true);
        edtCJ->setEnabled(false);
    });

    // Enter walks the company edits; the company code is not on the way.
    const QList<QWidget *> chain = {edtDWMC, edtZH, edtKHH, edtSH, edtDZ, edtDH, edtCZ, edtWZ, edtDZXX, btnOK};
    // The loop stops one short of the end. With ten entries i runs from 0 to 8, so the cast to
    // QLineEdit meets only the nine edits, and btnOK is reached only as the last target.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *next = chain[i + 1];
        connect(static_cast<QLineEdit *>(chain[i]), &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }

    // Each button names the edit to write to, the word for the title, the suffix of the table
    // searched for used levels, and the greatest total length. The handlers need no guard here,
    // since OpenLevelDialog has its own.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { OpenLevelDialog(edtCLJB, QStringLiteral("材料"), "_clda", 20); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { OpenLevelDialog(edtBMJB, QStringLiteral("部门"), "_bmda", 12); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { OpenLevelDialog(edtGYSJB, QStringLiteral("供应商"), "_gysda", 20); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { OpenLevelDialog(edtKHJB, QStringLiteral("客户"), "_khda", 20); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { OpenLevelDialog(edtXMCB, QStringLiteral("项目成本"), "_xmcbda", 12); });
}

// Reads the widgets as they stand, disabled and hidden ones included, and checks nothing. The
// period and start date fields of the record are not filled.
TSysMsgValues TFrmSysMsg::Values() const
{
    TSysMsgValues v;
    v.DWMC = edtDWMC->text();
    v.DWBM = edtDWBM->text();
    v.ZH = edtZH->text();
    v.KHH = edtKHH->text();
    v.SH = edtSH->text();
    v.DZ = edtDZ->text();
    v.DH = edtDH->text();
    v.CZ = edtCZ->text();
    v.WZ = edtWZ->text();
    v.DZXX = edtDZXX->text();
    v.SJKBBH = edtSJKBBH->text();
    v.CLJB = edtCLJB->text();
    v.BMJB = edtBMJB->text();
    v.GYSJB = edtGYSJB->text();
    v.XMCBJB = edtXMCB->text();
    v.KHJB = edtKHJB->text();
    v.QSSL = speQssl->value();
    v.SLJD = spesljd->value();
    v.DJJD = speDJJD->value();
    v.HSDJJD = spehsdjjd->value();
    v.YXJD = speYXJD->value();
    v.CBHSFF = cmbcbhsff->currentIndex();
    v.JJLX = cbJJLX->currentIndex();
    v.PCHS = rbnYes->isChecked();
    v.CWGL = rbnCWYes->isChecked();
    v.SaveBeforePrint = rbnSaveyes->isChecked();
    v.XGCKDJ = rbnXGCKDJYes->isChecked();
    v.RKQRSX = rbnRKKDQRSXYes->isChecked();
    v.YXJY = rbnYXJYYes->isChecked();
    v.FKCXS = rbnFKCYes->isChecked();
    v.FDJCL = rbnFDJYes->isChecked();
    v.CBHS = rbnCBHSYes->isChecked();
    // Taken as text, and also when the pair is on 否 and the edit is disabled.
    v.CJ = edtCJ->text();
    return v;
}

// The counterpart of Values, run after build has connected the signals, so filling the boxes can
// itself enable "应用".
void TFrmSysMsg::SetValues(const TSysMsgValues &v)
{
    edtDWMC->setText(v.DWMC);
    edtDWBM->setText(v.DWBM);
    edtZH->setText(v.ZH);
    edtKHH->setText(v.KHH);
    edtSH->setText(v.SH);
    edtDZ->setText(v.DZ);
    edtDH->setText(v.DH);
    edtCZ->setText(v.CZ);
    edtWZ->setText(v.WZ);
    edtDZXX->setText(v.DZXX);
    // A zero in one of these five fields means that there is no value: the box then keeps what
    // build gave it, 1980 for a year and 1 for the others.
    if (v.periodYear)
        speDQQN->setValue(v.periodYear);
    if (v.periodNo)
        speDQQ->setValue(v.periodNo);
    if (v.startYear)
        speQyn->setValue(v.startYear);
    if (v.startMonth)
        speQyy->setValue(v.startMonth);
    if (v.startDay)
        speQYR->setValue(v.startDay);
    edtSJKBBH->setText(v.SJKBBH);
    edtCLJB->setText(v.CLJB);
    edtBMJB->setText(v.BMJB);
    edtGYSJB->setText(v.GYSJB);
    edtXMCB->setText(v.XMCBJB);
    edtKHJB->setText(v.KHJB);
    speQssl->setValue(v.QSSL);
    spesljd->setValue(v.SLJD);
    speDJJD->setValue(v.DJJD);
    spehsdjjd->setValue(v.HSDJJD);
    speYXJD->setValue(v.YXJD);
    cmbcbhsff->setCurrentIndex(v.CBHSFF);
    cbJJLX->setCurrentIndex(v.JJLX);
    setYesNo(rbnYes, rbnNo, v.PCHS);
    setYesNo(rbnCWYes, rbnCWNo, v.CWGL);
    setYesNo(rbnSaveyes, RbnSaveNo, v.SaveBeforePrint);
    setYesNo(rbnXGCKDJYes, rbnXGCKDJNo, v.XGCKDJ);
    setYesNo(rbnRKKDQRSXYes, rbnRKKDQRSXNo, v.RKQRSX);
    setYesNo(rbnYXJYYes, rbnYXJYNo, v.YXJY);
    setYesNo(rbnFKCYes, rbnFKCNo, v.FKCXS);
    setYesNo(rbnFDJYes, rbnFDJNo, v.FDJCL);
    setYesNo(rbnCBHSYes, rbnCBHSNo, v.CBHS);
    edtCJ->setText(v.CJ);
    // Has to be set here because ticking by code does not send clicked, so the handlers that
    // switch this edit do not run on loading.
    edtCJ->setEnabled(v.RKQRSX);
}

void TFrmSysMsg::LoadSysMsgForm()
{
    SetValues(LoadSysMsgValues(MainConnection()));
}

// An empty message is the sign of success. Otherwise the message is shown here, and the caller
// only learns that the save did not go through.
bool TFrmSysMsg::SaveSysMsgForm()
{
    const TSysMsgSaveResult r = SaveSysMsgValues(MainConnection(), Values());
    if (!r.message.isEmpty()) {
        mv::messageBox(r.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// Called once by the constructor, not by a show event, so showing the window again does not bring
// back the first page.
void TFrmSysMsg::FormShow()
{
    PageControl1->setCurrentIndex(0);
    // The window opens where its Enter chain starts, not on the page tabs, so what is typed
    // at once goes into the company name.
    edtDWMC->setFocus();
}

void TFrmSysMsg::btnOKClick()
{
    // A price difference that does not read keeps the window open to be put right; what
    // else went wrong has been said, and the window closes as it always did.
    const QString refusal = CheckPriceDifference(edtCJ->text());
    // Leaves before the save, so nothing is written while the difference is refused.
    if (!refusal.isEmpty()) {
        mv::messageBox(refusal, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
        // Page 2 is "其他", counted from 0 in the order of the addTab calls. It is brought to the
        // front first because an edit on a hidden page cannot take the focus at once.
        PageControl1->setCurrentIndex(2);
        edtCJ->setFocus();
        return;
    }
    SaveSysMsgForm();
    accept();
}

void TFrmSysMsg::btnApplyClick()
{
    // After a failed save the button stays enabled for another try; after a good one it waits for
    // the next change.
    if (SaveSysMsgForm())
        btnApply->setEnabled(false);
}

void TFrmSysMsg::OpenLevelDialog(QLineEdit *edit, const QString &name, const QString &tableSuffix, int maximum)
{
    GuardedCall(
        [&] {
            // If the constructor throws, the assignment does not take place and FrmSetLevel stays
            // null, so the next press tries again.
            if (!FrmSetLevel)
                FrmSetLevel = new TFrmSetLevel(edit, name, tableSuffix, maximum, this);
            // The dialog may delete itself on closing. A QPointer turns null when that happens,
            // where a plain pointer would be left dangling and be deleted a second time below.
            // Once the dialog is gone, FrmSetLevel is null too, and the next button gets a dialog
            // for its own edit.
            QPointer<TFrmSetLevel> dialog = FrmSetLevel;
            mv::execDialog(dialog);
            if (dialog)
                delete dialog.data();
        },
        this);
}
