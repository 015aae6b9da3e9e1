// Throughput of a file transfer over 127.0.0.1: the library (handshake, announce, the data
// counted in chunks of 1024 bytes, the counts reported to a receiver on this thread at a
// window's pace) beside its floor, a plain socket copy of the same file in 64 KB blocks; one
// line gives both and their ratio (goal at least 0.5).
//
// Run: bench_tcplib [--size-mb=N] [google benchmark flags]
#include "Tellan.h"
#include "TellanTesting.h"
#include "WinMsg.h"
#include "Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes in the source file. main may replace this default before makeSource runs; afterwards both
// benchmarks compare and divide by it, so it must stay fixed once the file is written.
long long g_size = 256LL * 1024 * 1024;
QString g_dir;
QString g_source;
// Each benchmark stores its rate here only after its size check passes; a skipped or filtered-out
// run leaves 0 for main to print.
double g_tellanMBs = 0;
double g_plainMBs = 0;

// The bind leaves sin_port at zero, which lets the kernel choose an unused port; getsockname then
// reads that choice back.
int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// The fixed seed gives the same bytes on every run. BM_TellanTransfer looks for the received copy
// under this same file name, so the two must change together.
bool makeSource()
{
    g_source = g_dir + QStringLiteral("/SendDataFile.QRC");
    QFile f(g_source);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::mt19937_64 rng(1);
    // 131072 words of 8 bytes, so 1 MiB a write.
    std::vector<std::uint64_t> block(1 << 17);
    for (long long written = 0; written < g_size;) {
        for (auto &w : block)
            w = rng();
        long long n = std::min<long long>(g_size - written, qint64(block.size() * 8));
        if (f.write(reinterpret_cast<const char *>(block.data()), n) != n)
            return false;
        written += n;
    }
    return true;
}

// A path that cannot be read gives -1, so a missing copy fails the benchmarks' size comparison.
long long fileSize(const QString &path)
{
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_size : -1;
}

// Decimal megabytes: 256 MiB is 268,435,456 bytes, so 2 seconds give about 134.2 MB/s.
double megabytesPerSecond(Clock::duration elapsed)
{
    return double(g_size) / 1e6 / std::chrono::duration<double>(elapsed).count();
}

void BM_TellanTransfer(benchmark::State &state)
{
    QString folder = g_dir + QStringLiteral("/Receive");
    ::mkdir(folder.toUtf8().constData(), 0755);
    for (auto _ : state) {
        bool received = false, sent = false, failed = false;
        long long reports = 0;
        // Both handles share this callback, which tells the two ends apart by wParam alone; values
        // other than these three only raise the count.
        auto onReport = [&](const mv::WinMessage &m) {
            ++reports;
            if (m.wParam == TCP_PROGRESS_RECV_DONE)
                received = true;
            else if (m.wParam == TCP_PROGRESS_SEND_DONE)
                sent = true;
            else if (m.wParam == TCP_PROGRESS_ERROR)
                failed = true;
        };
        mv::MsgHandle receiver = mv::registerReceiver(onReport);
        mv::MsgHandle sender = mv::registerReceiver(onReport);
        int port = freePort();
        // The clock covers connection setup as well as data, and stops before the closing calls,
        // so teardown is not counted.
        auto start = Clock::now();
        // The receiving end starts first; if that fails, the short circuit leaves SendData
        // uncalled.
        if (RecvData(receiver, port, folder.toUtf8().constData()) != 0
            || SendData(sender, port, "127.0.0.1", g_source.toUtf8().constData()) != 0) {
            state.SkipWithError("cannot start the transfer");
            break;
        }
        // Reports reach onReport through this thread's event loop, so a wait without processEvents
        // would not see the flags change. The 50 ms is a ceiling: the call returns sooner when no
        // event is pending.
        while (!(received && sent) && !failed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        auto elapsed = Clock::now() - start;
        CloseServer();
        CloseClient();
        tellan::testing::waitForThreads(std::chrono::seconds(5));
        // Dispatches reports still queued while both handles are registered; a late error can
        // still set failed for the check below.
        QCoreApplication::processEvents();
        mv::unregisterReceiver(receiver);
        mv::unregisterReceiver(sender);
        if (failed || fileSize(folder + QStringLiteral("/SendDataFile.QRC")) != g_size) {
            state.SkipWithError("the transfer failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        g_tellanMBs = megabytesPerSecond(elapsed);
        state.counters["MB/s"] = g_tellanMBs;
        state.counters["reports"] = double(reports);
    }
    state.SetBytesProcessed(state.iterations() * g_size);
}

// The same file through one connection with nothing but read, send, recv and write.
void BM_PlainSocketCopy(benchmark::State &state)
{
    QString target = g_dir + QStringLiteral("/plain-copy.bin");
    for (auto _ : state) {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&sa), &len);
        ::listen(listener, 1);
        // The listener is already bound and listening here, so connect can succeed from the
        // backlog even before the thread reaches accept.
        auto start = Clock::now();
        std::thread receiverThread([&] {
            int peer = ::accept(listener, nullptr, nullptr);
            int out = ::open(target.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char> buf(65536);
            // recv returns 0 once the client socket is closed, which ends the loop. A short write
            // ends it early, and the size comparison then reports the failure.
            for (ssize_t n; (n = ::recv(peer, buf.data(), buf.size(), 0)) > 0;) {
                if (::write(out, buf.data(), size_t(n)) != n)
                    break;
            }
            ::close(out);
            ::close(peer);
        });
        int client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        int in = ::open(g_source.toUtf8().constData(), O_RDONLY);
        std::vector<char> buf(65536);
        for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) {
            // send may take only part of a block: if 40000 of 65536 bytes go, the next call starts
            // at offset 40000 with 25536 left.
            for (ssize_t off = 0; off < n;) {
                ssize_t s = ::send(client, buf.data() + off, size_t(n - off), MSG_NOSIGNAL);
                if (s <= 0)
                    break;
                off += s;
            }
        }
        ::close(in);
        ::close(client);
        // Joining before the clock is read puts the receiver's last write inside the measured
        // time. The client must be closed by now, or the thread would keep waiting in recv.
        receiverThread.join();
        auto elapsed = Clock::now() - start;
        ::close(listener);
        if (fileSize(target) != g_size) {
            state.SkipWithError("the copy failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        g_plainMBs = megabytesPerSecond(elapsed);
        state.counters["MB/s"] = g_plainMBs;
    }
    state.SetBytesProcessed(state.iterations() * g_size);
}

// Manual time means the result comes from SetIterationTime, not from the whole loop body.
BENCHMARK(BM_TellanTransfer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSocketCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Must run before makeSource, which writes g_size bytes; --size-mb=64 gives 67,108,864.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            g_size = std::atoll(argv[i] + 10) * 1024 * 1024;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = dir.path();
    if (!makeSource()) {
        std::fprintf(stderr, "cannot write the %lld-byte source file\n", g_size);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Without a plain-copy rate the ratio prints as 0.00 instead of dividing by zero.
    std::printf("\n%lld MB over 127.0.0.1: Tellan %.1f MB/s against the floor (a plain socket copy) %.1f MB/s: ratio %.2f "
                "(goal at least 0.5)\n",
                g_size / (1024 * 1024), g_tellanMBs, g_plainMBs, g_plainMBs > 0 ? g_tellanMBs / g_plainMBs : 0.0);
    return 0;
}
