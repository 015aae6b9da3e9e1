// What the library shows: its messages, its progress and where it may show windows at all.
#pragma once

#include "WinMsg.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace quarnpub {

class CZipProgressDlg;

// The progress percentage reaches the progress window as this window message.
constexpr unsigned WM_ZIPPROGRESS = 1029;

// Windows exist only in a widget application, on its own thread.
bool canShowWindows();

// The library's messages: task-modal boxes without owner.
void notice(const QString &text);      // "信息", information icon
void error(const QString &text);       // "错误", error icon
bool question(const QString &text);    // "问题", Yes/No; true for Yes
bool okCancelNotice(const QString &text);  // "信息", OK/Cancel; true for OK

// Zero-terminated GBK text from a caller; a null pointer is an empty text.
QString textArg(const char *gbk);
// The caller's owner window, when it is a live widget of this program.
QWidget *ownerWidget(void *owner);

// The percentages of packs and unpacks started on the calling thread are also posted to
// this receiver as WM_ZIPPROGRESS (percentage in wParam); 0 posts nowhere. A worker thread,
// which gets no progress window, learns the progress this way.
void setProgressReceiver(mv::MsgHandle receiver);

// The progress of one pack or unpack: the progress window on the user-interface thread,
// the thread's receiver anywhere.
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
    QPointer<CZipProgressDlg> m_dlg;
    mv::MsgHandle m_receiver = 0;
    int m_last = -1;
    bool m_open = true;
};

} // namespace quarnpub
