// Why a file could not be made or written, sorted the way a user can act on it. The system's
// own words (English here) say it to a developer and go to the log; the user reads the words
// of the fault in Chinese.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace mv {

enum class FileFault {
    None,
    DiskFull,    // no room left on the disk (or the file's size limit)
    NotWritable, // no right to write there, or a read-only disk
    Missing,     // the folder is not there
    Other,       // anything else: the log has the system's words
};

// The fault of a system error number.
FileFault fileFaultOf(int errorNumber);
// The fault the system's message names: the text a failed file operation left in
// QFileDevice::errorString() (or a QTemporaryDir's, ...). Other for a text it does not know.
FileFault fileFaultOfText(const QString &systemText);
// The fault of the last failed operation on the file.
FileFault fileFaultOf(const QFileDevice &file);

// The user's words for the fault, said of a place ("磁盘空间不足", "不能写入", ...). None has
// no words.
QString fileFaultWords(FileFault fault);

// A folder where a file could not be made or written, and why, as the user reads it:
// "文件夹“/home/x”磁盘空间不足". A fault not known (None among them) says that the details
// are in the log.
QString folderFaultText(const QString &folder, FileFault fault);
// Why a file could not be made, written or put in its place, as the user reads it: the file
// and its folder's fault, "无法写入文件“/home/x/a.html”：文件夹“/home/x”磁盘空间不足". A file
// that is there and may not be written while its folder may (a file made read-only) is
// blamed itself, not its folder: "无法写入文件“/home/x/a.html”：文件只读（没有写入权限）";
// a full disk is said as such all the same. The system's own words (systemText) go to the
// log only.
QString fileWriteFailureText(const QString &path, FileFault fault, const QString &systemText);
// The same for the last failed operation on the file (a QFile or QSaveFile of that path).
QString fileWriteFailureText(const QString &path, const QFileDevice &file);

// Writes all the bytes to the file. A write cut short (a disk that fills up halfway) is
// carried on, so the failure that stops it leaves its reason in the file's error. False
// when not all of them went in.
bool writeAll(QFileDevice &file, const QByteArray &bytes);

// Puts a file written through QSaveFile in its place. Its last buffered bytes are flushed
// first: the library's own commit lets a failure of that last flush pass, and a full disk then
// leaves an empty or cut file in place, told as written. Empty when the file is in place;
// otherwise it is not (an earlier file of the name stays as it was), and the result says why
// (fileWriteFailureText).
[[nodiscard]] QString commitSaveFile(QSaveFile &file);
// Writes the bytes as the whole of the file through QSaveFile and puts it in its place:
// empty when done; otherwise the file is as it was before, and the result says why
// (fileWriteFailureText). Rights given are set on the new copy before it takes the old one's
// place, so the file never stands with other rights in between.
[[nodiscard]] QString saveWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions rights = {});

} // namespace mv
