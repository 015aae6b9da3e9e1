/*
 * Unpacks a staging file into separate devices and converts file names to and from their fixed
 * 80-byte form. readStaging loops over the entries: it reads a header, checks name and size, asks
 * the sink for a device, copies the bytes in pieces and hands the device back through finish. With
 * no end mark, a clean end is one that falls exactly between two entries.
 */
#include "ZipStaging.h"

#include "Gbk.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace quarnpub {

namespace {
constexpr qint64 kCopyPiece = 64 * 1024;
}

qint64 readFull(QIODevice &device, char *data, qint64 max)
{
    qint64 done = 0;
    while (done < max) {
        const qint64 got = device.read(data + done, max - done);
        if (got < 0)
            return -1;
        // The end of the data is no error: the caller sees it as a count smaller than max.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QByteArray storedFileName(const QString &name)
{
    QByteArray stored = mv::toGbk(name).left(kStagingNameSize);
    stored.append(kStagingNameSize - stored.size(), ' ');
    return stored;
}

QString restoredFileName(const QByteArray &stored)
{
    // Blanks and control characters at both ends go, as padding.
    qsizetype from = 0;
    qsizetype to = stored.size();
    while (from < to && quint8(stored[from]) <= 0x20)
        ++from;
    while (to > from && quint8(stored[to - 1]) <= 0x20)
        --to;
    QByteArray bytes = stored.mid(from, to - from);
    // A long name cut after 80 bytes may end in the first half of a double-byte character.
    for (qsizetype i = 0; i < bytes.size();) {
        // Walked from the start, because a second byte can look like a first one. With 41 B0 A1 B0
        // the index goes 0, 1, 3; the last B0 has no partner and is cut off.
        const quint8 c = quint8(bytes[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= bytes.size()) {
                bytes.chop(1);
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    if (bytes.isEmpty() || bytes.contains('\0') || bytes.contains('/'))
        return QString();
    const QString name = mv::fromGbk(bytes);
    // Checked again after decoding, since the decoded text is what the sink gets.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return QString();
    return name;
}

int readStaging(QIODevice &staging, StagingSink &sink, QString *failedName)
{
    const qint64 total = staging.size();
    std::unique_ptr<char[]> piece(new char[kCopyPiece]);
    for (;;) {
        char header[kStagingHeaderSize];
        const qint64 got = readFull(staging, header, kStagingHeaderSize);
        if (got == 0)
            return StagingOk;
        if (got != kStagingHeaderSize)
            return StagingDamaged;
        const qint32 size = qFromLittleEndian<qint32>(header);
        const QByteArray stored(header + 4, kStagingNameSize);
        const QString name = restoredFileName(stored);
        // Set before the checks, so a refused entry can be named too; an unusable name is given as
        // stored, without its padding.
        if (failedName)
            *failedName = name.isEmpty() ? mv::fromGbk(stored.trimmed()) : name;
        // The position is already behind the header: in a file of 184 bytes the first entry may
        // hold at most 100. Testing this before create() means that a damaged entry creates
        // nothing.
        if (name.isEmpty() || size < 0 || size > total - staging.pos())
            return StagingDamaged;
        QIODevice *out = sink.create(name);
        if (!out)
            return StagingCannotCreate;
        qint64 left = size;
        // An entry of size 0 skips the loop but is still created and finished.
        while (left > 0) {
            const qint64 n = readFull(staging, piece.get(), std::min(left, kCopyPiece));
            if (n <= 0) {
                // Each created device goes back to the sink exactly once, on failure with false.
                sink.finish(out, false);
                return StagingDamaged;
            }
            if (out->write(piece.get(), n) != n) {
                sink.finish(out, false);
                return StagingShortWrite;
            }
            left -= n;
        }
        if (!sink.finish(out, true))
            return StagingShortWrite;
    }
}

} // namespace quarnpub
