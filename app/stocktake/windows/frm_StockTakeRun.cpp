/*
 * Builds the shared input window of the stock-take runs and moves its gauge. The constructor fills
 * in the current date and the operator's store room, and the pickers overwrite the edits with bare
 * codes. BitBtn1Click stays with the derived window, which can test the inputs with
 * CheckDateAndStore, read them through the getters and call StartGauge. From then on Timer1 drives
 * the gauge through Timer1Timer, until it is full or StopGauge ends it.
 */
#include "frm_StockTakeRun.h"

#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "fun_BillShare.h"
#include "fun_CheckInventory.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TStockTakeRunForm::TStockTakeRunForm(const QString &caption, const QString &runCaption, const QString &doneMessage, QWidget *parent)
    : TWorkWindow(parent), m_doneMessage(doneMessage)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto tool = [this] {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        // Tab goes from edit to edit; the pickers are for the mouse.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    edtpdrq = new QLineEdit(GetCurrentDateTime(MainConnection()).date().toString(QStringLiteral("yyyy.MM.dd")), this);
    edtpdrq->setMaxLength(10);
    btnpdrq = tool();
    edtlsd = new QLineEdit(this);
    btnlsd = tool();
    edtckmc = new QLineEdit(this);
    edtckmc->hide();
    edtsp = new QLineEdit(this);
    btnsp = tool();
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    BitBtn1 = new QPushButton(runCaption, this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    Timer1 = new QTimer(this);

    QString storeName;
    edtlsd->setText(GetOperatorStoreRoom(MainConnection(), g_sOperatorCode, &storeName));
    edtckmc->setText(storeName);

    m_enterChain = {edtpdrq, edtlsd, edtsp};
    m_grid = new QGridLayout;
    const std::pair<const char *, std::pair<QLineEdit *, QToolButton *>> rows[] = {
        {"盘点日期：", {edtpdrq, btnpdrq}}, {"仓    库：", {edtlsd, btnlsd}}, {"材料编码：", {edtsp, btnsp}}};
    int r = 0;
    for (const auto &row : rows) {
        m_grid->addWidget(new QLabel(QString::fromUtf8(row.first), this), r, 0);
        m_grid->addWidget(row.second.first, r, 1);
        m_grid->addWidget(row.second.second, r, 2);
        ++r;
    }
    auto *gauge = new QHBoxLayout;
    gauge->addWidget(new QLabel(QStringLiteral("进    度："), this));
    gauge->addWidget(Gauge1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addLayout(gauge);
    layout->addLayout(buttons);
    edtpdrq->setMinimumWidth(200);
    SetKeepsWorkAreaSize(false);

    // A work window has no dialog default: Enter goes from edit to edit and runs from the last
    // (or clicks the focused button), Esc cancels.
    SetKeyHandler(DefaultAndCancelKeys(this, BitBtn1, BitBtn2, m_enterChain));

    connect(btnpdrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnpdrqClick(); }, this); });
    connect(btnlsd, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnlsdClick(); }, this); });
    connect(btnsp, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnspClick(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { CloseWorkWindow(this); });
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }, this); });
}

void TStockTakeRunForm::btnpdrqClick()
{
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, edtpdrq));
    calendar->move(mapToGlobal(btnpdrq->geometry().topLeft()));
    mv::execDialog(calendar.get());
}

void TStockTakeRunForm::btnlsdClick()
{
    // The picker's answer is cut at its first space: from "01 Main" only "01" is kept, and an
    // answer without a space is taken whole.
    const QString pick = PickStoreRoom(edtlsd->text());
    edtlsd->setText(pick.section(QLatin1Char(' '), 0, 0));
    edtlsd->setFocus();
}

void TStockTakeRunForm::btnspClick()
{
    const QString pick = PickMaterial(edtsp->text());
    edtsp->setText(pick.section(QLatin1Char(' '), 0, 0));
    edtsp->setFocus();
}

QString TStockTakeRunForm::CountDate() const
{
    return CountDateOfText(edtpdrq->text());
}

QString TStockTakeRunForm::StoreRoom() const
{
    return edtlsd->text().trimmed();
}

QString TStockTakeRunForm::MaterialPrefix() const
{
    return edtsp->text().trimmed();
}

void TStockTakeRunForm::AddToEnterChain(QWidget *edit)
{
    m_enterChain.append(edit);
    // The handler is built again because the chain has grown; the edit added last becomes the one
    // from which Enter runs.
    SetKeyHandler(DefaultAndCancelKeys(this, BitBtn1, BitBtn2, m_enterChain));
}

void TStockTakeRunForm::FixSize()
{
    // Activating the layout works in the rows added by the derived window, so that sizeHint counts
    // them. Rows added later would not enlarge the window.
    layout()->activate();
    setFixedSize(sizeHint());
}

// Only emptiness after trimming is tested. Whether the date is a real one is not decided here, and
// the material prefix may stay empty.
bool TStockTakeRunForm::CheckDateAndStore()
{
    if (edtpdrq->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("盘点日期不能为空"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return false;
    }
    if (StoreRoom().isEmpty()) {
        mv::messageBox(QStringLiteral("仓库不能为空"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return false;
    }
    return true;
}

// The ticks need the event loop, so none arrives while the caller's work is keeping it busy. After
// a failure the caller has to use StopGauge, or the gauge would run to 100 and announce success.
void TStockTakeRunForm::StartGauge(int interval)
{
    Gauge1->setValue(0);
    Timer1->setInterval(interval);
    Timer1->start();
    BitBtn1->setEnabled(false);
    // The work runs before the first tick: show the window as it stands now.
    repaint();
}

void TStockTakeRunForm::StopGauge()
{
    Timer1->stop();
    BitBtn1->setEnabled(true);
}

// Each tick adds one, so a run needs 100 ticks: at an interval of 10 ms that is about one second.
// The tick that raises 99 to 100 goes on to finish at once.
void TStockTakeRunForm::Timer1Timer()
{
    if (Gauge1->value() < 100)
        Gauge1->setValue(Gauge1->value() + 1);
    if (Gauge1->value() < 100)
        return;
    // Stopping comes before the message: ticks arriving while it is open would find the gauge at
    // 100 and open further messages.
    StopGauge();
    mv::messageBox(m_doneMessage, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TStockTakeRunForm::FormClose()
{
    // A tick after closing could still show the finishing message.
    Timer1->stop();
    // Without the opener's code the window title is looked up, so the caption given to the
    // constructor decides which code is logged.
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
}
