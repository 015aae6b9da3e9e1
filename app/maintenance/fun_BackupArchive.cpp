#include "fun_BackupArchive.h"

#include "Gbk.h"
#include "ZipArchive.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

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

bool PackFolderReplacing(const QString &source, const QString &targetFolder, const QString &base,
                         int volumeLimit, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString failed = QStringLiteral("备份文件“%1.QRC”没有写成").arg(base);
    if (!QFileInfo(targetFolder).isDir())
        return fail(QStringLiteral("备份数据路径“%1”不存在").arg(QDir::toNativeSeparators(targetFolder)));
    // Beside the target, so the finished volumes are renamed, never copied.
    QTemporaryDir work(QDir(targetFolder).filePath(QStringLiteral(".pack-XXXXXX")));
    if (!work.isValid())
        return fail(failed);
    const int code = quarnpub::PackArchive(source, QDir(work.path()).filePath(base), volumeLimit,
                                           QStringLiteral("正在压缩..."), 1);
    const QStringList volumes = QDir(work.path()).entryList(QDir::Files, QDir::Name);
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
