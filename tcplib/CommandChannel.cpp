// The command channel: one listener that accepts one peer (channel 0), one client
// connection (channel 1), and 256-byte command records on both.
#include "Module.h"
#include "Tellan.h"
#include "Wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <thread>

using namespace tellan;

namespace {

// Accepts the first peer on the command listening socket; it becomes channel 0.
void TListenThreadX(SocketPtr listening, ControlPtr control)
{
    while (!control->stop.load()) {
        if (!waitReadable(*listening, Millis(100)))
            continue;
        if (control->stop.load())
            break;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(listening->fd(), reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            std::this_thread::sleep_for(Millis(10));
            continue;
        }
        auto accepted = std::make_shared<Socket>(fd);
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        // A stopped acceptor hands nothing over: its listener's successor owns channel 0.
        if (!control->stop.load())
            m.commandAccepted = std::move(accepted);
        return;
    }
}

SocketPtr channelSocket(int channel)
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (channel == 0)
        return m.commandAccepted;
    if (channel == 1)
        return m.commandClient;
    return nullptr;
}

} // namespace

extern "C" {

TELLAN_API int ListenX(int port)
{
    try {
        startSockets();
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        closeSlot(m.commandListen);
        closeSlot(m.commandAccepted);
        if (m.commandAcceptor) {
            m.commandAcceptor->requestStop();
            m.commandAcceptor.reset();
        }
        SocketPtr listening = openTcpSocket();
        if (!listening)
            return -2;
        sockaddr_in address = socketAddress(in_addr{htonl(INADDR_ANY)}, port);
        if (::bind(listening->fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return -2;
        if (::listen(listening->fd(), 1) != 0)
            return -1;
        auto control = std::make_shared<ThreadControl>();
        startThread([listening, control] { TListenThreadX(listening, control); });
        m.commandListen = listening;
        m.commandAcceptor = control;
        return 0;
    } catch (...) {
        return -1;
    }
}

TELLAN_API int ConnectX(int port, const char *host)
{
    try {
        startSockets();
        Module &m = module();
        {
            std::lock_guard<std::mutex> lock(m.mutex);
            closeSlot(m.commandClient);
        }
        SocketPtr client = openTcpSocket();
        if (!client)
            return -1;
        in_addr address{};
        if (!resolveHost(host, &address))
            return -2;
        if (!connectWithin(*client, socketAddress(address, port), timeouts().connect))
            return -2;
        std::lock_guard<std::mutex> lock(m.mutex);
        closeSlot(m.commandClient);
        m.commandClient = std::move(client);
        return 0;
    } catch (...) {
        return -2;
    }
}

TELLAN_API int SendX(int channel, const char *text)
{
    try {
        SocketPtr socket = channelSocket(channel);
        if (!socket || !text)
            return -1;
        // A text too long for a record is refused whole rather than sent cut.
        std::optional<CommandRecord> record = makeCommandRecord(text);
        if (!record)
            return -1;
        // A record the network did not take is a failed send, never a success.
        return sendAll(*socket, record->data(), record->size(), timeouts().stall) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

TELLAN_API const char *RecvX(int channel)
{
    // Each calling thread has its own result, valid until its next call.
    thread_local char result[kRecordSize + 1];
    result[0] = '\0';
    try {
        SocketPtr socket = channelSocket(channel);
        if (!socket)
            return result;
        std::lock_guard<std::mutex> lock(socket->recvMutex);
        std::size_t waiting = bytesWaiting(*socket);
        if (waiting == 0)
            return result;
        // Read no further than the end of the record under way: a record that arrived in
        // parts is put together, and a record that arrived behind it waits for the next
        // call instead of being dropped.
        std::string &pending = socket->pendingRecord;
        std::size_t want = std::min(waiting, kRecordSize - pending.size());
        char buffer[kRecordSize];
        ssize_t n = ::recv(socket->fd(), buffer, want, MSG_DONTWAIT);
        if (n <= 0)
            return result;
        pending.append(buffer, std::size_t(n));
        if (pending.size() < kRecordSize)
            return result;
        std::string text = commandText(pending.data(), pending.size());
        pending.clear();
        std::copy(text.begin(), text.end(), result);
        result[text.size()] = '\0';
        return result;
    } catch (...) {
        result[0] = '\0';
        return result;
    }
}

TELLAN_API int CloseSX(void)
{
    try {
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.commandAcceptor) {
            m.commandAcceptor->requestStop();
            m.commandAcceptor.reset();
        }
        closeSlot(m.commandListen);
        closeSlot(m.commandAccepted);
        return 0;
    } catch (...) {
        return -1;
    }
}

TELLAN_API int CloseCX(void)
{
    try {
        Module &m = module();
        std::lock_guard<std::mutex> lock(m.mutex);
        closeSlot(m.commandClient);
        return 0;
    } catch (...) {
        return -1;
    }
}

TELLAN_API bool Cleanup(void)
{
    Module &m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.starts <= 0)
        return false;
    --m.starts;
    return true;
}

} // extern "C"
