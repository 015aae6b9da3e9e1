#include "fun_BackupArchive.h"

#include "Gbk.h"
#include "ZipArchive.h"
#include "Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kPackPattern = QStringLiteral(".pack-XXXXXX");
// A folder without an owner file is taken for stale only when nobody touched it for this
// long: between its making and its owner file a pack that has just begun has none either.
constexpr qint64 kOwnerlessStaleSeconds = 3600;

// Opens the file and takes its lock without waiting; -1 when it cannot be opened or another
// open of it (this program's or another's) holds the lock. The lock lasts while the file
// stays open.
int lockOwnerFile(const QString &path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0)
        return -1;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isPackFolderName(const QString &name)
{
    static const QRegularExpression pack(QStringLiteral("^\\.pack-[A-Za-z0-9]{6}$"));
    return pack.match(name).hasMatch();
}

} // namespace

TPackFolder::TPackFolder(const QString &targetFolder) : m_dir(QDir(targetFolder).filePath(kPackPattern))
{
    if (m_dir.isValid())
        m_owner = lockOwnerFile(QDir(m_dir.path()).filePath(ownerFileName()), true);
}

TPackFolder::~TPackFolder()
{
    // The folder goes first, while it is still owned, so no cleaner takes it halfway.
    if (m_dir.isValid())
        m_dir.remove();
    if (m_owner >= 0)
        ::close(m_owner);
}

QString TPackFolder::ownerFileName()
{
    return QStringLiteral(".owner");
}

int RemoveStalePackFolders(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isPackFolderName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString owner = QDir(info.filePath()).filePath(TPackFolder::ownerFileName());
        const QFileInfo ownerInfo(owner);
        int fd = -1;
        if (ownerInfo.exists() || ownerInfo.isSymLink()) {
            fd = lockOwnerFile(owner, false);
            if (fd < 0)
                continue; // a pack at work owns it
        } else if (info.lastModified().secsTo(QDateTime::currentDateTime()) < kOwnerlessStaleSeconds) {
            continue;
        }
        // Removed while its lock is held here, so no other cleaner counts it twice.
        if (QDir(info.filePath()).removeRecursively())
            ++removed;
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

void RemoveStaleBackupLeftovers()
{
    for (const char *key : {"PATH", "PRINTSCHEME"}) {
        const QString folder = ReadBackupFolder(QString::fromLatin1(key), false);
        if (!folder.isNull())
            RemoveStalePackFolders(folder);
    }
}

QString FindFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return QString();
}

bool WriteListFile(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += mv::toGbk(line) + "\r\n";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool ReadListFile(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    lines = mv::fromGbk(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool PackFolderReplacing(const QString &source, const QString &targetFolder, const QString &base, int volumeLimit, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString failed = QStringLiteral("备份文件“%1.QRC”没有写成").arg(base);
    if (!QFileInfo(targetFolder).isDir())
        return fail(QStringLiteral("备份数据路径“%1”不存在").arg(QDir::toNativeSeparators(targetFolder)));
    // What a killed pack left here goes first.
    RemoveStalePackFolders(targetFolder);
    TPackFolder work(targetFolder);
    if (!work.isValid())
        return fail(failed);
    const int code = quarnpub::PackArchive(source, QDir(work.path()).filePath(base), volumeLimit, QStringLiteral("正在压缩..."), 1);
    QStringList volumes = QDir(work.path()).entryList(QDir::Files, QDir::Name);
    volumes.removeAll(TPackFolder::ownerFileName());
    if (code != 0 || !volumes.contains(base + QStringLiteral(".QRC")))
        return fail(failed);
    for (const QString &volume : volumes) {
        const QString to = QDir(targetFolder).filePath(volume);
        if (QFileInfo::exists(to) && !QFile::remove(to))
            return fail(QStringLiteral("无法替换文件“%1”").arg(QDir::toNativeSeparators(to)));
        if (!QFile::rename(QDir(work.path()).filePath(volume), to))
            return fail(failed);
    }
    return true;
}

bool UnpackArchiveInto(const QString &archiveBase, const QString &target, QString *error)
{
    const int code = quarnpub::UnpackArchive(archiveBase, target, QStringLiteral("正在解压..."), 1);
    if (code != 0) {
        if (error)
            *error = QStringLiteral("无法解开备份文件“%1.QRC”").arg(QDir::toNativeSeparators(archiveBase));
        return false;
    }
    return true;
}

bool IsPlainTableName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString ReadBackupFolder(const QString &key, bool create)
{
    mv::Registry reg;
    if (reg.openKey(key, false))
        return reg.readString(QStringLiteral("BackupPath"));
    if (!create)
        return QString();
    const QString home = QDir::homePath();
    if (reg.openKey(key, true))
        reg.writeString(QStringLiteral("BackupPath"), home);
    return home;
}

void WriteBackupFolder(const QString &key, const QString &folder)
{
    mv::Registry reg;
    if (reg.openKey(key, true))
        reg.writeString(QStringLiteral("BackupPath"), folder);
}
