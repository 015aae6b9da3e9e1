// The TCP exchange end to end: a head office and branches as programs of their own (each
// with its folder and database; the head office on PostgreSQL when a server is named), in
// network namespaces joined by veth pairs, since every side listens on the file port.
#include "TestHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

// Namespace N (1, 2, ...) is reached from the test's own namespace as 10.77.N.2; the test's
// side is 10.77.N.1 there.
const char *kPrologue = R"SH(set -u
ip link set lo up
declare -A NS
mkns() {
  # Held until the script ends (cleanup), however long a loaded machine makes the sides take.
  unshare -n sleep 3600 & NS[$1]=$!
  # The veth end may only go over once the new namespace exists; on a busy machine that takes
  # longer than any fixed pause.
  local i; for i in $(seq 200); do
    [ "$(readlink /proc/${NS[$1]}/ns/net 2>/dev/null)" != "$(readlink /proc/$$/ns/net)" ] && break; sleep 0.05
  done
  ip link add v$1 type veth peer name w$1 netns ${NS[$1]}
  ip addr add 10.77.$1.1/24 dev v$1; ip link set v$1 up
  nsenter -t ${NS[$1]} -n --preserve-credentials sh -c "ip addr add 10.77.$1.2/24 dev w$1; ip link set w$1 up; ip link set lo up"
}
inns() { local n=$1; shift; nsenter -t ${NS[$n]} -n --preserve-credentials "$@"; }
# Waits until something listens on the port in namespace N (0: the test's own), so a side
# that connects next never races a side still starting on a busy machine: a side that makes
# its database on the server first took over a minute on two cores with the whole suite
# beside it. Ends the script where the side (process P, when given) has ended without
# listening, or after 400 s.
waitport() {
  local i; for i in $(seq 8000); do
    if [ "$1" = 0 ]; then ss -ltnH "sport = :$2" | grep -q . && return; else inns $1 ss -ltnH "sport = :$2" | grep -q . && return; fi
    if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then echo "nothing listens on port $2 in namespace $1: its side has ended"; exit 1; fi
    sleep 0.05
  done
  echo "nothing listens on port $2 in namespace $1 after 400 s"; exit 1
}
cleanup() { for p in "${NS[@]}"; do kill $p 2>/dev/null; done; }
trap cleanup EXIT
)SH";

// A command peer that answers "ZD_SEND@" to "FD_RECV@" but has no file listener ("cut") or
// drops the file connection at once ("drop"), or says nothing at all ("silent"); it answers
// "ERROR@" with "ERROR@".
const char *kFakeBranch = R"(import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('0.0.0.0', 6311)); s.listen(1); s.settimeout(300)
c, _ = s.accept()
c.settimeout(20)
def rec():
    b = b''
    while len(b) < 256:
        d = c.recv(256 - len(b))
        if not d:
            return None
        b += d
    return b.split(b'\0')[0].decode()
def send(t):
    c.sendall(t.encode().ljust(256, b'\0'))
while True:
    t = rec()
    if t is None:
        break
    print('GOT', t, flush=True)
    if sys.argv[1] == 'cut' and t == 'FD_RECV@':
        send('ZD_SEND@')
    if sys.argv[1] == 'drop' and t == 'FD_RECV@':
        f = socket.socket(); f.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        f.bind(('0.0.0.0', 6001)); f.listen(1); f.settimeout(20)
        send('ZD_SEND@')
        d, _ = f.accept()
        d.close()
    if t == 'ERROR@':
        send('ERROR@')
        break
)";

// Carries the PostgreSQL protocol from a socket file to the server's loopback port, which
// the namespaces cannot reach.
const char *kRelay = R"(import os, socket, sys, threading
path, port = sys.argv[1], int(sys.argv[2])
s = socket.socket(socket.AF_UNIX); s.bind(path); s.listen(16)
def pipe(a, b):
    try:
        while True:
            d = a.recv(65536)
            if not d:
                break
            b.sendall(d)
    except OSError:
        pass
    try:
        b.shutdown(socket.SHUT_WR)
    except OSError:
        pass
while True:
    c, _ = s.accept()
    t = socket.create_connection(('127.0.0.1', port))
    threading.Thread(target=pipe, args=(c, t), daemon=True).start()
    threading.Thread(target=pipe, args=(t, c), daemon=True).start()
)";

class TcpExchangeTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        for (const char *tool : {"unshare", "nsenter", "ip", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("-rn"), QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("t0"),
                     QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("t1")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "network namespaces with veth pairs cannot be made here: " << probe.readAllStandardError().toStdString();
        QFile fake(path(QStringLiteral("fake.py")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write(kFakeBranch);
    }

    // The head office's database: a fresh PostgreSQL database reached through the server's
    // socket folder (its loopback address is not in the namespaces), else a SQLite file.
    QString officeDb()
    {
        const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("port=(\\d+)")).match(serverDsn());
        if (!port.hasMatch())
            return path(QStringLiteral("office%1.db").arg(++m_dbs));
        const QString name = QStringLiteral("exoffice_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_dbs);
        QString error;
        mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + name, &error);
        EXPECT_TRUE(mvtest::serverAdminExec(QStringLiteral("create database ") + name, &error)) << error.toStdString();
        m_pgNames << name;
        if (m_relay.state() == QProcess::NotRunning) {
            QDir().mkpath(path(QStringLiteral("pg")));
            QFile relay(path(QStringLiteral("relay.py")));
            EXPECT_TRUE(relay.open(QIODevice::WriteOnly));
            relay.write(kRelay);
            relay.close();
            m_relay.start(QStringLiteral("python3"),
                          {relay.fileName(), path(QStringLiteral("pg/.s.PGSQL.")) + port.captured(1), port.captured(1)});
            m_relay.waitForStarted();
            // Python starting on a loaded machine can take seconds; a side that tried the socket
            // before it is there could not reach its database and ended.
            const QString socket = path(QStringLiteral("pg/.s.PGSQL.")) + port.captured(1);
            for (int i = 0; i < 3000 && !QFileInfo::exists(socket) && m_relay.state() == QProcess::Running; ++i)
                QThread::msleep(20);
            EXPECT_TRUE(QFileInfo::exists(socket)) << "the relay to the server never listened";
        }
        return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3").arg(path(QStringLiteral("pg")), port.captured(1), name);
    }
    void TearDown() override
    {
        QString error;
        if (m_relay.state() != QProcess::NotRunning) {
            m_relay.kill();
            m_relay.waitForFinished();
        }
        for (const QString &name : m_pgNames)
            mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + name, &error);
        mvtest::WorkspaceTest::TearDown();
    }
    static QString serverDsn() { return qEnvironmentVariable("MORVANE_PG_DSN"); }

    // Runs the body in a user and network namespace of its own; false when it did not end, or
    // a side it waited for never listened.
    bool run(const QString &body)
    {
        QFile script(path(QStringLiteral("run.sh")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(kPrologue);
        script.write(QStringLiteral("PEER=%1\nW=%2\n").arg(QStringLiteral(EXCHANGE_PEER), workDir()).toUtf8());
        script.write(body.toUtf8());
        script.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("bash"), script.fileName()});
        const bool ended = p.waitForFinished(400000);
        m_scriptOutput = QString::fromUtf8(p.readAll());
        return ended && !m_scriptOutput.contains(QStringLiteral("nothing listens"));
    }
    // The script's own words and what every side printed: a failure's message.
    std::string sides()
    {
        std::string all = m_scriptOutput.toStdString();
        for (const QString &name : QDir(workDir()).entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name))
            all += "\n-- " + name.toStdString() + "\n" + output(name).toStdString();
        return all;
    }
    QString output(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static bool hasLine(const QString &out, const char *line)
    {
        return out.split(QLatin1Char('\n')).contains(QStringLiteral("============== ") + QString::fromUtf8(line));
    }

    QString m_scriptOutput;
    QStringList m_pgNames;
    QProcess m_relay;
    int m_dbs = 0;
};

TEST_F(TcpExchangeTest, HeadOfficeSendsToEveryStoreOneNotAnswering)
{
    const QString office = officeDb();
    ASSERT_TRUE(run(QStringLiteral(R"(
mkns 1; mkns 2
inns 1 $PEER branch $W/b2 $W/b2.db 02 answer 1 > $W/b2.out 2>&1 & J1=$!
inns 2 $PEER branch $W/b4 $W/b4.db 04 answer 1 > $W/b4.out 2>&1 & J2=$!
sleep 1; waitport 1 6311 $J1; waitport 2 6311 $J2
$PEER office $W/o '%1' 01 send 2 "" "02=10.77.1.2,03=127.0.0.1,04=10.77.2.2" all > $W/o.out 2>&1
wait $J1 $J2
)")
                        .arg(office)))
        << sides();
    const QString o = output(QStringLiteral("o.out"));
    SCOPED_TRACE(o.toStdString() + m_scriptOutput.toStdString());
    EXPECT_TRUE(o.contains(QStringLiteral("DONE 02 1")));
    EXPECT_TRUE(o.contains(QStringLiteral("DONE 03 0")));
    EXPECT_TRUE(o.contains(QStringLiteral("DONE 04 1")));
    EXPECT_TRUE(hasLine(o, "连接不成功"));
    EXPECT_EQ(o.count(QStringLiteral("============== 文件加载完毕")), 2);
    for (const char *bill : {"f_djh=T:R02|", "f_djh=T:S02|", "f_djh=T:R04|", "f_djh=T:S04|"})
        EXPECT_TRUE(o.contains(QString::fromLatin1(bill))) << bill;
    for (const char *name : {"b2.out", "b4.out"}) {
        const QString b = output(QString::fromLatin1(name));
        EXPECT_TRUE(hasLine(b, "文件加载完毕")) << b.toStdString();
        EXPECT_TRUE(b.contains(QStringLiteral("ROW clda f_bzq=I:0|f_clbm=T:0001|"))) << b.toStdString();
    }
}

TEST_F(TcpExchangeTest, BranchStartsAndBothLoad)
{
    const QString office = officeDb();
    ASSERT_TRUE(run(QStringLiteral(R"(
mkns 1
$PEER office $W/o '%1' 01 answer 1 "" "02=10.77.1.2" > $W/o.out 2>&1 & J1=$!
sleep 1; waitport 0 6311 $J1
inns 1 $PEER branch $W/b $W/b.db 02 send 1 10.77.1.1 > $W/b.out 2>&1
wait $J1
)")
                        .arg(office)))
        << sides();
    const QString o = output(QStringLiteral("o.out"));
    const QString b = output(QStringLiteral("b.out"));
    SCOPED_TRACE(o.toStdString() + "\n--\n" + b.toStdString());
    EXPECT_TRUE(hasLine(o, "文件加载完毕"));
    EXPECT_TRUE(hasLine(b, "文件加载完毕"));
    EXPECT_TRUE(hasLine(b, "分仓库接收CFG文件完毕"));
    EXPECT_TRUE(o.contains(QStringLiteral("f_djh=T:R02|")));
    EXPECT_TRUE(b.contains(QStringLiteral("ROW clda f_bzq=I:0|f_clbm=T:0001|")));
    // The probe and the settings record arrived byte for byte.
    QFile probe(path(QStringLiteral("o/ProbeInbox/zeb.txt")));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    EXPECT_EQ(probe.readAll(), QByteArray("@02@\r\n"));
    QFile sent(path(QStringLiteral("o/Setup.Cfg"))), got(path(QStringLiteral("b/RecvFile/Setup.Cfg")));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly) && got.open(QIODevice::ReadOnly));
    const QByteArray record = sent.readAll();
    EXPECT_EQ(record.size(), 451);
    EXPECT_EQ(got.readAll(), record);
}

TEST_F(TcpExchangeTest, ACutOrSilentPeerEndsTheConversationAndLoadsNothing)
{
    const QString office = officeDb();
    for (const char *mode : {"cut", "drop", "silent"}) {
        ASSERT_TRUE(run(QStringLiteral(R"(
mkns 1
inns 1 python3 $W/fake.py %2 > $W/fake.out 2>&1 & J1=$!
sleep 0.5; waitport 1 6311 $J1
MORVANE_EXCHANGE_SILENCE_MS=1500 $PEER office $W/o '%1' 01 send 1 "" "02=10.77.1.2" > $W/o.out 2>&1
echo "rc=$?" >> $W/o.out
wait $J1
)")
                            .arg(office, QString::fromLatin1(mode))))
            << sides();
        const QString o = output(QStringLiteral("o.out"));
        SCOPED_TRACE(std::string(mode) + "\n" + o.toStdString() + output(QStringLiteral("fake.out")).toStdString());
        EXPECT_TRUE(o.contains(QStringLiteral("rc=0")));
        // A file connection that fails after it was made reaches the conversation through the
        // library's failure report and still ends both sides at once.
        EXPECT_TRUE(hasLine(o, std::string(mode) == "silent" ? "对方长时间没有应答，通讯结束" : "产生错误"));
        EXPECT_FALSE(hasLine(o, "文件加载完毕"));
        EXPECT_FALSE(o.contains(QStringLiteral("ROW clrk")));
        EXPECT_TRUE(output(QStringLiteral("fake.out")).contains(QStringLiteral("GOT ERROR@")));
    }
    // The next exchange, with a branch that answers, completes on the same head office.
    ASSERT_TRUE(run(QStringLiteral(R"(
mkns 1
inns 1 $PEER branch $W/b $W/b.db 02 answer 1 > $W/b.out 2>&1 & J1=$!
sleep 1; waitport 1 6311 $J1
$PEER office $W/o '%1' 01 send 1 "" "02=10.77.1.2" > $W/o.out 2>&1
wait $J1
)")
                        .arg(office)))
        << sides();
    const QString o = output(QStringLiteral("o.out"));
    EXPECT_TRUE(hasLine(o, "文件加载完毕")) << o.toStdString();
    EXPECT_TRUE(o.contains(QStringLiteral("f_djh=T:R02|"))) << o.toStdString();
}

} // namespace
