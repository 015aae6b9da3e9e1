/*
 * Routes messages and progress to one process-wide face, a plain one until setFace replaces it.
 * The message functions look the face up on each call, whereas a Progress takes its view and the
 * calling thread's receiver once, when it is built, so a later change of either does not reach it.
 */
#include "PubFace.h"

#include "Gbk.h"

#include <atomic>
#include <cstdio>

namespace quarnpub {

namespace {

thread_local mv::MsgHandle t_progressReceiver = 0;

// Nobody to ask: the message is written where a plain program's user sees it, and a
// question takes the answer that changes nothing.
class PlainFace : public Face {
public:
    bool show(MessageKind kind, const QString &text) override
    {
        std::fprintf(stderr, "[%s] %s\n", captionOf(kind).toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return kind == MessageKind::Notice || kind == MessageKind::Error;
    }
    std::unique_ptr<ProgressView> openProgress(const QString &) override { return nullptr; }
};

PlainFace g_plain;
std::atomic<Face *> g_face{&g_plain};

Face &face()
{
    return *g_face.load(std::memory_order_acquire);
}

} // namespace

QString captionOf(MessageKind kind)
{
    return kind == MessageKind::Error      ? QStringLiteral("错误")
           : kind == MessageKind::Question ? QStringLiteral("问题")
                                           : QStringLiteral("信息");
}

void setFace(Face *f)
{
    // The release store pairs with the acquire load in face(), so a thread that sees the new
    // pointer also sees the object as it was set up before.
    g_face.store(f ? f : &g_plain, std::memory_order_release);
}

void notice(const QString &text)
{
    face().show(MessageKind::Notice, text);
}

void error(const QString &text)
{
    face().show(MessageKind::Error, text);
}

bool question(const QString &text)
{
    return face().show(MessageKind::Question, text);
}

bool okCancelNotice(const QString &text)
{
    return face().show(MessageKind::OkCancel, text);
}

QString textArg(const char *gbk)
{
    return gbk ? mv::fromGbk(gbk) : QString();
}

void setProgressReceiver(mv::MsgHandle receiver)
{
    t_progressReceiver = receiver;
}

Progress::Progress(const QString &caption) : m_view(face().openProgress(caption)), m_receiver(t_progressReceiver)
{
    // m_last starts at -1, so this first 0 counts as a change and goes out.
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
    if (m_view)
        m_view->send(percent);
    if (m_receiver)
        mv::postMessage(m_receiver, WM_ZIPPROGRESS, percent, 0);
}

void Progress::close()
{
    if (!m_open)
        return;
    m_open = false;
    // Destroying the view ends its window. With m_open already false, later sends and the
    // destructor's second close do nothing; the receiver gets no closing message.
    m_view.reset();
}

} // namespace quarnpub
