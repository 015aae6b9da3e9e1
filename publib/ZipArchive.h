// Packing and unpacking of .QRC archives.
#pragma once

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

// The pack and unpack routines behind QuarnZip and QuarnUnZip, with their arguments and
// results (0, or a negative code after a message; nothing thrown). The services of the
// program call them directly; what they show goes through the face (PubFace.h).
int PackArchive(const QString &source, const QString &target, int volumeLimit, const QString &caption, int mode);
int UnpackArchive(const QString &archive, const QString &target, const QString &caption, int mode);

} // namespace quarnpub
