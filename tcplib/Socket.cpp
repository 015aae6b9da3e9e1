/*
 * Wraps the POSIX socket calls so that no wait for a connection, for buffer space or for incoming
 * bytes goes on without a limit. A socket is opened, connected to an address built from a resolved
 * host and a port, then used for sending and polling through the shared Socket object. The waits
 * go through one poll helper, and failures come back as null, false, 0 or -1 rather than as
 * exceptions made here.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tellan {

Socket::~Socket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Socket::shutdown()
{
    // The exchange lets one caller through, however many threads close the socket. The descriptor
    // stays open until the destructor, so its number cannot be reused while a thread still holds a
    // share.
    if (!m_shut.exchange(true))
        ::shutdown(m_fd, SHUT_RDWR);
}

SocketPtr openTcpSocket()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return std::make_shared<Socket>(fd);
}

bool resolveHost(const char *host, in_addr *address)
{
    if (!host || !*host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *answer = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &answer) == 0 && answer) {
        *address = reinterpret_cast<const sockaddr_in *>(answer->ai_addr)->sin_addr;
        ::freeaddrinfo(answer);
        return true;
    }
    if (answer)
        ::freeaddrinfo(answer);
    return ::inet_aton(host, address) != 0;
}

sockaddr_in socketAddress(in_addr address, int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Only the low 16 bits count: port 65616 becomes 80.
    sa.sin_port = htons(static_cast<std::uint16_t>(port & 0xFFFF));
    sa.sin_addr = address;
    return sa;
}

namespace {

// Returns the events that occurred, 0 on timeout or -1 on failure. A negative timeout becomes 0,
// because poll would take it as waiting forever.
int pollOne(int fd, short events, Millis timeout)
{
    pollfd p{fd, events, 0};
    long long ms = timeout.count() < 0 ? 0 : timeout.count();
    int rc;
    do {
        rc = ::poll(&p, 1, int(std::min<long long>(ms, 1 << 30)));
    } while (rc < 0 && errno == EINTR);
    return rc > 0 ? p.revents : rc;
}

} // namespace

bool connectWithin(const Socket &socket, const sockaddr_in &address, Millis timeout)
{
    int fd = socket.fd();
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = false;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (rc == 0) {
        connected = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        int revents = pollOne(fd, POLLOUT, timeout);
        if (revents > 0) {
            // A failed attempt also makes the socket writable, so only SO_ERROR tells success from
            // refusal.
            int error = 0;
            socklen_t len = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return connected;
}

bool sendAll(Socket &socket, const char *data, std::size_t size, Millis stall, const std::atomic<bool> *stop)
{
    // Held until the last byte, so that another sender's bytes cannot land in the middle of this
    // record.
    std::lock_guard<std::mutex> lock(socket.sendMutex);
    auto lastProgress = Clock::now();
    while (size > 0) {
        if (stop && stop->load())
            return false;
        ssize_t n = ::send(socket.fd(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The limit runs from the last accepted byte, not from the start, so a slow but moving
        // transfer goes on. With a stall of 250 ms and a peer taking nothing, the polls last about
        // 100, 100 and 50 ms, then the send gives up.
        auto left = stall - std::chrono::duration_cast<Millis>(Clock::now() - lastProgress);
        if (left <= Millis(0))
            return false;
        // Wake now and then to see whether the transfer was stopped.
        int revents = pollOne(socket.fd(), POLLOUT, std::min(left, Millis(100)));
        if (revents < 0)
            return false;
        if (revents > 0 && (revents & (POLLERR | POLLNVAL)))
            return false;
    }
    return true;
}

bool waitReadable(const Socket &socket, Millis timeout)
{
    int revents = pollOne(socket.fd(), POLLIN, timeout);
    // Hang-up and error events count too, so true does not promise that bytes are there.
    return revents > 0;
}

std::size_t bytesWaiting(const Socket &socket)
{
    int n = 0;
    if (::ioctl(socket.fd(), FIONREAD, &n) != 0 || n < 0)
        return 0;
    return std::size_t(n);
}

long long bytesUnacknowledged(const Socket &socket)
{
    int n = 0;
    if (::ioctl(socket.fd(), SIOCOUTQ, &n) != 0)
        return -1;
    return n;
}

std::string peerAddress(const sockaddr_in &address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

} // namespace tellan
