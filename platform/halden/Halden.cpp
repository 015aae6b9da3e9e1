/*
 * Carries a modem call over one TCP connection, held in a Line that the modem and its threads
 * share. newDial and newAnswer hang up the old line, then start a reader thread that gets a
 * socket, publishes it in fd and reads frames until the line ends. newSendFile adds a sender
 * thread on the same socket, and writeLock keeps the frames of both threads apart. Progress
 * reaches the window through posted messages. Disconnect sets hangingUp, joins the threads and
 * then closes the sockets, and that order matters.
 */
#include "Halden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mv {

namespace {

constexpr int kDefaultAnswerPort = 6411;
// A file frame is this byte, the name's size (4 bytes), the name, the content's size (8 bytes) and
// the content. The other two frames are the single byte alone.
constexpr char kFrameFile = 'F';
constexpr char kFrameAck = 'A';
constexpr char kFrameBye = 'B';

// The whole buffer through one socket call (send or receive), going on after a signal;
// false when the line is gone.
template <typename Byte, typename Call>
bool wholeBuffer(Byte *data, size_t size, Call call)
{
    while (size > 0) {
        const ssize_t n = call(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A receive of 0 means the other side closed the connection, so it ends the transfer like
        // an error does.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise SIGPIPE
    // and end the program instead of returning an error.
    return wholeBuffer(data, size, [fd](const char *at, size_t left) { return ::send(fd, at, left, MSG_NOSIGNAL); });
}

bool readAll(int fd, char *data, size_t size)
{
    return wholeBuffer(data, size, [fd](char *at, size_t left) { return ::recv(fd, at, left, 0); });
}

template <typename T>
bool readNumber(int fd, T &value)
{
    unsigned char bytes[sizeof(T)];
    if (!readAll(fd, reinterpret_cast<char *>(bytes), sizeof(T)))
        return false;
    value = 0;
    // Lowest byte first, whatever the machine's own order: the bytes 01 02 00 00 give 1 + 2 * 256
    // = 513. putNumber writes the same order.
    for (size_t i = 0; i < sizeof(T); ++i)
        value = T(value | (T(bytes[i]) << (8 * i)));
    return true;
}

template <typename T>
void putNumber(QByteArray &out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QHash<QString, QString> phoneBookFromEnvironment()
{
    QHash<QString, QString> book;
    const QString lines = QProcessEnvironment::systemEnvironment().value(QStringLiteral("MORVANE_HALDEN_LINES"));
    for (const QString &entry : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The first '=' splits the entry. One without '=' or with nothing before it is skipped,
        // and a number given twice keeps its last address.
        if (eq > 0)
            book.insert(entry.left(eq).trimmed(), entry.mid(eq + 1).trimmed());
    }
    return book;
}

int portFromEnvironment()
{
    bool ok = false;
    const int port = QProcessEnvironment::systemEnvironment().value(QStringLiteral("MORVANE_HALDEN_PORT")).toInt(&ok);
    // An unset variable reads as empty text, which fails to parse, so it takes the default just as
    // zero or a negative number does.
    return ok && port > 0 ? port : kDefaultAnswerPort;
}

} // namespace

// One call or one wait for a call: the connection, the thread that reads it and the thread
// of a file being sent. Shared with those threads, so hanging up never frees what they use.
struct HaldenModem::Line {
    MsgHandle window = 0;
    QString receiveFolder;
    int listenFd = -1;
    // Stays -1 until the call is connected, which is how newSendFile and writeFrame tell that
    // there is no line yet. It keeps its value after the line ends, until Disconnect closes the
    // socket.
    std::atomic<int> fd{-1};
    std::atomic<bool> hangingUp{false};
    std::mutex writeLock;
    std::thread reader;
    std::thread sender;

    void post(unsigned msg, const QString &text = QString()) const { postMessage(window, msg, 0, 0, text); }

    bool writeFrame(const QByteArray &frame)
    {
        // The sender holds this lock for a whole file, so an acknowledgement waits here instead of
        // landing among the file's bytes.
        const std::lock_guard<std::mutex> guard(writeLock);
        const int s = fd.load();
        return s >= 0 && writeAll(s, frame.constData(), size_t(frame.size()));
    }

    // Reads frames until the line ends; a line that ends without the other side hanging up
    // (and without our own hang-up) is reported broken.
    void readLoop()
    {
        const int s = fd.load();
        bool orderly = false;
        for (;;) {
            char type = 0;
            if (!readAll(s, &type, 1))
                break;
            if (type == kFrameBye) {
                orderly = true;
                break;
            }
            if (type == kFrameAck) {
                post(WM_MODEM_SENT);
                continue;
            }
            // After an unknown type or a failed file the position in the stream is no longer
            // known, so the loop ends and the line counts as broken.
            if (type != kFrameFile || !receiveFile(s))
                break;
        }
        if (!orderly && !hangingUp.load()) {
            post(WM_MODEM_STATUS, QStringLiteral("线路中断"));
            post(WM_MODEM_BROKEN);
        }
    }

    bool receiveFile(int s)
    {
        quint32 nameSize = 0;
        quint64 size = 0;
        // Checked before the buffer is made, so the other side cannot ask for more than 1024 bytes
        // of name.
        if (!readNumber(s, nameSize) || nameSize == 0 || nameSize > 1024)
            return false;
        QByteArray name(int(nameSize), '\0');
        if (!readAll(s, name.data(), nameSize) || !readNumber(s, size) || name.contains('\0'))
            return false;
        // Only the file's own name counts: nothing the other side sends leaves the folder.
        const QString fileName = QFileInfo(QString::fromUtf8(name)).fileName();
        // The last part of a path such as "a/.." is still "..", and a path ending in a slash has
        // an empty one. Neither can name a file.
        if (fileName.isEmpty() || fileName == QLatin1String("..") || fileName == QLatin1String("."))
            return false;
        post(WM_MODEM_MOVING);
        QDir().mkpath(receiveFolder);
        const QString target = QDir(receiveFolder).filePath(fileName);
        // The bytes gather under a ".part" name, so a transfer cut short leaves an earlier file of
        // the same name untouched.
        QFile part(target + QStringLiteral(".part"));
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray chunk(64 * 1024, '\0');
        quint64 left = size;
        while (left > 0) {
            // The last piece is cut to what remains, so the next frame's bytes are not taken:
            // 150000 bytes arrive as 65536, 65536 and 18928. A size of 0 skips the loop and gives
            // an empty file.
            const size_t n = size_t(std::min<quint64>(left, quint64(chunk.size())));
            if (!readAll(s, chunk.data(), n) || part.write(chunk.constData(), qint64(n)) != qint64(n)) {
                part.remove();
                return false;
            }
            left -= n;
        }
        part.close();
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(target);
        if (!part.rename(target))
            return false;
        // Sent once the file stands under its final name. The sender's readLoop turns it into
        // WM_MODEM_SENT.
        writeFrame(QByteArray(1, kFrameAck));
        post(WM_MODEM_RECEIVED);
        return true;
    }

    void connected(int s)
    {
        const int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stored before the window hears of the connection, so a handler that answers
        // WM_MODEM_CONNECTED with newSendFile finds the line ready.
        fd.store(s);
        post(WM_MODEM_STATUS, QStringLiteral("连接成功"));
        post(WM_MODEM_CONNECTED);
        readLoop();
    }
};

// The phone book is read once, here, while a port of 0 makes answerPort look at the environment at
// each call.
HaldenModem::HaldenModem() : m_answerPort(0), m_phoneBook(phoneBookFromEnvironment()) {}

HaldenModem::~HaldenModem()
{
    Disconnect();
}

HaldenModem &HaldenModem::instance()
{
    static HaldenModem modem;
    return modem;
}

void HaldenModem::setReceiveFolder(const QString &folder)
{
    m_receiveFolder = folder;
}
void HaldenModem::setAnswerPort(int port)
{
    m_answerPort = port;
}
void HaldenModem::setPhoneBook(const QHash<QString, QString> &numbers)
{
    m_phoneBook = numbers;
}

int HaldenModem::answerPort() const
{
    if (m_answerPort < 0)
        return 0;
    if (m_answerPort > 0)
        return m_answerPort;
    return portFromEnvironment();
}

int HaldenModem::boundPort() const
{
    return m_boundPort;
}

int HaldenModem::newAnswer(int, MsgHandle window)
{
    // Ends the earlier call and closes its listening socket, so the same port can be bound again
    // below.
    Disconnect();
    auto line = std::make_shared<Line>();
    line->window = window;
    line->receiveFolder = m_receiveFolder;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(answerPort()));
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s, 1) != 0) {
        ::close(s);
        line->post(WM_MODEM_STATUS, QStringLiteral("无法应答"));
        return -1;
    }
    // With port 0 the system picks a free port, so the real number has to be read back for
    // boundPort.
    socklen_t len = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &len);
    m_boundPort = ntohs(address.sin_port);
    line->listenFd = s;
    line->post(WM_MODEM_STATUS, QStringLiteral("等待呼叫..."));
    line->reader = std::thread([line] {
        while (!line->hangingUp.load()) {
            pollfd p{line->listenFd, POLLIN, 0};
            // Waiting at most 100 ms at a time lets the thread notice hangingUp when nobody calls.
            // One call is taken, and the thread then serves it until it ends.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept4(line->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                line->connected(c);
                return;
            }
        }
    });
    m_line = line;
    return 0;
}

int HaldenModem::newDial(const QString &phone, int, MsgHandle window)
{
    Disconnect();
    auto line = std::make_shared<Line>();
    line->window = window;
    line->receiveFolder = m_receiveFolder;
    const QString where = m_phoneBook.value(phone.trimmed());
    line->post(WM_MODEM_STATUS, QStringLiteral("正在拨号 ") + phone);
    // "localhost:7000" splits into "localhost" and "7000". A number not in the book gives an empty
    // host, which ends below as nobody answering.
    const qsizetype colon = where.lastIndexOf(QLatin1Char(':'));
    const QByteArray host = where.left(colon).toLatin1();
    const QByteArray port = where.mid(colon + 1).toLatin1();
    m_line = line;
    // Lookup and connect may take long, so they run off the caller's thread. The result 0 means
    // only that dialling began, and the outcome comes as messages.
    line->reader = std::thread([line, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        int s = -1;
        if (!host.isEmpty() && ::getaddrinfo(host.constData(), port.constData(), &hints, &found) == 0) {
            s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s >= 0 && ::connect(s, found->ai_addr, found->ai_addrlen) != 0) {
                ::close(s);
                s = -1;
            }
            ::freeaddrinfo(found);
        }
        if (s < 0) {
            // Nobody answers the number: the line drops as a real call would.
            if (!line->hangingUp.load()) {
                line->post(WM_MODEM_STATUS, QStringLiteral("无人应答"));
                line->post(WM_MODEM_BROKEN);
            }
            return;
        }
        line->connected(s);
    });
    return 0;
}

int HaldenModem::newSendFile(const QString &path, int)
{
    const std::shared_ptr<Line> line = m_line;
    if (!line || line->fd.load() < 0)
        return -1;
    // Assigning to a std::thread that is still joinable ends the program. The wait also means a
    // second file starts after the first has gone out.
    if (line->sender.joinable())
        line->sender.join();
    line->sender = std::thread([line, path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            line->post(WM_MODEM_STATUS, QStringLiteral("文件无法打开"));
            return;
        }
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        // For "a.txt" holding 10 bytes the header is 1 + 4 + 5 + 8 = 18 bytes.
        QByteArray head(1, kFrameFile);
        putNumber<quint32>(head, quint32(name.size()));
        head.append(name);
        putNumber<quint64>(head, quint64(file.size()));
        line->post(WM_MODEM_MOVING);
        // Held from the header to the last chunk, because the receiver counts every byte in
        // between as part of this file.
        const std::lock_guard<std::mutex> guard(line->writeLock);
        const int s = line->fd.load();
        if (s < 0 || !writeAll(s, head.constData(), size_t(head.size())))
            return;
        QByteArray chunk(64 * 1024, '\0');
        for (;;) {
            const qint64 n = file.read(chunk.data(), chunk.size());
            if (n <= 0 || !writeAll(s, chunk.constData(), size_t(n)))
                return;
        }
    });
    return 0;
}

int HaldenModem::Disconnect()
{
    // Moving the line out first leaves the modem without one, so a second hang-up finds nothing to
    // do.
    const std::shared_ptr<Line> line = std::move(m_line);
    m_line.reset();
    if (!line)
        return 0;
    // Set before the socket is shut down, so the reader does not report our own hang-up as a
    // broken line.
    line->hangingUp.store(true);
    // The sender finishes first, so the goodbye byte follows a file rather than falling inside it.
    // The shutdown after it wakes a reader blocked in recv.
    if (line->sender.joinable())
        line->sender.join();
    const int s = line->fd.load();
    if (s >= 0) {
        line->writeFrame(QByteArray(1, kFrameBye));
        ::shutdown(s, SHUT_RDWR);
    }
    if (line->reader.joinable())
        line->reader.join();
    // Closed after the reader has ended, since the system may give a freed descriptor number to
    // another file at once.
    if (s >= 0)
        ::close(s);
    if (line->listenFd >= 0)
        ::close(line->listenFd);
    return 0;
}

} // namespace mv

int newDial(const char *phone, int mode, mv::MsgHandle window)
{
    return mv::HaldenModem::instance().newDial(QString::fromLocal8Bit(phone), mode, window);
}

int newAnswer(int mode, mv::MsgHandle window)
{
    return mv::HaldenModem::instance().newAnswer(mode, window);
}

int newSendFile(const char *path, int mode)
{
    return mv::HaldenModem::instance().newSendFile(QString::fromLocal8Bit(path), mode);
}

int Disconnect()
{
    return mv::HaldenModem::instance().Disconnect();
}
