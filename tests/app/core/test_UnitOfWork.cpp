// The unit of work with several desktops on one database: writers that all get their turn, a
// deadlock retried without leaving statements to a dead transaction, a server session lost
// between two saves, a connection that breaks while the commit is on its way.
#include "CommitCutProxy.h"
#include "Database.h"
#include "TestHarness.h"
#include "fun_UnitOfWork.h"
#include "fun_UnitOutcome.h"

#include <QMutex>
#include <QProcess>
#include <QSqlQuery>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

// Qt's warnings while it lives, from every thread.
class WarningCapture {
public:
    WarningCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg || !s_current)
            return;
        QMutexLocker lock(&s_current->m_mutex);
        s_current->m_texts.append(text);
    }
    static inline WarningCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_texts;
};

class UnitOfWork : public mvtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().run(QStringLiteral("create table tbSaves (f_desk integer not null, f_no integer not null)"));
        conn().run(QStringLiteral("create table tbTotal (f_k integer primary key, f_n integer not null)"));
        conn().run(QStringLiteral("insert into tbTotal values (1, 0), (2, 0)"));
    }

    // One save of a desktop: a line and the total it adds to, in one unit of work.
    static TServiceResult save(mv::Connection &c, int desk, int no)
    {
        return RunUnitOfWork(
            c,
            [&](mv::Connection &c) {
                c.run(QStringLiteral("insert into tbSaves values (?, ?)"), {desk, no});
                c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
                return TServiceResult::done(1);
            },
            QStringLiteral("保存失败"), TUnitStart::Afresh);
    }
    int saves() { return conn().scalar(QStringLiteral("select count(*) from tbSaves")).toInt(); }
    int total() { return conn().scalar(QStringLiteral("select f_n from tbTotal where f_k = 1")).toInt(); }
    int backendPid() { return conn().scalar(QStringLiteral("select pg_backend_pid()")).toInt(); }
    // What the layer sets for a session, as the server reports it.
    QString sessionSettings()
    {
        return conn()
            .scalar(QStringLiteral("select current_setting('application_name') || '|' || "
                                   "current_setting('client_min_messages')"))
            .toString();
    }
};

// Four desktops save as fast as they can, and each goes on until every desktop has saved its
// share: a desktop that kept losing the write lock to the others would wait until its wait ran
// out and be refused. Every save goes through, and the total is the count of the lines.
TEST_P(UnitOfWork, DesktopsSavingAtOnceAllTakeTheirTurn)
{
    constexpr int kDesktops = 4;
    constexpr int kShare = 40;
    std::barrier start(kDesktops);
    std::atomic<int> done{0};
    std::atomic<bool> refused{false};
    std::vector<int> saved(kDesktops, 0);
    std::vector<QString> refusals(kDesktops);
    std::vector<std::thread> desktops;
    for (int d = 0; d < kDesktops; ++d)
        desktops.emplace_back([&, d] {
            std::unique_ptr<mv::Connection> c = openSecond(QStringLiteral("desk%1").arg(d));
            start.arrive_and_wait();
            for (int no = 0; done.load() < kDesktops && !refused.load(); ++no) {
                const TServiceResult r = save(*c, d, no);
                if (!r.ok()) {
                    refusals[d] = r.message;
                    refused = true;
                    break;
                }
                if (++saved[d] == kShare)
                    ++done;
            }
        });
    for (std::thread &t : desktops)
        t.join();
    for (int d = 0; d < kDesktops; ++d) {
        EXPECT_TRUE(refusals[d].isEmpty()) << "desktop " << d << ": " << refusals[d].toStdString();
        EXPECT_GE(saved[d], kShare) << "desktop " << d;
    }
    EXPECT_EQ(total(), saves());
}

// The same with programs of their own on one file database, as four desktops sharing it: each
// saves until every one has saved its share, and none is refused.
TEST_P(UnitOfWork, ProgramsSavingAtOnceAllTakeTheirTurn)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "programs sharing one file";
    constexpr int kPrograms = 4;
    constexpr int kShare = 40;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int p = 0; p < kPrograms; ++p) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->start(QStringLiteral(MVSAVEWRITER),
                               {databaseName(), QString::number(p), QString::number(kShare), QString::number(kPrograms)});
    }
    // Every program has the file open before any begins.
    for (auto &program : programs) {
        while (!program->canReadLine() && program->waitForReadyRead(60000)) {
        }
        ASSERT_EQ(program->readLine().trimmed(), QByteArray("ready"));
    }
    for (auto &program : programs) {
        program->write("go\n");
        program->waitForBytesWritten(60000);
    }
    int saved = 0;
    for (int p = 0; p < kPrograms; ++p) {
        ASSERT_TRUE(programs[p]->waitForFinished(120000)) << "program " << p;
        const QByteArray said = programs[p]->readAllStandardOutput().trimmed();
        EXPECT_TRUE(said.startsWith("saved ")) << "program " << p << ": " << said.toStdString();
        saved += said.mid(6).toInt();
    }
    EXPECT_EQ(saves(), saved);
    EXPECT_EQ(total(), saves());
    for (int p = 0; p < kPrograms; ++p)
        EXPECT_GE(conn().scalar(QStringLiteral("select count(*) from tbSaves where f_desk = ?"), {p}).toInt(), kShare);
}

// A program whose transaction stays open past the wait keeps the next writer out: that one
// waits its turn, then is told the database is in use, and writes nothing.
TEST_P(UnitOfWork, AWriterThatNeverEndsKeepsTheNextOneWaitingThenBusy)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "on the server desktops write side by side";
    auto other = openSecond(QStringLiteral("other"));
    other->setWriteWait(std::chrono::milliseconds(200));
    mv::Transaction holding(conn());
    conn().run(QStringLiteral("insert into tbSaves values (9, 9)"));
    const TServiceResult r = save(*other, 1, 1);
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, mv::failureMessage(mv::DbFailure::Busy));
    holding.rollback();
    EXPECT_TRUE(save(*other, 1, 2).ok());
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(total(), 1);
}

// Two desktops each hold a row the other wants: the server ends one transaction as a
// deadlock, which runs again and goes through. The statements of the ended transaction are
// released after its rollback, so the driver never complains that it could not free them.
TEST_P(UnitOfWork, ARetriedDeadlockReleasesItsStatementsAfterTheRollback)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database lets one writer in at a time: no deadlock";
    std::barrier bothHoldTheirRow(2);
    TServiceResult results[2];
    int attempts[2] = {0, 0};
    QStringList warnings;
    {
        WarningCapture capture;
        std::vector<std::thread> desktops;
        for (int d = 0; d < 2; ++d)
            desktops.emplace_back([&, d] {
                std::unique_ptr<mv::Connection> c = openSecond(QStringLiteral("desk%1").arg(d));
                // Found at once rather than after the server's second.
                c->execIgnoringErrors(QStringLiteral("set deadlock_timeout = '20ms'"));
                results[d] = RunUnitOfWork(
                    *c,
                    [&](mv::Connection &c) {
                        ++attempts[d];
                        c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = ?"), {1 + d});
                        // A statement the body still holds when its transaction is ended.
                        QSqlQuery held = c.query(QStringLiteral("select f_n from tbTotal where f_k = ?"), {1 + d});
                        if (attempts[d] == 1)
                            bothHoldTheirRow.arrive_and_wait();
                        c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = ?"), {2 - d});
                        return TServiceResult::done();
                    },
                    QStringLiteral("保存失败"), TUnitStart::Afresh);
            });
        for (std::thread &t : desktops)
            t.join();
        warnings = capture.texts();
    }
    EXPECT_TRUE(results[0].ok()) << results[0].message.toStdString();
    EXPECT_TRUE(results[1].ok()) << results[1].message.toStdString();
    EXPECT_EQ(attempts[0] + attempts[1], 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("select sum(f_n) from tbTotal")).toInt(), 4);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A transaction the server ended as a deadlock stays ended for the code that goes on in it:
// nothing of the body's further statements is written apart from the transaction.
TEST_P(UnitOfWork, StatementsAfterADeadlockInTheSameTransactionFail)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "no deadlock on the file database";
    conn().execIgnoringErrors(QStringLiteral("set deadlock_timeout = '20ms'"));
    std::barrier bothHoldTheirRow(2);
    std::thread peer([&] {
        std::unique_ptr<mv::Connection> c = openSecond(QStringLiteral("peer"));
        c->execIgnoringErrors(QStringLiteral("set deadlock_timeout = '10s'"));
        mv::Transaction tx(*c);
        c->run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 2"));
        bothHoldTheirRow.arrive_and_wait();
        c->run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
        tx.commit();
    });
    {
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
        bothHoldTheirRow.arrive_and_wait();
        try {
            conn().run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 2"));
            ADD_FAILURE() << "no deadlock";
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.failure(), mv::DbFailure::Conflict) << e.logText().toStdString();
        }
        // Code that swallowed the error and went on writes nothing on its own.
        EXPECT_THROW(conn().run(QStringLiteral("insert into tbSaves values (1, 1)")), mv::DbError);
        EXPECT_TRUE(conn().inTransaction());
        try {
            tx.commit();
            ADD_FAILURE() << "an ended transaction was committed";
        } catch (const mv::DbError &e) {
            EXPECT_EQ(e.failure(), mv::DbFailure::Conflict);
        }
    }
    peer.join();
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("select sum(f_n) from tbTotal")).toInt(), 2);
}

// The server ends the desktop's session between two saves (a restart, an administrator): the
// next save opens it again quietly, with the settings of the first open, and goes through;
// so does a read outside a unit of work. With the server not letting the desktop in, the
// save says the connection is lost and runs nothing; once it lets it in, saving goes on.
TEST_P(UnitOfWork, ALostServerSessionIsOpenedAgainQuietlyBeforeTheNextUnit)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a file database has no session to lose";
    auto admin = openSecond(QStringLiteral("admin"));
    auto endSession = [&](int pid) {
        ASSERT_TRUE(admin->scalar(QStringLiteral("select pg_terminate_backend(cast(? as integer), 10000)"), {pid}).toBool());
    };
    ASSERT_TRUE(save(conn(), 0, 1).ok());
    const QString settings = sessionSettings();
    const int first = backendPid();

    endSession(first);
    const TServiceResult second = save(conn(), 0, 2);
    EXPECT_TRUE(second.ok()) << second.message.toStdString();
    EXPECT_NE(backendPid(), first);
    EXPECT_EQ(sessionSettings(), settings);

    endSession(backendPid());
    EXPECT_EQ(saves(), 2); // a read, outside any unit of work

    const QString database = databaseName();
    QString error;
    ASSERT_TRUE(
        mvtest::serverAdminExec(QStringLiteral("alter database ") + database + QStringLiteral(" with allow_connections false"), &error))
        << error.toStdString();
    endSession(backendPid());
    int ran = 0;
    const TServiceResult refused = RunUnitOfWork(
        conn(),
        [&](mv::Connection &) {
            ++ran;
            return TServiceResult::done();
        },
        QStringLiteral("保存失败"), TUnitStart::Afresh);
    EXPECT_EQ(refused.status, TServiceResult::Failed);
    EXPECT_EQ(refused.message, LostConnectionNotSavedMessage());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(conn().isOpen()); // lost, not closed: the next action tries again
    ASSERT_TRUE(
        mvtest::serverAdminExec(QStringLiteral("alter database ") + database + QStringLiteral(" with allow_connections true"), &error))
        << error.toStdString();
    EXPECT_TRUE(save(conn(), 0, 3).ok());
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(total(), 3);
}

// A session that ends while a save is under way fails that save, which is not run again
// without the user; the save after it opens the session again.
TEST_P(UnitOfWork, ASaveCutOffByALostSessionIsNotRunAgain)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a file database has no session to lose";
    auto admin = openSecond(QStringLiteral("admin"));
    int attempts = 0;
    const TServiceResult cut = RunUnitOfWork(
        conn(),
        [&](mv::Connection &c) {
            ++attempts;
            c.run(QStringLiteral("insert into tbSaves values (0, 1)"));
            admin->run(QStringLiteral("select pg_terminate_backend(cast(? as integer), 10000)"),
                       {c.scalar(QStringLiteral("select pg_backend_pid()"))});
            c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
            return TServiceResult::done();
        },
        QStringLiteral("保存失败"), TUnitStart::Afresh);
    EXPECT_EQ(cut.status, TServiceResult::Failed);
    EXPECT_EQ(cut.message, LostConnectionNotSavedMessage());
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(save(conn(), 0, 2).ok());
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(total(), 1);
}

MORVANE_DB_SUITE(UnitOfWork);

// The connection breaks while a unit's COMMIT is on its way: a session the server ended before
// it was sent, or a loopback proxy between the desktop and the server that closes both sides
// before forwarding the COMMIT, or after the server has committed and before its answer goes
// back. A unit that reads whether its work is stored tells saved or not saved as it is; one
// that does not never tells stored work as not saved.
enum class TOutcome { Saved, NotSaved, NotKnown };
struct TCommitCutRow {
    const char *name;
    bool sessionEnded; // the server ends the session before the commit (no cut by the proxy)
    mvtest::CommitCutProxy::Cut cut;
    bool probed;
    TOutcome told;
    bool stored;
};
constexpr auto kBefore = mvtest::CommitCutProxy::Cut::BeforeCommitSent;
constexpr auto kAfter = mvtest::CommitCutProxy::Cut::AfterCommitAnswered;
const TCommitCutRow kCommitCutRows[] = {
    {"session_ended_before_the_commit", true, kBefore, false, TOutcome::NotSaved, false},
    {"commit_never_reached_the_server", false, kBefore, true, TOutcome::NotSaved, false},
    {"commit_never_reached_the_server_unread", false, kBefore, false, TOutcome::NotKnown, false},
    {"committed_without_an_answer", false, kAfter, true, TOutcome::Saved, true},
    {"committed_without_an_answer_unread", false, kAfter, false, TOutcome::NotKnown, true},
};

class UnitCutAtCommit : public UnitOfWork {};

TEST_P(UnitCutAtCommit, IsToldAsItEnded)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's commit has no connection to lose";
    const TCommitCutRow &row = mvtest::currentRow(kCommitCutRows);
    mvtest::CommitCutProxy proxy(databaseName());
    mv::Connection desk(QStringLiteral("viaproxy"));
    QString error;
    ASSERT_TRUE(desk.openServer(proxy.params(), &error)) << error.toStdString();
    auto admin = openSecond(QStringLiteral("admin"));
    const TUnitLandedProbe landed = [](mv::Connection &c, const TServiceResult &) {
        return c.scalar(QStringLiteral("select count(*) from tbSaves where f_desk = 7")).toInt() > 0 ? TUnitLanded::Yes : TUnitLanded::No;
    };
    if (!row.sessionEnded)
        proxy.arm(row.cut);
    const TServiceResult r = RunUnitOfWork(
        desk,
        [&](mv::Connection &c) {
            c.run(QStringLiteral("insert into tbSaves values (7, 1)"));
            c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
            if (row.sessionEnded)
                admin->run(QStringLiteral("select pg_terminate_backend(cast(? as integer), 10000)"),
                           {c.scalar(QStringLiteral("select pg_backend_pid()"))});
            return TServiceResult::done(1);
        },
        [](const mv::DbError &) { return QStringLiteral("保存失败"); }, TUnitStart::Afresh, row.probed ? landed : TUnitLandedProbe());
    EXPECT_EQ(proxy.cutMade(), !row.sessionEnded);
    switch (row.told) {
    case TOutcome::Saved:
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r.saved, 1);
        break;
    case TOutcome::NotSaved:
        EXPECT_EQ(r.status, TServiceResult::Failed);
        EXPECT_EQ(r.message, LostConnectionNotSavedMessage());
        break;
    case TOutcome::NotKnown:
        EXPECT_EQ(r.status, TServiceResult::Failed);
        EXPECT_EQ(r.message, CommitOutcomeUnknownMessage());
        break;
    }
    EXPECT_EQ(saves(), row.stored ? 1 : 0);
    EXPECT_EQ(total(), saves());
    // The desktop goes on: its next unit opens a session again.
    EXPECT_TRUE(save(desk, 8, 1).ok());
    EXPECT_EQ(total(), saves());
}

MORVANE_DB_ROWS(UnitCutAtCommit, kCommitCutRows);

} // namespace
