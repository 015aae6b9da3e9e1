// TCP sockets over IPv4 with the waits bounded.
//
// A socket is shared between the slot that names it and the threads that use it. "Closing"
// it from a slot shuts the connection down at once (which also wakes any thread waiting on
// it) and drops the slot's share; the descriptor itself is closed when the last share goes,
// so a thread never reads from a descriptor number that meanwhile names another socket.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>

namespace tellan {

using Millis = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    int fd() const { return m_fd; }
    void shutdown();
    bool isShut() const { return m_shut.load(); }

    // Serialises whole records or chunks when two threads send on one socket.
    std::mutex sendMutex;
    // The part of a command record that has arrived so far (command channel only).
    std::mutex recvMutex;
    std::string pendingRecord;

private:
    int m_fd;
    std::atomic<bool> m_shut{false};
};

using SocketPtr = std::shared_ptr<Socket>;

// A new TCP stream socket over IPv4 with address reuse switched on; null on failure.
SocketPtr openTcpSocket();

// The host as a name (first address of the answer) or else as a dotted address.
bool resolveHost(const char *host, in_addr *address);

sockaddr_in socketAddress(in_addr address, int port);

// Connects, giving up after the timeout; true when connected.
bool connectWithin(const Socket &socket, const sockaddr_in &address, Millis timeout);

// Sends all bytes. Gives up when the peer takes nothing for `stall`, when the connection
// fails, or when *stop becomes true. Never raises SIGPIPE.
bool sendAll(Socket &socket, const char *data, std::size_t size, Millis stall, const std::atomic<bool> *stop = nullptr);

// Waits up to the timeout for bytes (or the end of the connection); true when readable.
bool waitReadable(const Socket &socket, Millis timeout);

// Bytes waiting to be read; 0 when none or on error.
std::size_t bytesWaiting(const Socket &socket);

// Bytes sent but not yet acknowledged by the peer, or -1 when unknown.
long long bytesUnacknowledged(const Socket &socket);

// The peer's dotted address.
std::string peerAddress(const sockaddr_in &address);

} // namespace tellan
