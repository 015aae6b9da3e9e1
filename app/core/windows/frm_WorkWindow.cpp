/*
 * Carries a work window through showing, closing and maximizing. The first showing wires the event
 * filters and typing signals and then runs FormShow; FormActivate follows on each showing. The
 * answer of AgreeToClose may be given ahead and is held in m_closeAgreed until closeEvent uses it
 * up; m_closed then marks the close as final. A maximize, of the window or of its frame, ends in
 * KeepAtWorkArea. Handlers run under GuardedCall, so a result keeps its starting value when one
 * throws.
 */
#include "frm_WorkWindow.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "var_GlobeUnit.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>

#include <utility>

TWorkWindow::TWorkWindow(QWidget *parent) : QWidget(parent) {}

void TWorkWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The frame's maximize comes to the window as a state change of its parent.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->installEventFilter(this);
    // The flag is set before FormShow, so a showing nested in it does not run it again. Controls
    // created in FormShow or later get neither the filter nor the typing signal from here.
    if (!m_shown) {
        m_shown = true;
        // Every control sees the window's keys first.
        for (QWidget *w : findChildren<QWidget *>())
            w->installEventFilter(this);
        // Only the user's typing counts as typed; what the window puts in an edit does not.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            connect(e, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        GuardedCall([this] { FormShow(); }, this);
    }
    GuardedCall([this] { FormActivate(); }, this);
    // The text is emptied before the box opens, so another showing while it is up does not tell it
    // twice.
    if (!m_notKeptPending.isEmpty())
        mv::showError(std::exchange(m_notKeptPending, QString()), QStringLiteral("错误"), this);
}

void TWorkWindow::TellNotKept(const QString &why)
{
    if (why.isEmpty())
        return;
    // Each failure reaches the log; only the box is limited to one.
    qWarning().noquote() << windowTitle() << "keeps nothing for next time:" << why;
    if (std::exchange(m_notKeptTold, true))
        return;
    if (m_shown)
        mv::showError(why, QStringLiteral("错误"), this);
    else
        m_notKeptPending = why;
}

bool TWorkWindow::AgreeToClose()
{
    if (m_closed)
        return true;
    // This value stands if the question throws: the error is shown and the window may close.
    bool close = true;
    GuardedCall(
        [&] {
            // Typed data is asked about here in place of FormCloseQuery, which is then not run.
            close = HoldsTypedData() ? mv::messageBox(QStringLiteral("“%1”中的数据尚未保存，是否确认关闭？").arg(windowTitle()),
                                                      QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
                                           == mv::IDYES
                                     : FormCloseQuery();
        },
        this);
    m_closeAgreed = close;
    return close;
}

bool TWorkWindow::AgreeToCloseAmongOthers()
{
    if (m_closed)
        return true;
    // The question is asked over the window it is about, never over another one.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        else if (!sub->isVisible())
            sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        show();
        raise();
        activateWindow();
    }
    return AgreeToClose();
}

void TWorkWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        const bool close = m_closeAgreed || AgreeToClose();
        m_closeAgreed = false;
        if (!close) {
            event->ignore();
            return;
        }
        // Set before FormClose, so a close requested inside it skips the question and does not run
        // the handler again.
        m_closed = true;
        GuardedCall([this] { FormClose(); }, this);
    }
    QWidget::closeEvent(event);
}

void TWorkWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        KeepAtWorkArea();
}

bool TWorkWindow::HandleFrameStateChange(QObject *watched, QEvent *event)
{
    // A derived eventFilter has to call this itself, as the base filter does not.
    if (watched != parentWidget() || event->type() != QEvent::WindowStateChange)
        return false;
    if (parentWidget()->windowState() & Qt::WindowMaximized)
        KeepAtWorkArea();
    return true;
}

void TWorkWindow::KeepAtWorkArea()
{
    // The window never stays maximized: it takes its place in the work area again.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Clearing the bit raises another state change, which goes no further because the window is no
    // longer maximized.
    frame->setWindowState(frame->windowState() & ~Qt::WindowMaximized);
    if (!m_keepsWorkAreaSize)
        return;
    // Without a positive work area size the frame keeps its restored geometry.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        frame->setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
}

bool TWorkWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyHandler && event->type() == QEvent::KeyPress) {
        bool used = false;
        GuardedCall([&] { used = m_keyHandler(static_cast<QKeyEvent *>(event)); }, this);
        return used;
    }
    return QWidget::eventFilter(watched, event);
}

void TWorkWindow::keyPressEvent(QKeyEvent *event)
{
    bool used = false;
    if (m_keyHandler)
        GuardedCall([&] { used = m_keyHandler(event); }, this);
    if (!used)
        QWidget::keyPressEvent(event);
}
