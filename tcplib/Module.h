// The library's module-wide state: one of each socket slot and thread for the whole process,
// the count of socket starts, the library's threads and their time limits.
#pragma once

#include "Socket.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tellan {

// What a caller may do to a library thread: ask it to stop. The thread reads the flag; an
// ended thread simply never reads it again.
struct ThreadControl {
    std::atomic<bool> stop{false};
    void requestStop() { stop.store(true); }
};
using ControlPtr = std::shared_ptr<ThreadControl>;

struct Timeouts {
    Millis handshake{10000}; // the sender's wait for the answer to its handshake
    Millis connect{10000};   // one connection attempt
    Millis stall{60000};     // a peer that takes or gives nothing for this long is gone
};

struct Module {
    std::mutex mutex; // guards every slot below

    // Command channel.
    SocketPtr commandListen;
    SocketPtr commandAccepted; // channel 0
    SocketPtr commandClient;   // channel 1
    ControlPtr commandAcceptor;

    // File channel.
    SocketPtr fileListen;
    SocketPtr fileAccepted;
    SocketPtr fileClient;
    ControlPtr fileAcceptor;
    ControlPtr receiver;
    ControlPtr sender;

    // Starts of the socket layer not yet released by Cleanup.
    int starts = 0;

    std::mutex timeoutMutex;
    Timeouts timeoutValues;
};

Module &module();
Timeouts timeouts();

// Counts a start of the socket layer (which cannot fail here).
void startSockets();

// Closes the socket in a slot (if any) and clears the slot. Caller holds module().mutex.
void closeSlot(SocketPtr &slot);

// Runs fn on a thread of its own that releases itself when fn returns.
void startThread(std::function<void()> fn);

// Posts a progress report (WM_TCPPROGRESS) to the caller's receiver.
void report(std::intptr_t window, int code, std::int64_t number, const QString &text = QString());

// The pace of a transfer's count reports. The counts step by 1024 bytes, but a window paints
// no more often than a frame, and each report is a queued call on its thread: at loopback
// speed one per chunk costs more than moving the bytes. A count goes out at once when it is
// the first or the last of the transfer or a frame has passed since the one before; else it
// is kept, and goes out when the frame is over unless a later count has replaced it.
class CountPacer {
public:
    static constexpr Millis kFrame{16};

    // True when the count is to be reported now; false when it is kept for later.
    bool offer(std::int64_t count, bool last);
    // The kept count once its frame is over (taken), else nothing.
    std::optional<std::int64_t> due();
    // How long the kept count still waits; a long wait when none is kept.
    Millis wait() const;

private:
    bool m_reported = false;
    Clock::time_point m_last{};
    std::optional<std::int64_t> m_kept;
};

} // namespace tellan
