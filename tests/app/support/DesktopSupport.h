// Several desktops on one server database in one test: each desktop its own connection on its
// own thread, started in a fixed order behind a gate, so that the same interleaving happens on
// every run and no pause is guessed.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <functional>
#include <thread>

namespace apptest {

// A desktop's connection to the server database of the test, opened on the calling thread.
struct DesktopConnection {
    DesktopConnection(const QString &name, const QString &database, QString *error);
    mv::Connection conn;
    int pid = 0; // the server's process of the connection
};

// Waits until the server shows the process waiting for a lock (a row, a table or an advisory
// lock): the lock wait itself is the signal. False when it never does.
bool WaitUntilWaitingForLock(mv::Connection &observer, int pid);

// Another desktop on a thread and connection of its own: in one transaction it runs hold and
// keeps what hold took until the server shows the desktop under test (its server process
// waiter) waiting for a lock; then it runs then, when given, and commits. The constructor
// returns once hold has run.
class HoldingDesktop {
public:
    HoldingDesktop(const QString &database, int waiter, const std::function<void(mv::Connection &)> &hold,
                   const std::function<void(mv::Connection &)> &then = {});
    ~HoldingDesktop();
    HoldingDesktop(const HoldingDesktop &) = delete;
    HoldingDesktop &operator=(const HoldingDesktop &) = delete;
    // Waits for the desktop's end: its connection's or database's error, or that the desktop
    // under test never waited; empty when all went as planned.
    QString finish();

private:
    std::thread m_thread;
    QString m_error;
};

// Runs each desktop's work on its own thread and connection. A further connection first holds
// the table against writes (the gate); desktop 0 starts and runs until it waits, then each next
// desktop starts once the server shows the one before it waiting for a lock; then the gate
// opens and all run to their end. The connection errors, or a desktop that never waited,
// come back as the message (empty when all went as planned).
QString RunDesktopsBehindGate(mv::Connection &observer, const QString &database, const QString &table,
                              const QList<std::function<void(mv::Connection &)>> &desktops);

} // namespace apptest
