/*
 * Runs the modal dialog that draws the book stock of a count date into a snapshot. btnOkClick
 * checks store room, date and codes in turn, fills a TSnapshotRequest and hands it to
 * TakeBookSnapshot; a failure leaves the dialog open, apart from a failed insert. The outcome is
 * kept in m_state and its message is shown only on closing: accept and reject both pass through
 * done, which calls FormClose. The entry logged by the constructor and the exit logged there use
 * the same m_rightCode.
 */
#include "frm_stocktakingdownload.h"

#include "MsgBox.h"
#include "frm_Calendar.h"
#include "fun_EnterPressesButton.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_StockSnapshot.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "fun_EnterPressesButton.h"
#include "dmd_DataModule.h"
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

Tfrmstoretakingdownload::Tfrmstoretakingdownload(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("帐面库存提取"));
    auto tool = [this] {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto *dates = new QGroupBox(QStringLiteral("日期"), this);
    auto *dl = new QHBoxLayout(dates);
    edtDate = new QLineEdit(GetCurrentDateTime(MainConnection()).date().toString(QStringLiteral("yyyy.MM.dd")), dates);
    btnrq = tool();
    dl->addWidget(new QLabel(QStringLiteral("盘点日期："), dates));
    dl->addWidget(edtDate);
    dl->addWidget(btnrq);

    auto *filters = new QGroupBox(QStringLiteral("条件"), this);
    auto *fl = new QGridLayout(filters);
    chkCkbm = new QCheckBox(QStringLiteral("仓库编码："), filters);
    edtCkbm = new QLineEdit(filters);
    spbckbm = tool();
    chkClbm = new QCheckBox(QStringLiteral("材料编码："), filters);
    edtClbm = new QLineEdit(filters);
    spbclbm = tool();
    fl->addWidget(chkCkbm, 0, 0);
    fl->addWidget(edtCkbm, 0, 1);
    fl->addWidget(spbckbm, 0, 2);
    fl->addWidget(chkClbm, 1, 0);
    fl->addWidget(edtClbm, 1, 1);
    fl->addWidget(spbclbm, 1, 2);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setDefault(true);
    // Enter goes from the date to the store room and the material, and draws from there.
    EnterAlongChain({edtDate, edtCkbm, edtClbm}, btnOk);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnallselect);
    buttons->addWidget(btnallclear);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dates);
    layout->addWidget(filters);
    layout->addLayout(buttons);
    edtCkbm->setMinimumWidth(200);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnrqClick(); }, this); });
    connect(spbckbm, &QToolButton::clicked, this, [this] { GuardedCall([this] { spbckbmClick(); }, this); });
    connect(spbclbm, &QToolButton::clicked, this, [this] { GuardedCall([this] { spbclbmClick(); }, this); });
    connect(btnallselect, &QPushButton::clicked, this, [this] { btnallselectClick(); });
    connect(btnallclear, &QPushButton::clicked, this, [this] { btnallclearClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnOkClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    // The code is found by the window title, so the title must be set before this line.
    m_rightCode = GetRightCodeByName(MainConnection(), windowTitle());
    LogFunctionEnter(MainConnection(), m_rightCode);
    if (!g_sOperatorStore.isEmpty()) {
        chkCkbm->setChecked(true);
        edtCkbm->setText(g_sOperatorStore);
    }
}

void Tfrmstoretakingdownload::btnrqClick()
{
    std::unique_ptr<TfrmCalendar> calendar(TfrmCalendar::CreateForEdit(this, true, edtDate));
    calendar->move(mapToGlobal(btnrq->geometry().topLeft()));
    mv::execDialog(calendar.get());
}

void Tfrmstoretakingdownload::spbckbmClick()
{
    edtCkbm->setText(PickStoreRoom(edtCkbm->text()).section(QLatin1Char(' '), 0, 0));
}

void Tfrmstoretakingdownload::spbclbmClick()
{
    edtClbm->setText(PickMaterial(edtClbm->text()).section(QLatin1Char(' '), 0, 0));
}

void Tfrmstoretakingdownload::btnallselectClick()
{
    chkCkbm->setChecked(true);
    chkClbm->setChecked(true);
}

void Tfrmstoretakingdownload::btnallclearClick()
{
    chkCkbm->setChecked(false);
    chkClbm->setChecked(false);
    edtCkbm->clear();
    edtClbm->clear();
}

void Tfrmstoretakingdownload::btnOkClick()
{
    auto info = [this](const QString &text, int icon) { mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, icon, this); };
    if (!IsStoreRoomAllowed(chkCkbm->isChecked(), edtCkbm->text())) {
        info(QStringLiteral("选择的仓库不在操作员所属仓库范围之内,请重新选择仓库"), mv::MB_ICONINFORMATION);
        edtCkbm->setFocus();
        return;
    }
    const QString date = NormalizeDateText(edtDate->text().trimmed(), QStringLiteral("."));
    // Eight characters are required, as the later check works with yyyyMMdd: 20240305 passes,
    // 2024035 with seven is refused.
    if (date.size() != 8) {
        info(QStringLiteral("盘点日期输入错误,请重新输入"), mv::MB_ICONINFORMATION);
        return;
    }
    // Both texts are tested even when their boxes are off. A hit ends the click with no message
    // from here.
    if (CheckCodeRanges(edtCkbm->text()) || CheckCodeRanges(edtClbm->text()))
        return;
    TSnapshotRequest request;
    request.date = date;
    // A code filters only while its box is ticked; with the box off, or ticked beside an empty
    // edit, the filter is an empty string.
    request.storeFilter = chkCkbm->isChecked() ? edtCkbm->text().trimmed() : QString();
    request.materialFilter = chkClbm->isChecked() ? edtClbm->text().trimmed() : QString();
    request.operatorCode = g_sOperatorCode;
    request.batchAccounting = g_bBatch;
    const QString today = GetCurrentDateTime(MainConnection()).date().toString(QStringLiteral("yyyyMMdd"));
    // The date, the start of the current period and today all go in as yyyyMMdd. An empty answer
    // means that the date may be used, otherwise it is the text to show.
    const QString refusal = CheckSnapshotDate(date, GetCurPeriodStart(MainConnection()).toString(QStringLiteral("yyyyMMdd")), today);
    if (!refusal.isEmpty()) {
        info(refusal, mv::MB_ICONQUESTION);
        return;
    }
    const TServiceResult result = TakeBookSnapshot(MainConnection(), request);
    if (result.ok()) {
        // The state has to be set before accept, because accept runs FormClose, which picks the
        // message from it.
        m_state = rsDone;
        accept();
        return;
    }
    if (result.status == TServiceResult::Refused)
        return; // no period holds the date: nothing to draw
    info(result.message, mv::MB_ICONQUESTION);
    // Nothing was changed either way; a failed insert ends the dialog as a failed run.
    if (result.message == QLatin1String("数据插入异常!")) {
        // This branch hangs on the exact message text: if TakeBookSnapshot worded it differently,
        // the dialog would stay open. The user sees the message above first and the one for
        // rsFailed from FormClose second.
        m_state = rsFailed;
        reject();
    }
}

// The buttons, Esc and the window's close box all end here, so the exit is logged whichever way
// the user leaves. FormClose runs first, while the dialog is still visible to carry its message.
void Tfrmstoretakingdownload::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The flag is set before anything else, so a second call, even one made while the message is open,
// neither logs nor shows again.
void Tfrmstoretakingdownload::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    LogFunctionExit(MainConnection(), m_rightCode);
    if (m_state == rsDone)
        mv::messageBox(QStringLiteral("帐面数据已提取完毕"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    else if (m_state == rsFailed)
        mv::messageBox(QStringLiteral("帐面数据提取不成功"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONQUESTION, this);
}

void ShowStocktakingDownloadForm()
{
    // The pointer deletes the dialog after execDialog returns, so the dialog must not delete
    // itself on close. The result is not passed on to the caller.
    std::unique_ptr<Tfrmstoretakingdownload> form(new Tfrmstoretakingdownload(nullptr));
    mv::execDialog(form.get());
}
