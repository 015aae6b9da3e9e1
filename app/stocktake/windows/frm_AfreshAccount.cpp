/*
 * Lets the user pick a period and kinds of movement and has that period's totals rebuilt.
 * ShowAfreshAccountForm builds the dialog, fills the period list and runs it modally. The confirm
 * button turns the ticked boxes into flags and passes them with the period to RebuildPeriodTotals,
 * which reports progress through a callback. While that call works, m_running blocks both a second
 * start and closing.
 */
#include "frm_AfreshAccount.h"

#include "dmd_DataModule.h"

#include "MsgBox.h"
#include "fun_AfreshAccount.h"
#include "fun_ErrorDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

// Set by ShowAfreshAccountForm for one showing and null again afterwards; it does not own the
// dialog.
QPointer<TfrmAfreshAccount> frmAfreshAccount;

TfrmAfreshAccount::TfrmAfreshAccount(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("数据重新登帐"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto *periods = new QGroupBox(QStringLiteral("期号"), this);
    auto *pl = new QHBoxLayout(periods);
    cbxPhaseNo = new QComboBox(periods);
    // A period is picked, never typed.
    cbxPhaseNo->setEditable(false);
    cbxPhaseNo->setMinimumWidth(160);
    pl->addWidget(new QLabel(QStringLiteral("期号："), periods));
    pl->addWidget(cbxPhaseNo);
    pl->addStretch();

    auto *kinds = new QGroupBox(QStringLiteral("内容"), this);
    auto *kl = new QGridLayout(kinds);
    cbxrk = new QCheckBox(QStringLiteral("入库"), kinds);
    cbxll = new QCheckBox(QStringLiteral("领料"), kinds);
    cbxyk = new QCheckBox(QStringLiteral("移库"), kinds);
    cbxsy = new QCheckBox(QStringLiteral("损溢"), kinds);
    cbokcclcsh = new QCheckBox(QStringLiteral("库存材料初始化"), kinds);
    kl->addWidget(cbxrk, 0, 0);
    kl->addWidget(cbxll, 0, 1);
    kl->addWidget(cbxyk, 0, 2);
    kl->addWidget(cbxsy, 1, 0);
    kl->addWidget(cbokcclcsh, 1, 1, 1, 2);

    ggProgress = new QProgressBar(this);
    ggProgress->setRange(0, 100);
    ggProgress->setValue(0);
    ggProgress->setTextVisible(false);
    ggProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #00a000; }"));
    BitBtn3 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(periods);
    layout->addWidget(kinds);
    layout->addWidget(ggProgress);
    layout->addLayout(buttons);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // The rebuild runs inside GuardedCall; ticking boxes and cancelling are connected without it.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmAfreshAccount::FillPeriodList()
{
    QStringList periods;
    QString current;
    const bool ok = ListRepostPeriods(MainConnection(), &periods, &current);
    cbxPhaseNo->clear();
    cbxPhaseNo->addItems(periods);
    // indexOf gives the position of the current period, for example 2 for the third entry, or -1
    // when it is not listed. With -1 nothing is selected, currentText is empty and BitBtn1Click
    // returns without a rebuild.
    cbxPhaseNo->setCurrentIndex(int(periods.indexOf(current)));
    if (!ok)
        mv::messageBox(QStringLiteral("找不到当前期！!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TfrmAfreshAccount::BitBtn3Click()
{
    // As a check box ticks and unticks, by a click or by Space on it: the five boxes ticked, or,
    // when they all are already, unticked.
    const QList<QCheckBox *> boxes{cbxrk, cbxll, cbxyk, cbxsy, cbokcclcsh};
    // With four of the five ticked this is false, so all five end up ticked; with five ticked it
    // is true and all are cleared.
    const bool all = std::all_of(boxes.cbegin(), boxes.cend(), [](const QCheckBox *b) { return b->isChecked(); });
    for (QCheckBox *b : boxes)
        b->setChecked(!all);
}

// Combines the boxes into one value by bitwise or, one flag per box. With no box ticked the result
// is 0, which BitBtn1Click passes on as it is.
int TfrmAfreshAccount::TickedKinds() const
{
    int kinds = 0;
    if (cbxrk->isChecked())
        kinds |= rkInStore;
    if (cbxll->isChecked())
        kinds |= rkRequisition;
    if (cbxyk->isChecked())
        kinds |= rkMove;
    if (cbxsy->isChecked())
        kinds |= rkProfitLoss;
    if (cbokcclcsh->isChecked())
        kinds |= rkOpening;
    return kinds;
}

void TfrmAfreshAccount::BitBtn1Click()
{
    const QString period = cbxPhaseNo->currentText();
    if (period.isEmpty() || m_running)
        return;
    // No input while the run works: it lets no window message through.
    m_running = true;
    // Disabling the dialog greys its controls during the run; m_running is still needed, because
    // reject tests that flag and not the enabled state.
    setEnabled(false);
    const TServiceResult result = RebuildPeriodTotals(MainConnection(), period, TickedKinds(), [this](int p) {
        ggProgress->setValue(p);
        // repaint draws at once, whereas update would wait for the event loop, which gets no turn
        // during the run.
        ggProgress->repaint();
    });
    setEnabled(true);
    m_running = false;
    if (result.ok()) {
        mv::messageBox(QStringLiteral("更新数据成功！!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        // The bar goes back to 0 once the success message is closed; after a failure it stays
        // where the run stopped.
        ggProgress->setValue(0);
    } else {
        mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    }
}

// Cancel, Escape and the title bar's close button all arrive here, so this one test keeps the
// dialog open during a run.
void TfrmAfreshAccount::reject()
{
    if (!m_running)
        QDialog::reject();
}

void ShowAfreshAccountForm()
{
    std::unique_ptr<TfrmAfreshAccount> form(new TfrmAfreshAccount(nullptr));
    frmAfreshAccount = form.get();
    form->FillPeriodList();
    // Declared after form and therefore destroyed first: the global pointer is cleared before the
    // dialog is deleted, on every way out of the function.
    struct Forget {
        ~Forget() { frmAfreshAccount = nullptr; }
    } forget;
    mv::execDialog(form.get());
}
