/*
 * Gives a test a real folder that refuses writes: a 256 KiB memory file system mounted over it,
 * either remounted read-only or filled to the last block. FullSettingsDisk builds on SmallDisk by
 * carrying the current registry file's bytes onto such a full disk and pointing MORVANE_REGISTRY
 * there while it lives. RefusingSettings chooses between that and a read-only settings file. A
 * failed mount or copy leaves its reason in skipReason, handed up through these owners.
 */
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
    // Done once, as a static: the private namespace keeps these mounts from spreading to the rest
    // of the system.
    static const bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace || ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=256k") != 0) {
        skipReason = QStringLiteral("cannot mount a small disk here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    // Written before the remount or the filler, after which they would not fit or be allowed.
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
    // At most 64 blocks of 4096 bytes fit in 256 KiB; the full disk then makes write return -1,
    // ending the loop.
    while (fd >= 0 && ::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

SmallDisk::~SmallDisk()
{
    // Detaching works even while a file there is still open.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

FullSettingsDisk::FullSettingsDisk(const QString &where) : folder(where), m_oldRegistry(qgetenv("MORVANE_REGISTRY"))
{
    // Read before the mount, which would hide a file in that folder.
    QFile old(QString::fromLocal8Bit(m_oldRegistry));
    if (old.open(QIODevice::ReadOnly))
        earlier = old.readAll();
    const QString name = QStringLiteral("Morvane.reg");
    m_disk = std::make_unique<SmallDisk>(folder, false, SmallDisk::Files{{name, earlier}});
    skipReason = m_disk->skipReason;
    file = QDir(folder).filePath(name);
    qputenv("MORVANE_REGISTRY", QFile::encodeName(file));
}

FullSettingsDisk::~FullSettingsDisk()
{
    // Runs before the member m_disk unmounts the folder.
    qputenv("MORVANE_REGISTRY", m_oldRegistry);
}

QByteArray FullSettingsDisk::now() const
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString FullSettingsDisk::failureText() const
{
    return QStringLiteral("无法写入文件“%1”：文件夹“%2”磁盘空间不足").arg(file, folder);
}

RefusingSettings::RefusingSettings(Way way, const QString &diskFolder)
{
    if (way == FullDisk) {
        m_disk = std::make_unique<FullSettingsDisk>(diskFolder);
        skipReason = m_disk->skipReason;
    } else {
        m_readOnly = std::make_unique<ReadOnlySettingsFile>();
        skipReason = m_readOnly->failure();
    }
}

RefusingSettings::~RefusingSettings() = default;

QByteArray RefusingSettings::now() const
{
    if (m_disk)
        return m_disk->now();
    QFile f(QString::fromLocal8Bit(qgetenv("MORVANE_REGISTRY")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString RefusingSettings::failureText() const
{
    return m_disk ? m_disk->failureText() : m_readOnly->failureText();
}

} // namespace mvtest
