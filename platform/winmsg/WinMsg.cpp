#include "WinMsg.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <atomic>

namespace mv {

namespace {

std::atomic<MsgHandle> g_next{1};

// Handles are plain numbers, so a library can hold one without knowing about QObject;
// the table maps them to live receivers. A receiver that is gone is simply not found.
struct Table {
    QMutex mutex;
    QHash<MsgHandle, QPointer<MessageReceiver>> receivers;
};

Table &table()
{
    static Table t;
    return t;
}

QPointer<MessageReceiver> lookup(MsgHandle handle)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    return t.receivers.value(handle);
}

bool deliver(MsgHandle handle, const WinMessage &m, Qt::ConnectionType type)
{
    QPointer<MessageReceiver> r = lookup(handle);
    if (!r)
        return false;
    if (type == Qt::BlockingQueuedConnection && r->thread() == QThread::currentThread())
        type = Qt::DirectConnection;
    return QMetaObject::invokeMethod(
        r.data(),
        [r, m]() {
            if (r)
                emit r->received(m);
        },
        type);
}

} // namespace

MessageReceiver::MessageReceiver(QObject *parent) : QObject(parent), m_handle(g_next++)
{
    static const int registered = qRegisterMetaType<mv::WinMessage>();
    Q_UNUSED(registered);
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.receivers.insert(m_handle, this);
}

MessageReceiver::~MessageReceiver()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.receivers.remove(m_handle);
}

MsgHandle registerReceiver(std::function<void(const WinMessage &)> callback, QObject *context)
{
    auto *r = new MessageReceiver();
    QThread *home = context ? context->thread()
                            : (QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread());
    if (r->thread() != home)
        r->moveToThread(home);
    QObject::connect(r, &MessageReceiver::received, r, std::move(callback));
    if (context)
        QObject::connect(context, &QObject::destroyed, r, &QObject::deleteLater);
    return r->handle();
}

void unregisterReceiver(MsgHandle handle)
{
    QPointer<MessageReceiver> r = lookup(handle);
    if (!r)
        return;
    {
        Table &t = table();
        QMutexLocker lock(&t.mutex);
        t.receivers.remove(handle);
    }
    r->deleteLater();
}

bool postMessage(MsgHandle handle, unsigned msg, std::intptr_t wParam, std::intptr_t lParam, const QString &text)
{
    if (handle == 0)
        return false;
    return deliver(handle, WinMessage{msg, wParam, lParam, text}, Qt::QueuedConnection);
}

bool sendMessage(MsgHandle handle, unsigned msg, std::intptr_t wParam, std::intptr_t lParam, const QString &text)
{
    if (handle == 0)
        return false;
    return deliver(handle, WinMessage{msg, wParam, lParam, text}, Qt::BlockingQueuedConnection);
}

} // namespace mv
