#include "WriteTurns.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mv {

namespace {

// The bytes whose locks make the queue: the counter's at the start, then one a ticket from
// kFirstTurn on, each used again kTurns tickets later (far more writers than ever wait at
// once). Locks are taken on the open file, not the program, so the connections of one
// program queue among themselves as the programs do.
constexpr off_t kCounter = 0;
constexpr off_t kFirstTurn = off_t(1) << 20;
constexpr quint64 kTurns = 1 << 16;

bool lockByte(int fd, short type, off_t at, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// True while another writer holds the byte's lock.
bool byteHeld(int fd, off_t at)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false; // no telling: the database's own lock still keeps writers apart
    return lock.l_type != F_UNLCK;
}

off_t turnByte(quint64 ticket)
{
    return kFirstTurn + off_t(ticket % kTurns);
}

} // namespace

QString WriteTurns::queuePath(const QString &databasePath)
{
    return databasePath + QStringLiteral("-queue");
}

WriteTurns::WriteTurns(const QString &databasePath)
{
    // An in-memory database (":memory:") has no other writer.
    if (!databasePath.isEmpty() && !databasePath.startsWith(QLatin1Char(':')))
        m_database = databasePath;
}

WriteTurns::~WriteTurns()
{
    release();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WriteTurns::take(std::chrono::milliseconds wait)
{
    if (!m_database.isEmpty()) {
        // A database only read gets no queue file. The queue may be written by whoever may
        // write the database: it takes the database's permissions.
        m_fd = ::open(QFile::encodeName(queuePath(m_database)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct stat database {};
        if (m_fd >= 0 && ::stat(QFile::encodeName(m_database).constData(), &database) == 0)
            ::fchmod(m_fd, database.st_mode & 0666);
        m_database.clear();
    }
    if (m_fd < 0 || m_slot >= 0)
        return true;
    // The counter is read and moved on under its own lock, held for no longer than that.
    if (!lockByte(m_fd, F_WRLCK, kCounter, true))
        return true;
    uchar count[8] = {};
    const quint64 ticket = ::pread(m_fd, count, sizeof count, 0) == sizeof count ? qFromLittleEndian<quint64>(count) : 0;
    qToLittleEndian<quint64>(ticket + 1, count);
    // The turn is held before the counter is let go, so the writer after this one always
    // finds it held until this one ends.
    const bool queued = ::pwrite(m_fd, count, sizeof count, 0) == sizeof count && lockByte(m_fd, F_WRLCK, turnByte(ticket), false);
    lockByte(m_fd, F_UNLCK, kCounter, false);
    if (!queued)
        return true; // a queue that cannot be used: the database's lock alone, as before
    m_slot = turnByte(ticket);
    // The writer before goes first. It holds its turn while it waits itself and while it
    // writes; looking every millisecond at most costs nothing next to a transaction.
    const off_t before = turnByte(ticket + kTurns - 1);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause(50);
    while (byteHeld(m_fd, before)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            release();
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
    }
    return true;
}

void WriteTurns::release()
{
    if (m_slot < 0)
        return;
    lockByte(m_fd, F_UNLCK, off_t(m_slot), false);
    m_slot = -1;
}

} // namespace mv
