#include "FileFault.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace mv {

namespace {

struct TKnownError {
    int number;
    const char *qtText; // Qt's own text for the number, where it has one
    FileFault fault;
};

const TKnownError kKnown[] = {
    {ENOSPC, "No space left on device", FileFault::DiskFull},
    {EDQUOT, nullptr, FileFault::DiskFull},
    {EFBIG, nullptr, FileFault::DiskFull},
    {EACCES, "Permission denied", FileFault::NotWritable},
    {EPERM, nullptr, FileFault::NotWritable},
    {EROFS, nullptr, FileFault::NotWritable},
    {ENOENT, "No such file or directory", FileFault::Missing},
    {ENOTDIR, nullptr, FileFault::Missing},
};

} // namespace

FileFault fileFaultOf(int errorNumber)
{
    if (errorNumber == 0)
        return FileFault::None;
    for (const TKnownError &k : kKnown)
        if (k.number == errorNumber)
            return k.fault;
    return FileFault::Other;
}

FileFault fileFaultOfText(const QString &systemText)
{
    const QString text = systemText.trimmed();
    if (text.isEmpty())
        return FileFault::Other;
    // Qt words a few numbers itself and takes the rest from the system, in its language.
    for (const TKnownError &k : kKnown) {
        if (k.qtText && text.compare(QLatin1String(k.qtText), Qt::CaseInsensitive) == 0)
            return k.fault;
        if (text == QString::fromLocal8Bit(std::strerror(k.number)))
            return k.fault;
    }
    return FileFault::Other;
}

FileFault fileFaultOf(const QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError)
        return FileFault::None;
    return fileFaultOfText(file.errorString());
}

QString fileFaultWords(FileFault fault)
{
    switch (fault) {
    case FileFault::None: break;
    case FileFault::DiskFull: return QStringLiteral("磁盘空间不足");
    case FileFault::NotWritable: return QStringLiteral("不能写入（没有写入权限或磁盘只读）");
    case FileFault::Missing: return QStringLiteral("不存在");
    case FileFault::Other: return QStringLiteral("不能写入（详细原因已记入日志）");
    }
    return QString();
}

QString folderFaultText(const QString &folder, FileFault fault)
{
    return QStringLiteral("文件夹“%1”").arg(QDir::toNativeSeparators(folder))
           + fileFaultWords(fault == FileFault::None ? FileFault::Other : fault);
}

namespace {

// The file is there and may not be written, while a file can be made in its folder: what
// stops the write is the file's own mark (its rights, or the file system's unchangeable
// mark), and the folder is not to blame.
bool fileItselfReadOnly(const QFileInfo &file)
{
    if (!file.exists() || file.isDir())
        return false;
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    return ::access(path.constData(), W_OK) != 0 && ::access(folder.constData(), W_OK) == 0;
}

} // namespace

QString fileWriteFailureText(const QString &path, FileFault fault, const QString &systemText)
{
    qWarning().noquote() << "file" << path << "not written:" << systemText;
    const QFileInfo file(path);
    const QString head = QStringLiteral("无法写入文件“%1”：").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    if (fault != FileFault::DiskFull && fileItselfReadOnly(file))
        return head + QStringLiteral("文件只读（没有写入权限）");
    return head + folderFaultText(file.absolutePath(), fault);
}

QString fileWriteFailureText(const QString &path, const QFileDevice &file)
{
    return fileWriteFailureText(path, fileFaultOf(file), file.errorString());
}

QString commitSaveFile(QSaveFile &file)
{
    if (!file.flush()) {
        // Said before the write is given up, which words the file's error its own way.
        const QString failed = fileWriteFailureText(file.fileName(), file);
        file.cancelWriting();
        file.commit();
        return failed;
    }
    return file.commit() ? QString() : fileWriteFailureText(file.fileName(), file);
}

bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString saveWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions rights)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || (rights && !file.setPermissions(rights)) || !writeAll(file, bytes))
        return fileWriteFailureText(path, file);
    return commitSaveFile(file);
}

} // namespace mv
