/*
 * Makes lock contention between database connections repeatable in tests, using PostgreSQL's own
 * report of a lock wait as the signal to go on. HoldingDesktop lets one background transaction
 * keep its locks until a given process is blocked, then commits. RunDesktopsBehindGate queues
 * several workers behind a table lock in list order before releasing them. Both poll through a
 * connection other than the blocked one, which cannot answer while its statement waits.
 */
#include "DesktopSupport.h"

#include "TestHarness.h"

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace apptest {

DesktopConnection::DesktopConnection(const QString &name, const QString &database, QString *error) : conn(name)
{
    // When opening fails, pid stays 0 and the reason is left in error, which callers test before
    // using the connection.
    if (conn.openServer(mvtest::DatabaseTest::serverParams(database), error))
        pid = conn.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
}

bool WaitUntilWaitingForLock(mv::Connection &observer, int pid)
{
    // The limit is a number of queries, not a time, so how long it lasts depends on the server's
    // speed.
    for (int i = 0; i < 200000; ++i) {
        if (observer.scalar(QStringLiteral("select wait_event_type from pg_stat_activity where pid=?"), {pid}).toString()
            == QLatin1String("Lock"))
            return true;
        std::this_thread::yield();
    }
    return false;
}

HoldingDesktop::HoldingDesktop(const QString &database, int waiter, const std::function<void(mv::Connection &)> &hold,
                               const std::function<void(mv::Connection &)> &then)
{
    std::latch held(1);
    // The arguments are copied because the thread outlives the constructor; held is captured by
    // reference and may be touched only until its count_down.
    m_thread = std::thread([&, database, waiter, hold, then] {
        QString error;
        DesktopConnection desk(QStringLiteral("holder"), database, &error);
        DesktopConnection observer(QStringLiteral("observer"), database, &error);
        if (!error.isEmpty()) {
            m_error = error;
            held.count_down();
            return;
        }
        // The constructor's latch is gone once it was let go.
        bool released = false;
        try {
            mv::Transaction tx(desk.conn);
            hold(desk.conn);
            released = true;
            held.count_down();
            if (!WaitUntilWaitingForLock(observer.conn, waiter))
                m_error = QStringLiteral("the desktop under test never waited for a lock");
            if (then)
                then(desk.conn);
            tx.commit();
        } catch (const mv::DbError &e) {
            m_error = e.message();
            // If hold threw, the constructor is still blocked and must be let go here.
            if (!released)
                held.count_down();
        }
    });
    held.wait();
}

HoldingDesktop::~HoldingDesktop()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString HoldingDesktop::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}

QString RunDesktopsBehindGate(mv::Connection &observer, const QString &database, const QString &table,
                              const QList<std::function<void(mv::Connection &)>> &desktops)
{
    QString error;
    DesktopConnection gate(QStringLiteral("gate"), database, &error);
    if (!error.isEmpty())
        return error;
    gate.conn.run(QStringLiteral("begin"));
    // This mode conflicts with the row exclusive lock that insert, update and delete take, while
    // plain selects still pass.
    gate.conn.run(QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));

    const int n = int(desktops.size());
    std::vector<QString> errors(n);
    std::vector<int> pids(n, 0);
    std::latch opened(n);
    std::vector<std::unique_ptr<std::latch>> go;
    for (int d = 0; d < n; ++d)
        go.push_back(std::make_unique<std::latch>(1));
    std::vector<std::thread> threads;
    for (int d = 0; d < n; ++d)
        threads.emplace_back([&, d] {
            DesktopConnection dc(QStringLiteral("desktop%1").arg(d), database, &errors[d]);
            pids[d] = dc.pid;
            opened.count_down();
            go[d]->wait();
            if (errors[d].isEmpty())
                desktops[d](dc.conn);
        });
    opened.wait();
    QString result;
    for (int d = 0; d < n; ++d) {
        // Each worker is let go even after an earlier failure, otherwise its thread would stay on
        // its latch and the joins below would never return.
        go[d]->count_down();
        if (!errors[d].isEmpty())
            result = errors[d];
        else if (result.isEmpty() && !WaitUntilWaitingForLock(observer, pids[d]))
            result = QStringLiteral("desktop %1 never waited for a lock").arg(d);
    }
    // Must precede the joins, since the workers are waiting for this lock.
    gate.conn.run(QStringLiteral("commit"));
    for (std::thread &t : threads)
        t.join();
    return result;
}

} // namespace apptest
