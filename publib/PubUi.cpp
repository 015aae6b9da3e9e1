#include "PubUi.h"

#include "MsgBox.h"
#include "ZipProgressDlg.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

namespace quarnpub {

namespace {

class WindowProgress : public ProgressView {
public:
    explicit WindowProgress(const QString &caption) : m_dlg(new CZipProgressDlg(caption))
    {
        m_dlg->show();
        // Let the window system map the window before the blocking work starts; user input
        // waits, so nothing can start a second pack from under this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WindowProgress() override
    {
        if (m_dlg)
            m_dlg->DestroyWindow();
    }
    void send(int percent) override
    {
        if (!m_dlg)
            return;
        mv::sendMessage(m_dlg->handle(), WM_ZIPPROGRESS, percent, 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QPointer<CZipProgressDlg> m_dlg;
};

class WindowFace : public Face {
public:
    bool show(MessageKind kind, const QString &text) override
    {
        switch (kind) {
        case MessageKind::Notice: mv::messageBox(text, captionOf(kind), mv::MB_OK, mv::MB_ICONINFORMATION); return true;
        case MessageKind::Error: mv::messageBox(text, captionOf(kind), mv::MB_OK, mv::MB_ICONERROR); return true;
        case MessageKind::Question: return mv::messageBox(text, captionOf(kind), mv::MB_YESNO, mv::MB_ICONQUESTION) == mv::IDYES;
        case MessageKind::OkCancel: return mv::messageBox(text, captionOf(kind), mv::MB_OKCANCEL, mv::MB_ICONINFORMATION) == mv::IDOK;
        }
        return false;
    }
    std::unique_ptr<ProgressView> openProgress(const QString &caption) override
    {
        if (!canShowWindows())
            return nullptr;
        return std::make_unique<WindowProgress>(caption);
    }
};

WindowFace g_windowFace;

} // namespace

bool canShowWindows()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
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

void UseArchiveWindows()
{
    setFace(&g_windowFace);
}

} // namespace quarnpub
