/*
 * Stands between a PostgreSQL client and its server on a loopback port and breaks the connection
 * at a chosen point of a COMMIT. A listener thread accepts clients and gives each a relay thread,
 * which opens its own server connection and copies bytes both ways until a side closes, a cut is
 * made or the proxy goes. The threads share State, where the first relay to see a COMMIT takes the
 * armed cut. A test connects through params(), calls arm() before the commit and asks cutMade()
 * afterwards.
 */
#include "CommitCutProxy.h"
#include "ServiceHarness.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mvtest {

namespace {

// The simple query message "COMMIT" as the client library sends it: type, length, text, NUL.
const QByteArray kCommit("Q\0\0\0\x0b"
                         "COMMIT\0",
                         12);
// The server's ReadyForQuery, which ends its answer to a query.
const QByteArray kReady("Z\0\0\0\x05", 5);
// The requests for an encrypted session, which the proxy refuses itself ("N") so that what it
// forwards stays readable.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// send() may take fewer bytes than it was given, hence the loop. MSG_NOSIGNAL turns a closed peer
// into an error return, where a SIGPIPE would end the whole test process.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise fill the
// higher bits with ones.
quint32 bigEndian32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}

} // namespace

struct CommitCutProxy::State {
    mv::ServerParams server;
    std::string host;
    int serverPort = 0;
    int listenFd = -1;
    // The byte written here is not read by any thread, so the pipe stays readable and wakes them
    // all.
    int wake[2] = {-1, -1}; // written to when the proxy goes: every thread ends
    int port = 0;
    // Atomic because the test's thread arms the cut while relay threads look for it.
    std::atomic<int> armed{-1}; // the Cut armed, -1 none
    std::atomic<bool> cut{false};
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::thread listener;

    // Tries the addresses of the host in turn and returns the first connected socket, which the
    // caller has to close, or -1.
    int connectServer() const
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (::getaddrinfo(host.c_str(), std::to_string(serverPort).c_str(), &hints, &found) != 0)
            return -1;
        int fd = -1;
        for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        ::freeaddrinfo(found);
        if (fd >= 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        return fd;
    }

    // Takes the armed cut, once.
    int takeCut() { return armed.exchange(-1); }

    // Runs on its own thread and owns the client socket, which it closes on every way out.
    void relay(int client)
    {
        const int server = connectServer();
        if (server < 0) {
            ::close(client);
            return;
        }
        bool startup = true;
        // Holds the client's bytes that have not been forwarded yet.
        QByteArray fromClient;
        for (;;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0)
                break;
            if (fds[2].revents)
                break;
            char buffer[65536];
            // A hang-up also sets revents; recv() then returns 0 or an error and the loop ends.
            if (fds[1].revents) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(client, buffer, n))
                    break;
            }
            if (fds[0].revents) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                fromClient.append(buffer, n);
                // Encryption is refused before the session's first message.
                bool refused = true;
                // Such a request is 8 bytes long: a length of 8 and a code. The client may try one
                // kind of encryption after the other, so this loops, answering and removing one
                // request at a time.
                while (refused && startup && fromClient.size() >= 8 && bigEndian32(fromClient.constData()) == 8) {
                    const quint32 code = bigEndian32(fromClient.constData() + 4);
                    if (code != kSslRequest && code != kGssRequest)
                        break;
                    fromClient.remove(0, 8);
                    refused = sendAll(client, "N", 1);
                }
                if (!refused)
                    break;
                // Fewer than 8 bytes can't be told apart from an encryption request yet, so
                // nothing is forwarded until more arrive.
                if (startup && fromClient.size() < 8)
                    continue;
                startup = false;
                const qsizetype commit = fromClient.indexOf(kCommit);
                // The cut is taken only when a COMMIT is found, so other queries leave it armed.
                // With none armed the result is -1, which matches neither cut.
                const int armedCut = commit >= 0 ? takeCut() : -1;
                if (armedCut == int(Cut::BeforeCommitSent)) {
                    // Whatever stands before the COMMIT still goes to the server, but the COMMIT
                    // does not. The server loses the connection inside an open transaction and
                    // rolls it back.
                    sendAll(server, fromClient.constData(), commit);
                    // Set before the sockets are shut down, so cutMade() is already true when the
                    // client notices the break.
                    cut = true;
                    break;
                }
                if (!sendAll(server, fromClient.constData(), fromClient.size()))
                    break;
                fromClient.clear();
                if (armedCut == int(Cut::AfterCommitAnswered)) {
                    // The server's whole answer, kept from the client.
                    QByteArray answer;
                    // The whole answer gathered so far is searched, since the closing message may
                    // be split between two reads. Once it is there the server has finished the
                    // COMMIT, while the client sees nothing but a lost connection.
                    while (!answer.contains(kReady)) {
                        const ssize_t m = ::recv(server, buffer, sizeof buffer, 0);
                        if (m <= 0)
                            break;
                        answer.append(buffer, m);
                    }
                    cut = true;
                    break;
                }
            }
        }
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        ::close(client);
        ::close(server);
    }

    void listen()
    {
        for (;;) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
            const int client = ::accept(listenFd, nullptr, nullptr);
            if (client < 0)
                continue;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // The lock covers the growing list of threads; the destructor reads the list without
            // it, after the listener has ended.
            std::lock_guard<std::mutex> lock(mutex);
            threads.emplace_back([this, client] { relay(client); });
        }
    }
};

CommitCutProxy::CommitCutProxy(const mv::ServerParams &server) : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    s.server = server;
    s.host = server.host.toStdString();
    s.serverPort = server.port;
    if (::pipe(s.wake) != 0)
        throw std::runtime_error("no pipe for the proxy");
    s.listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname() below finds out which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s.listenFd, 16) != 0
        || ::getsockname(s.listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen");
    s.port = ntohs(address.sin_port);
    // The thread starts last, when the sockets and the pipe it polls exist. It holds a reference
    // to the state, which therefore has to outlive it.
    s.listener = std::thread([&s] { s.listen(); });
}

CommitCutProxy::~CommitCutProxy()
{
    State &s = *m_state;
    const char byte = 0;
    (void)!::write(s.wake[1], &byte, 1);
    // The listener is joined first, because it alone adds relay threads; after that the list is
    // final. The descriptors are closed last, as the threads poll them until they end.
    s.listener.join();
    for (std::thread &t : s.threads)
        t.join();
    ::close(s.listenFd);
    ::close(s.wake[0]);
    ::close(s.wake[1]);
}

namespace {

mv::ServerParams testServer(const QString &database)
{
    const mv::ServerParams server = DatabaseTest::serverParams(database);
    return server;
}

} // namespace

CommitCutProxy::CommitCutProxy(const QString &database) : CommitCutProxy(testServer(database)) {}

// Keeps the real server's settings and replaces the host and port, so a client logs in as usual
// but through the proxy.
mv::ServerParams CommitCutProxy::params() const
{
    mv::ServerParams p = m_state->server;
    p.host = QStringLiteral("127.0.0.1");
    p.port = m_state->port;
    return p;
}

void CommitCutProxy::arm(Cut cut)
{
    // Cleared before arming: in the opposite order a relay could make its cut in between and have
    // the result wiped out.
    m_state->cut = false;
    m_state->armed = int(cut);
}

bool CommitCutProxy::cutMade() const
{
    return m_state->cut;
}

} // namespace mvtest
