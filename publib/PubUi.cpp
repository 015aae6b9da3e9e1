#include "PubUi.h"

#include "Gbk.h"
#include "MsgBox.h"
#include "ZipProgressDlg.h"

#include <QApplication>
#include <QThread>

namespace quarnpub {

namespace {
thread_local mv::MsgHandle t_progressReceiver = 0;
}

bool canShowWindows()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

void notice(const QString &text)
{
    mv::messageBox(text, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION);
}

void error(const QString &text)
{
    mv::messageBox(text, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR);
}

bool question(const QString &text)
{
    return mv::messageBox(text, QStringLiteral("问题"), mv::MB_YESNO, mv::MB_ICONQUESTION)
           == mv::IDYES;
}

bool okCancelNotice(const QString &text)
{
    return mv::messageBox(text, QStringLiteral("信息"), mv::MB_OKCANCEL, mv::MB_ICONINFORMATION)
           == mv::IDOK;
}

QString textArg(const char *gbk)
{
    return gbk ? mv::fromGbk(gbk) : QString();
}

QWidget *ownerWidget(void *owner)
{
    if (!owner || !canShowWindows())
        return nullptr;
    // A handle from a caller is only trusted when it names one of our live widgets.
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all) {
        if (static_cast<void *>(w) == owner)
            return w;
    }
    return nullptr;
}

void setProgressReceiver(mv::MsgHandle receiver)
{
    t_progressReceiver = receiver;
}

Progress::Progress(const QString &caption) : m_receiver(t_progressReceiver)
{
    if (canShowWindows()) {
        m_dlg = new CZipProgressDlg(caption);
        m_dlg->show();
        // Let the window system map the window before the blocking work starts; user input
        // waits, so nothing can start a second pack from under this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    send(0);
}

Progress::~Progress()
{
    close();
}

void Progress::send(int percent)
{
    if (!m_open || percent == m_last)
        return;
    m_last = percent;
    if (m_dlg) {
        mv::sendMessage(m_dlg->handle(), WM_ZIPPROGRESS, percent, 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_receiver)
        mv::postMessage(m_receiver, WM_ZIPPROGRESS, percent, 0);
}

void Progress::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_dlg)
        m_dlg->DestroyWindow();
}

} // namespace quarnpub
