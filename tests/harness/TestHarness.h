// What every test of the program stands on: ServiceHarness.h, and for the window suites
// (mv_testharness, MORVANE_TEST_WINDOWS) the dialog seam.
//
// The window suites' main creates an offscreen QApplication and installs a dialog answerer
// that fails the running test on any message box or modal dialog it did not expect, so no
// test blocks. The service suites' main (mv_servicetest) runs on QCoreApplication and has no
// dialog seam: a service shows nothing, it hands its messages back.
#pragma once

#include "ServiceHarness.h"

#ifdef MORVANE_TEST_WINDOWS
#include "MsgBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace mvtest {

// Answers dialogs from a script while it lives, and records every dialog shown.
// Answers are used in order; when they run out, the dialog fails the test.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    // Queues an answer: an IDxx for a message box, QDialog::Accepted/Rejected for a modal
    // dialog, IDOK/IDCANCEL plus a text for a prompt.
    DialogScript &answer(int code, const QString &text = QString());
    // Queues a handler that sees the request (and the dialog, which it may fill in).
    DialogScript &answerWith(std::function<mv::DialogReply(const mv::DialogRequest &)> fn);
    // Answers every further dialog with this code (message boxes) or text.
    DialogScript &always(int code, const QString &text = QString());
    // Each message box first lets the event loop run before it is answered, as a box on the
    // desktop does while it waits for the user: what was queued beneath it runs meanwhile.
    DialogScript &runningTheLoop();

    QList<mv::DialogRequest> shown() const { return m_shown; }
    QStringList texts() const; // the text of every dialog, in order
    QStringList captions() const;
    int count() const { return m_shown.size(); }
    bool empty() const { return m_shown.isEmpty(); }
    int pending() const { return int(m_queue.size()); }

private:
    mv::DialogReply handle(const mv::DialogRequest &request);
    std::deque<std::function<mv::DialogReply(const mv::DialogRequest &)>> m_queue;
    std::function<mv::DialogReply(const mv::DialogRequest &)> m_always;
    bool m_runLoop = false;
    QList<mv::DialogRequest> m_shown;
    mv::DialogAnswerer m_previous;
};

// The answerer the test main installs: every dialog fails the current test.
mv::DialogReply failOnDialog(const mv::DialogRequest &request);

} // namespace mvtest
#endif
