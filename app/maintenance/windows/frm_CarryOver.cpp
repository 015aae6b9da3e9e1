/*
 * Takes a carry date, checks it and runs CarryOverPeriod or CarryBackPeriod on the main
 * connection. FormShow loads the periods from g_sCurPeriod; "开始" then has to pass the period
 * limit, the question about other desktops, the date check and a confirmation before
 * setRunning(true). During the run the service reports through showProgress, while m_running
 * blocks closing and a second start. A success ends in finishCarried; a failure leaves its reason
 * in lblStatus and reloads the periods.
 */
#include "frm_CarryOver.h"

#include "MsgBox.h"
#include "frm_Calendar.h"
#include "frm_MDIMain.h"
#include "fun_CarryOver.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Turns null by itself when the window is destroyed, which WA_DeleteOnClose brings about on
// closing, so test it before use.
QPointer<TFrmCarry> FrmCarry;

namespace {

// The date is asked for through the main connection and written as eight digits, such as 20240305,
// the form in which it goes to NextPeriodCode and ValidateCarryDate.
QString todayText()
{
    return GetCurrentDateTime(MainConnection()).date().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

TFrmCarry::TFrmCarry(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统结转"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtCurPhase = new QLineEdit(this);
    edtNextPhase = new QLineEdit(this);
    for (QLineEdit *e : {edtCurPhase, edtNextPhase}) {
        e->setEnabled(false);
        // Grey, but the periods stay readable.
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d0c8; color: #303030; }"));
    }
    edtCarryDate = new QLineEdit(this);
    sptDate = new QToolButton(this);
    sptDate->setText(QStringLiteral("..."));
    BitBtn1 = new QPushButton(QStringLiteral("开始"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn3 = new QPushButton(QStringLiteral("回到上期"), this);
    pb = new QProgressBar(this);
    // A reported position outside 0 to 100 is ignored by QProgressBar, and the bar stays where it
    // was.
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    lblStatus = new QLabel(QStringLiteral("准备就绪"), this);
    // A failure's reason may run longer than the window is wide.
    lblStatus->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当 前 期："), this), 0, 0);
    grid->addWidget(edtCurPhase, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("下 一 期："), this), 1, 0);
    grid->addWidget(edtNextPhase, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("结转日期："), this), 2, 0);
    grid->addWidget(edtCarryDate, 2, 1);
    grid->addWidget(sptDate, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(pb);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    // A fixed dialog border: the window keeps the size of its contents.
    edtCarryDate->setMinimumWidth(220);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(sptDate, &QToolButton::clicked, this, [this] { GuardedCall([this] { sptDateClick(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn3Click(); }, this); });
}

TFrmCarry::~TFrmCarry() = default;

void TFrmCarry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    GuardedCall([this] { FormShow(); }, this);
}

void TFrmCarry::closeEvent(QCloseEvent *event)
{
    // No close while a run is under way: the transaction must end first.
    if (m_running) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

// Escape calls reject directly, so the guard of closeEvent is needed here too. QDialog::closeEvent
// may also come through here; m_running is false by then and it passes.
void TFrmCarry::reject()
{
    if (!m_running)
        QDialog::reject();
}

// Reads g_sCurPeriod afresh and replaces a typed date with the proposed one. The shown pair is
// kept apart from m_nextPeriod because BitBtn1Click works that out again from the typed date.
// lblStatus is left alone, so the reason for a failed run stays readable.
void TFrmCarry::FormShow()
{
    const QString today = todayText();
    m_oldPeriod = g_sCurPeriod;
    m_nextPeriod = NextPeriodCode(m_oldPeriod, today);
    m_shownCurrent = m_oldPeriod;
    m_shownNext = m_nextPeriod;
    edtCurPhase->setText(PeriodText(m_oldPeriod));
    edtNextPhase->setText(PeriodText(m_nextPeriod));
    edtCarryDate->setText(FormatYMDText(ProposedCarryDate(m_oldPeriod, today, MainConnection()), QStringLiteral(".")));
}

void TFrmCarry::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
}

void TFrmCarry::sptDateClick()
{
    TfrmCalendar *calendar = TfrmCalendar::CreateForEdit(this, true, edtCarryDate);
    // The button's geometry is relative to this window, so its corner is mapped to the screen
    // before the calendar is moved there.
    calendar->move(mapToGlobal(sptDate->geometry().topLeft()));
    mv::execDialog(calendar);
    delete calendar;
}

bool TFrmCarry::CheckOtherConnections()
{
    const QStringList hosts = OtherDesktopHosts(MainConnection());
    if (hosts.isEmpty())
        return true;
    // "No" is the default button, and every answer other than yes counts as a refusal, so the run
    // does not start by a hasty Enter.
    return mv::messageBox(OtherDesktopsQuestion(hosts), QStringLiteral("信息"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

void TFrmCarry::BitBtn1Click()
{
    if (m_running)
        return;
    const QString limit = QStringLiteral("最大期数号为12，不能结转");
    // Tests the periods as the window offers them, before the user is asked anything. The second
    // limit test below is still needed, because the typed date may lead to another next period.
    if (ShownPeriodsPassTwelve(m_shownCurrent, m_shownNext)) {
        mv::messageBox(limit, g_sApplicationTitle, mv::MB_OK, mv::MB_ICONNONE, this);
        return;
    }
    if (!CheckOtherConnections())
        return;
    // The box shows the date with dots, while the checks work on the digits: 2024.03.31 becomes
    // 20240331.
    m_carryDate = KeepDigitsOnly(edtCarryDate->text());
    if (!ValidateCarryDate(m_carryDate, m_oldPeriod, todayText(), MainConnection())) {
        mv::messageBox(QStringLiteral("结转日期无效！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    // FormShow derived the next period from today; here the chosen date decides. This must follow
    // the date check and precede the question, which names the period.
    m_nextPeriod = NextPeriodCode(m_oldPeriod, m_carryDate);
    if (PeriodNumberTooHigh(m_nextPeriod)) {
        mv::messageBox(limit, g_sApplicationTitle, mv::MB_OK, mv::MB_ICONNONE, this);
        return;
    }
    edtNextPhase->setText(PeriodText(m_nextPeriod));
    const QString question = QStringLiteral("结转期从") + PeriodText(m_oldPeriod) + QStringLiteral("结转到") + PeriodText(m_nextPeriod)
                             + QStringLiteral("，确定要结转到下期吗?");
    if (mv::messageBox(question, QStringLiteral("信息"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONINFORMATION, this) != mv::IDYES)
        return;
    setRunning(true);
    // The call returns only when the run is over, so the buttons stay disabled for its whole
    // length and the result can be used directly below.
    const TCarryResult result = CarryOverPeriod(MainConnection(), m_oldPeriod, m_nextPeriod, m_carryDate,
                                                [this](int p, const QString &s) { showProgress(p, s); });
    setRunning(false);
    showOutcome(result.ok, result.status);
    if (result.ok) {
        // The message names result.period, the period the service reports, not the one asked for.
        // The return keeps FormShow from loading a further period into a window that has just
        // closed.
        finishCarried(QStringLiteral("已从") + PeriodText(m_oldPeriod) + QStringLiteral("结转到") + PeriodText(result.period)
                      + QStringLiteral("，当前期为") + PeriodText(result.period) + QStringLiteral("。"));
        return;
    }
    FormShow();
}

void TFrmCarry::finishCarried(const QString &what)
{
    // The work is done: the window says what the carry did and goes. Left open it would
    // offer the period after the new one (a 13th) and a button that reads as a second carry.
    mv::messageBox(what, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    done(QDialog::Accepted);
}

void TFrmCarry::BitBtn3Click()
{
    if (m_running)
        return;
    if (!CheckOtherConnections())
        return;
    // Taken from the global at the moment of the click, and kept in a local so that the question,
    // the run and the message all speak of the same period.
    const QString current = g_sCurPeriod;
    const QString previous = PreviousPeriod(current, MainConnection());
    // An empty code means there is no earlier period to go back to. This case, a "no" and a failed
    // run all end in FormShow, which also resets the carry date.
    if (previous.isEmpty()) {
        mv::messageBox(QStringLiteral("  当前期已经是第一期!  "), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    } else if (mv::messageBox(CarryBackQuestion(previous), QStringLiteral("信息"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONINFORMATION,
                              this)
               == mv::IDYES) {
        setRunning(true);
        const TCarryResult result = CarryBackPeriod(MainConnection(), current, previous,
                                                    [this](int p, const QString &s) { showProgress(p, s); });
        setRunning(false);
        // Shown after success and failure alike, and only once the run has ended, because a
        // message box lets events in again.
        if (!result.tableMessage.isEmpty())
            mv::messageBox(result.tableMessage, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        showOutcome(result.ok, result.status);
        if (result.ok) {
            finishCarried(QStringLiteral("已从") + PeriodText(current) + QStringLiteral("回到") + PeriodText(result.period)
                          + QStringLiteral("，当前期为") + PeriodText(result.period) + QStringLiteral("。"));
            return;
        }
    }
    FormShow();
}

// Sets the flag that closeEvent and reject test, and disables the controls to match, so the two
// must change together. The text turns black only at the start, to remove the blue or red of an
// earlier run; after the run showOutcome picks the colour.
void TFrmCarry::setRunning(bool running)
{
    m_running = running;
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn1, BitBtn2, BitBtn3, edtCarryDate, sptDate})
        w->setEnabled(!running);
    if (running)
        lblStatus->setStyleSheet(QStringLiteral("color: black;"));
}

void TFrmCarry::showProgress(int position, const QString &status)
{
    pb->setValue(position);
    // An empty status moves the bar only and keeps the last text.
    if (!status.isEmpty())
        lblStatus->setText(status);
    // Painted at once, without letting other events in while the transaction is open.
    pb->repaint();
    lblStatus->repaint();
}

// On success the bar is filled whatever position was last reported, and the main window, if there
// is one, refreshes its status bar. After a failure the bar stays where the run stopped.
void TFrmCarry::showOutcome(bool ok, const QString &status)
{
    lblStatus->setText(status);
    lblStatus->setStyleSheet(ok ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
    if (ok) {
        pb->setValue(pb->maximum());
        if (FrmQuarnTovka)
            FrmQuarnTovka->RefreshStatusBar();
    }
}
