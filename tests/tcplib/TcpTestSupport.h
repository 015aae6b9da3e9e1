// Helpers for the TCP library's tests: a progress receiver, a hand-driven peer over raw
// sockets on 127.0.0.1, and bounded waits that keep the caller's messages flowing.
#pragma once

#include "TestHarness.h"
#include "Tellan.h"
#include "TellanTesting.h"
#include "WinMsg.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tcptest {

using namespace std::chrono_literals;

// Handles the caller's messages until pred holds or the time is up.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout = 10s);
// Handles the caller's messages for a while.
void pump(std::chrono::milliseconds duration);

// A port on 127.0.0.1 that nothing listens on right now.
int freePort();

// One WM_TCPPROGRESS report.
struct Report {
    int code;
    long long number;
    QString text;
    bool onCallerThread;
};

// Stands in for the caller's window: registers a receiver and records what it receives.
class ProgressLog {
public:
    ProgressLog();
    ~ProgressLog();
    TellanWindow handle() const { return m_handle; }
    const std::vector<Report> &reports() const { return *m_reports; }
    std::vector<Report> withCode(int code) const;
    bool has(int code) const { return !withCode(code).empty(); }
    bool waitFor(int code, std::chrono::milliseconds timeout = 10s);
    std::vector<int> codes() const;
    // The text of the last report of that code ("" when none).
    QString lastText(int code) const;

private:
    mv::MsgHandle m_handle = 0;
    // Shared with the receiver's callback, which may still run once this log is gone.
    std::shared_ptr<std::vector<Report>> m_reports = std::make_shared<std::vector<Report>>();
};

// A raw TCP endpoint driven by the test, for either side of a conversation.
class RawPeer {
public:
    RawPeer() = default;
    explicit RawPeer(int fd) : m_fd(fd) {}
    RawPeer(RawPeer &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawPeer &operator=(RawPeer &&other) noexcept;
    ~RawPeer();

    static RawPeer connectTo(int port); // to 127.0.0.1
    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool send(const QByteArray &bytes);
    bool send(const std::string &bytes) { return send(QByteArray::fromStdString(bytes)); }
    // Exactly n bytes, or what arrived before the time ran out or the peer closed.
    QByteArray readExactly(std::size_t n, std::chrono::milliseconds timeout = 10s);
    // Whatever arrives within the time (at least one byte, then what follows at once).
    QByteArray readSome(std::chrono::milliseconds timeout = 10s);
    // True when the peer has closed its end within the time (bytes before that are dropped).
    bool closedByPeer(std::chrono::milliseconds timeout = 10s);
    void close();

private:
    int m_fd = -1;
};

// A raw listener on 127.0.0.1.
class RawListener {
public:
    explicit RawListener(int port, bool listen = true);
    ~RawListener();
    bool valid() const { return m_fd >= 0; }
    RawPeer accept(std::chrono::milliseconds timeout = 10s);

private:
    int m_fd = -1;
};

QByteArray gbk(const QString &text);
QByteArray fileBytes(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray randomBytes(std::size_t size, unsigned seed);

// Every test leaves the library as it found it: all channels closed, no thread running,
// default time limits.
class TellanTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shorter time limits for the tests that wait for one to run out.
    void setLimits(std::chrono::milliseconds handshake, std::chrono::milliseconds stall);
};

} // namespace tcptest
