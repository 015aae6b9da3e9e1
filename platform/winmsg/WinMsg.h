// Window messages between parts of the program and its libraries.
//
// Where a library reported to a caller's window with a numbered message, the caller here
// registers a receiver and gets a handle for it; the library posts the same number and
// parameters to that handle. Delivery is queued to the receiver's thread (the user-interface
// thread for windows), so a worker thread never touches a widget.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace mv {

// Stands in for a window handle. 0 is "no window": posting to it does nothing.
using MsgHandle = std::intptr_t;

struct WinMessage {
    unsigned msg = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    QString text; // where the original passed a pointer to a text, the text itself
};

// A QObject that receives messages on its own thread and hands them on.
class MessageReceiver : public QObject {
    Q_OBJECT
public:
    explicit MessageReceiver(QObject *parent = nullptr);
    ~MessageReceiver() override;
    MsgHandle handle() const { return m_handle; }

signals:
    void received(const mv::WinMessage &message);

private:
    friend class MessageRegistry;
    MsgHandle m_handle;
};

// Registers a plain callback as a receiver living on the calling thread's QObject context
// (the context object decides the thread; nullptr means the application object's thread).
// Returns its handle; unregisterReceiver() forgets it.
MsgHandle registerReceiver(std::function<void(const WinMessage &)> callback, QObject *context = nullptr);
void unregisterReceiver(MsgHandle handle);

// Posts a message to a receiver; returns false when the handle names no receiver.
// Safe from any thread; the receiver gets it on its own thread.
bool postMessage(MsgHandle handle, unsigned msg, std::intptr_t wParam, std::intptr_t lParam, const QString &text = QString());

// Delivers the message at once when called on the receiver's thread, else queues it and
// waits until it was delivered (what a blocking send did).
bool sendMessage(MsgHandle handle, unsigned msg, std::intptr_t wParam, std::intptr_t lParam, const QString &text = QString());

} // namespace mv

Q_DECLARE_METATYPE(mv::WinMessage)
