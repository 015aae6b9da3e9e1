/*
 * Turns what the user enters into one VoucherRequest and runs it against the business and
 * accounting connections held by DM. The constructor builds the controls, then tests the
 * accounting settings once and tells the user if they cannot be used. Pressing OK takes a snapshot
 * through Request, lets VoucherRun::Check refuse it, asks for confirmation and only then runs it,
 * with the wait window and wait cursor up. The run is called directly from the click handler, so
 * the handler does not go on until it has finished.
 */
#include "frm_ConvertToVoucher.h"

#include "MsgBox.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "frm_Calendar.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

// A QPointer turns null by itself when the window is destroyed, which matters here because the
// window deletes itself on close.
QPointer<TfrmConvertToVoucher> frmConvertToVoucher;

TfrmConvertToVoucher::TfrmConvertToVoucher(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The title is also a lookup key: the log calls pass it to GetRightCodeByName, so it must be
    // set before the first of them and a changed caption changes the lookup.
    setWindowTitle(QStringLiteral("会计凭证制作"));
    auto *outer = new QVBoxLayout(this);

    auto *range = new QGroupBox(QStringLiteral("日期范围"), this);
    auto *rl = new QHBoxLayout(range);
    edtBeginDate = new QLineEdit(range);
    edtEndDate = new QLineEdit(range);
    for (QLineEdit *e : {edtBeginDate, edtEndDate}) {
        // Blank positions show as underscores and text() leaves them out but keeps the dots, so a
        // cleared date reaches the request as ".." and not as an empty string.
        e->setInputMask(QStringLiteral("9999.99.99;_"));
        e->setText(GetTodayText(MainConnection()));
    }
    btnBeginDate = new QPushButton(QStringLiteral("..."), range);
    btnEndDate = new QPushButton(QStringLiteral("..."), range);
    rl->addWidget(new QLabel(QStringLiteral("从"), range));
    rl->addWidget(edtBeginDate);
    rl->addWidget(btnBeginDate);
    rl->addWidget(new QLabel(QStringLiteral("到"), range));
    rl->addWidget(edtEndDate);
    rl->addWidget(btnEndDate);
    outer->addWidget(range);

    auto *mode = new QGroupBox(QStringLiteral("结转方式"), this);
    auto *ml = new QHBoxLayout(mode);
    // The two buttons exclude each other because they share a parent. Neither is checked at the
    // start, so the user has to choose one.
    rgptable[0] = new QRadioButton(QStringLiteral("实物"), mode);
    rgptable[1] = new QRadioButton(QStringLiteral("结算"), mode);
    ml->addWidget(rgptable[0]);
    ml->addWidget(rgptable[1]);
    outer->addWidget(mode);

    auto *pick = new QGroupBox(QStringLiteral("选择"), this);
    auto *pl = new QVBoxLayout(pick);
    chbInstore = new QCheckBox(QStringLiteral("入库         自动生成材料入库对应的会计分录"), pick);
    chbPay = new QCheckBox(QStringLiteral("付款         自动生成付款对应的会计分录"), pick);
    chbOutStore = new QCheckBox(QStringLiteral("领料         自动生成部门领料对应的会计分录"), pick);
    pl->addWidget(chbInstore);
    pl->addWidget(chbPay);
    pl->addWidget(chbOutStore);
    outer->addWidget(pick);

    auto *bottom = new QHBoxLayout;
    edtUserName = new QLineEdit(g_sOperatorName, this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    bottom->addWidget(new QLabel(QStringLiteral("制证人姓名："), this));
    bottom->addWidget(edtUserName);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    outer->addLayout(bottom);

    connect(btnBeginDate, &QPushButton::clicked, this, &TfrmConvertToVoucher::btnBeginDateClick);
    connect(btnEndDate, &QPushButton::clicked, this, &TfrmConvertToVoucher::btnEndDateClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConvertToVoucher::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConvertToVoucher::btnCancelClick);

    // Whether the key exists and the accounting database answers is told at once; the run
    // itself reconnects from the key each time. Only a window that reached it is logged.
    links::AccountSettings s;
    if (!links::ReadAccountSettings(s)) {
        mv::Registry reg;
        if (!reg.keyExists(QStringLiteral("AccountInterFace")))
            mv::showInfo(QStringLiteral("请先进行财务系统路径设置"), QStringLiteral("提示"), this);
    } else if (!links::CanConnectAccountSystem(s)) {
        mv::showWarning(QStringLiteral("无法连接会计软件数据库,请重新设定"), QStringLiteral("提示"), this);
    } else {
        LogFunctionEnter(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
    }
}

void TfrmConvertToVoucher::PickDate(QLineEdit *edit, QPushButton *button)
{
    // The calendar gets the edit it serves when it is created. The unique_ptr destroys it when
    // this function returns, so nothing may keep a pointer to it.
    std::unique_ptr<TfrmCalendar> calendar(TfrmCalendar::CreateForEdit(this, true, edit));
    calendar->move(mapToGlobal(button->geometry().topLeft()));
    mv::execDialog(calendar.get());
}

void TfrmConvertToVoucher::btnBeginDateClick()
{
    PickDate(edtBeginDate, btnBeginDate);
}

void TfrmConvertToVoucher::btnEndDateClick()
{
    PickDate(edtEndDate, btnEndDate);
}

links::VoucherRequest TfrmConvertToVoucher::Request() const
{
    links::VoucherRequest r;
    r.beginText = edtBeginDate->text();
    r.endText = edtEndDate->text();
    // The first button gives 0, the second 1 and no choice -1, so an unmade choice stays
    // distinguishable when Check sees the request.
    r.mode = rgptable[0]->isChecked() ? 0 : rgptable[1]->isChecked() ? 1 : -1;
    r.inStore = chbInstore->isChecked();
    r.requisition = chbOutStore->isChecked();
    r.payment = chbPay->isChecked();
    r.preparer = edtUserName->text().trimmed();
    r.period = g_sCurPeriod;
    return r;
}

void TfrmConvertToVoucher::btnOKClick()
{
    // Read once and used for both the check and the run, so what is converted is exactly what was
    // checked.
    const links::VoucherRequest r = Request();
    // An empty text means the request may go ahead; anything else is the reason shown to the user,
    // and nothing has been started yet.
    const QString stop = links::VoucherRun::Check(r);
    if (!stop.isEmpty()) {
        mv::showInfo(stop, QStringLiteral("提示"), this);
        return;
    }
    // The second button, Cancel, is the default, so pressing Enter by reflex does not start a
    // conversion.
    if (mv::messageBox(QStringLiteral("您确定要将业务系统的内容转入会计系统吗？"), QStringLiteral("提示"),
                       mv::MB_OKCANCEL | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDOK)
        return;
    ShowConvertWait(QStringLiteral("正在转制凭证，请稍候......"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    links::VoucherResult result;
    {
        links::VoucherRun run(DM->g_conn, DM->conn_Account);
        result = run.Run(r);
    }
    QApplication::restoreOverrideCursor();
    // The wait window stays on top of others, so it has to go before the message boxes open or it
    // could cover them.
    CloseConvertWait();
    for (const QString &m : result.messages)
        mv::showInfo(m, QStringLiteral("提示"), this);
}

void TfrmConvertToVoucher::btnCancelClick()
{
    close();
}

void TfrmConvertToVoucher::FormClose()
{
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}
