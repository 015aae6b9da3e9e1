#include "Module.h"

#include "TellanTesting.h"
#include "WinMsg.h"

#include <condition_variable>
#include <cstdlib>
#include <thread>

namespace tellan {

namespace {

// Library threads release themselves; this only counts them, so that the end of the
// process (and a test) can wait for them.
struct Threads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Threads &threads()
{
    // Never destroyed: a thread may still end while the process is going down.
    static Threads *t = new Threads;
    return *t;
}

bool waitForThreadsFor(Millis timeout)
{
    Threads &t = threads();
    std::unique_lock<std::mutex> lock(t.mutex);
    return t.ended.wait_for(lock, timeout, [&t] { return t.running == 0; });
}

// At the end of the process, stop what still runs before the message layer it reports to
// is torn down. Registered when the first thread starts, so it runs before the statics
// that existed then are destroyed.
void stopEverything()
{
    Module &m = module();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        for (ControlPtr *c : {&m.commandAcceptor, &m.fileAcceptor, &m.receiver, &m.sender}) {
            if (*c)
                (*c)->requestStop();
        }
        for (SocketPtr *s : {&m.commandListen, &m.commandAccepted, &m.commandClient, &m.fileListen, &m.fileAccepted, &m.fileClient}) {
            if (*s)
                (*s)->shutdown();
        }
    }
    waitForThreadsFor(Millis(1000));
}

} // namespace

Module &module()
{
    static Module *m = new Module;
    return *m;
}

Timeouts timeouts()
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.timeoutMutex);
    return m.timeoutValues;
}

void startSockets()
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    ++m.starts;
}

void closeSlot(SocketPtr &slot)
{
    if (slot) {
        slot->shutdown();
        slot.reset();
    }
}

void startThread(std::function<void()> fn)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(stopEverything); });
    Threads &t = threads();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        ++t.running;
    }
    try {
        std::thread([fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
                // A thread that fails for want of memory ends like one that was stopped.
            }
            Threads &t = threads();
            std::lock_guard<std::mutex> lock(t.mutex);
            --t.running;
            t.ended.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard<std::mutex> lock(t.mutex);
        --t.running;
        throw;
    }
}

void report(std::intptr_t window, int code, std::int64_t number, const QString &text)
{
    if (window == 0)
        return;
    mv::postMessage(window, WM_TCPPROGRESS, code, std::intptr_t(number), text);
}

bool CountPacer::offer(std::int64_t count, bool last)
{
    const Clock::time_point now = Clock::now();
    if (last || !m_reported || now - m_last >= kFrame) {
        m_reported = true;
        m_last = now;
        m_kept.reset();
        return true;
    }
    m_kept = count;
    return false;
}

std::optional<std::int64_t> CountPacer::due()
{
    if (!m_kept || Clock::now() - m_last < kFrame)
        return std::nullopt;
    std::optional<std::int64_t> count = m_kept;
    m_kept.reset();
    m_last = Clock::now();
    return count;
}

Millis CountPacer::wait() const
{
    if (!m_kept)
        return Millis(100);
    const auto left = std::chrono::duration_cast<Millis>(m_last + kFrame - Clock::now());
    return std::max(Millis(1), left);
}

namespace testing {

TimeLimits timeLimits()
{
    Timeouts t = timeouts();
    return {t.handshake, t.connect, t.stall};
}

void setTimeLimits(const TimeLimits &limits)
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.timeoutMutex);
    m.timeoutValues = Timeouts{limits.handshake, limits.connect, limits.stall};
}

void resetTimeLimits()
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.timeoutMutex);
    m.timeoutValues = Timeouts{};
}

int runningThreads()
{
    Threads &t = threads();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.running;
}

bool waitForThreads(std::chrono::milliseconds timeout)
{
    return waitForThreadsFor(timeout);
}

} // namespace testing

} // namespace tellan
