// Why a file could not be made or written, sorted the way a user can act on it. The system's
// own words (English here) say it to a developer and go to the log; the user reads the words
// of the fault in Chinese.
#pragma once

#include <QString>

class QFileDevice;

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

} // namespace mv
