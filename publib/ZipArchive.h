// Packing and unpacking of .QRC archives.
#pragma once

#include "FileFault.h"
#include "ZipStaging.h"

#include <QString>

namespace quarnpub {

// The scratch file in the temporary folder that carries a folder through the archive.
inline QString stagingFileName()
{
    return QStringLiteral("QR$1998010119980101.TMP");
}

// The name of volume `volume` (2, 3, ...) formed from the name of the volume before it.
QString nextVolumeName(const QString &previous, int volume);
// True when the path names the floppy drive, where each volume is asked for.
bool isFloppyPath(const QString &path);

// Where a pack or unpack failed, and why, for a caller that tells its user in its own words.
struct ArchiveFailure {
    enum Place {
        None,
        Source,    // the file or folder packed, or the archive unpacked: missing or unreadable
        Damaged,   // the archive is no archive of ours, or is cut short
        Target,    // the archive written, or the file or folder unpacked into
        Temporary, // the staging file in the temporary folder
        Declined,  // the user kept an existing file
    };
    Place place = None;
    mv::FileFault fault = mv::FileFault::None;
    QString path;       // the file or folder that failed
    QString systemText; // the system's own words, for the log
};

// The pack and unpack routines behind QuarnZip and QuarnUnZip, with their arguments and
// results (0, or a negative code after a message; nothing thrown). The services of the
// program call them directly; what they show goes through the face (PubFace.h). With
// failure, a failed call also says there where and why it failed; the system's words go to
// the log as well.
int PackArchive(const QString &source, const QString &target, int volumeLimit, const QString &caption, int mode,
                ArchiveFailure *failure = nullptr);
int UnpackArchive(const QString &archive, const QString &target, const QString &caption, int mode, ArchiveFailure *failure = nullptr);

} // namespace quarnpub
