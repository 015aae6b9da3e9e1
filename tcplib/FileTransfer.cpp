// The file channel: one file per connection, with a handshake, an announce of name and
// size, raw chunks of up to 1024 bytes and a confirmation, reported to the caller's window.
#include "FileNames.h"
#include "Module.h"
#include "Tellan.h"
#include "Texts.h"
#include "Wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tellan;

namespace {

// Both sides count in steps of 1024 bytes (the receiver also its file's length after a read),
// reported at the pace a window can paint.
constexpr std::size_t kChunkSize = 1024;
// What one read or write of the data moves: the stream carries no chunk marks, so larger
// pieces change nothing on the wire, only the number of system calls.
constexpr std::size_t kReceiveSize = 256 * 1024;
// An announce that gives no usable size makes the receiver expect this many bytes.
constexpr std::int64_t kDefaultSize = 1024;
// A frame is a few dozen bytes; a read of frames never takes more than this.
constexpr std::size_t kFrameReadLimit = 4096;

bool expired(Clock::time_point since, Millis limit)
{
    return Clock::now() - since > limit;
}

// ---- Receive transfer ------------------------------------------------------------------

struct ReceiveTransfer {
    std::intptr_t window = 0;
    std::string folder;
    SocketPtr listening;
    ControlPtr acceptorControl = std::make_shared<ThreadControl>();
    ControlPtr receiverControl = std::make_shared<ThreadControl>();
    std::mutex mutex;
    SocketPtr peer; // the accepted connection, set by the acceptor
    std::atomic<bool> acceptorEnded{false};
};
using TransferPtr = std::shared_ptr<ReceiveTransfer>;

// The file acceptor: takes the one peer of a receive transfer.
void TListenThread(TransferPtr transfer)
{
    const ControlPtr &control = transfer->acceptorControl;
    while (!control->stop.load()) {
        if (!waitReadable(*transfer->listening, Millis(100)))
            continue;
        if (control->stop.load())
            break;
        sockaddr_in address{};
        socklen_t len = sizeof address;
        int fd = ::accept4(transfer->listening->fd(), reinterpret_cast<sockaddr *>(&address), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            std::this_thread::sleep_for(Millis(10));
            continue;
        }
        auto accepted = std::make_shared<Socket>(fd);
        {
            Module &m = module();
            std::lock_guard<std::mutex> lock(m.mutex);
            if (control->stop.load())
                break;
            m.fileAccepted = accepted;
        }
        {
            std::lock_guard<std::mutex> lock(transfer->mutex);
            transfer->peer = accepted;
        }
        report(transfer->window, TCP_PROGRESS_PEER, 0, QString::fromLatin1(peerAddress(address)));
        break;
    }
    transfer->acceptorEnded.store(true);
}

// The receiver: answers the handshake, takes the announce and writes the file.
class TServerThread {
public:
    explicit TServerThread(TransferPtr transfer) : m_transfer(std::move(transfer)), m_control(m_transfer->receiverControl) {}
    ~TServerThread()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TServerThread(const TServerThread &) = delete;
    TServerThread &operator=(const TServerThread &) = delete;

    void run()
    {
        while (!m_transfer->acceptorEnded.load()) {
            if (stopped())
                return;
            std::this_thread::sleep_for(Millis(10));
        }
        {
            std::lock_guard<std::mutex> lock(m_transfer->mutex);
            m_peer = m_transfer->peer;
        }
        if (!m_peer || stopped())
            return;
        m_limits = timeouts();
        if (waitForAnnounce())
            receiveData();
    }

private:
    bool stopped() const { return m_control->stop.load(); }

    void post(int code, std::int64_t number, const QString &text = QString())
    {
        // A stopped transfer belongs to nobody any more: its late reports would only
        // confuse the caller's next transfer.
        if (!stopped())
            report(m_transfer->window, code, number, text);
    }

    // Ends the transfer on a fault: the report, then the connection goes down so that the
    // sender learns of it at once.
    void fail(const QString &text)
    {
        post(TCP_PROGRESS_ERROR, 0, text);
        m_peer->shutdown();
    }

    bool send(const std::string &frame) { return sendAll(*m_peer, frame.data(), frame.size(), m_limits.stall, &m_control->stop); }

    // Waiting for frames. True when an announce switched to receiving data.
    bool waitForAnnounce()
    {
        auto lastHeard = Clock::now();
        char buffer[kFrameReadLimit];
        // Only a peer that has given the token on this connection may announce a file.
        bool greeted = false;
        while (!stopped()) {
            if (!waitReadable(*m_peer, Millis(10))) {
                if (expired(lastHeard, m_limits.stall)) {
                    fail(text::noAnswer());
                    return false;
                }
                continue;
            }
            if (stopped())
                return false;
            ssize_t n = ::recv(m_peer->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                fail(text::connectionClosed());
                return false;
            }
            lastHeard = Clock::now();
            std::this_thread::yield();
            FileFrame frame = FileFrame::read(buffer, std::size_t(n));
            std::optional<long long> code = frame.code();
            if (code == kCodeHandshake) {
                const bool matching = frame.payload() == kHandshakeToken;
                greeted = greeted || matching;
                if (!send(handshakeAnswerFrame(matching))) {
                    fail(text::connectionClosed());
                    return false;
                }
            } else if (code == kCodeAnnounce && greeted) {
                return takeAnnounce(frame);
            }
        }
        return false;
    }

    bool takeAnnounce(const FileFrame &frame)
    {
        std::optional<QString> name = saveNameFromAnnounce(frame.field('#'));
        if (!name) {
            fail(text::badName());
            return false;
        }
        m_size = frame.size().value_or(kDefaultSize);
        m_count = 0;
        m_path = m_transfer->folder + "/" + name->toUtf8().toStdString();
        // A file of that name is replaced. The new one is created here, not through a link
        // that may stand under that name, so nothing outside the save folder is touched.
        ::unlink(m_path.c_str());
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            fail(text::saveFailed());
            return false;
        }
        if (!send(readyFrame())) {
            fail(text::connectionClosed());
            return false;
        }
        post(TCP_PROGRESS_RECV_SIZE, m_size);
        if (m_size == 0) {
            // No data will come for an empty file; confirm it at once, a moment after the
            // ready frame so that a peer reading both in one go still sees them apart.
            std::this_thread::sleep_for(Millis(100));
            complete();
            return false;
        }
        return true;
    }

    void complete()
    {
        send(completeFrame());
        post(TCP_PROGRESS_RECV_DONE, 0, text::received());
    }

    // Appends a chunk to the file, kept open for the whole transfer; every byte written is
    // in the file before the count that reports it.
    bool appendChunk(const char *data, std::size_t size)
    {
        while (size > 0) {
            ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= std::size_t(n);
            m_count += n;
        }
        return true;
    }

    void receiveData()
    {
        auto lastHeard = Clock::now();
        std::vector<char> buffer(kReceiveSize);
        while (!stopped()) {
            if (!waitReadable(*m_peer, m_pacer.wait())) {
                // Nothing more came within the frame: the window gets the count it has.
                if (std::optional<std::int64_t> count = m_pacer.due())
                    post(TCP_PROGRESS_RECV_COUNT, *count);
                if (expired(lastHeard, m_limits.stall)) {
                    fail(text::noAnswer());
                    return;
                }
                continue;
            }
            if (stopped())
                return;
            // Never more than the announced size: bytes beyond it are not part of the file.
            std::size_t want = std::size_t(std::min<std::int64_t>(kReceiveSize, m_size - m_count));
            ssize_t n = want == 0 ? 0 : ::recv(m_peer->fd(), buffer.data(), want, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                // The count stays where it was; the file keeps what arrived.
                post(TCP_PROGRESS_RECV_COUNT, m_count);
                fail(text::receiveBroken());
                return;
            }
            lastHeard = Clock::now();
            if (stopped())
                return;
            const std::int64_t before = m_count;
            if (!appendChunk(buffer.data(), std::size_t(n))) {
                fail(text::saveFailed());
                return;
            }
            // The counts of 1024-byte steps, as when the data was read a chunk at a time, then
            // the file's length; at the window's pace.
            for (std::int64_t at = before + std::int64_t(kChunkSize); at < m_count; at += std::int64_t(kChunkSize))
                if (m_pacer.offer(at, false))
                    post(TCP_PROGRESS_RECV_COUNT, at);
            if (m_pacer.offer(m_count, m_count >= m_size))
                post(TCP_PROGRESS_RECV_COUNT, m_count);
            if (m_count >= m_size) {
                complete();
                return;
            }
        }
    }

    TransferPtr m_transfer;
    ControlPtr m_control;
    SocketPtr m_peer;
    Timeouts m_limits;
    CountPacer m_pacer;
    std::string m_path;
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::int64_t m_count = 0;
};

// ---- Send transfer ---------------------------------------------------------------------

class TClientThread {
public:
    TClientThread(std::intptr_t window, std::string path, SocketPtr socket, ControlPtr control)
        : m_window(window), m_path(std::move(path)), m_socket(std::move(socket)), m_control(std::move(control))
    {
    }

    void run()
    {
        m_limits = timeouts();
        // Opening: the handshake, then up to the handshake time for any answer.
        std::string hello = handshakeFrame();
        if (!sendAll(*m_socket, hello.data(), hello.size(), m_limits.stall, &m_control->stop)) {
            failUnlessStopped(text::sendBroken());
            return;
        }
        auto start = Clock::now();
        while (!waitReadable(*m_socket, Millis(10))) {
            if (stopped())
                return;
            if (expired(start, m_limits.handshake)) {
                fail(text::noAnswer());
                return;
            }
        }
        running();
    }

private:
    bool stopped() const { return m_control->stop.load(); }

    void post(int code, std::int64_t number, const QString &text = QString())
    {
        if (!stopped())
            report(m_window, code, number, text);
    }

    // The sender closes its connection when it ends, and clears the slot if it still holds
    // this connection (a later SendData may already have put its own there).
    void finish()
    {
        m_socket->shutdown();
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.fileClient == m_socket)
            m.fileClient.reset();
        m_ended = true;
    }

    void fail(const QString &text)
    {
        post(TCP_PROGRESS_ERROR, 0, text);
        finish();
    }

    void failUnlessStopped(const QString &text)
    {
        if (stopped())
            finish();
        else
            fail(text);
    }

    // Running: read the receiver's frames and act on them, until the transfer ends.
    void running()
    {
        auto lastProgress = Clock::now();
        long long unacknowledged = bytesUnacknowledged(*m_socket);
        char buffer[kFrameReadLimit];
        while (!stopped() && !m_ended) {
            if (!waitReadable(*m_socket, Millis(10))) {
                // A peer that still takes our bytes is alive even while it says nothing.
                long long now = bytesUnacknowledged(*m_socket);
                if (now >= 0 && now < unacknowledged)
                    lastProgress = Clock::now();
                unacknowledged = now;
                if (expired(lastProgress, m_limits.stall))
                    fail(text::noAnswer());
                continue;
            }
            ssize_t n = ::recv(m_socket->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                failUnlessStopped(text::sendBroken());
                return;
            }
            forEachReceiverFrame(std::string_view(buffer, std::size_t(n)), [this](std::string_view bytes) {
                if (!m_ended && !stopped())
                    onFrame(FileFrame::read(bytes.data(), bytes.size()));
            });
            lastProgress = Clock::now();
            unacknowledged = bytesUnacknowledged(*m_socket);
        }
        if (!m_ended)
            finish();
    }

    void onFrame(const FileFrame &frame)
    {
        // A frame without a code is not an answer; it is never taken for the confirmation.
        std::optional<long long> code = frame.code();
        if (code == kCodeHandshakeAnswer)
            onHandshakeAnswer(frame);
        else if (code == kCodeReady)
            onReady();
        else if (code == kCodeComplete)
            onComplete();
    }

    void onHandshakeAnswer(const FileFrame &frame)
    {
        if (frame.field('!') == "0") {
            fail(text::tokenRefused());
            return;
        }
        if (m_announced)
            return;
        struct stat st {};
        if (::stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            fail(text::fileMissing());
            return;
        }
        m_size = st.st_size;
        AnnounceName name = announceNameFor(announcedName(m_path), m_size);
        if (!name.error.isEmpty()) {
            fail(name.error);
            return;
        }
        post(TCP_PROGRESS_SEND_SIZE, m_size);
        std::string announce = announceFrame(name.gbk, m_size);
        if (!sendAll(*m_socket, announce.data(), announce.size(), m_limits.stall, &m_control->stop)) {
            failUnlessStopped(text::sendBroken());
            return;
        }
        m_announced = true;
    }

    // Ready: the whole file goes out in chunks of 1024 bytes, back to back.
    void onReady()
    {
        if (!m_announced || m_dataSent)
            return;
        int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(text::fileMissing());
            return;
        }
        // The file is read and sent in large blocks.
        std::vector<char> block(kReceiveSize);
        std::int64_t sent = 0;
        CountPacer pacer;
        QString error;
        while (sent < m_size && error.isEmpty()) {
            std::size_t want = std::size_t(std::min<std::int64_t>(kReceiveSize, m_size - sent));
            ssize_t n = ::read(fd, block.data(), want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // The file shrank or failed under us: the receiver would wait for bytes
                // that never come.
                error = text::fileReadFailed();
                break;
            }
            if (!sendAll(*m_socket, block.data(), std::size_t(n), m_limits.stall, &m_control->stop)) {
                error = text::sendBroken();
                break;
            }
            // The stream carries no chunk marks; the counts still step by 1024 bytes, at the
            // window's pace, the last always.
            for (ssize_t at = 0; at < n; at += ssize_t(kChunkSize)) {
                const std::int64_t count = sent + std::min<std::int64_t>(at + std::int64_t(kChunkSize), n);
                if (pacer.offer(count, count >= m_size))
                    post(TCP_PROGRESS_SEND_COUNT, count);
            }
            sent += n;
        }
        ::close(fd);
        if (!error.isEmpty()) {
            failUnlessStopped(error);
            return;
        }
        m_dataSent = true;
    }

    void onComplete()
    {
        if (!m_dataSent) {
            // A confirmation before the file went out confirms nothing.
            fail(text::sendRefused());
            return;
        }
        post(TCP_PROGRESS_SEND_DONE, 0, text::sent());
        finish();
    }

    std::intptr_t m_window;
    std::string m_path;
    SocketPtr m_socket;
    ControlPtr m_control;
    Timeouts m_limits;
    std::int64_t m_size = 0;
    bool m_announced = false;
    bool m_dataSent = false;
    bool m_ended = false;
};

} // namespace

extern "C" {

TELLAN_API int RecvData(TellanWindow window, int port, const char *saveFolder)
{
    try {
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        for (ControlPtr *c : {&m.fileAcceptor, &m.receiver}) {
            if (*c) {
                (*c)->requestStop();
                c->reset();
            }
        }
        ++m.starts;
        closeSlot(m.fileListen);
        closeSlot(m.fileAccepted);
        SocketPtr listening = openTcpSocket();
        if (!listening)
            return -2;
        sockaddr_in address = socketAddress(in_addr{htonl(INADDR_ANY)}, port);
        if (::bind(listening->fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return -3;
        if (::listen(listening->fd(), 5) != 0)
            return -4;
        auto transfer = std::make_shared<ReceiveTransfer>();
        transfer->window = window;
        transfer->folder = saveFolder ? saveFolder : "";
        transfer->listening = listening;
        startThread([transfer] { TListenThread(transfer); });
        try {
            startThread([transfer] { TServerThread(transfer).run(); });
        } catch (...) {
            transfer->acceptorControl->requestStop();
            throw;
        }
        m.fileListen = listening;
        m.fileAcceptor = transfer->acceptorControl;
        m.receiver = transfer->receiverControl;
        return 0;
    } catch (...) {
        return -2;
    }
}

TELLAN_API int CloseServer(void)
{
    try {
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        for (ControlPtr *c : {&m.fileAcceptor, &m.receiver}) {
            if (*c) {
                (*c)->requestStop();
                c->reset();
            }
        }
        std::this_thread::yield();
        closeSlot(m.fileListen);
        closeSlot(m.fileAccepted);
        return 0;
    } catch (...) {
        return -1;
    }
}

TELLAN_API int SendData(TellanWindow window, int port, const char *host, const char *filePath)
{
    try {
        startSockets();
        Module &m = module();
        {
            std::lock_guard<std::mutex> lock(m.mutex);
            if (m.sender) {
                m.sender->requestStop();
                m.sender.reset();
            }
            closeSlot(m.fileClient);
        }
        in_addr address{};
        bool resolved = resolveHost(host, &address);
        SocketPtr client;
        Millis connectLimit = timeouts().connect;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // A socket whose connection failed cannot be connected again; each attempt
            // takes a fresh one.
            client = openTcpSocket();
            if (!client)
                return -1;
            if (resolved && connectWithin(*client, socketAddress(address, port), connectLimit))
                break;
            client.reset();
        }
        if (!client)
            return -2;
        auto control = std::make_shared<ThreadControl>();
        std::string path = filePath ? filePath : "";
        std::lock_guard<std::mutex> lock(m.mutex);
        closeSlot(m.fileClient);
        if (m.sender)
            m.sender->requestStop();
        startThread([window, path, client, control] { TClientThread(window, path, client, control).run(); });
        m.fileClient = client;
        m.sender = control;
        return 0;
    } catch (...) {
        return -1;
    }
}

TELLAN_API int CloseClient(void)
{
    try {
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.sender) {
            m.sender->requestStop();
            m.sender.reset();
        }
        std::this_thread::yield();
        closeSlot(m.fileClient);
        return 0;
    } catch (...) {
        return -1;
    }
}

} // extern "C"
