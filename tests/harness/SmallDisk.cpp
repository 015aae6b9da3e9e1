#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace mvtest {

SmallDisk::SmallDisk(const QString &folder, bool readOnly, const Files &earlier) : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    static const bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace || ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=256k") != 0) {
        skipReason = QStringLiteral("cannot mount a small disk here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    for (const auto &[name, bytes] : earlier) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            skipReason = QStringLiteral("cannot put %1 on the small disk: %2").arg(name, file.errorString());
    }
    if (readOnly) {
        ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        return;
    }
    // Filled: nothing more can be written, though names can still be made.
    const int fd = ::open((m_folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

} // namespace mvtest
