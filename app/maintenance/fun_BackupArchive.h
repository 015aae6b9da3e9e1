// What the period backup, the period restore and the print-scheme packages share: the GBK
// list files beside the table files, files found without regard to case, archives packed
// under a private name and put in place only when packing succeeded, and the folders kept
// in the registry file.
#pragma once

#include "FileFault.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The file of that name in the folder, found without regard to case; empty when none.
QString FindFileNoCase(const QString &folder, const QString &name);

// A list file: GBK, every line ended by CR LF, written where an archive is staged in the
// temporary folder. False with a message on failure, which says why in the user's words
// (TemporaryFolderFaultText).
[[nodiscard]] bool WriteListFile(const QString &path, const QStringList &lines, QString *error);

// Why a folder could not be made in the folder, as the user reads it (mv::folderFaultText,
// "文件夹“/home/backup”磁盘空间不足"), also for a folder the user chose under the temporary
// folder's path, from the system's words the failure left (QTemporaryDir::errorString()),
// which go to the log.
QString FolderFaultText(const QString &folder, const QString &systemText);
// The same for the program's own work in the temporary folder (an archive staged or unpacked
// there, in a folder of its own): the temporary folder is named, "临时文件夹“/tmp”磁盘空间不足".
QString TemporaryFolderFaultText(mv::FileFault fault);
QString TemporaryFolderFaultText(const QString &systemText);
// A private folder that could not be made in the temporary folder (QTemporaryDir::errorString()
// in systemText): "无法建立临时文件夹：" and the temporary folder's fault.
QString TemporaryFolderNotMadeText(const QString &systemText);
// Reads a list file; lines without their CR, a last empty line dropped. False when the file
// cannot be read.
bool ReadListFile(const QString &path, QStringList &lines);

// The private folder a pack writes its archive in: in the target folder, so the finished
// volumes are renamed into place, never copied; named ".pack-" and six letters or digits.
// While the object lives the folder is owned: a file in it is locked, and the system lets go
// of that lock when the process ends, however it ends. The folder goes with the object.
class TPackFolder {
public:
    explicit TPackFolder(const QString &targetFolder);
    ~TPackFolder();
    TPackFolder(const TPackFolder &) = delete;
    TPackFolder &operator=(const TPackFolder &) = delete;
    bool isValid() const { return m_owner >= 0; }
    QString path() const { return m_dir.path(); }
    // Why the folder could not be made or owned, in the system's words.
    QString errorString() const { return m_error; }
    // The name of the owner file inside the folder.
    static QString ownerFileName();

private:
    QTemporaryDir m_dir;
    int m_owner = -1; // the locked owner file
    QString m_error;
};

// Removes the pack folders a pack that was killed left in the folder: ".pack-" folders whose
// owner is gone, or, without an owner file (left by an older release), untouched for an
// hour. A folder a running pack of this or another program still owns, a link, and anything
// of another name stay. Returns how many were removed.
int RemoveStalePackFolders(const QString &folder);
// The same in the folders the backups and print-scheme exports were last written to, as the
// program starts.
void RemoveStaleBackupLeftovers();

// What the messages of a pack or unpack call the archive and the folder it is written to.
struct TArchiveWords {
    QString file;   // "备份文件"
    QString folder; // "备份数据路径"
};
// A period backup's ("备份文件", "备份数据路径").
TArchiveWords BackupArchiveWords();
// A print-scheme package's, which is no backup ("打印方案文件", "导出数据路径").
TArchiveWords PrintSchemeArchiveWords();

// Packs every file of the source folder into targetFolder/base.QRC (further volumes beside
// it). The archive is written in a private folder first (a TPackFolder; stale ones a killed
// pack left are removed first) and moved into place only after the archive library reported
// success, so a failed pack leaves an old archive as it was. A failure says why, calling the
// archive and its folder by words: the folder that was full or could not be written (the
// target folder or the temporary folder).
bool PackFolderReplacing(const QString &source, const QString &targetFolder, const QString &base, int volumeLimit, QString *error,
                         const TArchiveWords &words = BackupArchiveWords());
// Unpacks archiveBase + ".QRC" into the target folder, a private, empty one in the temporary
// folder; a failure says why as PackFolderReplacing does, naming the temporary folder.
bool UnpackArchiveInto(const QString &archiveBase, const QString &target, QString *error,
                       const TArchiveWords &words = BackupArchiveWords());

// A name that may be spliced into SQL as a table name: letters, digits and "_".
bool IsPlainTableName(const QString &name);

// The folder kept as "BackupPath" under the key ("PATH" for the period backup,
// "PRINTSCHEME" for the print-scheme export); a missing key gives a null text.
QString ReadBackupFolder(const QString &key);
// The folder a backup or export window shows first: the kept one, or, where the key is
// missing, the user's home folder, which is kept for next time. notKept says why it was not
// (the settings file's fault), and is empty otherwise; the folder is given either way.
QString ProposeBackupFolder(const QString &key, QString &notKept);
// Keeps the folder for next time. Empty when it was kept, else why not, in the user's words.
[[nodiscard]] QString WriteBackupFolder(const QString &key, const QString &folder);
