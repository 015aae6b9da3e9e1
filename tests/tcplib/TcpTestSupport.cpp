/*
 * Gives the TCP tests bounded waits, a recorder of progress messages and raw IPv4 loopback sockets
 * they drive by hand. Waits on library state go through waitUntil, which handles queued Qt events
 * between checks, while the socket reads block their thread in poll and handle none. The
 * recorder's callback appends to a shared vector that its query methods then filter. The fixture's
 * teardown depends on its order: channels are closed first, then the library's threads are
 * awaited, then leftover messages are drained before the limits are reset.
 */
#include "TcpTestSupport.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tcptest {

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Events run before the test, so a message already queued counts on the first pass. The
        // clock is read after the test, so even a zero timeout evaluates pred once.
        QCoreApplication::processEvents();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
}

void pump(std::chrono::milliseconds duration)
{
    // A predicate that never holds makes waitUntil use up the whole duration.
    waitUntil([] { return false; }, duration);
}

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

int pollFor(int fd, short events, std::chrono::milliseconds timeout)
{
    // Timeout and poll failure both give 0. Hang-up and error bits come back even when not
    // requested, so a nonzero result means recv will not block, not that data is there.
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, int(timeout.count()));
    return rc > 0 ? p.revents : 0;
}

} // namespace

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding port 0 lets the kernel choose a port, which getsockname then writes back into sa.
    sockaddr_in sa = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

ProgressLog::ProgressLog()
{
    // Taken at construction, so each report can tell whether it was delivered on the thread that
    // built the log.
    QThread *caller = QThread::currentThread();
    m_handle = mv::registerReceiver([reports = m_reports, caller](const mv::WinMessage &m) {
        if (m.msg != WM_TCPPROGRESS)
            return;
        reports->push_back(Report{int(m.wParam), (long long)m.lParam, m.text, QThread::currentThread() == caller});
    });
}

ProgressLog::~ProgressLog()
{
    mv::unregisterReceiver(m_handle);
}

std::vector<Report> ProgressLog::withCode(int code) const
{
    std::vector<Report> out;
    for (const Report &r : *m_reports) {
        // Arrival order is kept; lastText relies on it when it takes the last element.
        if (r.code == code)
            out.push_back(r);
    }
    return out;
}

bool ProgressLog::waitFor(int code, std::chrono::milliseconds timeout)
{
    return waitUntil([this, code] { return has(code); }, timeout);
}

std::vector<int> ProgressLog::codes() const
{
    std::vector<int> out;
    for (const Report &r : *m_reports)
        out.push_back(r.code);
    return out;
}

QString ProgressLog::lastText(int code) const
{
    std::vector<Report> r = withCode(code);
    return r.empty() ? QString() : r.back().text;
}

RawPeer &RawPeer::operator=(RawPeer &&other) noexcept
{
    // Without this test, self-assignment would close the descriptor it is meant to keep. Otherwise
    // the old descriptor is closed first and the source is set to -1, leaving one owner.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

RawPeer::~RawPeer()
{
    close();
}

RawPeer RawPeer::connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return RawPeer();
    }
    return RawPeer(fd);
}

bool RawPeer::send(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed peer into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(m_fd, p, left, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

QByteArray RawPeer::readExactly(std::size_t n, std::chrono::milliseconds timeout)
{
    QByteArray out;
    auto end = std::chrono::steady_clock::now() + timeout;
    char buf[65536];
    while (std::size_t(out.size()) < n) {
        // The remaining time is worked out anew on each pass, so bytes that trickle in cannot
        // stretch the total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pollFor(m_fd, POLLIN, left))
            break;
        // Asks for no more than is missing, leaving later bytes for the next read: with n = 70000,
        // a full first read of 65536 leaves a request for 4464.
        ssize_t got = ::recv(m_fd, buf, std::min(sizeof buf, n - std::size_t(out.size())), 0);
        if (got <= 0)
            break;
        out.append(buf, got);
    }
    return out;
}

QByteArray RawPeer::readSome(std::chrono::milliseconds timeout)
{
    QByteArray out;
    char buf[65536];
    if (!pollFor(m_fd, POLLIN, timeout))
        return out;
    for (;;) {
        ssize_t got = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (got <= 0)
            break;
        out.append(buf, got);
        // The timeout covers only the first arrival; after that, a 20 ms silence ends the read.
        if (!pollFor(m_fd, POLLIN, 20ms))
            break;
    }
    return out;
}

bool RawPeer::closedByPeer(std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    char buf[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pollFor(m_fd, POLLIN, left))
            return false;
        ssize_t got = ::recv(m_fd, buf, sizeof buf, 0);
        // Zero is an orderly close. A reset also counts, since a peer that closes with unread
        // input may send one.
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return true;
        if (got < 0)
            return false;
    }
}

void RawPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

RawListener::RawListener(int port, bool listen)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = loopback(port);
    // With listen false the port is bound but refuses connections. Any failure leaves valid()
    // false.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || (listen && ::listen(m_fd, 5) != 0)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawListener::~RawListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RawPeer RawListener::accept(std::chrono::milliseconds timeout)
{
    // For a listener that failed to bind, poll ignores the negative descriptor, so this waits out
    // the timeout and returns an invalid peer.
    if (!pollFor(m_fd, POLLIN, timeout))
        return RawPeer();
    return RawPeer(::accept(m_fd, nullptr, nullptr));
}

QByteArray gbk(const QString &text)
{
    return mv::toGbk(text);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    for (char &c : out)
        c = char(rng() & 0xFF);
    return out;
}

void TellanTest::SetUp()
{
    WorkspaceTest::SetUp();
    tellan::testing::resetTimeLimits();
}

void TellanTest::TearDown()
{
    CloseSX();
    CloseCX();
    CloseServer();
    CloseClient();
    // EXPECT rather than ASSERT, so the rest of the cleanup still runs when a thread hangs.
    EXPECT_TRUE(tellan::testing::waitForThreads(5s)) << "a library thread did not end";
    pump(20ms);
    tellan::testing::resetTimeLimits();
    WorkspaceTest::TearDown();
}

void TellanTest::setLimits(std::chrono::milliseconds handshake, std::chrono::milliseconds stall)
{
    tellan::testing::TimeLimits limits = tellan::testing::timeLimits();
    limits.handshake = handshake;
    limits.stall = stall;
    tellan::testing::setTimeLimits(limits);
}

} // namespace tcptest
