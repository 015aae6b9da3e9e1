/*
 * Rebuilds data files from numbered backup volumes. The directory at the head of the first volume
 * gives the sizes, from which each wanted file's offset in the joined data follows. The volumes'
 * contents, without their first 900 bytes, are then strung together in a work file in the temp
 * folder, and the wanted ranges are copied from it into .TMP files beside it. The order matters:
 * offsets count across all the volumes, so nothing is cut out before the joining is done.
 */
#include "ZwDosToWin.h"

#include "Gbk.h"
#include "PubFace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace quarnpub {

namespace {

constexpr int kRecordSize = 30;
constexpr int kRecords = 30;
constexpr qint64 kDirectorySize = kRecordSize * kRecords; // 900
constexpr qint64 kPiece = 512;

QString volumePath(const QString &set, int k)
{
    QString ext;
    if (k < 10)
        ext = QStringLiteral(".00");
    else if (k < 100)
        ext = QStringLiteral(".0");
    else
        ext = QStringLiteral(".");
    // The extension has at least three digits: 1 gives ".001", 12 gives ".012" and 123 gives
    // ".123".
    return set + ext + QString::number(k);
}

// Reads the decimal size of a directory record; -1 when it is no size.
qint64 recordSize(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return 0;
    qint64 value = 0;
    for (char c : t) {
        // The first other character ends the number: "1234 B" gives 1234 and "abc" gives 0. "-5"
        // stops at once and is refused by the sign test below.
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the next multiplication by ten cannot overflow.
        if (value > (qint64(1) << 40))
            return -1;
    }
    if (t[0] == '-')
        return -1;
    return value;
}

struct DataFile {
    QString libName;
    QString tmpName;
    int bit;
    qint64 size = 0;
    qint64 offset = 0;
};

bool openVolume(QFile &file, const QString &name)
{
    // A QFile must be closed before it gets another name; this also lets go of the previous
    // volume.
    file.close();
    file.setFileName(name);
    return QFileInfo(name).isFile() && file.open(QIODevice::ReadOnly);
}

} // namespace

int ConvertDosBackup(const QByteArray &pathBytes)
{
    // The last six bytes must be year and month: a path ending in 199903 gives "1999" and "03",
    // and so the name YE199903.LIB.
    if (pathBytes.size() < 10)
        return -1;
    const QString set = mv::fromGbk(pathBytes);
    const QString year = mv::fromGbk(pathBytes.right(6).left(4));
    const QString month = mv::fromGbk(pathBytes.right(2));
    const bool floppy = pathBytes.startsWith("A:") || pathBytes.startsWith("a:");

    QFile volume;
    const QString first = volumePath(set, 1);
    if (!QFileInfo::exists(first))
        return -2;
    if (!openVolume(volume, first))
        return -3;

    QByteArray directory = volume.read(kDirectorySize);
    if (directory.size() != kDirectorySize)
        return -4;

    const QString ym = year + month;
    DataFile files[4] = {
        {QStringLiteral("YE") + ym + QStringLiteral(".LIB"), QStringLiteral("YE") + ym + QStringLiteral(".TMP"), 1},
        {QStringLiteral("PZ") + ym + QStringLiteral(".LIB"), QStringLiteral("PZ") + ym + QStringLiteral(".TMP"), 2},
        {QStringLiteral("ZZ") + ym + QStringLiteral(".LIB"), QStringLiteral("ZZ") + ym + QStringLiteral(".TMP"), 4},
        {QStringLiteral("YES.LIB"), QStringLiteral("YES.TMP"), 8},
    };
    qint64 total = 0;
    // The first record describes the set itself; the other 29 its files, in order.
    for (int r = 1; r < kRecords; ++r) {
        const QByteArray record = directory.mid(r * kRecordSize, kRecordSize);
        const QString name = mv::fromGbk(record.left(12).trimmed()).toUpper();
        const qint64 size = recordSize(record.mid(12, 16));
        if (size < 0)
            return -4;
        for (DataFile &f : files) {
            // Should a name occur twice, the later record wins.
            if (!name.isEmpty() && name == f.libName.toUpper()) {
                f.size = size;
                f.offset = total;
            }
        }
        // Records of other files count too, as their bytes lie in between. Sizes 1000, 500 and
        // 2000 give the offsets 0, 1000 and 1500 and a total of 3500.
        total += size;
    }

    const QString temp = QDir::tempPath() + QLatin1Char('/');
    QFile work(temp + QStringLiteral("QRZwBfDosToWin.tmp"));
    if (!work.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return -5;

    std::unique_ptr<char[]> piece(new char[kPiece]);
    qint64 copied = 0;
    for (int k = 1;; ++k) {
        const qint64 end = volume.size();
        // Every volume must hold the 900 bytes that are skipped here, though only those of the
        // first are ever interpreted. One of exactly 900 bytes adds nothing.
        if (end < kDirectorySize || !volume.seek(kDirectorySize))
            return -7;
        qint64 at = kDirectorySize;
        while (at < end) {
            const qint64 got = volume.read(piece.get(), std::min(kPiece, end - at));
            if (got <= 0)
                return -7;
            if (work.write(piece.get(), got) != got)
                return -5;
            at += got;
            copied += got;
        }
        // The directory's total, not a missing volume, ends the joining. With a total of 3500, a
        // first volume of 2900 bytes brings 2000, so the next is needed.
        if (copied >= total)
            break;
        const QString next = volumePath(set, k + 1);
        if (floppy) {
            const QString ask = QStringLiteral("请插入") + year + QStringLiteral("年") + month + QStringLiteral("月第")
                                + QString::number(k + 1) + QStringLiteral("张备份盘！");
            // Asks again until the wanted volume opens or the user cancels; a set that is not on a
            // floppy gets a single try.
            for (;;) {
                if (!okCancelNotice(ask))
                    return -6;
                if (openVolume(volume, next))
                    break;
            }
        } else if (!openVolume(volume, next)) {
            return -6;
        }
    }
    volume.close();
    // Writes are buffered, so a full disk may show only here.
    if (!work.flush())
        return -5;

    int mask = 0;
    for (const DataFile &f : files) {
        // A file that is missing from the directory or empty is not written, and its bit stays
        // clear. If only the YE and ZZ files have data, the result is 1 + 4 = 5.
        if (f.size < 1)
            continue;
        QFile out(temp + f.tmpName);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -5;
        if (!work.seek(f.offset))
            return -7;
        qint64 left = f.size;
        while (left > 0) {
            const qint64 got = work.read(piece.get(), std::min(kPiece, left));
            // The joined data end before the file does: a damaged set.
            if (got <= 0)
                return -7;
            if (out.write(piece.get(), got) != got)
                return -5;
            left -= got;
        }
        if (!out.flush())
            return -5;
        mask |= f.bit;
    }
    work.close();
    work.remove();
    return mask;
}

} // namespace quarnpub
