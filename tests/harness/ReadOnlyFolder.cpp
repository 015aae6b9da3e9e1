#include "ReadOnlyFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mvtest {

namespace {

// The file system's unchangeable mark on the folder or file (set or cleared); false where the
// file system has none or the process may not set it.
bool markUnchangeable(const QByteArray &place, bool on)
{
    const int fd = ::open(place.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// The calling thread's power to pass over a file's rights, taken from or given back to its
// effective set (it stays permitted, so it can come back).
bool setRightsOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= 1u << CAP_DAC_OVERRIDE;
    else
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyPlace::ReadOnlyPlace(const QString &place, unsigned rights) : m_place(place)
{
    const QByteArray path = QFile::encodeName(place);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        m_failure = QStringLiteral("nothing at ") + place;
        return;
    }
    m_mode = st.st_mode & 07777;
    if (::chmod(path.constData(), rights) != 0) {
        m_failure = QStringLiteral("chmod: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_held = true;
    if (::geteuid() == 0) {
        m_unchangeable = markUnchangeable(path, true);
        if (!m_unchangeable)
            m_overrideDropped = setRightsOverride(false);
    }
}

ReadOnlyPlace::~ReadOnlyPlace()
{
    release();
}

void ReadOnlyPlace::release()
{
    if (!m_held)
        return;
    m_held = false;
    const QByteArray path = QFile::encodeName(m_place);
    if (m_unchangeable)
        markUnchangeable(path, false);
    if (m_overrideDropped)
        setRightsOverride(true);
    ::chmod(path.constData(), m_mode);
}

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : ReadOnlyPlace(folder, 0555)
{
    if (!m_failure.isEmpty())
        return;
    const QByteArray probe = QFile::encodeName(folder) + "/.probe";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        m_failure = QStringLiteral("a file can still be made in ") + folder;
    }
}

namespace {

// The file, made empty where it is missing.
QString madeFile(const QString &file)
{
    QFile made(file);
    if (!made.exists())
        made.open(QIODevice::WriteOnly);
    return file;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &file) : ReadOnlyPlace(madeFile(file), 0400)
{
    if (!m_failure.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        m_failure = QStringLiteral("the file can still be written: ") + file;
    }
}

QString ReadOnlyFile::failureText() const
{
    return QStringLiteral("无法写入文件“%1”：文件只读（没有写入权限）").arg(m_place);
}

ReadOnlySettingsFile::ReadOnlySettingsFile() : ReadOnlyFile(QString::fromLocal8Bit(qgetenv("MORVANE_REGISTRY"))) {}

} // namespace mvtest
