/*
 * Runs a print job behind a small modal window. Showing it queues PageLoop, which hands the page
 * range and copies of the frmPrn dialog to clsPrint::PrintPages and gets a callback at the end.
 * Cancelling only sets a flag on the clsPrint object while pages run; the callback then reads that
 * flag and closes the window.
 */
#include "frmPrnWait.h"

#include "DrawTarget.h"
#include "Printer.h"
#include "clsPrint.h"
#include "frmPrn.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lantra {

QPointer<frmPrnWait> frmPrnWait::s_current;

frmPrnWait *frmPrnWait::current()
{
    return s_current.data();
}

frmPrnWait::frmPrnWait(frmPrn *dialog) : QDialog(dialog), m_dialog(dialog)
{
    s_current = this;
    setObjectName(QStringLiteral("frmPrnWait"));
    setWindowTitle(QStringLiteral("打印状态"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
    setModal(true);
    lblWait = new QLabel(QStringLiteral("正在打印"), this);
    lblWait->setMinimumWidth(220);
    lblWait->setAlignment(Qt::AlignCenter);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblWait);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrnWait::cmdCancel_Click);
}

frmPrnWait::~frmPrnWait()
{
    // A newer window may have taken s_current since, and it must stay registered.
    if (s_current == this)
        s_current = nullptr;
}

void frmPrnWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The loop starts once the window is up, as its button takes the focus.
    cmdCancel->setFocus();
    QTimer::singleShot(0, this, &frmPrnWait::PageLoop);
}

void frmPrnWait::setWaitText(const QString &text)
{
    lblWait->setText(text);
    emit waitTextChanged(text);
}

void frmPrnWait::PageLoop()
{
    if (m_ran)
        return;
    // Nothing clears this flag, so a second show event or direct call prints nothing more.
    m_ran = true;
    clsPrint *print = m_dialog->PrintObject();
    // The "套打" box replaces the caller's or the scheme's setting for this print.
    print->setPkg(m_dialog->Pkg);
    print->SetCancelPrint(false);
    m_running = true;
    print->PrintPages(this, m_dialog->FromPage, m_dialog->ToPage, m_dialog->Copies, [this, print] {
        m_running = false;
        // The flag is read before it is reset, or a cancelled print would report Accepted. EndDoc
        // runs in both cases.
        const bool cancelled = print->GetCancelPrint();
        print->SetCancelPrint(false);
        Printer::instance().EndDoc();
        QDialog::done(cancelled ? QDialog::Rejected : QDialog::Accepted);
    });
}

void frmPrnWait::cmdCancel_Click()
{
    if (m_running)
        m_dialog->PrintObject()->SetCancelPrint(true);
    else
        QDialog::done(QDialog::Rejected);
}

void frmPrnWait::done(int result)
{
    // Closing now would end the dialog while PrintPages still has to call back into it.
    if (m_running)
        cmdCancel_Click();
    else
        QDialog::done(result);
}

} // namespace lantra
