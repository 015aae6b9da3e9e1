// What the archive code says to its user, without any window: its messages and the progress
// of a pack or unpack go through the face installed here. The library with the dialogs
// (QuarnPub) installs one that shows boxes and the progress window; without it, messages go
// to the standard error stream and every question takes its cancel answer, as in a program
// that has no windows at all.
#pragma once

#include "WinMsg.h"

#include <QString>

#include <memory>

namespace quarnpub {

// The progress percentage reaches a receiver as this window message.
constexpr unsigned WM_ZIPPROGRESS = 1029;

enum class MessageKind {
    Notice,   // "信息", information icon, OK
    Error,    // "错误", error icon, OK
    Question, // "问题", Yes/No
    OkCancel  // "信息", OK/Cancel
};

// The caption of a message of that kind.
QString captionOf(MessageKind kind);

// One progress window while a pack or unpack runs.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void send(int percent) = 0;
};

class Face {
public:
    virtual ~Face() = default;
    // Shows the message; true when answered Yes or OK.
    virtual bool show(MessageKind kind, const QString &text) = 0;
    // The progress window of one pack or unpack, or nullptr where none can be shown.
    virtual std::unique_ptr<ProgressView> openProgress(const QString &caption) = 0;
};

// Installs the face for every later message; nullptr puts the plain one back. The face must
// outlive its use.
void setFace(Face *face);

// The library's messages: task-modal boxes without owner.
void notice(const QString &text);
void error(const QString &text);
bool question(const QString &text);       // true for Yes
bool okCancelNotice(const QString &text); // true for OK

// Zero-terminated GBK text from a caller; a null pointer is an empty text.
QString textArg(const char *gbk);

// The percentages of packs and unpacks started on the calling thread are also posted to
// this receiver as WM_ZIPPROGRESS (percentage in wParam); 0 posts nowhere. A worker thread,
// which gets no progress window, learns the progress this way.
void setProgressReceiver(mv::MsgHandle receiver);

// The progress of one pack or unpack: the face's progress window, and the thread's receiver.
class Progress {
public:
    explicit Progress(const QString &caption);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Sends the percentage (only when it changed since the last one sent).
    void send(int percent);
    void close();

private:
    std::unique_ptr<ProgressView> m_view;
    mv::MsgHandle m_receiver = 0;
    int m_last = -1;
    bool m_open = true;
};

} // namespace quarnpub
