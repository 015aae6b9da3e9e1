/*
 * Packs a folder into an archive through a locked staging folder inside the target folder, unpacks
 * archives, and handles the GBK list files and the remembered backup folder. A pack first clears
 * abandoned staging folders, then makes its own, lets the archive library write there and renames
 * the volumes out. The locked owner file ties a staging folder to a living process: the packer
 * holds the lock for the life of its TPackFolder, and the cleaner must win the same lock before
 * deleting a folder that has an owner file. System error texts go to the log, while the caller
 * gets Chinese wording chosen by the kind of fault.
 */
#include "fun_BackupArchive.h"

#include "Gbk.h"
#include "ZipArchive.h"
#include "Registry.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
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
    // O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise hold
    // the lock on after this process closed it. O_NOFOLLOW refuses a link in place of the owner
    // file, and O_EXCL makes creation fail if the name is already there.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0)
        return -1;
    int locked;
    // Only an interrupted call is tried again; a lock held elsewhere fails at once and leaves the
    // loop.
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
    // Anchored at both ends: ".pack-a1B2c3" matches, ".pack-a1B2c3.old" and ".pack-a1" do not, so
    // a user's folder with a similar name is not deleted.
    static const QRegularExpression pack(QStringLiteral("^\\.pack-[A-Za-z0-9]{6}$"));
    return pack.match(name).hasMatch();
}

} // namespace

TPackFolder::TPackFolder(const QString &targetFolder) : m_dir(QDir(targetFolder).filePath(kPackPattern))
{
    // On either failure below m_owner stays -1, which is what isValid() tests; a folder that was
    // made but could not be locked counts as invalid too.
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_owner = lockOwnerFile(QDir(m_dir.path()).filePath(ownerFileName()), true);
    if (m_owner < 0)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

// m_dir would remove the folder by itself, but only after this body had closed the owner file and
// given up the lock; hence the explicit remove().
TPackFolder::~TPackFolder()
{
    // The folder goes first, while it is still owned, so no cleaner takes it halfway.
    if (m_dir.isValid())
        m_dir.remove();
    // The deleted owner file lives on behind its open descriptor, so the lock ends only here.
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
    // Hidden is required because the names begin with a dot. The list is taken before the loop, so
    // removing folders does not disturb it.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isPackFolderName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        // Asked again of the entry itself, which may have changed since the listing.
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString owner = QDir(info.filePath()).filePath(TPackFolder::ownerFileName());
        const QFileInfo ownerInfo(owner);
        int fd = -1;
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
        // Such a link then fails to open in lockOwnerFile, and the folder stays instead of passing
        // for ownerless.
        if (ownerInfo.exists() || ownerInfo.isSymLink()) {
            fd = lockOwnerFile(owner, false);
            if (fd < 0)
                continue; // a pack at work owns it
        } else if (info.lastModified().secsTo(QDateTime::currentDateTime()) < kOwnerlessStaleSeconds) {
            // Touched 3599 seconds ago the folder stays, at 3600 it goes. A modification time in
            // the future gives a negative age and also keeps it.
            continue;
        }
        // Removed while its lock is held here, so no other cleaner counts it twice.
        if (QDir(info.filePath()).removeRecursively())
            ++removed;
        // fd is still -1 for a folder without an owner file. A removal that failed is not counted,
        // but its lock is released all the same.
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

void RemoveStaleBackupLeftovers()
{
    for (const char *key : {"PATH", "PRINTSCHEME"}) {
        const QString folder = ReadBackupFolder(QString::fromLatin1(key));
        // Null means nothing was ever kept; an empty kept text passes here and is turned away by
        // RemoveStalePackFolders.
        if (!folder.isNull())
            RemoveStalePackFolders(folder);
    }
}

QString FindFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact spelling wins where the file system holds several names differing only in case;
    // otherwise the first match of the listing is taken.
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
    // QSaveFile writes beside the target and replaces it on commit, so a failure leaves an earlier
    // file of that name untouched.
    QSaveFile f(path);
    // Flushed before the commit, which lets a failure of its last flush pass.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() || !f.commit()) {
        qWarning().noquote() << "list file" << path << "not written:" << f.errorString();
        mv::FileFault fault = mv::fileFaultOf(f);
        if (fault == mv::FileFault::None)
            fault = mv::FileFault::Other;
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：").arg(QDir::toNativeSeparators(path)) + TemporaryFolderFaultText(fault);
        return false;
    }
    return true;
}

namespace {

// The reason of a failed pack or unpack, in the user's words. targetFolder: the folder the
// archive goes to, the user's; empty where it is a folder of the program's own in the
// temporary folder.
QString archiveFailureText(const quarnpub::ArchiveFailure &f, const QString &targetFolder)
{
    using Place = quarnpub::ArchiveFailure::Place;
    switch (f.place) {
    case Place::Temporary: return TemporaryFolderFaultText(f.fault);
    // UnpackArchiveInto passes an empty targetFolder, so a fault in its target is worded as one of
    // the temporary folder.
    case Place::Target: return targetFolder.isEmpty() ? TemporaryFolderFaultText(f.fault) : mv::folderFaultText(targetFolder, f.fault);
    case Place::Source:
        return f.fault == mv::FileFault::Missing ? QStringLiteral("文件“%1”不存在").arg(QDir::toNativeSeparators(f.path))
                                                 : QStringLiteral("文件“%1”不能读取").arg(QDir::toNativeSeparators(f.path));
    case Place::Damaged: return QStringLiteral("文件格式不对");
    case Place::Declined:
    case Place::None: break;
    }
    return QStringLiteral("详细原因已记入日志");
}

} // namespace

namespace {

QString faultWords(mv::FileFault fault)
{
    // Called after something has failed, so None only means the cause was not recognised and is
    // worded as Other.
    return mv::fileFaultWords(fault == mv::FileFault::None ? mv::FileFault::Other : fault);
}

} // namespace

QString FolderFaultText(const QString &folder, const QString &systemText)
{
    qWarning().noquote() << "folder" << folder << "failed:" << systemText;
    return mv::folderFaultText(folder, mv::fileFaultOfText(systemText));
}

QString TemporaryFolderFaultText(mv::FileFault fault)
{
    return QStringLiteral("临时文件夹“%1”").arg(QDir::toNativeSeparators(QDir::tempPath())) + faultWords(fault);
}

QString TemporaryFolderFaultText(const QString &systemText)
{
    qWarning().noquote() << "temporary folder" << QDir::tempPath() << "failed:" << systemText;
    return TemporaryFolderFaultText(mv::fileFaultOfText(systemText));
}

QString TemporaryFolderNotMadeText(const QString &systemText)
{
    return QStringLiteral("无法建立临时文件夹：") + TemporaryFolderFaultText(systemText);
}

bool ReadListFile(const QString &path, QStringList &lines)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", which the steps below turn into "a" and "b".
    // An empty file gives one empty line, which is dropped, so the result is true with no lines.
    lines = mv::fromGbk(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

TArchiveWords BackupArchiveWords()
{
    return {QStringLiteral("备份文件"), QStringLiteral("备份数据路径")};
}

TArchiveWords PrintSchemeArchiveWords()
{
    return {QStringLiteral("打印方案文件"), QStringLiteral("导出数据路径")};
}

bool PackFolderReplacing(const QString &source, const QString &targetFolder, const QString &base, int volumeLimit, QString *error,
                         const TArchiveWords &words)
{
    // Returns false so that each failing step can end with "return fail(...)"; error may be null.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString failed = words.file + QStringLiteral("“%1.QRC”没有写成").arg(base);
    if (!QFileInfo(targetFolder).isDir())
        return fail(words.folder + QStringLiteral("“%1”不存在").arg(QDir::toNativeSeparators(targetFolder)));
    // What a killed pack left here goes first.
    RemoveStalePackFolders(targetFolder);
    const QString failedBecause = failed + QStringLiteral("：");
    // Its destructor clears the staging folder on every return below, with whatever has not been
    // moved out.
    TPackFolder work(targetFolder);
    if (!work.isValid())
        return fail(failedBecause + FolderFaultText(targetFolder, work.errorString()));
    quarnpub::ArchiveFailure why;
    const int code = quarnpub::PackArchive(source, QDir(work.path()).filePath(base), volumeLimit, QStringLiteral("正在压缩..."), 1, &why);
    QStringList volumes = QDir(work.path()).entryList(QDir::Files, QDir::Name);
    // The owner file has to stay behind: it is no volume, and it marks the staging folder as owned
    // until work is destroyed.
    volumes.removeAll(TPackFolder::ownerFileName());
    if (code != 0)
        return fail(failedBecause + archiveFailureText(why, targetFolder));
    // Success reported without the main volume still counts as a failure, found before any old
    // file is touched.
    if (!volumes.contains(base + QStringLiteral(".QRC")))
        return fail(failed);
    for (const QString &volume : volumes) {
        const QString to = QDir(targetFolder).filePath(volume);
        QFile old(to);
        // QFile::rename does not overwrite, so an old volume of the same name has to go first.
        if (QFileInfo::exists(to) && !old.remove()) {
            qWarning().noquote() << "archive file" << to << "not replaced:" << old.errorString();
            return fail(QStringLiteral("无法替换文件“%1”：").arg(QDir::toNativeSeparators(to))
                        + mv::folderFaultText(targetFolder, mv::fileFaultOf(old)));
        }
        QFile made(QDir(work.path()).filePath(volume));
        // Staging folder and target share a parent path, so this is a plain rename within one
        // folder tree.
        if (!made.rename(to)) {
            qWarning().noquote() << "archive file" << to << "not moved into place:" << made.errorString();
            return fail(failedBecause + mv::folderFaultText(targetFolder, mv::fileFaultOf(made)));
        }
    }
    return true;
}

bool UnpackArchiveInto(const QString &archiveBase, const QString &target, QString *error, const TArchiveWords &words)
{
    quarnpub::ArchiveFailure why;
    const int code = quarnpub::UnpackArchive(archiveBase, target, QStringLiteral("正在解压..."), 1, &why);
    if (code != 0) {
        if (error)
            *error = QStringLiteral("无法解开") + words.file + QStringLiteral("“%1.QRC”：").arg(QDir::toNativeSeparators(archiveBase))
                     + archiveFailureText(why, QString());
        return false;
    }
    return true;
}

bool IsPlainTableName(const QString &name)
{
    // "_clda" and "T1" pass; an empty name, "1a", "a b" and "a;b" fail, as do letters outside
    // ASCII.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString ReadBackupFolder(const QString &key)
{
    mv::Registry reg;
    if (reg.openKey(key, false))
        return reg.readString(QStringLiteral("BackupPath"));
    return QString();
}

QString ProposeBackupFolder(const QString &key, QString &notKept)
{
    notKept.clear();
    // Only a null text leads to the home folder; a kept but empty one is returned as it is.
    if (const QString kept = ReadBackupFolder(key); !kept.isNull())
        return kept;
    const QString home = QDir::homePath();
    // WriteBackupFolder returns an empty text on success, so its result serves as notKept
    // unchanged.
    notKept = WriteBackupFolder(key, home);
    return home;
}

QString WriteBackupFolder(const QString &key, const QString &folder)
{
    mv::Registry reg;
    // The value is written only if the key opened; after either failure the same object is asked
    // for the reason.
    if (reg.openKey(key, true) && reg.writeString(QStringLiteral("BackupPath"), folder))
        return QString();
    return reg.failure();
}
